/*
 * Paints cartoon faces from a table of recipes, each naming eyes, a mouth and a few extras. paint
 * turns a recipe into calls on a FacePainter, whose shape methods hand a signed distance function
 * to fill; fill adds it to the current layer, and bitmap stacks the layers into the image. Within
 * a layer later shapes cover earlier ones, so the order of calls decides what is in front. build
 * wraps each recipe in a sprite that paints on demand, in table order, which makes a recipe's
 * position its skin ID.
 */
#include "game/scene/FaceSkins.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/render/Bitmap.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace game {

namespace {
using engine::Color;
using engine::Vec2;

const Color kInk{0.13f, 0.11f, 0.12f, 1};
const Color kFaceWhite{1, 1, 1, 1};
const Color kBlush{1.0f, 0.45f, 0.55f, 0.75f};
const Color kRed{0.86f, 0.18f, 0.22f, 1};
const Color kPink{1.0f, 0.55f, 0.65f, 1};
const Color kGold{1.0f, 0.8f, 0.2f, 1};
const Color kRim{1.0f, 0.98f, 0.95f, 0.95f};
// A face is read at about 40 pixels on a phone: strokes much bolder than they would be drawn big, the
// features grown out from the middle of the plate, and a pale rim round every feature so dark ink
// stands out on every team colour, the dark blue and green ones too.
constexpr float kStroke = 2.0f;
// The growth applies to positions as well as sizes: the left eye, written at x = 0.32, lands at
// 0.5 - 0.18 * 1.42 = 0.244. It multiplies with the stroke factor, so a line of width 0.045 ends
// up 0.045 * 2 * 1.42 = 0.128 wide, about 16 of 128 pixels.
constexpr float kFeatureScale = 1.42f;
const Vec2 kFeatureCentre(0.5f, 0.47f);
constexpr float kRimWidth = 0.032f;

// Paints shapes with anti-aliased edges into a square canvas whose coordinates run 0..1, y up: features
// on top with their rim below them, and an under layer (blush) below both.
class FacePainter {
 public:
  explicit FacePainter(int size)
      : size_(size),
        pixels_(static_cast<std::size_t>(size * size), Color{0, 0, 0, 0}),
        under_(pixels_.size(), Color{0, 0, 0, 0}),
        rim_(pixels_.size(), 0.0f) {}

  /// Shapes from here on go below the features and their rim, without a rim of their own.
  void paintUnder(bool under) { under_mode_ = under; }

  // Fills where the signed distance (in canvas units) is negative; one pixel of soft edge.
  void fill(const std::function<float(Vec2)>& distance, Color c) {
    float px = 1.0f / static_cast<float>(size_);
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x) {
        Vec2 p((static_cast<float>(x) + 0.5f) * px, (static_cast<float>(y) + 0.5f) * px);
        // The features grow about the plate's middle, strokes with them; the blush keeps to the cheeks.
        float grow = under_mode_ ? 1.0f : kFeatureScale;
        // Dividing the offset looks the shape up at its ungrown place; multiplying the result
        // brings the distance back to canvas units, without which the soft edge and the rim would
        // grow along with the features.
        float d = distance(kFeatureCentre + (p - kFeatureCentre) / grow) * grow;
        // Half a pixel inside gives 1, on the outline 0.5, half a pixel outside 0.
        float coverage = std::clamp(0.5f - d / px, 0.0f, 1.0f);
        if (under_mode_) {
          if (coverage > 0) blend(under_[index(x, y)], c, coverage * c.a);
          continue;
        }
        if (coverage > 0) blend(pixels_[index(x, y)], c, coverage * c.a);
        float rim = std::clamp(0.5f - (d - kRimWidth) / px, 0.0f, 1.0f);
        // Taking the larger value merges the rims of neighbouring shapes into one instead of
        // adding them up. The colour's alpha plays no part, so a translucent feature gets a full
        // rim too.
        rim_[index(x, y)] = std::max(rim_[index(x, y)], rim);
      }
  }

  void disc(Vec2 c, float r, Color col) {
    fill([=](Vec2 p) { return glm::length(p - c) - r; }, col);
  }
  void ellipse(Vec2 c, Vec2 r, Color col) {
    fill(
        [=](Vec2 p) {
          // Only an approximate distance, exact on the outline: with radii 0.1 and 0.12, a point
          // 0.012 above the top gives (1.1 - 1) * 0.1 = 0.01. The rim therefore runs a little
          // wider at the long ends.
          Vec2 q = (p - c) / r;
          return (glm::length(q) - 1.0f) * std::min(r.x, r.y);
        },
        col);
  }
  void line(Vec2 a, Vec2 b, float width, Color col) {
    width *= kStroke;
    fill(
        [=](Vec2 p) {
          Vec2 ab = b - a;
          // Clamping to the segment rounds both ends. a and b must differ, or this divides by
          // zero.
          float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
          return glm::length(p - (a + ab * t)) - width * 0.5f;
        },
        col);
  }
  // An arc of a circle between two angles (radians, counter-clockwise from +x).
  void arc(Vec2 c, float r, float from, float to, float width, Color col) {
    width *= kStroke;
    fill(
        [=](Vec2 p) {
          Vec2 d = p - c;
          float a = std::atan2(d.y, d.x);
          // atan2 gives -pi to pi, so angles below the start are lifted a turn: straight down is
          // -1.571, becomes 4.712 and lies inside a smile running from 3.6 to 5.82.
          if (a < from) a += 6.2831853f;
          if (a >= from && a <= to) return std::fabs(glm::length(d) - r) - width * 0.5f;
          Vec2 e1 = c + r * Vec2(std::cos(from), std::sin(from));
          Vec2 e2 = c + r * Vec2(std::cos(to), std::sin(to));
          return std::min(glm::length(p - e1), glm::length(p - e2)) - width * 0.5f;
        },
        col);
  }
  void box(Vec2 c, Vec2 half, float round, Color col) {
    fill(
        [=](Vec2 p) {
          Vec2 q = glm::abs(p - c) - half + Vec2(round);
          return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - round;
        },
        col);
  }
  void heart(Vec2 c, float s, Color col) {
    disc(c + Vec2(-0.5f * s, 0.25f * s), 0.55f * s, col);
    disc(c + Vec2(0.5f * s, 0.25f * s), 0.55f * s, col);
    fill(
        [=](Vec2 p) {
          Vec2 q = p - c;
          // Downward triangle below the two lobes.
          float d1 = (std::fabs(q.x) * 0.8f - q.y * 0.6f) - 0.62f * s;
          // Cut off at 0.3 * s, where the slanted sides stand s from the middle; they meet about
          // 1.03 * s below c.
          return std::max(d1, q.y - 0.3f * s);
        },
        col);
  }
  void star(Vec2 c, float r, Color col) {
    fill(
        [=](Vec2 p) {
          Vec2 q = p - c;
          float a = std::atan2(q.y, q.x) + 1.5708f;
          // Folds the angle into one fifth of a turn, from -0.628 to 0.628, with 0 on a point.
          // Straight up, a is 3.1416, k is 0 and the radius is r; straight down, k is -0.628, the
          // cosine is 0 and the radius is 0.55 * r, the notch between two points.
          float k = std::fmod(std::fabs(a) + 100.0f * 0.6283185f, 1.2566371f) - 0.6283185f;
          float radius = r * (0.55f + 0.45f * std::fabs(std::cos(k * 2.5f)));
          return glm::length(q) - radius;
        },
        col);
  }

  engine::Bitmap bitmap() const {
    engine::Bitmap image(size_, size_);
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x) {
        std::size_t i = index(x, y);
        Color c = under_[i];
        blend(c, kRim, rim_[i] * kRim.a);
        const Color& top = pixels_[i];
        blend(c, Color{top.r, top.g, top.b, 1}, top.a);
        image.setPixel(x, y, c);
      }
    return image;
  }

 private:
  std::size_t index(int x, int y) const { return std::size_t(y) * std::size_t(size_) + std::size_t(x); }
  // Straight-alpha "over": c at alpha a onto d.
  static void blend(Color& d, Color c, float a) {
    float out = a + d.a * (1 - a);
    // Nothing on nothing: leaving d alone avoids dividing by zero.
    if (out <= 0) return;
    // Dividing by the resulting alpha keeps the colour at full strength: white at 0.5 over an
    // empty pixel gives 0.5 / 0.5 = 1, still white, with alpha 0.5.
    d.r = (c.r * a + d.r * d.a * (1 - a)) / out;
    d.g = (c.g * a + d.g * d.a * (1 - a)) / out;
    d.b = (c.b * a + d.b * d.a * (1 - a)) / out;
    d.a = out;
  }

  int size_;
  // Must stay declared ahead of under_ and rim_, which take their size from it during
  // construction.
  std::vector<Color> pixels_;
  std::vector<Color> under_;
  std::vector<float> rim_;  // coverage of the pale rim round the features
  bool under_mode_ = false;
};

// Eyes centred at x = 0.5 -+ 0.18, y = 0.6.
enum class Eyes {
  Dots,
  Big,
  Happy,
  Closed,
  Cross,
  Wink,
  Hearts,
  Stars,
  Sleepy,
  Angry,
  Shades,
  Glasses,
  Sad,
  Dizzy
};
enum class Mouth { Smile, Grin, Open, Flat, Tongue, Fangs, Wavy, Small, Frown, Cat, Teeth, Ooh };

// Filled by position in the table, so the order of the fields matters: the flags false, false,
// true mean a mask alone.
struct FaceRecipe {
  Eyes eyes;
  Mouth mouth;
  bool blush = false;
  bool moustache = false;
  bool mask = false;
};

const Vec2 kL(0.32f, 0.6f), kR(0.68f, 0.6f);

// c is the eye's centre before the growth. right mirrors the slanted brows and picks the eye that
// winks; the other styles ignore it.
void drawEye(FacePainter& f, Vec2 c, Eyes eyes, bool right) {
  switch (eyes) {
    case Eyes::Dots:
      f.disc(c, 0.085f, kInk);
      break;
    case Eyes::Big:
      f.ellipse(c, {0.1f, 0.12f}, kFaceWhite);
      f.disc(c + Vec2(0.01f, -0.01f), 0.07f, kInk);
      f.disc(c + Vec2(0.035f, 0.03f), 0.025f, kFaceWhite);
      break;
    case Eyes::Happy:
      f.arc(c - Vec2(0, 0.03f), 0.07f, 0.3f, 2.84f, 0.045f, kInk);
      break;
    case Eyes::Closed:
      f.line(c - Vec2(0.07f, 0), c + Vec2(0.07f, 0), 0.045f, kInk);
      break;
    case Eyes::Cross:
      f.line(c - Vec2(0.06f), c + Vec2(0.06f), 0.04f, kInk);
      f.line(c + Vec2(-0.06f, 0.06f), c + Vec2(0.06f, -0.06f), 0.04f, kInk);
      break;
    case Eyes::Wink:
      if (right)
        f.arc(c - Vec2(0, 0.03f), 0.07f, 0.3f, 2.84f, 0.045f, kInk);
      else
        f.disc(c, 0.085f, kInk);
      break;
    case Eyes::Hearts:
      f.heart(c, 0.07f, kRed);
      break;
    case Eyes::Stars:
      f.star(c, 0.09f, kGold);
      break;
    case Eyes::Sleepy:
      f.arc(c + Vec2(0, 0.04f), 0.07f, 3.5f, 5.9f, 0.04f, kInk);
      break;
    case Eyes::Angry:
      f.disc(c - Vec2(0, 0.02f), 0.075f, kInk);
      // The outer end is higher, 0.11 against 0.06, so the brow falls towards the nose; the sad
      // one swaps the two heights.
      f.line(c + Vec2(right ? 0.09f : -0.09f, 0.11f), c + Vec2(right ? -0.05f : 0.05f, 0.06f), 0.045f, kInk);
      break;
    case Eyes::Shades:
      break;  // drawn across both eyes
    case Eyes::Glasses:
      f.arc(c, 0.1f, 0.0f, 6.283f, 0.03f, kInk);
      f.disc(c, 0.045f, kInk);
      break;
    case Eyes::Sad:
      f.disc(c - Vec2(0, 0.02f), 0.075f, kInk);
      f.line(c + Vec2(right ? 0.08f : -0.08f, 0.06f), c + Vec2(right ? -0.04f : 0.04f, 0.11f), 0.04f, kInk);
      break;
    case Eyes::Dizzy:
      f.arc(c, 0.06f, 0.0f, 5.0f, 0.035f, kInk);
      break;
  }
}

void drawMouth(FacePainter& f, Mouth mouth) {
  Vec2 m(0.5f, 0.33f);
  switch (mouth) {
    case Mouth::Smile:
      f.arc(m + Vec2(0, 0.08f), 0.14f, 3.6f, 5.82f, 0.05f, kInk);
      break;
    case Mouth::Grin:
      f.fill(
          [=](Vec2 p) {
            Vec2 q = p - (m + Vec2(0, 0.04f));
            // max keeps what lies in both shapes, the disc and the half-plane below its centre,
            // leaving a half disc with a flat top.
            return std::max(glm::length(q) - 0.16f, q.y);
          },
          kInk);
      f.fill(
          [=](Vec2 p) {
            Vec2 q = p - (m + Vec2(0, -0.06f));
            return std::max(glm::length(q) - 0.07f, -q.y - 0.02f);
          },
          kPink);
      break;
    case Mouth::Open:
      f.ellipse(m, {0.08f, 0.1f}, kInk);
      f.ellipse(m - Vec2(0, 0.04f), {0.05f, 0.04f}, kPink);
      break;
    case Mouth::Flat:
      f.line(m - Vec2(0.09f, 0), m + Vec2(0.09f, 0), 0.05f, kInk);
      break;
    case Mouth::Tongue:
      f.arc(m + Vec2(0, 0.08f), 0.14f, 3.6f, 5.82f, 0.05f, kInk);
      f.ellipse(m + Vec2(0.04f, -0.07f), {0.05f, 0.06f}, kPink);
      break;
    case Mouth::Fangs:
      f.line(m - Vec2(0.13f, 0), m + Vec2(0.13f, 0), 0.045f, kInk);
      f.fill(
          [=](Vec2 p) {
            Vec2 q = p - (m + Vec2(-0.06f, -0.02f));
            return std::max(std::fabs(q.x) * 2.0f + q.y - 0.04f, -q.y - 0.06f) * 0.5f;
          },
          kFaceWhite);
      f.fill(
          [=](Vec2 p) {
            Vec2 q = p - (m + Vec2(0.06f, -0.02f));
            return std::max(std::fabs(q.x) * 2.0f + q.y - 0.04f, -q.y - 0.06f) * 0.5f;
          },
          kFaceWhite);
      break;
    case Mouth::Wavy:
      f.fill(
          [=](Vec2 p) {
            Vec2 q = p - m;
            // Far outside the rim's reach, so the wave stops square at 0.15, with neither soft
            // edge nor rim beyond its ends.
            if (std::fabs(q.x) > 0.15f) return 1.0f;
            return std::fabs(q.y - 0.025f * std::sin(q.x * 60.0f)) - 0.022f;
          },
          kInk);
      break;
    case Mouth::Small:
      f.arc(m + Vec2(0, 0.04f), 0.06f, 3.8f, 5.6f, 0.04f, kInk);
      break;
    case Mouth::Frown:
      f.arc(m - Vec2(0, 0.1f), 0.13f, 0.6f, 2.54f, 0.05f, kInk);
      break;
    case Mouth::Cat:
      f.arc(m + Vec2(-0.05f, 0.03f), 0.05f, 3.3f, 6.1f, 0.035f, kInk);
      f.arc(m + Vec2(0.05f, 0.03f), 0.05f, 3.3f, 6.1f, 0.035f, kInk);
      break;
    case Mouth::Teeth:
      f.box(m, {0.13f, 0.06f}, 0.03f, kInk);
      f.box(m, {0.11f, 0.04f}, 0.01f, kFaceWhite);
      f.line(m - Vec2(0.11f, 0), m + Vec2(0.11f, 0), 0.012f, kInk);
      break;
    case Mouth::Ooh:
      f.disc(m, 0.055f, kInk);
      break;
  }
}

engine::Bitmap paint(const FaceRecipe& r) {
  FacePainter f(FaceSkins::kSize);
  // Drawn first so that the eyes lie over it. Growth makes its half-width 0.42 * 1.42 = 0.6, so
  // the band runs off both sides of the canvas.
  if (r.mask) f.box({0.5f, 0.6f}, {0.42f, 0.1f}, 0.05f, Color{0.1f, 0.1f, 0.14f, 0.9f});
  if (r.blush) {
    f.paintUnder(true);
    f.ellipse({0.2f, 0.44f}, {0.08f, 0.045f}, kBlush);
    f.ellipse({0.8f, 0.44f}, {0.08f, 0.045f}, kBlush);
    // Without switching back, the features would land in the under layer, ungrown and without a
    // rim.
    f.paintUnder(false);
  }
  if (r.eyes == Eyes::Shades) {
    f.box({0.32f, 0.6f}, {0.14f, 0.08f}, 0.04f, kInk);
    f.box({0.68f, 0.6f}, {0.14f, 0.08f}, 0.04f, kInk);
    f.line({0.32f, 0.64f}, {0.68f, 0.64f}, 0.035f, kInk);
    f.line({0.24f, 0.63f}, {0.3f, 0.58f}, 0.02f, Color{1, 1, 1, 0.6f});
  } else {
    drawEye(f, kL, r.eyes, false);
    drawEye(f, kR, r.eyes, true);
    if (r.eyes == Eyes::Glasses) f.line(kL + Vec2(0.1f, 0), kR - Vec2(0.1f, 0), 0.03f, kInk);
  }
  drawMouth(f, r.mouth);
  if (r.moustache) {
    f.ellipse({0.42f, 0.42f}, {0.09f, 0.035f}, Color{0.3f, 0.18f, 0.1f, 1});
    f.ellipse({0.58f, 0.42f}, {0.09f, 0.035f}, Color{0.3f, 0.18f, 0.1f, 1});
  }
  return f.bitmap();
}

// The order is the skin ID, counted from 0: the angry face with fangs is 3. Inserting a recipe
// anywhere but at the end shifts the IDs after it.
const std::vector<FaceRecipe>& faceRecipes() {
  static const std::vector<FaceRecipe> list = {
      {Eyes::Dots, Mouth::Smile},
      {Eyes::Big, Mouth::Grin, true},
      {Eyes::Happy, Mouth::Open, true},
      {Eyes::Angry, Mouth::Fangs},
      {Eyes::Shades, Mouth::Flat},
      {Eyes::Wink, Mouth::Tongue},
      {Eyes::Hearts, Mouth::Smile, true},
      {Eyes::Stars, Mouth::Grin},
      {Eyes::Sleepy, Mouth::Wavy},
      {Eyes::Cross, Mouth::Ooh},
      {Eyes::Glasses, Mouth::Small},
      {Eyes::Sad, Mouth::Frown},
      {Eyes::Dots, Mouth::Cat, true},
      {Eyes::Big, Mouth::Teeth},
      {Eyes::Closed, Mouth::Smile, true},
      {Eyes::Dizzy, Mouth::Wavy},
      {Eyes::Dots, Mouth::Flat, false, true},
      {Eyes::Angry, Mouth::Teeth},
      {Eyes::Happy, Mouth::Cat},
      {Eyes::Big, Mouth::Ooh, false, false, true},
      {Eyes::Glasses, Mouth::Grin, false, true},
      {Eyes::Hearts, Mouth::Tongue},
      {Eyes::Shades, Mouth::Fangs},
      {Eyes::Stars, Mouth::Open, true},
  };
  return list;
}
}  // namespace

// Each sprite's painter holds its own copy of the recipe.
std::vector<std::shared_ptr<engine::Sprite>> FaceSkins::build() {
  std::vector<std::shared_ptr<engine::Sprite>> out;
  // Painted when first drawn or looked at: a headless run shows no face.
  for (const FaceRecipe& r : faceRecipes())
    out.push_back(engine::Sprite::create(engine::Texture2D::painted(kSize, kSize, [r] { return paint(r); })));
  return out;
}

int FaceSkins::count() {
  return static_cast<int>(faceRecipes().size());
}

}  // namespace game
