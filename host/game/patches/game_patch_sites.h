// Checks and changes of single patch sites on the game's image, each on a bounded view of it: a site
// outside the view never matches, and nothing is written unless its check passed.
#pragma once

#include <stdint.h>

#include "game_patch_tables.h"

// Guest addresses base .. base + size, held at bytes.
struct GuestImage {
  uint8_t* bytes;
  uint32_t base;
  uint32_t size;
};

// The bytes at address, or null when address .. address + length is not all inside the view.
uint8_t* GuestImageAt(const GuestImage& image, uint32_t address, uint32_t length);

// The byte before the operand is one of the instructions that carry a text pointer there, and the
// operand is the row's old pointer.
bool TextPointerSiteMatches(const GuestImage& image, const TextPointerRow& row);
bool PatchTextPointer(const GuestImage& image, const TextPointerRow& row, uint32_t newPointer);

bool SiteHolds(const GuestImage& image, uint32_t address, const void* expected, uint32_t length);
bool PatchBytes(const GuestImage& image, uint32_t address, const void* expected, const void* replacement,
                uint32_t length);

// E8 and a call of stub, then 0x90 up to the row's length.
bool PatchCallInsert(const GuestImage& image, const CallInsertRow& row, uint32_t stub);
// The call at site keeps its opcode and reaches stub instead of target.
bool CallReaches(const GuestImage& image, uint32_t site, uint32_t target);
bool PatchCallRedirect(const GuestImage& image, const CallRedirectRow& row, uint32_t stub);

bool PushesFloat(const GuestImage& image, const PushFloatRow& row);
bool ReplacePushedFloat(const GuestImage& image, const PushFloatRow& row, float value);
bool ScalePushedFloat(const GuestImage& image, const PushFloatRow& row, float factor);
// The float at kCameraFarPlane and the load of it at kCameraFarPlaneLoad.
bool ScaleCameraFarPlane(const GuestImage& image, float factor);

// The game's high-score defaults (the function at 0x14c40): the stores of made-up entries in
// 0x14c72 .. 0x14d3b and the register stores among them.
inline constexpr uint32_t kHighScoreFunction = 0x14c40;
inline constexpr uint32_t kHighScoreStretchStart = 0x14c72;
inline constexpr uint32_t kHighScoreStretchEnd = 0x14d3c;
inline constexpr uint32_t kHighScoreStoreCount = 18;
// How many stores of an immediate into the record the stretch holds; the address of each immediate
// goes to immediates (at most capacity of them).
uint32_t CountHighScoreStores(const GuestImage& image, uint32_t* immediates, uint32_t capacity);
// Zeroes the made-up entries when exactly 18 stores and the register stores are there; else nothing
// changes. The count found goes to storeCount.
bool PatchHighScoreDefaults(const GuestImage& image, uint32_t* storeCount);

// Both slots hold the row's functions; found gets the two words read (0 when outside the view).
bool CameraVtableMatches(const GuestImage& image, const CameraVtableRow& row, uint32_t found[2]);
