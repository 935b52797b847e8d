/*
 * Writes samples as a WAV file: a 44-byte header, then 16-bit values. Integers go out low byte
 * first by shifting, so the host's byte order doesn't matter.
 */
#include "audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace engine {

namespace {
void put32(std::ofstream& out, std::uint32_t v) {
  char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  out.write(b, 4);
}
void put16(std::ofstream& out, std::uint16_t v) {
  char b[2] = {char(v), char(v >> 8)};
  out.write(b, 2);
}
}  // namespace

bool WavFile::write(const std::filesystem::path& file, const std::vector<float>& samples, int sampleRate) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  std::uint32_t data = std::uint32_t(samples.size() * 2);
  out.write("RIFF", 4);
  // The size counts what follows this field: 36 header bytes plus the data.
  put32(out, 36 + data);
  out.write("WAVEfmt ", 8);
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, std::uint32_t(sampleRate));
  put32(out, std::uint32_t(sampleRate) * 2);
  put16(out, 2);
  put16(out, 16);
  out.write("data", 4);
  put32(out, data);
  for (float s : samples) {
    float c = std::clamp(s, -1.0f, 1.0f);
    // Full scale maps to 32767 and -32767.
    put16(out, std::uint16_t(std::int16_t(std::lround(c * 32767.0f))));
  }
  // Flushed first so that a failed write shows in the result.
  out.flush();
  return bool(out);
}

}  // namespace engine
