/*
 * Keeps a table of named sounds and turns play requests into mixer commands. sounds_, makers_,
 * names_ and plays_ are parallel, indexed by SoundId, so an add must extend all four. The mix is
 * pulled either by the device or, while recording, by afterLateUpdate. The switches and the music
 * choice are remembered without an output, and openDevice and startRecording send them to the
 * mixer.
 */
#include "engine/audio/Audio.h"

#include <atomic>
#include <cmath>
#include <cstdio>

#include "audio/AudioDevice.h"
#include "audio/WavFile.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
std::atomic<int> openAttempts{0};
}

Audio::Audio(Engine& engine) : System(engine) {}

Audio::~Audio() = default;

int Audio::deviceOpenAttempts() {
  return openAttempts.load();
}

SoundId Audio::add(const std::string& name, std::vector<float> samples) {
  // A name already registered keeps its first sound: the new samples are dropped and the old id
  // returned.
  if (SoundId id = find(name); id != kNoSound) return id;
  sounds_.push_back(std::make_unique<Sound>(std::move(samples)));
  makers_.emplace_back();
  names_.push_back(name);
  plays_.push_back(0);
  return SoundId(sounds_.size() - 1);
}

SoundId Audio::add(const std::string& name, std::function<std::vector<float>()> make) {
  if (SoundId id = find(name); id != kNoSound) return id;
  sounds_.emplace_back();
  makers_.push_back(std::move(make));
  names_.push_back(name);
  plays_.push_back(0);
  return SoundId(sounds_.size() - 1);
}

SoundId Audio::find(const std::string& name) const {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return SoundId(i);
  return kNoSound;
}

bool Audio::known(SoundId id) const {
  return id >= 0 && id < SoundId(sounds_.size());
}

const Sound* Audio::sound(SoundId id) const {
  if (!known(id)) return nullptr;
  // Built on first request and kept. Each Sound has its own allocation, so the pointer queued in
  // the mixer stays valid when sounds_ grows. Without a maker the sound is empty, and Mixer::play
  // refuses it.
  std::unique_ptr<Sound>& s = sounds_[std::size_t(id)];
  if (!s)
    s = std::make_unique<Sound>(makers_[std::size_t(id)] ? makers_[std::size_t(id)]() : std::vector<float>{});
  return s.get();
}

int Audio::playCount(SoundId id) const {
  return id >= 0 && id < SoundId(plays_.size()) ? plays_[std::size_t(id)] : 0;
}

bool Audio::live() const {
  return deviceOpen() || recording();
}

bool Audio::deviceOpen() const {
  return device_ && device_->isOpen();
}

void Audio::play(SoundId id, float volume, float pitch) {
  if (!known(id)) return;
  // Counted before the output checks, so playCount also rises while muted, paused or without an
  // output.
  ++plays_[std::size_t(id)];
  if (!live() || !effectsOn_ || paused_) return;
  mixer_.play(*sound(id), volume, pitch);
}

void Audio::playMusic(SoundId id, float volume) {
  // Asking again for the current track at the same volume must not restart it, since the mixer
  // begins every music command at position 0.
  if (id == music_ && volume == musicVolume_) return;
  music_ = known(id) ? id : kNoSound;
  musicVolume_ = volume;
  if (live()) mixer_.playMusic(sound(music_), musicVolume_);
}

void Audio::applyGains() {
  if (!live()) return;
  mixer_.setEffectsGain(effectsOn_ && !paused_ ? 1.0f : 0.0f);
  mixer_.setMusicGain(musicOn_ && !paused_ ? 1.0f : 0.0f);
  // Zero gain alone would let voices run on unheard and reappear halfway through; stopping them
  // prevents that. Music keeps its voice and only goes silent.
  if (!effectsOn_ || paused_) mixer_.stopEffects();
}

void Audio::setEffectsOn(bool on) {
  effectsOn_ = on;
  applyGains();
}

void Audio::setMusicOn(bool on) {
  musicOn_ = on;
  applyGains();
}

void Audio::setPaused(bool paused) {
  paused_ = paused;
  applyGains();
  if (device_) device_->setPaused(paused);
}

bool Audio::openDevice() {
  if (deviceOpen()) return true;
  ++openAttempts;
  device_ = std::make_unique<AudioDevice>(mixer_);
  if (!device_->open()) {
    Log::info("audio: no output device (" + device_->error() + "); playing silently");
    device_.reset();
    return false;
  }
  // Music and gains set while nothing was live never reached the mixer, so they are sent now.
  // applyGains does nothing until the device is open, hence the order.
  mixer_.playMusic(sound(music_), musicVolume_);
  applyGains();
  if (paused_) device_->setPaused(true);
  return true;
}

void Audio::startRecording(std::filesystem::path file) {
  recordFile_ = std::move(file);
  recorded_.clear();
  recordDue_ = 0.0;
  mixer_.playMusic(sound(music_), musicVolume_);
  applyGains();
}

void Audio::afterLateUpdate() {
  if (!recording()) return;
  // Whole samples of unscaled frame time, the remainder carried: a run at a fixed frame time gives the
  // same file every time.
  recordDue_ += double(engine_.time().unscaledDeltaTime()) * Mixer::kSampleRate;
  // With 735.6 samples due, 735 are mixed and 0.6 stays for the next frame.
  auto n = std::size_t(std::floor(recordDue_));
  if (n == 0) return;
  recordDue_ -= double(n);
  std::size_t at = recorded_.size();
  recorded_.resize(at + n);
  mixer_.mix(recorded_.data() + at, int(n));
}

bool Audio::finishRecording() {
  if (!recording()) return true;
  std::filesystem::path file = std::move(recordFile_);
  // A moved-from path has an unspecified value, so it is emptied explicitly.
  recordFile_.clear();
  if (!WavFile::write(file, recorded_, Mixer::kSampleRate)) {
    Log::error("audio: cannot write the recording " + file.string());
    return false;
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", double(recorded_.size()) / Mixer::kSampleRate);
  Log::info("audio: recorded " + std::string(seconds) + " s to " + file.string());
  return true;
}

void Audio::shutdown() {
  finishRecording();
  if (device_) device_->close();
}

}  // namespace engine
