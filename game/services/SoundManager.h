#pragma once

#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
}

namespace game {

/// The game's sounds: registers the synthesised clips, picks the music for the screen, and turns the
/// game's moments into effects. The game code calls cue() at the few places where they happen.
class SoundManager : public engine::Component {
 public:
  static inline engine::Ref<SoundManager> Instance;

  /// CoinTick: one step of a coin count-up (ticks closer than kTickSeconds merge); Draw: a skin drawn.
  enum class Cue { Recruit, Destroyed, Kill, WallStep, CoinTick, Draw, Click, Win, Loss };

  /// amount: cubes destroyed for Destroyed; ignored otherwise. Nothing without a sound manager.
  static void cue(Cue c, int amount = 1);

  /// The music's level: under the effects.
  static constexpr float kMusicVolume = 0.35f;
  /// Recruits closer than this climb in pitch, a semitone each, up to an octave.
  static constexpr float kRecruitStreakSeconds = 0.3f;
  /// A count-up changes its number every frame; a tick that often would be a buzz.
  static constexpr float kTickSeconds = 0.05f;

  void awake() override;
  void start() override;
  void update() override;
  void lateUpdate() override;
  void onApplicationPause(bool paused) override;

  /// Clicks of this button sound (every button of the scene at start is watched already).
  void watch(engine::Button& button);
  int recruitStreak() const { return recruitStreak_; }

 private:
  void play(Cue c, int amount);
  engine::SoundId id(const char* name) const;

  int recruitStreak_ = 0;
  double lastRecruit_ = -1.0;
  double lastTick_ = -1.0;
  bool recruitThisFrame_ = false;
  int destroyedThisFrame_ = 0;
};

}  // namespace game
