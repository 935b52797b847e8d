// The one test that speaks SDL: it feeds the real window the platform's own events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Window.h"
#include "support/SceneFixture.h"

namespace {

// Keeps the calls in order, so a doubled or missing callback shows as well as a wrong value.
struct PauseListener : engine::Component {
  PauseListener() : Component(Callbacks::None) {}
  std::vector<bool> calls;
  void onApplicationPause(bool paused) override { calls.push_back(paused); }
};

// SDL copies the event into its queue, so the local may go; nothing reaches the window until
// pollEvents runs.
void pushWindowEvent(Uint8 which) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = which;
  SDL_PushEvent(&e);
}

void pushAppEvent(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  SDL_PushEvent(&e);
}

// Each row pairs one way of losing the screen with one way of getting it back; restored, shown and
// maximised must all count as a resume.
TEST(WindowPause, PlatformEventsReachTheSceneAsPauseAndResume) {
  struct Case {
    const char* name;
    std::function<void()> pause;
    std::function<void()> resume;
  };
  const std::vector<Case> cases = {
      {"minimised and restored", [] { pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED); },
       [] { pushWindowEvent(SDL_WINDOWEVENT_RESTORED); }},
      {"hidden and shown", [] { pushWindowEvent(SDL_WINDOWEVENT_HIDDEN); },
       [] { pushWindowEvent(SDL_WINDOWEVENT_SHOWN); }},
      {"minimised and maximised", [] { pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED); },
       [] { pushWindowEvent(SDL_WINDOWEVENT_MAXIMIZED); }},
      {"app to the background and back", [] { pushAppEvent(SDL_APP_WILLENTERBACKGROUND); },
       [] { pushAppEvent(SDL_APP_DIDENTERFOREGROUND); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh engine and window per row, so no pause state carries over from the row before.
    testing_support::SceneFixture fx;
    auto& window = fx.engine.system<engine::Window>();
    // The skip returns from the whole test, so the remaining rows are not tried either.
    if (!window.open({.device = "phone", .visible = false, .samples = 0}))
      GTEST_SKIP() << "no window can be made: " << window.error();
    // Must come before the listener exists, or those events could add calls to its list.
    window.pollEvents();  // whatever the window's creation queued
    auto& listener = fx.object("Listener").addComponent<PauseListener>();

    c.pause();
    c.pause();  // told twice, paused once
    window.pollEvents();
    EXPECT_EQ(listener.calls, (std::vector<bool>{true}));
    c.resume();
    window.pollEvents();
    EXPECT_EQ(listener.calls, (std::vector<bool>{true, false}));
    EXPECT_FALSE(window.minimized());
  }
}

}  // namespace
