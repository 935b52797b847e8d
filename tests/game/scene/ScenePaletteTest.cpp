/*
 * Checks that the shared pointers a ScenePalette hands out, and those a running match's renderers
 * hold, own nothing: use_count() is 0, so copying one changes no reference count and keeps no
 * asset alive. The first test inspects two palettes made on one engine, gathering names and
 * addresses through materialsOf. The second starts a match and walks the renderers under its two
 * parents.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameFixture.h"
#include "game/scene/ScenePalette.h"
#include "support/SceneFixture.h"

namespace {

std::vector<std::pair<std::string, const engine::Material*>> materialsOf(const game::ScenePalette& p) {
  std::vector<std::pair<std::string, const engine::Material*>> out;
  p.forEachMaterial([&](const std::shared_ptr<engine::Material>& m) {
    // A zero count does not mean null here: the pointer has no control block but still points at a
    // material, so name() works.
    EXPECT_EQ(m.use_count(), 0) << m->name();
    out.emplace_back(m->name(), m.get());
  });
  return out;
}

}  // namespace

TEST(ScenePalette, EveryAssetIsKeptByTheEngineAndStaysItsOwn) {
  testing_support::SceneFixture fx;
  game::ScenePalette p = game::ScenePalette::create(fx.engine);
  auto materials = materialsOf(p);
  EXPECT_EQ(materials.size(), 9u + 4u * 6u + 1u);
  // Equal addresses collapse in the set, so one material used in two slots would leave fewer than
  // the 34 entries expected above.
  std::set<const engine::Material*> distinct;
  for (const auto& [name, m] : materials) distinct.insert(m);
  EXPECT_EQ(distinct.size(), materials.size()) << "each material is one of its own";
  EXPECT_EQ(p.mob->name(), "mob");
  EXPECT_EQ(p.enemyFace[5]->name(), "e5_Face");
  EXPECT_EQ(p.floor->mainTexture()->width(), 64);

  struct MeshCase {
    const char* name;
    const std::shared_ptr<engine::Mesh>& mesh;
    float across;
  };
  const MeshCase meshes[] = {{"cube", p.cube, 0.5f},
                             {"masterCube", p.masterCube, 0.6f},
                             {"facePlate", p.facePlate, 0.47f},
                             {"crownPlate", p.crownPlate, 0.34f},
                             {"unitCube", p.unitCube, 1.0f}};
  for (const MeshCase& c : meshes) {
    // A null pointer also reports a count of 0, so this must come before the count check and the
    // dereference.
    ASSERT_TRUE(c.mesh) << c.name;
    EXPECT_EQ(c.mesh.use_count(), 0) << c.name;
    // Starting both ends from the first vertex needs a mesh with at least one; only the extent
    // along x is measured, not where it lies.
    float lo = c.mesh->positions[0].x, hi = lo;
    for (engine::Vec3 v : c.mesh->positions) {
      lo = std::min(lo, v.x);
      hi = std::max(hi, v.x);
    }
    EXPECT_FLOAT_EQ(hi - lo, c.across) << c.name;
  }

  // A second palette is a set of its own, kept as well.
  game::ScenePalette again = game::ScenePalette::create(fx.engine);
  EXPECT_NE(again.mob, p.mob);
  EXPECT_EQ(again.mob.use_count(), 0);
}

TEST(ScenePalette, AMatchStartsWithRenderersThatCountNothingOnTheirAssets) {
  testing_support::GameFixture fx;
  fx.am().startGame();
  fx.frame();
  int mobs = 0, counted = 0;
  for (engine::Transform* parent : {fx.am().MobParent.get(), fx.am().ActorParent.get()}) {
    ASSERT_NE(parent, nullptr);
    for (engine::MeshRenderer* r : parent->gameObject().getComponentsInChildren<engine::MeshRenderer>(true)) {
      ++mobs;
      if (r->mesh().use_count() != 0 || r->material().use_count() != 0) ++counted;
    }
  }
  // Guards the next check, which would pass with no renderers found at all; the tally is of
  // renderers.
  EXPECT_GT(mobs, 400);
  EXPECT_EQ(counted, 0);
}
