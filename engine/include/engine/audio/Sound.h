#pragma once

#include <vector>

namespace engine {

/// A mono clip of float samples at the mixer's rate, in [-1, 1]. Made by code, never loaded.
class Sound {
 public:
  Sound() = default;
  explicit Sound(std::vector<float> samples) : samples_(std::move(samples)) {}

  const std::vector<float>& samples() const { return samples_; }
  std::size_t size() const { return samples_.size(); }
  float seconds() const;

 private:
  std::vector<float> samples_;
};

}  // namespace engine
