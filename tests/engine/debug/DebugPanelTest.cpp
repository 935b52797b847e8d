#include "engine/debug/DebugPanel.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/debug/DebugSheet.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderFixture.h"

using namespace engine;
using testing_support::GpuScene;

namespace {

// A green screen with the inspector over it. The offscreen window is 64 x 64 points and shows the
// 1080 x 1920 frame letterboxed at 1/30 (14 points of bar each side), so window point (17, 10) is
// frame pixel (90, 300 from the top): inside the inspector's window, which starts at (6, 6).
struct DebugPanelScene : GpuScene {
  Camera& cam = camera({0, 0, -5}, {0, 0, 0}, {.backgroundColor = {0, 0.5f, 0, 1}});
  DebugPanel& inspector = engine.system<DebugPanel>();
  Input& input = engine.system<Input>();

  void pressF2() {
    input.keyDown(Key::F2);
    frame();
    input.keyUp(Key::F2);
  }
  static void push(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  }
  /// The pointer events a press at window point (17, 10) gives the game.
  std::size_t pressReachingTheGame() {
    push(SDL_MOUSEMOTION, 17, 10);
    window->pollEvents();
    frame();
    push(SDL_MOUSEBUTTONDOWN, 17, 10);
    push(SDL_MOUSEBUTTONUP, 17, 10);
    window->pollEvents();
    frame();
    return input.events().size();
  }
  bool green(const Bitmap& image) {
    Color c = image.pixel(90, 1920 - 300);
    return c.g > 0.45f && c.r < 0.05f && c.b < 0.05f;
  }
};

}  // namespace

TEST(DebugPanel, HiddenLeavesTheFrameAsItWasShownDrawsOverItAndF2Toggles) {
  DebugPanelScene fx;
  SKIP_WITHOUT_GPU(fx);
  EXPECT_TRUE(fx.green(fx.render()));
  EXPECT_FALSE(fx.inspector.visible());
  fx.pressF2();
  EXPECT_TRUE(fx.inspector.visible());
  Bitmap shown = fx.render();
  EXPECT_FALSE(fx.green(shown));
  // Right of the inspector's window the game shows through.
  Color beside = shown.pixel(700, 1920 - 300);
  EXPECT_GT(beside.g, 0.45f);
  fx.pressF2();
  EXPECT_FALSE(fx.inspector.visible());
  EXPECT_TRUE(fx.green(fx.render()));
}

TEST(DebugPanel, APressOnItsWindowIsItsOwnAndOneElsewhereOrWhileHiddenReachesTheGame) {
  DebugPanelScene fx;
  SKIP_WITHOUT_GPU(fx);
  fx.frame();
  EXPECT_EQ(fx.pressReachingTheGame(), 2u);  // hidden: down and up
  fx.pressF2();
  EXPECT_EQ(fx.pressReachingTheGame(), 0u);
  // Window point (40, 10) is frame pixel 780 across: beside the inspector. ImGui lets go of a window
  // clicked on one frame after the button is up.
  fx.push(SDL_MOUSEMOTION, 40, 10);
  fx.window->pollEvents();
  fx.frame();
  fx.frame();
  fx.push(SDL_MOUSEBUTTONDOWN, 40, 10);
  fx.window->pollEvents();
  fx.frame();
  EXPECT_EQ(fx.input.events().size(), 1u);
}

TEST(DebugPanel, DrawingRunsNoCommandAndASelectedObjectThatIsDestroyedIsDropped) {
  DebugPanelScene fx;
  SKIP_WITHOUT_GPU(fx);
  auto& team = fx.object("Team");
  int ran = 0;
  fx.inspector.setDescriber([&](Component& c, DebugSheet& sheet) {
    if (&c.gameObject() != &team) return;
    sheet.teamID = 12;
    sheet.command("Go", [&] { ++ran; });
  });
  fx.pressF2();
  fx.inspector.select(&team);
  // Drawing the tree and the selected object describes the team but runs nothing.
  fx.frame();
  fx.frame();
  EXPECT_EQ(fx.inspector.selected(), &team);
  EXPECT_EQ(ran, 0);
  fx.engine.destroy(team);
  fx.frame();
  EXPECT_EQ(fx.inspector.selected(), nullptr);
  fx.frame();  // a selection that is gone draws nothing and does not crash
}
