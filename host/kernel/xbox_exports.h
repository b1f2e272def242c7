// The Xbox's own additions to the kernel: the image's sections and SHA-1. stdcall.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "kernel/image/xbe_format.h"
#include "runtime/platform.h"

// A section header in the game's image: the fields the loader read, then the reference count.
struct XbeSectionHeader {
  XbeSection section;
  uint32_t referenceCount;
};
static_assert(offsetof(XbeSectionHeader, referenceCount) == 24);

// The image is always mapped whole: loading and unloading only count.
uint32_t KW_STDCALL XeLoadSection(XbeSectionHeader* section);
uint32_t KW_STDCALL XeUnloadSection(XbeSectionHeader* section);

// The context is the game's own record of 116 bytes.
void KW_STDCALL XcSHAInit(uint8_t* context);
void KW_STDCALL XcSHAUpdate(uint8_t* context, const uint8_t* data, uint32_t length);
void KW_STDCALL XcSHAFinal(uint8_t* context, uint8_t* digest);
