// The export table and the memory exports in the test program itself: the table's order, the game's
// virtual memory requests against the system's own view of the range, and the recorded blocks in the
// memory report.
#include <gtest/gtest.h>

#include <windows.h>

#include <regex>
#include <string>
#include <vector>

#include "kernel/kernel_exports.h"
#include "kernel/kernel_memory.h"
#include "kernel/nt_status.h"
#include "kernel_test_support.h"

TEST(KernelExportTable, HoldsOneRowPerOrdinalInOrder) {
  uint32_t count = 0;
  const KernelExportRow* rows = KernelExportRows(&count);
  ASSERT_EQ(count, 120u);  // 111 functions and 9 variables
  for (uint32_t i = 0; i < count; i++) {
    SCOPED_TRACE(rows[i].ordinal);
    if (i > 0) EXPECT_GT(rows[i].ordinal, rows[i - 1].ordinal);
    ASSERT_NE(rows[i].name, nullptr);
    EXPECT_NE(rows[i].target, nullptr);
    EXPECT_EQ(FindKernelExport(rows[i].ordinal), &rows[i]);
  }
  EXPECT_EQ(FindKernelExport(7), nullptr);
  EXPECT_EQ(FindKernelExport(0), nullptr);
}

// A free 64 KB unit with a free one after it, above 16 MB (the host's own pages fill from below).
static uint32_t FreeUnit() {
  for (uint32_t unit = 0x1000000; unit < 0x70000000; unit += 0x10000) {
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery((void*)(uintptr_t)unit, &info, sizeof(info)) == 0) continue;
    if (info.State == MEM_FREE && (uint32_t)(uintptr_t)info.BaseAddress + info.RegionSize >= unit + 0x20000)
      return unit;
  }
  return 0;
}

static DWORD StateAt(uint32_t address) {
  MEMORY_BASIC_INFORMATION info{};
  VirtualQuery((void*)(uintptr_t)address, &info, sizeof(info));
  return info.State;
}

// As a base of 0x1234567 reserves 0x1230000 with 0x10000 bytes, wherever the test finds room.
TEST(KernelMemory, AReservationStartsOnItsBases64KbUnit) {
  KernelReady();
  uint32_t unit = FreeUnit();
  ASSERT_NE(unit, 0u);
  uint32_t base = unit + 0x4567, size = 0x100;
  ASSERT_EQ(NtAllocateVirtualMemory(&base, 0, &size, 0x2000, 4), kStatusSuccess);
  EXPECT_EQ(base, unit);
  EXPECT_EQ(size, 0x10000u);
  EXPECT_EQ(StateAt(unit), (DWORD)MEM_RESERVE);
  EXPECT_EQ(StateAt(unit + 0x10000), (DWORD)MEM_FREE);

  // The same range again: the system refuses it, and the game is told so.
  uint32_t again = unit + 0x8000, againSize = 0x10;
  size_t mark = LogMark();
  EXPECT_EQ(NtAllocateVirtualMemory(&again, 0, &againSize, 0x2000, 4), kStatusConflictingAddresses);
  char line[96];
  snprintf(line, sizeof(line), "WARN NtAllocateVirtualMemory: reserve %08x+10000 failed\n", unit);
  EXPECT_NE(LogSince(mark).find(line), std::string::npos) << LogSince(mark);

  // Pages are committed inside it; outside any reservation a commit fails with no memory.
  uint32_t page = unit + 0x4567, pageSize = 0x10;
  EXPECT_EQ(NtAllocateVirtualMemory(&page, 0, &pageSize, 0x1000, 4), kStatusSuccess);
  EXPECT_EQ(page, unit + 0x4000);
  EXPECT_EQ(StateAt(unit + 0x4000), (DWORD)MEM_COMMIT);
  *(volatile uint32_t*)(uintptr_t)(unit + 0x4567) = 1;
  uint32_t outside = unit + 0x10000, outsideSize = 0x10;
  mark = LogMark();
  EXPECT_EQ(NtAllocateVirtualMemory(&outside, 0, &outsideSize, 0x1000, 4), 0xC0000017u);
  snprintf(line, sizeof(line), "WARN commit %08x+1000 failed\n", unit + 0x10000);
  EXPECT_NE(LogSince(mark).find(line), std::string::npos) << LogSince(mark);

  uint32_t decommit = unit + 0x4000, decommitSize = 0x1000;
  EXPECT_EQ(NtFreeVirtualMemory(&decommit, &decommitSize, 0x4000), kStatusSuccess);
  EXPECT_EQ(StateAt(unit + 0x4000), (DWORD)MEM_RESERVE);
  uint32_t release = unit, released = 0;
  EXPECT_EQ(NtFreeVirtualMemory(&release, &released, 0x8000), kStatusSuccess);
  EXPECT_EQ(released, 0x10000u);
  EXPECT_EQ(StateAt(unit), (DWORD)MEM_FREE);
}

// A reservation the region table has no room for is given back and refused, never handed out
// unrecorded (the game could then not release it).
TEST(KernelMemory, AFullRegionTableRefusesTheReservationAndGivesItBack) {
  KernelReady();
  std::vector<uint32_t> held;
  uint32_t refused = 0;
  size_t mark = LogMark();
  for (uint32_t i = 0; i < 1024; i++) {
    uint32_t base = 0, size = 0x10000;
    uint32_t status = NtAllocateVirtualMemory(&base, 0, &size, 0x2000, 4);
    if (status == kStatusSuccess) {
      held.push_back(base);
    } else {
      EXPECT_EQ(status, 0xC0000017u);
      refused++;
    }
  }
  uint32_t unit = FreeUnit();
  ASSERT_NE(unit, 0u);
  uint32_t base = unit, size = 0x10000;
  EXPECT_EQ(NtAllocateVirtualMemory(&base, 0, &size, 0x3000, 4), 0xC0000017u);
  EXPECT_EQ(StateAt(unit), (DWORD)MEM_FREE) << "the reservation is given back";
  std::string log = LogSince(mark);
  char line[96];
  snprintf(line, sizeof(line), "WARN NtAllocateVirtualMemory: no room to record %08x+10000; given back\n", unit);
  EXPECT_TRUE(refused >= 5 || log.find(line) != std::string::npos) << log;

  for (uint32_t held_base : held) {
    uint32_t release = held_base, released = 0;
    EXPECT_EQ(NtFreeVirtualMemory(&release, &released, 0x8000), kStatusSuccess);
  }
  // With room again the same request is recorded, and so can be released.
  base = unit;
  size = 0x10000;
  ASSERT_EQ(NtAllocateVirtualMemory(&base, 0, &size, 0x3000, 4), kStatusSuccess);
  uint32_t released = 0;
  EXPECT_EQ(NtFreeVirtualMemory(&base, &released, 0x8000), kStatusSuccess);
  EXPECT_EQ(StateAt(unit), (DWORD)MEM_FREE);
}

// A decommit the system refuses is reported, and the pages keep what they had: no quiet no-access.
TEST(KernelMemory, AFailedDecommitIsReported) {
  KernelReady();
  struct Case {
    const char* what;
    uint32_t base;
    uint32_t size;
  };
  // A view of a mapping cannot be decommitted; neither can pages never reserved.
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0x10000, nullptr);
  ASSERT_NE(mapping, nullptr);
  uint8_t* view = (uint8_t*)MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0x10000);
  ASSERT_NE(view, nullptr);
  view[0] = 7;
  uint32_t unit = FreeUnit();
  ASSERT_NE(unit, 0u);
  const Case cases[] = {
      {"a mapped view", (uint32_t)(uintptr_t)view, 0x1000},
      {"pages never reserved", unit + 0x2000, 0x1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint32_t base = c.base, size = c.size;
    size_t mark = LogMark();
    uint32_t status = NtFreeVirtualMemory(&base, &size, 0x4000);
    EXPECT_NE(status, kStatusSuccess);
    EXPECT_EQ(status & 0xC0000000u, 0xC0000000u) << std::hex << status;
    char line[96];
    snprintf(line, sizeof(line), "WARN NtFreeVirtualMemory: decommit %08x+1000 failed", c.base);
    EXPECT_NE(LogSince(mark).find(line), std::string::npos) << LogSince(mark);
  }
  MEMORY_BASIC_INFORMATION info{};
  VirtualQuery(view, &info, sizeof(info));
  EXPECT_EQ(info.Protect, (DWORD)PAGE_READWRITE) << "the view keeps its access";
  EXPECT_EQ(view[0], 7);
  EXPECT_EQ(StateAt(unit + 0x2000), (DWORD)MEM_FREE);
  UnmapViewOfFile(view);
  CloseHandle(mapping);

  // Beyond 4 GB there is no range at all.
  uint32_t past = 0xFFFFF000, pastSize = 0x2000;
  EXPECT_EQ(NtFreeVirtualMemory(&past, &pastSize, 0x4000), kStatusInvalidParameter);
}

TEST(KernelMemory, RecordedBlocksCountInTheMemoryReport) {
  KernelReady();
  uint32_t before = ContiguousMemoryTotalKb();
  void* contiguous = MmAllocateContiguousMemory(3 * 1024 * 1024);
  void* pool = ExAllocatePool(100);
  void* aligned = MmAllocateContiguousMemoryEx(0x3000, 0, 0xFFFFFFFF, 0x40000, 4);
  ASSERT_NE(contiguous, nullptr);
  ASSERT_NE(pool, nullptr);
  ASSERT_NE(aligned, nullptr);
  EXPECT_EQ(ContiguousMemoryTotalKb() - before, 3u * 1024 + 4 + (0x3000 + 0x40000) / 1024);

  size_t mark = LogMark();
  LogMemoryReport("test");
  std::smatch game;
  std::string report = LogSince(mark);
  ASSERT_TRUE(std::regex_search(report, game, std::regex(R"(the Xbox game's (\d+) MB)"))) << report;
  EXPECT_EQ(std::stoul(game[1]), (unsigned long)ContiguousMemoryTotalKb() / 1024);

  MmFreeContiguousMemory(contiguous);
  ExFreePool(pool);
  MmFreeContiguousMemory(aligned);
  EXPECT_EQ(ContiguousMemoryTotalKb(), before);
}
