// libFuzzer's entries for the picture reader, the host font's parser and the pack reader; scripts/
// fuzz.sh builds one program per entry, choosing it with KW_FUZZ_ENTRY.
#include "picture_fuzz_entry.h"
#include "test_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int result = KW_FUZZ_ENTRY(data, size);
  // Lines kept from one input to the next would look to libFuzzer like a leak in every run.
  TakeTestLog();
  return result;
}
