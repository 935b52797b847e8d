#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/audio/Sound.h"
#include "engine/core/System.h"

namespace engine {

class AudioDevice;

using SoundId = int;
inline constexpr SoundId kNoSound = -1;

/// Sound output: the game adds its clips once and plays them by id. The mix goes to the audio device
/// (openDevice, windowed runs only), or is rendered offline frame by frame into a WAV file
/// (startRecording), or nowhere: headless runs are silent and open no device.
class Audio : public System {
 public:
  explicit Audio(Engine& engine);
  ~Audio() override;

  /// Kept for the life of the system; the same name again gives the same id.
  SoundId add(const std::string& name, std::vector<float> samples);
  /// The same, with the samples made by make the first time the sound is looked at or heard (a silent
  /// run never makes them).
  SoundId add(const std::string& name, std::function<std::vector<float>()> make);
  SoundId find(const std::string& name) const;
  /// Makes the samples of a sound added with a maker, on the first call.
  const Sound* sound(SoundId id) const;

  void play(SoundId id, float volume = 1.0f, float pitch = 1.0f);
  /// Loops id (kNoSound: silence); the same music again keeps playing from where it is.
  void playMusic(SoundId id, float volume = 1.0f);
  SoundId music() const { return music_; }

  /// Switches, applied at once: sound effects, music, and a pause (the app in the background).
  void setEffectsOn(bool on);
  void setMusicOn(bool on);
  void setPaused(bool paused);
  bool effectsOn() const { return effectsOn_; }
  bool musicOn() const { return musicOn_; }
  bool paused() const { return paused_; }

  /// Opens the default output. False when there is none: the game plays silently, with one log line.
  bool openDevice();
  bool deviceOpen() const;
  /// Renders the mix at the frame time from now on; written as a 16-bit mono WAV by finishRecording.
  void startRecording(std::filesystem::path file);
  /// False (and logged) when the file could not be written.
  bool finishRecording();
  bool recording() const { return !recordFile_.empty(); }
  /// Samples rendered so far by the recording.
  const std::vector<float>& recorded() const { return recorded_; }

  /// Every play asked for since start, by sound id, also when silent (diagnostics and tests).
  int playCount(SoundId id) const;
  /// Process-wide count of attempts to open an audio device.
  static int deviceOpenAttempts();

  const Mixer& mixer() const { return mixer_; }

  void afterLateUpdate() override;
  void shutdown() override;

 private:
  bool live() const;
  bool known(SoundId id) const;
  void applyGains();

  Mixer mixer_;
  // A sound is made from its maker on first use; until then its slot holds none.
  mutable std::vector<std::unique_ptr<Sound>> sounds_;
  std::vector<std::function<std::vector<float>()>> makers_;
  std::vector<std::string> names_;
  std::vector<int> plays_;
  std::unique_ptr<AudioDevice> device_;
  SoundId music_ = kNoSound;
  float musicVolume_ = 1.0f;
  bool effectsOn_ = true;
  bool musicOn_ = true;
  bool paused_ = false;

  std::filesystem::path recordFile_;
  std::vector<float> recorded_;
  double recordDue_ = 0.0;
};

}  // namespace engine
