// The installer build: a copy of the setup with the program appended as a ZIP payload. The payload is
// the setup's own file mapped read-only, kept for the life of the process; the program copy extracts
// from it.
#pragma once

#include <stdint.h>

#include "setup_strings.h"

struct InstallerPayload {
  const uint8_t* view;  // null when the setup is no installer build
  uint64_t size;
};
extern InstallerPayload gInstallerPayload;

// Larger than 4096 bytes, a ZIP archive with at least one entry, and one entry named exactly
// "Kerbwick.exe" (the host at the top, not in a folder).
bool IsInstallerImage(const uint8_t* image, uint64_t size);

// Maps the own file and keeps it as gInstallerPayload when it is an installer build; false, with the
// file closed again and nothing kept, otherwise.
bool OpenInstallerPayload(const WideChar* ownPath);
