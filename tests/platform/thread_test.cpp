/*
 * Checks the thread wrapper with real threads: start, waiting, exit code, closing the handle
 * early, and injected failures. Atomic flags hold a thread in a loop until the test lets it go, so
 * the outcome does not depend on timing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "platform/fake/fakes.hpp"
#include "platform/system.hpp"

namespace {

class ThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::fake::InstallFakes();
    // The counters are global, so they are cleared before and after a test to keep leftover faults
    // from reaching another one.
    plat::GetThreadFaults() = plat::ThreadFaults{};
  }
  void TearDown() override { plat::GetThreadFaults() = plat::ThreadFaults{}; }
};

TEST_F(ThreadTest, AThreadRunsAtOnceAndItsEndIsSeenByAWait) {
  std::atomic<bool> release{false};
  int written = 0;
  auto t = plat::CreateThread([&] {
    while (!release.load()) {
    }
    written = 42;  // seen by the waiter once the wait reports the end
    return 7u;
  });
  ASSERT_NE(t, nullptr);
  EXPECT_NE(t->Id(), 0u);
  // The thread is still spinning on release, so both the poll and the short wait must time out.
  EXPECT_FALSE(t->Wait(0));
  EXPECT_FALSE(t->Wait(5));
  EXPECT_TRUE(t->Resume());
  release = true;
  while (!t->Wait(10)) {
  }
  EXPECT_EQ(written, 42);
  EXPECT_EQ(t->ExitCode(), 7u);
}

TEST_F(ThreadTest, ClosingTheHandleOfARunningThreadLetsItFinishOnItsOwn) {
  // Shared and captured by value, because no wait joins this thread and it may still touch the
  // flags after the test's locals are gone.
  auto release = std::make_shared<std::atomic<bool>>(false);
  auto done = std::make_shared<std::atomic<bool>>(false);
  auto t = plat::CreateThread([release, done] {
    while (!release->load()) {
    }
    done->store(true);
    return 0u;
  });
  ASSERT_NE(t, nullptr);
  t.reset();
  release->store(true);
  while (!done->load()) {
  }
}

TEST_F(ThreadTest, FaultsMakeCreationAndResumeFail) {
  // One creation fails and uses up the fault, so the next succeeds.
  plat::GetThreadFaults().failCreates = 1;
  EXPECT_EQ(plat::CreateThread([] { return 0u; }), nullptr);
  auto t = plat::CreateThread([] { return 0u; });
  ASSERT_NE(t, nullptr);
  plat::GetThreadFaults().failResumes = 2;
  EXPECT_FALSE(t->Resume());
  EXPECT_FALSE(t->Resume());
  EXPECT_TRUE(t->Resume());
  // No fault is left to cause this: an empty function is refused by itself.
  EXPECT_EQ(plat::CreateThread(nullptr), nullptr);
}

}  // namespace
