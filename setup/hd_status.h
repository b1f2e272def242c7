// hd_status.txt in "Game Data\PC\textures" under the working folder: the HD-texture job's progress,
// written by the setup and its script, read by the host. Its readers take the first
// kHdStatusReadBytes bytes, so a rewrite keeps the whole text within them, the setup's three lines
// last.
#pragma once

#include <stddef.h>
#include <stdint.h>

constexpr size_t kHdStatusReadBytes = 4095;

// Rewrites the file with the given state and note and the setup's process id, keeping the job's own lines.
void WriteHdStatus(const char* state, const char* note);
// Reads at most kHdStatusReadBytes bytes into buffer (kHdStatusReadBytes + 1 long), NUL-ended.
bool ReadHdStatus(char* buffer);

// The rewritten text, at most kHdStatusReadBytes bytes, into text (kHdStatusReadBytes + 1 long,
// NUL-ended); returns its length. The old text is the file's first oldLength bytes (up to a NUL);
// oldCut says the file went on beyond them, so its last line is a piece and is dropped. Every other
// line but state, note and pid is kept in order, ended by its line feed, while the whole text still
// fits; then "state=", "note=" (line feeds in the note become spaces) and "pid=" lines.
size_t ComposeHdStatus(const char* old, size_t oldLength, bool oldCut, const char* state, const char* note,
                       uint32_t processId, char* text);
