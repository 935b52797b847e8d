/*
 * Turns SDL events into writes on ImGui's IO state and reports whether the game should still see
 * them. handle runs per event and answers from the capture flags ImGui has already computed, while
 * frameDone must follow the ImGui frame, because the two share the per-button flags that stretch a
 * quick click across one frame. Pointer positions pass through a conversion from window points to
 * frame points with y downwards.
 */
#include "debug/ImGuiInput.h"

#include <SDL2/SDL.h>
#include <imgui.h>

#include "engine/platform/Window.h"

namespace engine {

namespace {
// The frame's y grows upwards and ImGui's downwards, so y is flipped in pixels before dividing by
// the scale: with a frame 1440 high, y 1240 and 2 pixels per point, the result is 100.
ImVec2 toImGui(const Window& window, float x, float y) {
  Vec2 frame = window.windowToFrame({x, y});
  float s = window.framePixelsPerPoint();
  return {frame.x / s, (float(window.frameHeight()) - frame.y) / s};
}

int mouseButton(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}
}  // namespace

void ImGuiInput::setup(ImGuiIO& io) {
  // ImGui keeps these pointers without copying the text, so they must outlive the context, as
  // literals do.
  io.BackendPlatformName = "cubeswarm-sdl";
  io.BackendRendererName = "cubeswarm-gl";
  // ImGui asks for keys by these indices into KeysDown, which we fill by scancode.
  io.KeyMap[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
  io.KeyMap[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
  io.KeyMap[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
  io.KeyMap[ImGuiKey_UpArrow] = SDL_SCANCODE_UP;
  io.KeyMap[ImGuiKey_DownArrow] = SDL_SCANCODE_DOWN;
  io.KeyMap[ImGuiKey_PageUp] = SDL_SCANCODE_PAGEUP;
  io.KeyMap[ImGuiKey_PageDown] = SDL_SCANCODE_PAGEDOWN;
  io.KeyMap[ImGuiKey_Home] = SDL_SCANCODE_HOME;
  io.KeyMap[ImGuiKey_End] = SDL_SCANCODE_END;
  io.KeyMap[ImGuiKey_Insert] = SDL_SCANCODE_INSERT;
  io.KeyMap[ImGuiKey_Delete] = SDL_SCANCODE_DELETE;
  io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
  io.KeyMap[ImGuiKey_Space] = SDL_SCANCODE_SPACE;
  io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
  io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
  io.KeyMap[ImGuiKey_KeyPadEnter] = SDL_SCANCODE_KP_ENTER;
  // Scancodes name physical positions, so on an AZERTY keyboard this is the key labelled Q.
  io.KeyMap[ImGuiKey_A] = SDL_SCANCODE_A;
  io.KeyMap[ImGuiKey_C] = SDL_SCANCODE_C;
  io.KeyMap[ImGuiKey_V] = SDL_SCANCODE_V;
  io.KeyMap[ImGuiKey_X] = SDL_SCANCODE_X;
  io.KeyMap[ImGuiKey_Y] = SDL_SCANCODE_Y;
  io.KeyMap[ImGuiKey_Z] = SDL_SCANCODE_Z;
}

void ImGuiInput::frameDone(ImGuiIO& io) {
  for (int b = 0; b < 3; ++b) {
    // A button still held has no pending release and stays down; clearing both flags lets a later
    // release take effect at once.
    if (releaseLater_[b]) io.MouseDown[b] = false;
    pressed_[b] = releaseLater_[b] = false;
  }
}

bool ImGuiInput::handle(const SDL_Event& e, const Window& window, ImGuiIO& io) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      // Mouse events that SDL synthesizes from touches leave ImGui's state alone and go on to the
      // game.
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      io.MousePos = toImGui(window, float(e.motion.x), float(e.motion.y));
      // A drag that began on an inspector window stays with it.
      return io.WantCaptureMouse && ImGui::IsAnyMouseDown();
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int b = mouseButton(e.button.button);
      if (e.button.which == SDL_TOUCH_MOUSEID || b < 0) return false;
      io.MousePos = toImGui(window, float(e.button.x), float(e.button.y));
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        io.MouseDown[b] = pressed_[b] = true;
        // A second press before the frame ends cancels the pending release, or frameDone would let
        // go of a button that is still held.
        releaseLater_[b] = false;
      } else if (pressed_[b]) {
        releaseLater_[b] = true;
      } else {
        io.MouseDown[b] = false;
      }
      // Last frame's answer: the pointer was over an inspector window (or a drag of one is ending).
      return io.WantCaptureMouse;
    }
    case SDL_MOUSEWHEEL:
      // Added up because several wheel events can arrive before one frame; ImGui clears the sums
      // when the frame ends.
      io.MouseWheel += float(e.wheel.y);
      io.MouseWheelH += float(e.wheel.x);
      return io.WantCaptureMouse;
    case SDL_TEXTINPUT:
      io.AddInputCharactersUTF8(e.text.text);
      return io.WantTextInput;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      SDL_Scancode code = e.key.keysym.scancode;
      // Recorded whether or not ImGui takes the key, so a release is seen even after the focus has
      // changed. The bound matches the size of KeysDown.
      if (code >= 0 && code < 512) io.KeysDown[code] = e.type == SDL_KEYDOWN;
      SDL_Keymod mods = SDL_GetModState();
      io.KeyCtrl = mods & KMOD_CTRL;
      io.KeyShift = mods & KMOD_SHIFT;
      io.KeyAlt = mods & KMOD_ALT;
      io.KeySuper = mods & KMOD_GUI;
      // F2 always reaches the game's input, so the inspector can be closed from a focused field.
      return io.WantCaptureKeyboard && code != SDL_SCANCODE_F2;
    }
    default:
      return false;
  }
}

}  // namespace engine
