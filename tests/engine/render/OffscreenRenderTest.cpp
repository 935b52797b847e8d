#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/platform/Screen.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TrailRenderer.h"

using namespace engine;
using testing_support::GpuScene;

namespace {

Color at(const Bitmap& image, Vec3 screenPoint) {
  return image.pixel(int(std::floor(screenPoint.x)), int(std::floor(screenPoint.y)));
}

bool reddish(Color c) {
  return c.r > 0.3f && c.g < 0.12f && c.b < 0.12f;
}
bool greyish(Color c) {
  return std::abs(c.r - c.g) < 0.05f && std::abs(c.g - c.b) < 0.08f && c.r > 0.15f;
}

/// A red cube on a grey floor, seen from behind and above.
struct CubeOnFloor : GpuScene {
  std::shared_ptr<Material> red = Material::create({.color = {0.9f, 0.05f, 0.05f, 1}});
  Camera& cam = camera({0, 4, -6}, {0, 0.5f, 0}, {.backgroundColor = {0, 0, 0.3f, 1}});
  MeshRenderer& floor = cube({0, -0.5f, 0}, Material::create({.color = {0.6f, 0.6f, 0.6f, 1}}), {20, 1, 20});
  MeshRenderer& box = cube({0, 0.5f, 0}, red);
};

}  // namespace

TEST(OffscreenRender, RedCubeOnGreyFloorLandsWhereTheCameraProjectsIt) {
  CubeOnFloor fx;
  SKIP_WITHOUT_GPU(fx);
  Bitmap image = fx.render();
  ASSERT_EQ(image.width, 1080);
  ASSERT_EQ(image.height, 1920);

  Vec3 centre = fx.cam.worldToScreenPoint({0, 0.5f, 0});
  EXPECT_TRUE(reddish(at(image, centre)));
  // Just outside the cube's silhouette, left and right, lies the floor.
  Vec3 left = fx.cam.worldToScreenPoint({-0.9f, 0.0f, -0.5f});
  Vec3 right = fx.cam.worldToScreenPoint({0.9f, 0.0f, -0.5f});
  EXPECT_TRUE(greyish(at(image, left)));
  EXPECT_TRUE(greyish(at(image, right)));
  // The cube's top front edge: red just below it on screen, floor far beyond the top.
  Vec3 topFront = fx.cam.worldToScreenPoint({0, 1.0f, -0.5f});
  EXPECT_TRUE(reddish(at(image, topFront - Vec3(0, 6, 0))));
  // The top row shows the camera's background beyond the floor.
  Color sky = image.pixel(540, 1919);
  EXPECT_NEAR(sky.b, 0.3f, 0.02f);
  EXPECT_LT(sky.r, 0.02f);

  // Count the red pixels: inside the box around the cube's projected corners, and only there.
  Vec3 lo(1e9f), hi(-1e9f);
  for (int corner = 0; corner < 8; ++corner) {
    Vec3 p = fx.cam.worldToScreenPoint(
        {corner & 1 ? 0.5f : -0.5f, corner & 2 ? 1.0f : 0.0f, corner & 4 ? 0.5f : -0.5f});
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  int redInside = 0, redOutside = 0;
  for (int y = 0; y < image.height; y += 4)
    for (int x = 0; x < image.width; x += 4) {
      if (!reddish(image.pixel(x, y))) continue;
      bool inside = x >= lo.x - 2 && x <= hi.x + 2 && y >= lo.y - 2 && y <= hi.y + 2;
      (inside ? redInside : redOutside)++;
    }
  EXPECT_GT(redInside, 100);
  EXPECT_EQ(redOutside, 0);
}

TEST(OffscreenRender, SunAndAmbientGiveTheThreeVisibleFacesDifferentShades) {
  GpuScene fx;
  SKIP_WITHOUT_GPU(fx);
  // The game's view: behind, above and a little to the side, so top, front and one side show.
  Camera& cam = fx.camera({3, 6, -6}, {0, 0, 0});
  fx.cube({0, 0, 0}, Material::create({.color = {0.8f, 0.8f, 0.8f, 1}}), Vec3(2.0f));
  Bitmap image = fx.render();
  float top = at(image, cam.worldToScreenPoint({0, 1, 0})).r;
  float front = at(image, cam.worldToScreenPoint({0, 0, -1})).r;
  float side = at(image, cam.worldToScreenPoint({1, 0, 0})).r;
  EXPECT_GT(top, front + 0.05f);
  EXPECT_GT(front, side + 0.05f);
  EXPECT_GT(side, 0.2f) << "ambient keeps the darkest face readable";
}

TEST(OffscreenRender, SingleSidedQuadShowsOnlyItsFront) {
  GpuScene fx;
  SKIP_WITHOUT_GPU(fx);
  auto& o = fx.object("quad");
  o.transform().setLocalScale(Vec3(4.0f));
  o.addComponent<MeshRenderer>(Mesh::quad(), Material::create({.color = {0, 1, 0, 1}, .unlit = true}));
  Camera& front = fx.camera({0, 0, 5}, {0, 0, 0});
  Bitmap seen = fx.render();
  EXPECT_EQ(at(seen, front.worldToScreenPoint({0, 0, 0})).g, 1.0f);

  front.gameObject().setActive(false);
  Camera& back = fx.camera({0, 0, -5}, {0, 0, 0});
  Bitmap behind = fx.render();
  EXPECT_LT(at(behind, back.worldToScreenPoint({0, 0, 0})).g, 0.5f);

  o.getComponent<MeshRenderer>()->material()->setDoubleSided(true);
  Bitmap both = fx.render();
  EXPECT_GT(at(both, back.worldToScreenPoint({0, 0, 0})).g, 0.9f);
}

TEST(OffscreenRender, ChangingASharedMaterialRecoloursEveryRendererUsingIt) {
  GpuScene fx;
  SKIP_WITHOUT_GPU(fx);
  Camera& cam = fx.camera({0, 0, -8}, {0, 0, 0});
  auto team = Material::create({.color = {1, 0, 0, 1}, .unlit = true});
  auto other = Material::create({.color = {1, 1, 1, 1}, .unlit = true});
  fx.cube({-1.5f, 0, 0}, team);
  fx.cube({1.5f, 0, 0}, team);
  fx.cube({0, 2, 0}, other);
  Vec3 a = cam.worldToScreenPoint({-1.5f, 0, -0.5f}), b = cam.worldToScreenPoint({1.5f, 0, -0.5f});
  Vec3 c = cam.worldToScreenPoint({0, 2, -0.5f});
  Bitmap before = fx.render();
  EXPECT_EQ(at(before, a), (Color{1, 0, 0, 1}));
  EXPECT_EQ(at(before, b), (Color{1, 0, 0, 1}));

  team->setColor({0, 0, 1, 1});
  Bitmap after = fx.render();
  EXPECT_EQ(at(after, a), (Color{0, 0, 1, 1}));
  EXPECT_EQ(at(after, b), (Color{0, 0, 1, 1}));
  EXPECT_EQ(at(after, c), (Color{1, 1, 1, 1}));
}

TEST(OffscreenRender, TexturesMapTheirFirstPixelToUvZeroAndTranslucencyBlends) {
  GpuScene fx;
  SKIP_WITHOUT_GPU(fx);
  Camera& cam = fx.camera({0, 0, 5}, {0, 0, 0});
  Bitmap pixels(2, 2);
  pixels.setPixel(0, 0, {1, 0, 0, 1});  // bottom-left
  pixels.setPixel(1, 0, {0, 1, 0, 1});
  pixels.setPixel(0, 1, {0, 0, 1, 1});
  pixels.setPixel(1, 1, {1, 1, 1, 1});
  auto tex = Texture2D::create(pixels, {.filter = FilterMode::Nearest});
  auto& quad = fx.object("quad");
  quad.transform().setLocalScale(Vec3(2.0f));
  quad.addComponent<MeshRenderer>(Mesh::quad(), Material::create({.mainTexture = tex, .unlit = true}));
  // Seen from +z the quad's +x runs to the left of the screen.
  Bitmap image = fx.render();
  EXPECT_EQ(at(image, cam.worldToScreenPoint({-0.5f, -0.5f, 0})), (Color{1, 0, 0, 1}));
  EXPECT_EQ(at(image, cam.worldToScreenPoint({0.5f, -0.5f, 0})), (Color{0, 1, 0, 1}));
  EXPECT_EQ(at(image, cam.worldToScreenPoint({-0.5f, 0.5f, 0})), (Color{0, 0, 1, 1}));
  Vec3 left = cam.worldToScreenPoint({-0.5f, -0.5f, 0}), right = cam.worldToScreenPoint({0.5f, -0.5f, 0});
  EXPECT_GT(left.x, right.x);

  // Half-transparent white in front of it mixes with what lies behind.
  auto& glass = fx.object("glass");
  glass.transform().setPosition({0, 0, 1});
  glass.transform().setLocalScale(Vec3(3.0f));
  glass.addComponent<MeshRenderer>(
      Mesh::quad(), Material::create({.color = {1, 1, 1, 0.5f}, .transparent = true, .unlit = true}));
  Color mixed = at(fx.render(), cam.worldToScreenPoint({-0.5f, -0.5f, 0}));
  EXPECT_NEAR(mixed.r, 1.0f, 0.02f);
  EXPECT_NEAR(mixed.g, 0.5f, 0.03f);
}

TEST(OffscreenRender, DeviceProfileSetsTheFrameAndTheSafeArea) {
  GpuScene fx("phone-tall");
  SKIP_WITHOUT_GPU(fx);
  const Screen& screen = fx.engine.system<Screen>();
  EXPECT_TRUE(screen.hasGpu());
  EXPECT_EQ(screen.device(), "phone-tall");
  EXPECT_EQ(screen.width(), 1080);
  EXPECT_EQ(screen.height(), 2340);
  EXPECT_EQ(screen.safeArea(), (Rect{0, 102, 1080, 2106}));
  fx.camera({0, 0, -5}, {0, 0, 0});
  Bitmap image = fx.render();
  EXPECT_EQ(image.width, 1080);
  EXPECT_EQ(image.height, 2340);
}

TEST(OffscreenRender, OverlayShowsTheFrameNumbersInsideTheSafeArea) {
  GpuScene fx("phone-tall");
  SKIP_WITHOUT_GPU(fx);
  fx.camera({0, 0, -5}, {0, 0, 0}, {.backgroundColor = {0, 0, 0, 1}});
  auto brightInTopLeft = [&](const Bitmap& image, int fromY, int toY) {
    int n = 0;
    for (int y = fromY; y < toY; ++y)
      for (int x = 0; x < 500; ++x) n += image.pixel(x, y).r > 0.9f ? 1 : 0;
    return n;
  };
  Bitmap off = fx.render();
  EXPECT_EQ(brightInTopLeft(off, 1500, 2340), 0);

  fx.renderer().setOverlayVisible(true);
  Bitmap on = fx.render();
  EXPECT_GT(brightInTopLeft(on, 1500, 2340 - 132), 200);
  EXPECT_EQ(brightInTopLeft(on, 2340 - 132, 2340), 0) << "nothing under the notch";
}

TEST(OffscreenRender, TrailDrawsAFadingRibbonAlongThePathThenNothing) {
  GpuScene fx;
  SKIP_WITHOUT_GPU(fx);
  Bitmap empty = fx.render();
  EXPECT_EQ(empty.pixel(540, 960), (Color{0, 0, 0, 1})) << "without a camera the frame is black";

  Camera& cam = fx.camera({0, 0, -10}, {0, 0, 0}, {.backgroundColor = {0, 0, 0, 1}});
  auto& mover = fx.object("sky mob");
  mover.transform().setPosition({-3, 0, 0});
  mover.addComponent<TrailRenderer>(TrailSettings{.time = 1.0f, .width = 0.6f, .color = {1, 1, 1, 1}});
  for (int i = 0; i <= 30; ++i) {
    mover.transform().setPosition({-3.0f + 0.2f * float(i), 0, 0});
    fx.frame();
  }
  Bitmap image = fx.window->readPixels();
  float nearHead = at(image, cam.worldToScreenPoint({2.5f, 0, 0})).r;
  float middle = at(image, cam.worldToScreenPoint({0, 0, 0})).r;
  float tail = at(image, cam.worldToScreenPoint({-2.8f, 0, 0})).r;
  EXPECT_GT(nearHead, middle);
  EXPECT_GT(middle, tail) << "older parts fade";
  EXPECT_GT(middle, 0.2f);
  EXPECT_EQ(at(image, cam.worldToScreenPoint({0, 1.5f, 0})).r, 0.0f) << "only along the path";

  fx.step(1.5);
  Bitmap later = fx.window->readPixels();
  EXPECT_EQ(at(later, cam.worldToScreenPoint({0, 0, 0})).r, 0.0f);
}

// Frames run with drawing off still move the trails and particles along, so the first frame drawn
// afterwards is the very picture of a run that drew every frame; the frames in between draw nothing.
TEST(OffscreenRender, FramesWithDrawingOffLeadToTheSamePicture) {
  struct Run : GpuScene {
    Run() {
      camera({0, 3, -10}, {0, 0, 0}, {.backgroundColor = {0.1f, 0.1f, 0.3f, 1}});
      mover.transform().setPosition({-3, 0, 0});
      mover.addComponent<MeshRenderer>(nullptr, Material::create({.color = {0.9f, 0.2f, 0.1f, 1}}));
      mover.addComponent<TrailRenderer>(TrailSettings{.time = 1.0f, .width = 0.6f, .color = {1, 1, 1, 1}});
      burst.transform().setPosition({1, 1, 0});
      burst.addComponent<ParticleSystem>(ParticleSettings{.burstCount = 30, .lifetime = 2.0f, .seed = 9});
      burst.addComponent<ParticleSystemRenderer>(
          ParticleRendererSettings{.material = Material::create({.color = {0.2f, 0.9f, 0.2f, 1}})});
    }
    Bitmap play(int framesOff) {
      window->setDrawing(false);
      for (int i = 0; i < 40; ++i) {
        if (i == 10) burst.getComponent<ParticleSystem>()->play();
        if (i == framesOff) window->setDrawing(true);
        mover.transform().setPosition({-3.0f + 0.15f * float(i), 0, 0});
        frame();
      }
      return window->readPixels();
    }
    GameObject& mover = object("mover");
    GameObject& burst = object("burst");
  };
  // One GL context at a time: each run has its window to itself.
  struct Result {
    Bitmap image;
    int instances, drawCalls;
  };
  auto run = [](int framesOff) -> std::optional<Result> {
    Run r;
    if (!r.ok) return std::nullopt;
    Bitmap image = r.play(framesOff);
    return Result{image, r.renderer().stats().instances, r.renderer().stats().drawCalls};
  };
  std::optional<Result> all = run(0);
  if (!all) GTEST_SKIP() << "no GL context can be made";
  std::optional<Result> last = run(39);
  ASSERT_TRUE(last);
  ASSERT_EQ(last->image.width, all->image.width);
  ASSERT_EQ(last->image.height, all->image.height);
  EXPECT_TRUE(last->image.rgba == all->image.rgba);
  // The trail, the cube and the burst are in the picture: it is not the background alone.
  int trail = 0, red = 0, green = 0;
  for (int y = 0; y < all->image.height; y += 3)
    for (int x = 0; x < all->image.width; x += 3) {
      Color c = all->image.pixel(x, y);
      trail += c.r > 0.5f && c.g > 0.5f && c.b > 0.5f;
      red += c.r > 0.5f && c.g < 0.3f;
      green += c.g > 0.6f && c.r < 0.4f;
    }
  EXPECT_GT(trail, 50);
  EXPECT_GT(red, 50);
  EXPECT_GT(green, 10);
  // Never drawn: the frame target holds none of it, though the frames were culled all the same.
  std::optional<Result> none = run(40);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->image.rgba == all->image.rgba);
  EXPECT_EQ(none->instances, all->instances);
  EXPECT_EQ(none->drawCalls, all->drawCalls);
  // The cube, the burst's cubes and the trail.
  EXPECT_EQ(all->drawCalls, 3);
}

// A draw scale grows only the picture, while the object's box, which culling and isVisible use, keeps
// its size.
TEST(OffscreenRender, DrawScaleGrowsThePictureButNotTheBox) {
  CubeOnFloor fx;
  SKIP_WITHOUT_GPU(fx);
  // Beside the cube's right face, low down: floor at its own size, inside it at 1.5 times.
  Vec3 beside = fx.cam.worldToScreenPoint({0.65f, 0.2f, -0.5f});
  EXPECT_TRUE(greyish(at(fx.render(), beside)));

  fx.box.setDrawScale(1.5f, {0, -0.5f, 0});
  Bitmap grown = fx.render();
  EXPECT_TRUE(reddish(at(grown, beside)));
  EXPECT_EQ(fx.box.bounds().extents, Vec3(0.5f));
  EXPECT_EQ(fx.box.transform().localScale(), Vec3(1.0f));

  fx.box.setDrawScale(1.0f);
  EXPECT_TRUE(greyish(at(fx.render(), beside)));
}
