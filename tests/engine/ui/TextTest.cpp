/*
 * Checks text from markup to vertices: how tags split a string into styled runs, and how a label
 * turns those runs into glyph quads that are sized, aligned, wrapped and coloured. The parser
 * cases call RichText::parse directly, while the label cases build a Text in a UI scene and
 * inspect buildMesh() or preferredSize(). Mesh checks rely on six vertices per drawn glyph, in
 * text order, so vertices 0 to 5 belong to the first glyph and 6 to 11 to the second. Positions
 * are in the label's local units, with the origin at the centre of its rectangle and y pointing
 * up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFixture.h"

using engine::Color;
using engine::RichText;
using engine::Text;
using engine::TextRun;
using engine::UIVertex;
using engine::Vec2;
using testing_support::UiFixture;

namespace {

const Color kWhite{};
const Color kRed{1, 0, 0, 1};

// One input string and the runs it must give. A run lists its text, size, colour and boldness, in
// that order.
struct RunCase {
  const char* name;
  const char* text;
  std::vector<TextRun> runs;
};

class UiRichText : public ::testing::TestWithParam<RunCase> {};

TEST_P(UiRichText, ParsesIntoStyledRuns) {
  // The arguments after the text are the base style: size 100, white, bold. Text outside any
  // recognised tag must come back in that style.
  EXPECT_EQ(RichText::parse(GetParam().text, 100, kWhite, true), GetParam().runs);
}

// A closing tag returns to the style around it, not to the base: in NestedSizes, d goes back to 20
// after c at 10, and only e is 100 again. When an opening tag is rejected, its closing tag has
// nothing to close, so the whole string stays one run. The names become part of the test names, so
// they must be unique and contain no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    UiTags, UiRichText,
    ::testing::Values(
        RunCase{"SizeThenPlain", "<size=40>x </size>3", {{"x ", 40, kWhite, true}, {"3", 100, kWhite, true}}},
        RunCase{"NestedSizes",
                "a<size=20>b<size=10>c</size>d</size>e",
                {{"a", 100, kWhite, true},
                 {"b", 20, kWhite, true},
                 {"c", 10, kWhite, true},
                 {"d", 20, kWhite, true},
                 {"e", 100, kWhite, true}}},
        RunCase{"Colour", "<color=#FF0000>x</color>y", {{"x", 100, kRed, true}, {"y", 100, kWhite, true}}},
        // Anything malformed or unknown stays as written, and so does a closing tag with nothing open.
        RunCase{"MalformedSizeStays", "<size=abc>x</size>", {{"<size=abc>x</size>", 100, kWhite, true}}},
        RunCase{"UnknownTagStays", "a < b <u>c</u>", {{"a < b <u>c</u>", 100, kWhite, true}}},
        RunCase{"UnclosedSizeRunsToTheEnd", "<size=50>open", {{"open", 50, kWhite, true}}},
        RunCase{"Empty", "", {}},
        // Sizes are plain decimals, with or without px; signs, spaces, hex and infinities are malformed.
        RunCase{"FractionalPixelSize", "<size=12.5px>x</size>", {{"x", 12.5f, kWhite, true}}},
        RunCase{"SignedSizeStays", "<size=+5>x</size>", {{"<size=+5>x</size>", 100, kWhite, true}}},
        RunCase{"SpaceBeforeSizeStays", "<size= 5>x</size>", {{"<size= 5>x</size>", 100, kWhite, true}}},
        RunCase{"HexSizeStays", "<size=0x10>x</size>", {{"<size=0x10>x</size>", 100, kWhite, true}}},
        RunCase{"InfiniteSizeStays", "<size=inf>x</size>", {{"<size=inf>x</size>", 100, kWhite, true}}},
        RunCase{"NegativeSizeStays", "<size=-2>x</size>", {{"<size=-2>x</size>", 100, kWhite, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts inverted, so the first vertex replaces both corners. With no vertices it stays inverted.
struct Bounds {
  Vec2 lo{1e9f}, hi{-1e9f};
};

// Box around count vertices from first on, or around the whole mesh by default. The range is cut
// off at the end of the mesh.
Bounds bounds(const std::vector<UIVertex>& v, std::size_t first = 0, std::size_t count = ~std::size_t(0)) {
  Bounds b;
  for (std::size_t i = first; i < v.size() && i < first + count; ++i) {
    b.lo = glm::min(b.lo, Vec2(v[i].position));
    b.hi = glm::max(b.hi, Vec2(v[i].position));
  }
  return b;
}

// Adds a label whose rectangle is centred on the canvas; the default size spans -300..300 across
// and -150..150 up.
Text& label(UiFixture& fx, const std::string& s, Vec2 size = {600, 300}) {
  auto& rt = fx.rect("Label", size);
  auto& text = rt.gameObject().addComponent<Text>();
  text.setText(s);
  return text;
}

TEST(UiText, SizeTagMakesGlyphsOfDifferentSizes) {
  UiFixture fx;
  Text& text = label(fx, "<size=40>x </size>3");
  text.fontSize = 100;
  auto mesh = text.buildMesh();
  ASSERT_EQ(mesh.size(), 12u);  // the space has no quad
  Bounds x = bounds(mesh, 0, 6), three = bounds(mesh, 6, 6);
  // The font sizes differ by 100 / 40 = 2.5, and a lowercase x is also shorter than a digit, so a
  // factor of 2 leaves room.
  EXPECT_GT(three.hi.y - three.lo.y, 2.0f * (x.hi.y - x.lo.y));
  EXPECT_LT(x.hi.x, three.lo.x + 10.0f);  // the small x comes first
  text.richText = false;
  EXPECT_EQ(text.runs().size(), 1u);
  EXPECT_GT(text.buildMesh().size(), 12u);  // the tags are drawn as text
}

// The column and row say which edges of the rectangle the text must touch for this alignment, so
// the test body needs no switch over the enum itself.
struct AlignCase {
  Text::Align align;
  int column, row;  // 0 left/upper, 1 centre, 2 right/lower
};

class UiTextAlign : public ::testing::TestWithParam<AlignCase> {};

TEST_P(UiTextAlign, PlacesTheTextInTheRect) {
  UiFixture fx;
  Text& text = label(fx, "HI");
  text.alignment = GetParam().align;
  // The box holds the glyph quads, not the line box, so the edge checks below allow 15 units of
  // bearing and line spacing. For the left column that means starting before -285.
  Bounds b = bounds(text.buildMesh());
  Vec2 centre = 0.5f * (b.lo + b.hi);
  switch (GetParam().column) {
    case 0:
      EXPECT_LT(b.lo.x, -300 + 15);
      break;
    case 1:
      EXPECT_NEAR(centre.x, 0, 8);
      break;
    default:
      EXPECT_GT(b.hi.x, 300 - 15);
      break;
  }
  switch (GetParam().row) {
    case 0:
      EXPECT_GT(b.hi.y, 150 - 15);
      break;
    case 1:
      EXPECT_NEAR(centre.y, 0, 10);
      break;
    default:
      EXPECT_LT(b.lo.y, -150 + 15);
      break;
  }
  EXPECT_LT(b.hi.x - b.lo.x, 200);  // two 40-unit letters, not stretched
}

// Puts the row before the column, so {2, 1} becomes MiddleRight, like the enum's own names.
std::string alignName(const AlignCase& c) {
  std::string row = c.row == 0 ? "Upper" : c.row == 1 ? "Middle" : "Lower";
  return row + (c.column == 0 ? "Left" : c.column == 1 ? "Center" : "Right");
}

// Five alignments are enough to use each column and each row value at least once.
INSTANTIATE_TEST_SUITE_P(UiCorners, UiTextAlign,
                         ::testing::Values(AlignCase{Text::Align::UpperLeft, 0, 0},
                                           AlignCase{Text::Align::MiddleCenter, 1, 1},
                                           AlignCase{Text::Align::LowerRight, 2, 2},
                                           AlignCase{Text::Align::MiddleRight, 2, 1},
                                           AlignCase{Text::Align::UpperCenter, 1, 0}),
                         [](const auto& info) { return alignName(info.param); });

TEST(UiText, LongTextWrapsAtSpacesToTheRectWidth) {
  UiFixture fx;
  Text& text = label(fx, "coins earned this match", {300, 300});
  Bounds wrapped = bounds(text.buildMesh());
  EXPECT_LE(wrapped.hi.x - wrapped.lo.x, 300 + 10);
  text.wrap = false;
  Bounds single = bounds(text.buildMesh());
  EXPECT_GT(single.hi.x - single.lo.x, 400);
  EXPECT_GT(wrapped.hi.y - wrapped.lo.y, 2.0f * (single.hi.y - single.lo.y));
  Vec2 preferred = text.preferredSize();
  EXPECT_NEAR(preferred.x, single.hi.x - single.lo.x, 20);
  // One line at size 40 is 40 * 1.164 = 46.56 units high, whatever letters it holds.
  EXPECT_NEAR(preferred.y, 40 * 1.164f, 1.0f);
}

TEST(UiText, PlainLabelsAreSetInTheRegularFaceAndBoldRunsInTheBold) {
  UiFixture fx;
  Text& text = label(fx, "WWWW");
  text.fontSize = 40;
  text.bold = false;
  float regular = text.preferredSize().x;
  text.setText("<b>WWWW</b>");
  float bold = text.preferredSize().x;
  // DejaVu Sans: W advances 0.989 em in the regular face, 1.103 in the bold.
  EXPECT_NEAR(regular, 4 * 0.989f * 40, 1.0f);
  // The expected widths are 158.2 regular and 176.5 bold, far enough apart that a tolerance of 1
  // tells the two faces apart.
  EXPECT_NEAR(bold, 4 * 1.103f * 40, 1.0f);
}

TEST(UiText, CharactersNoFontHasStillGetABoxAndBadBytesDoNotStopTheLabel) {
  UiFixture fx;
  Text& text = label(fx, "スキン");
  // Three characters of three UTF-8 bytes each: the count must follow characters, giving 18
  // vertices, not bytes.
  EXPECT_EQ(text.buildMesh().size(), 3u * 6u);
  // The literal is split because b is a hex digit and would otherwise be read as part of the \xfe
  // escape. Each invalid byte takes a box of its own, so a, two boxes and b make 4 quads.
  text.setText(
      "a\xff\xfe"
      "b");
  EXPECT_EQ(text.buildMesh().size(), 4u * 6u);
  text.setText("");
  EXPECT_TRUE(text.buildMesh().empty());
}

TEST(UiText, ColourAndAlphaReachTheVertices) {
  UiFixture fx;
  Text& text = label(fx, "<color=#00FF00>a</color>b");
  text.color = Color{1, 1, 1, 0.5f};
  auto mesh = text.buildMesh();
  ASSERT_EQ(mesh.size(), 12u);
  // The tag replaces red, green and blue, while the alpha still comes from the label: 0.5 * 255 =
  // 127.5, stored as 128.
  EXPECT_EQ(mesh[0].color, (std::array<std::uint8_t, 4>{0, 255, 0, 128}));
  EXPECT_EQ(mesh[6].color, (std::array<std::uint8_t, 4>{255, 255, 255, 128}));
}

}  // namespace
