/*
 * Checks that posted work waits in the queue until drain() runs it on the calling thread. One
 * drain takes what was queued when it began, and a task that throws costs only itself.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

namespace {

TEST(MainThreadQueue, WorkFromOtherThreadsRunsOnTheDrainingThreadInEachPostersOrder) {
  engine::MainThreadQueue queue;
  std::vector<std::pair<int, int>> ran;  // (poster, step); touched only by the draining thread
  std::vector<std::thread> posters;
  for (int p = 0; p < 4; ++p)
    posters.emplace_back([&, p] {
      for (int step = 0; step < 100; ++step) queue.post([&ran, p, step] { ran.emplace_back(p, step); });
    });
  // Joining first means all 400 tasks are queued before the single drain, and no poster is still
  // running while the list fills.
  for (auto& t : posters) t.join();
  queue.drain();
  ASSERT_EQ(ran.size(), 400u);
  std::vector<int> next(4, 0);
  // Posters may interleave freely; only the steps of one poster must count up from 0 without a
  // gap.
  for (auto [p, step] : ran) EXPECT_EQ(step, next[p]++) << "poster " << p;
}

TEST(MainThreadQueue, WorkPostedWhileDrainingWaitsForTheNextDrain) {
  engine::MainThreadQueue queue;
  std::vector<int> ran;
  queue.post([&] {
    ran.push_back(1);
    queue.post([&] { ran.push_back(2); });
  });
  queue.drain();
  EXPECT_EQ(ran, (std::vector<int>{1}));
  queue.drain();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(MainThreadQueue, HandlerThatThrowsIsLoggedAndTheRestStillRun) {
  engine::MainThreadQueue queue;
  std::vector<int> ran;
  queue.post([&] { ran.push_back(1); });
  queue.post([] { throw std::runtime_error("advert handler broke"); });
  queue.post([&] { ran.push_back(3); });
  // The capture has to exist before the drain, because that is when the task throws and the line
  // is logged.
  engine::LogCapture log;
  queue.drain();
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  EXPECT_TRUE(log.contains("advert handler broke"));
}

}  // namespace
