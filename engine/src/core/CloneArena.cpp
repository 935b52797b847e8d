#include "core/CloneArena.h"

#include <new>

#include "engine/core/CloneAllocator.h"

#if defined(__SANITIZE_ADDRESS__)
#define CUBESWARM_ARENA_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CUBESWARM_ARENA_OFF 1
#endif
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
};

constexpr std::size_t rounded(std::size_t n) {
  return (n + kAlign - 1) / kAlign * kAlign;
}
constexpr std::size_t kBlockHead = rounded(sizeof(CloneBlock));

thread_local CloneArena::Scope* active = nullptr;

void releaseBlock(CloneBlock* b) {
  if (--b->live == 0) ::operator delete(b);
}
}  // namespace

CloneArena::Scope::Scope(std::size_t bytes) : outer_(active) {
#ifndef CUBESWARM_ARENA_OFF
  std::size_t capacity = rounded(bytes == 0 ? kFirstGuess : bytes);
  auto* raw = static_cast<char*>(::operator new(kBlockHead + capacity));
  block_ = new (raw) CloneBlock{1};
  bump_ = raw + kBlockHead;
  end_ = bump_ + capacity;
  active = this;
#else
  (void)bytes;
#endif
}

CloneArena::Scope::~Scope() {
  if (!block_) return;
  active = outer_;
  releaseBlock(block_);
}

void* CloneArena::allocate(std::size_t size) {
  std::size_t need = sizeof(Header) + rounded(size);
  if (Scope* s = active) {
    s->used_ += need;
    if (std::size_t(s->end_ - s->bump_) >= need) {
      auto* h = new (s->bump_) Header{s->block_};
      s->bump_ += need;
      ++s->block_->live;
      return h + 1;
    }
  }
  auto* h = new (::operator new(need)) Header{nullptr};
  return h + 1;
}

void CloneArena::release(void* p) noexcept {
  if (!p) return;
  Header* h = static_cast<Header*>(p) - 1;
  if (CloneBlock* b = h->block)
    releaseBlock(b);
  else
    ::operator delete(h);
}

void* detail::cloneAllocate(std::size_t size) {
  return CloneArena::allocate(size);
}

void detail::cloneRelease(void* block) noexcept {
  CloneArena::release(block);
}

}  // namespace engine
