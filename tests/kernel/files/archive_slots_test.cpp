// The archive slots when several threads open archives for the first time at once. A program of
// its own: the slots are kept for the whole run, so this one starts with all four free.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "kernel/files/archive_slots.h"
#include "kernel_test_support.h"
#include "runtime/platform.h"
#include "vpf_builder.h"

// A patch that takes its time, as a large page file's does, and leaves the inner file as it is.
static uint8_t* PatchSlowly(uint8_t* image, uint32_t*, uint32_t*, const PagePatch*) {
  HostSleep(20 * 10000);
  return image;
}

// Wine answers a crash with exit code 0 once its debugger has written its report; a race that
// corrupts memory must fail the run instead.
static LONG WINAPI FailOnCrash(EXCEPTION_POINTERS* pointers) {
  fprintf(stderr, "crash: exception %08lx\n", pointers->ExceptionRecord->ExceptionCode);
  fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}
static const LPTOP_LEVEL_EXCEPTION_FILTER gCrashFilter = SetUnhandledExceptionFilter(FailOnCrash);

static const PagePatch kRaceRows[] = {
    {"\\race.vpf", "x", nullptr, nullptr, PatchSlowly},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

TEST(ArchiveSlots, FirstOpensAtOnceEachGetTheirOwnArchive) {
  KernelReady();
  enum : uint32_t { kArchives = 4, kThreadsEach = 4, kPadding = 1u << 20 };
  std::string folder = ScratchFolder("archive-slots");
  std::string hostPaths[kArchives], ntPaths[kArchives], inner[kArchives];
  for (uint32_t a = 0; a < kArchives; a++) {
    inner[a] = "inner file of archive " + std::to_string(a);
    // A second file of its own bytes, to tell the copies apart.
    std::string bytes = BuildVpf({{"x", inner[a]}, {"padding", std::string(kPadding, (char)('a' + a))}}).bytes;
    hostPaths[a] = folder + "\\race" + std::to_string(a) + ".vpf";
    ASSERT_TRUE(WriteWholeFile(hostPaths[a], bytes));
    for (char& c : hostPaths[a]) c = c == '\\' ? '/' : c;
    ntPaths[a] = "\\Device\\CdRom0\\" + std::to_string(a) + "\\race.vpf";
  }

  struct Answer {
    const uint8_t* copy = nullptr;
    uint32_t size = 0;
  };
  std::vector<Answer> answers(kArchives * kThreadsEach);
  std::atomic<uint32_t> ready{0};
  std::vector<std::thread> threads;
  for (uint32_t t = 0; t < kArchives * kThreadsEach; t++) {
    threads.emplace_back([&, t] {
      uint32_t a = t % kArchives;
      ready++;
      while (ready.load() < kArchives * kThreadsEach) YieldThread();
      answers[t].copy =
          LoadPatchedArchiveWithRows(hostPaths[a].c_str(), ntPaths[a].c_str(), &answers[t].size, kRaceRows);
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (uint32_t a = 0; a < kArchives; a++) {
    const Answer& first = answers[a];
    ASSERT_NE(first.copy, nullptr) << "archive " << a;
    std::string copy((const char*)first.copy, first.size);
    // The patched inner file is appended at the end, and the padding is the archive's own.
    EXPECT_EQ(copy.substr(copy.size() - inner[a].size()), inner[a]) << "archive " << a;
    EXPECT_EQ(copy.find(std::string(64, (char)('a' + a))) != std::string::npos, true) << "archive " << a;
    for (uint32_t t = a; t < kArchives * kThreadsEach; t += kArchives) {
      EXPECT_EQ(answers[t].copy, first.copy) << "thread " << t;
      EXPECT_EQ(answers[t].size, first.size) << "thread " << t;
    }
    for (uint32_t other = 0; other < a; other++) EXPECT_NE(answers[other].copy, first.copy) << a << " and " << other;
  }
  // All four slots are taken, one for each archive: a fifth finds none, the four answer again.
  uint32_t size = 0;
  EXPECT_EQ(LoadPatchedArchiveWithRows(hostPaths[0].c_str(), "\\Device\\CdRom0\\5\\race.vpf", &size, kRaceRows),
            nullptr);
  for (uint32_t a = 0; a < kArchives; a++) {
    EXPECT_EQ(LoadPatchedArchiveWithRows(hostPaths[a].c_str(), ntPaths[a].c_str(), &size, kRaceRows), answers[a].copy);
  }
}
