#include "game/services/SoundSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace game;

namespace {
// 44 samples: a millisecond of the mixer's rate.
float loudestOfLastMillisecond(const std::vector<float>& s) {
  float m = 0.0f;
  for (std::size_t i = s.size() - 44; i < s.size(); ++i) m = std::max(m, std::fabs(s[i]));
  return m;
}
}  // namespace

TEST(SoundSynth, EveryEffectStopsInSilenceAndEveryLoopRunsIntoItsOwnStart) {
  for (const auto& [name, samples] : SoundSynth::all()) {
    SCOPED_TRACE(name);
    ASSERT_GT(samples.size(), 44u);
    EXPECT_LT(std::fabs(samples.front()), 0.001f);  // no click as it starts either
    if (name.starts_with("music.")) {
      EXPECT_LT(std::fabs(samples.back() - samples.front()), 0.01f);
    } else {
      // Under -54 dB of full scale: a step there is no click anyone hears over the game.
      EXPECT_LT(loudestOfLastMillisecond(samples), 0.002f);
      EXPECT_LT(std::fabs(samples.back()), 0.0005f);
    }
  }
}
