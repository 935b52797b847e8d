/*
 * Exercises the audio system without a sound device: registering sounds, counting plays, mixing
 * music with effects, and recording the mix to a WAV file. Sounds are constant tones, so a mixed
 * sample is simply the sum of the values that sound at that moment. In a headless scene nothing is
 * mixed until startRecording, after which each frame appends its share of samples and
 * finishRecording writes the file.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "support/SceneFixture.h"

using engine::Audio;

namespace {

// A constant value makes each expected sample a plain sum, wherever in the sound it is read.
std::vector<float> tone(float value, std::size_t n) {
  return std::vector<float>(n, value);
}

std::vector<unsigned char> bytes(const std::filesystem::path& file) {
  // Binary mode keeps line-ending translation from changing the bytes on platforms that do it. A
  // file that cannot be opened gives an empty vector.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::uint32_t le32(const std::vector<unsigned char>& b, std::size_t at) {
  // Lowest byte first: 68, 172, 0, 0 is 68 + 172 * 256 = 44100. The top byte is widened to
  // unsigned before its shift, since a value of 128 or more would not fit a signed int.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

}  // namespace

TEST(Audio, SoundsAreAddedOnceByName) {
  testing_support::SceneFixture scene;
  Audio& audio = scene.engine.system<Audio>();
  engine::SoundId pop = audio.add("pop", tone(0.5f, 100));
  // A taken name returns the existing id and drops the new samples, so the size stays 100.
  EXPECT_EQ(audio.add("pop", tone(0.1f, 5)), pop);
  EXPECT_EQ(audio.sound(pop)->size(), 100u);
  EXPECT_EQ(audio.find("crunch"), engine::kNoSound);
  // Playing the id of a sound that was not found has to be harmless, so callers can pass on the
  // result of find unchecked.
  audio.play(engine::kNoSound);
  audio.play(pop, 0.5f);
  EXPECT_EQ(audio.playCount(pop), 1);
}

TEST(Audio, HeadlessIsSilentAndOpensNoDevice) {
  testing_support::SceneFixture scene;
  engine::LogCapture log;
  // The counter is shared by the whole process, so the test compares it with its value beforehand
  // rather than with zero.
  int before = Audio::deviceOpenAttempts();
  Audio& audio = scene.engine.system<Audio>();
  engine::SoundId pop = audio.add("pop", tone(0.5f, 100));
  audio.play(pop);
  scene.step(0.5);
  EXPECT_FALSE(audio.deviceOpen());
  // Plays are counted even though no voice is started, which lets silent runs check what would
  // have been heard.
  EXPECT_EQ(audio.playCount(pop), 1);
  EXPECT_EQ(audio.mixer().activeVoices(), 0);
  EXPECT_EQ(Audio::deviceOpenAttempts(), before);
  EXPECT_FALSE(log.contains("audio:"));
}

TEST(Audio, RecordingRendersTheFrameTimeIntoAWav) {
  testing_support::SceneFixture scene;
  Audio& audio = scene.engine.system<Audio>();
  engine::SoundId beep = audio.add("beep", tone(0.25f, 441));
  engine::SoundId bed = audio.add("bed", tone(0.125f, 100));
  std::filesystem::path file = scene.dir.path() / "mix.wav";
  audio.playMusic(bed, 1.0f);
  audio.startRecording(file);
  audio.play(beep);
  scene.step(1.0);  // 60 frames of 735 samples
  ASSERT_EQ(audio.recorded().size(), 44100u);
  // The first sample is beep plus bed, 0.25 + 0.125. At 441 the beep has just ended and the music
  // is alone; its 100 samples have looped by then.
  EXPECT_NEAR(audio.recorded()[0], 0.375f, 1e-6f);
  EXPECT_NEAR(audio.recorded()[441], 0.125f, 1e-6f);

  struct Case {
    const char* name;
    bool effects;
    bool music;
    bool paused;
    float sample;
  };
  for (Case c : {Case{"music off", true, false, false, 0.25f}, Case{"sound off", false, true, false, 0.125f},
                 Case{"paused", true, true, true, 0.0f}, Case{"both on", true, true, false, 0.375f}}) {
    SCOPED_TRACE(c.name);
    audio.setEffectsOn(c.effects);
    audio.setMusicOn(c.music);
    audio.setPaused(c.paused);
    // The beep's 441 samples fit into one frame of 735, so none carries over to the next case. The
    // beep played while paused must not turn up later either, or the last case would read 0.625.
    audio.play(beep);
    std::size_t at = audio.recorded().size();
    scene.frame();
    EXPECT_NEAR(audio.recorded()[at + 10], c.sample, 1e-6f);
  }

  ASSERT_TRUE(audio.finishRecording());
  std::vector<unsigned char> wav = bytes(file);
  // A header of 44 bytes, then two bytes for each sample of one channel. The paused frame counts
  // as well, as silence: 44100 + 4 * 735 = 47040 samples.
  ASSERT_EQ(wav.size(), 44u + 2u * (44100u + 4u * 735u));
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  // In the WAV header the sample rate is at byte 24 and the size of the sample data at byte 40.
  EXPECT_EQ(le32(wav, 24), 44100u);
  EXPECT_EQ(le32(wav, 40), 2u * (44100u + 4u * 735u));
  // 0.375 of full scale in 16 bits.
  EXPECT_EQ(wav[44] | wav[45] << 8, 12288);
}

TEST(Audio, MadeSoundsAreMadeOnFirstHearingAndASilentRunNeverMakesThem) {
  testing_support::SceneFixture scene;
  Audio& audio = scene.engine.system<Audio>();
  int made = 0;
  auto maker = [&made](float value) {
    // The counter is captured by reference so that all makers share it; the value is copied
    // because the parameter is gone by the time the sound is made.
    return std::function<std::vector<float>()>([&made, value] {
      ++made;
      return tone(value, 441);
    });
  };
  engine::SoundId beep = audio.add("beep", maker(0.25f));
  engine::SoundId bed = audio.add("bed", maker(0.125f));
  EXPECT_EQ(audio.add("beep", maker(0.5f)), beep) << "the name is taken";
  audio.playMusic(bed, 1.0f);
  audio.play(beep);
  scene.step(0.5);
  EXPECT_EQ(made, 0) << "nobody listens";
  EXPECT_EQ(audio.playCount(beep), 1);
  EXPECT_EQ(audio.music(), bed);

  // The recording starts the music, then hears the beep: both are made, once.
  audio.startRecording(scene.dir.path() / "mix.wav");
  // Just the music so far: the earlier beep was counted while nobody listened and is not caught up
  // on.
  EXPECT_EQ(made, 1);
  audio.play(beep);
  audio.play(beep);
  EXPECT_EQ(made, 2);
  scene.frame();
  ASSERT_FALSE(audio.recorded().empty());
  // Two beeps and the music: 0.25 + 0.25 + 0.125.
  EXPECT_NEAR(audio.recorded()[10], 0.625f, 1e-6f);
  EXPECT_EQ(audio.sound(beep)->size(), 441u);
  EXPECT_EQ(made, 2);
  EXPECT_TRUE(audio.finishRecording());
}

TEST(Audio, UnwritableRecordingIsAnError) {
  testing_support::SceneFixture scene;
  engine::LogCapture log;
  Audio& audio = scene.engine.system<Audio>();
  // The folder "missing" is not created, so the file cannot be opened. The failure is expected
  // from finishRecording, as a false result and a log line.
  audio.startRecording(scene.dir.path() / "missing" / "mix.wav");
  scene.frame();
  EXPECT_FALSE(audio.finishRecording());
  EXPECT_TRUE(log.contains("audio: cannot write the recording"));
}
