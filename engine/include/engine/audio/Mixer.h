#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace engine {

class Sound;

/// Mixes effect voices and one looping music track into mono float samples.
///
/// The main thread posts commands (play, music, gains) into a fixed ring; mix(), on the audio thread or
/// offline, takes them and renders. Neither side allocates or locks: one producer, one consumer. The
/// sounds must outlive the mixer (the audio system owns them for its life).
///
/// At most maxVoices effects sound at once; a new one takes the quietest voice when it is louder, else
/// it is dropped. A limiter and a soft clip keep every sample inside full scale however many voices add up.
class Mixer {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kMaxVoices = 24;
  static constexpr int kQueueSize = 512;

  explicit Mixer(int maxVoices = kMaxVoices);

  // Main thread.
  /// False when the command ring is full (the audio side has not caught up): the sound is skipped.
  bool play(const Sound& sound, float volume, float pitch = 1.0f);
  /// Loops the sound at this volume from its start; none stops the music.
  bool playMusic(const Sound* sound, float volume);
  bool setEffectsGain(float gain);
  bool setMusicGain(float gain);
  /// Drops every sounding effect (the music keeps its place).
  bool stopEffects();

  // Audio thread (or offline, on the main thread: still a single consumer).
  void mix(float* out, int frames);

  /// Voices sounding after the last mix (diagnostics and tests).
  int activeVoices() const { return activeVoices_.load(std::memory_order_relaxed); }
  /// Effects refused or cut since start because every voice was louder.
  int droppedVoices() const { return dropped_.load(std::memory_order_relaxed); }
  int maxVoices() const { return maxVoices_; }

 private:
  enum class Op : std::uint8_t { Play, Music, EffectsGain, MusicGain, StopEffects };
  struct Command {
    Op op;
    const Sound* sound;
    float volume;
    float pitch;
  };
  struct Voice {
    const Sound* sound = nullptr;
    double position = 0.0;
    float volume = 0.0f;
    float pitch = 1.0f;
  };

  bool post(const Command& command);
  void apply(const Command& command);
  void start(const Command& command);
  float sample(Voice& voice, bool loop);

  int maxVoices_;
  std::array<Command, kQueueSize> queue_{};
  std::atomic<std::uint32_t> head_{0};  // next to write (main thread)
  std::atomic<std::uint32_t> tail_{0};  // next to read (audio thread)

  // Audio thread only.
  std::array<Voice, kMaxVoices> voices_{};
  Voice music_;
  float effectsGain_ = 1.0f;
  float musicGain_ = 1.0f;
  float limiterGain_ = 1.0f;

  std::atomic<int> activeVoices_{0};
  std::atomic<int> dropped_{0};
};

}  // namespace engine
