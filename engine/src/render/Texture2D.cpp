/*
 * Keeps an image in memory and uploads it to GL when the handle is first asked for, and again
 * after the pixels, filter or wrap mode change. The image can also come from a paint function that
 * runs only when the pixels are needed. A GL name belongs to the context it was made in, so both
 * upload and release compare contexts first.
 */
#include "engine/render/Texture2D.h"

#include <utility>

#include "platform/Gl.h"

#include "platform/GlContext.h"

namespace engine {

Texture2D::Texture2D(Bitmap image, TextureSettings settings) : image_(std::move(image)), settings_(settings) {
  if (image_.empty()) image_ = Bitmap(1, 1, {1, 1, 1, 1});
}

Texture2D::~Texture2D() {
  releaseGpu();
}

std::shared_ptr<Texture2D> Texture2D::create(Bitmap image, TextureSettings settings) {
  return std::make_shared<Texture2D>(std::move(image), settings);
}

std::shared_ptr<Texture2D> Texture2D::painted(int width, int height, std::function<Bitmap()> paint,
                                              TextureSettings settings) {
  auto texture = create(Bitmap(1, 1, {1, 1, 1, 1}), settings);
  texture->paint_ = std::move(paint);
  texture->paintedWidth_ = width;
  texture->paintedHeight_ = height;
  return texture;
}

const Bitmap& Texture2D::bitmap() const {
  if (paint_) {
    // The function is taken out of paint_ before it runs, so it runs once and a nested call to
    // bitmap() returns the placeholder instead of recursing.
    Bitmap image = std::exchange(paint_, nullptr)();
    image_ = image.empty() ? Bitmap(1, 1, {1, 1, 1, 1}) : std::move(image);
  }
  return image_;
}

std::shared_ptr<Texture2D> Texture2D::load(const std::filesystem::path& file, TextureSettings settings) {
  Bitmap image = Bitmap::loadPng(file);
  // A file that gives no image becomes a magenta texture, so the caller still gets an object to
  // draw with.
  if (image.empty()) image = Bitmap(2, 2, {1, 0, 1, 1});
  return create(std::move(image), settings);
}

const std::shared_ptr<Texture2D>& Texture2D::white() {
  static const std::shared_ptr<Texture2D> tex =
      create(Bitmap(1, 1, {1, 1, 1, 1}), {.filter = FilterMode::Nearest});
  return tex;
}

void Texture2D::setPixels(Bitmap image) {
  // A pending paint function would otherwise replace these pixels at the next bitmap() call.
  paint_ = nullptr;
  image_ = image.empty() ? Bitmap(1, 1, {1, 1, 1, 1}) : std::move(image);
  dirty_ = true;
}

void Texture2D::setFilter(FilterMode filter) {
  settings_.filter = filter;
  dirty_ = true;
}

void Texture2D::setWrap(WrapMode wrap) {
  settings_.wrap = wrap;
  dirty_ = true;
}

void Texture2D::releaseGpu() {
  // A name from a context that has gone is no longer ours to delete.
  if (glName_ && glContext_ == GlContext::current()) glDeleteTextures(1, &glName_);
  glName_ = 0;
  glContext_ = 0;
}

unsigned int Texture2D::nativeHandle() {
  std::uint64_t context = GlContext::current();
  if (context == 0) return 0;
  if (glName_ && glContext_ != context) {
    // The old name is forgotten, not deleted: in the new context the same number could belong to
    // another texture.
    glName_ = 0;
    dirty_ = true;
  }
  if (glName_ && !dirty_) return glName_;
  if (!glName_) glGenTextures(1, &glName_);
  glContext_ = context;
  dirty_ = false;

  glBindTexture(GL_TEXTURE_2D, glName_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const Bitmap& image = bitmap();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.rgba.data());
  bool linear = settings_.filter == FilterMode::Linear;
  // The linear minifying filter reads mipmap levels, and without them the texture would be
  // incomplete.
  if (linear) glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
  GLint wrap = settings_.wrap == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  return glName_;
}

}  // namespace engine
