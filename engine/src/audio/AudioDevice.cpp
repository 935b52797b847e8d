/*
 * Opens an SDL output and feeds it from the mixer on SDL's audio thread. The mixer gives mono
 * samples into scratch_, and the callback copies each one to every channel. open and close keep
 * id_ and subsystem_ in step, so close may run repeatedly or after a half-finished open.
 */
#include "audio/AudioDevice.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/audio/Mixer.h"

namespace engine {

AudioDevice::~AudioDevice() {
  close();
}

bool AudioDevice::open() {
  if (isOpen()) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error_ = SDL_GetError();
    return false;
  }
  subsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = Mixer::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  // About 23 ms: short enough that a pop lands with its frame.
  want.samples = 1024;
  want.callback = &AudioDevice::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to what the hardware takes, so the callback's layout is fixed.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    error_ = SDL_GetError();
    close();
    return false;
  }
  // SDL opens devices paused, so the callback first runs after the unpause below, when channels_
  // and scratch_ are ready.
  channels_ = have.channels;
  scratch_.assign(std::size_t(have.samples) * 4, 0.0f);
  id_ = id;
  SDL_PauseAudioDevice(id_, 0);
  return true;
}

void AudioDevice::close() {
  if (id_ != 0) SDL_CloseAudioDevice(id_);
  id_ = 0;
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
}

void AudioDevice::setPaused(bool paused) {
  if (id_ != 0) SDL_PauseAudioDevice(id_, paused ? 1 : 0);
}

void AudioDevice::callback(void* self, unsigned char* stream, int bytes) {
  auto& device = *static_cast<AudioDevice*>(self);
  auto* out = reinterpret_cast<float*>(stream);
  int frames = bytes / int(sizeof(float)) / device.channels_;
  // A request larger than scratch_ is mixed in pieces: with 4096 entries, 5000 frames take 4096
  // and then 904.
  while (frames > 0) {
    int n = std::min(frames, int(device.scratch_.size()));
    device.mixer_.mix(device.scratch_.data(), n);
    for (int f = 0; f < n; ++f)
      for (int c = 0; c < device.channels_; ++c) *out++ = device.scratch_[std::size_t(f)];
    frames -= n;
  }
}

}  // namespace engine
