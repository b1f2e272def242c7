// libFuzzer's entry for the ZIP reader (scripts/fuzz.sh builds it with clang).
#include "zip_reader_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzZipArchive(data, size); }
