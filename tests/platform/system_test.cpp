/*
 * Checks the POSIX system object against the real machine, and the plat functions against a fake
 * that the tests steer. The first group calls MakePosixSystem and looks at lock files, memory,
 * disk, OS and processor answers. The second installs fakes, goes through the plat functions, and
 * sets or inspects results through plat::fake::System(). The lock tests hang on object lifetime: a
 * name stays held while the object that won it lives, and the out flag tells whether the name was
 * already taken.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/backends.hpp"
#include "platform/fake/fakes.hpp"
#include "platform/system.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// Points XDG_RUNTIME_DIR at a test folder so lock files land there.
class RuntimeDir {
 public:
  explicit RuntimeDir(const fs::path& dir) {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    hadOld_ = old != nullptr;
    // Copied before setenv runs, because changing the environment may invalidate the pointer
    // getenv gave.
    if (old) old_ = old;
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  }
  ~RuntimeDir() {
    if (hadOld_) ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
  }

 private:
  // Tells an unset variable from one set to an empty string, so the destructor can bring back
  // either state.
  bool hadOld_ = false;
  std::string old_;
};

TEST(PosixSystem, SecondLockOnANameFindsItHeldUntilReleased) {
  kztest::TempDir dir;
  // Declared after dir, so it is destroyed first and the variable no longer names the folder when
  // dir goes.
  RuntimeDir runtime(dir.Path());
  auto system = plat::MakePosixSystem();
  const char* name = "ゲーム";

  // Starts with the opposite of the expected answer, so the check proves that Lock wrote the flag.
  bool exists = true;
  auto first = system->Lock(name, &exists);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(exists);
  // For user 1000 this gives "ゲーム.1000.lock" in UTF-8, though the name passed to Lock is in the
  // program's own character set.
  const std::string file = std::string(reinterpret_cast<const char*>(u8"ゲーム")) + "." +
                           std::to_string(::getuid()) + ".lock";
  EXPECT_TRUE(fs::exists(dir.Path() / file)) << "named after the UTF-8 name and the user";

  // A taken name still yields an object. Callers must read the flag, since the pointer does not
  // tell whether they own the lock.
  auto second = system->Lock(name, &exists);
  EXPECT_NE(second, nullptr);
  EXPECT_TRUE(exists);

  auto other = system->Lock("別の名前", &exists);
  EXPECT_NE(other, nullptr);
  EXPECT_FALSE(exists) << "names are independent";

  // The first lock is still alive here, so dropping the loser must leave the name taken for the
  // third try.
  second.reset();
  auto third = system->Lock(name, &exists);
  EXPECT_TRUE(exists) << "releasing a lock that held nothing frees nothing";
  third.reset();

  first.reset();
  auto again = system->Lock(name, &exists);
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(exists);
}

TEST(PosixSystem, LocksFallBackToTmpWithoutARuntimeFolder) {
  kztest::TempDir dir;
  // This subfolder is not created, which is what forces the fallback.
  RuntimeDir runtime(dir.Path() / "missing");
  auto system = plat::MakePosixSystem();
  // /tmp is shared, so the process id keeps runs at the same time from meeting on one name.
  const std::string name = "kz_lock_test_" + std::to_string(::getpid());
  bool exists = true;
  auto lock = system->Lock(name.c_str(), &exists);
  ASSERT_NE(lock, nullptr);
  EXPECT_FALSE(exists);
  const fs::path file = "/tmp/" + name + "." + std::to_string(::getuid()) + ".lock";
  EXPECT_TRUE(fs::exists(file));
  lock.reset();
  // The file lies outside the temporary folder, so the test removes it itself, after the lock is
  // released.
  fs::remove(file);
}

TEST(PosixSystem, MemoryDiskAndOsAreSane) {
  auto system = plat::MakePosixSystem();
  plat::MemoryStatus m = system->Memory();
  // The bounds are loose because the values come from the host: 16 MiB is just a floor that rules
  // out zero or a wrong unit.
  EXPECT_GT(m.totalPhys, 16ull << 20);
  EXPECT_GT(m.availPhys, 0u);
  EXPECT_LE(m.availPhys, m.totalPhys);
  EXPECT_LE(m.memoryLoad, 100u);
  EXPECT_GE(m.totalPageFile, m.totalPhys);
  EXPECT_GT(m.totalVirtual, 0u);
  EXPECT_LE(m.availVirtual, m.totalVirtual);

  kztest::TempDir dir;
  std::uint64_t bytes = 0;
  EXPECT_TRUE(system->FreeDisk(nullptr, &bytes));
  std::uint64_t here = 0;
  EXPECT_TRUE(system->FreeDisk(".", &here));
  EXPECT_FALSE(system->FreeDisk("no_such\\folder", &bytes));

  plat::OsVersion os = system->Os();
  EXPECT_EQ(os.platformId, 2u);
  EXPECT_EQ(os.major, 10u);
  EXPECT_EQ(os.minor, 0u);
  EXPECT_EQ(os.build, 0u);
  // rfind with position 0 is a prefix test. The prefix has 6 characters, so the size check below
  // demands some text after it.
  EXPECT_EQ(os.servicePack.rfind("Linux ", 0), 0u) << os.servicePack;
  EXPECT_GT(os.servicePack.size(), 6u);
}

#if defined(__x86_64__) || defined(__i386__)
TEST(PosixSystem, CpuidAnswersLeafZero) {
  auto system = plat::MakePosixSystem();
  std::uint32_t regs[4] = {};
  // Leaf 0 returns the highest basic leaf in the first register, which gives the next check its
  // first invalid leaf.
  ASSERT_TRUE(system->Cpu(0, regs));
  EXPECT_GT(regs[0], 0u);
  EXPECT_FALSE(system->Cpu(regs[0] + 1, regs)) << "leaves past the highest are refused";
}
#endif

class FakeSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::fake::InstallFakes(); }
};

TEST_F(FakeSystemTest, LockReportsAnotherInstanceWhenTheTestSaysSo) {
  bool exists = true;
  auto mine = plat::AcquireInstanceLock("ゲーム", &exists);
  ASSERT_NE(mine, nullptr);
  EXPECT_FALSE(exists);
  EXPECT_TRUE(plat::fake::System().IsHeld("ゲーム"));
  // The returned object dies at the end of this statement, so just the flag is of interest.
  plat::AcquireInstanceLock("ゲーム", &exists);
  EXPECT_TRUE(exists) << "held by this process";
  mine.reset();
  EXPECT_FALSE(plat::fake::System().IsHeld("ゲーム"));

  // Stands for another process: no object in this test holds the name, yet the lock must report it
  // as taken.
  plat::fake::System().heldElsewhere.insert("ゲーム");
  auto second = plat::AcquireInstanceLock("ゲーム", &exists);
  EXPECT_NE(second, nullptr);
  EXPECT_TRUE(exists);

  plat::fake::System().failLock = true;
  // Null means that locking itself failed. The flag must then be false, so a failure is not
  // mistaken for a second instance.
  EXPECT_EQ(plat::AcquireInstanceLock("x", &exists), nullptr);
  EXPECT_FALSE(exists);
  // Two locks on the free and held name, one on the name held elsewhere, and the failed one, which
  // counts too.
  EXPECT_EQ(plat::fake::System().lockCalls, 4);
}

TEST_F(FakeSystemTest, LocksMayOutliveTheFake) {
  bool exists = false;
  auto lock = plat::AcquireInstanceLock("ゲーム", &exists);
  // Replaces the fake while the lock made by the old one is still alive. The new fake starts with
  // no names held.
  plat::fake::InstallFakes();
  lock.reset();  // must not touch the fake that is gone
  auto again = plat::AcquireInstanceLock("ゲーム", &exists);
  EXPECT_FALSE(exists);
}

TEST_F(FakeSystemTest, ProcessorAnswersAreSettable) {
  std::uint32_t regs[4];
  ASSERT_TRUE(plat::Cpuid(0, regs));
  // CPUID spreads the vendor text over registers 1, 3 and 2 in that order, giving "KzFakeVendor".
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&regs[1]), 4), "KzFa");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&regs[3]), 4), "keVe");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&regs[2]), 4), "ndor");
  plat::fake::System().hasCpuid = false;
  // A non-zero value first, so the zero below can come just from the refused call.
  regs[0] = 7;
  EXPECT_FALSE(plat::Cpuid(0, regs));
  EXPECT_EQ(regs[0], 0u) << "a refused query leaves nothing behind";
}

TEST_F(FakeSystemTest, DiskQueryPassesTheFolderAndFailure) {
  std::uint64_t bytes = 1;
  plat::fake::System().freeDiskBytes = 12345;
  EXPECT_TRUE(plat::QueryFreeDiskBytes("user_data", &bytes));
  EXPECT_EQ(bytes, 12345u);
  EXPECT_EQ(plat::fake::System().lastDiskDir, "user_data");
  plat::fake::System().diskReadable = false;
  EXPECT_FALSE(plat::QueryFreeDiskBytes(nullptr, &bytes));
  // The 12345 from the successful query must not survive a failed one.
  EXPECT_EQ(bytes, 0u);
}

}  // namespace
