#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "engine/timing/StreamSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/match/ActorManager.h"
#include "game/panels/TargetCursorCtrl.h"
#include "game/scene/GameScene.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

RectTransform& uiObject(Engine& e, Transform& parent, Vec2 size, Vec2 position) {
  auto& o = e.createObject("ui", &parent);
  auto& rt = o.addComponent<RectTransform>();
  rt.sizeDelta = size;
  rt.setAnchoredPosition(position);
  return rt;
}

/// A HUD the size of the game's: seven scoreboard rows (frame, name, count), a countdown, a kill
/// counter, twelve panel buttons with labels, and a joystick.
void buildHud(Engine& e) {
  auto& canvas = e.createObject("Canvas");
  canvas.addComponent<Canvas>();
  Transform& root = canvas.transform();
  for (int i = 0; i < 7; ++i) {
    auto& row = uiObject(e, root, {360, 70}, {340, 900.0f - 80.0f * float(i)});
    row.gameObject().addComponent<Image>().cornerRadius = 20;
    uiObject(e, row.transform(), {250, 60}, {-50, 0})
        .gameObject()
        .addComponent<Text>()
        .setText("Enemy" + std::to_string(i));
    uiObject(e, row.transform(), {100, 60}, {120, 0})
        .gameObject()
        .addComponent<Text>()
        .setText(std::to_string(40 + i));
  }
  uiObject(e, root, {400, 160}, {0, 860}).gameObject().addComponent<Text>().setText("<size=80>0:</size>59");
  uiObject(e, root, {300, 100}, {-380, 860}).gameObject().addComponent<Text>().setText("x 3");
  for (int i = 0; i < 12; ++i) {
    auto& b =
        uiObject(e, root, {300, 130}, {float(i % 3) * 320.0f - 320.0f, -200.0f - 150.0f * float(i / 3)});
    b.gameObject().addComponent<Image>().cornerRadius = 60;
    b.gameObject().addComponent<Button>();
    uiObject(e, b.transform(), {300, 130}, {0, 0}).gameObject().addComponent<Text>().setText("BUTTON");
  }
  auto& stick = uiObject(e, root, {1080, 900}, {0, -500});
  stick.gameObject().addComponent<Joystick>();
}

}  // namespace

// One headless frame of the HUD while a finger drags the joystick: layout, hit tests, joystick.
static void UiHudFrameWithDrag(benchmark::State& state) {
  Engine e(EngineSettings{.seed = 1, .dataDir = {}, .headless = true});
  buildHud(e);
  Input& input = e.system<Input>();
  input.pointerDown(1, {540, 300});
  e.frame(1.0f / 60.0f);
  float t = 0.0f;
  for (auto _ : state) {
    t += 0.1f;
    input.pointerMove(1, {540.0f + 100.0f * std::cos(t), 300.0f + 100.0f * std::sin(t)});
    e.frame(1.0f / 60.0f);
  }
}
BENCHMARK(UiHudFrameWithDrag);

// A tap on a button: two hit tests against the whole HUD and the click.
static void UiHudTap(benchmark::State& state) {
  Engine e(EngineSettings{.seed = 1, .dataDir = {}, .headless = true});
  buildHud(e);
  Input& input = e.system<Input>();
  for (auto _ : state) {
    input.pointerDown(0, {540 + 320, 960 + 200});
    input.pointerUp(0, {540 + 320, 960 + 200});
    e.frame(1.0f / 60.0f);
  }
}
BENCHMARK(UiHudTap);

// Rebuilding every graphic's triangles, as each drawn frame does.
static void UiHudBuildMeshes(benchmark::State& state) {
  Engine e(EngineSettings{.seed = 1, .dataDir = {}, .headless = true});
  buildHud(e);
  e.frame(1.0f / 60.0f);
  auto graphics = e.system<UISystem>().drawOrder();
  for (auto _ : state) {
    std::size_t vertices = 0;
    for (Graphic* g : graphics) vertices += g->buildMesh().size();
    benchmark::DoNotOptimize(vertices);
  }
}
BENCHMARK(UiHudBuildMeshes);

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFinger = 7;

// The scene "Main" a few frames into a match at the default size, with a thumb on the stick: the
// canvas the UI system goes through every frame of a match (about 50 objects shown of 400).
struct MatchHud {
  testing_support::TempDir dir;
  Engine engine{EngineSettings{.seed = 1, .dataDir = dir.path(), .headless = true}};
  game::ActorManager* am = nullptr;
  Input& input = engine.system<Input>();
  UISystem& ui = engine.system<UISystem>();
  Vec2 thumb{0.0f};
  float angle = 0.0f;

  MatchHud() {
    game::registerGameScene();
    engine.loadScene("Main");
    engine.frame(kFrame);
    am = game::ActorManager::Instance.get();
    am->startGame();
    for (int i = 0; i < 3; ++i) engine.frame(kFrame);
    Rect area = stickRect().screenRect();
    thumb = {area.x + area.width * 0.5f, area.y + area.height * 0.4f};
    input.pointerDown(kFinger, thumb);
    engine.frame(kFrame);
  }

  RectTransform& stickRect() const { return RectTransform::of(am->joystick->gameObject()); }
  GameObject& canvas() const { return stickRect().canvas()->gameObject(); }

  // The next frame's move of the thumb, as the bot's steering makes it.
  void moveThumb() {
    angle += 0.05f;
    input.pointerMove(kFinger, thumb + 120.0f * Vec2(std::cos(angle), std::sin(angle)));
  }
};

// The hierarchy walk the input phase made before it kept plans: every shown object asked for its
// rectangle and its widgets, each rectangle worked out in its parent's.
void plainWalk(GameObject& o, const Rect& parent, std::size_t& found) {
  if (!o.activeInHierarchy()) return;
  Rect own{};
  if (auto* rt = o.getComponent<RectTransform>()) {
    Vec2 size = Vec2(parent.width, parent.height) * (rt->anchorMax - rt->anchorMin) + rt->sizeDelta;
    own = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
  }
  if (o.getComponent<Joystick>()) ++found;
  if (o.getComponent<ScrollRect>()) ++found;
  found += o.getComponents<Button>().size();
  Transform& t = o.transform();
  for (int i = 0; i < t.childCount(); ++i) plainWalk(t.getChild(i).gameObject(), own, found);
}

// A rectangle the way rect() found it before it kept its links: a component search at every step
// up to the canvas.
Rect plainRect(const GameObject& o) {
  auto* rt = o.getComponent<RectTransform>();
  if (!rt) return {};
  if (auto* c = o.getComponent<Canvas>(); c && c->isRootCanvas()) {
    Vec2 s = c->size();
    return {-0.5f * s.x, -0.5f * s.y, s.x, s.y};
  }
  Transform* parent = o.transform().parent();
  Rect p = parent ? plainRect(parent->gameObject()) : Rect{};
  Vec2 size = Vec2(p.width, p.height) * (rt->anchorMax - rt->anchorMin) + rt->sizeDelta;
  return {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
}

}  // namespace

// The UI system's input phase in a match: layout, the thumb's move on the stick, the widgets' step.
static void UiMatchInput(benchmark::State& state) {
  MatchHud hud;
  for (auto _ : state) {
    hud.moveThumb();
    hud.input.input();
    hud.ui.input();
  }
}
BENCHMARK(UiMatchInput);

// Baseline: the plain walk of the same canvas, without moving anything or handling the thumb.
static void UiMatchPlainWalk(benchmark::State& state) {
  MatchHud hud;
  GameObject& canvas = hud.canvas();
  for (auto _ : state) {
    std::size_t found = 0;
    plainWalk(canvas, plainRect(canvas), found);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(UiMatchPlainWalk);

// The rectangle queries a match frame makes outside the input phase: the bot's look at the stick,
// and an arrow of the off-screen cursors (on their nested canvas) placed and read back.
static void UiMatchRectQueries(benchmark::State& state) {
  MatchHud hud;
  RectTransform& stick = hud.stickRect();
  RectTransform& arrow = hud.am->targetCursor->cursor[0]->rectTransform();
  float x = 0.0f;
  for (auto _ : state) {
    x = x > 200.0f ? 0.0f : x + 1.0f;
    benchmark::DoNotOptimize(stick.screenRect());
    arrow.setAnchoredPosition({x, 100.0f});
    benchmark::DoNotOptimize(arrow.anchoredPosition());
    benchmark::DoNotOptimize(arrow.rect());
  }
}
BENCHMARK(UiMatchRectQueries);

// What the off-screen arrows ask each frame to keep clear of the header and the banners: each
// keep-out rectangle's screen bounds, brought into the arrows' own canvas.
static void UiMatchKeepOutQueries(benchmark::State& state) {
  MatchHud hud;
  game::TargetCursorCtrl& cursors = *hud.am->targetCursor;
  // The arrows hang right under the object that places them.
  RectTransform& space = RectTransform::of(cursors.gameObject());
  for (auto _ : state) {
    for (const auto& r : cursors.keepOut) {
      if (!r || !r->gameObject().activeInHierarchy()) continue;
      Rect s = r->screenRect();
      benchmark::DoNotOptimize(space.screenToLocal({s.x, s.y}));
      benchmark::DoNotOptimize(space.screenToLocal({s.x + s.width, s.y + s.height}));
    }
  }
}
BENCHMARK(UiMatchKeepOutQueries);

// Three rectangles: the stick's, and an arrow's twice (under the nested canvas of the cursors).
static void UiMatchRects(benchmark::State& state) {
  MatchHud hud;
  RectTransform& stick = hud.stickRect();
  RectTransform& arrow = hud.am->targetCursor->cursor[0]->rectTransform();
  for (auto _ : state) {
    benchmark::DoNotOptimize(stick.rect());
    benchmark::DoNotOptimize(arrow.rect());
    benchmark::DoNotOptimize(arrow.rect());
  }
}
BENCHMARK(UiMatchRects);

// Baseline: the same three rectangles by the plain climb (a component search at every step).
static void UiMatchPlainRects(benchmark::State& state) {
  MatchHud hud;
  GameObject& stick = hud.am->joystick->gameObject();
  GameObject& arrow = hud.am->targetCursor->cursor[0]->gameObject();
  for (auto _ : state) {
    benchmark::DoNotOptimize(plainRect(stick));
    benchmark::DoNotOptimize(plainRect(arrow));
    benchmark::DoNotOptimize(plainRect(arrow));
  }
}
BENCHMARK(UiMatchPlainRects);

namespace {

// The frame streams of a match two seconds in, the screen-edge arrows following the enemy masters
// among them; time stands still, so no interval timer fires.
void matchFrameStreams(benchmark::State& state, bool cursors) {
  MatchHud hud;
  for (int i = 0; i < 120; ++i) hud.engine.frame(kFrame);
  game::TargetCursorCtrl& ctrl = *hud.am->targetCursor;
  std::size_t shown = 0;
  for (const auto& c : ctrl.cursor) shown += c && c->isActiveAndEnabled() ? 1 : 0;
  state.counters["arrows_shown"] = double(shown);
  if (!cursors) ctrl.initTarget();
  StreamSystem& streams = hud.engine.system<StreamSystem>();
  for (auto _ : state) streams.afterUpdate();
}

}  // namespace

static void UiMatchFrameStreams(benchmark::State& state) {
  matchFrameStreams(state, true);
}
BENCHMARK(UiMatchFrameStreams);

// Baseline: the same streams with the arrows idle.
static void UiMatchFrameStreamsArrowsIdle(benchmark::State& state) {
  matchFrameStreams(state, false);
}
BENCHMARK(UiMatchFrameStreamsArrowsIdle);
