#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/GameFixture.h"
#include "game/match/ActorManager.h"

namespace {

using engine::Rect;

// Rectangles closer than this read as one blob on a phone.
constexpr float kGap = 8.0f;

bool tooClose(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width + kGap && b.x < a.x + a.width + kGap && a.y < b.y + b.height + kGap &&
         b.y < a.y + a.height + kGap;
}

std::vector<std::pair<std::string, Rect>> rects(testing_support::GameFixture& fx,
                                                const std::vector<std::string>& names) {
  fx.engine.system<engine::UISystem>().layout();
  std::vector<std::pair<std::string, Rect>> out;
  for (const std::string& n : names) {
    engine::GameObject* o = fx.engine.findObject(n);
    EXPECT_NE(o, nullptr) << n;
    if (o) out.emplace_back(n, o->getComponent<engine::RectTransform>()->screenRect());
  }
  return out;
}

void expectApartAndOnScreen(const std::vector<std::pair<std::string, Rect>>& all, int width, int height) {
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Rect& r = all[i].second;
    EXPECT_GE(r.x, kGap) << all[i].first;
    EXPECT_LE(r.x + r.width, float(width) - kGap) << all[i].first;
    EXPECT_GE(r.y, kGap) << all[i].first;
    EXPECT_LE(r.y + r.height, float(height) - kGap) << all[i].first;
    for (std::size_t j = i + 1; j < all.size(); ++j)
      EXPECT_FALSE(tooClose(r, all[j].second)) << all[i].first << " runs into " << all[j].first;
  }
}

class HudLayout : public testing::TestWithParam<const char*> {};

// What the player reads at once must not lie on top of each other on any of the shapes we ship for:
// the match header with its kill counter shown, and the title's plate and buttons.
TEST_P(HudLayout, NoTwoRectanglesIntersect) {
  const engine::DeviceProfile& device = *engine::DeviceProfile::find(GetParam());
  testing_support::GameFixture fx(device);
  auto& screen = fx.engine.system<engine::Screen>();
  int w = screen.width(), h = screen.height();

  expectApartAndOnScreen(rects(fx, {"LogoPlate", "CoinBalance", "StartBtn", "SkinBtn"}), w, h);

  fx.duringNextFrame([&] { fx.am().startGame(); });
  fx.am().killCountPanel->setActive(true);
  expectApartAndOnScreen(rects(fx, {"TimerBG", "KillCount", "ScoreBoard"}), w, h);
}

// The team standing on the title's floor is what the player is about to play: the buttons must not
// hide it, also where a tall screen raises the title's camera.
TEST_P(HudLayout, TitleTeamShowsClearOfTheButtons) {
  const engine::DeviceProfile& device = *engine::DeviceProfile::find(GetParam());
  testing_support::GameFixture fx(device);
  fx.step(1.0);  // the camera settles on the title's rig
  engine::Camera* cam = engine::Camera::main(fx.engine);
  ASSERT_NE(cam, nullptr);
  engine::Vec3 team = cam->worldToScreenPoint(fx.am().TitleActor->transform().position());
  for (const auto& [name, r] : rects(fx, {"StartBtn", "SkinBtn"})) {
    bool covered =
        team.x >= r.x && team.x <= r.x + r.width && team.y >= r.y - kGap && team.y <= r.y + r.height + kGap;
    EXPECT_FALSE(covered) << name << " covers the team at " << team.x << ", " << team.y;
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, HudLayout, testing::Values("phone", "phone-tall", "tablet"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
