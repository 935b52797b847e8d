/*
 * Checks that the coin label on the title shows the stored balance and follows it when coins are
 * added or spent. The balance is stored before the first frame, then changed through the skin
 * manager, with one frame after each change for the label to catch up.
 */
#include "game/scene/CoinBalanceLabel.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameFixture.h"
#include "game/progress/SkinManager.h"

namespace {

// The title's balance starts from the store and follows every change to it, up and down.
TEST(CoinBalanceLabel, TitleShowsTheStoredBalanceBesideACoinAndFollowsEveryChange) {
  testing_support::GameFixture fx(std::uint64_t{1}, false);
  fx.engine.prefs().setInt("COIN_NUM", 1234);
  fx.frame();
  engine::GameObject& balance = *fx.engine.findObject("CoinBalance");
  ASSERT_TRUE(balance.activeInHierarchy());
  EXPECT_TRUE(balance.transform().find("CoinIcon")->gameObject().getComponent<engine::Image>()->sprite);
  const engine::Text& label = *balance.getComponent<game::CoinBalanceLabel>()->label;
  EXPECT_EQ(label.text(), "1234");

  game::SkinManager& skins = *game::SkinManager::Instance;
  struct Step {
    const char* name;
    int add;
    const char* shown;
  };
  // Each row continues from the balance before it: 1234 + 66 = 1300, then 1300 - 550 = 750.
  // Spending 800 is refused because only 750 is left, and spending exactly 750 is allowed and
  // leaves 0.
  const Step steps[] = {
      {"a banked match", 66, "1300"},
      {"a draw", -550, "750"},
      {"a draw it cannot afford changes nothing", -800, "750"},
      {"down to nothing", -750, "0"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.add >= 0)
      skins.addCoin(s.add);
    else
      skins.useCoin(-s.add);
    fx.frame();
    EXPECT_EQ(label.text(), s.shown);
  }
  // The default of -1 tells a stored 0 from a missing entry.
  EXPECT_EQ(fx.engine.prefs().getInt("COIN_NUM", -1), 0);
}

}  // namespace
