// Each export called as the game calls it: the callee removes exactly its stack arguments and keeps
// ebx, esi, edi and ebp; an argument in ecx counts by its low byte where it is a level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/nt_status.h"
#include "kernel_test_support.h"
#include "title_checked_call.h"

namespace {

// KernelReady has returned before the first export is called, so the rows of the test can use the
// kernel's handles and thread state straight away.
class ExportConventions : public ::testing::Test {
 protected:
  void SetUp() override { KernelReady(); }
};

}  // namespace

// Stack arguments are 32-bit words, so a pointer is narrowed to one; the address survives only
// where it fits in 32 bits.
static uint32_t W(const void* pointer) { return (uint32_t)(uintptr_t)pointer; }

namespace {

// One call to make: arguments holds the stack words in the order of the parameters, and ecx the
// register argument of the exports that take one. With checkResult false, expected is not
// compared.
struct Call {
  const char* name;
  const void* function;
  std::vector<uint32_t> arguments;  // on the stack
  uint32_t ecx;
  uint32_t expected;  // eax
  bool checkResult;
};

}  // namespace

// Makes the call through MakeCheckedCall and judges the stack and registers first, then eax if the
// row asks for it. A failure is reported under the row's name and does not stop the rows after it.
static void Expect(const Call& call) {
  CheckedCall checked{};
  checked.function = W(call.function);
  checked.argumentCount = (uint32_t)call.arguments.size();
  // The block points into the row's own vector, so the row must live until the call returns; the
  // temporary in each Expect statement does.
  checked.arguments = call.arguments.data();
  checked.ecx = call.ecx;
  // No row has an argument for edx, so it gets the same filler in each call.
  checked.edx = 0xEDEDEDED;
  // NtCreateEvent's four arguments make 16 bytes; KfRaiseIrql has none on the stack, so its count
  // is 0.
  checked.calleePops = 4 * checked.argumentCount;  // stdcall and fastcall alike: the callee removes what was pushed
  uint32_t result = MakeCheckedCall(&checked);
  // The stack grows downwards, so espAfter minus espAtCall is the number of bytes the callee
  // removed, printed beside the number it should have removed.
  EXPECT_TRUE(CheckedCallKeptConvention(&checked))
      << call.name << ": stack " << (int)(checked.espAfter - checked.espAtCall) << " of " << checked.calleePops
      << ", ebx " << std::hex << checked.ebxAfter << " esi " << checked.esiAfter << " edi " << checked.ediAfter;
  if (call.checkResult) EXPECT_EQ(result, call.expected) << call.name;
}

// Fills both routine arguments of PsCreateSystemThreadEx, so the thread made below ends as soon as
// it runs.
static void KW_STDCALL ReturnAtOnce(void*, void*) {}
// Gives its context back, so a result of 77 from KeSynchronizeExecution shows that the context
// went in and the routine's result came out.
static uint32_t KW_STDCALL Identity(void* context) { return (uint32_t)(uintptr_t)context; }

TEST_F(ExportConventions, EveryExportRemovesItsArgumentsAndKeepsTheRegisters) {
  uint32_t event = 0, mutant = 0, thread = 0, previous = 0;
  void* object = nullptr;
  int64_t zero = 0;
  KernelTimer timer;
  KernelDpc dpc;
  uint8_t interrupt[40];
  GuestCriticalSection section;
  // Fills the expected field of rows whose checkResult is false.
  const uint32_t kAny = 0;
  // In call order: later rows use what earlier ones made.
  Expect({"NtCreateEvent", (void*)NtCreateEvent, {W(&event), 0, 0, 0x101}, 0, kStatusSuccess, true});
  // 0x201 has 1 in its low byte, so this thread owns the mutant from the start; NtReleaseMutant
  // below succeeds only because of that.
  Expect({"NtCreateMutant", (void*)NtCreateMutant, {W(&mutant), 0, 0x201}, 0, kStatusSuccess, true});
  // The Nt calls take the handle and the Ke calls the object itself, so both are needed from here
  // on.
  KernelEvent* eventObject = (KernelEvent*)LookupHandle(event, kHandleEvent);
  ASSERT_NE(eventObject, nullptr);
  // The initial state was passed as 0x101: counting the whole word would store 257 or cut it
  // elsewhere, counting the low byte gives 1.
  EXPECT_EQ(eventObject->header.signalState, 1) << "the low byte of the BOOLEAN";
  Expect({"NtSetEvent", (void*)NtSetEvent, {event, W(&previous)}, 0, kStatusSuccess, true});
  // KeSetEvent answers the earlier state, which is 1 because NtSetEvent has just set the event.
  Expect({"KeSetEvent", (void*)KeSetEvent, {W(eventObject), 1, 0}, 0, 1, true});
  Expect({"NtReleaseMutant", (void*)NtReleaseMutant, {mutant, W(&previous)}, 0, kStatusSuccess, true});
  // The event was made with type 0, a notification event, which a wait does not reset; that is why
  // one event satisfies this wait and the ones after it with a timeout of zero.
  Expect({"NtWaitForSingleObject", (void*)NtWaitForSingleObject, {event, 0, W(&zero)}, 0, kStatusSuccess, true});
  Expect({"NtWaitForSingleObjectEx", (void*)NtWaitForSingleObjectEx, {event, 1, 0, W(&zero)}, 0, kStatusSuccess, true});
  Expect({"NtWaitForMultipleObjectsEx",
          (void*)NtWaitForMultipleObjectsEx,
          {1, W(&event), 1, 1, 0, W(&zero)},
          0,
          kStatusSuccess,
          true});
  Expect({"KeWaitForSingleObject",
          (void*)KeWaitForSingleObject,
          {W(eventObject), 0, 1, 0, W(&zero)},
          0,
          kStatusSuccess,
          true});
  Expect({"KeDelayExecutionThread", (void*)KeDelayExecutionThread, {1, 0, W(&zero)}, 0, kStatusSuccess, true});
  Expect(
      {"ObReferenceObjectByHandle", (void*)ObReferenceObjectByHandle, {event, 0, W(&object)}, 0, kStatusSuccess, true});
  EXPECT_EQ(object, eventObject);
  // The object goes in ecx and nothing on the stack; the call gives back the reference taken by
  // ObReferenceObjectByHandle.
  Expect({"ObfDereferenceObject", (void*)ObfDereferenceObject, {}, W(object), kAny, false});
  // 0x301 is the flag for a suspended start and counts by its low byte, 1. The thread therefore
  // waits for NtResumeThread, which reports an earlier suspend count of 1.
  Expect({"PsCreateSystemThreadEx",
          (void*)PsCreateSystemThreadEx,
          {W(&thread), 0, 0, 16, 0, W((void*)ReturnAtOnce), 0, 0x301, 0, W((void*)ReturnAtOnce)},
          0,
          kStatusSuccess,
          true});
  Expect({"NtResumeThread", (void*)NtResumeThread, {thread, W(&previous)}, 0, kStatusSuccess, true});
  EXPECT_EQ(previous, 1u);
  EXPECT_EQ(WaitHandle(thread, 5000), kStatusSuccess);
  Expect({"NtClose", (void*)NtClose, {thread}, 0, kStatusSuccess, true});
  Expect({"KeInitializeDpc", (void*)KeInitializeDpc, {W(&dpc), 0, 0}, 0, kAny, false});
  Expect({"KeInitializeTimerEx", (void*)KeInitializeTimerEx, {W(&timer), 0}, 0, kAny, false});
  Expect({"KeInitializeInterrupt", (void*)KeInitializeInterrupt, {W(interrupt), 0, 0, 1, 2, 0, 0}, 0, kAny, false});
  // The due time is a 64-bit value on the stack: two words.
  Expect({"KeSetTimer", (void*)KeSetTimer, {W(&timer), 0xFFFFFF00, 0xFFFFFFFF, W(&dpc)}, 0, 0, true});
  Expect({"KeCancelTimer", (void*)KeCancelTimer, {W(&timer)}, 0, 1, true});
  Expect({"KeInsertQueueDpc", (void*)KeInsertQueueDpc, {W(&dpc), 0, 0}, 0, 1, true});
  // The answer 0 means that the DPC was no longer in the queue when its removal was asked for.
  Expect({"KeRemoveQueueDpc", (void*)KeRemoveQueueDpc, {W(&dpc)}, 0, 0, true});
  Expect({"KeConnectInterrupt", (void*)KeConnectInterrupt, {W(interrupt)}, 0, 1, true});
  Expect({"KeDisconnectInterrupt", (void*)KeDisconnectInterrupt, {W(interrupt)}, 0, 1, true});
  Expect(
      {"KeSynchronizeExecution", (void*)KeSynchronizeExecution, {W(interrupt), W((void*)Identity), 77}, 0, 77, true});
  Expect({"RtlInitializeCriticalSection", (void*)RtlInitializeCriticalSection, {W(&section)}, 0, kAny, false});
  Expect({"RtlEnterCriticalSection", (void*)RtlEnterCriticalSection, {W(&section)}, 0, kAny, false});
  Expect({"RtlLeaveCriticalSection", (void*)RtlLeaveCriticalSection, {W(&section)}, 0, kAny, false});
  // After one enter and one leave the count is back at -1, the value of a section that nobody
  // holds.
  EXPECT_EQ(section.lockCount, -1);

  // The interrupt level: only cl counts, whatever the rest of ecx holds.
  Expect({"KeRaiseIrqlToDpcLevel", (void*)KeRaiseIrqlToDpcLevel, {}, 0, 0, true});
  // The low byte of 0xABCDEF05 asks for level 5; the answer is the level before, the 2 that
  // KeRaiseIrqlToDpcLevel has just set.
  Expect({"KfRaiseIrql", (void*)KfRaiseIrql, {}, 0xABCDEF05, 2, true});
  // The current level is the byte at offset 36 of the thread control block. Without a block the
  // comparison gets 0xFF and fails, rather than reading through null.
  EXPECT_EQ(GetThreadControlBlock() != nullptr ? ((uint8_t*)GetThreadControlBlock())[36] : 0xFF, 5);
  // The low byte is 0, so the level drops to 0, which the next raise confirms by answering 0 as
  // the old level.
  Expect({"KfLowerIrql", (void*)KfLowerIrql, {}, 0x12345600, kAny, false});
  Expect({"KeRaiseIrqlToDpcLevel", (void*)KeRaiseIrqlToDpcLevel, {}, 0, 0, true});
  Expect({"KfLowerIrql", (void*)KfLowerIrql, {}, 0xFFFFFF00, kAny, false});
  // The thread is back at level 0, as it was before the first raise.
  EXPECT_EQ(((uint8_t*)GetThreadControlBlock())[36], 0);
}
