#pragma once

#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

/// A broadphase for a crowd of small boxes on a plane: a uniform grid over x and z, hashed into a
/// fixed table of buckets. The few proxies larger than a few cells (floor, walls) are kept aside and
/// tested against everyone. Pairs are found again every step from the current boxes, but only pairs
/// that did not overlap at the last step (or have a new proxy) are handed to the pair cache; pairs whose
/// boxes parted leave it in the same step.
///
/// A proxy may carry a pair group: two proxies with the same nonzero one are never paired, without
/// asking the pair cache's filter (which still has the last word on the rest).
///
/// A proxy keeps the user pointer its collision object had when it was made, so the pair callbacks
/// find their own data without going through the collision object.
class GridBroadphase final : public btBroadphaseInterface {
 private:
  struct Box {
    float min[3], max[3];
  };
  struct Cells {
    int x0 = 0, z0 = 0, x1 = -1, z1 = -1;  // empty when x1 < x0
  };
  // Bullet's allocator places these (16-byte aligned), so no alignment of whole lines here.
  struct Proxy final : btBroadphaseProxy {
    std::int32_t index = 0;
    Cells cells;
    bool large = false;
    bool held = false;  // in moves_
    void* owner = nullptr;
  };

 public:
  /// The cache is the caller's; it must outlive the broadphase.
  explicit GridBroadphase(btOverlappingPairCache& cache, float cellSize = 1.0f);
  ~GridBroadphase() override;
  GridBroadphase(const GridBroadphase&) = delete;
  GridBroadphase& operator=(const GridBroadphase&) = delete;

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                 void* userPtr, int group, int mask, btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
  void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
               const btVector3& aabbMin = btVector3(0, 0, 0),
               const btVector3& aabbMax = btVector3(0, 0, 0)) override;
  void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                btBroadphaseAabbCallback& callback) override;
  /// Whether accept takes any proxy whose box meets [aabbMin, aabbMax], asked with the proxies' owners
  /// (ownerOf) until one is taken. A proxy may be asked more than once: this is for yes-or-no
  /// questions, which need no list and no record of whom they met.
  bool anyInBox(const btVector3& aabbMin, const btVector3& aabbMax,
                bool (*accept)(void* owner, void* context), void* context);
  /// Replaces out with the owners (ownerOf) of the proxies aabbTest would hand its callback, in the
  /// same order: the queries' way, without a call per proxy.
  void ownersInBox(const btVector3& aabbMin, const btVector3& aabbMax, std::vector<void*>& out);
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  btOverlappingPairCache* getOverlappingPairCache() override { return &cache_; }
  const btOverlappingPairCache* getOverlappingPairCache() const override { return &cache_; }
  void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
  void printStats() override {}

  void setPairGroup(btBroadphaseProxy* proxy, int group);
  /// A pair with a proxy made since the last calculateOverlappingPairs cannot be in the cache yet:
  /// such pairs go to add, if set, which may spare the cache's search for them. They come in runs, in
  /// the order they were found; any other pair is added only after the run before it.
  struct NewPair {
    btBroadphaseProxy* a;
    btBroadphaseProxy* b;
  };
  using AddNew = void (*)(btOverlappingPairCache& cache, const NewPair* pairs, std::size_t count);
  void setAddNew(AddNew add) { addNew_ = add; }
  /// From holdMoves to settleMoves, a proxy that setAabb takes to other cells is noted, and moved in
  /// its buckets at settleMoves (or the next call that reads the buckets), in the order they came.
  /// The buckets end as they would have.
  void holdMoves();
  void settleMoves() {
    holding_ = false;
    // Every query and every new proxy asks, and there is seldom anything held.
    if (!moves_.empty()) settleHeld();
  }
  /// Proxies made since the last calculateOverlappingPairs and still here.
  std::size_t freshProxies() const { return freshCount_; }
  /// The collision object's user pointer as of createProxy.
  static void* ownerOf(const btBroadphaseProxy* proxy) { return static_cast<const Proxy*>(proxy)->owner; }
  /// Asks for what the pair callbacks read of the proxy: its owner.
  static void prefetchOwner(const btBroadphaseProxy* proxy) {
    __builtin_prefetch(&static_cast<const Proxy*>(proxy)->owner);
  }
  /// Asks for what setAabb reads and writes of the proxy.
  static void prefetchEntry(const btBroadphaseProxy* proxy);

 private:
  static bool overlap(const Box& a, const Box& b);
  /// A box to test many boxes against, as overlap would.
  class Probe;
  static bool apart(const btBroadphaseProxy& a, const btBroadphaseProxy& b);
  /// Whether b's numbers are finite, or (for a box near the float's limit) a no that does no harm.
  static bool finiteSum(const Box& b);
  int cell(float v) const;
  Cells cellsOf(const Box& box) const;
  bool inCells(const Box& box, const Cells& c) const;
  std::uint32_t bucketOf(int x, int z) const;
  void settleHeld();
  void enter(Proxy& p);
  void leave(Proxy& p);
  void offer(std::int32_t a, std::int32_t b);
  /// Hands the new pairs offered so far to addNew_.
  void passNew();
  /// Fills changedList_.
  void listChanged();
  /// Whether a large box meets its boxes more cheaply in a walk over every box than over its cells.
  bool walksAll(const Box& box) const;
  /// Fills near_ with the indices of the boxes that overlap box, ascending, unless walking them all
  /// is as cheap (false).
  bool listNear(const Box& box);
  /// When a large proxy that changed walks every box, lists in walked_ what it and the others that
  /// changed meet, each in a walk over every box unless its cells are few.
  void walkChangedLarge();
  /// Fills the met lists of the walked_ at these places, one lane each, in one walk over every box.
  template <std::size_t... Q>
  void walkTogether(const std::size_t* places, std::index_sequence<Q...> lanes);
  /// walkTogether for the first Lanes of these places.
  template <std::size_t Lanes>
  void walkLanes(const std::size_t* places);

  btOverlappingPairCache& cache_;
  AddNew addNew_ = nullptr;
  // Offered, not yet passed.
  static constexpr std::size_t kNewRun = 256;
  NewPair newPairs_[kNewRun];
  std::size_t newCount_ = 0;
  float inverseCell_;
  int nextId_ = 1;

  // Dense, by index: the hot loops read only these.
  std::vector<Box> boxes_;
  // As of the last calculateOverlappingPairs, where changed_ is set (else the box itself): copied at
  // a proxy's first move, so a crowd that has come in and stays costs no pass over its boxes.
  std::vector<Box> lastBoxes_;
  const Box& lastBox(std::size_t i) const { return changed_[i] ? lastBoxes_[i] : boxes_[i]; }
  std::vector<std::int32_t> groups_;
  std::vector<std::uint8_t> fresh_;  // created since the last calculateOverlappingPairs
  std::size_t freshCount_ = 0;       // of fresh_ set
  // Created or given a box since the last calculateOverlappingPairs; touched_ lists them (and maybe
  // indices that have since changed hands).
  std::vector<std::uint8_t> changed_;
  std::vector<std::int32_t> touched_;
  std::vector<std::uint8_t> large_;  // kept aside
  std::vector<Proxy*> proxies_;

  struct Member {
    std::int32_t index;
    std::int32_t group;  // a copy of groups_[index]
  };
  // A bucket holds its few members in place, one cache line; a crowded one keeps them all in its
  // spill_ list instead. Members are in the order a plain list would have: appended, and the last one
  // moved into a leaver's place. The sizes are apart, so the pair walk passes lone members by
  // without reading their buckets.
  static constexpr std::uint32_t kInline = 8;
  struct alignas(64) Bucket {
    Member inline_[kInline];
  };
  /// The bucket's members, side by side.
  Member* members(std::uint32_t bucket);
  Member* members(std::uint32_t bucket, std::uint32_t size);
  const Member* members(std::uint32_t bucket) const;
  template <class F>
  bool walkNear(const Box& q, F&& visit) const;
  /// Visits the index of every box that meets q once: ascending for a wide q, else in walkNear's order.
  template <class F>
  void eachInBox(const Box& q, F&& visit);
  /// Whether a query over q is cheaper as a walk over every box than over q's buckets.
  bool wide(const Box& q) const;
  static double cellCount(const Cells& c);
  /// Fills out with the indices i of every box, ascending, for which keep(i).
  template <class Keep>
  void keepIndices(std::vector<std::int32_t>& out, Keep&& keep) const;
  /// The same into room for every box's index; returns how many were kept.
  template <class Keep>
  std::size_t keptIndices(std::int32_t* out, Keep&& keep) const;
  void push(std::uint32_t bucket, Member m);
  void removeAt(std::uint32_t bucket, std::uint32_t i);
  Proxy* newProxy();

  std::vector<Bucket> buckets_;  // the proxies touching the bucket's cells
  std::vector<std::uint32_t> sizes_;
  std::vector<std::vector<Member>> spill_;
  // The buckets holding any proxy, each with a copy of its size and the one nonzero pair group all its
  // members share (else 0): the pair walk passes lone members and lone teams by reading this list
  // alone.
  struct Busy {
    std::uint32_t bucket;
    std::uint32_t size;
    std::int32_t group;
  };
  std::vector<Busy> busy_;
  // calculateOverlappingPairs's: the busy buckets that may hold a pair, in room for worthRoom_. Their
  // groups are 0: without them each is one eight-byte copy.
  struct Worth {
    std::uint32_t bucket;
    std::uint32_t size;
  };
  std::unique_ptr<Worth[]> worth_;
  std::size_t worthRoom_ = 0;
  std::vector<std::int32_t> busyAt_;       // per bucket: its place in busy_ while there
  std::vector<std::int32_t> aside_;        // indices of the large proxies
  std::vector<std::uint32_t> seen_;        // per index: the last query that met it
  std::vector<std::int32_t> changedList_;  // the indices with changed_ set, ascending
  std::vector<std::int32_t> near_;         // listNear's
  // A wide query's indices, those it met first. Its length only grows: no query pays for clearing it.
  std::vector<std::int32_t> met_;
  // By place in aside_: whether its proxy took part in walkChangedLarge's walk, and the indices of
  // the boxes it met, ascending. Room for every box, left unset: the walk writes each place it keeps.
  struct Walked {
    bool joined = false;
    std::unique_ptr<std::int32_t[]> met;
    std::size_t count = 0;
    std::size_t room = 0;
  };
  std::vector<Walked> walked_;
  std::vector<std::size_t> joining_;  // walkChangedLarge's: the places in walked_ that walk every box
  bool holding_ = false;
  std::vector<Proxy*> moves_;  // held
  std::uint32_t query_ = 0;

  // Proxies are made in blocks, which the pair walks read one after another. Not by Bullet's
  // allocator (a proxy's base class asks for it), which zeroes every block it hands out: a proxy is
  // made in its slot when the slot is first taken, and kept (Proxy needs no destructor).
  struct alignas(Proxy) Slot {
    unsigned char bytes[sizeof(Proxy)];
  };
  static_assert(std::is_trivially_destructible_v<Proxy>);
  std::vector<std::unique_ptr<Slot[]>> blocks_;
  std::size_t madeInBlock_ = 0;  // slots of the last block taken
  std::vector<Proxy*> spare_;    // given back
};

}  // namespace engine
