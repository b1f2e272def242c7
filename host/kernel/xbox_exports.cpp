/*
 * Counts section loads in the game's own header and passes its SHA-1 calls on, working in its
 * context buffer.
 */
#include "xbox_exports.h"

#include "nt_status.h"
#include "sha1.h"

uint32_t KW_STDCALL XeLoadSection(XbeSectionHeader* section) {
  section->referenceCount++;
  return kStatusSuccess;
}

uint32_t KW_STDCALL XeUnloadSection(XbeSectionHeader* section) {
  // A count of 0 stays at 0; taking one off would wrap it to 0xFFFFFFFF.
  if (section->referenceCount != 0) section->referenceCount--;
  return kStatusSuccess;
}

void KW_STDCALL XcSHAInit(uint8_t* context) { Sha1Init((Sha1Context*)context); }
void KW_STDCALL XcSHAUpdate(uint8_t* context, const uint8_t* data, uint32_t length) {
  Sha1Update((Sha1Context*)context, data, length);
}
void KW_STDCALL XcSHAFinal(uint8_t* context, uint8_t* digest) { Sha1Final((Sha1Context*)context, digest); }
