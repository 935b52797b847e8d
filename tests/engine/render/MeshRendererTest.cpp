/*
 * Checks that renderers can share a mesh and still be edited one by one. Asking a renderer for its
 * own mesh makes a private copy on the first request and returns that copy afterwards, until
 * another mesh is set. Edits are made directly on the copy's arrays, and the next frame picks them
 * up in the bounds and the picture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/RenderFixture.h"

using namespace engine;
using testing_support::GpuScene;
using testing_support::RenderScene;

namespace {

MeshRenderer& quad(RenderScene& fx, Vec3 position, const std::shared_ptr<Mesh>& mesh,
                   std::shared_ptr<Material> material = nullptr) {
  auto& o = fx.object("quad");
  o.transform().setPosition(position);
  return o.addComponent<MeshRenderer>(mesh, std::move(material));
}

}  // namespace

TEST(MeshRendererOwnMesh, TheFirstWriteCopiesAndEveryOtherUserKeepsTheSharedMesh) {
  RenderScene fx;
  std::shared_ptr<Mesh> shared = Mesh::quad();
  MeshRenderer& a = quad(fx, {0, 0, 0}, shared);
  MeshRenderer& b = quad(fx, {3, 0, 0}, shared);
  EXPECT_FALSE(a.hasOwnMesh());

  std::shared_ptr<Mesh> own = a.ownMesh();
  EXPECT_NE(own, shared);
  EXPECT_EQ(a.mesh(), own);
  EXPECT_TRUE(a.hasOwnMesh());
  EXPECT_EQ(own->indices, shared->indices) << "the copy starts as the shared mesh was";

  for (Vec3& p : own->positions) p *= 2.0f;
  // Reversing the whole list also reverses the corner order within each triangle, which turns the
  // quad's front to the other side.
  std::reverse(own->indices.begin(), own->indices.end());
  EXPECT_EQ(a.ownMesh(), own) << "later writes go to the same copy";
  EXPECT_EQ(b.mesh(), shared);
  EXPECT_EQ(shared->positions[0], Vec3(-0.5f, -0.5f, 0));
  EXPECT_EQ(shared->indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(own->indices, (std::vector<std::uint32_t>{3, 2, 0, 2, 1, 0}));

  // A mesh handed over is shared again: the next write copies anew.
  a.setMesh(shared);
  EXPECT_FALSE(a.hasOwnMesh());
  // The test still holds the old copy, so the new one cannot land at the same address and pass for
  // it.
  EXPECT_NE(a.ownMesh(), own);
}

TEST(MeshRendererOwnMesh, AnEditMadeThroughTheOwnCopyShowsInTheNextFrame) {
  RenderScene fx;
  fx.camera({0, 0, -10}, {0, 0, 0});
  std::shared_ptr<Mesh> shared = Mesh::quad();
  MeshRenderer& a = quad(fx, {-1, 0, 0}, shared);
  MeshRenderer& b = quad(fx, {1, 0, 0}, shared);
  fx.frame();
  EXPECT_EQ(a.bounds().extents, Vec3(0.5f, 0.5f, 0));

  // Doubling the corners takes the half size from 0.5 to 1, and the bounds show it once a frame
  // has run.
  for (Vec3& p : a.ownMesh()->positions) p *= 2.0f;
  fx.frame();
  EXPECT_EQ(a.bounds().extents, Vec3(1, 1, 0));
  EXPECT_EQ(b.bounds().extents, Vec3(0.5f, 0.5f, 0));
}

TEST(MeshRendererOwnMesh, ReversingTheOwnCopysTrianglesTurnsOnlyThatQuadAway) {
  GpuScene fx;
  SKIP_WITHOUT_GPU(fx);
  // The quads face +z; the camera looks at them from there.
  Camera& cam = fx.camera({0, 0, 6}, {0, 0, 0}, {.backgroundColor = {0, 0, 0.3f, 1}});
  // Unlit, so the pixels can be compared with the material's colour without light changing it.
  auto red = Material::create({.color = {0.9f, 0.05f, 0.05f, 1}, .unlit = true});
  std::shared_ptr<Mesh> shared = Mesh::quad();
  MeshRenderer& turned = quad(fx, {-1, 0, 0}, shared, red);
  quad(fx, {1, 0, 0}, shared, red);
  // The reference outlives the returned pointer because the renderer itself holds the copy.
  auto& indices = turned.ownMesh()->indices;
  std::reverse(indices.begin(), indices.end());

  Bitmap image = fx.render();
  auto colourAt = [&](Vec3 world) {
    Vec3 s = cam.worldToScreenPoint(world);
    return image.pixel(int(std::floor(s.x)), int(std::floor(s.y)));
  };
  Color left = colourAt({-1, 0, 0});
  Color right = colourAt({1, 0, 0});
  EXPECT_NEAR(left.r, 0.0f, 0.02f) << "seen from behind, culled: the background shows";
  EXPECT_NEAR(left.b, 0.3f, 0.02f);
  EXPECT_NEAR(right.r, 0.9f, 0.02f);
  EXPECT_NEAR(right.b, 0.05f, 0.02f);
}
