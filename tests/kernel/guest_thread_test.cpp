// Guest threads: their records and control blocks as the game reads them, starting suspended,
// their ends, and the fs: reads the game's code makes on each of them.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <regex>
#include <string>

#include "kernel/nt_status.h"
#include "kernel_test_support.h"
#include "runtime/log.h"
#include "runtime/platform.h"

// Starts guest threads through StartTestThread and compares what the kernel leaves in memory and
// in the log with fixed offsets and texts. A handle leads through Record to the thread's record,
// and word 512 of the record leads to its control block; both are read by raw offset, so a moved
// struct field shows up as a failure. Routines that report back write through their context
// pointer into objects on the test's stack, so a test waits on the handle before it reads the
// result. The fs: tests instead run small machine code stubs on several threads and compare the
// values with those same blocks.
static uint8_t Byte(const void* object, uint32_t offset) { return ((const uint8_t*)object)[offset]; }
static uint32_t Word(const void* object, uint32_t offset) {
  return *(const uint32_t*)((const uint8_t*)object + offset);
}
// Narrowing to 32 bits loses nothing only while pointers are 32 bits wide, which the tests also
// rely on when they turn a word from a record back into a pointer.
static uint32_t Address(const void* object, uint32_t offset = 0) { return (uint32_t)(uintptr_t)object + offset; }

namespace {

// The test framework builds a new fixture for each test, so KernelReady runs before each of them
// and has to bear being called again in the same process.
class GuestThreads : public ::testing::Test {
 protected:
  void SetUp() override { KernelReady(); }
};

}  // namespace

// Finds the record only while the handle is open. A test that needs the record after NtClose has
// to take the pointer first.
static GuestThread* Record(uint32_t handle) { return (GuestThread*)LookupHandle(handle, kHandleThread); }

static void Nothing(void*) {}

// The context is atomic because the guest thread adds to it while the test thread may be reading
// it.
static void CountRun(void* context) { ((std::atomic<int>*)context)->fetch_add(1); }

TEST_F(GuestThreads, RecordAndControlBlockAreLaidOutAsTheGameReadsThem) {
  std::atomic<int> ran{0};
  uint32_t id = 0;
  // Created suspended, so the fields can be checked before the routine runs and changes any of
  // them.
  uint32_t handle = StartTestThread(CountRun, &ran, true, 100, &id);
  const GuestThread* thread = Record(handle);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(Byte(thread, 0), 6);
  EXPECT_EQ(Byte(thread, 2), 128);
  EXPECT_EQ(Word(thread, 4), 0u) << "not ended";
  // Word 8 holds its own address, as the forward link of an empty circular list does.
  EXPECT_EQ(Word(thread, 8), Address(thread, 8));
  uint32_t tls = Word(thread, 516);
  EXPECT_NE(tls, 0u);
  EXPECT_EQ(Word(thread, 40), tls);
  // The 100 bytes of TLS data asked for give a block of 164, 64 more; the same 164 separates stack
  // limit and stack base in the control block below.
  EXPECT_EQ(Word(thread, 520), 164u);
  EXPECT_EQ(Word(thread, 528), Address((void*)CountRun));
  EXPECT_EQ(Word(thread, 532), Address(&ran));
  EXPECT_NE(Word(thread, 524), 0u);
  EXPECT_EQ(Byte(thread, 536), 1);
  EXPECT_EQ(Word(thread, 540), id);

  const uint8_t* block = (const uint8_t*)(uintptr_t)Word(thread, 512);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(Word(block, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Word(block, 4), tls + 164) << "stack base: the end of the TLS data block";
  EXPECT_EQ(Word(block, 8), tls) << "stack limit: its start";
  for (uint32_t offset : {20u, 24u, 28u}) EXPECT_EQ(Word(block, offset), Address(block)) << offset;
  // Word 32 points at offset 40 of the same block, and the word there is the current thread. Code
  // can therefore reach the thread directly at 40 or by following word 32.
  EXPECT_EQ(Word(block, 32), Address(block, 40));
  EXPECT_EQ(Byte(block, 36), 0);
  EXPECT_EQ(Word(block, 40), Address(thread));
  // Everything from 44 to the end of the 1024 bytes must be zero. ASSERT stops at the first wrong
  // byte instead of reporting up to 980 of them.
  for (uint32_t offset = 44; offset < 1024; offset++) ASSERT_EQ(Byte(block, offset), 0) << offset;
  // The thread still holds a pointer to ran, so it is let run to its end before the test goes on.
  EXPECT_EQ(NtResumeThread(handle, nullptr), kStatusSuccess);
  EXPECT_EQ(WaitHandle(handle, 5000), kStatusSuccess);

  // Without TLS data both stack words point into the block itself.
  handle = StartTestThread(Nothing, nullptr, true);
  thread = Record(handle);
  block = (const uint8_t*)(uintptr_t)Word(thread, 512);
  EXPECT_EQ(Word(thread, 40), 0u);
  EXPECT_EQ(Word(thread, 516), 0u);
  EXPECT_EQ(Word(thread, 520), 0u);
  // Base and limit are the same address, 768 bytes into the 1024-byte block, so they describe an
  // empty range.
  EXPECT_EQ(Word(block, 4), Address(block, 768));
  EXPECT_EQ(Word(block, 8), Address(block, 768));
  NtResumeThread(handle, nullptr);
  EXPECT_EQ(WaitHandle(handle, 5000), kStatusSuccess);

  // The main thread is thread 1, with a block and no TLS data.
  const GuestThread* main = CurrentGuestThread();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(Word(main, 540), 1u);
  EXPECT_EQ(Byte(main, 0), 6);
  EXPECT_EQ(Word(main, 512), Address(GetThreadControlBlock()));
  EXPECT_EQ(Word(GetThreadControlBlock(), 40), Address(main));
  EXPECT_EQ(Word(GetThreadControlBlock(), 4), Address(GetThreadControlBlock(), 768));
}

TEST_F(GuestThreads, ThreadCreatedSuspendedRunsOnlyAfterNtResumeThread) {
  std::atomic<int> ran{0};
  uint32_t id = 0;
  // Taken before the thread is created, because the creation line is among those looked for later.
  size_t mark = LogMark();
  uint32_t handle = StartTestThread(CountRun, &ran, true, 0, &id);
  // Gives a thread that wrongly started at once 50 ms to raise the counter. Without the pause, a
  // zero could just mean it had not been scheduled yet.
  Sleep(50);
  EXPECT_EQ(ran.load(), 0);
  EXPECT_EQ(WaitHandle(handle, 0), kStatusTimeout);
  // Neither resume should report 7, so a call that leaves the variable untouched is noticed.
  uint32_t previous = 7;
  EXPECT_EQ(NtResumeThread(handle, &previous), kStatusSuccess);
  EXPECT_EQ(previous, 1u);
  EXPECT_EQ(WaitHandle(handle, 5000), kStatusSuccess);
  EXPECT_EQ(ran.load(), 1);
  // Resuming a thread that has already ended still succeeds and reports a previous count of 0.
  EXPECT_EQ(NtResumeThread(handle, &previous), kStatusSuccess);
  EXPECT_EQ(previous, 0u);

  std::string log = LogSince(mark);
  char line[200];
  snprintf(line,
           sizeof(line),
           "INFO PsCreateSystemThreadEx: thread %u, start %08x(%08x), stack 0, tls 0, suspended\n",
           id,
           Address((void*)CountRun),
           Address(&ran));
  EXPECT_NE(log.find(line), std::string::npos) << log;
  // Word 524 of the record is the system routine. It is entered first and gets the start routine
  // and its context as its two arguments.
  snprintf(line,
           sizeof(line),
           "INFO thread %u starting: routine=%08x ctx1=%08x ctx2=%08x\n",
           id,
           Word(Record(handle), 524),
           Address((void*)CountRun),
           Address(&ran));
  EXPECT_NE(log.find(line), std::string::npos) << log;
  // This line is looked for after the wait has returned, so the thread has to log its return
  // before it signals its end.
  snprintf(line, sizeof(line), "INFO thread %u returned from its system routine\n", id);
  EXPECT_NE(log.find(line), std::string::npos) << log;

  // A thread not created suspended had nothing to resume.
  handle = StartTestThread(CountRun, &ran);
  EXPECT_EQ(WaitHandle(handle, 5000), kStatusSuccess);
  EXPECT_EQ(NtResumeThread(handle, &previous), kStatusSuccess);
  EXPECT_EQ(previous, 0u);
  uint32_t event = 0;
  NtCreateEvent(&event, nullptr, 0, 0);
  // The event's handle is open but of another type, so the type must be checked and not just
  // whether the handle exists.
  EXPECT_EQ(NtResumeThread(event, &previous), kStatusInvalidHandle);
}

// The context is the exit status itself, not a pointer to one. The failure line is reached only if
// the terminating call comes back.
static void Terminate(void* context) {
  PsTerminateSystemThread((uint32_t)(uintptr_t)context);
  ADD_FAILURE() << "PsTerminateSystemThread returned";
}

TEST_F(GuestThreads, EndedThreadsAreSignalledAndKeepTheirStatus) {
  size_t mark = LogMark();
  uint32_t first = 0, second = 0;
  uint32_t terminated = StartTestThread(Terminate, (void*)0xC0DE0001, false, 0, &first);
  uint32_t returned = StartTestThread(Nothing, nullptr, false, 0, &second);
  EXPECT_GT(second, first) << "thread numbers count up";
  for (uint32_t handle : {terminated, returned}) {
    EXPECT_EQ(WaitHandle(handle, 5000), kStatusSuccess);
    EXPECT_EQ(Word(Record(handle), 4), 1u);
    // The first wait must not use up the signal, as it would with an auto-reset event.
    EXPECT_EQ(WaitHandle(handle, 0), kStatusSuccess) << "an ended thread stays signalled";
  }
  // Word 544 keeps the exit status: the value passed to PsTerminateSystemThread, or 0 for a
  // routine that simply returned.
  EXPECT_EQ(Word(Record(terminated), 544), 0xC0DE0001u);
  EXPECT_EQ(Word(Record(returned), 544), 0u);
  void* object = nullptr;
  EXPECT_EQ(ObReferenceObjectByHandle(terminated, nullptr, &object), kStatusSuccess);
  EXPECT_EQ(object, Record(terminated));
  std::string log = LogSince(mark);
  char line[120];
  snprintf(line, sizeof(line), "INFO thread %u terminated (status c0de0001)\n", first);
  EXPECT_NE(log.find(line), std::string::npos) << log;
  snprintf(line, sizeof(line), "INFO thread %u returned from its system routine\n", first);
  EXPECT_EQ(log.find(line), std::string::npos) << "a terminated thread never returns";
  // Closing a thread handle leaves the thread's record alone.
  GuestThread* record = Record(returned);
  EXPECT_EQ(NtClose(returned), kStatusSuccess);
  EXPECT_EQ(LookupHandle(returned, 0), nullptr);
  EXPECT_EQ(record->header.signalState, 1);
}

namespace {

// What the game's patched fs: sites run: the control block through the thread-local slot, then one
// word or byte of it.
typedef uint32_t (*FsRead)();

}  // namespace

// Builds a function that loads the control block's address into eax, replaces it with the word or
// zero-extended byte at offset, and returns it. The offset is encoded as a signed byte, so it must
// stay below 0x80; the largest used here is 0x58.
static FsRead FsStub(uint8_t offset, bool byte) {
  uint8_t code[16];
  uint32_t length = EmitTlsLoad(code);
  if (byte) {
    const uint8_t movzx[] = {0x0F, 0xB6, 0x40, offset};
    memcpy(code + length, movzx, 4);
    length += 4;
  } else {
    const uint8_t mov[] = {0x8B, 0x40, offset};
    memcpy(code + length, mov, 3);
    length += 3;
  }
  code[length++] = 0xC3;
  // The local array ends with this call and need not be executable, so the caller gets a pointer
  // to a copy.
  return (FsRead)ExecutableCopy(code, length);
}

namespace {

// ReadThroughFs fills this by position, so the order of the fields must match the order of its
// stubs.
struct FsReads {
  uint32_t stackBase, prcb, irql, currentThread, dpcActive;
};

struct FsProbe {
  uint32_t irql;
  FsReads reads;
  std::atomic<int>* arrived;
  int expected;
};

}  // namespace

static FsReads ReadThroughFs() {
  // Built once, by whichever thread comes first, while the others wait for the initialization. The
  // threads can share the stubs because the block's address is fetched from the calling thread's
  // slot at each call.
  static FsRead stubs[5] = {
      FsStub(0x04, false), FsStub(0x20, false), FsStub(0x24, true), FsStub(0x28, false), FsStub(0x58, false)};
  return FsReads{stubs[0](), stubs[1](), stubs[2](), stubs[3](), stubs[4]()};
}

static void ProbeFs(void* context) {
  FsProbe* probe = (FsProbe*)context;
  KfRaiseIrql(probe->irql);
  // All the probes are alive at once, so each read happens beside the others' blocks.
  probe->arrived->fetch_add(1);
  // The limit on the loop keeps a probe that never arrives from hanging the others for good.
  for (int i = 0; i < 5000 && probe->arrived->load() < probe->expected; i++) Sleep(1);
  probe->reads = ReadThroughFs();
}

TEST_F(GuestThreads, EachThreadsFsReadsSeeItsOwnControlBlock) {
  // Windows keeps the first 64 TLS slots inside the thread's TEB and later ones in a separate
  // array, so a direct fs: load reaches only these.
  ASSERT_LT(TlsSlotIndex(), 64u);
  enum { kThreads = 4 };
  std::atomic<int> arrived{0};
  FsProbe probes[kThreads];
  uint32_t handles[kThreads];
  for (int i = 0; i < kThreads; i++) {
    probes[i] = FsProbe{(uint32_t)(3 + i), {}, &arrived, kThreads};
    // Threads 1 and 3 get 32 bytes of TLS data and 0 and 2 get none, so both forms of stack base
    // are read. The levels run from 3 to 6, one per thread, so a read from another thread's block
    // shows.
    handles[i] = StartTestThread(ProbeFs, &probes[i], false, i % 2 ? 32 : 0);
  }
  FsReads own = ReadThroughFs();
  for (int i = 0; i < kThreads; i++) ASSERT_EQ(WaitHandle(handles[i], 5000), kStatusSuccess);

  const uint8_t* mainBlock = (const uint8_t*)GetThreadControlBlock();
  EXPECT_EQ(own.currentThread, Address(CurrentGuestThread()));
  EXPECT_EQ(own.prcb, Address(mainBlock, 40));
  EXPECT_EQ(own.stackBase, Address(mainBlock, 768));
  // The main thread never raises its level, so a probe's KfRaiseIrql leaking into this block would
  // show as 3 or more.
  EXPECT_EQ(own.irql, 0u);
  for (int i = 0; i < kThreads; i++) {
    const GuestThread* thread = Record(handles[i]);
    const uint8_t* block = (const uint8_t*)(uintptr_t)Word(thread, 512);
    EXPECT_EQ(probes[i].reads.currentThread, Address(thread)) << i;
    EXPECT_EQ(probes[i].reads.prcb, Address(block, 40)) << i;
    EXPECT_EQ(probes[i].reads.stackBase, Word(block, 4)) << i;
    EXPECT_EQ(probes[i].reads.irql, 3u + i) << "each thread has its own level";
    EXPECT_EQ(probes[i].reads.dpcActive, 0u) << i;
  }
}

namespace {

struct StackProbe {
  uint32_t reserved;
};

}  // namespace

// Measures the whole reservation, committed or not. The local info lies on the stack, so querying
// its own address gives the lowest address of the stack's allocation, which is then taken from the
// stack's upper end in the TIB.
static void MeasureStack(void* context) {
  NT_TIB* tib = (NT_TIB*)NtCurrentTeb();
  MEMORY_BASIC_INFORMATION info;
  VirtualQuery(&info, &info, sizeof(info));
  ((StackProbe*)context)->reserved = (uint32_t)((uintptr_t)tib->StackBase - (uintptr_t)info.AllocationBase);
}

TEST_F(GuestThreads, HostStacksAreLargerThanAsked) {
  struct Case {
    uint32_t asked, reserved;
  };
  // Each expected size is the asked size, raised to at least 0x10000, plus 0x40000: 0 gives
  // 0x50000 and 0x20000 gives 0x60000.
  const Case cases[] = {{0, 0x50000}, {65536, 0x50000}, {0x20000, 0x60000}, {0x100000, 0x140000}, {0x200000, 0x240000}};
  for (const Case& c : cases) {
    StackProbe probe{0};
    uint32_t handle = StartTestThread(MeasureStack, &probe, false, 0, nullptr, c.asked);
    ASSERT_EQ(WaitHandle(handle, 5000), kStatusSuccess);
    // The system may round a reservation up (Wine reserves at least 1 MB).
    EXPECT_GE(probe.reserved, c.reserved) << "asked " << c.asked;
  }
}
