// The Xbox's own additions to the kernel: the image's sections and SHA-1. stdcall.
#pragma once

#include <stdint.h>

#include "platform.h"

// The game's section header; only the reference count is used.
struct XbeSectionHeader {
  uint32_t flags;
  uint32_t virtualAddress;
  uint32_t virtualSize;
  uint32_t rawOffset;
  uint32_t rawSize;
  uint32_t nameAddress;
  uint32_t referenceCount;
};
static_assert(sizeof(XbeSectionHeader) == 28);

// The image is always mapped whole: loading and unloading only count.
uint32_t KW_STDCALL XeLoadSection(XbeSectionHeader* section);
uint32_t KW_STDCALL XeUnloadSection(XbeSectionHeader* section);

// The context is the game's own record of 116 bytes.
void KW_STDCALL XcSHAInit(uint8_t* context);
void KW_STDCALL XcSHAUpdate(uint8_t* context, const uint8_t* data, uint32_t length);
void KW_STDCALL XcSHAFinal(uint8_t* context, uint8_t* digest);
