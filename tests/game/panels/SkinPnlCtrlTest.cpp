/*
 * Runs the real game scene and buys, selects and browses skins by pressing the skin panel's
 * buttons, then checks the store, the balance, the tiles, the shared face material, the strip and
 * the effects. A test hands the fixture a preset that fills in coins and owned skins; the fixture
 * applies it before the first frame, and open() then goes from the title to the panel. A draw
 * costs 550 coins and its effects run on over time, so tests step the clock to look at them midway
 * or finished.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/timing/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/match/ActorManager.h"
#include "game/panels/SkinBtnCtrl.h"
#include "game/panels/SkinPnlCtrl.h"
#include "game/panels/TitlePnlCtrl.h"
#include "game/progress/SkinManager.h"
#include "game/scene/GameScene.h"
#include "support/SceneFixture.h"

using namespace game;

namespace {

using Preset = std::function<void(engine::Prefs&, SkinManager&)>;

// The game scene on a phone screen, with the key-value store laid out before the load; the skin
// panel is used through pointer events, as a thumb would.
struct ShopFixture : testing_support::SceneFixture {
  // The preset runs after loadScene because skins() reads SkinManager::Instance, which needs the
  // loaded scene, and before the first frame, so that frame already works with the prepared
  // values. Saving brings the file in line with memory.
  explicit ShopFixture(Preset preset = {}) : SceneFixture(3) {
    engine::DeviceProfile::find("phone")->applyTo(engine.system<engine::Screen>());
    registerGameScene();
    engine.loadScene("Main");
    if (preset) preset(engine.prefs(), skins());
    engine.prefs().save();
    frame();
  }
  SkinManager& skins() { return *SkinManager::Instance; }
  SkinPnlCtrl& panel() { return *skins().skinPnl; }
  ActorManager& am() { return *ActorManager::Instance; }
  engine::ScrollRect& strip() { return *panel().scrollRect; }
  std::string coinLabel() { return panel().coinText->text(); }

  engine::Vec2 centreOf(const engine::Component& c) {
    engine::Rect r = engine::RectTransform::of(c.gameObject()).screenRect();
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  }
  // Press and release come at the same spot within one frame, so the strip has no movement to take
  // for a drag.
  void tap(const engine::Component& c) {
    auto& in = engine.system<engine::Input>();
    in.pointerDown(1, centreOf(c));
    in.pointerUp(1, centreOf(c));
    frame();
  }
  void open() {
    tap(*am().titlePnl->changeSkinBtn);
    frame();
  }
  void draw() { tap(*panel().getSkinBtn); }
  SkinBtnCtrl& tile(int id) { return *panel().skinBtns[static_cast<std::size_t>(id)]; }
  bool locked(int id) { return tile(id).lockImg->activeSelf(); }
  bool ringed(int id) { return tile(id).onImg->activeSelf(); }
  std::set<int> ringedTiles() {
    std::set<int> out;
    for (int i = 0; i < 24; ++i)
      if (ringed(i)) out.insert(i);
    return out;
  }
  int confetti() { return am().FxCamParent->childCount(); }
  /// Plays asked of the sound output, heard or not (a headless run opens no device).
  int plays(const char* sound) {
    auto& audio = engine.system<engine::Audio>();
    return audio.playCount(audio.find(sound));
  }
  engine::Texture2D* face() { return am().p_Face_mat->mainTexture().get(); }
  engine::Texture2D* skinTexture(int id) {
    return skins().skinList[static_cast<std::size_t>(id)]->texture().get();
  }
};

// Skins named in locked get no key at all, and the rest get 1. With one id left out a draw has a
// single possible outcome; with an empty set nothing is left to draw.
void ownAllBut(engine::Prefs& prefs, std::set<int> locked) {
  for (int i = 0; i < 24; ++i)
    if (!locked.contains(i)) prefs.setInt(SkinManager::unlockKey(i), 1);
}

}  // namespace

TEST(SkinPanel, TheSkinButtonOpensThePanelWithTheStoreAsItIs) {
  ShopFixture fx([](engine::Prefs& p, SkinManager&) {
    p.setInt("COIN_NUM", 1200);
    p.setInt("SKIN_3_UNLOCKED", 1);
    p.setInt("SKIN_20_UNLOCKED", 1);
    p.setInt("CURRENT_PLAYER_SKIN", 20);
  });
  ASSERT_FALSE(fx.panel().gameObject().activeSelf());
  fx.open();
  EXPECT_TRUE(fx.panel().gameObject().activeSelf());
  EXPECT_FALSE(fx.am().titlePnl->gameObject().activeSelf());
  EXPECT_FALSE(fx.am().TitleLogoOnGround->activeSelf());
  EXPECT_TRUE(fx.skins().SkinActor->activeSelf());
  EXPECT_EQ(fx.coinLabel(), "1200");
  for (int i = 0; i < 24; ++i) {
    SCOPED_TRACE("skin " + std::to_string(i));
    // Skin 0 is open without a stored key; 3 and 20 are open through the keys set above.
    EXPECT_EQ(fx.locked(i), i != 0 && i != 3 && i != 20);
    EXPECT_EQ(fx.tile(i).skinImg->sprite, fx.skins().skinList[static_cast<std::size_t>(i)]);
  }
  EXPECT_EQ(fx.ringedTiles(), std::set<int>{20});
  EXPECT_FALSE(fx.panel().getSkinBtnShade->activeSelf());
  // The stand's cubes wear the player's shared face.
  int faces = 0;
  for (auto* r : fx.skins().SkinActor->getComponentsInChildren<engine::MeshRenderer>())
    if (r->gameObject().name() == "Face") {
      ++faces;
      EXPECT_EQ(r->material(), fx.am().p_Face_mat);
    }
  EXPECT_EQ(faces, 4);
  EXPECT_EQ(fx.face(), fx.skinTexture(20));
}

// Skin 8 is selected because its column has the scroll target 0.4995: were opening to scroll to
// the selected skin, the strip would not stay at 0. The 0.3 set later must outlast closing and
// reopening in the same way.
TEST(SkinPanel, OpeningNeverScrolls) {
  ShopFixture fx([](engine::Prefs& p, SkinManager&) {
    p.setInt("SKIN_8_UNLOCKED", 1);
    p.setInt("CURRENT_PLAYER_SKIN", 8);
  });
  fx.open();
  fx.step(1.0);
  EXPECT_FLOAT_EQ(fx.strip().horizontalNormalizedPosition(), 0.0f);
  fx.strip().setHorizontalNormalizedPosition(0.3f);
  fx.tap(*fx.panel().backBtn);
  EXPECT_FALSE(fx.panel().gameObject().activeSelf());
  EXPECT_FALSE(fx.skins().SkinActor->activeSelf());
  EXPECT_TRUE(fx.am().titlePnl->gameObject().activeSelf());
  EXPECT_TRUE(fx.am().TitleLogoOnGround->activeSelf());
  fx.open();
  fx.step(1.0);
  EXPECT_NEAR(fx.strip().horizontalNormalizedPosition(), 0.3f, 1e-4f);
}

TEST(SkinPanel, TappingATileSelectsOnlyUnlockedSkins) {
  ShopFixture fx([](engine::Prefs& p, SkinManager&) { p.setInt("SKIN_3_UNLOCKED", 1); });
  fx.open();
  fx.tap(fx.tile(3));
  EXPECT_EQ(fx.skins().crntSkinID, 3);
  EXPECT_EQ(fx.face(), fx.skinTexture(3));
  EXPECT_EQ(fx.ringedTiles(), std::set<int>{3});
  EXPECT_EQ(engine::Prefs(fx.engine.prefs().file()).getInt("CURRENT_PLAYER_SKIN", -1), 3);

  engine::LogCapture log;
  fx.tap(fx.tile(1));
  EXPECT_EQ(log.count("スキンはロックされています"), 1);
  EXPECT_EQ(fx.skins().crntSkinID, 3);
  EXPECT_EQ(fx.face(), fx.skinTexture(3));
  EXPECT_EQ(fx.ringedTiles(), std::set<int>{3});
  EXPECT_TRUE(fx.locked(1));
  EXPECT_EQ(engine::Prefs(fx.engine.prefs().file()).getInt("CURRENT_PLAYER_SKIN", -1), 3);

  // The selected skin again: the face is put back on and the selection written and saved again.
  fx.am().p_Face_mat->setMainTexture(nullptr);
  fx.engine.prefs().deleteKey("CURRENT_PLAYER_SKIN");
  fx.engine.prefs().save();
  fx.tap(fx.tile(3));
  EXPECT_EQ(fx.face(), fx.skinTexture(3));
  EXPECT_EQ(engine::Prefs(fx.engine.prefs().file()).getInt("CURRENT_PLAYER_SKIN", -1), 3);
}

TEST(SkinPanel, DraggingTheStripScrollsItWithoutSelecting) {
  ShopFixture fx([](engine::Prefs& p, SkinManager&) { p.setInt("SKIN_2_UNLOCKED", 1); });
  fx.open();
  auto& in = fx.engine.system<engine::Input>();
  // Taken once, before the drag: the tile moves with the strip, so asking again would give a
  // shifted point.
  engine::Vec2 at = fx.centreOf(fx.tile(2));
  in.pointerDown(1, at);
  fx.frame();
  // Ten moves of 40 pixels, one per frame, carry the pointer 400 pixels to the left. Skin 2 is
  // owned, so a release read as a tap would change the selection from 0.
  for (int i = 1; i <= 10; ++i) {
    in.pointerMove(1, at - engine::Vec2(40.0f * static_cast<float>(i), 0));
    fx.frame();
  }
  in.pointerUp(1, at - engine::Vec2(400, 0));
  fx.step(1.0);
  EXPECT_GT(fx.strip().horizontalNormalizedPosition(), 0.1f);
  EXPECT_EQ(fx.skins().crntSkinID, 0);
}

TEST(SkinPanel, ADrawCountsTheBalanceDownMarksScrollsAndThrowsConfetti) {
  ShopFixture fx([](engine::Prefs& p, SkinManager&) { p.setInt("COIN_NUM", 1200); });
  fx.open();
  engine::LogCapture log;
  fx.draw();
  // The preset leaves open which skin comes out, so the result is read back; it cannot be 0, which
  // is owned from the start.
  int skin = fx.skins().crntSkinID;
  ASSERT_NE(skin, 0);
  EXPECT_EQ(log.count("skin" + std::to_string(skin) + " をアンロックしました"), 1);
  // 1200 - 550 = 650 is booked at once; the label lags behind and is still between the two values
  // after one frame.
  EXPECT_EQ(fx.skins().coinNum, 650);
  int label = std::stoi(fx.coinLabel());
  EXPECT_LT(label, 1200);
  EXPECT_GT(label, 650);
  EXPECT_FALSE(fx.locked(skin));
  EXPECT_EQ(fx.ringedTiles(), std::set<int>{skin});
  EXPECT_EQ(fx.face(), fx.skinTexture(skin));
  EXPECT_EQ(fx.confetti(), 1);
  EXPECT_EQ(fx.plays("jingle"), 1);
  // 650 still pays for a draw: the badge that waits on the hidden title stays on.
  EXPECT_TRUE(fx.am().titlePnl->changeSkinBadge->activeSelf());
  fx.step(0.5);
  EXPECT_EQ(fx.coinLabel(), "650");
  // Half a second of counting, a tick at most every 0.05 s; the one jingle.
  EXPECT_EQ(fx.plays("tick"), 10);
  EXPECT_EQ(fx.plays("jingle"), 1);
  // The burst is still there about 2.5 seconds after the draw and gone by about 3.1.
  fx.step(2.0);
  EXPECT_EQ(fx.confetti(), 1);
  fx.step(0.6);
  EXPECT_EQ(fx.confetti(), 0);
}

TEST(SkinPanel, ADrawScrollsToTheDrawnSkinsColumn) {
  struct Case {
    int skin;
    float position;
  };
  // Columns 3 to 13 lie on a line with a step of 0.0857: skin 8 gives 0.071 + 5 x 0.0857 = 0.4995.
  // Before them the strip stays at 0, after them at 1. Skin 17 starts over, so 23 counts as 6:
  // 0.071 + 3 x 0.0857 = 0.3281.
  for (Case c : {Case{2, 0.0f}, Case{3, 0.071f}, Case{8, 0.4995f}, Case{13, 0.928f}, Case{15, 1.0f},
                 Case{17, 0.0f}, Case{23, 0.3281f}}) {
    SCOPED_TRACE("skin " + std::to_string(c.skin));
    // The other skins are owned and 550 pays for exactly one draw, so no other skin can come out.
    ShopFixture fx([&c](engine::Prefs& p, SkinManager&) {
      ownAllBut(p, {c.skin});
      p.setInt("COIN_NUM", 550);
    });
    fx.open();
    // 0.6 is away from every target in the table, so each case has a distance to glide.
    fx.strip().setHorizontalNormalizedPosition(0.6f);
    fx.draw();
    ASSERT_EQ(fx.skins().crntSkinID, c.skin);
    fx.step(0.2);
    float halfway = fx.strip().horizontalNormalizedPosition();
    EXPECT_GT(std::abs(halfway - 0.6f), 0.01f);  // a glide, already under way
    fx.step(0.3);
    EXPECT_NEAR(fx.strip().horizontalNormalizedPosition(), c.position, 1e-3f);
    // The drawn tile is inside the strip's window.
    engine::Rect view = engine::RectTransform::of(fx.strip().gameObject()).screenRect();
    engine::Vec2 tile = fx.centreOf(fx.tile(c.skin));
    EXPECT_GT(tile.x, view.x);
    EXPECT_LT(tile.x, view.x + view.width);
  }
}

TEST(SkinPanel, ScrollTargetsWrapAtSeventeen) {
  struct Case {
    int index;
    float target;
  };
  for (Case c :
       {Case{0, 0.0f}, Case{2, 0.0f}, Case{3, 0.071f}, Case{8, 0.4995f}, Case{13, 0.928f}, Case{14, 1.0f},
        Case{15, 1.0f}, Case{16, 1.0f}, Case{17, 0.0f}, Case{25, 0.4995f}, Case{32, 1.0f}}) {
    SCOPED_TRACE("index " + std::to_string(c.index));
    EXPECT_NEAR(SkinPnlCtrl::scrollTarget(c.index), c.target, 1e-6f);
  }
}

TEST(SkinPanel, TwoQuickDrawsCountFromTheBalanceBeforeTheSecond) {
  {
    // The block ends this scene before the next fixture builds its own, as both are reached
    // through the same static Instance pointers.
    ShopFixture fx([](engine::Prefs& p, SkinManager&) { p.setInt("COIN_NUM", 1650); });
    fx.open();
    fx.draw();
    fx.step(0.2);
    int mid = std::stoi(fx.coinLabel());
    EXPECT_LT(mid, 1650);
    EXPECT_GT(mid, 1100);
    // The second draw comes while the label still runs from 1650 to 1100. Its own count starts at
    // 1100, the balance before it, whatever the label showed at that moment.
    fx.draw();
    EXPECT_EQ(fx.skins().coinNum, 550);
    // From 1100 down to the final balance, never back up.
    int last = 1100;
    for (int i = 0; i < 40; ++i) {
      int shown = std::stoi(fx.coinLabel());
      EXPECT_LE(shown, last) << "frame " << i;
      EXPECT_GE(shown, 550) << "frame " << i;
      last = shown;
      fx.frame();
    }
    EXPECT_EQ(fx.coinLabel(), "550");
    EXPECT_EQ(fx.confetti(), 2);
  }
  // The first count-down was stopped, not left to run on under the second.
  ShopFixture fx([](engine::Prefs& p, SkinManager&) { p.setInt("COIN_NUM", 1650); });
  fx.open();
  fx.draw();
  fx.step(0.2);
  fx.draw();
  // The result is the number of tweens ended for the panel: two would mean that both count-downs
  // were still running.
  EXPECT_EQ(engine::Tween::kill(fx.panel()), 1);
}

TEST(SkinPanel, ARefusedDrawLeavesThePanelAsItWas) {
  struct Case {
    const char* name;
    int coins;
    bool ownAll;
    const char* log;
  };
  // 549 is one coin short of the price; 5000 is plenty, so there the refusal comes from having
  // nothing left to draw.
  for (Case c : {Case{"too few coins", 549, false, "コインが足りません"},
                 Case{"every skin owned", 5000, true, "スキンはすべて入手済です"}}) {
    SCOPED_TRACE(c.name);
    ShopFixture fx([&c](engine::Prefs& p, SkinManager&) {
      p.setInt("COIN_NUM", c.coins);
      if (c.ownAll) ownAllBut(p, {});
    });
    fx.open();
    EXPECT_TRUE(fx.panel().getSkinBtnShade->activeSelf());  // the disabled look
    // The strip is put away from its start and the badge is forced on, so that a scroll, or a
    // badge that is not worked out again, would show.
    fx.strip().setHorizontalNormalizedPosition(0.3f);
    fx.am().titlePnl->changeSkinBadge->setActive(true);
    std::set<int> lockedBefore;
    for (int i = 0; i < 24; ++i)
      if (fx.locked(i)) lockedBefore.insert(i);
    engine::LogCapture log;
    // The shade is a look only: the button still takes the press, which is why a log line and a
    // click follow.
    fx.draw();
    fx.step(0.6);
    EXPECT_EQ(log.count(c.log), 1);
    EXPECT_EQ(fx.coinLabel(), std::to_string(c.coins));
    EXPECT_NEAR(fx.strip().horizontalNormalizedPosition(), 0.3f, 1e-4f);
    EXPECT_EQ(fx.ringedTiles(), std::set<int>{0});
    std::set<int> lockedAfter;
    for (int i = 0; i < 24; ++i)
      if (fx.locked(i)) lockedAfter.insert(i);
    EXPECT_EQ(lockedAfter, lockedBefore);
    EXPECT_EQ(fx.confetti(), 0);
    EXPECT_EQ(fx.plays("jingle"), 0);
    EXPECT_EQ(fx.plays("tick"), 0);
    EXPECT_EQ(fx.plays("click"), 2);  // the presses are heard: the title's skin button, then the draw
    // The badge is worked out again even so.
    EXPECT_FALSE(fx.am().titlePnl->changeSkinBadge->activeSelf());
  }
}

TEST(SkinPanel, ButtonsBeyondAShorterSkinListStayHidden) {
  ShopFixture fx([](engine::Prefs& p, SkinManager& s) {
    // Cut to 20 before the first frame. Skin 0 is owned, so 19 remain to buy, and 550 x 19 = 10450
    // coins pay for them with nothing left over.
    s.skinList.resize(20);
    p.setInt("COIN_NUM", 550 * 19);
  });
  fx.open();
  for (int i = 0; i < 24; ++i) {
    SCOPED_TRACE("button " + std::to_string(i));
    EXPECT_EQ(fx.tile(i).gameObject().activeSelf(), i < 20);
  }
  // Only the skins of the list can be drawn; the last draw spends the last coins.
  std::set<int> drawn;
  for (int i = 0; i < 19; ++i) {
    fx.draw();
    drawn.insert(fx.skins().crntSkinID);
  }
  // Nineteen different ids from nineteen draws mean that no draw gave an owned skin.
  EXPECT_EQ(drawn.size(), 19u);
  EXPECT_LT(*drawn.rbegin(), 20);
  EXPECT_EQ(fx.skins().coinNum, 0);
  EXPECT_TRUE(fx.panel().getSkinBtnShade->activeSelf());
  for (int i = 20; i < 24; ++i) EXPECT_FALSE(fx.tile(i).gameObject().activeSelf());
}

TEST(SkinPanel, ResetSkinBtnsListsTheContainersButtonsInChildOrder) {
  ShopFixture fx;
  std::vector<engine::Ref<SkinBtnCtrl>> before = fx.panel().skinBtns;
  fx.panel().skinBtns.clear();
  fx.panel().resetSkinBtns();
  ASSERT_EQ(fx.panel().skinBtns.size(), 24u);
  EXPECT_EQ(fx.panel().skinBtns, before);
  // The grid's empty slots under the same container carry no button and are skipped.
  EXPECT_GT(fx.panel().skinBtnContainer->childCount(), 24);
}

// With a handler added at each opening, one press would buy several skins, as 1650 coins pay for
// up to three. A balance of 1100, one log line and one burst show that a single handler ran.
TEST(SkinPanel, ReopeningDoesNotWireTheButtonsAgain) {
  ShopFixture fx([](engine::Prefs& p, SkinManager&) { p.setInt("COIN_NUM", 1650); });
  for (int i = 0; i < 3; ++i) {
    fx.open();
    fx.tap(*fx.panel().backBtn);
  }
  fx.open();
  engine::LogCapture log;
  fx.draw();
  EXPECT_EQ(fx.skins().coinNum, 1100);
  EXPECT_EQ(log.count("をアンロックしました"), 1);
  EXPECT_EQ(fx.confetti(), 1);
}
