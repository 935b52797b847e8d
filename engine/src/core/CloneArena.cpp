#include "core/CloneArena.h"

#include <algorithm>
#include <new>
#include <utility>

#include "engine/core/CloneAllocator.h"

#if defined(__SANITIZE_ADDRESS__)
#define CUBESWARM_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CUBESWARM_ARENA_ASAN 1
#endif
#endif

#ifdef CUBESWARM_ARENA_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace engine {

struct CloneBlock {
  // Allocations carved from it and not given back, plus one for each scope open on it, plus one
  // while it is its thread's slab to cut reservations from.
  std::size_t live;
};

namespace {
constexpr std::size_t kArenaAlign = alignof(std::max_align_t);

// Keeps what follows it aligned for any ordinary type.
struct alignas(kArenaAlign) ArenaHeader {
  CloneBlock* block;  // none: an ordinary allocation
  std::size_t bytes;  // what follows the header
};

constexpr std::size_t arenaRounded(std::size_t n) {
  return (n + kArenaAlign - 1) / kArenaAlign * kArenaAlign;
}
constexpr std::size_t kArenaBlockHead = arenaRounded(sizeof(CloneBlock));

thread_local CloneArena::Scope* activeArena = nullptr;

// Under the address sanitizer a block's free room and every part given back are poisoned, so a use
// after release is caught inside a block that still lives, as it is for ordinary allocations.
void poisonArena(void* at, std::size_t bytes) {
#ifdef CUBESWARM_ARENA_ASAN
  ASAN_POISON_MEMORY_REGION(at, bytes);
#else
  (void)at, (void)bytes;
#endif
}

void unpoisonArena(void* at, std::size_t bytes) {
#ifdef CUBESWARM_ARENA_ASAN
  ASAN_UNPOISON_MEMORY_REGION(at, bytes);
#else
  (void)at, (void)bytes;
#endif
}

void releaseArenaBlock(CloneBlock* b) {
  if (--b->live == 0) ::operator delete(b);
}

// The thread's slab and the room in it not yet reserved.
struct ArenaSlab {
  CloneBlock* block = nullptr;
  char* bump = nullptr;
  char* end = nullptr;

  ArenaSlab() = default;
  ArenaSlab(const ArenaSlab&) = delete;
  ArenaSlab& operator=(const ArenaSlab&) = delete;
  ~ArenaSlab() { drop(); }

  void drop() {
    if (block) releaseArenaBlock(std::exchange(block, nullptr));
  }
  // Room for capacity bytes in a row, a new slab if this one has too little left.
  char* reserve(std::size_t capacity) {
    if (!block || std::size_t(end - bump) < capacity) {
      drop();
      std::size_t room = std::max(capacity, CloneArena::kSlabBytes);
      auto* raw = static_cast<char*>(::operator new(kArenaBlockHead + room));
      block = new (raw) CloneBlock{1};
      bump = raw + kArenaBlockHead;
      end = bump + room;
      poisonArena(bump, room);
    }
    char* at = bump;
    bump += capacity;
    return at;
  }
};

thread_local ArenaSlab arenaSlab;
}  // namespace

CloneArena::Scope::Scope(std::size_t bytes) : outer_(activeArena) {
  std::size_t capacity = arenaRounded(bytes == 0 ? kFirstGuess : bytes);
  bump_ = arenaSlab.reserve(capacity);
  start_ = bump_;
  end_ = bump_ + capacity;
  block_ = arenaSlab.block;
  ++block_->live;
  activeArena = this;
}

CloneArena::Scope::~Scope() {
  activeArena = outer_;
  // The unused end of the reservation goes back, unless the slab has moved on past it.
  if (arenaSlab.block == block_ && arenaSlab.bump == end_) arenaSlab.bump = bump_;
  releaseArenaBlock(block_);
}

namespace {
void* carve(char*& bump, CloneBlock* block, std::size_t need) {
  unpoisonArena(bump, need);
  auto* h = new (bump) ArenaHeader;
  h->block = block;
#ifdef CUBESWARM_ARENA_ASAN
  h->bytes = need - sizeof(ArenaHeader);  // read only to poison it again
#endif
  bump += need;
  ++block->live;
  return h + 1;
}
}  // namespace

void* CloneArena::allocate(std::size_t size) {
  std::size_t need = sizeof(ArenaHeader) + arenaRounded(size);
  Scope* s = activeArena;
  if (s && size <= kLargest && std::size_t(s->end_ - s->bump_) >= need) {
    return carve(s->bump_, s->block_, need);
  }
  return allocateElse(size, need);
}

// Kept apart, so the usual case above saves no registers for it.
[[gnu::noinline]] void* CloneArena::allocateElse(std::size_t size, std::size_t need) {
  // A large one is no part of a copy's usual set (a parent's list of children growing past the
  // thousands of mobs under it): ordinary, and left out of the next copy's guess.
  if (Scope* s = activeArena; s && size <= kLargest) {
    extend(*s, need);
    return carve(s->bump_, s->block_, need);
  }
  auto* h = new (::operator new(need)) ArenaHeader{nullptr, need - sizeof(ArenaHeader)};
  return h + 1;
}

// A copy that outgrows its reservation (the first of a template, on a guess) goes on in more room from
// the slab: in place while nothing was cut after it, else in a fresh reservation. Ordinary allocations
// for the rest would cost a general allocation each, there and again when the copy goes.
void CloneArena::extend(Scope& s, std::size_t need) {
  std::size_t more = std::max(need, kFirstGuess);
  bool atTip = arenaSlab.block == s.block_ && arenaSlab.bump == s.end_;
  if (atTip && std::size_t(arenaSlab.end - arenaSlab.bump) >= more) {
    arenaSlab.bump += more;
    s.end_ += more;
    return;
  }
  if (atTip) arenaSlab.bump = s.bump_;
  CloneBlock* old = s.block_;
  s.usedBefore_ += static_cast<std::size_t>(s.bump_ - s.start_);
  s.bump_ = arenaSlab.reserve(more);
  s.start_ = s.bump_;
  s.end_ = s.bump_ + more;
  s.block_ = arenaSlab.block;
  ++s.block_->live;
  releaseArenaBlock(old);
}

void CloneArena::release(void* p) noexcept {
  if (!p) return;
  ArenaHeader* h = static_cast<ArenaHeader*>(p) - 1;
  CloneBlock* b = h->block;
  if (!b) {
    ::operator delete(h);
    return;
  }
#ifdef CUBESWARM_ARENA_ASAN
  poisonArena(p, h->bytes);
#endif
  releaseArenaBlock(b);
}

void* detail::cloneAllocate(std::size_t size) {
  return CloneArena::allocate(size);
}

void detail::cloneRelease(void* block) noexcept {
  CloneArena::release(block);
}

}  // namespace engine
