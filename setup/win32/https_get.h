// The setup's HTTPS client over WinHTTP: one GET of an "https://" address into memory.
#pragma once

#include <stdint.h>

// The data is NUL-terminated after a successful download (capacity holds length + 1 at least).
struct DownloadBuffer {
  uint8_t* data;
  uint64_t length;
  uint64_t capacity;
};

// Status 200 only; a given Content-Length must match what arrived; a read ends early (failing) when
// the task's stopped flag is set. With progress, each piece sets the task's fraction and repaints.
// On failure the buffer is empty.
bool HttpsGet(const char* url, DownloadBuffer* buffer, bool reportProgress);
void FreeDownload(DownloadBuffer* buffer);
