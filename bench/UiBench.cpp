#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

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
