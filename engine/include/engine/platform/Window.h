#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/System.h"
#include "engine/render/Bitmap.h"

namespace engine {

struct WindowSettings {
  std::string title = "Cubeswarm";
  /// Device profile to emulate (its pixel size is what the game sees, the window is scaled to fit the
  /// monitor). Empty: the game sees the window's drawable size, which follows resizes.
  std::string device{};
  /// False: no window on the desktop; a GPU context on SDL's offscreen driver (screenshots, tests,
  /// benchmarks).
  bool visible = true;
  /// Multisampling of the frame; 0 or 1 turns it off.
  int samples = 4;
  bool vsync = true;
};

/// The platform window and its GL context (SDL2, OpenGL 3.3 core or OpenGL ES 3.0). The game's frame
/// is drawn into an offscreen target of the screen's size, then shown scaled into the window.
/// Sets Screen's size, safe area, device and GPU flag; feeds Input from the window's events.
class Window : public System {
 public:
  explicit Window(Engine& engine);
  ~Window() override;

  /// Creates the window and its context. False when no GPU context can be made (the reason is logged
  /// and kept in error()); the screen then keeps the device profile and hasGpu stays false.
  bool open(const WindowSettings& settings);
  bool isOpen() const;
  const std::string& error() const { return error_; }
  /// The GL renderer string ("llvmpipe ..."), empty until open.
  const std::string& gpuName() const { return gpuName_; }

  /// Drains the platform's events into Input; handles resizes, minimise and restore (app pause and
  /// resume) and close requests. Call once before each frame.
  void pollEvents();
  /// Sleeps until an event arrives or timeoutMs passes (while minimised).
  void waitEvents(int timeoutMs);
  bool closeRequested() const { return closeRequested_; }
  bool minimized() const { return minimized_; }

  /// Makes the context current and binds the frame target, sized to the screen, as the draw target
  /// with a full-frame viewport. The renderer calls it at the start of its render phase.
  void beginFrame();
  /// Resolves the frame and, for a visible window, shows it scaled into the window and swaps.
  void endFrame();
  /// Blocks until the GPU has finished every command sent so far (benchmarks).
  void finish();
  /// How long the last endFrame waited on the display (the swap, vsync), so frame timings can leave
  /// it out.
  double swapWaitMs() const { return swapWaitMs_; }
  /// A point in window coordinates (origin top-left, as the platform reports pointers) in frame pixels
  /// (origin bottom-left).
  Vec2 windowToFrame(Vec2 windowPoint) const;
  /// The other way: where a frame pixel shows in the window, in points from its top-left corner (what
  /// a script that drives the window's pointer needs). A frame that is not shown maps one pixel to one point.
  Vec2 frameToWindow(Vec2 framePixel) const;
  /// Frame pixels per window point: how much larger the frame is than it shows on the desktop.
  float framePixelsPerPoint() const;
  int frameWidth() const;
  int frameHeight() const;
  /// A message the player must read before going on: blocks until it is dismissed. Nothing when no
  /// window is open.
  void showMessage(const std::string& title, const std::string& text);
  /// The last finished frame's pixels, rows from the bottom, opaque. Empty without a GPU.
  Bitmap readPixels() const;
  /// While off, frames leave the GPU alone: the scene and the UI are simulated, culled and batched as
  /// ever, but nothing is drawn or shown. Every frame draws from a clear target, so the first frame
  /// drawn after turning it back on is the picture it would have been.
  void setDrawing(bool drawing) { drawing_ = drawing; }
  bool drawing() const { return drawing_; }

 private:
  struct Impl;
  void handleEvent(const void* sdlEvent);
  void setPaused(bool paused);
  void syncScreenToDrawable();

  std::unique_ptr<Impl> impl_;
  std::string error_;
  std::string gpuName_;
  bool closeRequested_ = false;
  bool minimized_ = false;
  bool paused_ = false;
  bool drawing_ = true;
  double swapWaitMs_ = 0.0;
};

}  // namespace engine
