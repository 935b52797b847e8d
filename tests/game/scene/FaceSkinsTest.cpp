/*
 * Builds the whole set of face skins once and walks it in a single pass, checking each bitmap's
 * size, its clear corners and its share of solid pixels.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/render/Bitmap.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "game/scene/FaceSkins.h"

TEST(FaceSkins, TwentyOrMoreDistinctFacesOnTransparentBackgrounds) {
  auto skins = game::FaceSkins::build();
  ASSERT_GE(skins.size(), 20u);
  EXPECT_EQ(static_cast<int>(skins.size()), game::FaceSkins::count());
  std::set<std::vector<std::uint8_t>> seen;
  for (std::size_t i = 0; i < skins.size(); ++i) {
    SCOPED_TRACE("skin " + std::to_string(i));
    const engine::Bitmap& px = skins[i]->texture()->bitmap();
    ASSERT_EQ(px.width, game::FaceSkins::kSize);
    ASSERT_EQ(px.height, game::FaceSkins::kSize);
    // The corners show the cube through the face; the features are solid.
    for (auto [x, y] :
         {std::pair{0, 0}, {px.width - 1, 0}, {0, px.height - 1}, {px.width - 1, px.height - 1}})
      EXPECT_EQ(px.pixel(x, y).a, 0.0f);
    int solid = 0;
    // The bounds scale with the skin's area: a 64 by 64 skin would need 41 to 2047 solid pixels.
    for (int y = 0; y < px.height; ++y)
      for (int x = 0; x < px.width; ++x) solid += px.pixel(x, y).a > 0.9f ? 1 : 0;
    EXPECT_GT(solid, px.width * px.height / 100);  // readable features, not a speck
    EXPECT_LT(solid, px.width * px.height / 2);
    // The set compares whole pixel buffers, so two identical skins collapse into one entry and the
    // final count falls short.
    seen.insert(px.rgba);
  }
  EXPECT_EQ(seen.size(), skins.size());
}
