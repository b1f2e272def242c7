// The status-to-error table, and under Wine the same statuses against the system's own
// RtlNtStatusToDosError.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "kernel/nt_status_table.h"

// Checks NtStatusToDosError in two ways: against fixed pairs on every platform, and on Windows
// against the answers of ntdll for each status in this list. The list holds only inputs, since the
// expected errors come from the system at run time.
static const uint32_t kMapped[] = {0,
                                   0x80000005,
                                   0x80000006,
                                   0xC0000008,
                                   0xC000000D,
                                   0xC000000F,
                                   0xC0000034,
                                   0xC0000011,
                                   0xC0000017,
                                   0xC0000022,
                                   0xC00000BA,
                                   0xC0000023,
                                   0xC0000035,
                                   0xC000003A,
                                   0xC000007F,
                                   0xC0000103,
                                   0xC0000185,
                                   258,
                                   259};

TEST(NtStatusTable, MapsTheGamesStatuses) {
  struct Case {
    uint32_t status;
    uint32_t error;
  } cases[] = {
      {0xC0000034, 2},
      {0xC000000F, 2},
      {0x80000005, 234},
      {0xC0000023, 122},
      {258, 1460},
      {259, 997},
      {0, 0},
      {0x12345678, 317},
      {0xC0000001, 317},
      {1, 317},
  };
  // The last three rows share 317, the answer for a status that has no entry of its own.
  for (const Case& item : cases) EXPECT_EQ(NtStatusToDosError(item.status), item.error) << std::hex << item.status;
}

TEST(NtStatusTable, AgreesWithTheSystemsOwnTable) {
#if !defined(_WIN32)
  GTEST_SKIP() << "the system's table is asked under Wine";
#else
  // The calling convention must match the export's: on 32-bit x86 a WINAPI function removes its
  // own arguments from the stack.
  typedef ULONG(WINAPI * StatusToError)(LONG);
  StatusToError system = (StatusToError)(void*)GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlNtStatusToDosError");
  ASSERT_NE(system, nullptr);
  for (uint32_t status : kMapped) {
    // The cast changes only the sign, not the bits: 0xC0000034 arrives as a negative LONG with the
    // same 32-bit pattern.
    EXPECT_EQ(NtStatusToDosError(status), system((LONG)status)) << std::hex << status;
  }
  // A status outside the list compares the fallback answer as well.
  EXPECT_EQ(NtStatusToDosError(0x12345678), system(0x12345678));
#endif
}
