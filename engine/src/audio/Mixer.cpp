#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Sound.h"

namespace engine {

namespace {
// Above this the soft clip bends the wave toward full scale, which it never passes.
constexpr float kKnee = 0.9f;
// Where the limiter holds the peaks, so that the soft clip rarely has to act.
constexpr float kCeiling = 0.95f;
// The limiter lets go over about a fifth of a second: quick enough to follow a burst, slow enough not
// to pump on every crunch.
constexpr float kRelease = 1.0f / (0.2f * float(Mixer::kSampleRate));

float softClip(float x) {
  float a = std::fabs(x);
  if (!(a > kKnee)) return x;
  float bent = kKnee + (1.0f - kKnee) * std::tanh((a - kKnee) / (1.0f - kKnee));
  return std::copysign(std::min(bent, 1.0f), x);
}
}  // namespace

Mixer::Mixer(int maxVoices) : maxVoices_(std::clamp(maxVoices, 1, kMaxVoices)) {}

bool Mixer::post(const Command& command) {
  std::uint32_t head = head_.load(std::memory_order_relaxed);
  if (head - tail_.load(std::memory_order_acquire) >= kQueueSize) return false;
  queue_[head % kQueueSize] = command;
  head_.store(head + 1, std::memory_order_release);
  return true;
}

bool Mixer::play(const Sound& sound, float volume, float pitch) {
  if (sound.size() == 0 || !(volume > 0.0f) || !(pitch > 0.0f)) return false;
  // A stray huge gain would hold the limiter down for every other sound.
  return post({Op::Play, &sound, std::min(volume, 4.0f), pitch});
}

bool Mixer::playMusic(const Sound* sound, float volume) {
  return post({Op::Music, sound && sound->size() ? sound : nullptr, volume, 1.0f});
}

bool Mixer::setEffectsGain(float gain) {
  return post({Op::EffectsGain, nullptr, std::max(gain, 0.0f), 1.0f});
}

bool Mixer::setMusicGain(float gain) {
  return post({Op::MusicGain, nullptr, std::max(gain, 0.0f), 1.0f});
}

bool Mixer::stopEffects() {
  return post({Op::StopEffects, nullptr, 0.0f, 1.0f});
}

void Mixer::apply(const Command& c) {
  switch (c.op) {
    case Op::Play:
      start(c);
      break;
    case Op::Music:
      music_ = Voice{c.sound, 0.0, c.volume, 1.0f};
      break;
    case Op::EffectsGain:
      effectsGain_ = c.volume;
      break;
    case Op::MusicGain:
      musicGain_ = c.volume;
      break;
    case Op::StopEffects:
      for (Voice& v : voices_) v.sound = nullptr;
      break;
  }
}

void Mixer::start(const Command& c) {
  Voice* slot = nullptr;
  for (int i = 0; i < maxVoices_ && !slot; ++i)
    if (!voices_[i].sound) slot = &voices_[i];
  if (!slot) {
    Voice* quietest = &voices_[0];
    for (int i = 1; i < maxVoices_; ++i)
      if (voices_[i].volume < quietest->volume) quietest = &voices_[i];
    dropped_.fetch_add(1, std::memory_order_relaxed);
    // A tie keeps what already sounds: a burst of equal sounds is heard from its start.
    if (!(c.volume > quietest->volume)) return;
    slot = quietest;
  }
  *slot = Voice{c.sound, 0.0, c.volume, c.pitch};
}

float Mixer::sample(Voice& v, bool loop) {
  const std::vector<float>& s = v.sound->samples();
  std::size_t n = s.size();
  std::size_t i = std::size_t(v.position);
  float frac = float(v.position - double(i));
  float a = s[i];
  float b = i + 1 < n ? s[i + 1] : (loop ? s[0] : 0.0f);
  v.position += v.pitch;
  if (v.position >= double(n)) {
    if (loop)
      v.position = std::fmod(v.position, double(n));
    else
      v.sound = nullptr;
  }
  return (a + (b - a) * frac) * v.volume;
}

void Mixer::mix(float* out, int frames) {
  std::uint32_t tail = tail_.load(std::memory_order_relaxed);
  std::uint32_t head = head_.load(std::memory_order_acquire);
  for (; tail != head; ++tail) apply(queue_[tail % kQueueSize]);
  tail_.store(tail, std::memory_order_release);

  for (int f = 0; f < frames; ++f) {
    float effects = 0.0f;
    for (int i = 0; i < maxVoices_; ++i)
      if (voices_[i].sound) effects += sample(voices_[i], false);
    float x = effects * effectsGain_;
    if (music_.sound) x += sample(music_, true) * musicGain_;
    float peak = std::fabs(x) * limiterGain_;
    if (peak > kCeiling)
      limiterGain_ = kCeiling / std::fabs(x);
    else
      limiterGain_ += (1.0f - limiterGain_) * kRelease;
    out[f] = softClip(x * limiterGain_);
  }
  int active = 0;
  for (int i = 0; i < maxVoices_; ++i) active += voices_[i].sound ? 1 : 0;
  activeVoices_.store(active, std::memory_order_relaxed);
}

}  // namespace engine
