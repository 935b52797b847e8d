#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/Material.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

using namespace engine;
using testing_support::GpuScene;

namespace {

const Color kBackground{0.1f, 0.1f, 0.3f, 1.0f};

bool near(Color a, Color b, float tolerance = 0.06f) {
  return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance &&
         std::abs(a.b - b.b) < tolerance;
}

/// A test canvas over a camera's plain background: a rounded button with a label, a square image, a
/// disc, a four-colour sprite and a clipped strip, each where a test can find it in canvas units.
struct CanvasScene : GpuScene {
  explicit CanvasScene(std::string device) : GpuScene(std::move(device)) {
    renderer();
    camera({0, 0, -10}, {0, 0, 0}, {.backgroundColor = kBackground});
    // A grey cube behind the middle of the canvas: the UI must cover it.
    cube({0, 0, 0}, Material::create({.color = {0.5f, 0.5f, 0.5f, 1}, .unlit = true}), Vec3(3.0f));
    auto& c = object("Canvas");
    canvas = &c.addComponent<Canvas>();
    root = &c;
  }

  RectTransform& rect(const char* name, Vec2 size, Vec2 at, GameObject* parent = nullptr) {
    auto& o = object(name, &(parent ? parent : root)->transform());
    auto& rt = o.addComponent<RectTransform>();
    rt.sizeDelta = size;
    rt.setAnchoredPosition(at);
    return rt;
  }
  Image& image(const char* name, Vec2 size, Vec2 at, Color color, GameObject* parent = nullptr) {
    auto& img = rect(name, size, at, parent).gameObject().addComponent<Image>();
    img.color = color;
    return img;
  }

  /// A canvas point (units from the centre) in screen pixels.
  Color at(const Bitmap& b, Vec2 canvasPoint) const {
    Vec2 px = Vec2(float(b.width), float(b.height)) * 0.5f + canvasPoint * canvas->scaleFactor();
    return b.pixel(int(px.x), int(px.y));
  }

  Canvas* canvas = nullptr;
  GameObject* root = nullptr;
};

void saveWhenAsked(const Bitmap& image, const std::string& name) {
  // CUBESWARM_SHOT_DIR=/some/dir keeps the frames to look at; tests never need them.
  if (const char* dir = std::getenv("CUBESWARM_SHOT_DIR"); dir && *dir)
    image.savePng(std::filesystem::path(dir) / (name + ".png"));
}

class UiDraw : public ::testing::TestWithParam<const char*> {};

TEST_P(UiDraw, DrawsGraphicsInHierarchyOrderOverTheScene) {
  CanvasScene fx(GetParam());
  SKIP_WITHOUT_GPU(fx);

  // The button: an orange rounded face and a white label, both children of the button object.
  auto& button = fx.rect("Start", {600, 170}, {0, -500});
  button.gameObject().addComponent<Button>();
  auto& face = fx.image("Face", {600, 170}, {0, 0}, {0.9f, 0.45f, 0.1f, 1}, &button.gameObject());
  face.cornerRadius = 85;
  auto& label = fx.rect("Label", {600, 170}, {0, 0}, &button.gameObject()).gameObject().addComponent<Text>();
  label.setText("START");
  label.fontSize = 90;

  fx.image("Square", {200, 200}, {-300, 300}, {1, 0, 0, 1});
  fx.image("OnTop", {100, 100}, {-300, 300}, {0, 1, 0, 1});  // later sibling covers the square's centre
  auto& disc = fx.image("Disc", {200, 200}, {300, 300}, {1, 1, 0, 1});
  disc.cornerRadius = 100;
  auto& hidden = fx.image("Hidden", {200, 200}, {0, 0}, {1, 0, 1, 1});
  hidden.gameObject().setActive(false);

  // A 2 x 2 sprite: bottom row red, green; top row blue, white.
  Bitmap pixels(2, 2);
  pixels.setPixel(0, 0, {1, 0, 0, 1});
  pixels.setPixel(1, 0, {0, 1, 0, 1});
  pixels.setPixel(0, 1, {0, 0, 1, 1});
  pixels.setPixel(1, 1, {1, 1, 1, 1});
  auto& quad = fx.image("Sprite", {200, 200}, {0, 0}, {1, 1, 1, 1});
  quad.sprite = Sprite::create(Texture2D::create(pixels, {.filter = FilterMode::Nearest}));

  // A strip whose second cell lies outside its 300-unit window.
  auto& view = fx.rect("Scroll", {300, 150}, {0, -200});
  auto& scroll = view.gameObject().addComponent<ScrollRect>();
  auto& content = fx.rect("Content", {600, 150}, {0, 0}, &view.gameObject());
  scroll.content = &content;
  scroll.setHorizontalNormalizedPosition(0);
  fx.image("Inside", {150, 150}, {-225, 0}, {0, 1, 1, 1}, &content.gameObject());
  fx.image("Outside", {150, 150}, {225, 0}, {1, 0, 1, 1}, &content.gameObject());

  Bitmap frame = fx.render();
  saveWhenAsked(frame, std::string("ui-") + GetParam());

  EXPECT_TRUE(near(fx.at(frame, {-300 + 80, 300 + 80}), {1, 0, 0, 1}));
  EXPECT_TRUE(near(fx.at(frame, {-300, 300}), {0, 1, 0, 1}));
  EXPECT_TRUE(near(fx.at(frame, {300, 300}), {1, 1, 0, 1}));
  EXPECT_TRUE(near(fx.at(frame, {300 + 92, 300 + 92}), kBackground));  // outside the disc's curve
  EXPECT_TRUE(near(fx.at(frame, {-50, -50}), {1, 0, 0, 1}));           // sprite rows from the bottom
  EXPECT_TRUE(near(fx.at(frame, {50, -50}), {0, 1, 0, 1}));
  EXPECT_TRUE(near(fx.at(frame, {-50, 50}), {0, 0, 1, 1}));
  EXPECT_TRUE(near(fx.at(frame, {50, 50}), {1, 1, 1, 1}));
  EXPECT_TRUE(near(fx.at(frame, {-100, -200}), {0, 1, 1, 1}));
  EXPECT_TRUE(
      near(fx.at(frame, {200, -200}), {0.5f, 0.5f, 0.5f, 1}));  // clipped by the window: the cube shows
  EXPECT_TRUE(near(fx.at(frame, {-280, -500}), {0.9f, 0.45f, 0.1f, 1}));
  EXPECT_TRUE(near(fx.at(frame, {-300 + 8, -500 + 80}), kBackground));  // the rounded corner
  int white = 0;
  for (int x = -200; x <= 200; x += 2) white += near(fx.at(frame, {float(x), -500}), {1, 1, 1, 1}, 0.1f);
  EXPECT_GT(white, 15);  // the label's strokes cross the middle of the button
}

INSTANTIATE_TEST_SUITE_P(UiProfiles, UiDraw, ::testing::Values("phone", "tablet"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
