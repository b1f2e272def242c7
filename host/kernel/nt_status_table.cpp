#include "nt_status_table.h"

struct StatusErrorRow {
  uint32_t status;
  uint32_t error;
};

static constexpr StatusErrorRow kStatusErrorRows[] = {
    {0x00000000, 0},     // success
    {0x80000005, 234},   // buffer overflow: more data
    {0x80000006, 18},    // no more files
    {0xC0000008, 6},     // invalid handle
    {0xC000000D, 87},    // invalid parameter
    {0xC000000F, 2},     // no such file
    {0xC0000034, 2},     // object name not found
    {0xC0000011, 38},    // end of file
    {0xC0000017, 8},     // no memory
    {0xC0000022, 5},     // access denied
    {0xC00000BA, 5},     // file is a directory
    {0xC0000023, 122},   // buffer too small
    {0xC0000035, 183},   // object name collision
    {0xC000003A, 3},     // object path not found
    {0xC000007F, 112},   // disk full
    {0xC0000103, 267},   // not a directory
    {0xC0000185, 1117},  // device I/O error
    {0x00000102, 1460},  // timeout
    {0x00000103, 997},   // pending
};

enum : uint32_t { kErrorNoMapping = 317 };

uint32_t NtStatusToDosError(uint32_t status) {
  for (const StatusErrorRow& row : kStatusErrorRows) {
    if (row.status == status) return row.error;
  }
  return kErrorNoMapping;
}
