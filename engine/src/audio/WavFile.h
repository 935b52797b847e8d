#pragma once

#include <filesystem>
#include <vector>

namespace engine {

/// 16-bit PCM mono WAV files of the mix.
class WavFile {
 public:
  /// False when the file cannot be written.
  static bool write(const std::filesystem::path& file, const std::vector<float>& samples, int sampleRate);
};

}  // namespace engine
