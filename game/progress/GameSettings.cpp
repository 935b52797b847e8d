/*
 * Keeps three switches as integers in the preferences and hands sound and music on to the audio
 * system. A change is stored before it is applied, because applying reads both values back from
 * the store.
 */
#include "game/progress/GameSettings.h"

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"

namespace game {

const char* GameSettings::key(Switch s) {
  switch (s) {
    case Switch::Sound:
      return kSoundKey;
    case Switch::Music:
      return kMusicKey;
    // Vibration and any value outside the enum end here, so a key is always returned.
    default:
      return kVibrationKey;
  }
}

bool GameSettings::on(engine::Prefs& prefs, Switch s) {
  // Anything but a stored 0 is on: a damaged value never silences the game for good.
  return prefs.getInt(key(s), 1) != 0;
}

void GameSettings::set(engine::Engine& engine, Switch s, bool on) {
  engine::Prefs& prefs = engine.prefs();
  prefs.setInt(key(s), on ? 1 : 0);
  prefs.save();
  apply(engine);
}

void GameSettings::apply(engine::Engine& engine) {
  engine::Prefs& prefs = engine.prefs();
  auto& audio = engine.system<engine::Audio>();
  audio.setEffectsOn(on(prefs, Switch::Sound));
  audio.setMusicOn(on(prefs, Switch::Music));
}

}  // namespace game
