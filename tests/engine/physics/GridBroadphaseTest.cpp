#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "physics/GridBroadphase.h"

using engine::GridBroadphase;

namespace {

// A broadphase over Bullet's own pair cache, fed the same boxes as a twin. With `runs` it hands its
// new pairs over in runs, each pair then added as the cache would add any other; without, every pair
// goes straight to the cache.
struct Grid {
  btHashedOverlappingPairCache cache;
  GridBroadphase broadphase{cache};
  std::vector<btBroadphaseProxy*> proxies;

  static std::vector<std::size_t>* runSizes;

  explicit Grid(bool runs) {
    if (!runs) return;
    broadphase.setAddNew(
        [](btOverlappingPairCache& cache, const GridBroadphase::NewPair* pairs, std::size_t count) {
          runSizes->push_back(count);
          for (std::size_t i = 0; i < count; ++i) cache.addOverlappingPair(pairs[i].a, pairs[i].b);
        });
  }
  ~Grid() {
    for (btBroadphaseProxy* p : proxies) broadphase.destroyProxy(p, nullptr);
  }
  void add(const std::pair<btVector3, btVector3>& box) {
    proxies.push_back(
        broadphase.createProxy(box.first, box.second, BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, nullptr));
  }
  void move(std::size_t i, const std::pair<btVector3, btVector3>& box) {
    broadphase.setAabb(proxies[i], box.first, box.second, nullptr);
  }
  // The cache's pairs in its order, by the proxies' ids, which both grids hand out alike.
  std::vector<std::pair<int, int>> pairs() {
    std::vector<std::pair<int, int>> out;
    btBroadphasePairArray& array = cache.getOverlappingPairArray();
    for (int i = 0; i < array.size(); ++i)
      out.emplace_back(array[i].m_pProxy0->getUid(), array[i].m_pProxy1->getUid());
    return out;
  }
};
std::vector<std::size_t>* Grid::runSizes = nullptr;

}  // namespace

// A crowd arrives on a floor while older boxes move into one another and into it: the new pairs,
// handed over in runs, and the older boxes' pairs, added one by one, end in the cache in the very
// order that adding every pair at once gives, step after step.
TEST(GridBroadphase, NewPairsHandedOverInRunsLieWhereSinglePairsWould) {
  std::vector<std::size_t> runSizes;
  Grid::runSizes = &runSizes;
  Grid runs(true), single(false);
  auto both = [&](auto&& f) {
    f(runs);
    f(single);
  };
  auto box = [](float x, float z, float half) {
    return std::pair{btVector3(x - half, 0, z - half), btVector3(x + half, 1, z + half)};
  };
  both([&](Grid& g) { g.add({btVector3(-40, -1, -40), btVector3(40, 0.1f, 40)}); });
  for (int i = 0; i < 40; ++i) {
    auto b = box(float(i % 8) * 3.0f - 12, float(i / 8) * 3.0f - 30, 0.4f);
    both([&](Grid& g) { g.add(b); });
  }
  both([](Grid& g) { g.broadphase.calculateOverlappingPairs(nullptr); });
  ASSERT_EQ(runs.pairs(), single.pairs());

  engine::Random random(11);
  for (int step = 0; step < 3; ++step) {
    runSizes.clear();
    // Older boxes slide onto their neighbours and back: pairs of two old proxies, found among the
    // new ones.
    const float shift = step % 2 == 0 ? 2.8f : 0.0f;
    for (std::size_t i = 1; i <= 40; i += 3) {
      auto b = box(float((i - 1) % 8) * 3.0f - 12 + shift, float((i - 1) / 8) * 3.0f - 30, 0.4f);
      both([&](Grid& g) { g.move(i, b); });
    }
    const int oldest = single.proxies.back()->getUid();
    auto before = single.pairs();
    for (int i = 0; i < 700; ++i) {
      auto b = box(random.range(-30.0f, 30.0f), random.range(-30.0f, 30.0f), 0.3f);
      both([&](Grid& g) { g.add(b); });
    }
    both([](Grid& g) { g.broadphase.calculateOverlappingPairs(nullptr); });
    ASSERT_EQ(runs.pairs(), single.pairs()) << "step " << step;
    EXPECT_GT(runSizes.size(), 2u) << "step " << step;
    if (step % 2 == 0) {
      int oldPairs = 0;
      for (auto pair : single.pairs())
        oldPairs +=
            int(pair.second <= oldest && std::find(before.begin(), before.end(), pair) == before.end());
      EXPECT_GT(oldPairs, 0) << "step " << step;
    }
    // The crowd leaves again, but for every tenth, which stays to be passed by or met.
    for (std::size_t i = runs.proxies.size(); i-- > 41;)
      if (i % 10 != 0)
        both([&](Grid& g) {
          g.broadphase.destroyProxy(g.proxies[i], nullptr);
          g.proxies.erase(g.proxies.begin() + std::ptrdiff_t(i));
        });
  }
}

// A box comes from off a post onto it, or the other way, and stands still there through a step, then
// moves twice before the next one: the pair the step leaves is the one its last place gives, whatever
// its first move did, and is in the cache once. A still step after keeps it, and a last move away ends
// it.
TEST(GridBroadphase, TwoMovesBetweenStepsPairAsTheLastPlaceDoes) {
  struct Case {
    const char* name;
    float start, first, second;  // the box's x; the post spans [0, 1]
  };
  const Case cases[] = {
      {"onto the post and on over it", 3.0f, 0.8f, 0.2f},
      {"off the post and back onto it", 0.5f, 3.0f, 0.4f},
      {"over the post and off it", 0.5f, 0.7f, 3.0f},
      {"onto the post and off again", 3.0f, 0.5f, 3.5f},
      {"along the post, staying on it", 0.2f, 0.9f, 0.6f},
  };
  auto box = [](float x) { return std::pair{btVector3(x, 0, 0), btVector3(x + 0.5f, 1, 0.5f)}; };
  auto overlaps = [](float x) { return x <= 1.0f && x + 0.5f >= 0.0f; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid grid(false);
    grid.add({btVector3(0, 0, 0), btVector3(1, 1, 0.5f)});
    grid.add(box(overlaps(c.start) ? 8.0f : 0.3f));
    grid.broadphase.calculateOverlappingPairs(nullptr);
    grid.move(1, box(c.start));
    grid.broadphase.calculateOverlappingPairs(nullptr);
    grid.broadphase.calculateOverlappingPairs(nullptr);
    ASSERT_EQ(grid.pairs().size(), overlaps(c.start) ? 1u : 0u);
    grid.move(1, box(c.first));
    grid.move(1, box(c.second));
    grid.broadphase.calculateOverlappingPairs(nullptr);
    EXPECT_EQ(grid.pairs().size(), overlaps(c.second) ? 1u : 0u);
    grid.broadphase.calculateOverlappingPairs(nullptr);
    EXPECT_EQ(grid.pairs().size(), overlaps(c.second) ? 1u : 0u);
    grid.move(1, box(5.0f));
    grid.broadphase.calculateOverlappingPairs(nullptr);
    EXPECT_TRUE(grid.pairs().empty());
  }
}
