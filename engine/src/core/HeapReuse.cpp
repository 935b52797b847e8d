#include "core/HeapReuse.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine::detail {

void keepFreedHeap() {
#if defined(__GLIBC__)
  // Left alone, the allocator trims its top once 128 KB there are free and maps blocks past 128 KB
  // on their own: a restart frees megabytes, the next start faults them all back. The top is
  // trimmed only past 64 MB now, and blocks up to the allocator's own largest
  // threshold come from the reused heap.
  static const bool set = [] {
    constexpr int kTrimBytes = 64 << 20;
    constexpr int kMapBytes = 32 << 20;
    mallopt(M_TRIM_THRESHOLD, kTrimBytes);
    mallopt(M_MMAP_THRESHOLD, kMapBytes);
    return true;
  }();
  (void)set;
#endif
}

}  // namespace engine::detail
