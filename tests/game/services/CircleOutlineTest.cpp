/*
 * Feeds meshes to CircleOutline and checks the vertex list it leaves: one shifted, recoloured copy
 * of the graphic for each step round a circle, then the graphic itself, last so that it draws over
 * the copies. The parameterised suite calls ModifyMesh directly on one triangle and compares the
 * vertices field by field. The other tests go through Text::buildMesh with the outline on and off,
 * and try the limit on copies. Expected sizes follow one formula: plain vertices times the number
 * of copies plus one.
 */
#include "game/services/CircleOutline.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFixture.h"

using engine::UIVertex;
using engine::Vec2;
using engine::Vec3;
using game::CircleOutline;
using testing_support::UiFixture;

namespace {

using Rgba = std::array<std::uint8_t, 4>;

// One triangle whose corners differ in every field, so a copy that loses one shows.
std::vector<UIVertex> triangle(std::uint8_t alpha) {
  std::vector<UIVertex> t(3);
  // All three corners share a z of 3 rather than 0, so a copy that reset the depth while shifting
  // x and y would show.
  const Vec3 at[3] = {{0, 0, 3}, {10, 0, 3}, {0, 20, 3}};
  for (int i = 0; i < 3; ++i) {
    t[i].position = at[i];
    t[i].color = {200, 150, 100, alpha};
    t[i].uv0 = {0.1f * float(i), 0.5f};
    t[i].uv1 = {float(i), -float(i)};
    t[i].uv2 = {5, 7};
    t[i].tangent = {4, 0, 1, 1};
  }
  return t;
}

// Copy i of n is shifted by the distance times the cosine and sine of i x 360 / n degrees. With
// four copies at distance 2, copy 1 stands at 90 degrees, which gives (0, 2).
struct Block {
  float dx, dy;  // shift of this block's triangle from the graphic's
  Rgba color;
};

struct OutlineCase {
  const char* name;
  int number;
  float distance;
  engine::Color color;
  // When set, a copy's alpha is the effect's alpha scaled by the vertex's own alpha over 255; when
  // clear, the effect's alpha is used as it is. An opaque graphic gives the same result either
  // way.
  bool useGraphicAlpha;
  std::uint8_t graphicAlpha;
  std::vector<Block> blocks;  // in list order; the last is the unshifted graphic
};

// GoogleTest finds this through argument-dependent lookup and shows the case by name in its
// output; without it the struct would be printed as raw bytes.
void PrintTo(const OutlineCase& c, std::ostream* os) {
  *os << c.name;
}

// The triangle's own colour at the two alphas the table uses. The last block of each case must
// equal one of these, because the graphic keeps its colour whatever the effect's colour is.
const Rgba kGraphic128{200, 150, 100, 128};
const Rgba kGraphic255{200, 150, 100, 255};

class CircleOutlineVertices : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(CircleOutlineVertices, CopiesInAngleOrderThenTheGraphicOnTop) {
  const OutlineCase& c = GetParam();
  UiFixture fx;
  auto& outline = fx.rect("Label", {100, 100}).gameObject().addComponent<CircleOutline>();
  outline.m_nEffectNumber = c.number;
  outline.m_EffectDistance = c.distance;
  outline.m_EffectColor = c.color;
  outline.m_UseGraphicAlpha = c.useGraphicAlpha;

  // ModifyMesh rewrites the vector it is given, so a second copy is kept to compare against.
  std::vector<UIVertex> original = triangle(c.graphicAlpha);
  std::vector<UIVertex> mesh = original;
  outline.ModifyMesh(mesh);

  // This has to be an ASSERT: the loops below index the mesh by the expected number of blocks and
  // would read past the end of a shorter one.
  ASSERT_EQ(mesh.size(), 3 * c.blocks.size());
  for (std::size_t b = 0; b < c.blocks.size(); ++b) {
    for (std::size_t k = 0; k < 3; ++k) {
      SCOPED_TRACE("block " + std::to_string(b) + " vertex " + std::to_string(k));
      const UIVertex& v = mesh[3 * b + k];
      const UIVertex& o = original[k];
      // Positions get a tolerance because sine and cosine in floating point can miss zero slightly
      // at quarter turns. Fields that are merely carried over are compared exactly.
      EXPECT_NEAR(v.position.x, o.position.x + c.blocks[b].dx, 1e-5f);
      EXPECT_NEAR(v.position.y, o.position.y + c.blocks[b].dy, 1e-5f);
      EXPECT_EQ(v.position.z, 3.0f);
      EXPECT_EQ(v.color, c.blocks[b].color);
      EXPECT_EQ(v.uv0, o.uv0);
      EXPECT_EQ(v.uv1, o.uv1);
      EXPECT_EQ(v.uv2, o.uv2);
      EXPECT_EQ(v.tangent, o.tangent);
      EXPECT_EQ(v.normal, o.normal);
    }
  }
}

// Black at half alpha: 0.5 x 255 = 127.5 is cut down to 127, the alpha expected wherever the
// graphic is opaque or its alpha is ignored.
const engine::Color kDefault{0, 0, 0, 0.5f};

// The lambda at the end makes each case's name part of the test's name, so the names must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CircleOutlineVertices,
    ::testing::Values(
        OutlineCase{"NoCopiesAtZero", 0, 1, kDefault, true, 128, {{0, 0, kGraphic128}}},
        OutlineCase{"NoCopiesWhenNegative", -3, 1, kDefault, true, 128, {{0, 0, kGraphic128}}},
        OutlineCase{
            "OneCopyOnPlusX", 1, 2.5f, kDefault, true, 255, {{2.5f, 0, {0, 0, 0, 127}}, {0, 0, kGraphic255}}},
        // 128 x 127 / 255 = 63.75: cut down, not rounded.
        OutlineCase{"GraphicAlpha128Gives63",
                    1,
                    1,
                    kDefault,
                    true,
                    128,
                    {{1, 0, {0, 0, 0, 63}}, {0, 0, kGraphic128}}},
        OutlineCase{"OwnAlphaWithoutTheGraphics",
                    1,
                    1,
                    kDefault,
                    false,
                    128,
                    {{1, 0, {0, 0, 0, 127}}, {0, 0, kGraphic128}}},
        // Clamped to [0, 1], times 255, cut down: 229.5 gives 229; then 128 x 229 / 255 = 114.9.
        OutlineCase{"ChannelsClampedAndCutDown",
                    2,
                    3,
                    {1.2f, 0.5f, -0.1f, 0.9f},
                    true,
                    128,
                    {{3, 0, {255, 127, 0, 114}}, {-3, 0, {255, 127, 0, 114}}, {0, 0, kGraphic128}}},
        OutlineCase{"FourCopiesTurnTowardPlusY",
                    4,
                    2,
                    kDefault,
                    true,
                    255,
                    {{2, 0, {0, 0, 0, 127}},
                     {0, 2, {0, 0, 0, 127}},
                     {-2, 0, {0, 0, 0, 127}},
                     {0, -2, {0, 0, 0, 127}},
                     {0, 0, kGraphic255}}},
        // Every 18 degrees on the unit circle from +x.
        OutlineCase{"TwentyCopiesByDefault",
                    20,
                    1,
                    kDefault,
                    true,
                    128,
                    {{1, 0, {0, 0, 0, 63}},
                     {0.9510565f, 0.3090170f, {0, 0, 0, 63}},
                     {0.8090170f, 0.5877853f, {0, 0, 0, 63}},
                     {0.5877853f, 0.8090170f, {0, 0, 0, 63}},
                     {0.3090170f, 0.9510565f, {0, 0, 0, 63}},
                     {0, 1, {0, 0, 0, 63}},
                     {-0.3090170f, 0.9510565f, {0, 0, 0, 63}},
                     {-0.5877853f, 0.8090170f, {0, 0, 0, 63}},
                     {-0.8090170f, 0.5877853f, {0, 0, 0, 63}},
                     {-0.9510565f, 0.3090170f, {0, 0, 0, 63}},
                     {-1, 0, {0, 0, 0, 63}},
                     {-0.9510565f, -0.3090170f, {0, 0, 0, 63}},
                     {-0.8090170f, -0.5877853f, {0, 0, 0, 63}},
                     {-0.5877853f, -0.8090170f, {0, 0, 0, 63}},
                     {-0.3090170f, -0.9510565f, {0, 0, 0, 63}},
                     {0, -1, {0, 0, 0, 63}},
                     {0.3090170f, -0.9510565f, {0, 0, 0, 63}},
                     {0.5877853f, -0.8090170f, {0, 0, 0, 63}},
                     {0.8090170f, -0.5877853f, {0, 0, 0, 63}},
                     {0.9510565f, -0.3090170f, {0, 0, 0, 63}},
                     {0, 0, kGraphic128}}}),
    [](const ::testing::TestParamInfo<OutlineCase>& info) { return std::string(info.param.name); });

TEST(CircleOutline, RunsOnTheGraphicsRebuildOnlyWhileActive) {
  UiFixture fx;
  auto& rt = fx.rect("Score", {300, 60});
  auto& label = rt.gameObject().addComponent<engine::Text>();
  label.setText("Kill +1");
  std::size_t plain = label.buildMesh().size();
  // The space among the seven characters adds no vertices, so 6 glyphs x 6 vertices = 36. The
  // later counts are multiples of this number, so a wrong base stops the test here.
  ASSERT_EQ(plain, 36u) << "six glyphs, two triangles each";

  auto& outline = rt.gameObject().addComponent<CircleOutline>();
  // The number of copies has not been set yet: the default 20 plus the text itself make 21 blocks,
  // 756 vertices.
  EXPECT_EQ(label.buildMesh().size(), 36u * 21);
  // Setting the field is enough, as the next build reads it: 8 copies and the text make 9 blocks.
  outline.m_nEffectNumber = 8;
  EXPECT_EQ(label.buildMesh().size(), 36u * 9);

  // A disabled outline leaves the mesh alone, also when called on its own.
  outline.setEnabled(false);
  EXPECT_EQ(label.buildMesh().size(), 36u);
  std::vector<UIVertex> mesh = triangle(255);
  outline.ModifyMesh(mesh);
  EXPECT_EQ(mesh.size(), 3u);
}

TEST(CircleOutline, TooManyCopiesAreCappedWithOneLogLine) {
  struct Case {
    const char* name;
    int number;
    // At the cap this is 64 copies and the graphic, 65 blocks of three vertices or 195 in all.
    // Larger numbers must give the same size.
    std::size_t vertices;  // for one triangle
    int lines;
  };
  for (const Case& c : {
           Case{"at the cap", 64, 3 * 65, 0},
           Case{"one above", 65, 3 * 65, 1},
           Case{"far above", 100000, 3 * 65, 1},
       }) {
    SCOPED_TRACE(c.name);
    UiFixture fx;
    auto& outline = fx.rect("Label", {100, 100}).gameObject().addComponent<CircleOutline>();
    outline.m_nEffectNumber = c.number;
    engine::LogCapture log;
    // Rebuilding three times shows that the log gets one line in total, not one for each rebuild.
    for (int rebuild = 0; rebuild < 3; ++rebuild) {
      std::vector<UIVertex> mesh = triangle(255);
      outline.ModifyMesh(mesh);
      EXPECT_EQ(mesh.size(), c.vertices);
    }
    EXPECT_EQ(log.count("m_nEffectNumber"), c.lines);
    // The limit is written back to the field, not just applied to the mesh, so 100000 reads as 64
    // afterwards.
    EXPECT_EQ(outline.m_nEffectNumber, 64);
  }
}

}  // namespace
