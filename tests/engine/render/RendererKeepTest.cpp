/*
 * Checks assets handed to the renderer's keep(): the engine becomes their one owner, and the
 * shared pointers handed back reach the asset without counting as owners. The first test gives
 * such pointers to fifty objects, whose readers report from their destructors into the test's
 * locals, first when one object is destroyed and again when the engine goes. The second builds one
 * scene twice, with owned and with kept assets, and compares the draw statistics before and after
 * meshes and materials change.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/Renderer.h"
#include "support/TempDir.h"

using namespace engine;
using testing_support::RenderScene;

namespace {

// Reads the assets it was given as its object goes, and notes whether their owner still held them
// (a weak pointer keeps a destroyed asset's memory, so the sanitizer alone would not tell).
struct ReadsAtTeardown : Component {
  // Copies of what keep() returns own nothing, so holding them here can't prolong an asset's life;
  // the weak pointers must come from the original owner to tell whether it lives.
  std::shared_ptr<Material> material;
  std::shared_ptr<Mesh> mesh;
  std::weak_ptr<Material> materialOwner;
  std::weak_ptr<Mesh> meshOwner;
  // The destructor writes through these three unchecked, so they must be set before the component
  // goes and their targets must outlive it.
  float* red = nullptr;
  std::size_t* vertices = nullptr;
  bool* owned = nullptr;
  ReadsAtTeardown() : Component(Callbacks::None) {}
  ~ReadsAtTeardown() override {
    *owned = !materialOwner.expired() && !meshOwner.expired();
    *red = material->color().r;
    *vertices = mesh->positions.size();
  }
};

}  // namespace

TEST(RendererKeep, AKeptAssetOutlivesEveryObjectThatDrawsItAndGoesWithTheEngine) {
  testing_support::TempDir dir;
  // Held in an optional so that reset() can end it while the locals the readers write to still
  // exist.
  std::optional<Engine> engine(std::in_place, EngineSettings{.seed = 1, .dataDir = dir.path()});
  std::weak_ptr<Material> materialGone;
  std::weak_ptr<Mesh> meshGone;
  std::shared_ptr<Material> material;
  std::shared_ptr<Mesh> mesh;
  {
    auto ownedMaterial = Material::create({.color = {0.25f, 0.5f, 0.75f, 1}});
    auto ownedMesh = Mesh::quad();
    // Taken before the moves below, which leave the owning pointers empty.
    materialGone = ownedMaterial;
    meshGone = ownedMesh;
    material = engine->system<Renderer>().keep(std::move(ownedMaterial));
    mesh = engine->system<Renderer>().keep(std::move(ownedMesh));
  }
  ASSERT_EQ(material.get(), materialGone.lock().get());
  ASSERT_EQ(mesh.get(), meshGone.lock().get());

  float red = 0;
  std::size_t vertices = 0;
  bool owned = false;
  for (int i = 0; i < 50; ++i) {
    GameObject& o = engine->createObject("drawn");
    o.addComponent<MeshRenderer>(mesh, material);
    auto& reader = o.addComponent<ReadsAtTeardown>();
    reader.material = material;
    reader.mesh = mesh;
    reader.materialOwner = materialGone;
    reader.meshOwner = meshGone;
    reader.red = &red;
    reader.vertices = &vertices;
    reader.owned = &owned;
  }
  engine->frame(1.0f / 60.0f);
  // The copies in fifty renderers and readers count nothing: the engine's is the only owner.
  EXPECT_EQ(material.use_count(), 0);
  EXPECT_EQ(mesh.use_count(), 0);
  EXPECT_EQ(materialGone.use_count(), 1);
  EXPECT_EQ(meshGone.use_count(), 1);

  // Objects going mid-run leave the assets to the rest.
  GameObject* first = engine->findObject("drawn");
  ASSERT_NE(first, nullptr);
  // The results still hold zero and false here, so the checks after the next frame also prove that
  // the destructor has run.
  engine->destroy(*first);
  engine->frame(1.0f / 60.0f);
  EXPECT_TRUE(owned);
  EXPECT_EQ(red, 0.25f);
  EXPECT_EQ(vertices, 4u);

  // Cleared so that old results can't pass for new ones: the forty-nine readers left each write
  // again, and the last one's values stand.
  red = 0;
  vertices = 0;
  owned = false;
  engine.reset();
  EXPECT_TRUE(owned) << "the last reader went with the assets still kept";
  EXPECT_EQ(red, 0.25f);
  EXPECT_EQ(vertices, 4u);
  EXPECT_TRUE(materialGone.expired());
  EXPECT_TRUE(meshGone.expired());
}

TEST(RendererKeep, KeptAssetsBatchAndChangeAsOwnedOnesDo) {
  struct Stats {
    int drawCalls, instances;
    bool operator==(const Stats&) const = default;
  };
  auto draw = [](bool kept) {
    RenderScene fx;
    fx.camera({0, 30, -40}, {0, 0, 0}, {.farClipPlane = 200});
    auto hand = [&](auto asset) { return kept ? fx.renderer().keep(std::move(asset)) : asset; };
    std::shared_ptr<Material> materials[3] = {hand(Material::create({.color = {1, 0, 0, 1}})),
                                              hand(Material::create({.color = {0, 1, 0, 1}})),
                                              hand(Material::create({.color = {0, 0, 1, 1}}))};
    std::shared_ptr<Mesh> cube = hand(Mesh::cube());
    std::shared_ptr<Mesh> quad = hand(Mesh::quad());
    std::vector<MeshRenderer*> all;
    // Even i takes the quad and odd i the cube, with the material from i % 3, so the sixty
    // renderers fill six mesh and material pairs, ten each: 0, 6, 12 and so on share the quad and
    // the first material.
    for (int i = 0; i < 60; ++i) {
      auto& o = fx.object("r");
      o.transform().setPosition({float(i % 10) - 5.0f, 0, float(i / 10) - 3.0f});
      all.push_back(&o.addComponent<MeshRenderer>(i % 2 ? cube : quad, materials[i % 3]));
    }
    std::vector<Stats> out;
    fx.frame();
    out.push_back({fx.renderer().stats().drawCalls, fx.renderer().stats().instances});
    // A renderer's own copy of a shared mesh, a new mesh and another material: each its batch.
    for (Vec3& p : all[0]->ownMesh()->positions) p *= 2.0f;
    all[1]->setMesh(Mesh::quad());
    // Renderer 2 moves to the quad with the first material, a pair that renderers 6 and 12 already
    // use.
    all[2]->setMaterial(materials[0]);
    fx.frame();
    out.push_back({fx.renderer().stats().drawCalls, fx.renderer().stats().instances});
    EXPECT_EQ(quad->positions[0], Vec3(-0.5f, -0.5f, 0)) << "the copy, not the shared mesh, was edited";
    EXPECT_EQ(all[2]->material(), all[3]->material());
    return out;
  };
  std::vector<Stats> owned = draw(false);
  std::vector<Stats> kept = draw(true);
  ASSERT_EQ(owned.size(), 2u);
  EXPECT_EQ(owned[0], (Stats{6, 60}));
  EXPECT_EQ(owned[1], (Stats{7, 60}));
  EXPECT_EQ(kept, owned);
}
