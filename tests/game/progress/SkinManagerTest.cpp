/*
 * Runs SkinManager inside a live game scene and checks how it loads a stored balance and
 * selection, sells random skins for 550 coins and saves the outcome. A StoreFixture fills the
 * key-value store, runs one frame so the manager loads it, and then the test calls the manager
 * directly. Results are compared in three places: the manager's fields, what the scene shows
 * (title badge and face material), and a second Prefs opened on the same file. The last test draws
 * in a forked child, kills it and checks that coins and unlocks on disk still agree.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <climits>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "game/GameFixture.h"
#include "game/panels/TitlePnlCtrl.h"
#include "game/progress/SkinManager.h"

using namespace game;
using testing_support::GameFixture;

namespace {

// The game scene with a key-value store laid out before the first frame, so the load reads it.
struct StoreFixture : GameFixture {
  // The order matters: the preset has to be written and saved before frame(), because that first
  // frame does the load. SkinManager::Instance is already usable at this point, so a preset may
  // also change the skin list.
  explicit StoreFixture(std::function<void(engine::Prefs&, SkinManager&)> preset = {}, std::uint64_t seed = 1)
      : GameFixture(seed, false) {
    if (preset) preset(engine.prefs(), skins());
    engine.prefs().save();
    frame();
  }
  SkinManager& skins() { return *SkinManager::Instance; }
  int skinCount() { return static_cast<int>(skins().skinList.size()); }
  bool badgeShown() { return am().titlePnl->changeSkinBadge->activeSelf(); }
  /// The store as a fresh process would find it on disk.
  engine::Prefs onDisk() { return engine::Prefs(engine.prefs().file()); }
  // Asks the manager about each index instead of reading the keys, so the set follows its own rule
  // for what counts as unlocked.
  std::set<int> unlocked() {
    std::set<int> out;
    for (int i = 0; i < skinCount(); ++i)
      if (skins().checkSkinIsUnlocked(i)) out.insert(i);
    return out;
  }
};

// Only sets the keys; saving is left to the StoreFixture constructor that runs the preset.
void ownAllBut(engine::Prefs& prefs, int count, std::set<int> locked) {
  for (int i = 0; i < count; ++i)
    if (!locked.contains(i)) prefs.setInt(SkinManager::unlockKey(i), 1);
}

}  // namespace

TEST(SkinStore, FreshInstallUnlocksAndSelectsSkinZeroAndWritesNoBalance) {
  StoreFixture fx;
  EXPECT_EQ(fx.skins().coinNum, 0);
  EXPECT_EQ(fx.skins().crntSkinID, 0);
  EXPECT_EQ(fx.unlocked(), std::set<int>{0});
  // Reading with a default of -1 tells a key that was written as 0 from one that is absent.
  engine::Prefs disk = fx.onDisk();
  EXPECT_EQ(disk.getInt("SKIN_0_UNLOCKED", -1), 1);
  EXPECT_EQ(disk.getInt("CURRENT_PLAYER_SKIN", -1), 0);
  EXPECT_FALSE(disk.hasKey("COIN_NUM"));
  EXPECT_FALSE(fx.badgeShown());
  EXPECT_EQ(fx.am().p_Face_mat->mainTexture(), fx.skins().skinList[0]->texture());
}

TEST(SkinStore, LoadAppliesTheStoredSkinAndBalanceBeforeTheFirstTitle) {
  StoreFixture fx([](engine::Prefs& p, SkinManager&) {
    p.setInt("CURRENT_PLAYER_SKIN", 4);
    p.setInt("SKIN_4_UNLOCKED", 1);
    p.setInt("COIN_NUM", 1200);
  });
  EXPECT_EQ(fx.skins().crntSkinID, 4);
  EXPECT_EQ(fx.skins().coinNum, 1200);
  EXPECT_EQ(fx.am().p_Face_mat->mainTexture(), fx.skins().skinList[4]->texture());
  // The first title already knows the balance.
  EXPECT_TRUE(fx.badgeShown());
  // Skin 0's key was absent from this store: every start unlocks it again.
  EXPECT_EQ(fx.onDisk().getInt("SKIN_0_UNLOCKED", -1), 1);
}

TEST(SkinStore, StoredSelectionOutsideTheSkinListFallsBackToSkinZeroWithOneLogLine) {
  // With 24 skins the valid range is 0 to 23, so -1 and 24 are the nearest values outside it on
  // either side.
  for (int stored : {-1, 24, 999, INT_MIN}) {
    SCOPED_TRACE("CURRENT_PLAYER_SKIN " + std::to_string(stored));
    // Must be created before the fixture, since the line is logged while the fixture's constructor
    // runs the load.
    engine::LogCapture log;
    StoreFixture fx([stored](engine::Prefs& p, SkinManager&) { p.setInt("CURRENT_PLAYER_SKIN", stored); });
    ASSERT_EQ(fx.skinCount(), 24);
    EXPECT_EQ(fx.skins().crntSkinID, 0);
    EXPECT_EQ(log.count("is not a skin of this build"), 1);
    EXPECT_EQ(fx.onDisk().getInt("CURRENT_PLAYER_SKIN", -1), 0);
    EXPECT_EQ(fx.am().p_Face_mat->mainTexture(), fx.skins().skinList[0]->texture());
  }
  engine::LogCapture log;
  // The highest valid index, 23, has to load as stored and without the log line.
  StoreFixture last([](engine::Prefs& p, SkinManager&) {
    p.setInt("CURRENT_PLAYER_SKIN", 23);
    p.setInt("SKIN_23_UNLOCKED", 1);
  });
  EXPECT_EQ(last.skins().crntSkinID, 23);
  EXPECT_FALSE(log.contains("is not a skin of this build"));
}

TEST(SkinStore, DrawEdgeCases) {
  struct Case {
    const char* name;
    int coins;
    std::set<int> locked;  // left locked when ownOthers
    bool ownOthers;        // false: only skin 0 is owned
    std::size_t listSize;  // 0: the scene's whole list
    bool badge;
    bool drawn;
    bool badgeAfter;
    const char* log;
    int coinsAfter;
    int skinAfter;  // -1: any skin that was locked
  };
  // The price is 550, so 1200 leaves 650 and the badge stays, while 700 leaves 150 and it goes.
  // Two cases with everything owned fix the order of the refusals: at 549 coins the shortage is
  // reported, at 5000 the lack of skins to draw.
  const Case cases[] = {
      {"exactly the price spends down to zero", 550, {}, false, 0, true, true, false, nullptr, 0, -1},
      {"two draws' worth keeps the badge", 1200, {}, false, 0, true, true, true, nullptr, 650, -1},
      {"one short of the price", 549, {}, false, 0, false, false, false, "コインが足りません", 549, 0},
      {"one short with every skin owned names the coins",
       549,
       {},
       true,
       0,
       false,
       false,
       false,
       "コインが足りません",
       549,
       0},
      {"every skin owned takes no coins",
       5000,
       {},
       true,
       0,
       false,
       false,
       false,
       "スキンはすべて入手済です",
       5000,
       0},
      {"the last locked skin is drawn for certain and hides the badge",
       700,
       {13},
       true,
       0,
       true,
       true,
       false,
       nullptr,
       150,
       13},
      {"a single skin can never be drawn",
       100000,
       {},
       false,
       1,
       false,
       false,
       false,
       "スキンはすべて入手済です",
       100000,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreFixture fx([&c](engine::Prefs& p, SkinManager& s) {
      p.setInt("COIN_NUM", c.coins);
      // Shrinking comes before ownAllBut, which takes its count from the list. With one entry
      // left, only skin 0 exists and it is owned from the start.
      if (c.listSize) s.skinList.resize(c.listSize);
      if (c.ownOthers) ownAllBut(p, static_cast<int>(s.skinList.size()), c.locked);
    });
    std::set<int> before = fx.unlocked();
    EXPECT_EQ(fx.badgeShown(), c.badge);
    EXPECT_EQ(fx.skins().checkGachaBadge(), c.badge);
    // Starts after the load, so only lines from the draw itself are counted.
    engine::LogCapture log;
    EXPECT_EQ(fx.skins().getNewRandomSkin(), c.drawn);
    if (c.log) {
      EXPECT_EQ(log.count(c.log), 1);
    }
    // Checks the opposite outcome's message: a draw that worked must not report a shortage, and a
    // refused one must not announce an unlock.
    EXPECT_FALSE(log.contains(c.drawn ? "コインが足りません" : "をアンロックしました"));
    EXPECT_EQ(fx.skins().coinNum, c.coinsAfter);
    int skin = fx.skins().crntSkinID;
    if (c.skinAfter >= 0) {
      EXPECT_EQ(skin, c.skinAfter);
    }
    if (c.drawn) {
      EXPECT_FALSE(before.contains(skin));
      EXPECT_EQ(log.count("skin" + std::to_string(skin) + " をアンロックしました"), 1);
      // Adding the drawn skin turns the snapshot into the expected result, so the comparison below
      // proves that a draw unlocks exactly one skin and a refusal none.
      before.insert(skin);
    }
    EXPECT_EQ(fx.unlocked(), before);
    engine::Prefs disk = fx.onDisk();
    EXPECT_EQ(disk.getInt("COIN_NUM", -1), c.coinsAfter);
    EXPECT_EQ(disk.getInt("CURRENT_PLAYER_SKIN", -1), skin);
    // As the skin panel does after every press of its draw button.
    EXPECT_EQ(fx.skins().checkGachaBadge(), c.badgeAfter);
    EXPECT_EQ(fx.badgeShown(), c.badgeAfter);
  }
}

TEST(SkinStore, StoredUnlockValueOtherThanOneCountsAsLockedAndTheDrawWritesOne) {
  StoreFixture fx([](engine::Prefs& p, SkinManager& s) {
    // Skin 5 is the only one not owned, so the draw has a single possible result whatever the
    // seed.
    ownAllBut(p, static_cast<int>(s.skinList.size()), {5});
    p.setInt("SKIN_5_UNLOCKED", 2);
    p.setInt("COIN_NUM", 551);
  });
  EXPECT_FALSE(fx.skins().checkSkinIsUnlocked(5));
  EXPECT_TRUE(fx.badgeShown());
  ASSERT_TRUE(fx.skins().getNewRandomSkin());
  EXPECT_EQ(fx.skins().crntSkinID, 5);
  EXPECT_EQ(fx.onDisk().getInt("SKIN_5_UNLOCKED", -1), 1);
  EXPECT_EQ(fx.skins().coinNum, 1);
}

TEST(SkinStore, DrawsNeverRepeatASkinAndStopWhenAllAreOwned) {
  StoreFixture fx([](engine::Prefs& p, SkinManager&) { p.setInt("COIN_NUM", 20000); }, 42);
  std::set<int> drawn;
  // 23 draws cover every skin but skin 0, costing 12650 of the 20000 coins. The 7350 left would
  // pay for more, so the refusal after the loop can only come from having nothing left to draw.
  for (int i = 0; i < 23; ++i) {
    ASSERT_TRUE(fx.skins().getNewRandomSkin()) << i;
    EXPECT_TRUE(drawn.insert(fx.skins().crntSkinID).second) << "skin " << fx.skins().crntSkinID;
    EXPECT_NE(fx.skins().crntSkinID, 0);
  }
  EXPECT_EQ(fx.skins().coinNum, 20000 - 23 * 550);
  EXPECT_EQ(fx.unlocked().size(), 24u);
  EXPECT_FALSE(fx.skins().getNewRandomSkin());
  EXPECT_EQ(fx.skins().coinNum, 7350);
  // The next title has no badge although the balance would pay for a draw.
  fx.am().hideTitle();
  fx.am().restart();
  EXPECT_FALSE(fx.badgeShown());
}

TEST(SkinStore, BadgeFollowsTheBalanceOnEveryTitle) {
  StoreFixture fx([](engine::Prefs& p, SkinManager&) { p.setInt("COIN_NUM", 500); });
  EXPECT_FALSE(fx.badgeShown());
  // 500 + 50 reaches the price of 550 exactly. The badge is looked at again only once the next
  // title is up.
  fx.am().crntEarnedCoinNum = 50;
  EXPECT_EQ(fx.am().addEarnedCoin(), 50);
  fx.am().hideTitle();
  fx.am().restart();
  EXPECT_TRUE(fx.badgeShown());
  EXPECT_EQ(fx.onDisk().getInt("COIN_NUM", -1), 550);
}

TEST(SkinStore, BalanceSaturatesInsteadOfWrapping) {
  struct Case {
    const char* name;
    int start, add, expected;
  };
  // 2147483600 + 100 would pass the int limit of 2147483647, so the sum stops there. The stored
  // negative counts as 0, which makes the last result 0 + 57 = 57.
  for (const Case& c :
       {Case{"a match's coins", 10, 57, 67}, Case{"past the top", 2147483600, 100, 2147483647},
        Case{"at the top", 2147483647, 1, 2147483647},
        Case{"a stored balance below zero is read as zero", -2147483600, 57, 57}}) {
    SCOPED_TRACE(c.name);
    StoreFixture fx([&c](engine::Prefs& p, SkinManager&) { p.setInt("COIN_NUM", c.start); });
    fx.skins().addCoin(c.add);
    EXPECT_EQ(fx.skins().coinNum, c.expected);
    EXPECT_EQ(fx.onDisk().getInt("COIN_NUM", 0), c.expected);
  }
}

TEST(SkinStore, UseCoinPaysOnlyWhatTheBalanceHolds) {
  StoreFixture fx([](engine::Prefs& p, SkinManager&) { p.setInt("COIN_NUM", 300); });
  EXPECT_FALSE(fx.skins().useCoin(301));
  EXPECT_EQ(fx.skins().coinNum, 300);
  EXPECT_TRUE(fx.skins().useCoin(300));
  EXPECT_EQ(fx.skins().coinNum, 0);
  EXPECT_EQ(fx.onDisk().getInt("COIN_NUM", -1), 0);
}

TEST(SkinStore, SelectingASkinReappliesTheFaceAndSavesEvenWhenUnchanged) {
  StoreFixture fx;
  fx.skins().setCrntSkinID(0);
  // Clears both effects of a selection, the material's texture and the saved key. Selecting skin 0
  // again must restore both, which an early return for an unchanged ID would not do.
  fx.am().p_Face_mat->setMainTexture(nullptr);
  fx.engine.prefs().deleteKey("CURRENT_PLAYER_SKIN");
  // Without this save the old value would still be on disk and the final check would prove
  // nothing.
  fx.engine.prefs().save();
  fx.skins().setCrntSkinID(0);
  EXPECT_EQ(fx.am().p_Face_mat->mainTexture(), fx.skins().skinList[0]->texture());
  EXPECT_EQ(fx.onDisk().getInt("CURRENT_PLAYER_SKIN", -1), 0);
}

TEST(SkinStore, RandomSkinTextureCanBeTheOwnSkinOrALockedOne) {
  StoreFixture fx;
  std::map<engine::Texture2D*, int> index;
  // Maps each texture back to its skin. Two skins sharing a texture would leave fewer than 24
  // indices to see, and at() throws for a texture outside the list.
  for (int i = 0; i < fx.skinCount(); ++i) index[fx.skins().skinList[i]->texture().get()] = i;
  std::set<int> seen;
  // If the picks are even, the chance that 400 of them miss a given skin is (23/24)^400, about 4
  // in 100 million.
  for (int i = 0; i < 400; ++i) seen.insert(index.at(fx.skins().getRandomSkinTexture().get()));
  EXPECT_TRUE(seen.contains(0));  // the player's own
  EXPECT_EQ(seen.size(), 24u);    // every locked one too
}

TEST(SkinStore, SecondStoreRemovesOnlyItsComponentAndLoadsNothing) {
  StoreFixture fx([](engine::Prefs& p, SkinManager&) { p.setInt("COIN_NUM", 70); });
  SkinManager& first = fx.skins();
  auto& other = fx.object("SecondStore");
  auto& dup = other.addComponent<SkinManager>();
  // A balance unlike the stored 70, so the check on the first manager would show it if the
  // duplicate's value leaked into it.
  dup.coinNum = 5;
  engine::Ref<SkinManager> dupRef(dup);
  fx.frame();
  EXPECT_FALSE(dupRef);
  EXPECT_EQ(other.getComponent<SkinManager>(), nullptr);
  EXPECT_EQ(fx.engine.findObject("SecondStore"), &other);
  EXPECT_EQ(SkinManager::Instance.get(), &first);
  EXPECT_EQ(first.coinNum, 70);
}

namespace {
constexpr int kPot = 23 * 550;  // pays for every skin but skin 0

// Draws until every skin is owned, then puts the store back (in one save) and draws again, telling
// the parent after each draw; never returns.
[[noreturn]] void drawForever(int note) {
  StoreFixture fx([](engine::Prefs& p, SkinManager&) { p.setInt("COIN_NUM", kPot); });
  std::string dir = fx.dir.path().string();
  std::uint32_t len = static_cast<std::uint32_t>(dir.size());
  if (write(note, &len, sizeof len) != sizeof len || write(note, dir.data(), len) != ssize_t(len)) _exit(4);
  for (int draws = 0;;) {
    // Stops after 23 draws, when kPot is spent. The count is not reset, so it runs on through
    // later rounds.
    while (fx.skins().getNewRandomSkin())
      if (write(note, &++draws, sizeof draws) != sizeof draws) _exit(4);
    engine::Prefs& p = fx.engine.prefs();
    for (int i = 1; i < fx.skinCount(); ++i) p.deleteKey(SkinManager::unlockKey(i));
    p.setInt("COIN_NUM", kPot);
    p.setInt("CURRENT_PLAYER_SKIN", 0);
    if (!p.save()) _exit(3);
    // The manager keeps its own copy of the balance and selection. Left at 0 coins, it would
    // refuse the next draw despite the refilled store.
    fx.skins().coinNum = kPot;
    fx.skins().crntSkinID = 0;
  }
}
}  // namespace

TEST(SkinStore, ADrawKilledHalfwayLeavesTheStoreBeforeOrAfterIt) {
  engine::Log::setQuiet(true);
  for (int attempt = 0; attempt < 12; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    int pipeFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFd[0]);
      drawForever(pipeFd[1]);
    }
    // The parent must drop its copy of the write end; otherwise a read would block forever, not
    // return 0, if the child died early.
    close(pipeFd[1]);
    std::uint32_t len = 0;
    ASSERT_EQ(read(pipeFd[0], &len, sizeof len), ssize_t(sizeof len));
    std::string dir(len, '\0');
    ASSERT_EQ(read(pipeFd[0], dir.data(), len), ssize_t(len));
    // Let it draw a while (into the second round for the later attempts), then kill it at a point
    // spread over the next draw: the note comes between two draws, the kill must not.
    int draws = 0;
    auto first = std::chrono::steady_clock::now();
    // Reads 5 notes on attempt 0 and 38 on attempt 11. From attempt 7 on that is more than 23, so
    // the child has refilled its store at least once.
    for (int i = 0; i < 5 + attempt * 3; ++i)
      ASSERT_EQ(read(pipeFd[0], &draws, sizeof draws), ssize_t(sizeof draws));
    auto perDraw = (std::chrono::steady_clock::now() - first) / (4 + attempt * 3);
    // As 7 and 12 share no factor, the 12 attempts use each twelfth from 0 to 11 once, in the
    // order 0, 7, 2, 9 and so on.
    std::this_thread::sleep_for(perDraw * ((attempt * 7) % 12) / 12);
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone before its store is opened.
    waitpid(child, &status, 0);
    close(pipeFd[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;

    {
      engine::Prefs disk(std::filesystem::path(dir) / "prefs.sqlite3");
      EXPECT_TRUE(disk.movedAside().empty());
      int owned = 0;
      // Skin 0 is left out because it is free. With 3 skins owned the balance must be 12650 - 1650
      // = 11000.
      for (int i = 1; i < 24; ++i) owned += disk.getInt(SkinManager::unlockKey(i), 0) == 1 ? 1 : 0;
      // Every skin owned was paid for, and no payment went without a skin.
      EXPECT_EQ(disk.getInt("COIN_NUM", -1) + owned * 550, kPot) << owned << " skins owned";
      int selected = disk.getInt("CURRENT_PLAYER_SKIN", -1);
      // The last draw's skin is selected: one owned, and not skin 0 once any was drawn.
      EXPECT_EQ(disk.getInt(SkinManager::unlockKey(selected), 0), 1) << "skin " << selected;
      EXPECT_EQ(selected == 0, owned == 0) << "skin " << selected << ", " << owned << " owned";
    }
    std::error_code ec;
    // The killed child ran no destructors, so its fixture's directory is removed here.
    std::filesystem::remove_all(dir, ec);
  }
  engine::Log::setQuiet(false);
}
