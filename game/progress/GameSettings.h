#pragma once

namespace engine {
class Engine;
class Prefs;
}  // namespace engine

namespace game {

/// The player's switches in the key-value store: 1 on (also when missing), 0 off. Applied at once.
class GameSettings {
 public:
  enum class Switch { Sound, Music, Vibration };
  static constexpr const char* kSoundKey = "SETTING_SOUND";
  static constexpr const char* kMusicKey = "SETTING_MUSIC";
  static constexpr const char* kVibrationKey = "SETTING_VIBRATION";

  static const char* key(Switch s);
  static bool on(engine::Prefs& prefs, Switch s);
  /// Stores, saves and applies the switch.
  static void set(engine::Engine& engine, Switch s, bool on);
  /// Brings the audio in line with the stored switches.
  static void apply(engine::Engine& engine);
};

}  // namespace game
