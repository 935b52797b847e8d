/*
 * Checks images in memory, on disk and as textures. Bitmaps are written to and read back from a
 * temporary directory, failed reads and writes are watched through a log capture, and sprites are
 * checked by the share of the texture their pixel rectangle covers.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "support/TempDir.h"

using namespace engine;

TEST(Bitmap, PngRoundTripKeepsPixelsAndTheirBottomUpOrder) {
  testing_support::TempDir dir;
  Bitmap image(3, 2, {0, 0, 0, 1});
  image.setPixel(0, 0, {1, 0, 0, 1});     // bottom-left
  image.setPixel(2, 1, {0, 1, 0, 0.5f});  // top-right, half transparent
  auto file = dir.path() / "shot.png";
  ASSERT_TRUE(image.savePng(file));

  // PNG rows run top first: the file's first bytes after decoding are the top row.
  Bitmap back = Bitmap::loadPng(file);
  ASSERT_EQ(back.width, 3);
  ASSERT_EQ(back.height, 2);
  EXPECT_EQ(back.rgba, image.rgba);
  EXPECT_EQ(back.pixel(0, 0), (Color{1, 0, 0, 1}));
}

TEST(Bitmap, UnreadableFilesAreLoggedAndGiveAUsableResult) {
  testing_support::TempDir dir;
  LogCapture log;
  EXPECT_TRUE(Bitmap::loadPng(dir.path() / "missing.png").empty());
  std::ofstream(dir.path() / "broken.png") << "not a png";
  auto tex = Texture2D::load(dir.path() / "broken.png");
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->width(), 2);
  EXPECT_EQ(tex->bitmap().pixel(0, 0), (Color{1, 0, 1, 1})) << "a magenta placeholder shows the fault";
  // One message comes from missing.png, read directly, and one from broken.png, read through
  // Texture2D::load, so both paths report the failure alike.
  EXPECT_EQ(log.count("loadPng: cannot read"), 2);
  EXPECT_FALSE(Bitmap(4, 4).savePng(dir.path() / "no-such-dir" / "x.png"));
  EXPECT_TRUE(log.contains("savePng: cannot write"));
}

TEST(Sprite, RectBecomesTextureCoordinatesAndDefaultsToTheWholeTexture) {
  auto tex = Texture2D::create(Bitmap(64, 32));
  Sprite whole(tex);
  EXPECT_EQ(whole.rect(), (Rect{0, 0, 64, 32}));
  EXPECT_EQ(whole.uvRect(), (Rect{0, 0, 1, 1}));
  Sprite part(tex, {16, 8, 32, 16});
  // 16/64 and 8/32 give 0.25 for the corner, 32/64 and 16/32 give 0.5 for the size.
  EXPECT_EQ(part.uvRect(), (Rect{0.25f, 0.25f, 0.5f, 0.5f}));
}
