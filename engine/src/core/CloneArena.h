#pragma once

#include <cstddef>

namespace engine {

struct CloneBlock;

/// One reservation for a whole copied object tree. A copy of a template makes a dozen objects,
/// components and their small containers, and one general allocation for each cost more than
/// building them (a match start makes tens of thousands, in memory its last match left scattered).
/// While an arena is open on a thread, those allocations are carved from one block in a row; the
/// block is given back when the last of them is. A copy that outgrows its block goes on in more room
/// from the slabs, so nothing depends on the size guessed being right; anything made while no arena
/// is open is an ordinary allocation.
///
/// The reservations themselves are cut in a row from larger slabs kept per thread: a fresh block per
/// copy was one general allocation of a few kilobytes each, and after a match's teardown those are the
/// slow ones. A slab is given back when the last allocation of every copy cut from it is, so a copy
/// that lives on keeps its slab's neighbours' room until it goes; what a copy did not use goes back
/// to the slab when its scope ends, if nothing was cut after it.
///
/// Every allocation carries a small header naming its block (none for an ordinary one). The objects
/// of a tree are made and removed on the main thread, so the block's count needs no lock. Under the
/// address sanitizer the parts of a block not in use are poisoned, so a use after release is caught.
class CloneArena {
 public:
  /// Opens an arena of about bytes on this thread until the scope ends; one open before it is set
  /// aside meanwhile (a component that instantiates in awake gets its own).
  class Scope {
   public:
    explicit Scope(std::size_t bytes);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    /// What the allocations made in the scope asked for, headers included: the size to open
    /// with next time.
    std::size_t used() const { return usedBefore_ + static_cast<std::size_t>(bump_ - start_); }

   private:
    friend class CloneArena;
    CloneBlock* block_ = nullptr;
    char* bump_ = nullptr;
    char* end_ = nullptr;
    // Where carving began in the reservation now in use, and what was carved in earlier ones: an
    // allocation only moves bump_.
    char* start_ = nullptr;
    std::size_t usedBefore_ = 0;
    Scope* outer_;
  };

  static void* allocate(std::size_t size);
  static void release(void* block) noexcept;

  /// The block size when nothing is known about a template yet.
  static constexpr std::size_t kFirstGuess = 2048;
  /// What a slab holds: a dozen mobs' copies. A reservation larger than this gets a slab of its own.
  static constexpr std::size_t kSlabBytes = std::size_t{32} * 1024;
  /// Larger allocations are always ordinary ones.
  static constexpr std::size_t kLargest = 1024;

 private:
  static void* allocateElse(std::size_t size, std::size_t need);
  static void extend(Scope& scope, std::size_t need);
};

}  // namespace engine
