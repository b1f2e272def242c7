// Where the Python environment comes from: the hosts of the language's download site and of the
// package index, and the trusted digest of the Python archive. Build settings, never read at run time:
// each program that links the Python environment compiles download_sites.cpp with its own values.
#pragma once

#include <stdint.h>

#include "python/sha256.h"

struct DownloadSites {
  const char* pythonHost;
  const char* packageHost;
  uint8_t pythonSha256[kSha256Bytes];
};
extern const DownloadSites kDownloadSites;
