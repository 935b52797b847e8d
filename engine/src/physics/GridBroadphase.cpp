#include "physics/GridBroadphase.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace engine {

namespace {
constexpr std::uint32_t kBuckets = 4096;  // a power of two
// Proxies spanning more cells than this along x or z are kept aside.
constexpr int kMaxSpan = 3;
// Cell coordinates are clamped here, far beyond any arena, so the arithmetic stays in range.
constexpr float kFar = 1e6f;
constexpr std::size_t kBlock = 256;  // proxies made at once
}  // namespace

GridBroadphase::GridBroadphase(btOverlappingPairCache& cache, float cellSize)
    : cache_(cache),
      inverseCell_(1.0f / cellSize),
      buckets_(kBuckets),
      sizes_(kBuckets),
      spill_(kBuckets),
      busyAt_(kBuckets) {}

GridBroadphase::~GridBroadphase() = default;

void GridBroadphase::prefetchEntry(const btBroadphaseProxy* proxy) {
  const auto* p = static_cast<const Proxy*>(proxy);
  __builtin_prefetch(&p->m_aabbMin, 1);
  __builtin_prefetch(&p->index);
}

GridBroadphase::Proxy* GridBroadphase::newProxy() {
  if (!spare_.empty()) {
    Proxy* p = spare_.back();
    spare_.pop_back();
    return p;
  }
  if (blocks_.empty() || madeInBlock_ == kBlock) {
    blocks_.emplace_back(new Slot[kBlock]);
    madeInBlock_ = 0;
  }
  // Handed out from the front of the block, each made as it is.
  return ::new (static_cast<void*>(&blocks_.back()[madeInBlock_++])) Proxy();
}

GridBroadphase::Member* GridBroadphase::members(std::uint32_t bucket) {
  return members(bucket, sizes_[bucket]);
}

GridBroadphase::Member* GridBroadphase::members(std::uint32_t bucket, std::uint32_t size) {
  return size > kInline ? spill_[bucket].data() : buckets_[bucket].inline_;
}

const GridBroadphase::Member* GridBroadphase::members(std::uint32_t bucket) const {
  return const_cast<GridBroadphase*>(this)->members(bucket);
}

void GridBroadphase::push(std::uint32_t bucket, Member m) {
  std::uint32_t& size = sizes_[bucket];
  Member* in = buckets_[bucket].inline_;
  std::vector<Member>& spill = spill_[bucket];
  if (size < kInline) {
    in[size] = m;
  } else {
    // Full: all of them move out, so they stay side by side.
    if (size == kInline) spill.assign(in, in + kInline);
    spill.push_back(m);
  }
  ++size;
  Busy& busy = busy_[std::size_t(busyAt_[bucket])];
  busy.size = size;
  busy.group = size == 1 || busy.group == m.group ? m.group : 0;
}

void GridBroadphase::removeAt(std::uint32_t bucket, std::uint32_t i) {
  std::uint32_t& size = sizes_[bucket];
  Member* in = members(bucket);
  in[i] = in[size - 1];
  --size;
  Busy& busy = busy_[std::size_t(busyAt_[bucket])];
  busy.size = size;
  // Those left of a team stay one team; a mixed bucket may have lost its odd one out.
  if (busy.group == 0 && size > 0) {
    std::int32_t group = in[0].group;
    for (std::uint32_t j = 1; j < size && group != 0; ++j)
      if (in[j].group != group) group = 0;
    busy.group = group;
  }
  if (size < kInline) return;
  std::vector<Member>& spill = spill_[bucket];
  spill.pop_back();
  if (size > kInline) return;
  // Back to what fits in place.
  std::copy(spill.begin(), spill.end(), buckets_[bucket].inline_);
  spill.clear();
}

bool GridBroadphase::overlap(const Box& a, const Box& b) {
  // All six at once: the walks test neighbours and strangers alike, whose answers no branch predicts.
  return (a.min[0] <= b.max[0]) & (b.min[0] <= a.max[0]) & (a.min[1] <= b.max[1]) & (b.min[1] <= a.max[1]) &
         (a.min[2] <= b.max[2]) & (b.min[2] <= a.max[2]);
}

// The queries test a thousand boxes against one: its numbers stay in two registers, and each box is
// read as two overlapping halves and met in two comparisons of four, NaNs failing as in overlap.
class GridBroadphase::Probe {
 public:
  explicit Probe(const Box& q) {
#ifdef __SSE2__
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The spare lanes fail only for a NaN, which fails another lane too.
    below_ = _mm_setr_ps(q.max[0], q.max[1], q.max[2], kInf);
    above_ = _mm_setr_ps(-kInf, q.min[0], q.min[1], q.min[2]);
#else
    q_ = q;
#endif
  }
#ifdef __SSE2__
  /// A box as meets reads it: the minima and the largest x; the smallest z and the maxima.
  struct Lanes {
    __m128 low, high;
  };
  static Lanes lanesOf(const Box& b) {
    static_assert(sizeof(Box) == 6 * sizeof(float) && std::is_standard_layout_v<Box>);
    const auto* at = reinterpret_cast<const float*>(&b);
    return {_mm_loadu_ps(at), _mm_loadu_ps(at + 2)};
  }
  bool meets(const Lanes& b) const {
    return _mm_movemask_ps(_mm_and_ps(_mm_cmple_ps(b.low, below_), _mm_cmpge_ps(b.high, above_))) == 0xF;
  }
  bool meets(const Box& b) const {
    return meets(lanesOf(b));
  }
#else
  // Lanes is Box itself here: one meets serves both.
  using Lanes = Box;
  static const Box& lanesOf(const Box& b) {
    return b;
  }
  bool meets(const Box& b) const {
    return overlap(q_, b);
  }
#endif

 private:
#ifdef __SSE2__
  __m128 below_, above_;
#else
  Box q_;
#endif
};

bool GridBroadphase::apart(const btBroadphaseProxy& a, const btBroadphaseProxy& b) {
  // !TestAabbAgainstAabb2, all six at once: apart only by a strict separation (a NaN is no proof).
  const btVector3 &loA = a.m_aabbMin, &hiA = a.m_aabbMax, &loB = b.m_aabbMin, &hiB = b.m_aabbMax;
  return (int(loA.x() > hiB.x()) | int(hiA.x() < loB.x()) | int(loA.z() > hiB.z()) | int(hiA.z() < loB.z()) |
          int(loA.y() > hiB.y()) | int(hiA.y() < loB.y())) != 0;
}

bool GridBroadphase::finiteSum(const Box& b) {
  // One test instead of six: an infinity or a NaN among them makes the sum one too. So does a sum of
  // finite numbers near the float's limit, whose box then takes the way of the infinite ones, where
  // it is met just as well.
  return std::isfinite(b.min[0] + b.min[1] + b.min[2] + b.max[0] + b.max[1] + b.max[2]);
}

int GridBroadphase::cell(float v) const {
  // floor without the library call: the clamped product is far inside int's range, where a float
  // converts exactly after truncation.
  float x = std::clamp(v, -kFar, kFar) * inverseCell_;
  int i = int(x);
  return i - int(float(i) > x);
}

GridBroadphase::Cells GridBroadphase::cellsOf(const Box& box) const {
#ifdef __SSE2__
  // cell on all four at once, each step the same operation (every placement query and every new proxy
  // asks for its cells). Only a NaN's cells differ, which no caller uses beyond a prefetch.
  __m128 v = _mm_setr_ps(box.min[0], box.min[2], box.max[0], box.max[2]);
  __m128 x =
      _mm_mul_ps(_mm_min_ps(_mm_max_ps(v, _mm_set1_ps(-kFar)), _mm_set1_ps(kFar)), _mm_set1_ps(inverseCell_));
  __m128i i = _mm_cvttps_epi32(x);
  // A true comparison is all ones: minus one where truncation went up.
  i = _mm_add_epi32(i, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(i), x)));
  alignas(16) int c[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(c), i);
  return {c[0], c[1], c[2], c[3]};
#else
  return {cell(box.min[0]), cell(box.min[2]), cell(box.max[0]), cell(box.max[2])};
#endif
}

inline bool GridBroadphase::inCells(const Box& box, const Cells& c) const {
  // cellsOf(box) == c without making the cells: the scaled number is in cell i exactly when
  // i <= x < i + 1, and cells are far inside the range where a float holds every integer.
  auto in = [&](float v, int i) {
    float x = std::clamp(v, -kFar, kFar) * inverseCell_;
    return float(i) <= x && x < float(i + 1);
  };
  return in(box.min[0], c.x0) && in(box.max[0], c.x1) && in(box.min[2], c.z0) && in(box.max[2], c.z1);
}

std::uint32_t GridBroadphase::bucketOf(int x, int z) const {
  return (std::uint32_t(x) * 73856093u ^ std::uint32_t(z) * 19349663u) & (kBuckets - 1);
}

void GridBroadphase::enter(Proxy& p) {
  const Box& b = boxes_[std::size_t(p.index)];
  bool finite = true;
  for (int i = 0; i < 3; ++i) finite = finite && std::isfinite(b.min[i]) && std::isfinite(b.max[i]);
  p.cells = finite ? cellsOf(b) : Cells{};
  p.large = !finite || p.cells.x1 - p.cells.x0 >= kMaxSpan || p.cells.z1 - p.cells.z0 >= kMaxSpan;
  large_[std::size_t(p.index)] = p.large;
  if (p.large) {
    aside_.push_back(p.index);
    return;
  }
  // Two of our cells may share a bucket; the proxy goes in once.
  std::uint32_t mine[kMaxSpan * kMaxSpan];
  int n = 0;
  for (int x = p.cells.x0; x <= p.cells.x1; ++x)
    for (int z = p.cells.z0; z <= p.cells.z1; ++z) {
      std::uint32_t k = bucketOf(x, z);
      if (std::find(mine, mine + n, k) != mine + n) continue;
      mine[n++] = k;
      if (sizes_[k] == 0) {
        busyAt_[k] = std::int32_t(busy_.size());
        busy_.push_back({k, 0, 0});
      }
      push(k, {p.index, groups_[std::size_t(p.index)]});
    }
}

void GridBroadphase::leave(Proxy& p) {
  if (p.large) {
    aside_.erase(std::find(aside_.begin(), aside_.end(), p.index));
    return;
  }
  for (int x = p.cells.x0; x <= p.cells.x1; ++x)
    for (int z = p.cells.z0; z <= p.cells.z1; ++z) {
      std::uint32_t k = bucketOf(x, z);
      const Member* in = members(k);
      std::uint32_t n = sizes_[k], i = 0;
      while (i < n && in[i].index != p.index) ++i;
      if (i == n) continue;
      removeAt(k, i);
      if (sizes_[k] != 0) continue;
      // Its last proxy left: off the busy list.
      Busy moved = busy_.back();
      busy_[std::size_t(busyAt_[k])] = moved;
      busyAt_[moved.bucket] = busyAt_[k];
      busy_.pop_back();
    }
}

btBroadphaseProxy* GridBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                               int /*shapeType*/, void* userPtr, int group, int mask,
                                               btDispatcher* /*dispatcher*/) {
  settleMoves();
  Proxy* p = newProxy();
  p->m_clientObject = userPtr;
  p->owner = userPtr ? static_cast<btCollisionObject*>(userPtr)->getUserPointer() : nullptr;
  p->m_collisionFilterGroup = group;
  p->m_collisionFilterMask = mask;
  p->m_aabbMin = aabbMin;
  p->m_aabbMax = aabbMax;
  p->m_uniqueId = nextId_++;
  p->index = std::int32_t(proxies_.size());
  proxies_.push_back(p);
  Box b{{aabbMin.x(), aabbMin.y(), aabbMin.z()}, {aabbMax.x(), aabbMax.y(), aabbMax.z()}};
  boxes_.push_back(b);
  lastBoxes_.push_back(b);
  groups_.push_back(0);
  fresh_.push_back(1);
  ++freshCount_;
  changed_.push_back(1);
  touched_.push_back(p->index);
  seen_.push_back(0);
  large_.push_back(0);
  enter(*p);
  return p;
}

void GridBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  settleMoves();
  auto* p = static_cast<Proxy*>(proxy);
  cache_.removeOverlappingPairsContainingProxy(p, dispatcher);
  leave(*p);
  auto i = std::size_t(p->index);
  freshCount_ -= fresh_[i];
  std::size_t last = proxies_.size() - 1;
  if (i != last) {
    // The last proxy takes the freed index, in the lists it is in as well.
    Proxy& moved = *proxies_[last];
    leave(moved);
    proxies_[i] = &moved;
    boxes_[i] = boxes_[last];
    lastBoxes_[i] = lastBoxes_[last];
    groups_[i] = groups_[last];
    fresh_[i] = fresh_[last];
    changed_[i] = changed_[last];
    if (changed_[i]) touched_.push_back(std::int32_t(i));
    seen_[i] = seen_[last];
    large_[i] = large_[last];
    moved.index = std::int32_t(i);
    enter(moved);
  }
  proxies_.pop_back();
  boxes_.pop_back();
  lastBoxes_.pop_back();
  groups_.pop_back();
  fresh_.pop_back();
  changed_.pop_back();
  seen_.pop_back();
  large_.pop_back();
  *p = Proxy();
  spare_.push_back(p);
}

void GridBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                             btDispatcher* /*dispatcher*/) {
  auto* p = static_cast<Proxy*>(proxy);
  // A held move of this proxy is made first, as it would have been made at once.
  if (p->held) settleMoves();
  p->m_aabbMin = aabbMin;
  p->m_aabbMax = aabbMax;
  auto i = std::size_t(p->index);
  Box& b = boxes_[i];
  if (!changed_[i]) {
    // Its box as of the last step is kept only from here on; until now it was the box itself.
    lastBoxes_[i] = b;
    changed_[i] = 1;
    touched_.push_back(p->index);
  }
  b = {{aabbMin.x(), aabbMin.y(), aabbMin.z()}, {aabbMax.x(), aabbMax.y(), aabbMax.z()}};
  // A team creeping across the floor mostly stays in its cells.
  if (!p->large && inCells(b, p->cells)) return;
  if (holding_) {
    p->held = true;
    moves_.push_back(p);
    return;
  }
  leave(*p);
  enter(*p);
}

void GridBroadphase::holdMoves() {
  holding_ = true;
}

void GridBroadphase::settleHeld() {
  // No look-ahead prefetch of the buckets: made real, it slowed a match's frame.
  for (Proxy* held : moves_) {
    Proxy& p = *held;
    p.held = false;
    leave(p);
    enter(p);
  }
  moves_.clear();
}

void GridBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
  aabbMin = proxy->m_aabbMin;
  aabbMax = proxy->m_aabbMax;
}

void GridBroadphase::setPairGroup(btBroadphaseProxy* proxy, int group) {
  settleMoves();
  auto* p = static_cast<Proxy*>(proxy);
  if (groups_[std::size_t(p->index)] == group) return;
  // The buckets hold a copy, so a team's own pairs are passed over without reading their boxes.
  leave(*p);
  groups_[std::size_t(p->index)] = group;
  enter(*p);
}

// Inlined: a match start offers some two thousand pairs from one loop.
[[gnu::always_inline]] inline void GridBroadphase::offer(std::int32_t a, std::int32_t b) {
  auto ia = std::size_t(a), ib = std::size_t(b);
  if (groups_[ia] != 0 && groups_[ia] == groups_[ib]) return;
  bool fresh = fresh_[ia] || fresh_[ib];
  // Overlapping at the last step too: the pair is in the cache already, or the filter turned it down.
  if (!fresh && overlap(lastBox(ia), lastBox(ib))) return;
  if (fresh && addNew_) {
    // A match start's crowd makes two thousand at once: passed in runs, not a call each.
    newPairs_[newCount_++] = {proxies_[ia], proxies_[ib]};
    if (newCount_ == kNewRun) passNew();
    return;
  }
  passNew();
  cache_.addOverlappingPair(proxies_[ia], proxies_[ib]);
}

void GridBroadphase::passNew() {
  if (newCount_ == 0) return;
  addNew_(cache_, newPairs_, newCount_);
  newCount_ = 0;
}

void GridBroadphase::listChanged() {
  changedList_.clear();
  std::size_t n = changed_.size(), j = 0;
  // Eight flags at a time; each is 0 or 1, so a set one is the lowest bit of its byte, and the
  // first flag is the lowest byte.
  static_assert(std::endian::native == std::endian::little);
  for (; j + 8 <= n; j += 8) {
    std::uint64_t flags = 0;
    std::memcpy(&flags, &changed_[j], sizeof flags);
    for (; flags != 0; flags &= flags - 1)
      changedList_.push_back(std::int32_t(j + std::size_t(__builtin_ctzll(flags)) / 8));
  }
  for (; j < n; ++j)
    if (changed_[j]) changedList_.push_back(std::int32_t(j));
}

template <class Keep>
void GridBroadphase::keepIndices(std::vector<std::int32_t>& out, Keep&& keep) const {
  out.resize(boxes_.size());
  out.resize(keptIndices(out.data(), keep));
}

template <class Keep>
std::size_t GridBroadphase::keptIndices(std::int32_t* out, Keep&& keep) const {
  // Every index is written and the count moves on for the kept ones: a loop without a call or a
  // branch to predict.
  std::size_t n = 0;
  for (std::size_t i = 0, size = boxes_.size(); i < size; ++i) {
    out[n] = std::int32_t(i);
    n += std::size_t(keep(i));
  }
  return n;
}

bool GridBroadphase::walksAll(const Box& box) const {
  // A wall moving in as the arena shrinks covers a few hundred cells: their members and the large
  // ones are all it can meet. A box it meets shares a point with it, and that point's cell is one of
  // its cells and one of the box's. Larger than the boxes there are, the walk over them all is cheaper.
  return !finiteSum(box) || cellCount(cellsOf(box)) > double(boxes_.size());
}

bool GridBroadphase::listNear(const Box& box) {
  if (walksAll(box)) return false;
  ++query_;
  near_.clear();
  // Only those it overlaps: of the members of a wall's buckets most are strangers whose cells share
  // the buckets, and a short list is sorted cheaply.
  Probe probe(box);
  walkNear(box, [&](std::int32_t idx) {
    auto i = std::size_t(idx);
    if (seen_[i] != query_) {
      seen_[i] = query_;
      if (probe.meets(boxes_[i])) near_.push_back(idx);
    }
    return false;
  });
  // In index order, as the walk over them all would meet them. Sorting a few hundred scattered
  // indices mispredicts about every other comparison; reading the marks of all of them in order,
  // each kept or passed over without a branch, costs less once they are more than a few.
  constexpr std::size_t kSortedAtMost = 32;
  if (near_.size() <= kSortedAtMost || near_.size() * kSortedAtMost <= boxes_.size()) {
    std::sort(near_.begin(), near_.end());
    return true;
  }
  keepIndices(near_, [&](std::size_t i) { return seen_[i] == query_; });
  return true;
}

void GridBroadphase::walkChangedLarge() {
  for (Walked& w : walked_) w.joined = false;
  bool anyWalksAll = false;
  for (std::int32_t idx : aside_) {
    auto i = std::size_t(idx);
    anyWalksAll = anyWalksAll || (changed_[i] && walksAll(boxes_[i]));
  }
  if (!anyWalksAll) return;
  // A match start brings in the floor, which meets nearly every box, and the four walls at once. A
  // wall's walk over every box, in order and without a branch, costs less than the walk over its
  // buckets, each member read where it lies in the table; one that covers only a few cells still
  // takes that way.
  constexpr double kBoxesPerCell = 16.0;
  walked_.resize(aside_.size());
  std::size_t n = boxes_.size();
  joining_.clear();
  for (std::size_t k = 0; k < aside_.size(); ++k) {
    auto i = std::size_t(aside_[k]);
    const Box& b = boxes_[i];
    if (!changed_[i] || (!walksAll(b) && cellCount(cellsOf(b)) * kBoxesPerCell <= double(n))) continue;
    walked_[k].joined = true;
    joining_.push_back(k);
  }
  for (std::size_t k : joining_) {
    Walked& w = walked_[k];
    if (w.room >= n) continue;
    w.met.reset(new std::int32_t[n]);
    w.room = n;
  }
  // The floor and the four walls walk together: each box is read once for all.
  static constexpr void (GridBroadphase::*kWalks[])(const std::size_t*) = {
      &GridBroadphase::walkLanes<1>, &GridBroadphase::walkLanes<2>, &GridBroadphase::walkLanes<3>,
      &GridBroadphase::walkLanes<4>, &GridBroadphase::walkLanes<5>};
  constexpr std::size_t kLanes = std::size(kWalks);
  for (std::size_t at = 0; at < joining_.size(); at += kLanes)
    (this->*kWalks[std::min(joining_.size() - at, kLanes) - 1])(joining_.data() + at);
}

template <std::size_t... Q>
void GridBroadphase::walkTogether(const std::size_t* places, std::index_sequence<Q...> /*lanes*/) {
  // As keepIndices for each of them: every index written, each count moved on for a box it meets.
  const std::size_t n = boxes_.size();
  const Probe probes[] = {Probe(boxes_[std::size_t(aside_[places[Q]])])...};
  std::int32_t* out[] = {walked_[places[Q]].met.get()...};
  std::size_t count[] = {(void(Q), std::size_t(0))...};
  for (std::size_t j = 0; j < n; ++j) {
    // Read once: the lists' stores may alias the box for all the compiler knows.
    const Probe::Lanes b = Probe::lanesOf(boxes_[j]);
    ((out[Q][count[Q]] = std::int32_t(j), count[Q] += std::size_t(probes[Q].meets(b))), ...);
  }
  ((walked_[places[Q]].count = count[Q]), ...);
}

template <std::size_t Lanes>
void GridBroadphase::walkLanes(const std::size_t* places) {
  walkTogether(places, std::make_index_sequence<Lanes>());
}

void GridBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  settleMoves();
  const int pairsBefore = cache_.getNumOverlappingPairs();
  // First, though it offers nothing until the large ones' turn: its walk over every box in order
  // brings them in for the bucket walk, which reads them scattered.
  walkChangedLarge();
  // A lone member makes no pair, nor do members of one team: their buckets are not even read. Which
  // of the busy buckets are neither is a toss-up from one to the next, so they are listed first, in
  // their order, without a branch.
  if (worthRoom_ < busy_.size()) {
    // Not a vector's resize, which would zero what the loop below writes in full.
    worth_.reset(new Worth[busy_.size()]);
    worthRoom_ = busy_.size();
  }
  std::size_t worthCount = 0;
  for (const Busy& busy : busy_) {
    worth_[worthCount] = {busy.bucket, busy.size};
    worthCount += std::size_t(int(busy.size >= 2) & int(busy.group == 0));
  }
  // The buckets are scattered over the table: ask for the ones a few ahead while this one is walked.
  constexpr std::size_t kAhead = 8;
  for (std::size_t at = 0; at < worthCount; ++at) {
    if (at + kAhead < worthCount) {
      const Worth& ahead = worth_[at + kAhead];
      __builtin_prefetch(members(ahead.bucket, ahead.size));
    }
    const Worth& busy = worth_[at];
    std::size_t n = busy.size;
    std::uint32_t k = busy.bucket;
    const Member* in = members(k, busy.size);
    for (std::size_t i = 0; i + 1 < n; ++i) {
      const Box& a = boxes_[std::size_t(in[i].index)];
      Probe probe(a);
      std::int32_t group = in[i].group;
      bool changed = changed_[std::size_t(in[i].index)];
      for (std::size_t j = i + 1; j < n; ++j) {
        if (group != 0 && in[j].group == group) continue;
        // Two boxes that stayed as they were overlap now only if they did at the last step, and
        // offer would turn them down.
        if (!changed && !changed_[std::size_t(in[j].index)]) continue;
        const Box& b = boxes_[std::size_t(in[j].index)];
        if (!probe.meets(b)) continue;
        // Two boxes meeting in several cells are paired in one: the cell of their overlap's corner.
        if (bucketOf(cell(std::max(a.min[0], b.min[0])), cell(std::max(a.min[2], b.min[2]))) != k) continue;
        offer(in[i].index, in[j].index);
      }
    }
  }
  // A large proxy that stood still can only meet the boxes that changed: those, in index order.
  bool listed = false;
  for (std::size_t i = 0; i < aside_.size(); ++i) {
    const Box& a = boxes_[std::size_t(aside_[i])];
    auto upToHere = aside_.begin() + std::ptrdiff_t(i + 1);
    // j's box overlaps a's.
    auto take = [&](std::size_t j) __attribute__((always_inline)) {
      // Two large ones (or one with itself) meet once, from the later in the list.
      if (large_[j] && std::find(aside_.begin(), upToHere, std::int32_t(j)) != upToHere) return;
      offer(aside_[i], std::int32_t(j));
    };
    Probe probe(a);
    auto meet = [&](std::size_t j) __attribute__((always_inline)) {
      if (probe.meets(boxes_[j])) take(j);
    };
    if (changed_[std::size_t(aside_[i])]) {
      if (i < walked_.size() && walked_[i].joined) {
        const Walked& w = walked_[i];
        for (std::size_t q = 0; q < w.count; ++q) take(std::size_t(w.met[q]));
        continue;
      }
      if (!listNear(a)) {
        for (std::size_t j = 0, n = boxes_.size(); j < n; ++j) meet(j);
        continue;
      }
      for (std::int32_t j : near_) take(std::size_t(j));
      continue;
    }
    if (!listed) listChanged();
    listed = true;
    // The floor meets nearly every box, the walls hardly any, each the same way step after step:
    // offer's own test of the last step's boxes (a's are its boxes now) comes before offer.
    for (std::int32_t idx : changedList_) {
      auto j = std::size_t(idx);
      if (!probe.meets(boxes_[j])) continue;
      if (!fresh_[j] && probe.meets(lastBoxes_[j])) continue;
      take(j);
    }
  }

  passNew();
  // Pairs whose boxes have parted leave now, in the order of the pair cache's own walk: a removal
  // moves the last pair into the gap, which is looked at next. The proxies carry their boxes too, one
  // read fewer. The pairs made above came at the end, and their boxes meet: past the last place that
  // can still hold an older pair, the walk would find nothing (a match start's crowd brings them all).
  btBroadphasePairArray& pairs = cache_.getOverlappingPairArray();
  constexpr int kPairsAhead = 8;
  for (int i = 0; i < std::min(pairsBefore, pairs.size());) {
    if (i + kPairsAhead < pairs.size()) {
      __builtin_prefetch(&pairs[i + kPairsAhead].m_pProxy0->m_aabbMin);
      __builtin_prefetch(&pairs[i + kPairsAhead].m_pProxy1->m_aabbMin);
    }
    const btBroadphasePair& pair = pairs[i];
    if (!apart(*pair.m_pProxy0, *pair.m_pProxy1)) {
      ++i;
      continue;
    }
    cache_.removeOverlappingPair(pair.m_pProxy0, pair.m_pProxy1, dispatcher);
  }

  // The boxes are now the last ones. A listed index may since have been given to another proxy, or
  // be gone.
  for (std::int32_t idx : touched_) {
    auto i = std::size_t(idx);
    if (i >= boxes_.size()) continue;
    fresh_[i] = 0;
    changed_[i] = 0;
  }
  touched_.clear();
  freshCount_ = 0;
}

// Offers visit every proxy index in q's buckets and every one kept aside, until visit says stop;
// whether it did. An index in several of q's buckets is offered once for each.
template <class F>
bool GridBroadphase::walkNear(const Box& q, F&& visit) const {
  Cells c = cellsOf(q);
  // A placement covers a cell or four: the spans tell that without the count in double (unsigned,
  // as a NaN's cells are any numbers).
  bool few = std::uint32_t(c.x1) - std::uint32_t(c.x0) < std::uint32_t(kMaxSpan) &&
             std::uint32_t(c.z1) - std::uint32_t(c.z0) < std::uint32_t(kMaxSpan);
  if (!finiteSum(q) || (!few && cellCount(c) > double(kBuckets))) {
    for (std::size_t i = 0; i < boxes_.size(); ++i)
      if (visit(std::int32_t(i))) return true;
    return false;
  }
  for (int x = c.x0; x <= c.x1; ++x)
    for (int z = c.z0; z <= c.z1; ++z) {
      std::uint32_t k = bucketOf(x, z);
      const Member* in = members(k);
      for (std::uint32_t i = 0, n = sizes_[k]; i < n; ++i)
        if (visit(in[i].index)) return true;
    }
  for (std::int32_t idx : aside_)
    if (visit(idx)) return true;
  return false;
}

bool GridBroadphase::wide(const Box& q) const {
  // The boxes lie side by side and are met once each; a bucket's members are scattered, each met in
  // all of its buckets and remembered. An enemy's look around covers a thousand cells, and a walk
  // over every box costs less than the walk over their buckets.
  constexpr double kBoxesPerCell = 2.0;
  if (!finiteSum(q)) return true;
  return cellCount(cellsOf(q)) * kBoxesPerCell > double(boxes_.size());
}

double GridBroadphase::cellCount(const Cells& c) {
  // In double: a huge box's count is far past int's range.
  return (double(c.x1) - c.x0 + 1) * (double(c.z1) - c.z0 + 1);
}

template <class F>
void GridBroadphase::eachInBox(const Box& q, F&& visit) {
  settleMoves();
  Probe probe(q);
  if (wide(q)) {
    // The list keeps its length, so a query does not clear what the last one left past its count.
    if (met_.size() < boxes_.size()) met_.resize(boxes_.size());
    std::size_t n = keptIndices(met_.data(), [&](std::size_t i) { return probe.meets(boxes_[i]); });
    for (std::size_t k = 0; k < n; ++k) visit(std::size_t(met_[k]));
    return;
  }
  ++query_;
  walkNear(q, [&](std::int32_t idx) {
    auto i = std::size_t(idx);
    if (seen_[i] == query_) return false;
    seen_[i] = query_;
    if (probe.meets(boxes_[i])) visit(i);
    return false;
  });
}

void GridBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                              btBroadphaseAabbCallback& callback) {
  Box q{{aabbMin.x(), aabbMin.y(), aabbMin.z()}, {aabbMax.x(), aabbMax.y(), aabbMax.z()}};
  eachInBox(q, [&](std::size_t i) { callback.process(proxies_[i]); });
}

void GridBroadphase::ownersInBox(const btVector3& aabbMin, const btVector3& aabbMax,
                                 std::vector<void*>& out) {
  out.clear();
  Box q{{aabbMin.x(), aabbMin.y(), aabbMin.z()}, {aabbMax.x(), aabbMax.y(), aabbMax.z()}};
  eachInBox(q, [&](std::size_t i) { out.push_back(proxies_[i]->owner); });
}

bool GridBroadphase::anyInBox(const btVector3& aabbMin, const btVector3& aabbMax,
                              bool (*accept)(void* owner, void* context), void* context) {
  settleMoves();
  Box q{{aabbMin.x(), aabbMin.y(), aabbMin.z()}, {aabbMax.x(), aabbMax.y(), aabbMax.z()}};
  Probe probe(q);
  return walkNear(q, [&](std::int32_t idx) {
    auto i = std::size_t(idx);
    return probe.meets(boxes_[i]) && accept(proxies_[i]->owner, context);
  });
}

void GridBroadphase::rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
                             const btVector3& aabbMin, const btVector3& aabbMax) {
  // Rare: every proxy whose box meets the ray's swept box; the callback tests exactly.
  btVector3 lo = from, hi = from;
  lo.setMin(to);
  hi.setMax(to);
  lo += aabbMin;
  hi += aabbMax;
  Box q{{lo.x(), lo.y(), lo.z()}, {hi.x(), hi.y(), hi.z()}};
  for (std::size_t i = 0; i < boxes_.size(); ++i)
    if (overlap(q, boxes_[i])) callback.process(proxies_[i]);
}

void GridBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
  if (boxes_.empty()) {
    aabbMin = aabbMax = btVector3(0, 0, 0);
    return;
  }
  float big = std::numeric_limits<float>::max();
  aabbMin = btVector3(big, big, big);
  aabbMax = btVector3(-big, -big, -big);
  for (const Box& b : boxes_) {
    aabbMin.setMin(btVector3(b.min[0], b.min[1], b.min[2]));
    aabbMax.setMax(btVector3(b.max[0], b.max[1], b.max[2]));
  }
}

}  // namespace engine
