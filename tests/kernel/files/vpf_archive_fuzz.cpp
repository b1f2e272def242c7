// libFuzzer's entry for the archive reader and patcher (scripts/fuzz.sh builds it with clang).
#include "test_platform.h"
#include "vpf_archive_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int result = FuzzVpfArchive(data, size);
  // Lines kept from one input to the next would look to libFuzzer like a leak in every run.
  TakeTestLog();
  return result;
}
