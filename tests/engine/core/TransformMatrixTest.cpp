/*
 * Checks that the engine's transform matrices equal what glm's own expressions give, down to the
 * last bit. A shared table of positions, rotations and scales supplies the inputs, from plain
 * values to subnormals, infinities and NaN. Each test writes rows into real scene objects through
 * the setters, rebuilds the expected matrix with glm in the same order of multiplication, and
 * compares the two. Between them the tests read matrices down a hierarchy, change an ancestor
 * after its descendants have been read, and set a world position under a parent.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "support/SceneFixture.h"

using namespace engine;
using testing_support::SceneFixture;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kMax = std::numeric_limits<float>::max();
constexpr float kTiny = std::numeric_limits<float>::denorm_min();
// Below the smallest normal float, about 1.18e-38, so arithmetic that flushes subnormals to zero
// gives different bits.
constexpr float kSubnormal = 3e-39f;

struct Local {
  const char* name;
  Vec3 position;
  Quat rotation;
  Vec3 scale;
};

// Takes x, y, z, w, while the Quat constructor takes w first.
Quat turned(float x, float y, float z, float w) {
  return glm::normalize(Quat(w, x, y, z));
}

// Every kind of float a transform may hold: the matrices must come out as glm's own expressions give
// them, bit for bit, whatever the build computes them with.
const std::vector<Local>& locals() {
  // Row order matters: ChangesAndPointsFollowGlmBitForBit picks rows 2 ("turned") and 5
  // ("non-uniform scale") by index, so add new rows at the end.
  static const std::vector<Local> table = {
      {"identity", Vec3(0.0f), kIdentityRotation, Vec3(1.0f)},
      {"moved", {3.5f, -2.25f, 17.0f}, kIdentityRotation, Vec3(1.0f)},
      {"turned", {1.0f, 2.0f, 3.0f}, eulerDegrees({10.0f, 35.0f, -70.0f}), Vec3(1.0f)},
      {"turned half", {-4.0f, 0.5f, 9.0f}, Quat(0.0f, 0.0f, 1.0f, 0.0f), Vec3(1.0f)},
      {"uniform scale", {0.1f, 0.2f, 0.3f}, eulerDegrees({0.0f, 90.0f, 0.0f}), Vec3(0.35f)},
      {"non-uniform scale", {7.0f, -1.0f, 2.0f}, turned(0.3f, -0.5f, 0.1f, 0.8f), {2.0f, 0.5f, -3.0f}},
      {"signed zeros", {-0.0f, 0.0f, -0.0f}, Quat(-1.0f, -0.0f, 0.0f, -0.0f), {-0.0f, 1.0f, -1.0f}},
      {"zero scale", {1.0f, 1.0f, 1.0f}, eulerDegrees({45.0f, 0.0f, 0.0f}), {0.0f, -0.0f, 0.0f}},
      {"subnormals",
       {kTiny, -kSubnormal, kSubnormal},
       Quat(1.0f, kSubnormal, -kTiny, 0.0f),
       {kSubnormal, 1.0f, kTiny}},
      {"huge", {kMax, -kMax, 1e30f}, turned(0.2f, 0.4f, -0.6f, 0.5f), {1e20f, 3e38f, 1.0f}},
      {"unnormalised rotation", {0.0f, 5.0f, 0.0f}, Quat(2.0f, 1.0f, -3.0f, 0.5f), Vec3(1.0f)},
      {"infinite position", {kInf, 0.0f, -kInf}, kIdentityRotation, Vec3(1.0f)},
      {"infinite scale", {1.0f, 2.0f, 3.0f}, eulerDegrees({0.0f, 0.0f, 30.0f}), {kInf, 1.0f, -kInf}},
      {"nan position", {kNaN, 1.0f, 2.0f}, kIdentityRotation, Vec3(1.0f)},
      {"nan rotation", {1.0f, 2.0f, 3.0f}, Quat(kNaN, 0.0f, 0.0f, 0.0f), Vec3(1.0f)},
      {"nan scale", {1.0f, 2.0f, 3.0f}, eulerDegrees({20.0f, 40.0f, 60.0f}), {1.0f, kNaN, 1.0f}},
  };
  return table;
}

// Translation * rotation * scale: a point is scaled first, then turned, then moved.
Mat4 glmLocal(const Local& l) {
  return glm::scale(glm::translate(Mat4(1.0f), l.position) * glm::mat4_cast(l.rotation), l.scale);
}

// An object at the top stands under the scene's root, whose world matrix is the identity.
Mat4 glmTopWorld(const Local& l) {
  // The product with the identity is not redundant: it can turn -0 into +0, and an infinite entry
  // times a zero of the identity makes NaN.
  return Mat4(1.0f) * glmLocal(l);
}

// Prints the raw bits in hex, column by column, because decimal output can hide the difference: 0
// and -0 show as 00000000 and 80000000.
std::string show(const Mat4& m) {
  std::string out;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      std::uint32_t bits = 0;
      std::memcpy(&bits, &m[c][r], sizeof bits);
      char word[16];
      std::snprintf(word, sizeof word, "%08x ", bits);
      out += word;
    }
  return out;
}

// Float == would not do here: it rejects NaN against itself and accepts -0 for 0.
void expectSameBits(const Mat4& actual, const Mat4& expected) {
  EXPECT_TRUE(sameBits(actual, expected)) << "got      " << show(actual) << "\nexpected " << show(expected);
}

void expectSameBits(Vec3 actual, Vec3 expected) {
  EXPECT_TRUE(sameBits(actual, expected)) << actual.x << " " << actual.y << " " << actual.z << " vs "
                                          << expected.x << " " << expected.y << " " << expected.z;
}

void setLocal(Transform& t, const Local& l) {
  t.setLocalPosition(l.position);
  t.setLocalRotation(l.rotation);
  t.setLocalScale(l.scale);
}

}  // namespace

// Three levels deep, every row of the table at every level over some other rows above it.
TEST(TransformMatrix, LocalAndWorldMatricesAreGlmsBitForBit) {
  SceneFixture fx;
  const auto& table = locals();
  const std::size_t n = table.size();
  for (std::size_t i = 0; i < n; ++i) {
    // With 16 rows, i = 0 gives rows 1, 2, 0 for step 1 and 5, 10, 0 for step 5, so the three
    // levels always differ.
    for (std::size_t step : {std::size_t{1}, std::size_t{5}}) {
      const Local* levels[3] = {&table[(i + step) % n], &table[(i + 2 * step) % n], &table[i]};
      SCOPED_TRACE(std::string(levels[0]->name) + " / " + levels[1]->name + " / " + levels[2]->name);
      Transform* parent = nullptr;
      Mat4 expected(1.0f);
      for (const Local* level : levels) {
        Transform& t = fx.object(level->name, parent).transform();
        setLocal(t, *level);
        EXPECT_TRUE(sameBits(t.localRotation(), level->rotation));
        // Multiplied from the top down, one level at a time; float products are not associative,
        // so another grouping could round differently.
        expected = expected * glmLocal(*level);
        expectSameBits(t.localToWorld(), expected);
        expectSameBits(t.position(), Vec3(expected[3]));
        parent = &t;
      }
    }
  }
}

// A change high up reaches the world matrices below, and a point goes through the same product glm's
// matrix-vector product makes.
TEST(TransformMatrix, ChangesAndPointsFollowGlmBitForBit) {
  SceneFixture fx;
  const auto& table = locals();
  Transform& top = fx.object("top").transform();
  Transform& middle = fx.object("middle", &top).transform();
  Transform& leaf = fx.object("leaf", &middle).transform();
  setLocal(middle, table[5]);
  setLocal(leaf, table[2]);
  const Vec3 point{0.25f, -8.0f, 3.0f};
  for (const Local& l : table) {
    SCOPED_TRACE(l.name);
    setLocal(top, l);
    const Mat4 topWorld = glmTopWorld(l);
    const Mat4 leafWorld = topWorld * glmLocal(table[5]) * glmLocal(table[2]);
    // The leaf is read on every pass and only the top changes in between, so a matrix kept from
    // the previous row would fail here.
    expectSameBits(leaf.localToWorld(), leafWorld);
    // w = 1 lets the translation apply; Vec3 then drops w without dividing by it.
    expectSameBits(leaf.transformPoint(point), Vec3(leafWorld * Vec4(point, 1.0f)));
    expectSameBits(middle.inverseTransformPoint(point),
                   Vec3(glm::inverse(topWorld * glmLocal(table[5])) * Vec4(point, 1.0f)));
  }
}

// A world position is taken into the parent's frame by glm's inverse and matrix-vector product.
TEST(TransformMatrix, SetPositionUnderAParentIsGlmsInverseProduct) {
  SceneFixture fx;
  const auto& table = locals();
  const Vec3 targets[] = {
      {1.0f, 2.0f, 3.0f}, {-0.0f, 0.0f, -0.0f}, {kSubnormal, 1e30f, -kMax}, {kInf, 0.0f, 1.0f}};
  for (const Local& l : table) {
    SCOPED_TRACE(l.name);
    Transform& parent = fx.object("parent").transform();
    setLocal(parent, l);
    Transform& child = fx.object("child", &parent).transform();
    for (Vec3 target : targets) {
      child.setPosition(target);
      // The expected value depends only on the parent and the target, so the position left by the
      // previous target must have no influence. Under the "zero scale" parent glm divides by a
      // zero determinant, and the result must still match.
      expectSameBits(child.localPosition(), Vec3(glm::inverse(glmTopWorld(l)) * Vec4(target, 1.0f)));
    }
  }
}
