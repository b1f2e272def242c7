/* The title's use of the kernel's objects, threads and waits, as the game uses them: every call goes
   through the kernel thunk table, every fs: read through one of the game's own sites. The threads the
   title starts write what they saw into their records; only the title's first thread records checks.
   Every wait is bounded, so a lost wake-up fails a check instead of hanging the run. */
#include <stdint.h>

#include "address_map.h"
#include "title_block.h"
#include "title_calls.h"

/* The kernel calls SystemRoutine and Synchronized itself and expects them to pop their own
   arguments, so both need this attribute; without it the stack would be off after they return. */
#define STDCALL __attribute__((stdcall))
#define IMPORT(name) KernelThunkTable[kImport##name]
/* Goes through uintptr_t so that pointers, routines and null all become the 32-bit words that Call
   takes; a null pointer becomes 0. */
#define ADDRESS(pointer) ((uint32_t)(uintptr_t)(pointer))

/* NTSTATUS values, kept unsigned so they compare directly with what Call returns. A wait-any that
   ends on handle 0 also gives 0, the same number as kSuccess. */
enum {
  kSuccess = 0,
  kTimeout = 258,
  kInvalidHandle = 0xC0000008u,
  kInvalidParameter = 0xC000000Du,
  kMutantNotOwned = 0xC0000046u
};

/* Reads a raw address, such as a field inside a kernel object. The volatile makes each call a real
   memory read, since the kernel changes these words without the compiler knowing. */
static uint32_t WordAt(uint32_t address) { return *(const volatile uint32_t*)(uintptr_t)address; }

/* Load, Store and Add are sequentially consistent, so a value one thread writes before raising a
   flag is visible to a thread that has seen the flag. */
static uint32_t Load(const volatile uint32_t* word) { return __atomic_load_n(word, __ATOMIC_SEQ_CST); }
static void Store(volatile uint32_t* word, uint32_t value) { __atomic_store_n(word, value, __ATOMIC_SEQ_CST); }
static void Add(volatile uint32_t* word) { __atomic_fetch_add(word, 1, __ATOMIC_SEQ_CST); }

/* ---- The calls, each with its own stack bytes ---- */

static uint32_t NewEvent(uint32_t type, uint32_t initial) {
  /* The status is not returned. The handle starts at 0, so a create that writes nothing gives 0.
     Type 0 is a notification event, which stays set; type 1 is a synchronization event, which one
     successful wait resets. */
  uint32_t handle = 0;
  Call("objects: NtCreateEvent keeps the convention",
       IMPORT(NtCreateEvent),
       16,
       0,
       4,
       ADDRESS(&handle),
       0,
       type,
       initial);
  return handle;
}

/* With owned 1 the calling thread holds the mutant once from the start, so it must release it
   before another thread can take it. */
static uint32_t NewMutant(uint32_t owned) {
  uint32_t handle = 0;
  Call("objects: NtCreateMutant keeps the convention", IMPORT(NtCreateMutant), 12, 0, 3, ADDRESS(&handle), 0, owned);
  return handle;
}

/* The old state goes to previous, which may be null; callers that don't need it pass 0. */
static uint32_t SetEvent(uint32_t handle, int32_t* previous) {
  return Call("objects: NtSetEvent keeps the convention", IMPORT(NtSetEvent), 8, 0, 2, handle, ADDRESS(previous));
}

/* The count written to previous is the one before the release: 0 for a mutant held once, -1 for
   one held twice. Only the owning thread may release. */
static uint32_t ReleaseMutant(uint32_t handle, int32_t* previous) {
  return Call(
      "objects: NtReleaseMutant keeps the convention", IMPORT(NtReleaseMutant), 8, 0, 2, handle, ADDRESS(previous));
}

/* A wait of at most milliseconds (no limit when negative). */
static uint32_t Wait(uint32_t handle, int32_t milliseconds) {
  /* Kernel times count 100 ns units, and a negative one is relative to now: 20 ms becomes -200000.
     Zero ms gives 0, a time long past, so the wait only polls. The cast comes first so the product
     is 64 bits wide. */
  int64_t timeout = -(int64_t)milliseconds * 10000;
  return Call("objects: NtWaitForSingleObject keeps the convention",
              IMPORT(NtWaitForSingleObject),
              12,
              0,
              3,
              handle,
              0,
              milliseconds < 0 ? 0 : ADDRESS(&timeout));
}

/* A waitType of 0 waits for all the handles and 1 for any one of them, in which case the result is
   the index of the handle that ended the wait. */
static uint32_t WaitMany(uint32_t count, const uint32_t* handles, uint32_t waitType, int32_t milliseconds) {
  /* Unlike Wait, this always passes a timeout, so milliseconds must not be negative: the sign
     would flip and the kernel would read an absolute time. */
  int64_t timeout = -(int64_t)milliseconds * 10000;
  return Call("objects: NtWaitForMultipleObjectsEx keeps the convention",
              IMPORT(NtWaitForMultipleObjectsEx),
              24,
              0,
              6,
              count,
              ADDRESS(handles),
              waitType,
              1,
              0,
              ADDRESS(&timeout));
}

/* Sleeps for a relative time in the same units as Wait. Delay(0) asks for no sleep and just offers
   the processor to another thread. */
static void Delay(int32_t milliseconds) {
  int64_t interval = -(int64_t)milliseconds * 10000;
  Call("objects: KeDelayExecutionThread keeps the convention",
       IMPORT(KeDelayExecutionThread),
       12,
       0,
       3,
       1,
       0,
       ADDRESS(&interval));
}

/* Gives the address of the object behind any handle, or 0 when the lookup fails. The reference is
   dropped again at once, so the address is good only while something else, here the open handle,
   keeps the object alive. */
static uint32_t ThreadObject(uint32_t handle) {
  uint32_t object = 0;
  uint32_t status = Call("objects: ObReferenceObjectByHandle keeps the convention",
                         IMPORT(ObReferenceObjectByHandle),
                         12,
                         0,
                         3,
                         handle,
                         0,
                         ADDRESS(&object));
  if (status == kSuccess) {
    /* This routine takes its argument in a register, so the object goes in the fourth place of
       Call and no stack bytes or stack arguments are counted. */
    Call("objects: ObfDereferenceObject keeps the convention", IMPORT(ObfDereferenceObject), 0, object, 0);
  }
  return status == kSuccess ? object : 0;
}

typedef void (*TitleRoutine)(void* context);

/* The game's system routine: it runs the start routine with its context. */
static void STDCALL SystemRoutine(void* start, void* context) { ((TitleRoutine)start)(context); }

/* The kernel enters the thread at SystemRoutine, which then calls routine with context. The
   context is passed by address, not copied, so a caller that hands over a local must wait for the
   thread before it returns. The thread id is received but not used. */
static uint32_t StartThread(TitleRoutine routine, void* context, uint32_t suspended, uint32_t tlsSize) {
  uint32_t handle = 0, id = 0;
  Call("objects: PsCreateSystemThreadEx keeps the convention",
       IMPORT(PsCreateSystemThreadEx),
       40,
       0,
       10,
       ADDRESS(&handle),
       0,
       0x4000,
       tlsSize,
       ADDRESS(&id),
       ADDRESS(routine),
       ADDRESS(context),
       suspended,
       0,
       ADDRESS(SystemRoutine));
  return handle;
}

/* Polls a counter for up to two seconds. */
static uint32_t Reaches(const volatile uint32_t* counter, uint32_t wanted) {
  /* Gives the last value seen, not a yes or no, so a failed check shows how far the counter got.
     It may be above wanted. */
  for (uint32_t i = 0; i < 2000 && Load(counter) < wanted; i++) Delay(1);
  return Load(counter);
}

/* ---- fs: reads of each thread ---- */

typedef struct FsProbe {
  /* Set by the creator before the start: the level the probe raises itself to. */
  uint32_t irql;
  uint32_t reads[3]; /* through the sites at 12C841: the IRQL byte, the current thread, the stack base */
} FsProbe;

/* Counts up and is never set back, so the meeting in ProbeFs works for one pair of probes in a
   run. */
static volatile uint32_t gProbesArrived;

/* Raises its own level, meets the other probe, then lets the game's site fill reads. It checks
   nothing itself; CheckThreadsFsReads compares the record once both threads have ended. */
static void ProbeFs(void* context) {
  FsProbe* probe = (FsProbe*)context;
  /* Only cl is the level. */
  Call("objects: KfRaiseIrql keeps the convention", IMPORT(KfRaiseIrql), 0, 0xABCDEF00u | probe->irql, 0);
  /* Both probes are alive at once, so each reads beside the other's block. */
  Add(&gProbesArrived);
  /* Bounded, so a probe whose partner never starts still goes on, makes its reads and ends. */
  for (uint32_t i = 0; i < 2000 && Load(&gProbesArrived) < 2; i++) Delay(1);
  Call("objects: the fs: reads keep the convention", KW_FS_GROUP_12C841, 0, 0, 1, ADDRESS(probe->reads));
}

static void CheckThreadsFsReads(void) {
  /* The creator's own reads: own[1] is its thread object, which must differ from the plain
     probe's. */
  uint32_t own[3] = {0};
  Call("objects: the fs: reads keep the convention", KW_FS_GROUP_12C841, 0, 0, 1, ADDRESS(own));
  /* The levels 3 and 4 differ so that a read from the wrong thread's block shows up. Only the
     second probe asks for TLS data, 32 bytes. */
  FsProbe plain = {3, {0}}, withTls = {4, {0}};
  uint32_t handles[2] = {StartThread(ProbeFs, &plain, 0, 0), StartThread(ProbeFs, &withTls, 0, 32)};
  /* The records live on this stack and are written by the probes, so they may be read only after
     both threads have ended. */
  CheckEqual("objects: both probe threads end", WaitMany(2, handles, 0, 5000), kSuccess);
  /* An ended thread's object stays readable while its handle is open, so every WordAt on these two
     must come before the NtClose calls. */
  uint32_t plainThread = ThreadObject(handles[0]), tlsThread = ThreadObject(handles[1]);
  RecordCheck("objects: each thread is a new thread object",
              plainThread != 0 && tlsThread != 0 && plainThread != tlsThread && plainThread != own[1],
              plainThread,
              tlsThread);
  CheckEqual("objects: a thread's fs: +0x28 is its own thread", plain.reads[1], plainThread);
  CheckEqual("objects: another thread's fs: +0x28 is its own thread", withTls.reads[1], tlsThread);
  CheckEqual("objects: a thread's fs: +0x24 is its own level", plain.reads[0], 3);
  CheckEqual("objects: another thread's fs: +0x24 is its own level", withTls.reads[0], 4);
  CheckEqual("objects: the creator's level stays", own[0], 0);
  CheckEqual(
      "objects: without TLS data fs: +0x04 is the block's +768", plain.reads[2], WordAt(plainThread + 512) + 768);
  /* The 32 bytes asked for plus 64 make 96. The word at +516 is where the block starts, so start +
     96 is the end that fs: +0x04 must show in the next check. */
  CheckEqual("objects: the TLS data block is the size asked + 64", WordAt(tlsThread + 520), 96);
  CheckEqual("objects: fs: +0x04 is the end of the thread's TLS data",
             withTls.reads[2],
             WordAt(tlsThread + 516) + WordAt(tlsThread + 520));
  CheckEqual("objects: the thread's TLS data pointer", WordAt(tlsThread + 40), WordAt(tlsThread + 516));
  /* The word at +4 is the signal state in the header that waitable kernel objects share. */
  CheckEqual("objects: an ended thread is signalled", WordAt(plainThread + 4), 1);
  for (uint32_t i = 0; i < 2; i++) {
    CheckEqual("objects: NtClose of a thread handle",
               Call("objects: NtClose keeps the convention", IMPORT(NtClose), 4, 0, 1, handles[i]),
               kSuccess);
  }
  /* The loop has closed handles[0] and no handle was made since, so its number can't have been
     given to a new object. */
  CheckEqual("objects: NtClose of a closed handle",
             Call("objects: NtClose keeps the convention", IMPORT(NtClose), 4, 0, 1, handles[0]),
             kInvalidHandle);
}

/* ---- Threads created suspended, and their ends ---- */

static void MarkRan(void* context) { Store((volatile uint32_t*)context, 1); }

/* Stays 0 unless PsTerminateSystemThread comes back to its caller. */
static volatile uint32_t gTerminateReturned;

/* The context is not a pointer here: its value is the exit status handed to the kernel. */
static void Terminate(void* context) {
  Call("objects: PsTerminateSystemThread keeps the convention",
       IMPORT(PsTerminateSystemThread),
       4,
       0,
       1,
       ADDRESS(context));
  Store(&gTerminateReturned, 1);
}

static void CheckSuspendedAndTerminated(void) {
  /* Static, so it starts at 0 and its address stays good however late the thread runs. */
  static volatile uint32_t ran;
  uint32_t handle = StartThread(MarkRan, (void*)&ran, 1, 0);
  /* Gives a thread that was wrongly started at once time to run and set the flag before the check. */
  Delay(30);
  CheckEqual("objects: a thread created suspended has not run", Load(&ran), 0);
  CheckEqual("objects: a suspended thread is not signalled", Wait(handle, 0), kTimeout);
  /* Starts at 7 so that a call that writes nothing can't pass for the expected count of 1. */
  uint32_t previous = 7;
  CheckEqual(
      "objects: NtResumeThread",
      Call("objects: NtResumeThread keeps the convention", IMPORT(NtResumeThread), 8, 0, 2, handle, ADDRESS(&previous)),
      kSuccess);
  CheckEqual("objects: NtResumeThread gives the suspend count 1", previous, 1);
  CheckEqual("objects: the resumed thread ends", Wait(handle, 5000), kSuccess);
  CheckEqual("objects: the resumed thread ran", Load(&ran), 1);

  uint32_t terminated = StartThread(Terminate, (void*)0x1234ABCDu, 0, 0);
  CheckEqual("objects: a terminated thread is signalled", Wait(terminated, 5000), kSuccess);
  /* The handle is still open, so the ended thread's object can be read; its exit status is the
     word at +544. */
  CheckEqual("objects: a terminated thread keeps its status", WordAt(ThreadObject(terminated) + 544), 0x1234ABCDu);
  CheckEqual("objects: PsTerminateSystemThread does not return", Load(&gTerminateReturned), 0);
}

/* ---- Events ---- */

typedef struct Waiters {
  uint32_t event;
  volatile uint32_t released;
} Waiters;

/* Counts only a wait that succeeded. A waiter that times out ends without adding, so released is
   the number of waiters the event really let through. */
static void WaitThenCount(void* context) {
  Waiters* waiters = (Waiters*)context;
  if (Wait(waiters->event, 5000) == kSuccess) Add(&waiters->released);
}

static void CheckEvents(void) {
  Waiters one = {NewEvent(1, 0), 0};
  uint32_t threads[2] = {StartThread(WaitThenCount, &one, 0, 0), StartThread(WaitThenCount, &one, 0, 0)};
  /* Lets both threads get into their waits before the event is set. */
  Delay(20);
  int32_t previous = 5;
  SetEvent(one.event, &previous);
  CheckEqual("objects: NtSetEvent gives the previous state", (uint32_t)previous, 0);
  /* First waits for one release to show, then 30 ms more, in which a second, wrong release would
     raise the count to 2. */
  Reaches(&one.released, 1);
  Delay(30);
  CheckEqual("objects: a synchronization event set once releases one of two waiters", Load(&one.released), 1);
  CheckEqual("objects: the released waiter took the event", Wait(one.event, 0), kTimeout);
  /* The first waiter used up the event, so the second thread stays blocked until this call; the
     wait-all on both threads then ends. */
  SetEvent(one.event, 0);
  CheckEqual("objects: set again, it releases the other", WaitMany(2, threads, 0, 5000), kSuccess);
  CheckEqual("objects: two waiters released in all", Load(&one.released), 2);

  /* Type 0 this time: one set must let both waiters through and leave the event set. */
  Waiters both = {NewEvent(0, 0), 0};
  threads[0] = StartThread(WaitThenCount, &both, 0, 0);
  threads[1] = StartThread(WaitThenCount, &both, 0, 0);
  Delay(20);
  SetEvent(both.event, 0);
  CheckEqual("objects: a notification event releases both waiters", WaitMany(2, threads, 0, 5000), kSuccess);
  CheckEqual("objects: both waiters were released", Load(&both.released), 2);
  CheckEqual("objects: a notification event stays set", Wait(both.event, 0), kSuccess);

  uint32_t unset = NewEvent(0, 0);
  CheckEqual("objects: a 1 ms wait on an unset event times out", Wait(unset, 1), kTimeout);
  int64_t longAgo = 1; /* an absolute time early in 1601 */
  CheckEqual("objects: an absolute time already past times out at once",
             Call("objects: NtWaitForSingleObjectEx keeps the convention",
                  IMPORT(NtWaitForSingleObjectEx),
                  16,
                  0,
                  4,
                  unset,
                  1,
                  0,
                  ADDRESS(&longAgo)),
             kTimeout);
  /* The Ke calls below take the object's address and not a handle, so the event is looked up
     first. */
  uint32_t object = 0;
  Call("objects: ObReferenceObjectByHandle keeps the convention",
       IMPORT(ObReferenceObjectByHandle),
       12,
       0,
       3,
       unset,
       0,
       ADDRESS(&object));
  /* The two waits above timed out and left the event unset, so its previous state is 0. */
  CheckEqual("objects: KeSetEvent gives the previous state",
             Call("objects: KeSetEvent keeps the convention", IMPORT(KeSetEvent), 12, 0, 3, object, 1, 0),
             0);
  /* Passes no timeout, so it relies on the KeSetEvent just before it: the event is a notification
     event and is still set. */
  CheckEqual("objects: KeWaitForSingleObject on the event",
             Call("objects: KeWaitForSingleObject keeps the convention",
                  IMPORT(KeWaitForSingleObject),
                  20,
                  0,
                  5,
                  object,
                  0,
                  1,
                  0,
                  0),
             kSuccess);
}

/* ---- Mutants ---- */

typedef struct MutantTaker {
  uint32_t mutant;
  uint32_t letGo; /* an event: release the mutant */
  volatile uint32_t got;
  volatile uint32_t releaseStatus;
  int32_t previous;
} MutantTaker;

/* Each step waits for at most 5 seconds. If the mutant never comes, got stays 0 and releaseStatus
   keeps its starting value, and the creator's checks show it. */
static void TakeMutant(void* context) {
  MutantTaker* taker = (MutantTaker*)context;
  if (Wait(taker->mutant, 5000) != kSuccess) return;
  /* Set before the wait on letGo, so the creator can try its own release while this thread surely
     holds the mutant. */
  Store(&taker->got, 1);
  Wait(taker->letGo, 5000);
  Store(&taker->releaseStatus, ReleaseMutant(taker->mutant, &taker->previous));
}

static void CheckMutants(void) {
  /* The mutant starts owned by this thread. The release status starts at 0xFFFFFFFF so that a
     release that never happened can't look like kSuccess, which is 0. */
  MutantTaker taker = {NewMutant(1), NewEvent(0, 0), 0, 0xFFFFFFFFu, 5};
  /* Now held twice: the count goes from 0 to -1, so two releases are needed, giving back -1 and
     then 0. */
  CheckEqual("objects: the owner takes its mutant again at once", Wait(taker.mutant, 0), kSuccess);
  uint32_t thread = StartThread(TakeMutant, &taker, 0, 0);
  int32_t previous = 5;
  ReleaseMutant(taker.mutant, &previous);
  CheckEqual("objects: the first release gives the count -1", (uint32_t)previous, (uint32_t)-1);
  /* Time for the other thread to take the mutant if one release had wrongly freed it. */
  Delay(30);
  CheckEqual("objects: a mutant taken twice is still owned after one release", Load(&taker.got), 0);
  ReleaseMutant(taker.mutant, &previous);
  CheckEqual("objects: the second release gives the count 0", (uint32_t)previous, 0);
  CheckEqual("objects: after two releases another thread gets the mutant", Reaches(&taker.got, 1), 1);
  /* Must come before letGo is set, while the other thread still owns the mutant. */
  CheckEqual("objects: a release by a thread that does not own it", ReleaseMutant(taker.mutant, 0), kMutantNotOwned);
  SetEvent(taker.letGo, 0);
  /* Once the thread has ended, its release status is final and the mutant is free. */
  CheckEqual("objects: the new owner ends", Wait(thread, 5000), kSuccess);
  CheckEqual("objects: the new owner's release", Load(&taker.releaseStatus), kSuccess);
  CheckEqual("objects: the mutant is free again", Wait(taker.mutant, 0), kSuccess);
  ReleaseMutant(taker.mutant, 0);
}

typedef struct MutantHolder {
  uint32_t mutant;
  uint32_t holding; /* an event: the mutant is held */
  uint32_t letGo;
} MutantHolder;

/* Signals holding only after its wait for the mutant, so the creator can start its wait-all
   knowing the mutant is owned elsewhere. */
static void HoldMutant(void* context) {
  MutantHolder* holder = (MutantHolder*)context;
  Wait(holder->mutant, 5000);
  SetEvent(holder->holding, 0);
  Wait(holder->letGo, 5000);
  ReleaseMutant(holder->mutant, 0);
}

static void CheckWaitAll(void) {
  MutantHolder holder = {NewMutant(0), NewEvent(0, 0), NewEvent(0, 0)};
  uint32_t thread = StartThread(HoldMutant, &holder, 0, 0);
  Wait(holder.holding, 5000);
  /* A synchronization event that starts set: if the failed wait-all took it by mistake, the poll
     after it would time out. */
  uint32_t event = NewEvent(1, 1);
  uint32_t both[2] = {event, holder.mutant};
  CheckEqual(
      "objects: wait-all on an event and a mutant owned elsewhere times out", WaitMany(2, both, 0, 20), kTimeout);
  /* This successful poll itself resets the event, so it has to be set again for the wait-any. */
  CheckEqual("objects: that wait did not take the event", Wait(event, 0), kSuccess);
  SetEvent(event, 0);
  /* The mutant is still held, so only the event at index 0 can end the wait, and the result is
     that index. */
  CheckEqual("objects: wait-any takes the event", WaitMany(2, both, 1, 20), 0);
  SetEvent(holder.letGo, 0);
  SetEvent(event, 0);
  CheckEqual("objects: once the mutant is free, wait-all takes both", WaitMany(2, both, 0, 5000), kSuccess);
  /* Only an owner can release, so success here proves that the wait-all took the mutant and not
     just the event. */
  CheckEqual("objects: the waiter owns the mutant", ReleaseMutant(holder.mutant, 0), kSuccess);
  CheckEqual("objects: the holder ends", Wait(thread, 5000), kSuccess);

  /* The wait-all has reset the event, so it can't satisfy this wait-any; the answer must come from
     the unknown handle. */
  uint32_t bad[2] = {event, 0x3FFC};
  CheckEqual("objects: a wait on a handle nobody made", WaitMany(2, bad, 1, 0), kInvalidHandle);
  /* One handle more than the 64 a single wait may take. */
  static uint32_t many[65];
  for (uint32_t i = 0; i < 65; i++) many[i] = event;
  CheckEqual("objects: a wait on more than 64 handles", WaitMany(65, many, 1, 0), kInvalidParameter);
}

/* ---- Critical sections ---- */

typedef struct SharedCount {
  uint8_t section[28]; /* the game's own critical section */
  uint32_t go;         /* a notification event: both threads start together */
  volatile uint32_t count;
  /* How many threads are between enter and leave; above 1 would mean the section let two in. */
  volatile uint32_t inside;
  volatile uint32_t overlaps;
} SharedCount;

static void CountUnderSection(void* context) {
  SharedCount* shared = (SharedCount*)context;
  Wait(shared->go, 5000);
  /* Two threads with 300 rounds each must leave a count of 600. */
  for (uint32_t i = 0; i < 300; i++) {
    Call("objects: RtlEnterCriticalSection keeps the convention",
         IMPORT(RtlEnterCriticalSection),
         4,
         0,
         1,
         ADDRESS(shared->section));
    /* The add gives the value before it, so anything but 0 means another thread was already
       inside. */
    if (__atomic_fetch_add(&shared->inside, 1, __ATOMIC_SEQ_CST) != 0) Add(&shared->overlaps);
    /* A plain read here and a plain write after the pause, not an atomic add: without the section,
       the other thread could count in between and its addition would be lost. */
    uint32_t count = shared->count;
    /* Runs at i = 0, 50, 100, 150, 200 and 250, six times per thread. */
    if (i % 50 == 0) Delay(0); /* give the other thread the processor while the section is held */
    shared->count = count + 1;
    /* Must come before the leave, or the next thread to enter could still see 1 and report a false
       overlap. */
    __atomic_fetch_sub(&shared->inside, 1, __ATOMIC_SEQ_CST);
    Call("objects: RtlLeaveCriticalSection keeps the convention",
         IMPORT(RtlLeaveCriticalSection),
         4,
         0,
         1,
         ADDRESS(shared->section));
  }
}

static void CheckCriticalSections(void) {
  static SharedCount shared;
  Call("objects: RtlInitializeCriticalSection keeps the convention",
       IMPORT(RtlInitializeCriticalSection),
       4,
       0,
       1,
       ADDRESS(shared.section));
  /* Made before the threads start, since each reads it first thing. */
  shared.go = NewEvent(0, 0);
  uint32_t threads[2] = {StartThread(CountUnderSection, &shared, 0, 0), StartThread(CountUnderSection, &shared, 0, 0)};
  Delay(10);
  SetEvent(shared.go, 0);
  CheckEqual("objects: two threads counting under one critical section end", WaitMany(2, threads, 0, 10000), kSuccess);
  /* Plain reads will do here because both threads have ended. */
  CheckEqual("objects: every count under the critical section kept", shared.count, 600);
  CheckEqual("objects: never two threads inside the critical section", shared.overlaps, 0);
  /* The word at +16 is the lock count, which is -1 while nobody holds the section. */
  CheckEqual("objects: the critical section is free at the end", WordAt(ADDRESS(shared.section) + 16), 0xFFFFFFFFu);
}

/* ---- The interrupt level, timers and DPCs ---- */

static uint32_t gRanSynchronized;
/* Adds 1 to its argument, so 41 comes back as 42 and shows that both the argument and the result
   got through; the flag shows that it ran. */
static uint32_t STDCALL Synchronized(void* context) {
  gRanSynchronized = 1;
  return ADDRESS(context) + 1;
}

static void CheckLevelsTimersAndDpcs(void) {
  uint32_t level = 0xFF;
  /* The level goes 0, 2, 5 and back to 0 here, and each raise must give back the level before it. */
  CheckEqual("objects: KeRaiseIrqlToDpcLevel gives the old level",
             Call("objects: KeRaiseIrqlToDpcLevel keeps the convention", IMPORT(KeRaiseIrqlToDpcLevel), 0, 0, 0),
             0);
  Call("objects: the fs: reads keep the convention", KW_FS_GROUP_17CB53, 0, 0, 1, ADDRESS(&level));
  CheckEqual("objects: fs: +0x24 shows the raised level", level, 2);
  /* Only the low byte, 5, is the new level; the other digits must be ignored. Only the low byte of
     the answer counts too, hence the mask. */
  CheckEqual("objects: KfRaiseIrql gives the old level",
             Call("objects: KfRaiseIrql keeps the convention", IMPORT(KfRaiseIrql), 0, 0x11111105u, 0) & 0xFF,
             2);
  /* The low byte is 0, so this goes from 5 straight to 0, the level the function began at. */
  Call("objects: KfLowerIrql keeps the convention", IMPORT(KfLowerIrql), 0, 0xFFFFFF00u, 0);
  Call("objects: the fs: reads keep the convention", KW_FS_GROUP_17CB53, 0, 0, 1, ADDRESS(&level));
  CheckEqual("objects: fs: +0x24 shows the lowered level", level, 0);

  static uint32_t timer[10], dpc[7];
  Call("objects: KeInitializeDpc keeps the convention", IMPORT(KeInitializeDpc), 12, 0, 3, ADDRESS(dpc), 0x1234, 0);
  Call("objects: KeInitializeTimerEx keeps the convention", IMPORT(KeInitializeTimerEx), 8, 0, 2, ADDRESS(timer), 1);
  /* The type is the low byte of the first word: 8 for a notification timer, 9 for a
     synchronization timer. */
  CheckEqual("objects: a synchronization timer's type", timer[0] & 0xFF, 9);
  /* The due time travels by value: two words. */
  CheckEqual("objects: KeSetTimer on a timer not set",
             Call("objects: KeSetTimer keeps the convention",
                  IMPORT(KeSetTimer),
                  16,
                  0,
                  4,
                  ADDRESS(timer),
                  0xFFFFD8F0u,
                  0xFFFFFFFFu,
                  ADDRESS(dpc)),
             0);
  /* Word 8 is the field at byte 32 of the timer. The due time passed above, 0xFFFFFFFF:FFFFD8F0
     with the low word first, is -10000, or 1 ms from now. */
  CheckEqual("objects: the timer keeps its DPC", timer[8], ADDRESS(dpc));
  CheckEqual("objects: KeCancelTimer on a set timer",
             Call("objects: KeCancelTimer keeps the convention", IMPORT(KeCancelTimer), 4, 0, 1, ADDRESS(timer)),
             1);
  CheckEqual("objects: KeSynchronizeExecution gives the routine's answer",
             Call("objects: KeSynchronizeExecution keeps the convention",
                  IMPORT(KeSynchronizeExecution),
                  12,
                  0,
                  3,
                  0,
                  ADDRESS(Synchronized),
                  41),
             42);
  CheckEqual("objects: KeSynchronizeExecution ran the routine", gRanSynchronized, 1);
}

/* Expects to be called at level 0, which the first and last groups check. The groups run one after
   another, each waiting for its own threads before it returns. */
void CheckKernelObjects(void) {
  CheckThreadsFsReads();
  CheckSuspendedAndTerminated();
  CheckEvents();
  CheckMutants();
  CheckWaitAll();
  CheckCriticalSections();
  CheckLevelsTimersAndDpcs();
}

/* Never returns. Each pass makes an event, drops its handle and closes nothing, so the handles
   pile up; a failed create doesn't stop the loop. */
void FillHandleTable(void) {
  for (;;) NewEvent(0, 0);
}
