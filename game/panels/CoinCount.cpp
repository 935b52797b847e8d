#include "game/panels/CoinCount.h"

#include <utility>

#include "engine/timing/Tween.h"
#include "game/services/SoundManager.h"

namespace game {

engine::TweenHandle CoinCount::start(engine::Object& owner, int from, int to, float seconds,
                                     std::function<void(int)> show) {
  return engine::Tween::intTo(owner, from, to, seconds,
                              [show = std::move(show), shown = from](int value) mutable {
                                if (show) show(value);
                                // The sound side spaces the ticks out; a tick a frame would buzz.
                                if (value != shown) SoundManager::cue(SoundManager::Cue::CoinTick);
                                shown = value;
                              });
}

}  // namespace game
