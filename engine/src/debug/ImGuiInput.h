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
  static bool handle(const SDL_Event& event, const Window& window, ImGuiIO& io);
};

}  // namespace engine
