#pragma once

#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

/// Bullet alone, the baseline of the physics benchmarks: boxes in a btCollisionWorld. Tuned, it is set
/// up as engine/src/physics does it (dbvt with deferred collide, bigger pools, only moved boxes
/// refreshed, by the caller); untuned, it keeps Bullet's defaults.
struct BareBullet {
  explicit BareBullet(bool tuned = true);
  ~BareBullet();
  BareBullet(const BareBullet&) = delete;
  BareBullet& operator=(const BareBullet&) = delete;

  /// A box of half extents half; flags are btCollisionObject's collision flags.
  btCollisionObject* add(const btTransform& t, btVector3 half, int flags);
  /// Overlapping pairs found by the last narrowphase, as our trigger test would count them.
  std::int64_t overlaps() const;

  struct MovedOnlyWorld final : btCollisionWorld {
    using btCollisionWorld::btCollisionWorld;
    // Every box is awake (sleeping pairs are skipped), so the base class would refresh them all.
    void updateAabbs() override {
      if (!movedOnly) btCollisionWorld::updateAabbs();
    }
    bool movedOnly = false;
  };

  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<MovedOnlyWorld> world;
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
};
