/*
 * Feeds a mixer short synthetic sounds and checks the samples it gives back, with no audio device
 * involved. Constant sounds make a sample equal the sum of the volumes being heard, ramps show
 * which position of a sound was read, and noise drives the output far past full scale. Commands
 * such as play and setMusicGain are issued first and then a block is rendered, because rendering
 * is what moves voices along and takes queued commands. Everything runs on one thread, so each
 * result depends only on the order of calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/audio/Sound.h"
#include "engine/core/Random.h"

using engine::Mixer;
using engine::Sound;

namespace {

// With every sample at 1.0 a voice adds exactly its volume to the output, whatever its position,
// so expected values are plain sums.
Sound constant(float value, std::size_t n) {
  return Sound(std::vector<float>(n, value));
}

// Full-scale noise, the worst case of a crunch.
Sound noise(engine::Random& random, std::size_t n) {
  std::vector<float> s(n);
  for (float& v : s) v = random.range(-1.0f, 1.0f);
  return Sound(std::move(s));
}

// Each call carries on where the last one stopped: two renders of 49 and 1 frames move a voice as
// far as one of 50.
std::vector<float> render(Mixer& mixer, int frames) {
  std::vector<float> out(std::size_t(frames), 0.0f);
  mixer.mix(out.data(), frames);
  return out;
}

float peak(const std::vector<float>& samples) {
  float p = 0.0f;
  for (float s : samples) p = std::max(p, std::fabs(s));
  return p;
}

}  // namespace

TEST(Mixer, VoiceLimitKeepsTheLoudest) {
  struct Case {
    const char* name;
    std::vector<float> volumes;
    int active;
    // The sum of the volumes that should survive: in the fourth case 0.01 gives way to 0.08,
    // leaving 0.02 + 0.03 + 0.04 + 0.08 = 0.17. The sums stay far below 1.0, so the limiter has no
    // reason to change them.
    float firstSample;
  };
  const Case cases[] = {
      {"under the limit: every voice", {0.01f, 0.02f, 0.03f}, 3, 0.06f},
      {"over the limit: the four loudest", {0.01f, 0.05f, 0.02f, 0.09f, 0.03f, 0.005f}, 4, 0.19f},
      {"a quiet one late is dropped", {0.04f, 0.04f, 0.04f, 0.04f, 0.001f}, 4, 0.16f},
      {"a loud one late replaces the quietest", {0.01f, 0.02f, 0.03f, 0.04f, 0.08f}, 4, 0.17f},
      {"equal ones: the first four", {0.03f, 0.03f, 0.03f, 0.03f, 0.03f, 0.03f}, 4, 0.12f},
  };
  Sound dc = constant(1.0f, 1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mixer mixer(4);
    for (float v : c.volumes) ASSERT_TRUE(mixer.play(dc, v));
    std::vector<float> out = render(mixer, 8);
    EXPECT_EQ(mixer.activeVoices(), c.active);
    EXPECT_NEAR(out[0], c.firstSample, 1e-6f);
    EXPECT_NEAR(out[7], c.firstSample, 1e-6f);
  }
}

TEST(Mixer, BurstOfThreeHundredCrunchesStaysInsideFullScale) {
  engine::Random random(31);
  Sound crunch = noise(random, 6000);
  Sound music = noise(random, 4410);
  Mixer mixer;
  mixer.playMusic(&music, 0.3f);
  // The slowest crunch, at pitch 0.8, lasts 6000 / 0.8 = 7500 frames, so all have ended within the
  // 8000 rendered. Of the 300, 276 are dropped, which leaves 24 sounding.
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(mixer.play(crunch, 1.0f, 0.8f + 0.001f * float(i)));
  std::vector<float> out = render(mixer, 8000);
  EXPECT_EQ(mixer.activeVoices(), 0);
  EXPECT_EQ(mixer.droppedVoices(), 276);
  EXPECT_LE(peak(out), 1.0f);
  // Limited, not silenced: the burst is loud.
  EXPECT_GT(peak(out), 0.9f);
  // The crunches end; once the limiter has let go (half a second) the music is back at its own level.
  render(mixer, 22050);
  // 4410 frames are exactly one round of the music, so the peak covers every sample of it wherever
  // the loop happens to stand.
  std::vector<float> after = render(mixer, 4410);
  EXPECT_LE(peak(after), 0.3f);
  EXPECT_GT(peak(after), 0.2f);
}

TEST(Mixer, SustainedOverloadNeverPassesFullScale) {
  // Every frame a new burst, in blocks as a device pulls them: the limiter never lets a sample out.
  engine::Random random(7);
  Sound loud = constant(1.0f, 300);
  Sound hiss = noise(random, 300);
  Mixer mixer;
  float worst = 0.0f;
  for (int block = 0; block < 60; ++block) {
    // At pitch 1.0 a sound of 300 samples outlasts the block of 256 frames, so voices carry over
    // into the next burst.
    for (int i = 0; i < 40; ++i) mixer.play(i % 2 ? loud : hiss, 4.0f, 1.0f + 0.01f * float(i));
    worst = std::max(worst, peak(render(mixer, 256)));
  }
  EXPECT_LE(worst, 1.0f);
  EXPECT_GT(worst, 0.9f);
}

TEST(Mixer, PitchAndLoopingFollowTheSamples) {
  std::vector<float> ramp(100);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = 0.001f * float(i);
  Sound clip{ramp};
  {
    SCOPED_TRACE("an octave up ends in half the time");
    Mixer mixer;
    mixer.play(clip, 1.0f, 2.0f);
    // At double pitch frame n reads sample 2n. Frame 48 reads sample 96, so the voice is still
    // alive after 49 frames, and the fiftieth uses up the 100 samples.
    std::vector<float> out = render(mixer, 49);
    EXPECT_NEAR(out[10], 0.020f, 1e-6f);
    EXPECT_NEAR(out[11], 0.022f, 1e-6f);
    EXPECT_EQ(mixer.activeVoices(), 1);
    render(mixer, 1);
    EXPECT_EQ(mixer.activeVoices(), 0);
  }
  {
    SCOPED_TRACE("half speed interpolates between samples");
    Mixer mixer;
    mixer.play(clip, 1.0f, 0.5f);
    std::vector<float> out = render(mixer, 4);
    // Frame 1 stands at position 0.5, halfway between 0.000 and 0.001; frame 3 stands at 1.5.
    EXPECT_NEAR(out[1], 0.0005f, 1e-6f);
    EXPECT_NEAR(out[3], 0.0015f, 1e-6f);
  }
  {
    SCOPED_TRACE("music loops from its start");
    Mixer mixer;
    mixer.playMusic(&clip, 1.0f);
    std::vector<float> out = render(mixer, 250);
    EXPECT_NEAR(out[99], 0.099f, 1e-6f);
    EXPECT_NEAR(out[100], 0.0f, 1e-6f);
    // Frame 249 is in the third round, at sample 249 - 200 = 49.
    EXPECT_NEAR(out[249], 0.049f, 1e-6f);
    mixer.playMusic(nullptr, 1.0f);
    EXPECT_EQ(peak(render(mixer, 10)), 0.0f);
  }
}

TEST(Mixer, GainsAndStopSilenceTheirPart) {
  Sound dc = constant(1.0f, 1000);
  Sound bed = constant(0.5f, 1000);
  struct Case {
    const char* name;
    float effects;
    float music;
    bool stop;
    float sample;
  };
  const Case cases[] = {
      {"both", 1.0f, 1.0f, false, 0.3f},      {"effects off", 0.0f, 1.0f, false, 0.1f},
      {"music off", 1.0f, 0.0f, false, 0.2f}, {"effects stopped", 1.0f, 1.0f, true, 0.1f},
      {"all off", 0.0f, 0.0f, false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mixer mixer;
    mixer.playMusic(&bed, 0.2f);
    mixer.play(dc, 0.2f);
    // The gains are set after both sounds were started, so they must reach what is already
    // playing. Music gives 0.5 * 0.2 = 0.1 and the effect 1.0 * 0.2 = 0.2, together 0.3.
    mixer.setEffectsGain(c.effects);
    mixer.setMusicGain(c.music);
    if (c.stop) mixer.stopEffects();
    EXPECT_NEAR(render(mixer, 4)[3], c.sample, 1e-6f);
  }
}

TEST(Mixer, FullCommandRingRefusesUntilTheAudioSideCatchesUp) {
  Sound dc = constant(0.001f, 10);
  Mixer mixer;
  int accepted = 0;
  // Nothing is rendered during the loop, so no command leaves the ring and the last 88 of the 600
  // are refused.
  for (int i = 0; i < 600; ++i) accepted += mixer.play(dc, 0.5f) ? 1 : 0;
  EXPECT_EQ(accepted, 512);
  render(mixer, 1);
  EXPECT_TRUE(mixer.play(dc, 0.5f));
  struct Bad {
    const char* name;
    float volume;
    float pitch;
  };
  // Tried only once a good sound is accepted again, so a refusal here comes from the arguments and
  // not from a full ring.
  for (Bad b : {Bad{"silent", 0.0f, 1.0f}, Bad{"negative", -1.0f, 1.0f}, Bad{"no pitch", 1.0f, 0.0f},
                Bad{"nan", std::nanf(""), 1.0f}}) {
    SCOPED_TRACE(b.name);
    EXPECT_FALSE(mixer.play(dc, b.volume, b.pitch));
  }
  EXPECT_FALSE(mixer.play(Sound(), 1.0f));
}
