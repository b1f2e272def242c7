// Filled by the HD-texture job files' issue: until then nothing is written and nothing reads as a
// status, so the HD job's failures end with exit code 1 and no status file.
#include "hd_status.h"

void WriteHdStatus(const char* state, const char* note) {}

bool ReadHdStatus(char* buffer) {
  buffer[0] = 0;
  return false;
}
