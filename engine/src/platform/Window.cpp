/*
 * Opens an SDL window with a GL context, draws the game into a frame held off screen, and turns
 * SDL events into input, pause and close signals. open() settles the Screen's size before building
 * the frame targets, which take their size from it. beginFrame() rebuilds the targets if that size
 * has changed and binds them; endFrame() resolves multisampling and, for a visible window, blits
 * the frame letterboxed and swaps. Pointer positions travel the other way, from window points
 * through the same letterbox to frame pixels.
 */
#include "engine/platform/Window.h"

#include <SDL2/SDL.h>
#include "platform/Gl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/debug/DebugPanel.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/Input.h"
#include "engine/platform/Letterbox.h"
#include "engine/platform/Screen.h"
#include "platform/GlContext.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

namespace {

std::optional<Key> keyFor(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    // By position, so WASD stays WASD on any keyboard layout.
    case SDL_SCANCODE_W:
      return Key::W;
    case SDL_SCANCODE_A:
      return Key::A;
    case SDL_SCANCODE_S:
      return Key::S;
    case SDL_SCANCODE_D:
      return Key::D;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return Key::Enter;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_F1:
      return Key::F1;
    case SDL_SCANCODE_F2:
      return Key::F2;
    default:
      return std::nullopt;
  }
}

// A null name, which SDL gives when no video driver is running, does not count as headless.
bool headlessDriver(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

struct Window::Impl {
  WindowSettings settings;
  // The emulated device; none when the game follows the window's drawable size.
  const DeviceProfile* profile = nullptr;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool videoInit = false;
  // Set by a left press and cleared by its release, so motion or a release without a press reaches
  // no pointer.
  bool mouseDown = false;
  // Kept so that the destructor can remove the same callback; stays null outside the browser
  // build.
  SDL_EventFilter watch = nullptr;

  // The frame: drawn into drawFbo (multisampled when asked), resolved into fbo, which screenshots
  // read and the window shows.
  GLuint msFbo = 0, msColor = 0, msDepth = 0;
  GLuint fbo = 0, color = 0, depth = 0;
  // Size of the frame targets in pixels, not of the window; zero while there are none.
  int width = 0, height = 0;
  // Above 1, the multisampled targets are made as well; at 0 or 1 drawing goes straight into fbo.
  int samples = 0;

  GLuint drawFbo() const { return msFbo ? msFbo : fbo; }

  // Needs the context to be current. GL ignores the name 0 when deleting, so a partly built set
  // can be released too, and the zeroed names and sizes make the next makeTargets() build afresh.
  void releaseTargets() {
    GLuint fbos[] = {msFbo, fbo};
    GLuint rbs[] = {msColor, msDepth, color, depth};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(4, rbs);
    msFbo = msColor = msDepth = fbo = color = depth = 0;
    width = height = 0;
  }

  static GLuint renderbuffer(GLenum format, int w, int h, int samples) {
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    if (samples > 1)
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
    else
      glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    return rb;
  }

  // Cheap to call every frame: with the size unchanged it returns at once. Otherwise it replaces
  // the whole set and leaves the last framebuffer it made bound, so callers bind the one they want
  // afterwards.
  bool makeTargets(int w, int h) {
    if (w == width && h == height && fbo) return true;
    releaseTargets();
    width = w;
    height = h;
    bool multisample = samples > 1;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    color = renderbuffer(GL_RGBA8, w, h, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    // Depth is needed only where drawing happens. With multisampling that is msFbo, and fbo merely
    // receives the resolved colour.
    if (!multisample) {
      depth = renderbuffer(GL_DEPTH_COMPONENT24, w, h, 0);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok && multisample) {
      glGenFramebuffers(1, &msFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
      // Colour and depth must have the same sample count, or the framebuffer is incomplete.
      msColor = renderbuffer(GL_RGBA8, w, h, samples);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
      msDepth = renderbuffer(GL_DEPTH_COMPONENT24, w, h, samples);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
      ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!ok)
      Log::error("window: the " + std::to_string(w) + "x" + std::to_string(h) +
                 " frame target is incomplete");
    return ok;
  }

  // In pixels, which on a high-DPI display outnumber the window's points.
  Vec2 drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {float(w), float(h)};
  }

  /// A window position (points, origin top-left) in frame pixels (origin bottom-left).
  Vec2 toFrame(float x, float y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    Vec2 d = drawableSize();
    // Points to drawable pixels: a window 800 points wide with a 1600-pixel drawable gives sx = 2,
    // so x = 100 enters the letterbox as 200.
    float sx = ww > 0 ? d.x / float(ww) : 1.0f;
    float sy = wh > 0 ? d.y / float(wh) : 1.0f;
    return Letterbox(width, height, int(d.x), int(d.y)).toFrame({x * sx, y * sy});
  }

  // The inverse of toFrame(): the letterbox is applied first, then drawable pixels are divided
  // back into points.
  Vec2 toWindow(Vec2 frame) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    Vec2 d = drawableSize();
    float sx = ww > 0 ? d.x / float(ww) : 1.0f;
    float sy = wh > 0 ? d.y / float(wh) : 1.0f;
    Vec2 p = Letterbox(width, height, int(d.x), int(d.y)).toDrawable(frame);
    return {p.x / sx, p.y / sy};
  }
};

Window::Window(Engine& engine) : System(engine), impl_(std::make_unique<Impl>()) {}

// Undoes open() in reverse. The watch goes first because it holds a pointer to this object, and
// the context is made current because deleting the targets is GL work that must come before the
// context goes.
Window::~Window() {
  if (impl_->watch) SDL_DelEventWatch(impl_->watch, this);
  if (impl_->context) {
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
    impl_->releaseTargets();
    SDL_GL_DeleteContext(impl_->context);
    GlContext::destroyed();
  }
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  if (impl_->videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The context decides, not the window: a failed open() leaves it null, so open() can be tried
// again.
bool Window::isOpen() const {
  return impl_->context != nullptr;
}

void Window::showMessage(const std::string& title, const std::string& text) {
  if (!impl_->window) return;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title.c_str(), text.c_str(), impl_->window);
}

// Returns true at once if already open. A failure undoes what was made so far, leaves its reason
// in error_ and returns false.
bool Window::open(const WindowSettings& settings) {
  if (isOpen()) return true;
  Impl& im = *impl_;
  im.settings = settings;
  Screen& screen = engine_.system<Screen>();
  // A null profile, from an empty or unknown name, means that a visible window's frame follows the
  // drawable.
  im.profile = settings.device.empty() ? nullptr : DeviceProfile::find(settings.device);
#ifdef __EMSCRIPTEN__
  // In a browser the screen is the page, whatever device was asked for.
  if (settings.visible) im.profile = nullptr;
#endif
  if (!settings.device.empty() && !im.profile) Log::error("window: unknown device " + settings.device);
  // A hidden frame has no drawable to follow, so it keeps a profile's size.
  if (!im.profile && !settings.visible) im.profile = &DeviceProfile::defaultProfile();
  (im.profile ? *im.profile : DeviceProfile::defaultProfile()).applyTo(screen);
  // Stays false until the frame targets exist, so a failed open leaves the Screen without a GPU.
  screen.setHasGpu(false);

  // Cleans up the window and the video subsystem but not a context, which the caller must have
  // deleted already.
  auto fail = [&](std::string why) {
    error_ = std::move(why);
    // Having no display is a normal way to run (CI, servers); anything else is a fault.
    if (error_ == "no display")
      Log::info("window: " + error_);
    else
      Log::error("window: " + error_);
    if (im.window) SDL_DestroyWindow(im.window);
    im.window = nullptr;
    if (im.videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    im.videoInit = false;
    return false;
  };

  // The hint is read when video starts, so it is set only if video is not running yet, and reset
  // right after so that a later init is not forced off screen.
  if (!settings.visible && !SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  bool initialised = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (!settings.visible) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (!initialised) return fail(std::string("no video: ") + SDL_GetError());
  im.videoInit = true;
  // A visible window on such a driver would be seen by nobody, so it is reported as having no
  // display.
  if (settings.visible && headlessDriver(SDL_GetCurrentVideoDriver())) return fail("no display");

  // Window size: the profile (or a phone's shape) scaled down to fit the monitor.
  const DeviceProfile& shape = im.profile ? *im.profile : DeviceProfile::defaultProfile();
  // A hidden window can stay tiny because the frame has its own targets, sized from the Screen.
  int winW = 64, winH = 64;
  if (settings.visible) {
    // Filled in beforehand, so that if the query writes nothing the fit comes out at 0.92.
    SDL_Rect usable{0, 0, shape.width, shape.height};
    SDL_GetDisplayUsableBounds(0, &usable);
    // A 1080x1920 shape on a 1920x1040 usable area is bound by its height: 0.92 * 1040 / 1920 is
    // about 0.498, which makes the window 538x956. The 1.0 keeps it from growing past the shape's
    // size.
    float fit = std::min(
        {1.0f, 0.92f * float(usable.w) / float(shape.width), 0.92f * float(usable.h) / float(shape.height)});
    winW = std::max(1, int(float(shape.width) * fit));
    winH = std::max(1, int(float(shape.height) * fit));
  }

  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Depth and samples belong to the frame targets; the window's own buffer only receives the
  // finished picture.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  Uint32 flags = SDL_WINDOW_OPENGL |
                 (settings.visible ? SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI : SDL_WINDOW_HIDDEN);

  // Desktop GL 3.3 core first, GLES 3.0 where that is all there is (CUBESWARM_GL=es forces it).
  const char* forced = std::getenv("CUBESWARM_GL");
  bool tryCore = !(forced && std::strcmp(forced, "es") == 0);
#ifdef __EMSCRIPTEN__
  // WebGL2 is GLES 3.0; the page has no desktop GL to try first.
  tryCore = false;
#endif
  std::string why;
  // SDL wants the GL attributes set before the window is created, so each attempt makes its own
  // window. If both fail, why holds the reason of the last one.
  for (bool es : {false, true}) {
    if (!es && !tryCore) continue;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    im.window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, winW,
                                 winH, flags);
    if (!im.window) {
      why = std::string("cannot create a window: ") + SDL_GetError();
      continue;
    }
    im.context = SDL_GL_CreateContext(im.window);
    if (im.context) {
      // Announced before the first GL object is made, so GlContext::current() is already nonzero
      // for it.
      GlContext::created(es);
      break;
    }
    why = std::string(es ? "no OpenGL ES 3.0 context: " : "no OpenGL 3.3 context: ") + SDL_GetError();
    SDL_DestroyWindow(im.window);
    im.window = nullptr;
  }
  if (!im.context) return fail(why);

  SDL_GL_MakeCurrent(im.window, im.context);
  // A hidden window never waits for the display, whatever vsync says.
  SDL_GL_SetSwapInterval(settings.visible && settings.vsync ? 1 : 0);
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Asking for 8 samples where the driver allows 4 gives 4, and a negative request gives 0.
  im.samples = std::clamp(settings.samples, 0, int(maxSamples));
  gpuName_ = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  Log::info(std::string("window: ") + SDL_GetCurrentVideoDriver() + ", " +
            reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", " + gpuName_);

  // Must come before makeTargets(), which reads the Screen's size. With a profile, applyTo() has
  // set that size already.
  if (!im.profile) syncScreenToDrawable();
  if (!im.makeTargets(screen.width(), screen.height())) {
    // fail() knows nothing of the context, so it is deleted here, while its window still exists.
    SDL_GL_DeleteContext(im.context);
    im.context = nullptr;
    GlContext::destroyed();
    return fail("no frame target");
  }
  screen.setHasGpu(true);
  // Drops the reason left by an earlier failed attempt.
  error_.clear();
#ifdef __EMSCRIPTEN__
  // The browser runs no frames while the page is hidden, so the pause cannot wait for the next poll.
  im.watch = [](void* self, SDL_Event* e) {
    if (e->type == SDL_WINDOWEVENT &&
        (e->window.event == SDL_WINDOWEVENT_HIDDEN || e->window.event == SDL_WINDOWEVENT_SHOWN))
      static_cast<Window*>(self)->setPaused(e->window.event == SDL_WINDOWEVENT_HIDDEN);
    // SDL ignores what an event watch returns; the event is still queued and reaches handleEvent()
    // later.
    return 0;
  };
  SDL_AddEventWatch(im.watch, this);
#endif
  return true;
}

void Window::syncScreenToDrawable() {
  Vec2 d = impl_->drawableSize();
  Screen& screen = engine_.system<Screen>();
  // At least one pixel each way, so a drawable of size zero does not lead to an empty frame.
  int w = std::max(1, int(d.x)), h = std::max(1, int(d.y));
#ifdef __EMSCRIPTEN__
  // The page's CSS safe-area insets (notches, rounded corners, home bar), in CSS pixels; the page shell
  // measures them. Scaled to the drawable, which is the page's size times the device pixel ratio.
  int cssW = 0, cssH = 0;
  SDL_GetWindowSize(impl_->window, &cssW, &cssH);
  // Drawable pixels per CSS pixel: 1170 over 390 gives 3, so an inset of 47 becomes 141.
  float scale = cssW > 0 ? d.x / float(cssW) : 1.0f;
  // The page shell's function must number the sides as they are read below: 0 top, 1 right, 2
  // bottom, 3 left.
  auto inset = [](int side) {
    return float(EM_ASM_DOUBLE({ return Module.safeAreaInset ? Module.safeAreaInset($0) : 0; }, side));
  };
  float top = inset(0) * scale, right = inset(1) * scale, bottom = inset(2) * scale, left = inset(3) * scale;
  // Counted from the bottom left like the frame, so the bottom inset is the rectangle's y. The
  // size never falls below 1, even if the insets exceed the page.
  Rect safe{left, bottom, std::max(1.0f, float(w) - left - right), std::max(1.0f, float(h) - top - bottom)};
  screen.setSize(w, h, safe);
  screen.setDevice("browser");
  Log::info("screen: " + std::to_string(w) + "x" + std::to_string(h) + " at " + std::to_string(scale) +
            " pixels per CSS pixel, safe area inset " + std::to_string(int(top)) + " top, " +
            std::to_string(int(bottom)) + " bottom");
#else
  screen.setSize(w, h);
  screen.setDevice("desktop");
#endif
}

void Window::pollEvents() {
  if (!impl_->videoInit) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) handleEvent(&e);
}

// Sleeps until an event arrives or the time runs out, handles that event, then drains the rest of
// the queue without waiting.
void Window::waitEvents(int timeoutMs) {
  if (!impl_->videoInit) return;
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, timeoutMs)) handleEvent(&e);
  pollEvents();
}

// Repeats are dropped, so the several events that report one change, and the browser's watch, can
// all call it and the engine hears of it once. paused_ is set before the engine is told, so a
// nested call with the same value returns at once.
void Window::setPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  Log::info(paused ? "app paused" : "app resumed");
  engine_.applicationPause(paused);
}

void Window::handleEvent(const void* event) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(event);
  Impl& im = *impl_;
#ifndef __EMSCRIPTEN__  // the page has no inspector
  // A visible inspector sees each event first, and one it consumes goes no further, a close
  // request or key release included.
  if (DebugPanel* inspector = engine_.findSystem<DebugPanel>(); inspector && inspector->visible())
    if (inspector->handleEvent(event)) return;
#endif
  Input& input = engine_.system<Input>();
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      // Only a flag is raised; nothing is torn down while events are being handled.
      closeRequested_ = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      setPaused(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      setPaused(false);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          closeRequested_ = true;
          break;
        // Hidden is how some desktops minimise, and how a phone's window goes when another app takes over.
        case SDL_WINDOWEVENT_MINIMIZED:
#ifndef __EMSCRIPTEN__
        case SDL_WINDOWEVENT_HIDDEN:
#endif
          minimized_ = true;
          setPaused(true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
#ifndef __EMSCRIPTEN__
        case SDL_WINDOWEVENT_SHOWN:
#endif
          minimized_ = false;
          setPaused(false);
          break;
#ifdef __EMSCRIPTEN__
        // A page out of sight (another tab, the phone's home screen) is the app in the background. The
        // watch set in open() has told the game already, as it happened; these come after the fact.
        case SDL_WINDOWEVENT_HIDDEN:
          setPaused(true);
          break;
        case SDL_WINDOWEVENT_SHOWN:
          setPaused(false);
          break;
#endif
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // With a profile the frame keeps its size and only the letterbox changes. Without one,
          // the next beginFrame() rebuilds the targets to the new size.
          if (!im.profile) syncScreenToDrawable();
          break;
        default:
          break;
      }
      break;
    // Mouse events that SDL makes up from touches arrive again as finger events.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
        im.mouseDown = true;
        input.pointerDown(0, im.toFrame(float(e.button.x), float(e.button.y)));
      }
      break;
    case SDL_MOUSEMOTION:
      // Like a finger, the mouse only moves a pointer while it is pressed.
      if (e.motion.which != SDL_TOUCH_MOUSEID && im.mouseDown)
        input.pointerMove(0, im.toFrame(float(e.motion.x), float(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && im.mouseDown) {
        im.mouseDown = false;
        input.pointerUp(0, im.toFrame(float(e.button.x), float(e.button.y)));
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      int ww = 0, wh = 0;
      SDL_GetWindowSize(im.window, &ww, &wh);
      // Pointer 0 is the mouse, so fingers are shifted by one: finger 0 becomes pointer 1.
      int id = int(e.tfinger.fingerId) + 1;
      // SDL gives finger positions as fractions of the window, while toFrame() takes points: 0.5
      // across a 400-point window is 200.
      Vec2 p = im.toFrame(e.tfinger.x * float(ww), e.tfinger.y * float(wh));
      if (e.type == SDL_FINGERDOWN) input.pointerDown(id, p);
      if (e.type == SDL_FINGERMOTION) input.pointerMove(id, p);
      if (e.type == SDL_FINGERUP) input.pointerUp(id, p);
      break;
    }
    case SDL_KEYDOWN:
      // Auto-repeat is filtered out, so holding a key gives a single keyDown.
      if (e.key.repeat == 0)
        if (auto key = keyFor(e.key.keysym.scancode)) input.keyDown(*key);
      break;
    case SDL_KEYUP:
      if (auto key = keyFor(e.key.keysym.scancode)) input.keyUp(*key);
      break;
    default:
      break;
  }
}

// Targets are resized here, before anything is drawn, so a size change made between frames never
// replaces a half-drawn picture.
void Window::beginFrame() {
  Impl& im = *impl_;
  if (!im.context) return;
  SDL_GL_MakeCurrent(im.window, im.context);
  Screen& screen = engine_.system<Screen>();
  im.makeTargets(screen.width(), screen.height());
  glBindFramebuffer(GL_FRAMEBUFFER, im.drawFbo());
  glViewport(0, 0, im.width, im.height);
}

void Window::endFrame() {
  Impl& im = *impl_;
  if (!im.context) return;
  // The scissor test also clips clears and blits, so one left on by the drawing would cut the
  // picture.
  glDisable(GL_SCISSOR_TEST);
  // Done for hidden windows too, since readPixels() reads fbo. The source and destination
  // rectangles are equal because a multisample resolve cannot scale.
  if (im.msFbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, im.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, im.fbo);
    glBlitFramebuffer(0, 0, im.width, im.height, 0, 0, im.width, im.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  if (!im.settings.visible) return;
  Vec2 d = im.drawableSize();
  Rect to = Letterbox(im.width, im.height, int(d.x), int(d.y)).target();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, im.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, int(d.x), int(d.y));
  // The colour of the bars that the letterboxed frame leaves uncovered.
  glClearColor(0.05f, 0.05f, 0.06f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glBlitFramebuffer(0, 0, im.width, im.height, int(to.x), int(to.y), int(to.x + to.width),
                    int(to.y + to.height), GL_COLOR_BUFFER_BIT, GL_LINEAR);
  // Times the swap alone, which can include waiting for vsync: 16000 ticks at 1000000 per second
  // are 16 ms.
  Uint64 before = SDL_GetPerformanceCounter();
  SDL_GL_SwapWindow(im.window);
  swapWaitMs_ = double(SDL_GetPerformanceCounter() - before) * 1000.0 / double(SDL_GetPerformanceFrequency());
}

// Blocks until the GPU has completed the commands issued so far; does nothing without a context.
void Window::finish() {
  if (impl_->context) glFinish();
}

Vec2 Window::windowToFrame(Vec2 p) const {
  return impl_->window ? impl_->toFrame(p.x, p.y) : p;
}

Vec2 Window::frameToWindow(Vec2 p) const {
  if (impl_->window && impl_->settings.visible) return impl_->toWindow(p);
  // Never shown on a desktop: one frame pixel is one point, counted from the top.
  return {p.x, float(engine_.system<Screen>().height()) - p.y};
}

float Window::framePixelsPerPoint() const {
  const Impl& im = *impl_;
  // A hidden frame is never shown on a desktop: one pixel is one point.
  if (!im.window || im.width <= 0 || !im.settings.visible) return 1.0f;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(im.window, &ww, &wh);
  Vec2 d = im.drawableSize();
  Rect to = Letterbox(im.width, im.height, int(d.x), int(d.y)).target();
  if (ww <= 0 || to.width <= 0) return 1.0f;
  // Frame pixels per drawable pixel times drawable pixels per point: a 1080-pixel frame shown 540
  // wide on a drawable with 2 pixels per point gives 4.
  return float(im.width) / to.width * d.x / float(ww);
}

int Window::frameWidth() const {
  return impl_->width;
}

int Window::frameHeight() const {
  return impl_->height;
}

// Reads the resolved fbo, so with multisampling it shows the frame as of the last endFrame().
// Returns an empty Bitmap without a context or target.
Bitmap Window::readPixels() const {
  const Impl& im = *impl_;
  if (!im.context || !im.fbo) return {};
  Bitmap out(im.width, im.height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, im.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL delivers the bottom row first, and out must already hold four bytes for each pixel.
  glReadPixels(0, 0, im.width, im.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  // A screen has no alpha, whatever the overlays left in the frame's.
  for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return out;
}

}  // namespace engine
