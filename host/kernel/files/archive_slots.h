// The game's archives served from memory with patched inner files: four slots, each kept for the
// rest of the run once its archive was asked for.
#pragma once

#include <stdint.h>

#include "page_patches.h"

// The patched copy of the archive at hostPath, or null (not named by the rows, no slot left, or a
// file that is not an archive). A slot loaded before answers again, also when its load failed.
const uint8_t* LoadPatchedArchive(const char* hostPath, const char* ntPath, uint32_t* size);
// The same against other rows than the page-patch table.
const uint8_t* LoadPatchedArchiveWithRows(const char* hostPath, const char* ntPath, uint32_t* size,
                                          const PagePatch* rows);
