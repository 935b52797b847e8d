#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

/// RGBA8 pixels, rows from the bottom like screen pixels and GL textures.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  Bitmap() = default;
  Bitmap(int width, int height, Color fill = {0, 0, 0, 0});

  bool empty() const { return width <= 0 || height <= 0; }
  /// y counts from the bottom row.
  Color pixel(int x, int y) const;
  void setPixel(int x, int y, Color color);

  /// Writes a PNG (top row first, as PNG viewers expect). False, logged, when the file cannot be written.
  bool savePng(const std::filesystem::path& file) const;
  /// An empty image, logged, when the file is missing or not an image.
  static Bitmap loadPng(const std::filesystem::path& file);
};

}  // namespace engine
