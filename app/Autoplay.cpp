/*
 * Plays the game unattended. Every frame it first deals with whatever panel is up, then steers the
 * player's team if a match is running and the player is alive. Presses wait on a timer counted in
 * game time. The heading is chosen again every quarter second and held in between by a simulated
 * finger on the joystick. Once play stops, the next update lifts that finger, so its presses and
 * releases stay paired.
 */
#include "app/Autoplay.h"

#include <limits>

#include "engine/core/Engine.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/actors/ActorBase.h"
#include "game/actors/CubeController.h"
#include "game/match/ActorManager.h"
#include "game/panels/ClearPnlCtrl.h"
#include "game/panels/GameoverPnlCtrl.h"
#include "game/panels/SkinPnlCtrl.h"
#include "game/panels/TitlePnlCtrl.h"
#include "game/progress/SkinManager.h"

namespace app {

namespace {
// Steering and tapping use separate finger ids, so the release at the end of a tap does not name
// the finger that holds the stick.
constexpr int kFinger = 7;
constexpr int kTapFinger = 8;
constexpr float kThinkInterval = 0.25f;
constexpr float kButtonDelay = 1.0f;
// On a result panel a player watches the coins fly into the balance (about 4 s) before going on.
constexpr float kResultDelay = 5.0f;

bool shown(const engine::Component* panel) {
  return panel && panel->gameObject().activeInHierarchy();
}
}  // namespace

void Autoplay::update() {
  pressButtons();
  game::ActorManager* am = game::ActorManager::Instance.get();
  // chooseDirection() dereferences the manager and the player unchecked, so this test is its
  // precondition. The zero direction makes steer() let go of the stick.
  if (!am || !am->inGame || !am->playerActor || !am->playerActor->IsAlive()) {
    steer(engine::Vec2(0.0f));
    return;
  }
  thinkTimer_ -= engine().time().deltaTime();
  if (thinkTimer_ <= 0.0f) {
    thinkTimer_ = kThinkInterval;
    direction_ = chooseDirection();
  }
  steer(direction_);
}

void Autoplay::pressButtons() {
  game::ActorManager* am = game::ActorManager::Instance.get();
  if (!am) return;
  engine::Button* button = nullptr;
  if (shown(am->titlePnl.get())) {
    // The red dot on the skin button says a draw is affordable: spend the coins before playing on.
    bool badge = am->titlePnl->changeSkinBadge && am->titlePnl->changeSkinBadge->activeSelf();
    button = badge ? am->titlePnl->changeSkinBtn.get() : am->titlePnl->startBtn.get();
  }
  // The later test wins: game over outranks clear, and clear outranks the title.
  if (shown(am->clearPnl.get())) button = am->clearPnl->backToTitleBtn.get();
  if (shown(am->gameoverPnl.get())) button = am->gameoverPnl->backToTitleBtn.get();
  float delay = button && !shown(am->titlePnl.get()) ? kResultDelay : kButtonDelay;
  game::SkinPnlCtrl* skins =
      game::SkinManager::Instance ? game::SkinManager::Instance->skinPnl.get() : nullptr;
  bool inSkins = shown(skins);
  if (!button && !inSkins) {
    // The timer restarts only here and after a press. A panel that directly replaces another
    // inherits the time already counted.
    buttonTimer_ = 0.0f;
    return;
  }
  // A player takes a moment to read a screen before pressing on.
  buttonTimer_ += engine().time().deltaTime();
  if (buttonTimer_ < delay) return;
  buttonTimer_ = 0.0f;
  if (inSkins) {
    // The skins are used by touch, as a thumb would: draw while the draw button is lit, then go back.
    bool affordable = skins->getSkinBtnShade && !skins->getSkinBtnShade->activeSelf();
    // A missing shade counts as not affordable, which leads to the back button rather than to a
    // draw.
    if (engine::Button* target = affordable ? skins->getSkinBtn.get() : skins->backBtn.get()) tap(*target);
    return;
  }
  button->click();
}

void Autoplay::tap(engine::Component& target) {
  auto& input = engine().system<engine::Input>();
  engine::Rect r = engine::RectTransform::of(target.gameObject()).screenRect();
  engine::Vec2 centre(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
  input.pointerDown(kTapFinger, centre);
  input.pointerUp(kTapFinger, centre);
}

// Returns a unit vector, or zero, with world x in x and world z in y. Fleeing comes first, a
// target is sought only when nothing threatens, and the walls have the last word.
engine::Vec2 Autoplay::chooseDirection() {
  game::ActorManager& am = *game::ActorManager::Instance;
  engine::Vec3 me = am.playerActor->transform().position();
  int mySize = am.playerActor->ChildCount();
  engine::Vec2 want(0.0f);

  // Run from any bigger team close by.
  for (auto& enemy : am.enemyActor) {
    if (!enemy || !enemy->IsAlive()) continue;
    engine::Vec3 d = me - enemy->transform().position();
    float dist = glm::length(engine::Vec2(d.x, d.z));
    // A team of 10 flees only from 13 or more. Each threat pushes with strength 12 / distance, so
    // one at 3 units pushes with 4 and one at 6 with 2. The lower distance bound keeps the
    // division away from zero.
    if (dist < 12.0f && enemy->ChildCount() > mySize + 2 && dist > 0.01f)
      want += engine::Vec2(d.x, d.z) / (dist * dist) * 12.0f;
  }
  // Otherwise the nearest mob; smaller enemy teams are fair game too.
  if (glm::length(want) < 0.01f) {
    float best = std::numeric_limits<float>::max();
    // With no mob and no weaker team to chase, the heading is back to the arena's centre.
    engine::Vec3 goal = -me;
    engine::Transform& mobs = *am.MobParent;
    for (int i = 0; i < mobs.childCount(); ++i) {
      engine::Vec3 d = mobs.getChild(i).position() - me;
      float sq = d.x * d.x + d.z * d.z;
      if (sq < best) {
        best = sq;
        goal = d;
      }
    }
    for (auto& enemy : am.enemyActor) {
      if (!enemy || !enemy->IsAlive() || enemy->ChildCount() + 3 > mySize) continue;
      engine::Vec3 d = enemy->master->transform().position() - me;
      float sq = d.x * d.x + d.z * d.z;
      // An enemy must be at less than half the best squared distance. With a mob 10 units away
      // (100), an enemy at 6 (36) wins. Storing 72 makes the next enemy beat 36, so enemies
      // compare with each other on plain distance.
      if (sq < best * 0.5f) {
        best = sq * 2.0f;
        goal = d;
      }
    }
    want = engine::Vec2(goal.x, goal.z);
  }
  // Stay clear of the walls as they close in.
  float inside = am.getWallSize() - 3.0f;
  if (me.x > inside) want.x = -1.0f;
  if (me.x < -inside) want.x = 1.0f;
  if (me.z > inside) want.y = -1.0f;
  if (me.z < -inside) want.y = 1.0f;
  float len = glm::length(want);
  return len > 0.0f ? want / len : engine::Vec2(0.0f);
}

void Autoplay::steer(engine::Vec2 direction) {
  game::ActorManager* am = game::ActorManager::Instance.get();
  engine::Joystick* stick = am ? am->joystick.get() : nullptr;
  auto& input = engine().system<engine::Input>();
  if (!stick || glm::length(direction) < 0.01f) {
    if (fingerDown_) input.pointerUp(kFinger, input.lastPointerPosition());
    fingerDown_ = false;
    return;
  }
  engine::Rect area = engine::RectTransform::of(stick->gameObject()).screenRect();
  engine::Vec2 thumb(area.x + area.width * 0.5f, area.y + area.height * 0.4f);
  if (!fingerDown_) input.pointerDown(kFinger, thumb);
  fingerDown_ = true;
  // The thumb is pushed 12% of the stick area's width from its resting point: 120 pixels for an
  // area 1000 wide. The move is sent every frame, so a new heading needs no new press.
  input.pointerMove(kFinger, thumb + direction * (area.width * 0.12f));
}

}  // namespace app
