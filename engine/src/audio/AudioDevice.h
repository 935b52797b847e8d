#pragma once

#include <string>
#include <vector>

namespace engine {

class Mixer;

/// The SDL audio output that pulls the mixer from SDL's audio thread.
class AudioDevice {
 public:
  explicit AudioDevice(Mixer& mixer) : mixer_(mixer) {}
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  /// False with error() set when no output can be opened.
  bool open();
  void close();
  bool isOpen() const { return id_ != 0; }
  void setPaused(bool paused);
  const std::string& error() const { return error_; }

 private:
  static void callback(void* self, unsigned char* stream, int bytes);

  Mixer& mixer_;
  unsigned id_ = 0;
  int channels_ = 0;
  bool subsystem_ = false;
  // Sized once at open: the callback never allocates.
  std::vector<float> scratch_;
  std::string error_;
};

}  // namespace engine
