/*
 * Checks when the hint with the swinging hand is on screen: from the start of a first match until
 * the player's first drag, and never once a match has been finished. The tests start and end
 * matches through the match manager, feed pointer events to the input system and ask whether the
 * hint is active in the hierarchy. The stored play count, set before the match starts, stands for
 * earlier runs of the game.
 */
#include "game/scene/DragHint.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/Input.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/GameFixture.h"
#include "game/match/ActorManager.h"

namespace {

using engine::Vec2;

struct HintFixture : testing_support::GameFixture {
  HintFixture() : GameFixture(*engine::DeviceProfile::find("phone")) {}

  engine::GameObject& hint() { return *engine.findObject("DragHint"); }
  float handX() {
    return engine.findObject("Hand")->getComponent<engine::RectTransform>()->anchoredPosition().x;
  }
  // The pointer goes down at the middle of the stick on screen, so the later offset is the whole
  // drag.
  Vec2 stickCentre() {
    engine::Rect r = engine::RectTransform::of(am().joystick->gameObject()).screenRect();
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  }
  void startMatch() {
    duringNextFrame([&] { am().startGame(); });
  }
  // Ending and restarting take a frame each, so the restart finds a match that is already over.
  void endMatch() {
    duringNextFrame([&] { am().endGame(false); });
    duringNextFrame([&] { am().restart(); });
  }
  engine::Input& input() { return engine.system<engine::Input>(); }
};

TEST(DragHint, FirstStartShowsItOverTheMatchUntilTheFirstDragAndNotAfterTheFingerLifts) {
  HintFixture fx;
  EXPECT_FALSE(fx.hint().activeInHierarchy()) << "on the title";
  fx.startMatch();
  fx.frame();
  ASSERT_TRUE(fx.hint().activeInHierarchy()) << "a first start";
  float before = fx.handX();
  // Only a quarter of a second passes, so the movement measured is part of the swing.
  fx.step(0.25);
  EXPECT_GT(std::abs(fx.handX() - before), 50.0f) << "the hand swings";

  // A finger put down without moving is no drag yet.
  fx.input().pointerDown(0, fx.stickCentre());
  fx.step(0.5);
  EXPECT_TRUE(fx.hint().activeInHierarchy()) << "a touch without a drag";

  fx.input().pointerMove(0, fx.stickCentre() + Vec2(240, 0));
  // Two frames give the drag time to reach the stick and the hint time to react.
  fx.frame();
  fx.frame();
  EXPECT_FALSE(fx.hint().activeInHierarchy()) << "the first drag";
  fx.input().pointerUp(0, fx.stickCentre() + Vec2(240, 0));
  // A long wait, so that a hint which comes back once the stick is released would be caught.
  fx.step(3.0);
  EXPECT_FALSE(fx.hint().activeInHierarchy()) << "after the finger lifts";
}

TEST(DragHint, NeverShowsOnceAMatchHasBeenFinished) {
  struct Case {
    const char* name;
    int storedPlayCount;
    bool finishOneFirst;
  };
  const Case cases[] = {
      {"a later start: the store counts a finished match", 1, false},
      {"many finished matches", 40, false},
      {"the same run, after a first match finished without a drag", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HintFixture fx;
    // Written before the match starts, the point from which the hint may appear.
    fx.engine.prefs().setInt("PLAY_COUNT", c.storedPlayCount);
    if (c.finishOneFirst) {
      fx.startMatch();
      fx.frame();
      // Only the third case gets here. Its stored count is 0, so the hint must show in the first
      // match, and nobody drags before that match ends.
      ASSERT_TRUE(fx.hint().activeInHierarchy());
      fx.endMatch();
      EXPECT_FALSE(fx.hint().activeInHierarchy()) << "back on the title";
    }
    fx.startMatch();
    // A full second rather than one frame, so a hint that appears late fails as well.
    fx.step(1.0);
    EXPECT_FALSE(fx.hint().activeInHierarchy());
  }
}

}  // namespace
