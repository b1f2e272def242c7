/*
 * Traces calls to game functions by moving their first instructions into a trampoline and jumping
 * there. Each hook owns one page holding the trampoline, its TraceRecord and a copy of the name.
 * The trampoline calls TraceHandler with the record, ecx and a pointer to the arguments, then runs
 * the moved instructions and resumes the function. The name is more than a label: TraceHandler
 * chooses what to log by it.
 */
#include "trace_hooks.h"

#include "game/game_addresses.h"
#include "guest_code.h"
#include "guest_patching.h"
#include "runtime/crash_walk.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"
#include "trace_file.h"
#include "xbe_loader.h"

enum : uint32_t {
  kTraceRecordOffset = 0x800,
  kTraceNameOffset = 0x840,
  kTraceMaxMovedBytes = 32,
  kTraceStackWords = 400,
  kTraceCallersLogged = 8,
};
// The longest trampoline is 26 + 32 = 58 bytes, far below the record at 0x800; the record has 64
// bytes before the name.
static_assert((uint32_t)kTraceTrampolineFixedBytes + kTraceMaxMovedBytes <= kTraceRecordOffset,
              "trampoline and record");
static_assert(kTraceRecordOffset + sizeof(TraceRecord) <= kTraceNameOffset, "record and name");

int InstallTraceHook(uint32_t address, uint32_t count, const char* name) {
  uint32_t imageEnd = gXbeImage.imageBase + gXbeImage.mappedSize;
  // The jump needs five bytes, and count must end on an instruction boundary, which is not checked
  // here. Subtracting from imageEnd, once address is known not to exceed it, avoids an overflow in
  // address + count.
  if (count < 5 || count > kTraceMaxMovedBytes || address < kGameCodeFirst || address > imageEnd ||
      imageEnd - address < count) {
    LogMessage(kLogWarning, "trace hook %s at %08x (%u bytes) refused", name, address, count);
    return 0;
  }
  uint8_t* page = AllocateCodePage();
  if (page == nullptr) return 0;
  char* nameCopy = (char*)page + kTraceNameOffset;
  StrCopyBounded(nameCopy, name, 4096 - kTraceNameOffset);
  // The page arrives zeroed, so the call counter and last-seen flags start at 0 without being set.
  TraceRecord* record = (TraceRecord*)(page + kTraceRecordOffset);
  record->name = nameCopy;
  EncodeTraceTrampoline(page,
                        (uint32_t)(uintptr_t)page,
                        (uint32_t)(uintptr_t)record,
                        (uint32_t)(uintptr_t)&TraceHandler,
                        (const uint8_t*)(uintptr_t)address,
                        count,
                        address + count);
  // Must follow the encoding, which copies the original bytes that this jump overwrites.
  WriteJump(address, (uint32_t)(uintptr_t)page);
  return 1;
}

static void LogGameCallers(const uint32_t* returnAddress) {
  uint32_t top = CurrentStackTop();
  uint32_t at = (uint32_t)(uintptr_t)returnAddress;
  // A return address 800 bytes below the stack top gives 200 words. The bound keeps the scan
  // inside the stack.
  uint32_t words = top > at ? (top - at) / 4 : 0;
  if (words > kTraceStackWords) words = kTraceStackWords;
  CrashCaller callers[kCrashCallersMax];
  uint32_t found = FindGameCallers(returnAddress, words, ReadProcessByte, callers);
  for (uint32_t i = 0; i < found && i < kTraceCallersLogged; i++) {
    LogMessage(kLogInfo, "    from %08x", callers[i].callSite);
  }
}

extern "C" void TraceHandler(TraceRecord* record, uint32_t ecx, const uint32_t* arguments) {
  uint32_t call = record->calls.fetch_add(1) + 1;
  const char* name = record->name;
  if (StrCompare(name, "LoadManager::Update") == 0) {
    const uint8_t* manager = (const uint8_t*)(uintptr_t)ecx;
    uint8_t active = manager[0x10];
    uint8_t flag19 = manager[0x19];
    uint8_t lastActive = record->lastActive.exchange(active, std::memory_order_relaxed);
    uint8_t lastFlag19 = record->lastFlag19.exchange(flag19, std::memory_order_relaxed);
    // Logs on a change of either flag, and otherwise on calls 1, 61, 121 and so on.
    if (active != lastActive || flag19 != lastFlag19 || call % 60 == 1) {
      uint32_t timer;
      uint32_t mode;
      MemCopy(&timer, manager + 0x14, 4);
      MemCopy(&mode, manager + 0x1C, 4);
      LogMessage(kLogInfo,
                 "trace LoadManager::Update #%u timer=%u mode=%u active=%u flag19=%u",
                 call,
                 timer,
                 mode,
                 active,
                 flag19);
    }
  } else if (name[0] == '@') {
    // A leading @ marks a busy function: only calls 1 to 3, 100 and 1000 are logged, without
    // callers.
    if (call <= 3 || call == 100 || call == 1000) {
      LogMessage(kLogInfo,
                 "trace %s call #%u (ecx=%08x, %08x, %08x, %08x)",
                 name + 1,
                 call,
                 ecx,
                 arguments[0],
                 arguments[1],
                 arguments[2]);
    }
  } else if (call <= 400 && (StrCompare(name, "LoadManager::HandleEvent") != 0 || arguments[4] == 0x2000)) {
    LogMessage(kLogInfo,
               "trace %s(ecx=%08x, %08x, %08x, %08x, %08x, %08x)",
               name,
               ecx,
               arguments[0],
               arguments[1],
               arguments[2],
               arguments[3],
               arguments[4]);
    // The word just below the first argument is the return address, where the scan for callers
    // starts.
    LogGameCallers(arguments - 1);
  }
}

void InstallTraceHooksFromFile(const char* path) {
  static char text[65536];
  uint32_t length = 0;
  HostFile* file = nullptr;
  // A file that can't be opened leaves length at 0, so no hook is installed and the closing
  // message reports 0.
  if (FileOpen(path, kFileAccessRead, kFileOpenExisting, &file) == kFileOk) {
    FileReadAt(file, text, sizeof(text) - 1, 0, &length);
    FileClose(file);
  }
  int installed = 0;
  for (uint32_t start = 0; start < length;) {
    uint32_t end = start;
    while (end < length && text[end] != '\n') end++;
    TraceLine line;
    // Lines that don't parse, such as remarks or empty ones, are passed over silently.
    if (ParseTraceLine(text + start, end - start, &line) && line.address != 0 && line.count > 4) {
      installed += InstallTraceHook(line.address, line.count, line.name);
    }
    start = end + 1;
  }
  LogMessage(kLogInfo, "tracing %d functions from %s", installed, path);
}

// TraceHandler compares two of these names exactly, so changing one here would lose its special
// logging. The numbers are the bytes moved from each function's start.
void InstallStateTraceHooks() {
  InstallTraceHook(GAME_SET_STATE, 5, "Game::SetState");
  InstallTraceHook(GAME_LOAD_MANAGER_HANDLE_EVENT, 9, "LoadManager::HandleEvent");
  InstallTraceHook(GAME_LOAD_MANAGER_UPDATE, 6, "LoadManager::Update");
}
