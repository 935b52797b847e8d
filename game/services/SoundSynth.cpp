#include "game/services/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

#include "engine/audio/Mixer.h"

namespace game {

namespace {
constexpr float kRate = float(engine::Mixer::kSampleRate);
constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

std::vector<float> buffer(float seconds) {
  return std::vector<float>(std::size_t(seconds * kRate), 0.0f);
}

float at(std::size_t i) {
  return float(i) / kRate;
}

// A quick rise then an exponential fall: every effect's shape.
float envelope(float t, float attack, float decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

float noteHz(int semitonesFromA4) {
  return 440.0f * std::pow(2.0f, float(semitonesFromA4) / 12.0f);
}

// Our own generator: the game's seeded one must not move when the sounds are made.
struct Noise {
  std::uint32_t state = 0x9E3779B9u;
  float next() {
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) / float(1u << 23) - 1.0f;
  }
};

// A rounded square: odd harmonics, softer than a true square.
float reed(float phase) {
  return std::sin(phase) + std::sin(3 * phase) / 3.0f + std::sin(5 * phase) / 7.0f;
}

// Adds a note of a plucked or blown voice into out from start seconds.
void note(std::vector<float>& out, float start, float length, float hz, float gain, float decay,
          bool bright) {
  std::size_t from = std::size_t(start * kRate);
  std::size_t n = std::size_t(length * kRate);
  for (std::size_t i = 0; i < n && from + i < out.size(); ++i) {
    float t = at(i);
    float phase = kTau * hz * t;
    float v = bright ? reed(phase) * 0.7f : std::sin(phase) + 0.25f * std::sin(2 * phase);
    // A short fade at the end so no note clicks off.
    float tail = std::min(1.0f, (length - t) / 0.01f);
    out[from + i] += v * gain * envelope(t, 0.004f, decay) * tail;
  }
}
}  // namespace

std::vector<float> SoundSynth::pop() {
  auto s = buffer(0.09f);
  float phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    float t = at(i);
    // An upward chirp reads as a bubble popping.
    float hz = 520.0f * std::pow(2.0f, t / 0.09f);
    phase += kTau * hz / kRate;
    s[i] = 0.6f * (std::sin(phase) + 0.3f * std::sin(2 * phase)) * envelope(t, 0.002f, 0.025f);
  }
  return s;
}

std::vector<float> SoundSynth::crunch() {
  auto s = buffer(0.35f);
  Noise noise;
  float low = 0, crackle = 0, phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    float t = at(i);
    // Noise darkening as it falls, broken into grains, over a low thud.
    float cutoff = 0.5f * std::exp(-t / 0.12f) + 0.05f;
    low += cutoff * (noise.next() - low);
    if (i % 220 == 0) crackle = 0.4f + 0.6f * std::fabs(noise.next());
    phase += kTau * (90.0f - 40.0f * t / 0.35f) / kRate;
    float thud = std::sin(phase) * envelope(t, 0.002f, 0.06f);
    s[i] = 0.8f * (1.6f * low * crackle * envelope(t, 0.003f, 0.09f) + 0.7f * thud);
  }
  return s;
}

std::vector<float> SoundSynth::kill() {
  auto s = buffer(0.5f);
  // A rising fifth, bright: a reward that cuts through the crunches.
  note(s, 0.0f, 0.12f, noteHz(12), 0.35f, 0.08f, true);
  note(s, 0.09f, 0.41f, noteHz(19), 0.4f, 0.16f, true);
  return s;
}

std::vector<float> SoundSynth::wallWarning() {
  auto s = buffer(0.9f);
  float phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    float t = at(i);
    phase += kTau * 82.0f / kRate;
    float saw = 0;
    for (int h = 1; h <= 6; ++h) saw += std::sin(float(h) * phase) / float(h);
    // A slow throb: a warning, not a hit.
    float throb = 0.6f + 0.4f * std::sin(kTau * 5.0f * t);
    float fade = std::min({1.0f, t / 0.05f, (0.9f - t) / 0.15f});
    s[i] = 0.45f * saw * throb * fade;
  }
  return s;
}

std::vector<float> SoundSynth::coinTick() {
  auto s = buffer(0.03f);
  for (std::size_t i = 0; i < s.size(); ++i) {
    float t = at(i);
    s[i] = 0.35f * std::sin(kTau * 2400.0f * t) * envelope(t, 0.001f, 0.006f);
  }
  return s;
}

std::vector<float> SoundSynth::jingle() {
  auto s = buffer(0.9f);
  // Up a major arpeggio on bells (an inharmonic upper partial).
  const int steps[] = {3, 7, 10, 15};
  for (int k = 0; k < 4; ++k) {
    float start = 0.11f * float(k);
    float hz = noteHz(steps[k] + 12);
    std::size_t from = std::size_t(start * kRate);
    for (std::size_t i = 0; from + i < s.size(); ++i) {
      float t = at(i);
      float v = std::sin(kTau * hz * t) + 0.4f * std::sin(kTau * hz * 2.76f * t) * std::exp(-t / 0.05f);
      s[from + i] += 0.25f * v * envelope(t, 0.002f, 0.22f);
    }
  }
  return s;
}

std::vector<float> SoundSynth::click() {
  auto s = buffer(0.025f);
  Noise noise;
  for (std::size_t i = 0; i < s.size(); ++i) {
    float t = at(i);
    s[i] = (0.4f * std::sin(kTau * 1300.0f * t) + 0.1f * noise.next()) * envelope(t, 0.0005f, 0.005f);
  }
  return s;
}

std::vector<float> SoundSynth::win() {
  auto s = buffer(1.5f);
  // C E G, then the octave held over the chord.
  note(s, 0.0f, 0.2f, noteHz(3), 0.3f, 0.12f, true);
  note(s, 0.15f, 0.2f, noteHz(7), 0.3f, 0.12f, true);
  note(s, 0.3f, 0.2f, noteHz(10), 0.3f, 0.12f, true);
  for (int step : {3, 7, 10, 15}) note(s, 0.45f, 1.05f, noteHz(step), 0.16f, 0.45f, true);
  return s;
}

std::vector<float> SoundSynth::loss() {
  auto s = buffer(1.5f);
  // Three falling steps and a low note sagging at the end.
  note(s, 0.0f, 0.28f, noteHz(-2), 0.3f, 0.2f, false);
  note(s, 0.25f, 0.28f, noteHz(-3), 0.3f, 0.2f, false);
  note(s, 0.5f, 0.28f, noteHz(-4), 0.3f, 0.2f, false);
  std::size_t from = std::size_t(0.75f * kRate);
  float phase = 0;
  for (std::size_t i = 0; from + i < s.size(); ++i) {
    float t = at(i);
    phase += kTau * noteHz(-5) * (1.0f - 0.06f * t) / kRate;
    float tail = std::min(1.0f, (0.75f - t) / 0.05f);
    s[from + i] += 0.3f * std::sin(phase) * envelope(t, 0.004f, 0.35f) * std::max(tail, 0.0f);
  }
  return s;
}

std::vector<float> SoundSynth::titleMusic() {
  // 100 beats a minute, 16 beats: I vi IV V in C, a plucked bass and a soft arpeggio.
  constexpr float beat = 0.6f;
  auto s = buffer(16 * beat);
  const int roots[] = {-21, -24, -28, -26};  // C3 A2 F2 G2
  const int chords[4][3] = {{3, 7, 10}, {0, 3, 7}, {-4, 0, 3}, {-2, 2, 5}};
  for (int bar = 0; bar < 4; ++bar) {
    float t0 = float(bar) * 4 * beat;
    note(s, t0, 1.1f, noteHz(roots[bar]), 0.45f, 0.5f, false);
    note(s, t0 + 2 * beat, 1.1f, noteHz(roots[bar]), 0.35f, 0.5f, false);
    for (int k = 0; k < 8; ++k)
      note(s, t0 + float(k) * beat * 0.5f, 0.28f, noteHz(chords[bar][k % 3]), 0.12f, 0.12f, false);
  }
  return s;
}

std::vector<float> SoundSynth::matchMusic() {
  // 128 beats a minute, 16 beats: driving eighths on an A minor turn, a kick and off-beat hats.
  constexpr float beat = 60.0f / 128.0f;
  auto s = buffer(16 * beat);
  const int roots[] = {-24, -28, -33, -26};  // A2 F2 C2 G2
  for (int bar = 0; bar < 4; ++bar) {
    for (int k = 0; k < 8; ++k) {
      float t = float(bar * 4) * beat + float(k) * beat * 0.5f;
      note(s, t, beat * 0.45f, noteHz(roots[bar] + (k % 4 == 3 ? 12 : 0)), 0.3f, 0.09f, true);
    }
  }
  Noise noise;
  for (int b = 0; b < 16; ++b) {
    std::size_t kick = std::size_t(float(b) * beat * kRate);
    float phase = 0;
    for (std::size_t i = 0; i < std::size_t(0.18f * kRate) && kick + i < s.size(); ++i) {
      float t = at(i);
      phase += kTau * (110.0f * std::exp(-t / 0.04f) + 45.0f) / kRate;
      s[kick + i] += 0.5f * std::sin(phase) * envelope(t, 0.001f, 0.06f);
    }
    std::size_t hat = std::size_t((float(b) + 0.5f) * beat * kRate);
    float prev = 0;
    for (std::size_t i = 0; i < std::size_t(0.04f * kRate) && hat + i < s.size(); ++i) {
      float n = noise.next();
      s[hat + i] += 0.12f * (n - prev) * envelope(at(i), 0.0005f, 0.012f);
      prev = n;
    }
  }
  return s;
}

namespace {
// An effect cut off while its last note still rings clicks as it stops (the pop and the jingle's bells do);
// the last 10 ms of every effect fall to nothing. Music loops run into their own start and keep their ends.
std::vector<float> endInSilence(std::vector<float> s) {
  std::size_t n = std::min(s.size(), std::size_t(0.01f * kRate));
  for (std::size_t i = 0; i < n; ++i) s[s.size() - 1 - i] *= float(i) / float(n);
  return s;
}

using Recipe = std::pair<const char*, std::vector<float> (*)()>;
const std::vector<Recipe>& soundRecipes() {
  static const std::vector<Recipe> list = {
      {"pop", SoundSynth::pop},
      {"crunch", SoundSynth::crunch},
      {"kill", SoundSynth::kill},
      {"wall", SoundSynth::wallWarning},
      {"tick", SoundSynth::coinTick},
      {"jingle", SoundSynth::jingle},
      {"click", SoundSynth::click},
      {"win", SoundSynth::win},
      {"loss", SoundSynth::loss},
      {"music.title", SoundSynth::titleMusic},
      {"music.match", SoundSynth::matchMusic},
  };
  return list;
}
}  // namespace

const std::vector<SoundSynth::Clip>& SoundSynth::all() {
  static const std::vector<Clip> clips = [] {
    std::vector<Clip> out;
    for (const Recipe& r : soundRecipes()) out.emplace_back(r.first, r.second());
    for (auto& [name, samples] : out)
      if (!name.starts_with("music.")) samples = endInSilence(std::move(samples));
    return out;
  }();
  return clips;
}

const std::vector<std::string>& SoundSynth::names() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> out;
    for (const Recipe& r : soundRecipes()) out.emplace_back(r.first);
    return out;
  }();
  return list;
}

}  // namespace game
