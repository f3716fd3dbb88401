#include "platform/base/beside_thread.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace platform {
namespace {

TEST(BesideThread, RunsTheWorkOnAnotherThreadAndJoinWaitsForIt) {
  std::atomic<bool> release{false};
  std::thread::id ran_on;
  bool finished = false;
  BesideThread thread([&] {
    ran_on = std::this_thread::get_id();
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    finished = true;
  });
  // The constructor returned while the work still waits: it runs beside us.
  release = true;
  thread.Join();
  EXPECT_TRUE(finished);
  EXPECT_NE(ran_on, std::this_thread::get_id());
  thread.Join();  // a second join is harmless
}

TEST(BesideThread, TheDestructorWaitsForTheWork) {
  std::atomic<int> steps{0};
  {
    BesideThread thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ++steps;
    });
  }
  EXPECT_EQ(steps, 1);
}

// What the work throws reaches the caller at the join, as it would have
// had the work run on the caller's own thread.
TEST(BesideThread, WhatTheWorkThrowsComesOutOfJoin) {
  BesideThread thread([] { throw std::runtime_error("no memory for the rows"); });
  EXPECT_THROW(thread.Join(), std::runtime_error);
  EXPECT_NO_THROW(thread.Join());  // once
}

// The thread starts away from the caller's core but must not stay pinned
// there: once it runs, it may use every core the caller may.
TEST(BesideThread, TheWorkMayUseEveryCoreTheCallerMay) {
  cpu_set_t caller;
  ASSERT_EQ(sched_getaffinity(0, sizeof caller, &caller), 0);
  cpu_set_t seen;
  CPU_ZERO(&seen);
  BesideThread([&] { sched_getaffinity(0, sizeof seen, &seen); }).Join();
  EXPECT_TRUE(CPU_EQUAL(&seen, &caller)) << CPU_COUNT(&seen) << " of " << CPU_COUNT(&caller);
}

}  // namespace
}  // namespace platform
