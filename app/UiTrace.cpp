/*
 * Follows which screen is open through ScreenEvents and, once its pressable controls have held
 * still, logs their rectangles in one line. Each lateUpdate gathers the current spots and compares
 * them with anchor_: a move resets the anchor and the timer, otherwise the still time grows until
 * it reaches kSettleSeconds. The spots last logged are kept, so a layout is written again only
 * after it has moved beyond the tolerance or a screen has opened.
 */
#include "app/UiTrace.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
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
struct Wanted {
  const char* role;
  engine::Component* target;
};

// A target that is not a Button, such as the joystick, only has to be active.
bool pressable(const engine::Component* target) {
  if (!target || !target->gameObject().activeInHierarchy()) return false;
  auto* button = dynamic_cast<const engine::Button*>(target);
  return !button || button->interactable;
}

engine::Vec2 centre(const engine::Rect& r) {
  return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}
}  // namespace

void UiTrace::awake() {
  engine::Ref<UiTrace> self(this);
  // The callback may run after this component is gone, so it holds a Ref and checks it first.
  engine().system<game::ScreenEvents>().onOpened().subscribe([self](const std::string& name) {
    if (!self) return;
    // A screen seen again logs its buttons again, even where they have not moved.
    self->screen_ = name;
    // With no anchor, the first spots found count as a move and start the wait afresh.
    self->anchor_.clear();
    self->logged_.clear();
    self->hasLogged_ = false;
    self->still_ = 0.0f;
  });
}

engine::Vec2 UiTrace::toWindow(engine::Vec2 framePixel) {
  // Frame pixels run up from the bottom; the window's points run down from the top.
  if (engine::Window* window = engine().findSystem<engine::Window>())
    return window->frameToWindow(framePixel);
  return {framePixel.x, float(engine().system<engine::Screen>().height()) - framePixel.y};
}

void UiTrace::lateUpdate() {
  if (screen_.empty()) return;
  const engine::Screen& screen = engine().system<engine::Screen>();
  // Bottom-right minus top-left corner of the frame, both in window points, so the tolerance has
  // the same unit as the spots: a longer side of 800 gives 8.
  engine::Vec2 span = toWindow({float(screen.width()), 0.0f}) - toWindow({0.0f, float(screen.height())});
  tolerance_ = kStillFraction * std::max(std::fabs(span.x), std::fabs(span.y));
  std::vector<Spot> now = spots();
  // The anchor stays put while the buttons are near it, so a slow slide is still noticed: with a
  // tolerance of 8, 3 points a frame breaks it on the third.
  if (!near(now, anchor_)) {
    anchor_ = std::move(now);
    still_ = 0.0f;
    return;
  }
  // Unscaled time, so the wait does not depend on the game's time scale.
  still_ += engine().time().unscaledDeltaTime();
  if (still_ < kSettleSeconds || now.empty() || (hasLogged_ && near(now, logged_))) return;
  std::string line = "buttons " + screen_ + ":";
  for (const Spot& s : now) {
    int x = int(std::lround(s.place.x)), y = int(std::lround(s.place.y));
    // The size comes from the rounded edges, so the right edge stays true: x 10.4 and width 20.3
    // give 10 and 31, hence 21 rather than 20.
    int w = int(std::lround(s.place.x + s.place.width)) - x,
        h = int(std::lround(s.place.y + s.place.height)) - y;
    line += " " + s.role + "=" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
            std::to_string(h);
  }
  logged_ = std::move(now);
  hasLogged_ = true;
  engine::Log::info(line);
}

// Reads tolerance_, so lateUpdate must set it first. Roles are compared by position in the list; a
// button appearing or vanishing counts as a move, a change of size about the centre does not.
bool UiTrace::near(const std::vector<Spot>& a, const std::vector<Spot>& b) const {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].role != b[i].role) return false;
    engine::Vec2 d = centre(a[i].place) - centre(b[i].place);
    if (std::fabs(d.x) > tolerance_ || std::fabs(d.y) > tolerance_) return false;
  }
  return true;
}

std::vector<UiTrace::Spot> UiTrace::spots() {
  game::ActorManager* am = game::ActorManager::Instance.get();
  if (!am) return {};
  std::vector<Wanted> wanted;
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
  std::vector<Spot> out;
  for (const Wanted& w : wanted) {
    if (!pressable(w.target)) continue;
    engine::Rect r = engine::RectTransform::of(w.target->gameObject()).screenRect();
    // The frame rect's y is its lower edge, so the top is y + height; converting these two corners
    // keeps the height positive once y runs down.
    engine::Vec2 topLeft = toWindow({r.x, r.y + r.height}), bottomRight = toWindow({r.x + r.width, r.y});
    out.push_back({w.role, {topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y}});
  }
  return out;
}

}  // namespace app
