#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "BareBullet.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/actors/ActorBase.h"
#include "game/actors/CubeController.h"
#include "game/match/ActorManager.h"
#include "game/prototype/GameManager.h"
#include "game/scene/GameScene.h"
#include "physics/PhysicsWorld.h"
#include "physics/ShapeMath.h"
#include "render/Frustum.h"
#include "support/PageFaults.h"
#include "support/TempDir.h"

using namespace engine;
using game::ActorBase;
using game::ActorManager;
using game::CubeController;

// The game at the largest scale it reaches: the scene "Main" in a match with 2000 mobs asked for and
// seven teams grown to 300 cubes each, every team moving. The frame benchmarks run one episode of
// kEpisodeFrames frames from the same seeded start, so every run times the same frames; the spikes
// (a team of 300 destroyed, the match start) and the baselines (bare Bullet on the same boxes, plain
// walks over the same transforms and boxes) are in the same binary.
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMobs = 2000;
constexpr int kTeamSize = 300;
constexpr int kEpisodeFrames = 600;
constexpr int kFinger = 3;

using Clock = std::chrono::steady_clock;
// A start that faults hundreds of fresh pages is slower for it, whatever its own work.
using testing_support::pageFaults;
double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Per-frame times of one episode, as counters: the distribution matters as much as the mean.
struct FrameTimes {
  std::vector<double> ms;
  void report(benchmark::State& state) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, std::size_t(q * double(ms.size())))]; };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = ms.back();
  }
};

// Where team t's root stands relative to its start after n frames: a slow circle, so the teams
// sweep over fresh mobs without leaving the arena.
Vec3 circleOffset(int team, std::int64_t n) {
  float a = 0.6f * kFrame * float(n) + float(team);
  return 6.0f * Vec3(std::cos(a) - std::cos(float(team)), 0.0f, std::sin(a) - std::sin(float(team)));
}

struct BigMatch {
  testing_support::TempDir dir;
  Engine engine{EngineSettings{.seed = 7, .dataDir = dir.path(), .headless = true}};
  ActorManager* am = nullptr;
  std::int64_t frames = 0;

  /// In the title screen: the match is not started yet.
  explicit BigMatch(bool start = true) {
    game::registerGameScene();
    engine.loadScene("Main");
    engine.frame(kFrame);
    am = ActorManager::Instance.get();
    am->mobCount = kMobs;
    if (start) startGrown();
  }

  void startGrown() {
    // No contacts while the teams are grown, so the start is the same whatever the growth order.
    contacts(false);
    am->startGame();
    engine.frame(kFrame);
    for (auto& a : am->allActor) grow(*a, kTeamSize - a->ChildCount());
    engine.frame(kFrame);
    engine.frame(kFrame);
    contacts(true);
  }

  void contacts(bool on) { game::GameManager::instance->GameEndFlag = !on; }

  // Recruits n fresh mobs in a grid in front of the team, every tenth one hanging below the previous
  // recruit and the rest below the master, as bench/UpdateScoreBench.cpp grows them.
  void grow(ActorBase& team, int n) {
    CubeController* parent = team.master->getComponent<CubeController>();
    Vec3 base = team.transform().position();
    for (int i = 0; i < n; ++i) {
      Vec3 at = base + Vec3(0.5f * float(i % 20) - 5, 0, 0.5f * float(i / 20) + 1);
      auto* mob =
          engine.instantiate<CubeController>(am->mobPrefab, at, kIdentityRotation, am->MobParent.get());
      mob->teamID = -1;
      parent->addFriend(*mob);
      if (i % 10 == 9) parent = mob;
    }
  }

  // The player's stick held over to one side and turned slowly, as a thumb would.
  void steer() {
    Joystick* stick = am->joystick.get();
    if (!stick) return;
    auto& input = engine.system<Input>();
    Rect area = RectTransform::of(stick->gameObject()).screenRect();
    Vec2 centre(area.x + area.width * 0.5f, area.y + area.height * 0.4f);
    if (frames == 0) input.pointerDown(kFinger, centre);
    float a = 0.8f * kFrame * float(frames);
    input.pointerMove(kFinger, centre + Vec2(std::cos(a), std::sin(a)) * (area.width * 0.12f));
  }

  void frame() {
    steer();
    engine.frame(kFrame);
    ++frames;
  }

  int cubesInTeams() const {
    int n = 0;
    for (auto& a : am->allActor)
      if (a) n += a->ChildCount() + (a->IsAlive() ? 1 : 0);
    return n;
  }
  int looseMobs() const { return am->MobParent->childCount(); }
  PhysicsWorld& physics() { return PhysicsWorld::of(engine); }
};

void matchFrame(benchmark::State& state, bool contacts) {
  BigMatch match;
  match.contacts(contacts);
  FrameTimes times;
  std::int64_t pairs = 0;
  int teamsAtStart = match.cubesInTeams(), mobsAtStart = match.looseMobs();
  for (auto _ : state) {
    Clock::time_point t = Clock::now();
    match.frame();
    times.ms.push_back(msSince(t));
    pairs += std::int64_t(match.physics().triggerPairCount());
  }
  times.report(state);
  state.counters["colliders"] = double(match.physics().colliderCount());
  state.counters["trigger_pairs"] = benchmark::Counter(double(pairs), benchmark::Counter::kAvgIterations);
  state.counters["team_cubes_start"] = teamsAtStart;
  state.counters["team_cubes_end"] = match.cubesInTeams();
  state.counters["mobs_start"] = mobsAtStart;
  state.counters["mobs_end"] = match.looseMobs();
}

}  // namespace

// The headline: one full Engine::frame of the match, contacts on (recruiting, fights, scoreboard).
static void MatchFrame(benchmark::State& state) {
  matchFrame(state, true);
}
BENCHMARK(MatchFrame)->Unit(benchmark::kMillisecond)->Iterations(kEpisodeFrames);

// The same episode with the contact rules off: every team still moves, nothing is recruited or
// destroyed. What a frame costs when only movement, physics and culling run.
static void MatchFrameNoContacts(benchmark::State& state) {
  matchFrame(state, false);
}
BENCHMARK(MatchFrameNoContacts)->Unit(benchmark::kMillisecond)->Iterations(kEpisodeFrames);

// ---------------------------------------------------------------------------------------------------
// The phases alone, against plain baselines on the same data.

namespace {

// The scene's boxes as plain data: the world box of every active box collider, and which team root
// (if any) carries it.
struct BoxSnapshot {
  struct Box {
    shapes::Obb box;
    bool trigger;
    int team;  // index into BigMatch::am->allActor, or -1
  };
  std::vector<Box> boxes;

  explicit BoxSnapshot(BigMatch& match) {
    std::vector<Transform*> roots;
    for (auto& a : match.am->allActor) roots.push_back(&a->transform());
    for (GameObject* r : match.engine.roots())
      r->visit([&](const GameObject& o) {
        if (!o.activeInHierarchy()) return false;
        for (BoxCollider* c : o.getComponents<BoxCollider>()) {
          if (!c->isActiveAndEnabled()) continue;
          const Mat4& m = o.transform().localToWorld();
          int team = -1;
          for (std::size_t t = 0; t < roots.size(); ++t)
            if (o.transform().isChildOf(*roots[t])) team = int(t);
          boxes.push_back(
              {shapes::boxOf(m, shapes::frameOf(m), c->center(), c->size()), c->isTrigger(), team});
        }
        return true;
      });
  }
};

// The match's boxes in bare Bullet, tuned as engine/src/physics does it; the team members remember
// where they started.
struct BareMatch {
  struct Member {
    btCollisionObject* object;
    btVector3 start;
    int team;
  };

  explicit BareMatch(const BoxSnapshot& snapshot) {
    for (const BoxSnapshot::Box& b : snapshot.boxes) {
      const Vec3* a = b.box.axis;
      btTransform t(btMatrix3x3(a[0].x, a[1].x, a[2].x, a[0].y, a[1].y, a[2].y, a[0].z, a[1].z, a[2].z),
                    btVector3(b.box.center.x, b.box.center.y, b.box.center.z));
      int flags = b.trigger
                      ? btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT
                      : btCollisionObject::CF_STATIC_OBJECT;
      btCollisionObject* o = bullet.add(t, btVector3(b.box.half.x, b.box.half.y, b.box.half.z), flags);
      bullet.world->updateSingleAabb(o);
      if (b.team >= 0) members.push_back({o, t.getOrigin(), b.team});
    }
  }

  void moveTeams(std::int64_t n) {
    for (Member& m : members) {
      Vec3 d = circleOffset(m.team, n);
      m.object->getWorldTransform().setOrigin(m.start + btVector3(d.x, d.y, d.z));
      bullet.world->updateSingleAabb(m.object);
    }
  }

  BareBullet bullet;
  std::vector<Member> members;
};

struct MovedRoots {
  std::vector<Transform*> roots;
  std::vector<Vec3> starts;
  explicit MovedRoots(BigMatch& match) {
    for (auto& a : match.am->allActor) {
      roots.push_back(&a->transform());
      starts.push_back(a->transform().position());
    }
  }
  void move(std::int64_t n) {
    for (std::size_t t = 0; t < roots.size(); ++t) roots[t]->setPosition(starts[t] + circleOffset(int(t), n));
  }
};

}  // namespace

// Our physics step alone on the match's colliders, the team roots moved between steps. The contact
// rules are off so the boxes stay the same as in the bare Bullet baseline.
static void MatchPhysicsStep(benchmark::State& state) {
  BigMatch match;
  match.contacts(false);
  MovedRoots roots(match);
  std::int64_t n = 0, pairs = 0;
  for (auto _ : state) {
    roots.move(++n);
    match.engine.system<Physics>().step();
    pairs += std::int64_t(match.physics().triggerPairCount());
  }
  state.counters["colliders"] = double(match.physics().colliderCount());
  state.counters["overlaps"] = benchmark::Counter(double(pairs), benchmark::Counter::kAvgIterations);
  state.counters["bp_pairs"] = double(match.physics().broadphasePairCount());
}
BENCHMARK(MatchPhysicsStep)->Unit(benchmark::kMicrosecond);

// Baseline: bare Bullet collision detection on the same boxes, moved the same way.
static void MatchPhysicsStepBareBullet(benchmark::State& state) {
  BigMatch match;
  BoxSnapshot snapshot(match);
  BareMatch bare(snapshot);
  std::int64_t n = 0, overlaps = 0;
  for (auto _ : state) {
    bare.moveTeams(++n);
    bare.bullet.world->performDiscreteCollisionDetection();
    overlaps += bare.bullet.overlaps();
  }
  state.counters["colliders"] = double(snapshot.boxes.size());
  state.counters["overlaps"] = benchmark::Counter(double(overlaps), benchmark::Counter::kAvgIterations);
  state.counters["bp_pairs"] =
      double(bare.bullet.broadphase->getOverlappingPairCache()->getNumOverlappingPairs());
}
BENCHMARK(MatchPhysicsStepBareBullet)->Unit(benchmark::kMicrosecond);

// The seven team roots moved and every world matrix of the scene read, through our transforms.
static void MatchTransformWalk(benchmark::State& state) {
  BigMatch match;
  MovedRoots roots(match);
  std::vector<Transform*> all;
  for (GameObject* r : match.engine.roots())
    r->visit([&](const GameObject& o) {
      all.push_back(&o.transform());
      return true;
    });
  std::int64_t n = 0;
  for (auto _ : state) {
    roots.move(++n);
    float sum = 0;
    for (Transform* t : all) sum += t->localToWorld()[3].x;
    benchmark::DoNotOptimize(sum);
  }
  state.counters["transforms"] = double(all.size());
}
BENCHMARK(MatchTransformWalk)->Unit(benchmark::kMicrosecond);

// Baseline: the same hierarchy as flat arrays (parents before children), every world matrix
// recomputed from the local values each time.
static void MatchTransformWalkNaive(benchmark::State& state) {
  BigMatch match;
  MovedRoots roots(match);
  struct Node {
    int parent;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  std::vector<Node> nodes;
  std::vector<int> teamNodes(roots.roots.size(), -1);
  for (GameObject* r : match.engine.roots()) {
    std::vector<std::pair<const Transform*, int>> stack{{&r->transform(), -1}};
    while (!stack.empty()) {
      auto [t, parent] = stack.back();
      stack.pop_back();
      int self = int(nodes.size());
      nodes.push_back({parent, t->localPosition(), t->localRotation(), t->localScale()});
      for (std::size_t k = 0; k < roots.roots.size(); ++k)
        if (roots.roots[k] == t) teamNodes[k] = self;
      for (int i = t->childCount() - 1; i >= 0; --i) stack.push_back({&t->getChild(i), self});
    }
  }
  std::vector<Vec3> starts;
  for (int k : teamNodes) starts.push_back(nodes[std::size_t(k)].position);
  std::vector<Mat4> world(nodes.size());
  std::int64_t n = 0;
  for (auto _ : state) {
    ++n;
    for (std::size_t k = 0; k < teamNodes.size(); ++k)
      nodes[std::size_t(teamNodes[k])].position = starts[k] + circleOffset(int(k), n);
    float sum = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const Node& nd = nodes[i];
      Mat4 local =
          glm::scale(glm::translate(Mat4(1.0f), nd.position) * glm::mat4_cast(nd.rotation), nd.scale);
      world[i] = nd.parent < 0 ? local : world[std::size_t(nd.parent)] * local;
      sum += world[i][3].x;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["transforms"] = double(nodes.size());
}
BENCHMARK(MatchTransformWalkNaive)->Unit(benchmark::kMicrosecond);

// The render phase alone (headless: no GPU) while the teams move. Arg 0: nobody asks what the frame
// saw (a headless match between two contacts); 1: the stats are read every frame, which culls and
// counts every renderer as a drawn frame does.
static void MatchRender(benchmark::State& state) {
  BigMatch match;
  match.contacts(false);
  MovedRoots roots(match);
  Renderer& renderer = match.engine.system<Renderer>();
  std::int64_t n = 0;
  int drawn = 0;
  for (auto _ : state) {
    roots.move(++n);
    renderer.render();
    if (state.range(0) == 1) drawn = renderer.stats().instances;
  }
  benchmark::DoNotOptimize(drawn);
  state.counters["renderers"] = renderer.meshRendererCount();
  state.counters["drawn"] = renderer.stats().instances;
}
BENCHMARK(MatchRender)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Baseline: the same renderers' world boxes in a flat array, recomputed for the moved teams, tested
// against the main camera's frustum, and the drawn ones' matrices copied out.
static void MatchRenderNaive(benchmark::State& state) {
  BigMatch match;
  MovedRoots roots(match);
  struct Item {
    Bounds local;
    Mat4 model;
    int team;
  };
  std::vector<Item> items;
  for (GameObject* r : match.engine.roots())
    r->visit([&](const GameObject& o) {
      if (!o.activeInHierarchy()) return false;
      if (auto* mr = o.getComponent<MeshRenderer>(); mr && mr->isActiveAndEnabled()) {
        int team = -1;
        for (std::size_t t = 0; t < roots.roots.size(); ++t)
          if (o.transform().isChildOf(*roots.roots[t])) team = int(t);
        items.push_back({{Vec3(0.0f), Vec3(0.5f)}, o.transform().localToWorld(), team});
      }
      return true;
    });
  Camera* camera = match.engine.system<Renderer>().mainCamera();
  Frustum frustum(camera->viewProjectionMatrix());
  std::vector<Mat4> drawn;
  std::int64_t n = 0;
  for (auto _ : state) {
    ++n;
    drawn.clear();
    for (Item& it : items) {
      Mat4 m = it.model;
      if (it.team >= 0) m[3] += Vec4(circleOffset(it.team, n) - circleOffset(it.team, n - 1), 0.0f);
      it.model = m;
      if (frustum.intersects(it.local.transformed(m))) drawn.push_back(m);
    }
    benchmark::DoNotOptimize(drawn.data());
  }
  state.counters["renderers"] = double(items.size());
  state.counters["drawn"] = double(drawn.size());
}
BENCHMARK(MatchRenderNaive)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------------------
// Spikes.

namespace {

// Replaces enemy team i (dead or alive) with a fresh one of kTeamSize cubes at its spawn point, as
// createEnemy makes it, in the registry's same places.
ActorBase& freshEnemyTeam(BigMatch& match, std::size_t i) {
  ActorManager& am = *match.am;
  ActorBase* old = am.enemyActor[i].get();
  Vec3 at = old->transform().position();
  int teamID = old->teamID;
  GameObject& root =
      match.engine.instantiate(am.enemyPrefabs[0], at, kIdentityRotation, am.ActorParent.get());
  root.setName("Enemy");
  auto* actor = root.getComponent<ActorBase>();
  actor->setTeamID(teamID);
  actor->actorName = old->actorName;
  for (auto& a : am.allActor)
    if (a.get() == old) a = actor;
  am.enemyActor[i] = actor;
  match.engine.destroy(old->gameObject());
  match.grow(*actor, kTeamSize - actor->ChildCount());
  return *actor;
}

}  // namespace

// The frame in which a team of 300 goes: its master destroyed (a contact kills a master this way;
// the whole tree below goes with it), with the rest of the match running.
static void MatchTeamDestroyed300(benchmark::State& state) {
  BigMatch match;
  match.contacts(false);
  for (auto _ : state) {
    state.PauseTiming();
    // The same team each time, so the other six stay at their full size.
    ActorBase& team = freshEnemyTeam(match, 0);
    match.frame();
    match.frame();
    state.ResumeTiming();
    match.engine.destroy(*team.master);
    match.frame();
  }
  state.counters["colliders"] = double(match.physics().colliderCount());
  state.counters["bp_pairs"] = double(match.physics().broadphasePairCount());
}
BENCHMARK(MatchTeamDestroyed300)->Unit(benchmark::kMillisecond)->Iterations(30);

// Baseline: a frame of the same match in which nothing is destroyed.
static void MatchTeamDestroyed300Baseline(benchmark::State& state) {
  BigMatch match;
  match.contacts(false);
  for (auto _ : state) {
    state.PauseTiming();
    freshEnemyTeam(match, 0);
    match.frame();
    match.frame();
    state.ResumeTiming();
    match.frame();
  }
}
BENCHMARK(MatchTeamDestroyed300Baseline)->Unit(benchmark::kMillisecond)->Iterations(30);

// Baseline: bare Bullet removing the same 301 boxes from a world holding the match's boxes.
static void MatchTeamDestroyed300BareBullet(benchmark::State& state) {
  BigMatch match;
  BoxSnapshot snapshot(match);
  std::unique_ptr<BareMatch> bare;
  for (auto _ : state) {
    state.PauseTiming();
    bare = std::make_unique<BareMatch>(snapshot);
    bare->bullet.world->performDiscreteCollisionDetection();
    state.ResumeTiming();
    for (BareMatch::Member& m : bare->members)
      if (m.team == 1) bare->bullet.world->removeCollisionObject(m.object);
  }
}
BENCHMARK(MatchTeamDestroyed300BareBullet)->Unit(benchmark::kMillisecond)->Iterations(10);

// The match start: startGame creates the player, six enemies and the 2000 mobs asked for, and the
// next frame brings them into the physics world and the renderer.
static void MatchStart2000(benchmark::State& state) {
  double startMs = 0, frameMs = 0;
  long faults = 0;
  int mobs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto match = std::make_unique<BigMatch>(false);
    state.ResumeTiming();
    long faultsBefore = pageFaults();
    Clock::time_point t = Clock::now();
    match->am->startGame();
    startMs += msSince(t);
    t = Clock::now();
    match->frame();
    frameMs += msSince(t);
    faults += pageFaults() - faultsBefore;
    state.PauseTiming();
    mobs = match->looseMobs();
    match.reset();
    state.ResumeTiming();
  }
  auto n = double(state.iterations());
  state.counters["startGame_ms"] = startMs / n;
  state.counters["first_frame_ms"] = frameMs / n;
  state.counters["mobs"] = mobs;
  state.counters["faults"] = double(faults) / n;
}
BENCHMARK(MatchStart2000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Baseline: 2000 bare engine objects with a trigger box each made in an empty world and brought into
// physics by one step.
static void MatchStart2000Bare(benchmark::State& state) {
  long faults = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Removed with the engine, untimed: the removal waits on the disk, and timed as the end of the
    // loop's body it made this baseline a tenth slower than its work.
    auto dir = std::make_unique<testing_support::TempDir>();
    auto eng = std::make_unique<Engine>(EngineSettings{.seed = 7, .dataDir = dir->path(), .headless = true});
    Physics& physics = eng->system<Physics>();
    state.ResumeTiming();
    long faultsBefore = pageFaults();
    for (int i = 0; i < kMobs; ++i) {
      GameObject& o = eng->createObject("Mob");
      o.transform().setPosition({float(i % 45) * 2.0f - 45.0f, 0, float(i / 45) * 2.0f - 45.0f});
      o.addComponent<BoxCollider>(BoxCollider::Settings{.size = Vec3(0.5f), .isTrigger = true});
    }
    physics.step();
    faults += pageFaults() - faultsBefore;
    state.PauseTiming();
    eng.reset();
    dir.reset();
    state.ResumeTiming();
  }
  state.counters["faults"] = double(faults) / double(state.iterations());
}
BENCHMARK(MatchStart2000Bare)->Unit(benchmark::kMillisecond)->Iterations(5);

// Back to the title after a match at this scale: restart destroys every team and mob (some 4000
// colliders) at the end of its frame and brings up the title's actor and mobs.
static void MatchRestart(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto match = std::make_unique<BigMatch>();
    match->frame();
    state.ResumeTiming();
    match->am->restart();
    match->frame();
    state.PauseTiming();
    match.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(MatchRestart)->Unit(benchmark::kMillisecond)->Iterations(5);
