#pragma once

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace engine {

class BulletPool;

/// Gives a Bullet object or shape back to the pool it came from, or deletes it if none.
struct BulletDelete {
  BulletPool* pool = nullptr;
  void operator()(btCollisionObject* object) const noexcept;
  void operator()(btCollisionShape* shape) const noexcept;
};

/// Room for the Bullet objects and box shapes of colliders, in fixed slots cut from blocks: a match
/// start makes two thousand of each, and Bullet's own allocation of them was a zeroed general one.
class BulletPool {
 public:
  template <class T, class... Args>
  std::unique_ptr<T, BulletDelete> make(Args&&... args) {
    static_assert(sizeof(T) <= sizeof(Slot) && alignof(T) <= alignof(Slot));
    void* at = take();
    // Bullet's allocator hands out zeroed memory, and so does this.
    std::memset(at, 0, sizeof(Slot));
    return std::unique_ptr<T, BulletDelete>(new (at) T(std::forward<Args>(args)...), BulletDelete{this});
  }
  void give(void* at) noexcept { free_.push_back(static_cast<Slot*>(at)); }

 private:
  struct alignas(16) Slot {
    unsigned char bytes[std::max(sizeof(btCollisionObject), sizeof(btBoxShape))];
  };
  static constexpr std::size_t kBlock = 256;
  void* take() {
    if (free_.empty()) {
      // Left unset: each slot is zeroed as it is handed out.
      blocks_.emplace_back(new Slot[kBlock]);
      // Handed out from the front of the block.
      for (std::size_t i = kBlock; i-- > 0;) free_.push_back(&blocks_.back()[i]);
    }
    Slot* at = free_.back();
    free_.pop_back();
    return at;
  }
  std::vector<std::unique_ptr<Slot[]>> blocks_;
  std::vector<Slot*> free_;
};

}  // namespace engine
