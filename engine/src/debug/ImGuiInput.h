#pragma once

union SDL_Event;
struct ImGuiIO;

namespace engine {

class Window;

/// Feeds SDL's mouse, wheel, keyboard and text events to Dear ImGui, in ImGui's coordinates: window
/// points mapped into the frame the game draws (letterboxed and scaled in the window).
class ImGuiInput {
 public:
  /// The key map and backend name; once per ImGui context.
  static void setup(ImGuiIO& io);
  /// True when ImGui takes the event: pointer events over an inspector window and keys while one of
  /// its fields has the keyboard. Everything else goes on to the game.
  bool handle(const SDL_Event& event, const Window& window, ImGuiIO& io);
  /// After ImGui's frame: releases the buttons that were pressed and released before it.
  void frameDone(ImGuiIO& io);

 private:
  // ImGui reads the buttons' state once a frame, so a click whose press and release arrive between
  // two frames is held down for one frame and released after it.
  bool pressed_[3] = {};
  bool releaseLater_[3] = {};
};

}  // namespace engine
