#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "BareBullet.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "physics/PhysicsWorld.h"

using namespace engine;

// The arena at its busiest: 3000 trigger cubes of size 0.5 on a 100 x 100 floor, 2000 lying still and
// 1000 in seven teams whose roots move (and turn) every step. Both benchmarks build the same cubes at
// the same places from one seed and move them the same way; one step is timed.
namespace {

constexpr int kStill = 2000;
constexpr int kTeams = 7;
constexpr int kMembers = 1000;
constexpr float kHalf = 0.25f;
constexpr float kArenaRadius = 30.0f;
constexpr float kTeamRadius = 4.0f;
constexpr float kAngularSpeed = 0.2f;  // rad/s on the arena circle: about 6 units per second

struct Layout {
  std::vector<Vec3> still;
  std::vector<std::vector<Vec3>> members;  // local offsets under each root
};

Layout makeLayout() {
  std::mt19937 gen(12345);
  std::uniform_real_distribution<float> across(-48.0f, 48.0f), unit(0.0f, 1.0f);
  Layout layout;
  for (int i = 0; i < kStill; ++i) layout.still.push_back({across(gen), kHalf, across(gen)});
  layout.members.resize(kTeams);
  for (int i = 0; i < kMembers; ++i) {
    float r = kTeamRadius * std::sqrt(unit(gen)), a = 6.2831853f * unit(gen);
    layout.members[static_cast<std::size_t>(i % kTeams)].push_back({r * std::cos(a), kHalf, r * std::sin(a)});
  }
  return layout;
}

// Where root `team` stands after `step` steps, and which way it faces (yaw, radians).
void rootPose(int team, std::int64_t step, Vec3& position, float& yaw) {
  float angle = 6.2831853f * float(team) / kTeams + kAngularSpeed * Time::kFixedDeltaTime * float(step);
  position = {kArenaRadius * std::cos(angle), 0.0f, kArenaRadius * std::sin(angle)};
  yaw = -angle;
}

struct CallbackCounter : Component {
  CallbackCounter() : Component(Callbacks::None) {}
  void onTriggerEnter(Collider&) override { ++count; }
  void onTriggerStay(Collider&) override { ++count; }
  static inline std::int64_t count = 0;
};

}  // namespace

namespace {

// The arena in our layer: cubes with a rigid body (not simulated), a trigger box collider and a
// component that counts its callbacks, as the game's cubes have.
struct OurArena {
  explicit OurArena(const Layout& layout, int fallers = 0) : eng(settings()), physics(eng.system<Physics>()) {
    GameObject& floor = eng.createObject("floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>(BoxCollider::Settings{.size = {100, 1, 100}});
    for (Vec3 p : layout.still) addCube(p, nullptr);
    for (int t = 0; t < kTeams; ++t) {
      GameObject& root = eng.createObject("team");
      roots.push_back(&root.transform());
      placeRoot(t);
      for (Vec3 local : layout.members[static_cast<std::size_t>(t)]) addCube(local, &root.transform());
    }
    for (int i = 0; i < fallers; ++i) {
      GameObject& sky = eng.createObject("sky");
      sky.transform().setPosition({float(i), 3.0f, 5.0f});
      sky.addComponent<Rigidbody>(Rigidbody::Settings{.constraints = Constraints::FreezeRotation});
      sky.addComponent<BoxCollider>(BoxCollider::Settings{.size = Vec3(2 * kHalf)});
    }
  }
  static EngineSettings settings() {
    EngineSettings s;
    s.seed = 1;
    return s;
  }
  void addCube(Vec3 position, Transform* parent) {
    GameObject& cube = eng.createObject("cube", parent);
    cube.setLayer(Layers::kMob);
    cube.transform().setLocalPosition(position);
    cube.addComponent<Rigidbody>(Rigidbody::Settings{.useGravity = false});
    cube.addComponent<BoxCollider>(BoxCollider::Settings{.size = Vec3(2 * kHalf), .isTrigger = true});
    cube.addComponent<CallbackCounter>();
  }
  void placeRoot(int team) {
    Vec3 p;
    float yaw;
    rootPose(team, step, p, yaw);
    roots[static_cast<std::size_t>(team)]->setPosition(p);
    roots[static_cast<std::size_t>(team)]->setRotation(glm::angleAxis(yaw, Vec3(0, 1, 0)));
  }
  void moveAndStep() {
    ++step;
    for (int t = 0; t < kTeams; ++t) placeRoot(t);
    physics.step();
  }

  Engine eng;
  Physics& physics;
  std::vector<Transform*> roots;
  std::int64_t step = 0;
};

void physicsStepOurs(benchmark::State& state, int fallers) {
  OurArena arena(makeLayout(), fallers);
  for (int i = 0; i < 20; ++i) arena.moveAndStep();
  CallbackCounter::count = 0;
  std::int64_t overlaps = 0;
  PhysicsWorld& world = PhysicsWorld::of(arena.eng);
  for (auto _ : state) {
    arena.moveAndStep();
    overlaps += static_cast<std::int64_t>(world.triggerPairCount());
  }
  state.counters["overlaps"] = benchmark::Counter(double(overlaps), benchmark::Counter::kAvgIterations);
  state.counters["callbacks"] =
      benchmark::Counter(double(CallbackCounter::count), benchmark::Counter::kAvgIterations);
  state.counters["bpPairs"] = double(world.broadphasePairCount());
}

}  // namespace

static void PhysicsStepOurs(benchmark::State& state) {
  physicsStepOurs(state, 0);
}
BENCHMARK(PhysicsStepOurs)->Unit(benchmark::kMicrosecond);

// The same with five solid cubes under gravity resting on the floor: Bullet's dynamics step runs too.
static void PhysicsStepOursWithFallingCubes(benchmark::State& state) {
  physicsStepOurs(state, 5);
}
BENCHMARK(PhysicsStepOursWithFallingCubes)->Unit(benchmark::kMicrosecond);

// End of a match: the seven teams (1000 cubes) are destroyed in one frame.
static void PhysicsDestroyTeams(benchmark::State& state) {
  Layout layout = makeLayout();
  for (auto _ : state) {
    state.PauseTiming();
    auto arena = std::make_unique<OurArena>(layout);
    for (int i = 0; i < 5; ++i) arena->moveAndStep();
    for (Transform* root : arena->roots) arena->eng.destroy(root->gameObject());
    state.ResumeTiming();
    arena->eng.frame(0.0f);
    state.PauseTiming();
    arena.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(PhysicsDestroyTeams)->Unit(benchmark::kMillisecond)->Iterations(5);

namespace {

void physicsStepBare(benchmark::State& state, bool tuned) {
  Layout layout = makeLayout();
  BareBullet bare(tuned);
  const int trigger = btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT;
  btVector3 half(kHalf, kHalf, kHalf);
  bare.add(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)), btVector3(50, 0.5f, 50),
           btCollisionObject::CF_STATIC_OBJECT);
  for (Vec3 p : layout.still)
    bare.add(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)), half, trigger);

  auto rootTransform = [](int team, std::int64_t step) {
    Vec3 p;
    float yaw;
    rootPose(team, step, p, yaw);
    return btTransform(btQuaternion(btVector3(0, 1, 0), yaw), btVector3(p.x, p.y, p.z));
  };
  struct Member {
    btCollisionObject* object;
    btTransform local;
  };
  std::vector<std::vector<Member>> teams(kTeams);
  for (int t = 0; t < kTeams; ++t)
    for (Vec3 local : layout.members[static_cast<std::size_t>(t)]) {
      btTransform l(btQuaternion::getIdentity(), btVector3(local.x, local.y, local.z));
      teams[static_cast<std::size_t>(t)].push_back({bare.add(rootTransform(t, 0) * l, half, trigger), l});
    }

  std::int64_t step = 0;
  std::int64_t overlaps = 0;
  auto run = [&] {
    ++step;
    for (int t = 0; t < kTeams; ++t) {
      btTransform root = rootTransform(t, step);
      for (Member& m : teams[static_cast<std::size_t>(t)]) {
        m.object->setWorldTransform(root * m.local);
        if (tuned) bare.world->updateSingleAabb(m.object);
      }
    }
    bare.world->performDiscreteCollisionDetection();
    overlaps += bare.overlaps();
  };
  for (int i = 0; i < 20; ++i) run();
  overlaps = 0;
  for (auto _ : state) run();
  state.counters["overlaps"] = benchmark::Counter(double(overlaps), benchmark::Counter::kAvgIterations);
  state.counters["bpPairs"] = double(bare.broadphase->getOverlappingPairCache()->getNumOverlappingPairs());
}

}  // namespace

static void PhysicsStepBare(benchmark::State& state) {
  physicsStepBare(state, true);
}
BENCHMARK(PhysicsStepBare)->Unit(benchmark::kMicrosecond);

// For reference: the same with Bullet's defaults (every box refreshed, no deferred collide).
static void PhysicsStepBareDefaults(benchmark::State& state) {
  physicsStepBare(state, false);
}
BENCHMARK(PhysicsStepBareDefaults)->Unit(benchmark::kMicrosecond);

namespace {

// The match start's placement: 2000 mobs, each at a spot that a box query has just found free, so
// every query first brings the mob made before it into the world. The spots are jittered on a grid
// and never overlap, so all 2000 are made. With placeFirst the same mobs are made without asking,
// brought in by one step, and then as many queries asked beside them: the same colliders and
// queries, with one flush instead of 2000.
void placement(benchmark::State& state, bool placeFirst) {
  constexpr int kMobs = 2000;
  std::int64_t free = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto eng = std::make_unique<Engine>(OurArena::settings());
    Physics& physics = eng->system<Physics>();
    std::mt19937 gen(99);
    std::uniform_real_distribution<float> jitter(-0.5f, 0.5f);
    std::vector<Vec3> spots;
    for (int i = 0; i < kMobs; ++i)
      spots.push_back(
          {float(i % 45) * 2.0f - 45.0f + jitter(gen), 0, float(i / 45) * 2.0f - 45.0f + jitter(gen)});
    // The yes-or-no question the spawner asks.
    auto ask = [&](Vec3 p) {
      return !physics.checkBox(p, Vec3(0.25f), kIdentityRotation, Layers::bit(Layers::kMob));
    };
    auto make = [&](Vec3 p) {
      GameObject& mob = eng->createObject("mob");
      mob.setLayer(Layers::kMob);
      mob.transform().setPosition(p);
      mob.addComponent<Rigidbody>(Rigidbody::Settings{.useGravity = false});
      mob.addComponent<BoxCollider>(BoxCollider::Settings{.size = Vec3(2 * kHalf), .isTrigger = true});
    };
    state.ResumeTiming();
    if (placeFirst) {
      for (Vec3 p : spots) make(p);
      physics.step();
      for (Vec3 p : spots) free += ask(p + Vec3(1.0f, 0, 1.0f));
    } else {
      for (Vec3 p : spots)
        if (ask(p)) {
          ++free;
          make(p);
        }
      physics.step();
    }
    state.PauseTiming();
    eng.reset();
    state.ResumeTiming();
  }
  state.counters["free"] = benchmark::Counter(double(free), benchmark::Counter::kAvgIterations);
}

}  // namespace

static void PhysicsPlacement2000(benchmark::State& state) {
  placement(state, false);
}
BENCHMARK(PhysicsPlacement2000)->Unit(benchmark::kMillisecond)->Iterations(10);

// Baseline: the same mobs brought in by one step, the same number of queries after it.
static void PhysicsPlacement2000FlushOnce(benchmark::State& state) {
  placement(state, true);
}
BENCHMARK(PhysicsPlacement2000FlushOnce)->Unit(benchmark::kMillisecond)->Iterations(10);
