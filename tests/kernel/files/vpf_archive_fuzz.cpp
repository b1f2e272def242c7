// libFuzzer's entry for the archive reader and patcher (scripts/fuzz.sh builds it with clang).
#include "vpf_archive_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzVpfArchive(data, size); }
