#pragma once

#include <string>
#include <utility>
#include <vector>

namespace game {

/// Every sound of the game, made by code at start: effects, stingers and the two music loops.
class SoundSynth {
 public:
  using Clip = std::pair<std::string, std::vector<float>>;
  /// Built once per process, on the first call (the same samples every time), and shared.
  static const std::vector<Clip>& all();
  /// The names of all(), in its order, without making any sound.
  static const std::vector<std::string>& names();

  static std::vector<float> pop();
  static std::vector<float> crunch();
  static std::vector<float> kill();
  static std::vector<float> wallWarning();
  static std::vector<float> coinTick();
  static std::vector<float> jingle();
  static std::vector<float> click();
  static std::vector<float> win();
  static std::vector<float> loss();
  static std::vector<float> titleMusic();
  static std::vector<float> matchMusic();
};

}  // namespace game
