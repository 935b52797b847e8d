#include "app/UiTrace.h"

#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/match/ActorManager.h"
#include "game/panels/ClearPnlCtrl.h"
#include "game/panels/GameoverPnlCtrl.h"
#include "game/panels/ScreenEvents.h"
#include "game/panels/SkinPnlCtrl.h"
#include "game/panels/TitlePnlCtrl.h"
#include "game/progress/SkinManager.h"

namespace app {

namespace {
struct Place {
  const char* role;
  engine::Component* target;
};

bool pressable(const engine::Component* target) {
  if (!target || !target->gameObject().activeInHierarchy()) return false;
  auto* button = dynamic_cast<const engine::Button*>(target);
  return !button || button->interactable;
}
}  // namespace

void UiTrace::awake() {
  engine::Ref<UiTrace> self(this);
  engine().system<game::ScreenEvents>().onOpened().subscribe([self](const std::string& name) {
    if (!self) return;
    // A screen seen again logs its places again, even where they have not moved.
    self->screen_ = name;
    self->pending_.clear();
    self->logged_.clear();
    self->still_ = 0.0f;
  });
}

void UiTrace::lateUpdate() {
  if (screen_.empty()) return;
  std::string now = places();
  if (now != pending_) {
    pending_ = now;
    still_ = 0.0f;
    return;
  }
  still_ += engine().time().unscaledDeltaTime();
  if (still_ < kSettleSeconds || pending_.empty() || pending_ == logged_) return;
  logged_ = pending_;
  engine::Log::info("buttons " + screen_ + ":" + logged_);
}

std::string UiTrace::places() const {
  game::ActorManager* am = game::ActorManager::Instance.get();
  if (!am) return {};
  std::vector<Place> wanted;
  if (screen_ == "title" && am->titlePnl)
    wanted = {{"start", am->titlePnl->startBtn.get()}, {"skins", am->titlePnl->changeSkinBtn.get()}};
  else if (screen_ == "win" && am->clearPnl)
    wanted = {{"back", am->clearPnl->backToTitleBtn.get()}};
  else if (screen_ == "lose" && am->gameoverPnl)
    wanted = {{"back", am->gameoverPnl->backToTitleBtn.get()}};
  else if (screen_ == "match")
    wanted = {{"stick", am->joystick.get()}};
  else if (screen_ == "skins" && game::SkinManager::Instance && game::SkinManager::Instance->skinPnl) {
    game::SkinPnlCtrl& skins = *game::SkinManager::Instance->skinPnl;
    wanted = {{"draw", skins.getSkinBtn.get()}, {"back", skins.backBtn.get()}};
  }
  engine::Window* window = engine().findSystem<engine::Window>();
  std::string out;
  for (const Place& p : wanted) {
    if (!pressable(p.target)) continue;
    engine::Rect r = engine::RectTransform::of(p.target->gameObject()).screenRect();
    // Frame pixels run up from the bottom; the window's points run down from the top.
    engine::Vec2 topLeft{r.x, r.y + r.height}, bottomRight{r.x + r.width, r.y};
    if (window) {
      topLeft = window->frameToWindow(topLeft);
      bottomRight = window->frameToWindow(bottomRight);
    } else {
      // Headless: the screen's pixels, counted from the top as a window's would be.
      float h = float(engine().system<engine::Screen>().height());
      topLeft.y = h - topLeft.y;
      bottomRight.y = h - bottomRight.y;
    }
    int x = int(std::lround(topLeft.x)), y = int(std::lround(topLeft.y));
    int w = int(std::lround(bottomRight.x)) - x, h = int(std::lround(bottomRight.y)) - y;
    out += " " + std::string(p.role) + "=" + std::to_string(x) + "," + std::to_string(y) + "," +
           std::to_string(w) + "," + std::to_string(h);
  }
  return out;
}

}  // namespace app
