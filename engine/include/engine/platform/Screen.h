#pragma once

#include <string>

#include "engine/core/System.h"

namespace engine {

/// A rectangle in pixels, origin at the bottom-left of the screen.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  bool operator==(const Rect&) const = default;
};

/// The screen the game sees: size in pixels, the safe area (outside notches and rounded corners) and
/// whether a GPU context is current for drawing during the render phases. The window backend or the
/// device profile sets it; headless runs keep a phone-sized screen.
class Screen : public System {
 public:
  explicit Screen(Engine& engine) : System(engine) {}

  int width() const { return width_; }
  int height() const { return height_; }
  Rect safeArea() const { return safeArea_; }
  const std::string& device() const { return device_; }
  bool hasGpu() const { return hasGpu_; }

  void setSize(int width, int height, Rect safeArea) {
    width_ = width;
    height_ = height;
    safeArea_ = safeArea;
  }
  void setSize(int width, int height) { setSize(width, height, Rect{0, 0, float(width), float(height)}); }
  void setDevice(std::string name) { device_ = std::move(name); }
  void setHasGpu(bool hasGpu) { hasGpu_ = hasGpu; }

 private:
  int width_ = 1080;
  int height_ = 1920;
  Rect safeArea_{0, 0, 1080, 1920};
  std::string device_ = "phone";
  bool hasGpu_ = false;
};

}  // namespace engine
