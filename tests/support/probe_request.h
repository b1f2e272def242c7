// The requests a test script drops beside a probe as request.txt: one line "N WORD [ARGUMENT]", taken
// whole (the script writes it elsewhere and renames it in) and removed once read.
#pragma once

#include "runtime/platform.h"

#include <stdint.h>

struct ProbeRequest {
  char text[256];
  char* words[3];  // N, WORD and ARGUMENT; null past count
  uint32_t count;
};

// Reads, removes and splits the request file; false when there is none.
inline bool TakeProbeRequest(const char* path, ProbeRequest* request) {
  HostFile* file = nullptr;
  if (FileOpen(path, kFileAccessRead, kFileOpenExisting, &file) != kFileOk) return false;
  uint32_t read = 0;
  FileReadAt(file, request->text, sizeof(request->text) - 1, 0, &read);
  FileClose(file);
  DeletePath(path);
  request->text[read] = 0;
  request->words[0] = request->words[1] = request->words[2] = nullptr;
  request->count = 0;
  for (char* c = request->text; *c != 0 && request->count < 3;) {
    while (*c == ' ' || *c == '\r' || *c == '\n') *c++ = 0;
    if (*c == 0) break;
    request->words[request->count++] = c;
    while (*c != 0 && *c != ' ' && *c != '\r' && *c != '\n') c++;
  }
  return true;
}
