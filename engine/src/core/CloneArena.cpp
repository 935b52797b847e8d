#include "core/CloneArena.h"

#include <new>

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
  // Allocations carved from it and not given back, plus one while its scope is open.
  std::size_t live;
};

namespace {
constexpr std::size_t kAlign = alignof(std::max_align_t);

// Keeps what follows it aligned for any ordinary type.
struct alignas(kAlign) Header {
  CloneBlock* block;  // none: an ordinary allocation
  std::size_t bytes;  // what follows the header
};

constexpr std::size_t rounded(std::size_t n) {
  return (n + kAlign - 1) / kAlign * kAlign;
}
constexpr std::size_t kBlockHead = rounded(sizeof(CloneBlock));

thread_local CloneArena::Scope* active = nullptr;

// Under the address sanitizer a block's free room and every part given back are poisoned, so a use
// after release is caught inside a block that still lives, as it is for ordinary allocations.
void poison(void* at, std::size_t bytes) {
#ifdef CUBESWARM_ARENA_ASAN
  ASAN_POISON_MEMORY_REGION(at, bytes);
#else
  (void)at, (void)bytes;
#endif
}

void unpoison(void* at, std::size_t bytes) {
#ifdef CUBESWARM_ARENA_ASAN
  ASAN_UNPOISON_MEMORY_REGION(at, bytes);
#else
  (void)at, (void)bytes;
#endif
}

void releaseBlock(CloneBlock* b) {
  if (--b->live == 0) ::operator delete(b);
}
}  // namespace

CloneArena::Scope::Scope(std::size_t bytes) : outer_(active) {
  std::size_t capacity = rounded(bytes == 0 ? kFirstGuess : bytes);
  auto* raw = static_cast<char*>(::operator new(kBlockHead + capacity));
  block_ = new (raw) CloneBlock{1};
  bump_ = raw + kBlockHead;
  end_ = bump_ + capacity;
  poison(bump_, capacity);
  active = this;
}

CloneArena::Scope::~Scope() {
  active = outer_;
  releaseBlock(block_);
}

void* CloneArena::allocate(std::size_t size) {
  std::size_t need = sizeof(Header) + rounded(size);
  // A large one is no part of a copy's usual set (a parent's list of children growing past the
  // thousands of mobs under it): ordinary, and left out of the next copy's guess.
  if (Scope* s = active; s && size <= kLargest) {
    s->used_ += need;
    if (std::size_t(s->end_ - s->bump_) >= need) {
      unpoison(s->bump_, need);
      auto* h = new (s->bump_) Header{s->block_, need - sizeof(Header)};
      s->bump_ += need;
      ++s->block_->live;
      return h + 1;
    }
  }
  auto* h = new (::operator new(need)) Header{nullptr, need - sizeof(Header)};
  return h + 1;
}

void CloneArena::release(void* p) noexcept {
  if (!p) return;
  Header* h = static_cast<Header*>(p) - 1;
  CloneBlock* b = h->block;
  if (!b) {
    ::operator delete(h);
    return;
  }
  poison(p, h->bytes);
  releaseBlock(b);
}

void* detail::cloneAllocate(std::size_t size) {
  return CloneArena::allocate(size);
}

void detail::cloneRelease(void* block) noexcept {
  CloneArena::release(block);
}

}  // namespace engine
