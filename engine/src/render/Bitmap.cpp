/*
 * Holds an image as four bytes per pixel, red, green, blue and alpha, with the bottom row first.
 * Colours are floats from 0 to 1 outside and bytes inside, converted by toByte on the way in and
 * by a division on the way out. savePng and loadPng both turn the rows over, since PNG starts at
 * the top, so a saved image loads the same way up.
 */
#include "engine/render/Bitmap.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

namespace {
std::uint8_t toByte(float v) {
  // Clamping comes first because the cast would wrap: 1.2 would become 306 and then 50. Rounding
  // takes 0.5 to 127.5 and so to 128.
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

Bitmap::Bitmap(int w, int h, Color fill) : width(w), height(h), rgba(std::size_t(std::max(0, w * h)) * 4) {
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = toByte(fill.r);
    rgba[i + 1] = toByte(fill.g);
    rgba[i + 2] = toByte(fill.b);
    rgba[i + 3] = toByte(fill.a);
  }
}

Color Bitmap::pixel(int x, int y) const {
  assert(x >= 0 && y >= 0 && x < width && y < height);
  // In an image 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92. The assert is the only
  // range check, and it is gone when NDEBUG is defined.
  const std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Bitmap::setPixel(int x, int y, Color c) {
  assert(x >= 0 && y >= 0 && x < width && y < height);
  std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
  p[0] = toByte(c.r);
  p[1] = toByte(c.g);
  p[2] = toByte(c.b);
  p[3] = toByte(c.a);
}

bool Bitmap::savePng(const std::filesystem::path& file) const {
  if (empty()) {
    Log::error("savePng: nothing to write to " + file.string());
    return false;
  }
  // PNG rows go top first; ours go bottom first.
  std::size_t stride = std::size_t(width) * 4;
  // Row 0 is copied to row height - 1, and so on, leaving this bitmap unchanged.
  std::vector<std::uint8_t> flipped(rgba.size());
  for (int y = 0; y < height; ++y)
    std::memcpy(&flipped[std::size_t(height - 1 - y) * stride], &rgba[std::size_t(y) * stride], stride);
  // Encoded in memory and written by us: stb's own file writer does not notice a failed write (a full
  // disk), and a screenshot that is not there must not be reported as written.
  std::vector<std::uint8_t> png;
  // It captures nothing, so it converts to the plain function pointer stb takes; the vector
  // arrives through the void pointer. Appending keeps it right however many pieces the data comes
  // in.
  auto append = [](void* out, void* data, int size) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    static_cast<std::vector<std::uint8_t>*>(out)->insert(static_cast<std::vector<std::uint8_t>*>(out)->end(),
                                                         bytes, bytes + size);
  };
  if (!stbi_write_png_to_func(append, &png, width, height, 4, flipped.data(), int(stride))) {
    Log::error("savePng: cannot encode " + file.string());
    return false;
  }
  std::FILE* f = std::fopen(file.string().c_str(), "wb");
  bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size() && std::fflush(f) == 0;
  // Saved at once, since fclose may overwrite errno before the message is built.
  int err = errno;
  // Closing can still report a failed write. Its error is used only if the earlier steps
  // succeeded, so the first cause is the one logged.
  if (f && std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    Log::error("savePng: cannot write " + file.string() + ": " + std::strerror(err));
    return false;
  }
  return true;
}

Bitmap Bitmap::loadPng(const std::filesystem::path& file) {
  int w = 0, h = 0, channels = 0;
  // The final 4 asks for four channels whatever the file holds, which the copy below relies on;
  // channels gets the file's own count and is not used.
  stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
  if (!data) {
    Log::error("loadPng: cannot read " + file.string() + ": " + stbi_failure_reason());
    return {};
  }
  Bitmap out;
  out.width = w;
  out.height = h;
  out.rgba.resize(std::size_t(w) * std::size_t(h) * 4);
  std::size_t stride = std::size_t(w) * 4;
  for (int y = 0; y < h; ++y)
    std::memcpy(&out.rgba[std::size_t(h - 1 - y) * stride], data + std::size_t(y) * stride, stride);
  stbi_image_free(data);
  return out;
}

}  // namespace engine
