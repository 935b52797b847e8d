/*
 * Runs the UI twice a frame: input() turns pointer events and keys into presses, drags and clicks,
 * and renderOverlay() draws the canvases. Both start with layout(), which works out rectangles
 * from a flat Plan kept for each root canvas and rebuilt when its stamp or the UiStructure epoch
 * moves. Drawing and hit testing share walk(); drawing reads it forwards and raycast() backwards,
 * so what is drawn on top is hit first. A press lives in pointers_ under its pointer id from down
 * to up, and its targets are held as handles because handlers may destroy them.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "platform/GlContext.h"
#include "ui/FontLibrary.h"
#include "ui/UIRenderer.h"
#include "ui/UiStructure.h"

namespace engine {

namespace {

// No first rectangle means no limit yet, so b is the result.
std::optional<Rect> intersect(const std::optional<Rect>& a, const Rect& b) {
  if (!a) return b;
  float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
  float x1 = std::min(a->x + a->width, b.x + b.width), y1 = std::min(a->y + a->height, b.y + b.height);
  // Rectangles that don't overlap give size 0, not a negative one: 0 to 10 against 20 to 30 gives
  // x = 20 and width 0. The renderer drops draws with such a clip.
  return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool isRaycastTarget(const GameObject& o) {
  for (Graphic* g : o.getComponents<Graphic>())
    if (g->raycastTarget && g->isActiveAndEnabled()) return true;
  // Joysticks and scroll areas can be hit without a graphic that is a raycast target, so an empty
  // part of a list can still be dragged.
  if (auto* j = o.getComponent<Joystick>(); j && j->isActiveAndEnabled()) return true;
  if (auto* s = o.getComponent<ScrollRect>(); s && s->isActiveAndEnabled()) return true;
  return false;
}

// Press and release both ask this, so their walks up the parents stop at the same kind of object.
bool receivesClicks(const GameObject& o) {
  if (auto* b = o.getComponent<Button>(); b && b->isActiveAndEnabled()) return true;
  for (Graphic* g : o.getComponents<Graphic>())
    if (g->isActiveAndEnabled() && g->pointerClick().hasObservers()) return true;
  return false;
}

}  // namespace

namespace {

// Collects handles before the first handler runs and does not touch o afterwards, since a handler
// may destroy it. Graphics get the click before buttons.
void click(GameObject& o) {
  std::vector<Ref<Graphic>> graphics;
  for (Graphic* g : o.getComponents<Graphic>()) graphics.emplace_back(g);
  std::vector<Ref<Button>> buttons;
  for (Button* b : o.getComponents<Button>()) buttons.emplace_back(b);
  // A handler may remove what comes after it; every target is checked again before its turn.
  for (auto& g : graphics)
    if (g && g->isActiveAndEnabled()) g->pointerClick().onNext(Unit{});
  for (auto& b : buttons)
    if (b) b->click();
}

}  // namespace

UISystem::UISystem(Engine& engine) : System(engine) {
  // Created before us, so their input phase has this frame's events ready when ours runs.
  engine.system<Input>();
  engine.system<Screen>();
}

UISystem::~UISystem() {
  // Without shutdown the context may already be gone; its GL objects go with it.
  if (renderer_) renderer_->abandon();
}

FontLibrary& UISystem::fonts() {
  if (!fonts_) fonts_ = std::make_unique<FontLibrary>();
  return *fonts_;
}

void UISystem::addCanvas(Canvas& canvas) {
  // Adding a canvas twice would lay it out and draw it twice.
  for (auto& c : canvases_)
    if (c == &canvas) return;
  canvases_.emplace_back(canvas);
}

void UISystem::removeCanvas(Canvas& canvas) {
  std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c == &canvas; });
}

// Returns the canvases in drawing order, lowest sortOrder first. Equal orders keep the order of
// registration: A, B, C with 1, 0, 1 come out as B, A, C. The pointers are plain, so use them
// before anything can destroy a canvas.
std::vector<Canvas*> UISystem::rootCanvases() {
  std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
  std::vector<Canvas*> out;
  for (auto& c : canvases_)
    if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c.get());
  // Sorting even one canvas would take a buffer, twice a frame.
  if (out.size() > 1)
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
      return a->settings.sortOrder < b->settings.sortOrder;
    });
  return out;
}

void UISystem::layout() {
  std::vector<Canvas*> roots = rootCanvases();
  for (Canvas* c : roots) {
    // The canvas comes first, because its own rectangle is the parent of its top-level children.
    c->applyLayout();
    Rect own = RectTransform::of(c->gameObject()).rect();
    layOutPlan(planFor(*c), own);
  }
  // Plans of canvases no longer drawn would keep their objects' handles alive.
  std::erase_if(
      plans_, [&](const Plan& p) { return std::find(roots.begin(), roots.end(), p.canvas) == roots.end(); });
}

// Finds or builds the plan for a canvas. The hierarchy stamp covers objects added, removed or
// moved, the epoch covers components. layout() erases from plans_, so do not hold the returned
// reference across it.
UISystem::Plan& UISystem::planFor(Canvas& canvas) {
  auto it = std::find_if(plans_.begin(), plans_.end(), [&](const Plan& p) { return p.canvas == &canvas; });
  Plan& plan = it != plans_.end() ? *it : plans_.emplace_back();
  GameObject& root = canvas.gameObject();
  if (plan.canvas == &canvas && plan.stamp == root.hierarchyStamp() && plan.epoch == UiStructure::epoch())
    return plan;
  // Starts from an empty plan, so entries and handles of the old structure are not mixed with the
  // new ones.
  plan = Plan{};
  plan.canvas = &canvas;
  plan.stamp = root.hierarchyStamp();
  plan.epoch = UiStructure::epoch();
  buildPlan(plan, root);
  return plan;
}

// Flattens the tree depth first, parents before children, with end one past the last descendant.
// For children A (holding B and C) and D the entries are A, B, C, D at 0 to 3, with ends 3, 2, 3,
// 4 and parents -1, 0, 0, -1.
void UISystem::buildPlan(Plan& plan, GameObject& root) {
  auto widgets = [&](GameObject& o) {
    if (auto* j = o.getComponent<Joystick>()) plan.joysticks.emplace_back(j);
    if (auto* s = o.getComponent<ScrollRect>()) plan.scrolls.emplace_back(s);
    for (Button* b : o.getComponents<Button>()) plan.buttons.emplace_back(b);
  };
  auto add = [&](auto& self, GameObject& o, int parent) -> void {
    // Kept as an index, since the recursion adds entries and may move the earlier ones in memory.
    int index = static_cast<int>(plan.entries.size());
    plan.entries.push_back({&o, o.getComponent<RectTransform>(), parent, 0});
    widgets(o);
    Transform& t = o.transform();
    for (int i = 0; i < t.childCount(); ++i) self(self, t.getChild(i).gameObject(), index);
    plan.entries[std::size_t(index)].end = static_cast<int>(plan.entries.size());
  };
  // The canvas object's own widgets are listed, but it gets no entry; parent -1 stands for it.
  widgets(root);
  Transform& t = root.transform();
  for (int i = 0; i < t.childCount(); ++i) add(add, t.getChild(i).gameObject(), -1);
}

void UISystem::layOutPlan(const Plan& plan, const Rect& canvasRect) {
  Transform& canvasTransform = plan.canvas->gameObject().transform();
  // Shared by the canvases in turn and sized before the loop, so references into it hold. Old
  // values may remain in skipped slots but are not read, because a skipped parent takes its
  // children with it.
  planRects_.resize(plan.entries.size());
  for (std::size_t i = 0; i < plan.entries.size();) {
    const Plan::Entry& e = plan.entries[i];
    // An inactive object is skipped with everything below it, as the hierarchy walk does.
    if (!e.object->activeInHierarchy()) {
      i = std::size_t(e.end);
      continue;
    }
    // Parents precede their children in the plan, so this rectangle has already been worked out in
    // this pass.
    const Rect& parent = e.parent < 0 ? canvasRect : planRects_[std::size_t(e.parent)];
    // An object without a rectangle lends its children an empty one, as RectTransform::rect does.
    // While the plan holds no object changed parent, so the parent transform is the parent entry's.
    Transform& above =
        e.parent < 0 ? canvasTransform : plan.entries[std::size_t(e.parent)].object->transform();
    if (e.rect)
      e.rect->applyLayoutIn(parent, &above, planRects_[i]);
    else
      planRects_[i] = Rect{};
    ++i;
  }
}

std::vector<UISystem::Visit> UISystem::walk() {
  std::vector<Visit> out;
  auto visit = [&](auto& self, GameObject& o, std::optional<Rect> clip) -> void {
    if (!o.activeInHierarchy()) return;
    // Recorded before the clip is narrowed: a scroll area's own graphics keep the outer clip, and
    // what lies below it gets the smaller one. The clip is passed by value, so siblings are not
    // affected.
    out.push_back({&o, clip});
    if (auto* s = o.getComponent<ScrollRect>(); s && s->isActiveAndEnabled())
      clip = intersect(clip, s->viewRect().screenRect());
    Transform& t = o.transform();
    for (int i = 0; i < t.childCount(); ++i) self(self, t.getChild(i).gameObject(), clip);
  };
  for (Canvas* c : rootCanvases()) visit(visit, c->gameObject(), std::nullopt);
  return out;
}

GameObject* UISystem::raycast(Vec2 pixel) {
  auto visits = walk();
  for (auto it = visits.rbegin(); it != visits.rend(); ++it) {
    GameObject& o = *it->object;
    if (!isRaycastTarget(o)) continue;
    // A part that is clipped away can't be hit; the search goes on to what lies behind it.
    if (it->clip && !it->clip->contains(pixel.x, pixel.y)) continue;
    auto* rt = o.getComponent<RectTransform>();
    if (rt && rt->containsScreenPoint(pixel)) return &o;
  }
  return nullptr;
}

std::vector<Graphic*> UISystem::drawOrder() {
  std::vector<Graphic*> out;
  for (const Visit& v : walk())
    for (Graphic* g : v.object->getComponents<Graphic>())
      if (g->isActiveAndEnabled()) out.push_back(g);
  return out;
}

void UISystem::input() {
  // Events are tested against current rectangles, not those of the last drawn frame.
  layout();
  for (const PointerEvent& e : engine_.system<Input>().events()) {
    switch (e.kind) {
      case PointerEvent::Kind::Down:
        pointerDown(e.id, e.position);
        break;
      case PointerEvent::Kind::Move:
        pointerMove(e.id, e.position);
        break;
      case PointerEvent::Kind::Up:
        pointerUp(e.id, e.position);
        break;
    }
  }
  // After the events, so button tints show the press counts they left behind.
  driveWidgets();
}

void UISystem::pointerDown(int id, Vec2 pixel) {
  if (pointers_.contains(id)) {
    // The release was lost (focus change); end that press without a click.
    Pointer stale = pointers_[id];
    releaseButton(stale);
    // The stick may have been let go and taken by another pointer since; only its present holder
    // may release it.
    if (stale.joystick && stale.joystick->pointer_ == id) stale.joystick->release();
    if (stale.scroll && stale.scroll->dragging()) stale.scroll->endDrag();
    pointers_.erase(id);
  }
  Pointer p;
  p.down = p.last = pixel;
  GameObject* hit = raycast(pixel);
  if (hit) {
    // The nearest handler up from the graphic hit takes the press: a joystick or a click receiver.
    for (Transform* t = &hit->transform(); t; t = t->parent()) {
      GameObject& o = t->gameObject();
      if (auto* j = o.getComponent<Joystick>(); j && j->isActiveAndEnabled()) {
        // A stick that is held stays with its first pointer.
        if (!j->held()) {
          j->press(id, pixel);
          p.joystick = j;
        }
        break;
      }
      if (receivesClicks(o)) {
        p.receiver = &o;
        break;
      }
    }
    if (!p.joystick) {
      // With no handler above, the hit object itself becomes the receiver, and releaseButton and
      // pointerUp need no special case.
      if (!p.receiver) p.receiver = hit;
      if (auto* b = p.receiver->getComponent<Button>(); b && b->isActiveAndEnabled()) {
        // A count, not a flag: with two fingers on a button, lifting one leaves it at 1, still
        // pressed.
        ++b->presses_;
        p.button = b;
      }
      // Searches from the hit object again, so a button inside a list is tracked together with the
      // list; pointerMove() decides whether the press becomes a drag.
      for (Transform* t = &hit->transform(); t; t = t->parent())
        if (auto* s = t->gameObject().getComponent<ScrollRect>(); s && s->isActiveAndEnabled()) {
          p.scroll = s;
          break;
        }
    }
  }
  pointers_[id] = p;
}

void UISystem::pointerMove(int id, Vec2 pixel) {
  auto it = pointers_.find(id);
  // A move without a press, such as a hovering mouse, has no entry.
  if (it == pointers_.end()) return;
  Pointer& p = it->second;
  if (p.joystick) {
    if (p.joystick->pointer_ == id) p.joystick->drag(pixel);
  } else if (ScrollRect* s = p.scroll.get()) {
    Vec2 from = p.last;
    // Up to the threshold the press can still be a click. Once past it, the first step counts from
    // the press point, so no distance is lost: with a threshold of 10 and moves to 6 and then 12,
    // the content moves 12, not 6.
    if (!s->dragging() && glm::length(pixel - p.down) > s->dragThreshold) {
      s->beginDrag();
      releaseButton(p);
      p.receiver.reset();  // a drag is no click
      from = p.down;
    }
    if (s->dragging()) {
      RectTransform& view = s->viewRect();
      // Both points go through the view's local space, so the content follows the pointer when the
      // canvas is scaled.
      s->dragBy(view.screenToLocal(pixel).x - view.screenToLocal(from).x);
    }
  }
  p.last = pixel;
}

void UISystem::pointerUp(int id, Vec2 pixel) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  // Copied and erased first, so the press is over before a click handler runs.
  Pointer p = it->second;
  pointers_.erase(it);
  if (p.joystick) {
    if (p.joystick->pointer_ == id) p.joystick->release();
    return;
  }
  if (p.scroll && p.scroll->dragging()) p.scroll->endDrag();
  // Done wherever the release lands, or the button would stay pressed after sliding off it.
  releaseButton(p);
  if (!p.receiver) return;
  GameObject* hit = raycast(pixel);
  if (!hit) return;
  // The click counts if the receiver is the released object or one of its parents, so press and
  // release may fall on different children of one button.
  for (Transform* t = &hit->transform(); t; t = t->parent()) {
    if (&t->gameObject() == p.receiver.get()) {
      click(*p.receiver);
      return;
    }
    if (receivesClicks(t->gameObject())) return;  // released on another receiver
  }
}

// Clears the handle, so a press that became a drag is not counted down again when the pointer goes
// up.
void UISystem::releaseButton(Pointer& p) {
  if (Button* b = p.button.get()) b->presses_ = std::max(0, b->presses_ - 1);
  p.button.reset();
}

void UISystem::driveWidgets() {
  const Input& in = engine_.system<Input>();
  // Two keys for one direction still give 1, and opposite directions cancel: Left with D gives 1 -
  // 1 = 0.
  auto key = [&](Key a, Key b) { return in.keyHeld(a) || in.keyHeld(b) ? 1.0f : 0.0f; };
  Vec2 keys(key(Key::Right, Key::D) - key(Key::Left, Key::A), key(Key::Up, Key::W) - key(Key::Down, Key::S));
  float dt = engine_.time().unscaledDeltaTime();
  // By kind rather than object by object: no widget's step reads what another kind's writes. Within a
  // kind the hierarchy order stays (two buttons may tint one graphic; the later one shows).
  for (Canvas* c : rootCanvases()) {
    // Asked for again because event handlers may have changed the hierarchy since layout().
    const Plan& plan = planFor(*c);
    for (const Ref<Joystick>& j : plan.joysticks)
      if (j->isActiveAndEnabled() && j->keyboard && !j->held()) j->setKeys(keys);
    for (const Ref<ScrollRect>& s : plan.scrolls)
      if (s->isActiveAndEnabled()) s->tick(dt);
    // Enabled or not, as long as the object is shown.
    for (const Ref<Button>& b : plan.buttons)
      if (b->gameObject().activeInHierarchy()) b->refreshTint();
  }
}

void UISystem::renderOverlay() {
  Screen& screen = engine_.system<Screen>();
  if (!screen.hasGpu() || GlContext::current() == 0) return;
  if (const Window* w = engine_.findSystem<Window>(); w && !w->drawing()) return;
  if (renderer_ && renderer_->context() != GlContext::current()) {
    // A new context (the window was reopened): the old objects died with the old one.
    renderer_->abandon();
    renderer_.reset();
  }
  if (!renderer_) renderer_ = std::make_unique<UIRenderer>();
  // A renderer whose shader failed is kept, so the build is not tried again each frame in the same
  // context.
  if (!renderer_->ok()) return;
  // Repeated because objects may have moved since input().
  layout();
  renderer_->begin(screen.width(), screen.height());
  for (const Visit& v : walk()) {
    for (Graphic* g : v.object->getComponents<Graphic>()) {
      if (!g->isActiveAndEnabled()) continue;
      // Comes before glyphTexture(), so glyphs the mesh adds to the atlas are in the upload.
      auto triangles = g->buildMesh();
      unsigned texture = 0;
      if (dynamic_cast<Text*>(g))
        texture = renderer_->glyphTexture(fonts());
      else if (Texture2D* t = g->texture())
        texture = t->nativeHandle();
      renderer_->draw(triangles, g->rectTransform().localToScreenMatrix(), g->tint(), texture, v.clip);
    }
  }
  renderer_->end();
  // Read after end(), which sends the last batch and counts it.
  drawCalls_ = renderer_->drawCalls();
}

void UISystem::shutdown() {
  if (!renderer_) return;
  // Deleting is right only in the context that made the objects; elsewhere the names are forgotten
  // first, and the destructor finds nothing to delete.
  if (renderer_->context() != GlContext::current()) renderer_->abandon();
  renderer_.reset();
}

}  // namespace engine
