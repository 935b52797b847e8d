#include <gtest/gtest.h>

#include <memory>

#include "engine/physics/BoxCollider.h"
#include "support/SceneFixture.h"

using namespace engine;
using testing_support::SceneFixture;

#if defined(__SANITIZE_ADDRESS__)
#define CUBESWARM_HEAP_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CUBESWARM_HEAP_TEST_ASAN 1
#endif
#endif

// The policy is the C library allocator's; the address sanitizer brings its own.
#if defined(__GLIBC__) && !defined(CUBESWARM_HEAP_TEST_ASAN)
#define CUBESWARM_HEAP_TEST_GLIBC 1
#include <malloc.h>

#include "support/PageFaults.h"
#endif

namespace {

#if defined(CUBESWARM_HEAP_TEST_GLIBC)
using testing_support::pageFaults;

// A crowd like a match start's, in an engine that is then torn down: the faults taken while it
// was built and the bytes it held at its largest.
struct Crowd {
  long faults = 0;
  std::size_t bytes = 0;
};

Crowd buildCrowd() {
  long before = pageFaults();
  std::size_t heapBefore = mallinfo2().uordblks;
  auto scene = std::make_unique<SceneFixture>(3);
  for (int i = 0; i < 3000; ++i) {
    GameObject& o = scene->object("Mob");
    o.transform().setPosition({float(i % 50), 0, float(i / 50)});
    o.addComponent<BoxCollider>(BoxCollider::Settings{.size = Vec3(0.5f), .isTrigger = true});
    scene->engine.createObject("Face", &o.transform());
  }
  scene->frame();
  Crowd c{pageFaults() - before, mallinfo2().uordblks - heapBefore};
  scene.reset();
  return c;
}
#endif

}  // namespace

// The memory a torn-down match gave back serves the next one: its second start takes almost no
// page faults, where each would be a zeroed page inside the start's one frame.
TEST(HeapReuse, ASecondCrowdReusesTheFirstOnesMemory) {
#if !defined(CUBESWARM_HEAP_TEST_GLIBC)
  GTEST_SKIP() << "the policy is the C library allocator's";
#else
  buildCrowd();
  Crowd second = buildCrowd();
  long pages = long(second.bytes / 4096);
  ASSERT_GT(pages, 500) << "the crowd is too small to show anything";
  EXPECT_LT(second.faults, pages / 50) << second.faults << " faults for " << pages << " pages";
#endif
}
