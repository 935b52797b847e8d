#pragma once

#include <sys/resource.h>

namespace testing_support {

/// The page faults this process has taken so far: each fresh page costs about a microsecond.
inline long pageFaults() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return r.ru_minflt;
}

}  // namespace testing_support
