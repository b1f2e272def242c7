/* The export self-test: one row per kernel export the host binds, each called through the kernel thunk
   table with its convention checked, and each finding reported at once through DbgPrint as
   "export #<ordinal> <name>: <what>: ok|FAILED (got <x>, expected <y>)", which the tests read from the
   host's log. The exports that end the run have scenarios of their own. */
#include <stdint.h>

#include "address_map.h"
#include "title_block.h"
#include "title_calls.h"
#include "title_checked_call.h"

/* The callee removes its own arguments. RunRoutine and Synchronized need it because they are
   called from outside the title, through an address handed to an export; as plain C functions they
   would leave their arguments on the stack. */
#define STDCALL __attribute__((stdcall))
/* The cast goes through uintptr_t so that the pointer is first turned into an integer of its own
   width, then into the 32-bit word an argument slot or a structure field takes. */
#define ADDRESS(pointer) ((uint32_t)(uintptr_t)(pointer))

/* The tests here read failedCount around a call to learn whether that call broke its convention;
   EndTheRun writes lastCall and state. */
extern TitleBlock gTitleBlock;

/* KW_TITLE_IMPORTS applies this to its list of imports, so the ordinals come from the same list as
   the names. DbgPrint, printed below as export #8, gives kOrdinalDbgPrint = 8, which EXPORT_ROW
   finds again by pasting the name. */
#define KW_TITLE_IMPORT_ORDINAL(name, ordinal) kOrdinal##name = ordinal,
enum { KW_TITLE_IMPORTS(KW_TITLE_IMPORT_ORDINAL) };

/* Status codes as the NT kernel defines them, then the flags of its virtual memory calls. kTimeout
   is 0x102, a status without the error bits, so a test must compare it exactly and not just look
   for a failure. */
enum {
  kSuccess = 0,
  kTimeout = 258,
  kBufferOverflow = 0x80000005u,
  kInvalidParameter = 0xC000000Du,
  kInvalidDeviceRequest = 0xC0000010u,
  kBufferTooSmall = 0xC0000023u,
  kMemCommit = 0x1000,
  kMemReserve = 0x2000,
  kMemDecommit = 0x4000,
  kMemRelease = 0x8000,
  kMemFree = 0x10000,
  kMemPrivate = 0x20000,
  kPageReadWrite = 4,
};

typedef struct ExportRow ExportRow;
typedef void (*ExportTest)(const ExportRow* row);
/* What a test is given to work with: its own row, through which the helpers find the export to
   call and the name to print. The rows in kEndingRows have 0 for test, so they may go to EndTheRun
   but not through the loop that runs kExportRows. */
struct ExportRow {
  /* The index into KernelThunkTable, and the key RowOf searches by. The ordinal beside it is for
     the log line; it does not select the export that is called. */
  uint32_t slot;
  uint32_t ordinal;
  const char* name;
  const char* convention; /* the check a broken convention fails */
  uint32_t pops;          /* stack bytes the export removes; variables have none */
  ExportTest test;
};

/* The game's counted strings (ANSI_STRING, UNICODE_STRING and the device names). */
typedef struct CountedString {
  /* Bytes, not characters, and without the terminator: 8 for "Kerbwick", 10 for five 16-bit
     characters. */
  uint16_t length;
  /* The room in the buffer in bytes, which usually counts a terminator: 9 for "Kerbwick", 12 for
     five 16-bit characters. The conversion tests lower it to see where an export refuses. */
  uint16_t maximum;
  /* An address and not a pointer, which keeps the structure at two 16-bit fields and one 32-bit
     word, 8 bytes in all. */
  uint32_t buffer;
} CountedString;

/* Both are raised in Report and printed once the table has run. A kept convention adds nothing to
   gChecks, so the total is the number of findings reported, not the number of calls made. */
static uint32_t gChecks, gFailed;

/* For a function the word is the address to call; for a variable it is the address of the data. */
static uint32_t Thunk(uint32_t slot) { return KernelThunkTable[slot]; }

/* Counts one finding and prints it. The verdict is passed alone; got and expected are just shown,
   so a check against a range can print its limit as expected. The call goes through Call and not
   INVOKE, because INVOKE ends in Kept, which reports a broken convention here again and would
   recurse. DbgPrint leaves its arguments to the caller, hence 0 stack bytes removed for 7 words:
   the format and its six values. */
static void Report(const ExportRow* row, const char* what, int passed, uint32_t got, uint32_t expected) {
  gChecks++;
  if (!passed) gFailed++;
  Call("exports: DbgPrint keeps the convention",
       Thunk(kImportDbgPrint),
       0,
       0,
       7,
       ADDRESS("export #%u %s: %s: %s (got %08x, expected %08x)\n"),
       row->ordinal,
       ADDRESS(row->name),
       ADDRESS(what),
       ADDRESS(passed ? "ok" : "FAILED"),
       got,
       expected);
}

/* Compares two 32-bit words exactly. Where a test needs a range or a compound condition, it passes
   the condition itself as got with 1 as expected, or calls Report with its own verdict; 64-bit
   values are compared in halves. */
static void Expect(const ExportRow* row, const char* what, uint32_t got, uint32_t expected) {
  Report(row, what, got == expected, got, expected);
}

/* A broken convention fails the row's own check (in the block), and is reported here too. */
static uint32_t Kept(const ExportRow* row, uint32_t failedBefore, uint32_t eax) {
  /* Call has already run here, since arguments are evaluated before the body, so a changed count
     means that something broke between the macro's snapshot and now. The 0 printed as got is not a
     measurement; expected shows the stack bytes the row should remove. */
  if (gTitleBlock.failedCount != failedBefore) Report(row, "keeps the convention", 0, 0, row->pops);
  return eax;
}

/* A call of the row's export through its thunk word, with ecx loaded (fastcall) or 0. */
#define INVOKE_ECX(row, ecx, count, ...)                                                           \
  ({                                                                                               \
    uint32_t failedBefore_ = gTitleBlock.failedCount;                                              \
    Kept((row),                                                                                    \
         failedBefore_,                                                                            \
         Call((row)->convention, Thunk((row)->slot), (row)->pops, (ecx), (count), ##__VA_ARGS__)); \
  })
/* count must equal the number of arguments after it, and for an export that clears its own stack,
   count times 4 is the row's pops: 5 arguments and 20 bytes for ExQueryNonVolatileSetting. The ##
   drops the comma before an empty list, which makes INVOKE(row, 0) valid. */
#define INVOKE(row, count, ...) INVOKE_ECX(row, 0, count, ##__VA_ARGS__)

/* The rows by slot, for the tests that need another export too. */
static const ExportRow* RowOf(uint32_t slot);
/* Helper exports are called through their own rows, so that a convention broken while preparing or
   cleaning up a test is reported under the helper's name and with the helper's stack bytes. */
#define ROW(name) RowOf(kImport##name)

/* A call without arguments whose result is 64 bits (edx:eax). */
static uint64_t Invoke64(const ExportRow* row) {
  /* Built by hand because Call hands back eax alone, while the upper half of the result is in edx.
     The zeroed record stands for no arguments and 0 in ecx. */
  CheckedCall call = {0};
  call.function = Thunk(row->slot);
  uint32_t eax = MakeCheckedCall(&call);
  /* got is the stack movement, which should be 0 for a call without arguments. If it is printed as
     0 in a failed check, the stack was right and a register was not kept. */
  if (!CheckedCallKeptConvention(&call)) Report(row, "keeps the convention", 0, call.espAfter - call.espAtCall, 0);
  /* The cast binds before the shift, so edx is widened to 64 bits first; shifting the 32-bit value
     by 32 would be undefined. */
  return (uint64_t)call.edxAfter << 32 | eax;
}

/* The volatile access makes each call a real read. TestKeTickCount needs that: the host changes
   the word while the title has written nothing, and a read kept from before would never move. */
static uint32_t WordAt(uint32_t address) { return *(const volatile uint32_t*)(uintptr_t)address; }
static uint8_t ByteAt(uint32_t address) { return *(const volatile uint8_t*)(uintptr_t)address; }
/* Volatile stores are neither dropped nor merged into a memset call, so memory that a test only
   fills, such as a new pool block, is really touched to its last byte. */
static void Fill(void* at, uint8_t value, uint32_t count) {
  for (uint32_t i = 0; i < count; i++) ((volatile uint8_t*)at)[i] = value;
}
/* Stops at the first byte that differs. A count of 0 gives 1. */
static uint32_t AllBytes(uint32_t address, uint32_t count, uint8_t value) {
  for (uint32_t i = 0; i < count; i++) {
    if (ByteAt(address + i) != value) return 0;
  }
  return 1;
}
/* Gives 1 for equal bytes, the reverse of memcmp, so the result can go straight to Expect with 1
   as the expected value. */
static uint32_t Equal(const void* a, const void* b, uint32_t count) {
  for (uint32_t i = 0; i < count; i++) {
    if (((const uint8_t*)a)[i] != ((const uint8_t*)b)[i]) return 0;
  }
  return 1;
}

/* ---- Variables: the thunk word is the variable's address in the host's own data ---- */

static uint32_t VariableAt(const ExportRow* row) {
  /* Data of the host lies at or above KW_IMAGE_END; a lower address would be inside or below the
     title's own image. On failure the caller gets 0 and skips its reads, so a badly bound variable
     costs one failed finding instead of a read through a wrong address. expected shows the lower
     limit, not the address wanted. */
  uint32_t address = Thunk(row->slot);
  Report(row, "bound to the host's data", address >= KW_IMAGE_END, address, KW_IMAGE_END);
  return address >= KW_IMAGE_END ? address : 0;
}

/* size is in bytes. The contents are checked only if the variable was bound; otherwise VariableAt
   has already reported the failure. */
static void TestZeroVariable(const ExportRow* row, uint32_t size) {
  uint32_t address = VariableAt(row);
  if (address != 0) Expect(row, "holds zero bytes", AllBytes(address, size, 0), 1);
}

static void TestExEventObjectType(const ExportRow* row) { TestZeroVariable(row, 28); }
static void TestXboxHDKey(const ExportRow* row) { TestZeroVariable(row, 16); }
static void TestXboxSignatureKey(const ExportRow* row) { TestZeroVariable(row, 16); }
static void TestXboxAlternateSignatureKeys(const ExportRow* row) { TestZeroVariable(row, 256); }
static void TestLaunchDataPage(const ExportRow* row) { TestZeroVariable(row, 4); }
static void TestHalBootSMCVideoMode(const ExportRow* row) { TestZeroVariable(row, 4); }

static void TestHalDiskCachePartitionCount(const ExportRow* row) {
  uint32_t address = VariableAt(row);
  if (address != 0) Expect(row, "is 3", WordAt(address), 3);
}

/* A negative interval is relative to now, in units of 100 ns, so 50 ms becomes -500000. The cast
   has to come before the minus sign: negating the unsigned value would give a large positive
   number, which means an absolute time. */
static void Delay(uint32_t milliseconds) {
  int64_t interval = -(int64_t)milliseconds * 10000;
  INVOKE(ROW(KeDelayExecutionThread), 3, 1, 0, ADDRESS(&interval));
}

/* The clock's reading in milliseconds: the run is far shorter than the 7 minutes 32 bits hold. */
static uint32_t ClockMilliseconds(void) { return (uint32_t)Invoke64(ROW(KeQueryPerformanceCounter)) / 10000; }

/* The game's millisecond tick: the guest clock's time since the start, as KeQueryPerformanceCounter
   counts it, kept current by the host between the game's own readings. */
static void TestKeTickCount(const ExportRow* row) {
  uint32_t address = VariableAt(row);
  if (address == 0) return;
  /* 86,400,000 ms are 24 hours. The limit is wide on purpose of the check: it tells a running tick
     from garbage, not one time from another. */
  Expect(row, "is readable and below a day", WordAt(address) < 86400000u, 1);
  /* The clock is read before the tick and again after the last tick reading, so the two clock
     values enclose the two ticks. With readings of 100, 100, 151 and 151 ms the delay check gets
     51 and both bounds hold. */
  uint32_t clockBefore = ClockMilliseconds();
  uint32_t before = WordAt(address);
  Delay(50);
  /* Read for its effect and not its result: a clock reading lets the host bring the tick word up
     to date, so that the next line sees the whole delay. */
  ClockMilliseconds();
  uint32_t after = WordAt(address);
  uint32_t clockAfter = ClockMilliseconds();
  /* The unsigned difference stays right even if the tick wraps between the two readings. There is
     no upper limit, since a thread may sleep longer than it asked to. */
  Report(row, "a 50 ms delay moves it on by at least 50", after - before >= 50, after - before, 50);
  Report(row, "it has the clock's reading", before >= clockBefore, before, clockBefore);
  Report(row, "it never runs ahead of the clock", after <= clockAfter, after, clockAfter);
  /* From here to the last check no clock is read, so a larger word can come only from the host
     moving it by itself. The comparison is strict because an unchanged word is exactly the failure
     looked for. */
  uint32_t idle = WordAt(address);
  Delay(20);
  Report(row, "it moves with no call that reads the clock", WordAt(address) > idle, WordAt(address), idle);
}

static void TestXboxHardwareInfo(const ExportRow* row) {
  uint32_t address = VariableAt(row);
  if (address == 0) return;
  /* The record starts with one 32-bit word of flags; the two revisions follow as single bytes at
     offsets 4 and 5. */
  Expect(row, "flags", WordAt(address), 0x20);
  Expect(row, "GPU revision", ByteAt(address + 4), 0xD3);
  Expect(row, "MCP revision", ByteAt(address + 5), 0xC3);
}

/* ---- Audio-video ---- */

static void TestAvGetSavedDataAddress(const ExportRow* row) { Expect(row, "returns 0", INVOKE(row, 0), 0); }

static void TestAvSendTVEncoderOption(const ExportRow* row) {
  /* A filler that is no valid answer, so an export that returns without writing the result fails
     the first check. */
  uint32_t result = 0x5A5A5A5A;
  INVOKE(row, 4, 0xFD000000u, 6, 0, ADDRESS(&result));
  Expect(row, "option 6 answers the video flags", result, 0x400101);
  /* result still holds 0x400101 from the call before, so a 0 here also shows that the export wrote
     it. */
  INVOKE(row, 4, 0xFD000000u, 7, 0x123, ADDRESS(&result));
  Expect(row, "another option answers 0", result, 0);
}

static void TestAvSetDisplayMode(const ExportRow* row) {
  Expect(row, "returns 0", INVOKE(row, 6, 0xFD000000u, 0, 0x88070701u, 0x1E, 2560, 0x3C00000), 0);
}

static void TestAvSetSavedDataAddress(const ExportRow* row) {
  /* The host keeps no saved address: the value passed in must not come back from
     AvGetSavedDataAddress, which goes on answering 0. */
  INVOKE(row, 1, 0x12345678);
  Expect(row, "the saved address stays 0", INVOKE(ROW(AvGetSavedDataAddress), 0), 0);
}

/* ---- Debug output ---- */

/* A double as the two words it takes on the stack. */
typedef union DoubleWords {
  /* Writing value and reading words gives the two halves without a conversion. On x86 words[0] is
     the low half, which must be passed first because a double lies on the stack with its low word
     at the lower address. */
  double value;
  uint32_t words[2];
} DoubleWords;

static void TestDbgPrint(const ExportRow* row) {
  /* The tests find this line without its CR LF: "[game] export #8 DbgPrint prints: text -5 beef 7%". */
  uint32_t result =
      INVOKE(row, 5, ADDRESS("export #8 DbgPrint prints: %s %d %x %u%%\r\n"), ADDRESS("text"), (uint32_t)-5, 0xBEEF, 7);
  Expect(row, "returns 0", result, 0);

  /* The formats of the game's own libraries; the tests read each "dbgprint N:" line. A conversion that
     read the wrong word would print garbage or stop the host. */
  static const uint16_t wide[] = {'w', 'i', 'd', 'e', 0};
  static const uint16_t ws[] = {'w', 's', 0};
  DoubleWords a = {2.5}, b = {12345.678}, c = {0.0001}, d = {-1.5e-7};
  int64_t big = -1234567890123LL;
  uint64_t huge = 0xFEDCBA9876543210ULL;
  INVOKE(row, 3, ADDRESS("dbgprint 1: [%+d] [%s]"), 5, ADDRESS("text"));
  INVOKE(row, 3, ADDRESS("dbgprint 2: [%S] [%d]"), ADDRESS(wide), 42);
  /* A 64-bit integer takes two argument words, low half first, so this call has 4 words for two
     conversions. The string after it proves the size: if the host took one word for the number, %s
     would get the high half as its address. */
  INVOKE(row, 4, ADDRESS("dbgprint 3: [%I64d] [%s]"), (uint32_t)big, (uint32_t)(big >> 32), ADDRESS("after"));
  INVOKE(row, 5, ADDRESS("dbgprint 4: [%ws] [%wc] [%C] [%lc]"), ADDRESS(ws), 'w', 'C', 'l');
  INVOKE(row, 6, ADDRESS("dbgprint 5: [% 5d] [%-+5d] [%05d] [%#x] [%#o]"), 42, 7, (uint32_t)-42, 255, 8);
  /* Ten words: the format, four doubles of two words each and the closing string. As above, "end"
     prints only if each double used up exactly two words. */
  INVOKE(row,
         10,
         ADDRESS("dbgprint 6: [%.3f] [%e] [%g] [%G] [%s]"),
         a.words[0],
         a.words[1],
         b.words[0],
         b.words[1],
         c.words[0],
         c.words[1],
         d.words[0],
         d.words[1],
         ADDRESS("end"));
  /* The same 64-bit value goes through three spellings of its size, two words each, and then %I32d
     takes a single word. With the format that makes 8 words; a wrong size in one of the first
     three would shift the -3. */
  INVOKE(row,
         8,
         ADDRESS("dbgprint 7: [%I64u] [%llx] [%I64X] [%I32d]"),
         (uint32_t)huge,
         (uint32_t)(huge >> 32),
         (uint32_t)huge,
         (uint32_t)(huge >> 32),
         (uint32_t)huge,
         (uint32_t)(huge >> 32),
         (uint32_t)-3);
  static volatile uint32_t written = 0x5A5A5A5Au;
  INVOKE(row, 3, ADDRESS("dbgprint 8: [%d] [%n] [%d]"), 1, ADDRESS(&written), 5);
  Expect(row, "%n writes nothing", written, 0x5A5A5A5Au);
  /* q is no conversion and 2 is no string's address. Nothing is checked here in the title; what
     the host makes of them shows in the log line, and the lines after it show that the run went
     on. */
  INVOKE(row, 3, ADDRESS("dbgprint 9: [%q] [%s]"), 1, 2);
  /* A precision of 2 takes "ab" from "abc", and the minus sign pads the wide "ws" on its right to
     a width of 6. */
  INVOKE(row, 4, ADDRESS("dbgprint 10: [%.2s] [%-6S] [%p]"), ADDRESS("abc"), ADDRESS(ws), 0x12345);
  /* Both values are too wide for the size their letters name: 70000 leaves 4464 in 16 bits, and
     300 leaves 44 in 8 bits. */
  INVOKE(row, 3, ADDRESS("dbgprint 11: [%hd] [%hhu]"), 70000, 300);
}

/* ---- Pool ---- */

static void TestExAllocatePool(const ExportRow* row) {
  uint32_t block = INVOKE(row, 1, 100);
  /* The first 16 bytes of the page are the block's header, so the caller's memory starts at offset
     16 and the header is found by subtracting 16. */
  Expect(row, "a 100-byte block lies 16 bytes into a page", block & 0xFFF, 16);
  Expect(row, "its header holds its size", WordAt(block - 16), 100);
  Fill((void*)(uintptr_t)block, 0xA5, 100);
  INVOKE(ROW(ExFreePool), 1, block);
}

static void TestExAllocatePoolWithTag(const ExportRow* row) {
  /* More than a page, so that header and block together, 5016 bytes, reach into a second page. The
     size read back must still be the 5000 asked for, not a rounded one. */
  uint32_t block = INVOKE(row, 2, 5000, 0x6272654B);
  Expect(row, "the block lies 16 bytes into a page", block & 0xFFF, 16);
  Expect(row, "ExQueryPoolBlockSize gives its size", INVOKE(ROW(ExQueryPoolBlockSize), 1, block), 5000);
  INVOKE(ROW(ExFreePool), 1, block);
}

static void TestExQueryPoolBlockSize(const ExportRow* row) {
  uint32_t block = INVOKE(ROW(ExAllocatePool), 1, 100);
  Expect(row, "gives 100 for a 100-byte block", INVOKE(row, 1, block), 100);
  INVOKE(ROW(ExFreePool), 1, block);
}

static void TestExFreePool(const ExportRow* row) {
  /* The tests find one warning "free of unknown block" at got - 16, for the second free. */
  uint32_t block = INVOKE(ROW(ExAllocatePool), 1, 100);
  INVOKE(row, 1, block);
  /* The second free of the same block is the case under test. The host has to warn and come back,
     and the rows that follow need it to. */
  INVOKE(row, 1, block);
  /* Passes by being reached. Its use is the printed address, from which the tests work out the
     header address that the warning names. */
  Report(row, "freed twice", 1, block, block);
}

/* ---- Non-volatile settings ---- */

static void TestExQueryNonVolatileSetting(const ExportRow* row) {
  uint32_t type = 0, size = 0, value = 0;
  Expect(row, "index 7", INVOKE(row, 5, 7, ADDRESS(&type), ADDRESS(&value), 4, ADDRESS(&size)), kSuccess);
  Expect(row, "index 7 is a 32-bit value", type, 4);
  Expect(row, "index 7 is the language 1", value, 1);
  Expect(row, "index 7 has 4 bytes", size, 4);
  /* Two bytes for a four-byte setting: the export must refuse by the length given. Writing the
     full value would overrun this variable. */
  uint16_t small = 0;
  Expect(row,
         "index 7 into a 2-byte buffer",
         INVOKE(row, 5, 7, ADDRESS(&type), ADDRESS(&small), 2, ADDRESS(&size)),
         kBufferTooSmall);
  uint8_t image[256];
  Expect(row, "index 0xFF", INVOKE(row, 5, 0xFF, ADDRESS(&type), ADDRESS(image), 256, ADDRESS(&size)), kSuccess);
  Expect(row, "index 0xFF is the 256-byte image", size, 256);
  Expect(row,
         "the image's zone names",
         WordAt(ADDRESS(image + 8)) == 0x434F4C && WordAt(ADDRESS(image + 12)) == 0x434F4C,
         1);
  Expect(row, "the image's language", WordAt(ADDRESS(image + 48)), 1);
  /* The status is not checked. value still holds the 1 read from index 7, so the expected 0x400100
     shows that the call found the setting and wrote it. */
  INVOKE(row, 5, 0x103, ADDRESS(&type), ADDRESS(&value), 4, ADDRESS(&size));
  Expect(row, "index 0x103", value, 0x400100);
}

/* ---- HAL ---- */

static void TestHalGetInterruptVector(const ExportRow* row) {
  uint8_t irql = 0;
  /* Level 5 and vector 53 are the pair that TestKeInitializeInterrupt passes on later. The level
     written to irql is not checked. */
  Expect(row, "the vector of level 5", INVOKE(row, 2, 5, ADDRESS(&irql)), 53);
}

static void TestHalReadWritePCISpace(const ExportRow* row) {
  uint8_t buffer[8];
  /* The buffer starts with neither the expected bytes nor zero, so 0xFF in all 8 of them has to
     come from the read. */
  Fill(buffer, 0x11, sizeof(buffer));
  INVOKE(row, 6, 0, 0, 0x10, ADDRESS(buffer), 8, 0);
  Expect(row, "a read sees 0xFF bytes", AllBytes(ADDRESS(buffer), 8, 0xFF), 1);
  Fill(buffer, 0x22, sizeof(buffer));
  /* A nonzero last argument makes it a write, which may only read the buffer. Taken for a read by
     mistake, it would replace the 0x22 bytes with 0xFF. */
  INVOKE(row, 6, 0, 0, 0x10, ADDRESS(buffer), 8, 0xFFFFFF01u);
  Expect(row, "a write leaves the buffer alone", AllBytes(ADDRESS(buffer), 8, 0x22), 1);
}

static void TestHalRegisterShutdownNotification(const ExportRow* row) {
  uint32_t registration[4] = {0};
  INVOKE(row, 2, ADDRESS(registration), 1);
  /* Comparing 1 with 1 cannot fail: the finding is that the call came back at all. Where it does
     not, the line is absent from the log. The other checks named "returns" work in the same way. */
  Expect(row, "returns", 1, 1);
}

static void TestHalIsResetOrShutdownPending(const ExportRow* row) { Expect(row, "returns 0", INVOKE(row, 0), 0); }

/* ---- Devices ---- */

static void TestIoCreateDevice(const ExportRow* row) {
  /* The tests find "IoCreateDevice(\Device\Kerbwick0, type 7) - hardware drivers are not emulated". */
  static const char kName[] = "\\Device\\Kerbwick0, and what lies past the counted length";
  /* 17 is the length of the device name up to its digit. The text goes on after it, so a host that
     reads to the terminator instead of the counted length shows itself in the log. */
  CountedString name = {17, 18, ADDRESS(kName)};
  uint32_t device = 0;
  Expect(row, "returns success", INVOKE(row, 6, 0, 40, ADDRESS(&name), 7, 0, ADDRESS(&device)), kSuccess);
  /* The device object takes 256 bytes and the 40 bytes of extension asked for follow it in the
     same block, so the pointer at offset 24 must be the device's address plus 256. */
  Expect(row, "the extension pointer at +24", WordAt(device + 24), device + 256);
  /* Starts at 28, right after the pointer just checked, and covers the remaining 268 of the 296
     bytes. */
  Expect(row, "the device and its extension are zeroed", AllBytes(device + 28, 256 + 40 - 28, 0), 1);
  /* The 296 bytes are recorded as one whole page. */
  Expect(row, "the device is recorded", INVOKE(ROW(MmQueryAllocationSize), 1, device), 4096);
  /* A name of 70 characters is logged as its first 63. */
  static const char kLong[] = "\\Device\\0123456789012345678901234567890123456789012345678901234567890123";
  name.length = 70;
  name.buffer = ADDRESS(kLong);
  Expect(
      row, "returns success for a long name", INVOKE(row, 6, 0, 0, ADDRESS(&name), 8, 1, ADDRESS(&device)), kSuccess);
}

static void TestIoInvalidDeviceRequest(const ExportRow* row) {
  Expect(row, "returns invalid device request", INVOKE(row, 2, 0, 0), kInvalidDeviceRequest);
}

static void TestIoStartNextPacket(const ExportRow* row) {
  INVOKE(row, 1, 0);
  Expect(row, "returns", 1, 1);
}

static void TestIoStartPacket(const ExportRow* row) {
  uint32_t key = 0;
  INVOKE(row, 3, 0, 0, ADDRESS(&key));
  Expect(row, "returns", 1, 1);
}

static void TestIofCompleteRequest(const ExportRow* row) {
  /* Fastcall: the request in ecx, the priority boost in dl, nothing on the stack. */
  CheckedCall call = {0};
  /* Built by hand because the INVOKE macros load ecx but have no way to set edx, which carries the
     second argument of a fastcall export. */
  call.function = Thunk(row->slot);
  call.ecx = 0x12345678;
  call.edx = 2;
  MakeCheckedCall(&call);
  /* Checked apart from the registers, so that a failure tells whether the stack or a kept register
     went wrong. */
  Expect(row, "removes nothing from the stack", call.espAfter - call.espAtCall, 0);
  Expect(row, "keeps ebx, esi, edi and ebp", CheckedCallKeptConvention(&call), 1);
}

static void TestIoMarkIrpMustComplete(const ExportRow* row) {
  INVOKE(row, 1, 0);
  Expect(row, "returns", 1, 1);
}

/* ---- Floating point ---- */

static void TestKeSaveFloatingPointState(const ExportRow* row) {
  uint32_t state[4] = {0};
  Expect(row, "returns success", INVOKE(row, 1, ADDRESS(state)), kSuccess);
}

static void TestKeRestoreFloatingPointState(const ExportRow* row) {
  uint32_t state[4] = {0};
  Expect(row, "returns success", INVOKE(row, 1, ADDRESS(state)), kSuccess);
}

/* ---- Time ---- */

static void TestKeQueryInterruptTime(const ExportRow* row) {
  /* The second reading is taken after the first, since declarators are evaluated in order. The
     check allows equal values: two calls may fall within one step of the clock. */
  uint64_t first = Invoke64(row), second = Invoke64(row);
  Expect(row, "the high word is 0 this early", (uint32_t)(first >> 32), 0);
  Expect(row, "never goes back", second >= first, 1);
  /* The unit is 100 ns, so 600,000,000 is a minute. In this unit 32 bits last about 429 seconds,
     which is why the high word is still 0. */
  Expect(row, "counts from the start of the run (below a minute)", first < 600000000u, 1);
}

static void TestKeQueryPerformanceCounter(const ExportRow* row) {
  /* A host stall of 2 s between two readings moves the game's counter by 66.7 ms. */
  uint64_t wallBefore = 0, wallAfter = 0;
  INVOKE(ROW(KeQuerySystemTime), 1, ADDRESS(&wallBefore));
  uint64_t before = Invoke64(row);
  /* Two seconds are far beyond the largest step the counter may take between two readings, so the
     exact 666,667 below does not depend on how long the stall really lasted. */
  INVOKE(ROW(KeStallExecutionProcessor), 1, 2000000);
  uint64_t after = Invoke64(row);
  INVOKE(ROW(KeQuerySystemTime), 1, ADDRESS(&wallAfter));
  Expect(row, "a 2 s stall advances it by 666,667", (uint32_t)(after - before), 666667);
  /* Reported under the stall's own row. The system time is not held back as the counter is, so it
     can show that the stall truly took 2 s, 20,000,000 units of 100 ns. */
  Report(ROW(KeStallExecutionProcessor),
         "2,000,000 us last at least 2 s",
         wallAfter - wallBefore >= 20000000u,
         (uint32_t)(wallAfter - wallBefore),
         20000000u);
  /* The limit applies to one long gap only. The next reading must neither stand still behind the
     last one nor make up for the 1.93 s left out, so it moves on by less than a full limited step. */
  uint64_t next = Invoke64(row);
  Expect(row, "then it runs on again", next >= after && next - after < 666667u, 1);
}

static void TestKeQueryPerformanceFrequency(const ExportRow* row) {
  uint64_t frequency = Invoke64(row);
  /* 10,000,000 counts a second make 10,000 a millisecond, the divisor ClockMilliseconds uses. */
  Expect(row, "10 MHz", (uint32_t)frequency, 10000000);
  Expect(row, "no high word", (uint32_t)(frequency >> 32), 0);
}

static void TestKeStallExecutionProcessor(const ExportRow* row) {
  uint64_t before = Invoke64(ROW(KeQueryInterruptTime));
  INVOKE(row, 1, 1000);
  uint64_t after = Invoke64(ROW(KeQueryInterruptTime));
  /* 1000 us are 10,000 units of 100 ns. Only a lower limit is given, because the host may be held
     up for longer. */
  Expect(row, "1000 us move the clock by at least 1 ms", after - before >= 10000u, 1);
}

static void TestKeQuerySystemTime(const ExportRow* row) {
  uint64_t now = 0;
  INVOKE(row, 1, ADDRESS(&now));
  /* Eight 16-bit fields in a fixed order: year, month, day, hour, minute, second, millisecond,
     weekday. The year is enough here to tell that the system time counts from the right start. */
  uint16_t fields[8] = {0};
  INVOKE(ROW(RtlTimeToTimeFields), 2, ADDRESS(&now), ADDRESS(fields));
  Report(row, "today's year", fields[0] >= 2024 && fields[0] < 2100, fields[0], 2024);
}

/* 29 February 2024, 12:34:56.789, a Thursday: 100-ns units since 1601, worked out by Python's datetime. */
#define KW_LEAP_DAY_TIME 0x01DA6B0BB3E67C50ull

static void TestRtlTimeFieldsToTime(const ExportRow* row) {
  /* The weekday is given as 0 although the day is a Thursday, so the time must be worked out from
     the date alone. */
  uint16_t fields[8] = {2024, 2, 29, 12, 34, 56, 789, 0};
  uint64_t time = 0;
  /* The result is a one-byte truth value in al. The upper bytes of eax have no meaning, so they
     are masked off here and in the other tests of such exports. */
  Expect(row, "a leap day is accepted", INVOKE(row, 2, ADDRESS(fields), ADDRESS(&time)) & 0xFF, 1);
  Expect(row, "the leap day's low word", (uint32_t)time, (uint32_t)KW_LEAP_DAY_TIME);
  Expect(row, "the leap day's high word", (uint32_t)(time >> 32), (uint32_t)(KW_LEAP_DAY_TIME >> 32));
  /* System time starts with 1601, so the last day of 1600 has no representation and must be
     refused, not wrapped. */
  uint16_t old[8] = {1600, 12, 31, 0, 0, 0, 0, 0};
  Expect(row, "the year 1600 is refused", INVOKE(row, 2, ADDRESS(old), ADDRESS(&time)) & 0xFF, 0);
  uint16_t month[8] = {2024, 13, 1, 0, 0, 0, 0, 0};
  Expect(row, "month 13 is refused", INVOKE(row, 2, ADDRESS(month), ADDRESS(&time)) & 0xFF, 0);
  uint16_t day[8] = {2024, 1, 0, 0, 0, 0, 0, 0};
  Expect(row, "day 0 is refused", INVOKE(row, 2, ADDRESS(day), ADDRESS(&time)) & 0xFF, 0);
}

static void TestRtlTimeToTimeFields(const ExportRow* row) {
  uint64_t time = KW_LEAP_DAY_TIME;
  uint16_t fields[8];
  Fill(fields, 0xEE, sizeof(fields));
  INVOKE(row, 2, ADDRESS(&time), ADDRESS(fields));
  /* Weekdays count from Sunday as 0, which makes Thursday 4. */
  uint16_t expected[8] = {2024, 2, 29, 12, 34, 56, 789, 4};
  Expect(row, "the leap day's fields and its weekday", Equal(fields, expected, sizeof(fields)), 1);
  /* The comparison above answers just 0 or 1. The year and the weekday are checked again by
     themselves so that a failure prints a value to go by. */
  Expect(row, "the year", fields[0], 2024);
  Expect(row, "the weekday", fields[7], 4);
}

/* ---- Memory ---- */

static void TestMmAllocateContiguousMemory(const ExportRow* row) {
  uint32_t block = INVOKE(row, 1, 5000);
  Expect(row, "whole pages", block & 0xFFF, 0);
  /* 5000 bytes take two pages. The whole 8192 are filled next, since the rest of the last page has
     to be usable memory as well. */
  Expect(row, "the recorded size in pages", INVOKE(ROW(MmQueryAllocationSize), 1, block), 8192);
  Fill((void*)(uintptr_t)block, 0x5A, 8192);
  INVOKE(ROW(MmFreeContiguousMemory), 1, block);
}

static void TestMmAllocateContiguousMemoryEx(const ExportRow* row) {
  static const uint32_t kAlignments[] = {0x10000, 0x40000, 0};
  static const char* const kWhat[] = {"aligned to 0x10000", "aligned to 0x40000", "alignment 0 gives whole pages"};
  for (uint32_t i = 0; i < 3; i++) {
    /* An alignment of 0 means whole pages. Replacing it by 0x1000 also keeps the remainder below
       from dividing by zero. */
    uint32_t alignment = kAlignments[i] ? kAlignments[i] : 0x1000;
    uint32_t block = INVOKE(row, 5, 0x3000, 0, 0xFFFFFFFFu, kAlignments[i], kPageReadWrite);
    /* The test for 0 is needed because 0 is a multiple of every alignment, so a failed allocation
       would otherwise pass. */
    Report(row, kWhat[i], block != 0 && block % alignment == 0, block, alignment);
    Fill((void*)(uintptr_t)block, 0x3C, 0x3000);
    Expect(row, "the recorded size", INVOKE(ROW(MmQueryAllocationSize), 1, block), 0x3000);
    INVOKE(ROW(MmFreeContiguousMemory), 1, block);
  }
}

static void TestMmAllocateSystemMemory(const ExportRow* row) {
  uint32_t block = INVOKE(row, 2, 100, kPageReadWrite);
  Expect(row, "whole pages", block & 0xFFF, 0);
  Expect(row, "the recorded size", INVOKE(ROW(MmQueryAllocationSize), 1, block), 4096);
  INVOKE(ROW(MmFreeSystemMemory), 2, block, 100);
}

static void TestMmFreeSystemMemory(const ExportRow* row) {
  uint32_t block = INVOKE(ROW(MmAllocateSystemMemory), 2, 9000, kPageReadWrite);
  /* 9000 bytes are more than two pages, 8192, so the count of pages freed is 3. */
  Expect(row, "gives the pages freed", INVOKE(row, 2, block, 9000), 3);
  /* A size of 0 is the answer for an address that is in no recorded block, which makes the query a
     test of whether the free took effect. */
  Expect(row, "the block is no longer recorded", INVOKE(ROW(MmQueryAllocationSize), 1, block), 0);
}

static void TestMmFreeContiguousMemory(const ExportRow* row) {
  uint32_t block = INVOKE(ROW(MmAllocateContiguousMemory), 1, 100);
  INVOKE(row, 1, block);
  Expect(row, "the block is no longer recorded", INVOKE(ROW(MmQueryAllocationSize), 1, block), 0);
  INVOKE(row, 1, 0);
  Expect(row, "a null block is ignored", 1, 1);
}

static void TestMmClaimGpuInstanceMemory(const ExportRow* row) {
  uint32_t released = 0x5A5A5A5A;
  /* The result is the address just past the block, not its start. The two writes below touch the
     first word of the 1 MB under it and the last word, so both ends must be mapped. */
  uint32_t end = INVOKE(row, 2, 0x10000, ADDRESS(&released));
  Expect(row, "nothing is released", released, 0);
  Report(row, "the end of a block of whole pages", end != 0 && (end & 0xFFF) == 0, end, 0);
  *(volatile uint32_t*)(uintptr_t)(end - 0x100000) = 1;
  *(volatile uint32_t*)(uintptr_t)(end - 4) = 1;
  /* A claim of another size must not move the block: the second call gives the same end address. */
  Expect(row, "the same block on the next call", INVOKE(row, 2, 0x20000, ADDRESS(&released)), end);
}

static void TestMmGetPhysicalAddress(const ExportRow* row) {
  Expect(row, "is the address itself", INVOKE(row, 1, 0x00ABC123), 0x00ABC123);
}

static void TestMmLockUnlockBufferPages(const ExportRow* row) {
  uint32_t page[4];
  INVOKE(row, 3, ADDRESS(page), 16, 0);
  Expect(row, "returns", 1, 1);
}

static void TestMmLockUnlockPhysicalPage(const ExportRow* row) {
  INVOKE(row, 2, 0x1000, 1);
  Expect(row, "returns", 1, 1);
}

static void TestMmPersistContiguousMemory(const ExportRow* row) {
  uint32_t page[4];
  INVOKE(row, 3, ADDRESS(page), 16, 1);
  Expect(row, "returns", 1, 1);
}

static void TestMmQueryAddressProtect(const ExportRow* row) {
  uint32_t word = 0;
  Expect(row, "read-write", INVOKE(row, 1, ADDRESS(&word)), kPageReadWrite);
}

static void TestMmSetAddressProtect(const ExportRow* row) {
  uint32_t word = 0;
  /* Protection 2 is read-only in NT's numbering. If the host applied it, the plain store on the
     next line would fault, since word lies on the stack page named here. */
  INVOKE(row, 3, ADDRESS(&word), 4, 2);
  word = 7; /* still writable */
  Expect(row, "changes nothing", word, 7);
}

static void TestMmQueryAllocationSize(const ExportRow* row) {
  uint32_t word = 0;
  Expect(row, "0 for memory the kernel did not hand out", INVOKE(row, 1, ADDRESS(&word)), 0);
  uint32_t block = INVOKE(ROW(ExAllocatePool), 1, 100);
  /* The block's address is 16 bytes past the start of its page and is still found. Its 100 bytes
     and the header are recorded as one page. */
  Expect(row, "a pool block's size in pages", INVOKE(row, 1, block), 4096);
  INVOKE(ROW(ExFreePool), 1, block);
}

static void TestMmQueryStatistics(const ExportRow* row) {
  uint32_t statistics[9];
  /* Filled with 0xFF so that the zeros checked below must have been written. The first word is
     then the length, which the caller has to set before the call. */
  Fill(statistics, 0xFF, sizeof(statistics));
  statistics[0] = 36;
  Expect(row, "a 36-byte record", INVOKE(row, 1, ADDRESS(statistics)), kSuccess);
  /* The amounts are in pages of 4096 bytes: 0x4000 pages are 64 MB and 8192 pages are 32 MB. */
  Expect(row, "64 MB in all", statistics[1], 0x4000);
  Expect(row, "32 MB available", statistics[2], 8192);
  Expect(row, "the rest is zero", AllBytes(ADDRESS(&statistics[3]), 24, 0), 1);
  statistics[0] = 32;
  Expect(row, "any other length", INVOKE(row, 1, ADDRESS(statistics)), kInvalidParameter);
}

static void TestNtAllocateVirtualMemory(const ExportRow* row) {
  /* base and size are read and written back rounded. The request at 0x1234567 lies in the 64 KB
     unit at 0x1230000, so a reservation of 0x100 bytes comes back as 0x1230000 and 0x10000. The
     region stays allocated at the end of this test: the rows of NtQueryVirtualMemory and
     NtFreeVirtualMemory work on it and must follow in that order. */
  uint32_t base = KW_VIRTUAL_REQUEST_BASE, size = 0x100;
  uint32_t reserved = INVOKE(row, 5, ADDRESS(&base), 0, ADDRESS(&size), kMemReserve, kPageReadWrite);
  Expect(row, "a reservation 0x4567 bytes into a 64 KB unit", reserved, kSuccess);
  Expect(row, "starts at 0x1230000", base, KW_VIRTUAL_REGION_BASE);
  Expect(row, "spans 0x10000 bytes", size, 0x10000);
  /* Both variables hold the rounded values of the reservation now, so they are set again;
     otherwise the commit would cover the whole region instead of one page. */
  base = KW_VIRTUAL_REQUEST_BASE;
  size = 0x100;
  uint32_t committed = INVOKE(row, 5, ADDRESS(&base), 0, ADDRESS(&size), kMemCommit, kPageReadWrite);
  Expect(row, "a commit inside it", committed, kSuccess);
  /* A commit rounds to pages and not to 64 KB: 0x1234567 goes down to 0x1234000, and the 0x100
     bytes end within that page. */
  Expect(row, "commits the page", base, KW_VIRTUAL_REQUEST_BASE & ~0xFFFu);
  Expect(row, "commits one page", size, 0x1000);
  /* The write would fault on memory that is not committed and end the whole run, so it is made
     only after both calls succeeded. */
  if (reserved == kSuccess && committed == kSuccess) {
    *(volatile uint32_t*)(uintptr_t)KW_VIRTUAL_REQUEST_BASE = 0x600D;
    Expect(row, "the page is writable", WordAt(KW_VIRTUAL_REQUEST_BASE), 0x600D);
  }

  /* A base of 0 leaves the choice of address to the host. 0x12345 bytes reach into a second 64 KB
     unit, so the size comes back as 0x20000 and the last word is at offset 0x1FFFC. */
  uint32_t anywhere = 0, anySize = 0x12345;
  uint32_t status = INVOKE(row, 5, ADDRESS(&anywhere), 0, ADDRESS(&anySize), kMemReserve | kMemCommit, kPageReadWrite);
  Expect(row, "a reservation anywhere", status, kSuccess);
  Report(row, "starts on 64 KB", anywhere != 0 && (anywhere & 0xFFFF) == 0, anywhere, 0);
  Expect(row, "in whole 64 KB", anySize, 0x20000);
  if (status == kSuccess) *(volatile uint32_t*)(uintptr_t)(anywhere + 0x1FFFC) = 1;
  /* A release takes a length of 0 and frees the whole region. */
  uint32_t length = 0;
  INVOKE(ROW(NtFreeVirtualMemory), 3, ADDRESS(&anywhere), ADDRESS(&length), kMemRelease);
}

static void TestNtQueryVirtualMemory(const ExportRow* row) {
  /* Seven words, of which these are used: 0 the page asked about, 1 the region's base, 3 the size
     from that page on, 4 the state, 6 the type. */
  uint32_t info[7];
  Expect(row, "inside the region", INVOKE(row, 2, KW_VIRTUAL_REQUEST_BASE, ADDRESS(info)), kSuccess);
  Expect(row, "the page", info[0], KW_VIRTUAL_REQUEST_BASE & ~0xFFFu);
  Expect(row, "the region's base", info[1], KW_VIRTUAL_REGION_BASE);
  /* From the page at 0x1234000 to the region's end at 0x1240000 there are 0xC000 bytes. */
  Expect(row, "to the region's end", info[3], KW_VIRTUAL_REGION_BASE + 0x10000 - (KW_VIRTUAL_REQUEST_BASE & ~0xFFFu));
  Expect(row, "committed", info[4], kMemCommit);
  Expect(row, "private", info[6], kMemPrivate);
  INVOKE(row, 2, KW_VIRTUAL_REGION_BASE + 0x10000, ADDRESS(info));
  Expect(row, "past the region: a free page", info[4] == kMemFree && info[1] == 0 && info[3] == 0x1000, 1);
}

static void TestNtFreeVirtualMemory(const ExportRow* row) {
  uint32_t base = KW_VIRTUAL_REQUEST_BASE, size = 0x100;
  Expect(row, "a decommit", INVOKE(row, 3, ADDRESS(&base), ADDRESS(&size), kMemDecommit), kSuccess);
  /* The decommit may name a part of the region, but the release must name its base with a size of
     0. The size of the region released is written back. */
  base = KW_VIRTUAL_REGION_BASE;
  size = 0;
  Expect(row, "a release", INVOKE(row, 3, ADDRESS(&base), ADDRESS(&size), kMemRelease), kSuccess);
  Expect(row, "gives the region's size", size, 0x10000);
  Expect(row, "a second release", INVOKE(row, 3, ADDRESS(&base), ADDRESS(&size), kMemRelease), kInvalidParameter);
  uint32_t info[7];
  INVOKE(ROW(NtQueryVirtualMemory), 2, KW_VIRTUAL_REQUEST_BASE, ADDRESS(info));
  Expect(row, "the region is free", info[4], kMemFree);
}

/* ---- Strings and status ---- */

static void TestRtlInitAnsiString(const ExportRow* row) {
  static const char kText[] = "Kerbwick";
  /* The lengths start as 0xEEEE so that the export has to set both of them, which the null text
     below then has to bring back to 0. */
  CountedString string = {0xEEEE, 0xEEEE, 0};
  INVOKE(row, 2, ADDRESS(&string), ADDRESS(kText));
  Expect(row, "the length", string.length, 8);
  Expect(row, "the maximum", string.maximum, 9);
  Expect(row, "the buffer", string.buffer, ADDRESS(kText));
  INVOKE(row, 2, ADDRESS(&string), 0);
  Expect(row, "null text", string.length == 0 && string.maximum == 0 && string.buffer == 0, 1);
}

static void TestRtlEqualString(const ExportRow* row) {
  CountedString a = {8, 8, ADDRESS("Kerbwick")}, b = {8, 8, ADDRESS("KERBWICK")}, c = {7, 7, ADDRESS("Kerbwic")};
  Expect(row, "case counts", INVOKE(row, 3, ADDRESS(&a), ADDRESS(&b), 0) & 0xFF, 0);
  Expect(row, "case folded", INVOKE(row, 3, ADDRESS(&a), ADDRESS(&b), 1) & 0xFF, 1);
  /* The flag is one byte wide, and here that byte is 0 under a nonzero word. The strings differ in
     case alone, so a host that tested the whole word would fold the case and answer 1. */
  Expect(row, "only the flag's low byte counts", INVOKE(row, 3, ADDRESS(&a), ADDRESS(&b), 0xFFFFFF00u) & 0xFF, 0);
  Expect(row, "lengths differ", INVOKE(row, 3, ADDRESS(&a), ADDRESS(&c), 1) & 0xFF, 0);
}

static void TestRtlAnsiStringToUnicodeString(const ExportRow* row) {
  /* The last of the 5 bytes lies above ASCII, which shows that a byte becomes the 16-bit character
     of the same number. */
  CountedString source = {5, 6, ADDRESS("Kerb\xE9")};
  CountedString wide = {0, 0, 0};
  Expect(row, "allocated", INVOKE(row, 3, ADDRESS(&wide), ADDRESS(&source), 1), kSuccess);
  Expect(row, "the length in bytes", wide.length, 10);
  Expect(row, "the maximum", wide.maximum, 12);
  static const uint16_t kExpected[] = {'K', 'e', 'r', 'b', 0xE9, 0};
  Expect(row, "each byte widened, then a terminator", Equal((const void*)(uintptr_t)wide.buffer, kExpected, 12), 1);
  /* With 1 as the last argument the export allocates the buffer itself. It comes from the pool and
     belongs to the caller, hence the ExFreePool on the next line. */
  Expect(row, "a pool block of the string's size", INVOKE(ROW(ExQueryPoolBlockSize), 1, wide.buffer), 12);
  INVOKE(ROW(ExFreePool), 1, wide.buffer);

  uint16_t room[6];
  Fill(room, 0x77, sizeof(room));
  /* 10 bytes hold the five characters and nothing more. The call must succeed and leave out the
     terminator, so the sixth element of room keeps its filler. */
  CountedString tight = {0, 10, ADDRESS(room)};
  Expect(row, "into a buffer of exactly the length", INVOKE(row, 3, ADDRESS(&tight), ADDRESS(&source), 0), kSuccess);
  Expect(row, "no room for the terminator", room[5], 0x7777);
  CountedString small = {0, 8, ADDRESS(room)};
  Expect(row, "into a short buffer", INVOKE(row, 3, ADDRESS(&small), ADDRESS(&source), 0), kBufferOverflow);
}

static void TestRtlUnicodeStringToAnsiString(const ExportRow* row) {
  /* One character each beyond 8 bits and beyond 7 bits. Both come out as '?', so 0xE9, which
     survives being widened in the test above, does not survive the way back. */
  static const uint16_t kWide[] = {'K', 0x263A, 'w', 0xE9};
  CountedString source = {8, 8, ADDRESS(kWide)};
  char room[8];
  Fill(room, 0x77, sizeof(room));
  CountedString narrow = {0, 8, ADDRESS(room)};
  Expect(row, "into a buffer", INVOKE(row, 3, ADDRESS(&narrow), ADDRESS(&source), 0), kSuccess);
  Expect(row, "the length", narrow.length, 4);
  /* The fifth byte compared is the terminator, for which the 8 bytes of room leave space. */
  Expect(row, "characters above 0x7F become '?'", Equal(room, "K?w?", 5), 1);
  CountedString allocated = {0, 0, 0};
  Expect(row, "allocated", INVOKE(row, 3, ADDRESS(&allocated), ADDRESS(&source), 1), kSuccess);
  Expect(row, "a pool block", INVOKE(ROW(ExQueryPoolBlockSize), 1, allocated.buffer), 5);
  INVOKE(ROW(ExFreePool), 1, allocated.buffer);
  CountedString small = {0, 3, ADDRESS(room)};
  Expect(row, "into a short buffer", INVOKE(row, 3, ADDRESS(&small), ADDRESS(&source), 0), kBufferOverflow);
}

static void TestRtlCompareMemoryUlong(const ExportRow* row) {
  static const uint32_t kWords[] = {0xCAFE, 0xCAFE, 0xCAFE, 0xBEEF};
  /* The result is a number of bytes, not of words: 11 bytes hold two whole words, so 8 match and
     the last 3 bytes are left out. */
  Expect(row, "whole words only", INVOKE(row, 3, ADDRESS(kWords), 11, 0xCAFE), 8);
  Expect(row, "up to the first other word", INVOKE(row, 3, ADDRESS(kWords), 16, 0xCAFE), 12);
  /* Counting starts at the first word and stops at the first that differs, so the match at the end
     of the array does not count. */
  Expect(row, "none", INVOKE(row, 3, ADDRESS(kWords), 16, 0xBEEF), 0);
}

static void TestRtlNtStatusToDosError(const ExportRow* row) {
  /* The answers are Windows error codes: 2 is file not found, 122 is a buffer too small, and 317
     is the general answer for a status without a code of its own. */
  Expect(row, "0xC0000034", INVOKE(row, 1, 0xC0000034u), 2);
  Expect(row, "0xC0000023", INVOKE(row, 1, 0xC0000023u), 122);
  Expect(row, "an unknown status", INVOKE(row, 1, 0x12345678u), 317);
}

/* ---- Exceptions: raised, caught by a handler of the title's and unwound, all by the system ---- */

/* title_exceptions.S: registers a handler and raises through raise; the handler unwinds through
   unwind and comes back: then 1. */
extern uint32_t RaiseAndCatch(uint32_t raise, uint32_t unwind, const uint32_t* record, uint32_t* seen);

/* seen: the code, RtlUnwind's stack bytes, fs:[0] before and after; caught: the handler came back. */
static uint32_t gSeen[4], gCaught;

static void TestRtlRaiseException(const ExportRow* row) {
  /* Being static, the record is zero but for its code: no flags, no chained record and no
     parameters. */
  static uint32_t record[20];
  record[0] = 0xE04B5742u; /* a code of the title's own */
  /* Both exports are tested by this one call, and its outcome is left in gCaught and gSeen for
     TestRtlUnwind. */
  gCaught = Call("exports: RaiseAndCatch keeps the convention",
                 ADDRESS(RaiseAndCatch),
                 0,
                 0,
                 4,
                 Thunk(row->slot),
                 Thunk(kImportRtlUnwind),
                 ADDRESS(record),
                 ADDRESS(gSeen));
  Expect(row, "the title's handler catches it", gCaught, 1);
  Expect(row, "with the code raised", gSeen[0], 0xE04B5742u);
}

static void TestRtlUnwind(const ExportRow* row) {
  /* This test makes no call of its own. It judges what TestRtlRaiseException left behind, so its
     row must come after that one; run alone, it would find gCaught still 0. */
  Expect(row, "brings the handler back", gCaught, 1);
  Expect(row, "removes its 16 stack bytes", gSeen[1], 16);
  Expect(row, "the handler list is as before", gSeen[3], gSeen[2]);
}

/* ---- Sections and SHA-1 ---- */

static void TestXeLoadSection(const ExportRow* row) {
  /* A section header made up for the test. Its last word is the count of references, which starts
     at 0 and must be 2 after two loads. */
  uint32_t section[7] = {0, 0x11000, 0x1000, 0x1000, 0x1000, 0, 0};
  Expect(row, "returns success", INVOKE(row, 1, ADDRESS(section)), kSuccess);
  INVOKE(row, 1, ADDRESS(section));
  Expect(row, "counts references", section[6], 2);
}

static void TestXeUnloadSection(const ExportRow* row) {
  uint32_t section[7] = {0, 0x11000, 0x1000, 0x1000, 0x1000, 0, 1};
  Expect(row, "returns success", INVOKE(row, 1, ADDRESS(section)), kSuccess);
  Expect(row, "counts down", section[6], 0);
  /* The count is already 0, so an unload too many must leave it there. Counted down further, it
     would wrap to 0xFFFFFFFF. */
  INVOKE(row, 1, ADDRESS(section));
  Expect(row, "never below 0", section[6], 0);
}

static void TestXcSHAInit(const ExportRow* row) {
  uint8_t context[116], digest[20];
  /* The context holds garbage before the call, so the right digest shows that XcSHAInit sets
     everything the later steps use. */
  Fill(context, 0xA5, sizeof(context));
  INVOKE(row, 1, ADDRESS(context));
  INVOKE(ROW(XcSHAFinal), 2, ADDRESS(context), ADDRESS(digest));
  static const uint8_t kEmpty[20] = {0xda, 0x39, 0xa3, 0xee, 0x5e, 0x6b, 0x4b, 0x0d, 0x32, 0x55,
                                     0xbf, 0xef, 0x95, 0x60, 0x18, 0x90, 0xaf, 0xd8, 0x07, 0x09};
  Expect(row, "the digest of nothing", Equal(digest, kEmpty, 20), 1);
}

static void TestXcSHAUpdate(const ExportRow* row) {
  /* FIPS 180: "abc", in pieces. */
  uint8_t context[116], digest[20];
  INVOKE(ROW(XcSHAInit), 1, ADDRESS(context));
  /* Neither piece fills a 64-byte block, so the first has to be kept in the context and joined
     with the second. */
  INVOKE(row, 3, ADDRESS(context), ADDRESS("a"), 1);
  INVOKE(row, 3, ADDRESS(context), ADDRESS("bc"), 2);
  INVOKE(ROW(XcSHAFinal), 2, ADDRESS(context), ADDRESS(digest));
  static const uint8_t kAbc[20] = {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
                                   0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d};
  Expect(row, "the digest of abc", Equal(digest, kAbc, 20), 1);
}

static void TestXcSHAFinal(const ExportRow* row) {
  static const char kMessage[] = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  /* Four bytes more than a digest needs. They are filled first and must come out unchanged. */
  uint8_t context[116], digest[24];
  Fill(digest, 0xEE, sizeof(digest));
  INVOKE(ROW(XcSHAInit), 1, ADDRESS(context));
  /* sizeof counts the terminator, so 1 is taken off: 56 bytes. With the padding byte and the
     8-byte length that makes 65, one too many for a block, so XcSHAFinal has to process a second
     one. */
  INVOKE(ROW(XcSHAUpdate), 3, ADDRESS(context), ADDRESS(kMessage), sizeof(kMessage) - 1);
  INVOKE(row, 2, ADDRESS(context), ADDRESS(digest));
  static const uint8_t kDigest[20] = {0x84, 0x98, 0x3e, 0x44, 0x1c, 0x3b, 0xd2, 0x6e, 0xba, 0xae,
                                      0x4a, 0xa1, 0xf9, 0x51, 0x29, 0xe5, 0xe5, 0x46, 0x70, 0xf1};
  Expect(row, "the digest of the 448-bit message", Equal(digest, kDigest, 20), 1);
  Expect(row, "20 bytes and no more", AllBytes(ADDRESS(digest + 20), 4, 0xEE), 1);
}

/* ---- Objects, threads and waits: one call of each (the object checks go further) ---- */

static uint32_t NewEvent(uint32_t type, uint32_t initial) {
  uint32_t handle = 0;
  INVOKE(ROW(NtCreateEvent), 4, ADDRESS(&handle), 0, type, initial);
  return handle;
}

/* The timeout is relative and in units of 100 ns: 5000 ms become -50,000,000. With 0 ms the wait
   returns at once and so reads the state of the object without blocking. */
static uint32_t WaitFor(uint32_t handle, int32_t milliseconds) {
  int64_t timeout = -(int64_t)milliseconds * 10000;
  return INVOKE(ROW(NtWaitForSingleObject), 3, handle, 0, ADDRESS(&timeout));
}

/* The Nt exports take handles, but the Ke exports take the object's address. This turns the one
   into the other and gives 0 if the handle is refused. */
static uint32_t ObjectOf(uint32_t handle) {
  uint32_t object = 0;
  INVOKE(ROW(ObReferenceObjectByHandle), 3, handle, 0, ADDRESS(&object));
  return object;
}

static void CloseHandle(uint32_t handle) { INVOKE(ROW(NtClose), 1, handle); }

typedef void (*TitleRoutine)(void* context);
/* The entry given to PsCreateSystemThreadEx. It receives the routine and its context as two
   arguments and calls the routine as a plain C function, so routines such as MarkRan need no
   special convention. */
static void STDCALL RunRoutine(void* start, void* context) { ((TitleRoutine)start)(context); }

/* A thread made with suspended set does not run until NtResumeThread is called on it. The caller
   waits for the thread and closes the handle; the thread's id is thrown away. */
static uint32_t NewThread(TitleRoutine routine, void* context, uint32_t suspended) {
  uint32_t handle = 0, id = 0;
  INVOKE(ROW(PsCreateSystemThreadEx),
         10,
         ADDRESS(&handle),
         0,
         0x4000,
         0,
         ADDRESS(&id),
         ADDRESS(routine),
         ADDRESS(context),
         suspended,
         0,
         ADDRESS(RunRoutine));
  return handle;
}

static void TestNtCreateEvent(const ExportRow* row) {
  uint32_t handle = 0;
  Expect(row, "returns success", INVOKE(row, 4, ADDRESS(&handle), 0, 1, 1), kSuccess);
  /* Handles are multiples of 4, so the remainder tells a handle from a stray value that is merely
     not 0. */
  Report(row, "a handle", handle != 0 && handle % 4 == 0, handle, 0);
  Expect(row, "the event is set", WaitFor(handle, 0), kSuccess);
  CloseHandle(handle);
}

static void TestNtSetEvent(const ExportRow* row) {
  uint32_t event = NewEvent(0, 0);
  /* 5 is no state of an event, so the 0 expected below must have been written by the export. */
  int32_t previous = 5;
  Expect(row, "returns success", INVOKE(row, 2, event, ADDRESS(&previous)), kSuccess);
  Expect(row, "the previous state", (uint32_t)previous, 0);
  Expect(row, "the event is set", WaitFor(event, 0), kSuccess);
  CloseHandle(event);
}

static void TestKeSetEvent(const ExportRow* row) {
  uint32_t event = NewEvent(1, 0);
  uint32_t object = ObjectOf(event);
  /* Ke exports return the previous state as their result, whereas NtSetEvent writes it through a
     pointer. */
  Expect(row, "the previous state", INVOKE(row, 3, object, 1, 0), 0);
  Expect(row, "the event is set", WaitFor(event, 0), kSuccess);
  CloseHandle(event);
}

static void TestNtClose(const ExportRow* row) {
  uint32_t event = NewEvent(0, 0);
  Expect(row, "returns success", INVOKE(row, 1, event), kSuccess);
}

static void TestNtWaitForSingleObject(const ExportRow* row) {
  uint32_t event = NewEvent(0, 1);
  /* One millisecond. The event is already set, so the wait should end at once; the limit just
     keeps a failure from blocking the run. */
  int64_t timeout = -10000;
  Expect(row, "a set event", INVOKE(row, 3, event, 0, ADDRESS(&timeout)), kSuccess);
  CloseHandle(event);
}

static void TestNtWaitForSingleObjectEx(const ExportRow* row) {
  uint32_t event = NewEvent(1, 0);
  int64_t timeout = -10000;
  Expect(row, "an unset event times out", INVOKE(row, 4, event, 1, 0, ADDRESS(&timeout)), kTimeout);
  CloseHandle(event);
}

static void TestNtWaitForMultipleObjectsEx(const ExportRow* row) {
  /* The set event is the second, so the right answer is its index, 1. An answer of 0 could be
     mistaken for plain success. */
  uint32_t handles[2] = {NewEvent(1, 0), NewEvent(1, 1)};
  int64_t timeout = -10000;
  Expect(row, "wait-any gives the set one", INVOKE(row, 6, 2, ADDRESS(handles), 1, 1, 0, ADDRESS(&timeout)), 1);
  CloseHandle(handles[0]);
  CloseHandle(handles[1]);
}

static void TestKeWaitForSingleObject(const ExportRow* row) {
  uint32_t event = NewEvent(0, 1);
  int64_t timeout = -10000;
  Expect(row, "a set event", INVOKE(row, 5, ObjectOf(event), 0, 1, 0, ADDRESS(&timeout)), kSuccess);
  CloseHandle(event);
}

static void TestNtCreateMutant(const ExportRow* row) {
  uint32_t mutant = 0;
  /* The 1 makes the calling thread the owner from the start, so the wait on the next line is a
     second acquisition and must not block. Two acquisitions need the two releases below. */
  Expect(row, "returns success", INVOKE(row, 3, ADDRESS(&mutant), 0, 1), kSuccess);
  Expect(row, "the owner takes it again", WaitFor(mutant, 0), kSuccess);
  int32_t previous = 0;
  INVOKE(ROW(NtReleaseMutant), 2, mutant, ADDRESS(&previous));
  INVOKE(ROW(NtReleaseMutant), 2, mutant, ADDRESS(&previous));
  CloseHandle(mutant);
}

static void TestNtReleaseMutant(const ExportRow* row) {
  uint32_t mutant = 0;
  INVOKE(ROW(NtCreateMutant), 3, ADDRESS(&mutant), 0, 1);
  int32_t previous = 5;
  Expect(row, "returns success", INVOKE(row, 2, mutant, ADDRESS(&previous)), kSuccess);
  /* A mutant's count is 1 when free and 0 when owned once, so 0 is the count before this release. */
  Expect(row, "the previous count", (uint32_t)previous, 0);
  CloseHandle(mutant);
}

static void TestObReferenceObjectByHandle(const ExportRow* row) {
  uint32_t event = NewEvent(0, 0);
  uint32_t object = 0;
  Expect(row, "returns success", INVOKE(row, 3, event, 0, ADDRESS(&object)), kSuccess);
  /* The first byte of the object is its type, 0 for a notification event. The tests of the DPC and
     of the timer read the same place and expect 19 and 9. */
  Expect(row, "a notification event object", object != 0 && ByteAt(object) == 0, 1);
  CloseHandle(event);
}

static void TestObfDereferenceObject(const ExportRow* row) {
  uint32_t event = NewEvent(0, 0);
  /* The object goes in ecx and nothing on the stack. The reference dropped is the one ObjectOf has
     just taken, so the handle's own still holds the event for CloseHandle. */
  INVOKE_ECX(row, ObjectOf(event), 0);
  Expect(row, "returns", 1, 1);
  CloseHandle(event);
}

/* Written by the threads started below and read after the wait for their end. Each test has its
   own mark, 0x51, 0x52 or 0xBAD, so a mark left by an earlier one cannot pass for its own. */
static volatile uint32_t gThreadRan;
static void MarkRan(void* context) { __atomic_store_n(&gThreadRan, (uint32_t)(uintptr_t)context, __ATOMIC_SEQ_CST); }

static void TestPsCreateSystemThreadEx(const ExportRow* row) {
  uint32_t handle = 0, id = 0;
  Expect(
      row,
      "returns success",
      INVOKE(row, 10, ADDRESS(&handle), 0, 0x4000, 0, ADDRESS(&id), ADDRESS(MarkRan), 0x51, 0, 0, ADDRESS(RunRoutine)),
      kSuccess);
  Expect(row, "the thread ends", WaitFor(handle, 5000), kSuccess);
  Expect(row, "it ran its routine", gThreadRan, 0x51);
  CloseHandle(handle);
}

static void TestNtResumeThread(const ExportRow* row) {
  uint32_t handle = NewThread(MarkRan, (void*)0x52, 1);
  uint32_t previous = 7;
  Expect(row, "returns success", INVOKE(row, 2, handle, ADDRESS(&previous)), kSuccess);
  /* The count before the call: suspended once, so this one resume lets it run. */
  Expect(row, "it was suspended", previous, 1);
  Expect(row, "the thread ends", WaitFor(handle, 5000), kSuccess);
  Expect(row, "it ran its routine", gThreadRan, 0x52);
  CloseHandle(handle);
}

/* The tests find "thread N terminated (status 0e0e0e0e)". */
static void Terminate(void* context) {
  (void)context;
  /* The call must not come back. If it does, the next line leaves the mark 0xBAD, which
     TestPsTerminateSystemThread looks for once the thread has ended. */
  Call("exports: PsTerminateSystemThread keeps the convention",
       Thunk(kImportPsTerminateSystemThread),
       4,
       0,
       1,
       0x0E0E0E0Eu);
  MarkRan((void*)0xBAD);
}

static void TestPsTerminateSystemThread(const ExportRow* row) {
  uint32_t handle = NewThread(Terminate, 0, 0);
  Expect(row, "the thread ends", WaitFor(handle, 5000), kSuccess);
  Report(row, "nothing after it ran", gThreadRan != 0xBAD, gThreadRan, 0);
  CloseHandle(handle);
}

static void TestKeDelayExecutionThread(const ExportRow* row) {
  /* 2 ms as a relative interval, in the same 100-ns units the interrupt time counts in, so the two
     can be compared directly. */
  int64_t interval = -20000;
  uint64_t before = Invoke64(ROW(KeQueryInterruptTime));
  Expect(row, "returns success", INVOKE(row, 3, 1, 0, ADDRESS(&interval)), kSuccess);
  Expect(row, "2 ms pass", Invoke64(ROW(KeQueryInterruptTime)) - before >= 20000u, 1);
}

/* Shared by the rows that follow: the first test of each group sets its object up and the later
   ones use it as it was left. They are static so that they outlive the test that hands them to the
   kernel, as a timer that has been set needs. */
static uint32_t gDpc[7], gTimer[10], gInterrupt[10];

static void TestKeInitializeDpc(const ExportRow* row) {
  /* 0x12345 and 0x678 are marks to be found again at offsets 12 and 16 and not a real routine and
     context. The queue and timer tests pass the same DPC on, so they depend on its not being run. */
  INVOKE(row, 3, ADDRESS(gDpc), 0x12345, 0x678);
  Expect(row, "the type", ByteAt(ADDRESS(gDpc)), 19);
  Expect(row, "the routine", gDpc[3], 0x12345);
  Expect(row, "the context", gDpc[4], 0x678);
}

static void TestKeInsertQueueDpc(const ExportRow* row) {
  Expect(row, "returns 1", INVOKE(row, 3, ADDRESS(gDpc), 0, 0) & 0xFF, 1);
}
static void TestKeRemoveQueueDpc(const ExportRow* row) {
  /* 0 means that the DPC was not in the queue, although the row before got 1 for putting it there. */
  Expect(row, "returns 0", INVOKE(row, 1, ADDRESS(gDpc)) & 0xFF, 0);
}

static void TestKeInitializeTimerEx(const ExportRow* row) {
  INVOKE(row, 2, ADDRESS(gTimer), 1);
  Expect(row, "a synchronization timer", ByteAt(ADDRESS(gTimer)), 9);
}

static void TestKeSetTimer(const ExportRow* row) {
  /* The due time is a 64-bit value passed by value, low word first: with 0xFFFFFFFF above it, the
     two words are -10000, a relative 1 ms. The result tells whether the timer was already set, so
     the same call made again must answer 1. */
  Expect(
      row, "was not inserted", INVOKE(row, 4, ADDRESS(gTimer), (uint32_t)-10000, 0xFFFFFFFFu, ADDRESS(gDpc)) & 0xFF, 0);
  Expect(
      row, "is inserted now", INVOKE(row, 4, ADDRESS(gTimer), (uint32_t)-10000, 0xFFFFFFFFu, ADDRESS(gDpc)) & 0xFF, 1);
}

static void TestKeCancelTimer(const ExportRow* row) {
  /* Needs the timer that TestKeSetTimer left set. The second cancel finds nothing to take out. */
  Expect(row, "was inserted", INVOKE(row, 1, ADDRESS(gTimer)) & 0xFF, 1);
  Expect(row, "is not any more", INVOKE(row, 1, ADDRESS(gTimer)) & 0xFF, 0);
}

static void TestKeInitializeInterrupt(const ExportRow* row) {
  Fill(gInterrupt, 0xEE, sizeof(gInterrupt));
  /* The arguments are not 0, yet the 40 bytes must be: the object is cleared and none of the
     values passed is stored in it. */
  INVOKE(row, 7, ADDRESS(gInterrupt), 0x1111, 0x2222, 53, 5, 0, 0);
  Expect(row, "zeroes 40 bytes", AllBytes(ADDRESS(gInterrupt), 40, 0), 1);
}

static void TestKeConnectInterrupt(const ExportRow* row) {
  Expect(row, "returns 1", INVOKE(row, 1, ADDRESS(gInterrupt)) & 0xFF, 1);
}
static void TestKeDisconnectInterrupt(const ExportRow* row) {
  Expect(row, "returns 1", INVOKE(row, 1, ADDRESS(gInterrupt)) & 0xFF, 1);
}

/* Adding 1 ties both directions together: 42 can come back only if the routine received 41 and its
   result was passed on. */
static uint32_t STDCALL Synchronized(void* context) { return (uint32_t)(uintptr_t)context + 1; }

static void TestKeSynchronizeExecution(const ExportRow* row) {
  Expect(row, "the routine's result", INVOKE(row, 3, ADDRESS(gInterrupt), ADDRESS(Synchronized), 41), 42);
}

static void TestKeRaiseIrqlToDpcLevel(const ExportRow* row) {
  Expect(row, "the old level", INVOKE(row, 0) & 0xFF, 0);
  /* The level is global to the run. Back at 0 it meets what the next test of the level expects to
     find. */
  INVOKE_ECX(ROW(KfLowerIrql), 0, 0);
}

static void TestKfRaiseIrql(const ExportRow* row) {
  /* The level is the low byte of ecx, 3 here, under bytes that mean nothing. The export answers
     with the level before the call, so the 3 shows up in the result of the second raise. */
  Expect(row, "the old level", INVOKE_ECX(row, 0x77777703u, 0) & 0xFF, 0);
  Expect(row, "the new level, from cl only", INVOKE_ECX(row, 0x77777704u, 0) & 0xFF, 3);
  INVOKE_ECX(ROW(KfLowerIrql), 0, 0);
}

static void TestKfLowerIrql(const ExportRow* row) {
  INVOKE_ECX(ROW(KfRaiseIrql), 2, 0);
  INVOKE_ECX(row, 0xFFFFFF00u, 0);
  /* There is no export here that just reads the level. Raising to 0 serves for it, as it returns
     the old level and changes nothing if that was 0. */
  Expect(row, "the level is 0 again", INVOKE_ECX(ROW(KfRaiseIrql), 0, 0) & 0xFF, 0);
}

/* One critical section for three rows: set up, entered twice, left twice. Word 4 is the lock
   count, word 5 the depth of entries by the owner and word 6 the owner. */
static uint32_t gSection[7];

static void TestRtlInitializeCriticalSection(const ExportRow* row) {
  Fill(gSection, 0xEE, sizeof(gSection));
  INVOKE(row, 1, ADDRESS(gSection));
  Expect(row, "free: the lock count is -1", gSection[4], 0xFFFFFFFFu);
  Expect(row, "no owner", gSection[6], 0);
}

static void TestRtlEnterCriticalSection(const ExportRow* row) {
  INVOKE(row, 1, ADDRESS(gSection));
  /* The same thread enters again. That must not block but add to the depth, and
     TestRtlLeaveCriticalSection then has to leave twice. */
  INVOKE(row, 1, ADDRESS(gSection));
  Expect(row, "entered twice", gSection[5], 2);
}

static void TestRtlLeaveCriticalSection(const ExportRow* row) {
  INVOKE(row, 1, ADDRESS(gSection));
  INVOKE(row, 1, ADDRESS(gSection));
  Expect(row, "free again", gSection[4] == 0xFFFFFFFFu && gSection[5] == 0 && gSection[6] == 0, 1);
}

/* ---- Files, folders and drive links: one call of each (the file checks go further) ---- */

/* The drive W: is linked to the hard disk's second partition for these rows, and unlinked last. */
static const char kExportLink[] = "\\??\\W:";
static const char kExportDevice[] = "\\Device\\Harddisk0\\Partition2";
static const char kExportFile[] = "\\??\\W:\\export.bin";
static uint32_t gExportFile; /* open for reading and writing */
static uint32_t gExportLink; /* the link's own handle */

/* The object attributes that the file and link exports take. root is 0 because the names used here
   are complete paths; name holds an address, so the CountedString must stay alive during the call. */
typedef struct NameAttributes {
  uint32_t root;
  uint32_t name; /* a CountedString */
  uint32_t attributes;
} NameAttributes;

/* Wraps a terminated text without copying it: the buffer is the text itself, which must outlive
   the result. An empty text gives length 0 and maximum 1. */
static CountedString Text(const char* text) {
  uint16_t length = 0;
  while (text[length] != 0) length++;
  CountedString string = {length, (uint16_t)(length + 1), ADDRESS(text)};
  return string;
}

static void TestIoCreateSymbolicLink(const ExportRow* row) {
  CountedString link = Text(kExportLink), device = Text(kExportDevice);
  Expect(row, "returns success", INVOKE(row, 2, ADDRESS(&link), ADDRESS(&device)), kSuccess);
}

static void TestNtCreateFile(const ExportRow* row) {
  CountedString name = Text(kExportFile);
  NameAttributes attributes = {0, ADDRESS(&name), 0};
  uint32_t io[2] = {0, 0};
  /* Read, write and delete; overwrite-if, so that a file left from an earlier run is taken anew. */
  Expect(row,
         "creates a file through the new link",
         INVOKE(row, 9, ADDRESS(&gExportFile), 0xC0010000u, ADDRESS(&attributes), ADDRESS(io), 0, 0, 0, 5, 0),
         kSuccess);
  /* The second word of io is the information that belongs to the status. The handle stays open in
     gExportFile for the file rows after this one, up to TestNtOpenFile, which closes it. */
  Expect(row, "tells it was created", io[1], 2);
}

static void TestNtWriteFile(const ExportRow* row) {
  uint32_t io[2] = {0, 0};
  /* The offset is given in the call, so where the write goes does not depend on a current
     position. */
  int64_t offset = 0;
  Expect(
      row, "writes", INVOKE(row, 8, gExportFile, 0, 0, 0, ADDRESS(io), ADDRESS("kwfs"), 4, ADDRESS(&offset)), kSuccess);
  Expect(row, "tells its bytes", io[1], 4);
}

static void TestNtReadFile(const ExportRow* row) {
  uint32_t io[2] = {0, 0};
  int64_t offset = 0;
  char back[8] = {0};
  /* Asks for 8 bytes of a 4-byte file. A short read is a success, and the bytes really read are in
     the second word of io. */
  Expect(row, "reads", INVOKE(row, 8, gExportFile, 0, 0, 0, ADDRESS(io), ADDRESS(back), 8, ADDRESS(&offset)), kSuccess);
  Expect(row, "reads back what was written", io[1] == 4 && Equal(back, "kwfs", 4), 1);
}

static void TestNtFlushBuffersFile(const ExportRow* row) {
  uint32_t io[2] = {1, 1};
  Expect(row, "returns success", INVOKE(row, 2, gExportFile, ADDRESS(io)), kSuccess);
}

static void TestNtQueryInformationFile(const ExportRow* row) {
  uint32_t io[2] = {0, 0}, standard[6] = {0};
  Expect(row, "the standard record", INVOKE(row, 5, gExportFile, ADDRESS(io), ADDRESS(standard), 24, 5), kSuccess);
  /* The record begins with the allocation size in 64 bits, so word 2 is the low half of the end of
     file: the 4 bytes written above. */
  Expect(row, "its end of file", standard[2], 4);
}

static void TestNtSetInformationFile(const ExportRow* row) {
  /* The position is a 64-bit number given as two words, low half first. It is read back with the
     same class, 14, because success alone would not show that it was stored. */
  uint32_t io[2] = {0, 0}, position[2] = {3, 0}, check[2] = {0, 0};
  Expect(row, "sets the position", INVOKE(row, 5, gExportFile, ADDRESS(io), ADDRESS(position), 8, 14), kSuccess);
  INVOKE(ROW(NtQueryInformationFile), 5, gExportFile, ADDRESS(io), ADDRESS(check), 8, 14);
  Expect(row, "the position set", check[0], 3);
}

static void TestNtQueryVolumeInformationFile(const ExportRow* row) {
  uint32_t io[2] = {0, 0}, device[2] = {0, 0};
  Expect(row, "the device record", INVOKE(row, 5, gExportFile, ADDRESS(io), ADDRESS(device), 8, 4), kSuccess);
  Expect(row, "a disk", device[0], 7);
}

static void TestNtQueryDirectoryFile(const ExportRow* row) {
  uint32_t io[2] = {0, 0}, record[32] = {0};
  /* The handle is valid but belongs to a file, and the export refuses it with the status for an
     invalid handle. */
  Expect(row,
         "a file is no folder to list",
         INVOKE(row, 10, gExportFile, 0, 0, 0, ADDRESS(io), ADDRESS(record), sizeof(record), 1, 0, 0),
         0xC0000008u);
}

static void TestNtQueryFullAttributesFile(const ExportRow* row) {
  CountedString name = Text(kExportFile);
  NameAttributes attributes = {0, ADDRESS(&name), 0};
  uint32_t record[14] = {0};
  Expect(row, "the file's record", INVOKE(row, 2, ADDRESS(&attributes), ADDRESS(record)), kSuccess);
  /* Four times and the allocation size, 8 bytes each, come first, so the end of file is at byte
     40, word 10. */
  Expect(row, "its size", record[10], 4);
}

static void TestNtDeviceIoControlFile(const ExportRow* row) {
  uint32_t io[2] = {0, 0}, geometry[6] = {0};
  Expect(row,
         "the disk's geometry",
         INVOKE(row, 10, gExportFile, 0, 0, 0, ADDRESS(io), 0x70000, 0, 0, ADDRESS(geometry), 24),
         kSuccess);
  Expect(row, "973 cylinders", geometry[0], 973);
}

static void TestNtFsControlFile(const ExportRow* row) {
  uint32_t io[2] = {1, 1};
  Expect(row, "returns success", INVOKE(row, 10, gExportFile, 0, 0, 0, ADDRESS(io), 0x90018, 0, 0, 0, 0), kSuccess);
}

static void TestNtOpenFile(const ExportRow* row) {
  CountedString name = Text(kExportFile);
  NameAttributes attributes = {0, ADDRESS(&name), 0};
  uint32_t io[2] = {0, 0}, handle = 0;
  /* A second handle to the file while gExportFile is still open. Both are closed below, before the
     later rows dismount the volume and remove the link. */
  Expect(row,
         "opens the file to read",
         INVOKE(row, 6, ADDRESS(&handle), 0x80000000u, ADDRESS(&attributes), ADDRESS(io), 1, 0),
         kSuccess);
  Expect(row, "tells it was opened", io[1], 1);
  CloseHandle(handle);
  CloseHandle(gExportFile);
}

static void TestNtOpenSymbolicLinkObject(const ExportRow* row) {
  CountedString name = Text(kExportLink);
  NameAttributes attributes = {0, ADDRESS(&name), 0};
  /* The handle is kept in gExportLink for the next row, which reads the link through it and closes
     it. */
  Expect(row, "opens the link", INVOKE(row, 2, ADDRESS(&gExportLink), ADDRESS(&attributes)), kSuccess);
}

static void TestNtQuerySymbolicLinkObject(const ExportRow* row) {
  char target[40] = {0};
  CountedString text = {0, sizeof(target), ADDRESS(target)};
  uint32_t length = 0;
  Expect(row, "reads the target", INVOKE(row, 3, gExportLink, ADDRESS(&text), ADDRESS(&length)), kSuccess);
  /* 28 is the length of the device path without a terminator, and both the string and the separate
     length must say so. */
  Expect(row, "the partition", length == 28 && text.length == 28 && Equal(target, kExportDevice, 28), 1);
  CloseHandle(gExportLink);
}

static void TestIoDismountVolumeByName(const ExportRow* row) {
  CountedString name = Text(kExportLink);
  Expect(row, "returns success", INVOKE(row, 1, ADDRESS(&name)), kSuccess);
}

static void TestIoDeleteSymbolicLink(const ExportRow* row) {
  CountedString link = Text(kExportLink);
  Expect(row, "returns success", INVOKE(row, 1, ADDRESS(&link)), kSuccess);
  uint32_t handle = 0;
  NameAttributes attributes = {0, ADDRESS(&link), 0};
  /* The name just deleted must no longer be found. 0xC0000034 is the status for that, the same one
     that TestRtlNtStatusToDosError turns into error 2. */
  Expect(row,
         "the link is gone",
         INVOKE(ROW(NtOpenSymbolicLinkObject), 2, ADDRESS(&handle), ADDRESS(&attributes)),
         0xC0000034u);
}

/* ---- The table, in the order the tests run ---- */

#define EXPORT_ROW(name, pops) \
  { kImport##name, kOrdinal##name, #name, "exports: " #name " keeps the convention", pops, Test##name }

/* The order is part of the tests. The rows of the DPC, timer and interrupt, of virtual memory, of
   the critical section, of RtlRaiseException and RtlUnwind, and of the files and links each use
   what the rows before them left. pops is 4 bytes for each stack argument, as 36 for the nine of
   NtCreateFile; it is 0 for DbgPrint, whose caller clears the stack, for the fastcall exports with
   their arguments in registers, and for variables. */
static const ExportRow kExportRows[] = {
    EXPORT_ROW(DbgPrint, 0),
    EXPORT_ROW(AvGetSavedDataAddress, 0),
    EXPORT_ROW(AvSendTVEncoderOption, 16),
    EXPORT_ROW(AvSetDisplayMode, 24),
    EXPORT_ROW(AvSetSavedDataAddress, 4),
    EXPORT_ROW(ExAllocatePool, 4),
    EXPORT_ROW(ExAllocatePoolWithTag, 8),
    EXPORT_ROW(ExEventObjectType, 0),
    EXPORT_ROW(ExFreePool, 4),
    EXPORT_ROW(ExQueryPoolBlockSize, 4),
    EXPORT_ROW(ExQueryNonVolatileSetting, 20),
    EXPORT_ROW(HalDiskCachePartitionCount, 0),
    EXPORT_ROW(HalGetInterruptVector, 8),
    EXPORT_ROW(HalReadWritePCISpace, 24),
    EXPORT_ROW(HalRegisterShutdownNotification, 8),
    EXPORT_ROW(IoCreateDevice, 24),
    EXPORT_ROW(IoInvalidDeviceRequest, 8),
    EXPORT_ROW(IoStartNextPacket, 4),
    EXPORT_ROW(IoStartPacket, 12),
    EXPORT_ROW(IofCompleteRequest, 0),
    EXPORT_ROW(KeInitializeDpc, 12),
    EXPORT_ROW(KeInsertQueueDpc, 12),
    EXPORT_ROW(KeRemoveQueueDpc, 4),
    EXPORT_ROW(KeInitializeTimerEx, 8),
    EXPORT_ROW(KeSetTimer, 16),
    EXPORT_ROW(KeCancelTimer, 4),
    EXPORT_ROW(KeInitializeInterrupt, 28),
    EXPORT_ROW(KeConnectInterrupt, 4),
    EXPORT_ROW(KeDisconnectInterrupt, 4),
    EXPORT_ROW(KeSynchronizeExecution, 12),
    EXPORT_ROW(KeDelayExecutionThread, 12),
    EXPORT_ROW(KeQueryInterruptTime, 0),
    EXPORT_ROW(KeQueryPerformanceCounter, 0),
    EXPORT_ROW(KeQueryPerformanceFrequency, 0),
    EXPORT_ROW(KeQuerySystemTime, 4),
    EXPORT_ROW(KeRaiseIrqlToDpcLevel, 0),
    EXPORT_ROW(KeRestoreFloatingPointState, 4),
    EXPORT_ROW(KeSaveFloatingPointState, 4),
    EXPORT_ROW(KeSetEvent, 12),
    EXPORT_ROW(KeStallExecutionProcessor, 4),
    EXPORT_ROW(KeTickCount, 0),
    EXPORT_ROW(KeWaitForSingleObject, 20),
    EXPORT_ROW(KfRaiseIrql, 0),
    EXPORT_ROW(KfLowerIrql, 0),
    EXPORT_ROW(LaunchDataPage, 0),
    EXPORT_ROW(MmAllocateContiguousMemory, 4),
    EXPORT_ROW(MmAllocateContiguousMemoryEx, 20),
    EXPORT_ROW(MmAllocateSystemMemory, 8),
    EXPORT_ROW(MmClaimGpuInstanceMemory, 8),
    EXPORT_ROW(MmFreeContiguousMemory, 4),
    EXPORT_ROW(MmFreeSystemMemory, 8),
    EXPORT_ROW(MmGetPhysicalAddress, 4),
    EXPORT_ROW(MmLockUnlockBufferPages, 12),
    EXPORT_ROW(MmLockUnlockPhysicalPage, 8),
    EXPORT_ROW(MmPersistContiguousMemory, 12),
    EXPORT_ROW(MmQueryAddressProtect, 4),
    EXPORT_ROW(MmQueryAllocationSize, 4),
    EXPORT_ROW(MmQueryStatistics, 4),
    EXPORT_ROW(MmSetAddressProtect, 12),
    EXPORT_ROW(NtAllocateVirtualMemory, 20),
    EXPORT_ROW(NtQueryVirtualMemory, 8),
    EXPORT_ROW(NtFreeVirtualMemory, 12),
    EXPORT_ROW(NtClose, 4),
    EXPORT_ROW(NtCreateEvent, 16),
    EXPORT_ROW(NtCreateMutant, 12),
    EXPORT_ROW(NtReleaseMutant, 8),
    EXPORT_ROW(NtResumeThread, 8),
    EXPORT_ROW(NtSetEvent, 8),
    EXPORT_ROW(NtWaitForSingleObject, 12),
    EXPORT_ROW(NtWaitForSingleObjectEx, 16),
    EXPORT_ROW(NtWaitForMultipleObjectsEx, 24),
    EXPORT_ROW(ObReferenceObjectByHandle, 12),
    EXPORT_ROW(ObfDereferenceObject, 0),
    EXPORT_ROW(PsCreateSystemThreadEx, 40),
    EXPORT_ROW(PsTerminateSystemThread, 4),
    EXPORT_ROW(RtlAnsiStringToUnicodeString, 12),
    EXPORT_ROW(RtlCompareMemoryUlong, 12),
    EXPORT_ROW(RtlInitializeCriticalSection, 4),
    EXPORT_ROW(RtlEnterCriticalSection, 4),
    EXPORT_ROW(RtlLeaveCriticalSection, 4),
    EXPORT_ROW(RtlEqualString, 12),
    EXPORT_ROW(RtlInitAnsiString, 8),
    EXPORT_ROW(RtlNtStatusToDosError, 4),
    EXPORT_ROW(RtlRaiseException, 4),
    EXPORT_ROW(RtlUnwind, 16),
    EXPORT_ROW(RtlTimeFieldsToTime, 8),
    EXPORT_ROW(RtlTimeToTimeFields, 8),
    EXPORT_ROW(RtlUnicodeStringToAnsiString, 12),
    EXPORT_ROW(XboxHardwareInfo, 0),
    EXPORT_ROW(XboxHDKey, 0),
    EXPORT_ROW(XboxSignatureKey, 0),
    EXPORT_ROW(XeLoadSection, 4),
    EXPORT_ROW(XeUnloadSection, 4),
    EXPORT_ROW(XcSHAInit, 4),
    EXPORT_ROW(XcSHAUpdate, 12),
    EXPORT_ROW(XcSHAFinal, 8),
    EXPORT_ROW(XboxAlternateSignatureKeys, 0),
    EXPORT_ROW(HalBootSMCVideoMode, 0),
    EXPORT_ROW(HalIsResetOrShutdownPending, 0),
    EXPORT_ROW(IoMarkIrpMustComplete, 4),
    EXPORT_ROW(IoCreateSymbolicLink, 8),
    EXPORT_ROW(NtCreateFile, 36),
    EXPORT_ROW(NtWriteFile, 32),
    EXPORT_ROW(NtReadFile, 32),
    EXPORT_ROW(NtFlushBuffersFile, 8),
    EXPORT_ROW(NtQueryInformationFile, 20),
    EXPORT_ROW(NtSetInformationFile, 20),
    EXPORT_ROW(NtQueryVolumeInformationFile, 20),
    EXPORT_ROW(NtQueryDirectoryFile, 40),
    EXPORT_ROW(NtQueryFullAttributesFile, 8),
    EXPORT_ROW(NtDeviceIoControlFile, 40),
    EXPORT_ROW(NtFsControlFile, 40),
    EXPORT_ROW(NtOpenFile, 24),
    EXPORT_ROW(NtOpenSymbolicLinkObject, 8),
    EXPORT_ROW(NtQuerySymbolicLinkObject, 12),
    EXPORT_ROW(IoDismountVolumeByName, 4),
    EXPORT_ROW(IoDeleteSymbolicLink, 4),
};

enum { kExportRowCount = sizeof(kExportRows) / sizeof(kExportRows[0]) };

/* A plain search, as the table is not sorted by slot. A slot without a row gives the first one,
   DbgPrint, and not null, so an export used through ROW must have its row in kExportRows;
   kEndingRows is not searched. */
static const ExportRow* RowOf(uint32_t slot) {
  for (uint32_t i = 0; i < kExportRowCount; i++) {
    if (kExportRows[i].slot == slot) return &kExportRows[i];
  }
  return &kExportRows[0];
}

/* The exports that end the run, each in its own image. */
static const ExportRow kEndingRows[] = {
    {kImportHalReturnToFirmware,
     kOrdinalHalReturnToFirmware,
     "HalReturnToFirmware",
     "exports: HalReturnToFirmware keeps the convention",
     4,
     0},
    {kImportHalInitiateShutdown,
     kOrdinalHalInitiateShutdown,
     "HalInitiateShutdown",
     "exports: HalInitiateShutdown keeps the convention",
     0,
     0},
    {kImportKeBugCheck, kOrdinalKeBugCheck, "KeBugCheck", "exports: KeBugCheck keeps the convention", 4, 0},
};

static void EndTheRun(const ExportRow* row, uint32_t argument) {
  /* Written before the call, because an export that does its work gives no chance to write
     afterwards. The name goes in before the state that announces it. */
  gTitleBlock.lastCall = ADDRESS(row->name);
  gTitleBlock.state = KW_TITLE_LAST_CALL;
  /* The number of arguments follows from the stack bytes: 4 give one argument, and 0 give none, in
     which case argument is not counted. */
  INVOKE(row, row->pops / 4, argument);
  /* Reached only if the export came back, which is itself the failure, so the verdict is a fixed
     0. */
  Report(row, "ends the run", 0, 0, 0);
}

/* Runs what belongs to the scenario given and returns without doing anything for other numbers. */
void RunKernelExportScenario(uint32_t scenario) {
  switch (scenario) {
    case KW_SCENARIO_KERNEL_EXPORTS:
      /* Each test gets its own row, which is how it learns the slot, the name and the stack bytes
         of its export. */
      for (uint32_t i = 0; i < kExportRowCount; i++) kExportRows[i].test(&kExportRows[i]);
      /* The totals cover the findings of Report. DbgPrint breaking its convention while printing a
         finding is not among them; like the result of this call, it goes only to the title block's
         own count. */
      Call("exports: DbgPrint keeps the convention",
           Thunk(kImportDbgPrint),
           0,
           0,
           3,
           ADDRESS("exports: %u checks, %u failed\n"),
           gChecks,
           gFailed);
      break;
    /* The indices here and in the next two cases follow the order of kEndingRows, so the two have
       to be changed together. */
    case KW_SCENARIO_RETURN_TO_FIRMWARE: EndTheRun(&kEndingRows[0], 2); break;
    case KW_SCENARIO_SHUTDOWN: EndTheRun(&kEndingRows[1], 0); break;
    case KW_SCENARIO_BUG_CHECK: EndTheRun(&kEndingRows[2], KW_BUG_CHECK_CODE); break;
    default: break;
  }
}
