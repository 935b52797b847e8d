#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/Physics.h"
#include "physics/BulletPool.h"
#include "physics/GridBroadphase.h"
#include "physics/ShapeMath.h"

class btTriangleIndexVertexArray;
class btBvhTriangleMeshShape;

namespace engine {

class Collider;
class Engine;
class GameObject;
class Rigidbody;
class Transform;
struct Mesh;

/// Bullet behind Physics. One collision object per active collider: it follows its transform (only
/// what moved since the last look is updated, and a trigger box's Bullet pose only once Bullet's own
/// narrowphase is to read it), or, for the shape of a simulated Rigidbody, it is a Bullet rigid body
/// that drives the transform. Trigger pairs are tested exactly in our own near
/// callback; solid pairs go through Bullet's narrowphase. Each step's pairs are sorted by collider ids
/// and compared with the previous step's to make enter and stay.
///
/// Bullet objects are only added or removed outside Bullet's loops: user code never runs inside them.
/// Settings changes are applied lazily, before the next step or query; so is the removal of detached
/// colliders, which leave Bullet together, in the order they were detached.
class PhysicsWorld {
 public:
  /// Overlaps shallower than this are touching, not overlapping.
  static constexpr float kOverlapEpsilon = 1e-3f;
  /// Solid shapes whose contact points are closer than this touch.
  static constexpr float kContactDistance = 1e-3f;

  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The world of the engine's Physics system, which is made on first use.
  static PhysicsWorld& of(Engine& engine);
  /// None while the engine has no Physics system: none was used, or the engine is shutting down.
  static PhysicsWorld* find(Engine& engine);

  // Hooks of the components.
  void attach(Collider& collider);
  void detach(Collider& collider);
  /// Trigger flag or shape settings changed.
  void colliderChanged(Collider& collider);
  void tagChanged(const Collider& collider);
  void layerChanged(Collider& collider);
  /// Enabled, disabled or its settings changed: its colliders are looked at again.
  void bodyChanged(Rigidbody& body);
  Vec3 bodyVelocity(const Rigidbody& body) const;
  void setBodyVelocity(const Rigidbody& body, Vec3 velocity);

  void step(float dt);

  std::vector<Collider*> overlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, LayerMask mask);
  /// Whether overlapBox would find anything, without listing it.
  bool checkBox(Vec3 center, Vec3 halfExtents, Quat rotation, LayerMask mask);
  std::vector<Collider*> overlapSphere(Vec3 center, float radius, LayerMask mask);
  std::vector<Physics::Tagged> overlapSphereTagged(Vec3 center, float radius, LayerMask mask);
  std::vector<Collider*> boxCast(Vec3 center, Vec3 halfExtents, Vec3 direction, float maxDistance,
                                 LayerMask mask);

  Vec3 gravity() const;
  void setGravity(Vec3 gravity);

  // Counters for tests and benchmarks.
  std::size_t colliderCount() const { return live_.size(); }
  /// Trigger pairs overlapping at the last step.
  std::size_t triggerPairCount() const { return prevTriggers_.size(); }
  std::size_t contactPairCount() const { return prevContacts_.size(); }
  std::size_t broadphasePairCount();

 private:
  enum class Kind : std::uint8_t { Box, Sphere, Mesh };

  template <class T>
  using Owned = std::unique_ptr<T, BulletDelete>;
  enum class Event { TriggerEnter, TriggerStay, CollisionEnter };

  /// A collider as the world sees it. What a step reads of a moved box and of a pair comes first, in
  /// the first three cache lines (kHotBytes); the rest is for building, refreshing and other shapes.
  struct alignas(64) Proxy {
    // Whose it is and where the world keeps it: slot in proxies_, liveIndex in live_ and watch_.
    Collider* collider = nullptr;  // cleared in detach, which runs before the collider goes
    Transform* transform = nullptr;
    Component* tag = nullptr;  // Collider::queryTag, beside what a query reads first
    // Of the Bullet object, kept here so a move need not touch it: its broadphase entry, whether it
    // is static, and whether it still waits for the pose of the last move (posedLazily).
    btBroadphaseProxy* handle = nullptr;
    std::uint32_t id = 0;
    std::int32_t slot = -1;
    int layer = 0;  // its object's, told by setLayer: the queries' masks read no object
    Kind kind = Kind::Box;
    bool staticObject = false;
    bool poseOwed = false;
    // How it takes part, as of its last build (with group, collisionGroup and body below): when one
    // of these changes, the Bullet object is made again (only joining a collision group is applied
    // in place).
    bool trigger = false;
    bool drives = false;      // it is the shape that simulates its Rigidbody
    bool bodyOwn = false;     // body is on the collider's own object
    bool boxAligned = false;  // shapes::worldAligned(box)
    bool frameKnown = false;  // columns and frame are set
    // Of a box whose world box and broadphase box were made in full for the columns below and its
    // settings: what its frame and size decide of worldAligned, and the broadphase box's half size
    // before the contact threshold. A move that keeps the columns changes only the centres.
    bool boxKept = false;
    bool frameAligned = false;
    // Local shape settings, read from the collider when it is refreshed (the others further down).
    Vec3 localCenter{0.0f};
    // World shape as of the last sync: the exact trigger tests and the queries read these, not Bullet.
    shapes::Obb box;
    btVector3 aabbHalf{0.0f, 0.0f, 0.0f};
    // The world matrix's first three columns at the last sync and the frame made of them: a team
    // moving across the floor changes only the fourth.
    Vec3 columns[3];
    static constexpr std::size_t kHotBytes = 192;

    shapes::Ball ball;
    Vec3 scale{1.0f};
    shapes::Frame frame;

    std::size_t liveIndex = 0;
    bool dirty = false;      // waiting in dirty_ for the next flush
    bool simulated = false;  // its Rigidbody is simulated
    int group = 0;
    int collisionGroup = 0;  // Collider::collisionGroup
    Ref<Rigidbody> body;
    const void* bodyKey = nullptr;  // identity of body, compared, never followed

    Vec3 localSize{1.0f};
    float localRadius = 0.5f;
    std::shared_ptr<const Mesh> mesh;

    // The half extents the Bullet box was last given (none since the shape was made), and what it
    // made of them: the box inside its margin, and the margin.
    Vec3 shapeHalf{0.0f};
    bool shapeSized = false;
    Vec3 shapeInner{0.0f};
    float shapeMargin = 0.0f;

    // Bullet's side, owned here; meshData reads mesh in place.
    std::unique_ptr<btTriangleIndexVertexArray> meshData;
    std::unique_ptr<btBvhTriangleMeshShape> meshShape;
    Owned<btCollisionShape> shape;
    Owned<btCollisionObject> object;  // a btRigidBody when it drives
  };

  struct Pair {
    std::uint64_t key;  // lower id in the high half
    std::int32_t slotLo;
    std::int32_t slotHi;
  };

  /// A detached collider's Bullet object and shapes, still in Bullet until removeRetired.
  struct Retired {
    std::shared_ptr<const Mesh> mesh;  // meshData reads it in place
    std::unique_ptr<btTriangleIndexVertexArray> meshData;
    std::unique_ptr<btBvhTriangleMeshShape> meshShape;
    Owned<btCollisionShape> shape;
    Owned<btCollisionObject> object;
  };

  class Dispatcher;
  class DynamicsWorld;
  class PairCache;
  class PairFilter;
  static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                           const btDispatcherInfo& info);
  /// nearCallback's work, for the step's own walk over the pairs.
  static void nearPair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                       const btDispatcherInfo& info);
  static Proxy& proxyOf(const btBroadphaseProxy* proxy);
  static Pair makePair(const Proxy& a, const Proxy& b);
  /// Whether the two may form a pair at all.
  static bool mayMeet(const Proxy& a, const Proxy& b);
  /// Lowest key first. Keys are unique, so this is the one order any sort gives.
  void sortByKey(std::vector<Pair>& pairs);

  void markDirty(Proxy& p);
  /// Marks the object's built colliders; the others are marked already.
  void markObjectDirty(const GameObject& object);
  void flush();
  void processDirty();
  void syncMoved();
  void refreshObject(const GameObject& object);
  // rb: the collider's attached body.
  void refreshProxy(Proxy& p, Rigidbody* rb, bool& driverTaken);
  void readSettings(Proxy& p);
  void buildShape(Proxy& p);
  void build(Proxy& p);
  void unbuild(Proxy& p);
  /// Takes the proxy's Bullet object out of its hands, to leave Bullet with the next removeRetired.
  void retire(Proxy& p);
  void saveDriverVelocity(Proxy& p);
  void removeRetired();
  void removeRetiredPairs();
  /// Drops the pairs that a collision group change has made ones that never meet.
  void removeGroupedPairs();
  btTransform place(Proxy& p);
  btTransform place(Proxy& p, const Mat4& m);
  /// place for a moved transform: only the centres, when nothing else can have changed.
  void placeMoved(Proxy& p);
  static bool sameColumns(const Proxy& p, const Mat4& m);
  /// The object's broadphase box from its shape and pose t, as Bullet's updateSingleAabb makes it.
  void updateAabb(Proxy& p, const btTransform& t);
  /// A box's broadphase box at pose t before the contact threshold, and its half size kept.
  void boxAabb(Proxy& p, const btTransform& t, btVector3& lo, btVector3& hi);
  /// Grows lo-hi by the contact threshold; whether the broadphase takes it (else Bullet's own update
  /// of the object must, which takes an oversized moving one out).
  static bool grownFits(const Proxy& p, btVector3& lo, btVector3& hi);
  /// updateAabb's last part: the shape's box lo-hi at its pose, grown by the contact threshold.
  void setAabb(Proxy& p, btVector3 lo, btVector3 hi);
  static btMatrix3x3 basisOf(const shapes::Frame& f);
  /// Whether a move leaves the Bullet object's pose behind until ensurePose.
  static bool posedLazily(const Proxy& p);
  void ensurePose(Proxy& p);
  void applyBodySettings(Proxy& p, const Rigidbody& body);
  void writeBackDrivers();
  void purgeRemoved();
  void deliverEvents();
  void deliver(const Pair& pair, Event event);
  Collider* liveCollider(std::int32_t slot, std::uint32_t id) const;
  void releaseSlot(std::int32_t slot);

  bool exactOverlap(const Proxy& a, const Proxy& b) const;
  bool manifoldCloserThan(btBroadphasePair& pair, float distance);
  /// Fills gathered_ with the proxies whose broadphase boxes meet area, in the broadphase's order.
  void gather(const shapes::Aabb& area);
  static Proxy& gathered(void* owner) { return *static_cast<Proxy*>(owner); }
  bool inMask(const Proxy& p, LayerMask mask) const;
  bool meshOverlaps(Proxy& p, const btConvexShape& probe, const btTransform& at);
  /// Whether the query box overlaps p's shape; a mesh is asked through a Bullet box of the query's
  /// size, made in probe on first need.
  bool boxMeets(Proxy& p, const shapes::Obb& query, std::optional<btBoxShape>& probe);
  bool meshSwept(Proxy& p, const btConvexShape& probe, const btTransform& from, const btTransform& to);
  /// Puts hits_ in id order.
  void sortHits();
  /// hits_'s colliders in id order; hits_ is left in that order.
  std::vector<Collider*> sortedColliders();
  /// Fills hits_ with what overlapSphere finds.
  void sphereHits(Vec3 center, float radius, LayerMask mask);

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<PairCache> pairCache_;  // the broadphase's; it outlives the broadphase
  std::unique_ptr<GridBroadphase> broadphase_;
  std::unique_ptr<PairFilter> filter_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<DynamicsWorld> world_;

  std::unique_ptr<BulletPool> bulletPool_;  // before everything that holds its objects
  // Proxies are made in blocks (a match start attaches thousands at once); a slot keeps its proxy,
  // made afresh in place when a new collider takes the slot.
  static constexpr std::size_t kProxyBlock = 256;
  std::vector<std::unique_ptr<Proxy[]>> proxyBlocks_;
  std::vector<Proxy*> proxies_;  // by slot, into proxyBlocks_
  std::vector<std::int32_t> freeSlots_;
  std::vector<std::int32_t> retiredSlots_;  // freed while callbacks run; reused afterwards
  std::vector<Proxy*> live_;
  /// Beside live_: each transform and the change stamp its Bullet pose last matched. The walk for
  /// moved colliders reads these and the stamps alone, not the proxies of those that stood still.
  struct Watch {
    Transform* transform;
    std::uint64_t stamp;
  };
  std::vector<Watch> watch_;
  std::vector<std::uint32_t> moved_;  // syncMoved's: the places in watch_ of the moved ones
  std::vector<std::int32_t> dirty_;
  std::vector<std::uint32_t> removedIds_;
  std::vector<Retired> retired_;
  std::vector<Pair> triggers_, prevTriggers_, contacts_, prevContacts_, sortScratch_;
  // The queries' lists, kept from one query to the next (none runs inside another): an enemy's look
  // around meets hundreds.
  struct Hit {
    std::uint32_t id;
    const Proxy* proxy;
  };
  std::vector<void*> gathered_;  // the broadphase's owners: proxies
  std::vector<Hit> hits_, mergedHits_;
  std::vector<std::size_t> runs_, nextRuns_;
  btManifoldArray manifolds_;
  std::uint32_t nextId_ = 1;
  // watchedTransformChanges() when syncMoved last looked.
  std::uint64_t syncedChanges_ = 0;
  // Colliders that have left the world so far.
  std::uint64_t detaches_ = 0;
  // Built proxies that simulate their body.
  int drivers_ = 0;
  int delivering_ = 0;
  bool inBullet_ = false;
  // A built proxy joined a collision group since the last flush: the pair cache may hold pairs of it.
  bool groupJoined_ = false;
};

// Inline: the pair loops of every step call these for each pair.
inline PhysicsWorld::Proxy& PhysicsWorld::proxyOf(const btBroadphaseProxy* proxy) {
  // Every object gets its user pointer before it is added, so the broadphase has a copy of it.
  return *static_cast<Proxy*>(GridBroadphase::ownerOf(proxy));
}

inline bool PhysicsWorld::mayMeet(const Proxy& a, const Proxy& b) {
  // Colliders of one body never meet each other, nor those of one collision group.
  if (a.bodyKey != nullptr && a.bodyKey == b.bodyKey) return false;
  return a.collisionGroup == 0 || a.collisionGroup != b.collisionGroup;
}

}  // namespace engine
