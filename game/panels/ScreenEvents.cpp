/*
 * Keeps the fixed list of screen names and passes each opening on to the subscribers of
 * onOpened().
 */
#include "game/panels/ScreenEvents.h"

#include <algorithm>
#include <array>

#include "engine/core/Engine.h"

namespace game {

namespace {
constexpr std::array<std::string_view, 5> kScreenNames{"title", "match", "win", "lose", "skins"};
}

std::span<const std::string_view> ScreenEvents::names() {
  return kScreenNames;
}

bool ScreenEvents::known(std::string_view name) {
  return std::find(kScreenNames.begin(), kScreenNames.end(), name) != kScreenNames.end();
}

// The name goes out as given: one that known() would refuse still reaches the subscribers.
void ScreenEvents::opened(engine::Engine& engine, std::string_view name) {
  engine.system<ScreenEvents>().opened_.onNext(std::string(name));
}

}  // namespace game
