/*
 * Checks how a MeshEffect takes part in the buildMesh of an Image on the same object. The image
 * makes its triangles, passes them through the enabled effects in component order and returns what
 * is left. The test effect doubles the list and records its input, so the sizes show which effects
 * ran and in what order.
 */
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "engine/ui/MeshEffect.h"
#include "engine/ui/UiFixture.h"

using engine::Image;
using engine::MeshEffect;
using engine::UIVertex;
using engine::Vec2;
using engine::Vec3;
using testing_support::UiFixture;

namespace {

/// Puts a shifted, darkened copy of every triangle underneath, and remembers what it was given.
struct ShadowCopy : MeshEffect {
  explicit ShadowCopy(Vec2 shift) : shift(shift) {}
  void modifyMesh(std::vector<UIVertex>& triangles) override {
    seen = triangles;
    std::vector<UIVertex> out;
    for (UIVertex v : triangles) {
      v.position += Vec3(shift, 0);
      v.color = {0, 0, 0, 128};
      out.push_back(v);
    }
    // The originals go last because later triangles are drawn over earlier ones.
    out.insert(out.end(), triangles.begin(), triangles.end());
    triangles = std::move(out);
  }
  Vec2 shift;
  std::vector<UIVertex> seen;
};

TEST(UiMeshEffect, SeesTheGraphicsTrianglesAndRewritesThem) {
  UiFixture fx;
  auto& rt = fx.rect("Badge", {200, 100});
  auto& image = rt.gameObject().addComponent<Image>();
  image.color = {1, 0, 0, 1};
  auto& effect = rt.gameObject().addComponent<ShadowCopy>(Vec2(4, -4));

  auto mesh = image.buildMesh();
  // A plain image is one quad of two triangles, with corners at half of 200 x 100 from the centre.
  ASSERT_EQ(effect.seen.size(), 6u);
  for (const UIVertex& v : effect.seen) {
    EXPECT_EQ(std::abs(v.position.x), 100.0f);
    EXPECT_EQ(std::abs(v.position.y), 50.0f);
    EXPECT_EQ(v.color, (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
  }
  ASSERT_EQ(mesh.size(), 12u);
  EXPECT_EQ(mesh[0].position, effect.seen[0].position + Vec3(4, -4, 0));
  EXPECT_EQ(mesh[0].color[3], 128);
  // The copy keeps its shape data, so it is drawn as the same rounded box, only shifted.
  EXPECT_EQ(mesh[0].uv1, effect.seen[0].uv1);
  // The first original follows the six shifted copies.
  EXPECT_EQ(mesh[6].position, effect.seen[0].position);
}

TEST(UiMeshEffect, EffectsRunInComponentOrderAndDisabledOnesAreSkipped) {
  UiFixture fx;
  auto& rt = fx.rect("Title", {100, 100});
  auto& image = rt.gameObject().addComponent<Image>();
  auto& first = rt.gameObject().addComponent<ShadowCopy>(Vec2(1, 0));
  auto& second = rt.gameObject().addComponent<ShadowCopy>(Vec2(0, 1));
  // Each effect doubles the list, 6 to 12 to 24, so the second one is given 12.
  EXPECT_EQ(image.buildMesh().size(), 24u);
  EXPECT_EQ(second.seen.size(), 12u);

  first.setEnabled(false);
  EXPECT_EQ(image.buildMesh().size(), 12u);
  EXPECT_EQ(second.seen.size(), 6u);
}

}  // namespace
