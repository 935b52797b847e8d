/*
 * Builds an Image's triangle list directly with buildMesh, without rendering a frame, and checks
 * the bounds of its vertices. The tests get a plain sprite of a chosen pixel size from a shared
 * helper, change the image's settings, then measure the mesh in units from the rectangle's centre.
 */
#include <gtest/gtest.h>

#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiFixture.h"

using engine::Bitmap;
using engine::Image;
using engine::Sprite;
using engine::Texture2D;
using engine::UIVertex;
using engine::Vec2;
using testing_support::UiFixture;

namespace {

Image& spriteImage(UiFixture& fx, Vec2 rectSize, int w, int h) {
  auto& img = fx.rect("Image", rectSize).gameObject().addComponent<Image>();
  img.sprite = Sprite::create(Texture2D::create(Bitmap(w, h, {1, 1, 1, 1})));
  return img;
}

TEST(UiImage, SlicedKeepsItsBorderAndStretchesTheMiddle) {
  UiFixture fx;
  Image& img = spriteImage(fx, {200, 100}, 40, 40);
  img.type = Image::Type::Sliced;
  img.sliceBorder = {10, 10, 10, 10};
  auto mesh = img.buildMesh();
  // Nine cells of two triangles each, with no shared vertices: 54 in all.
  ASSERT_EQ(mesh.size(), 9u * 6u);
  // The first cell is the lower-left corner: 10 x 10 units showing the sprite's first 10 pixels.
  Vec2 lo(1e9f), hi(-1e9f), uvHi(-1e9f);
  for (int i = 0; i < 6; ++i) {
    lo = glm::min(lo, Vec2(mesh[i].position));
    hi = glm::max(hi, Vec2(mesh[i].position));
    uvHi = glm::max(uvHi, mesh[i].uv0);
  }
  EXPECT_EQ(lo, Vec2(-100, -50));
  EXPECT_EQ(hi, Vec2(-90, -40));
  // The 10 border pixels of a 40-pixel sprite end at 10 / 40 = 0.25.
  EXPECT_FLOAT_EQ(uvHi.x, 0.25f);
  EXPECT_FLOAT_EQ(uvHi.y, 0.25f);

  // Borders wider than the rectangle shrink so the two sides meet in the middle.
  img.rectTransform().sizeDelta = {10, 10};
  auto small = img.buildMesh();
  for (const UIVertex& v : small) {
    // Borders of 10 + 10 on a side of 10 leave 5 each, which is also the half size.
    EXPECT_LE(std::abs(v.position.x), 5.0f);
    EXPECT_LE(std::abs(v.position.y), 5.0f);
  }
}

TEST(UiImage, PreserveAspectFitsTheSpriteInsideTheRect) {
  UiFixture fx;
  Image& img = spriteImage(fx, {200, 200}, 100, 50);
  img.preserveAspect = true;
  Vec2 lo(1e9f), hi(-1e9f);
  for (const UIVertex& v : img.buildMesh()) {
    lo = glm::min(lo, Vec2(v.position));
    hi = glm::max(hi, Vec2(v.position));
  }
  // The scale is min(200 / 100, 200 / 50) = 2, so the sprite becomes 200 x 100, centred.
  EXPECT_EQ(lo, Vec2(-100, -50));
  EXPECT_EQ(hi, Vec2(100, 50));
  img.setNativeSize();
  EXPECT_EQ(img.rectTransform().size(), Vec2(100, 50));
}

}  // namespace
