/*
 * Checks a component that turns an object's mesh inside out and gives the object a mesh collider
 * made from it, optionally removing the colliders it had. Small scenes verify the list of
 * colliders, the moment of the swap and the order of the indices, and that other users of the same
 * mesh are unaffected. The last test uses the result as a room, with a body thrown about inside it
 * and a navigation query on its floor. The work happens once, as the first frame or step runs, so
 * each scene has to be complete before then.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/navigation/Navigation.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Mesh.h"
#include "game/PrototypeFixture.h"
#include "game/prototype/ReverseCollider.h"

using engine::Vec3;
using testing_support::PrototypeFixture;

namespace {

// Lists the kinds in the order in which the object returns its colliders, so comparing with an
// expected list checks the order too.
std::vector<std::string> colliderKinds(const engine::GameObject& o) {
  std::vector<std::string> out;
  for (engine::Collider* c : o.getComponents<engine::Collider>()) {
    if (dynamic_cast<engine::BoxCollider*>(c)) out.push_back("box");
    if (dynamic_cast<engine::SphereCollider*>(c)) out.push_back("sphere");
    if (dynamic_cast<engine::MeshCollider*>(c)) out.push_back("mesh");
  }
  return out;
}

// Counts the room's colliders in its update: the frame in which the room first acts.
struct Counter : engine::Component {
  engine::Ref<engine::GameObject> room;
  // -1 means not counted yet, because 0 is a possible count.
  int seen = -1;
  void update() override {
    // Only the first update with a room set is recorded, so later changes to the colliders cannot
    // hide a late removal.
    if (seen < 0 && room) seen = static_cast<int>(room->getComponents<engine::Collider>().size());
  }
};

struct Room {
  Room(PrototypeFixture& fx, std::shared_ptr<engine::Mesh> mesh, bool removeExisting)
      : object(fx.object("Room")) {
    renderer = &object.addComponent<engine::MeshRenderer>(std::move(mesh));
    // Two different kinds, so that removing only the first collider found would be noticed.
    object.addComponent<engine::BoxCollider>();
    object.addComponent<engine::SphereCollider>();
    auto& rc = object.addComponent<game::ReverseCollider>();
    rc.removeExistingColliders = removeExisting;
  }
  engine::GameObject& object;
  engine::MeshRenderer* renderer;
};

// The quad's two triangles, 0 1 2 and 0 2 3, as Mesh::quad() is expected to list them.
const std::vector<std::uint32_t> kQuadIndices{0, 1, 2, 0, 2, 3};

}  // namespace

TEST(ReverseCollider, ReplacesOrKeepsTheObjectsCollidersAndAddsAMeshColliderOfItsMesh) {
  struct Case {
    const char* what;
    bool removeExisting;
    std::vector<std::string> after;
    int seenInTheFirstUpdate;
  };
  const Case cases[] = {
      {"removing the others at once", true, {"mesh"}, 1},
      {"keeping the others beside it", false, {"box", "sphere", "mesh"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrototypeFixture fx;
    Room room(fx, engine::Mesh::quad(), c.removeExisting);
    auto& counter = fx.object("Counter").addComponent<Counter>();
    // The counter belongs to another object, so it sees the room as the rest of the scene does
    // during that first update.
    counter.room = engine::Ref<engine::GameObject>(room.object);
    fx.frame();
    EXPECT_EQ(colliderKinds(room.object), c.after);
    EXPECT_EQ(counter.seen, c.seenInTheFirstUpdate) << "gone before the frame's updates, not at its end";
    auto* mc = room.object.getComponent<engine::MeshCollider>();
    ASSERT_NE(mc, nullptr);
    EXPECT_EQ(mc->mesh(), room.renderer->mesh()) << "the collider takes the turned mesh";
  }
}

TEST(ReverseCollider, TurnsOnlyTheObjectsOwnCopyOfASharedMesh) {
  PrototypeFixture fx;
  std::shared_ptr<engine::Mesh> shared = engine::Mesh::quad();
  auto& other = fx.object("Other").addComponent<engine::MeshRenderer>(shared);
  Room room(fx, shared, true);
  fx.frame();
  // Refers to the mesh the renderer holds after the first frame. The last check reads it again, so
  // that mesh has to stay in the renderer.
  const engine::Mesh& own = *room.renderer->mesh();
  EXPECT_NE(room.renderer->mesh(), shared);
  // The whole list read backwards: 0 1 2 0 2 3 becomes 3 2 0 2 1 0. Both triangles keep their
  // corners but wind the other way, so they face the opposite side.
  EXPECT_EQ(own.indices, (std::vector<std::uint32_t>{3, 2, 0, 2, 1, 0}));
  EXPECT_EQ(own.positions, shared->positions) << "vertices and normals stay as they were";
  EXPECT_EQ(own.normals, shared->normals);
  EXPECT_EQ(other.mesh(), shared);
  EXPECT_EQ(shared->indices, kQuadIndices);

  // Reversing the list a second time would bring back the original order, so another frame shows
  // whether the work is repeated.
  fx.frame();
  EXPECT_EQ(own.indices, (std::vector<std::uint32_t>{3, 2, 0, 2, 1, 0})) << "it turns the mesh once";
}

TEST(ReverseCollider, AnEmptyTriangleListStaysEmpty) {
  PrototypeFixture fx;
  auto mesh = engine::Mesh::quad();
  // Cleared before the room is built, so the component meets vertices without any triangles.
  mesh->indices.clear();
  Room room(fx, mesh, true);
  fx.frame();
  EXPECT_TRUE(room.renderer->mesh()->indices.empty());
  EXPECT_EQ(room.renderer->mesh()->positions.size(), 4u);
  EXPECT_EQ(colliderKinds(room.object), (std::vector<std::string>{"mesh"}));
}

TEST(ReverseCollider, WithoutAMeshItOnlyRemovesTheColliders) {
  PrototypeFixture fx;
  auto& o = fx.object("Bare");
  o.addComponent<engine::BoxCollider>();
  // The removal flag is left at its default, which this test expects to be on.
  o.addComponent<game::ReverseCollider>();
  fx.frame();
  EXPECT_TRUE(colliderKinds(o).empty());
}

TEST(ReverseCollider, AnInsideOutRoomHoldsWhatFallsAndRunsInsideIt) {
  PrototypeFixture fx;
  // 6 x 4 x 6, its floor at y = 0.
  auto& room = fx.object("Room");
  room.transform().setPosition({0, 2, 0});
  // Centred at y = 2 with a height of 4, the cube spans y from 0 to 4, and its walls stand at x
  // and z of -3 and 3.
  room.transform().setLocalScale({6, 4, 6});
  room.addComponent<engine::MeshRenderer>(engine::Mesh::cube());
  room.addComponent<game::ReverseCollider>();

  auto& ball = fx.object("Ball");
  ball.transform().setPosition({0, 2, 0});
  // Without rotation the box stays level, so its centre rests half its size, 0.25, above the
  // floor.
  ball.addComponent<engine::Rigidbody>(
      engine::Rigidbody::Settings{.constraints = engine::Constraints::FreezeRotation});
  ball.addComponent<engine::BoxCollider>(engine::BoxCollider::Settings{.size = Vec3(0.5f)});
  fx.steps(1);
  ball.getComponent<engine::Rigidbody>()->setVelocity({12, 0, 5});
  float lowest = 10, farthest = 0;
  for (int i = 0; i < 150; ++i) {
    fx.steps(1);
    Vec3 p = ball.transform().position();
    // The extremes are gathered over all the steps, because a body that left the room for a moment
    // could be back inside by the end.
    lowest = std::min(lowest, p.y);
    farthest = std::max({farthest, std::fabs(p.x), std::fabs(p.z)});
  }
  // At rest the centre is at about 0.25, so this limit leaves 0.05 for sinking into the floor.
  EXPECT_GT(lowest, 0.2f) << "it lands on the room's floor, its half size above it";
  // Thrown at 12 units/s the box dips into a wall for a step or two, never through it.
  EXPECT_LT(farthest, 3.0f) << "the walls at 3 keep it in";
  Vec3 end = ball.transform().position();
  // A box resting against a wall has its centre at 3 - 0.25 = 2.75, so by the end it may be at
  // most 0.05 deep in the wall.
  EXPECT_LT(std::max(std::fabs(end.x), std::fabs(end.z)), 2.8f);

  // Its floor faces up now: ground for the navigation.
  auto ground = fx.engine.system<engine::Navigation>().samplePosition({1, 0, 1}, {0.2f, 0.5f, 0.2f});
  ASSERT_TRUE(ground.has_value());
  EXPECT_FLOAT_EQ(ground->y, 0.0f);
}
