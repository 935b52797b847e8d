/*
 * Checks when a painted texture runs its painter: reading the size or asking for a GPU handle
 * without a context must not run it, while the first bitmap() call does, and new pixels replace it
 * altogether.
 */
#include <gtest/gtest.h>

#include "engine/render/Bitmap.h"
#include "engine/render/Texture2D.h"

using engine::Bitmap;
using engine::Color;
using engine::Texture2D;

TEST(Texture2D, APaintedTextureKnowsItsSizeAndIsPaintedOnceOnTheFirstLook) {
  int paints = 0;
  auto tex = Texture2D::painted(3, 2, [&paints] {
    ++paints;
    Bitmap image(3, 2);
    image.setPixel(2, 1, {0, 0, 1, 1});
    return image;
  });
  EXPECT_EQ(tex->width(), 3);
  EXPECT_EQ(tex->height(), 2);
  EXPECT_EQ(paints, 0);
  // Without a GPU context there is no copy to make, and nothing is painted for it.
  EXPECT_EQ(tex->nativeHandle(), 0u);
  EXPECT_EQ(paints, 0);

  // Both reads share one painted bitmap, so the second leaves the count at 1.
  EXPECT_EQ(tex->bitmap().pixel(2, 1), (Color{0, 0, 1, 1}));
  EXPECT_EQ(tex->bitmap().width, 3);
  EXPECT_EQ(paints, 1);
}

TEST(Texture2D, NewPixelsReplaceAPainterThatNeverRan) {
  int paints = 0;
  auto tex = Texture2D::painted(4, 4, [&paints] {
    ++paints;
    return Bitmap(4, 4);
  });
  tex->setPixels(Bitmap(1, 2, {1, 0, 0, 1}));
  EXPECT_EQ(tex->width(), 1);
  EXPECT_EQ(tex->height(), 2);
  EXPECT_EQ(tex->bitmap().pixel(0, 1), (Color{1, 0, 0, 1}));
  EXPECT_EQ(paints, 0);
}
