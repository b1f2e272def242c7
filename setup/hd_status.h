// hd_status.txt in "Game Data\PC\textures" under the working folder: the HD-texture job's progress,
// written by the setup and its script, read by the host.
#pragma once

#include <stddef.h>

constexpr size_t kHdStatusReadBytes = 4095;

// Rewrites the file with the given state and note and the setup's process id, keeping the job's own lines.
void WriteHdStatus(const char* state, const char* note);
// Reads at most kHdStatusReadBytes bytes into buffer (kHdStatusReadBytes + 1 long), NUL-ended.
bool ReadHdStatus(char* buffer);
