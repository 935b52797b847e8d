/*
 * Turns cues into audio calls. The static cue() passes each one to the instance's play(), which
 * sounds most of them at once but merges those that come in bursts: recruits to one pop a frame,
 * coin ticks by time, destroyed cubes into a sum. lateUpdate plays that sum as a single crunch and
 * clears the per-frame state, while update picks the music from the match and title state.
 */
#include "game/services/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Singleton.h"
#include "engine/ui/Button.h"
#include "game/match/ActorManager.h"
#include "game/panels/TitlePnlCtrl.h"
#include "game/progress/GameSettings.h"
#include "game/services/SoundSynth.h"

namespace game {

void SoundManager::cue(Cue c, int amount) {
  if (Instance) Instance->play(c, amount);
}

void SoundManager::awake() {
  if (!engine::claimSingleton(Instance, *this, engine::DuplicateRemoval::Object)) return;
  auto& audio = engine().system<engine::Audio>();
  // A silent run (headless, no recording) never hears them, so they are made on first hearing.
  const std::vector<std::string>& names = SoundSynth::names();
  for (std::size_t i = 0; i < names.size(); ++i)
    audio.add(names[i], std::function<std::vector<float>()>([i] { return SoundSynth::all()[i].second; }));
  GameSettings::apply(engine());
}

void SoundManager::start() {
  // Only the instance subscribes; a duplicate doing so too would double every click.
  if (Instance.get() != this) return;
  for (engine::GameObject* root : engine().roots())
    for (engine::Button* b : root->getComponentsInChildren<engine::Button>(true)) watch(*b);
}

// Call it once per button, since each call adds another subscription. Buttons created after start
// need their own call.
void SoundManager::watch(engine::Button& button) {
  button.onClick().subscribe([](const engine::Unit&) { cue(Cue::Click); });
}

engine::SoundId SoundManager::id(const char* name) const {
  return engine().system<engine::Audio>().find(name);
}

void SoundManager::play(Cue c, int amount) {
  auto& audio = engine().system<engine::Audio>();
  switch (c) {
    case Cue::Recruit: {
      double now = engine().time().unscaledTime();
      // Recruits silenced below still raise the streak, so after three in one frame the next pop
      // jumps three semitones. The cap of 12 doubles the pitch at most.
      recruitStreak_ = lastRecruit_ >= 0 && now - lastRecruit_ <= kRecruitStreakSeconds
                           ? std::min(recruitStreak_ + 1, 12)
                           : 0;
      lastRecruit_ = now;
      // A sweep through a crowd recruits several in one frame: one pop, a step higher.
      if (recruitThisFrame_) return;
      recruitThisFrame_ = true;
      audio.play(id("pop"), 0.5f, std::pow(2.0f, float(recruitStreak_) / 12.0f));
      return;
    }
    case Cue::Destroyed:
      // An amount of zero or less still counts as one cube.
      destroyedThisFrame_ += std::max(amount, 1);
      return;
    case Cue::Kill:
      audio.play(id("kill"), 0.8f);
      return;
    case Cue::WallStep:
      audio.play(id("wall"), 0.9f);
      return;
    case Cue::CoinTick: {
      double now = engine().time().unscaledTime();
      // A dropped tick leaves lastTick_ alone, so a steady count-up keeps ticking at the limit
      // instead of falling silent.
      if (lastTick_ >= 0 && now - lastTick_ < kTickSeconds) return;
      lastTick_ = now;
      audio.play(id("tick"), 0.35f);
      return;
    }
    case Cue::Draw:
      audio.play(id("jingle"), 0.8f);
      return;
    case Cue::Click:
      audio.play(id("click"), 0.6f);
      return;
    case Cue::Win:
      audio.play(id("win"), 0.9f);
      return;
    case Cue::Loss:
      audio.play(id("loss"), 0.9f);
      return;
  }
}

void SoundManager::update() {
  if (Instance.get() != this) return;
  ActorManager* am = ActorManager::Instance.get();
  const char* want = nullptr;
  if (am && am->inGame)
    want = "music.match";
  else if (am && am->titlePnl && am->titlePnl->gameObject().activeInHierarchy())
    want = "music.title";
  // On a result panel the stinger plays alone.
  engine().system<engine::Audio>().playMusic(want ? id(want) : engine::kNoSound, kMusicVolume);
}

void SoundManager::lateUpdate() {
  recruitThisFrame_ = false;
  if (destroyedThisFrame_ == 0) return;
  int n = destroyedThisFrame_;
  destroyedThisFrame_ = 0;
  // Every cube lost this frame in one crunch: one cube is a crack, a whole team a heavy, lower crash.
  float weight = std::min(1.0f, std::log2(float(n) + 1.0f) / 6.0f);
  // One cube gives weight 1/6, so volume 0.46 and pitch 0.96; from 63 cubes on the weight is 1, so
  // volume 1 and pitch 0.75.
  engine().system<engine::Audio>().play(id("crunch"), 0.35f + 0.65f * weight, 1.0f - 0.25f * weight);
}

void SoundManager::onApplicationPause(bool paused) {
  if (Instance.get() == this) engine().system<engine::Audio>().setPaused(paused);
}

}  // namespace game
