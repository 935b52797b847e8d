#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/Bitmap.h"

namespace engine {

enum class FilterMode { Nearest, Linear };
enum class WrapMode { Clamp, Repeat };

struct TextureSettings {
  FilterMode filter = FilterMode::Linear;
  WrapMode wrap = WrapMode::Clamp;
};

/// RGBA pixels with their GPU copy. Shared (std::shared_ptr) by materials and sprites; the GPU copy is
/// made on first use while a GPU context exists and follows setPixels.
class Texture2D {
 public:
  /// Rows from the bottom: uv (0, 0) is the first pixel.
  explicit Texture2D(Bitmap image, TextureSettings settings = {});
  ~Texture2D();
  Texture2D(const Texture2D&) = delete;
  Texture2D& operator=(const Texture2D&) = delete;

  static std::shared_ptr<Texture2D> create(Bitmap image, TextureSettings settings = {});
  /// A texture of that size whose pixels paint makes on the first look at them (bitmap, or the GPU
  /// copy): a run that never draws it never paints it. paint must give a width x height image.
  static std::shared_ptr<Texture2D> painted(int width, int height, std::function<Bitmap()> paint,
                                            TextureSettings settings = {});
  /// A PNG (or any image stb reads). A missing or broken file is logged and gives a magenta placeholder,
  /// so the game keeps running and the fault shows.
  static std::shared_ptr<Texture2D> load(const std::filesystem::path& file, TextureSettings settings = {});
  /// 1x1 white: what an untextured material samples.
  static const std::shared_ptr<Texture2D>& white();

  int width() const { return paint_ ? paintedWidth_ : image_.width; }
  int height() const { return paint_ ? paintedHeight_ : image_.height; }
  const Bitmap& bitmap() const;
  void setPixels(Bitmap image);
  FilterMode filter() const { return settings_.filter; }
  void setFilter(FilterMode filter);
  WrapMode wrap() const { return settings_.wrap; }
  void setWrap(WrapMode wrap);

  /// The GL texture name, uploaded on first use or after a change. 0 without a GPU context. Valid while
  /// the context lives; for drawing with raw GL during the render phases.
  unsigned int nativeHandle();

 private:
  void releaseGpu();

  // Until the first look, paint_ holds the painter and image_ a placeholder.
  mutable Bitmap image_;
  mutable std::function<Bitmap()> paint_;
  int paintedWidth_ = 0, paintedHeight_ = 0;
  TextureSettings settings_;
  unsigned int glName_ = 0;
  std::uint64_t glContext_ = 0;  // the context generation glName_ belongs to
  bool dirty_ = true;
};

}  // namespace engine
