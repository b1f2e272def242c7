/*
 * Converts between counted byte strings and counted 16-bit strings, compares them and scans memory
 * for a repeated word. Both conversions go the same way: ReserveString settles where the text goes
 * and whether it fits, the characters are copied one by one, and the destination's buffer and
 * length are set last. On failure those two fields keep their old values. Lengths are in bytes and
 * exclude the terminator.
 */
#include "kernel_strings.h"

#include "kernel_memory.h"
#include "nt_status.h"
#include "nt_status_table.h"
#include "runtime/string_routines.h"

void KW_STDCALL RtlInitAnsiString(AnsiString* string, const char* text) {
  // A null text gives an empty string with both counts 0, while "" gives length 0 and maximum 1
  // for its terminator.
  uint32_t length = text == nullptr ? 0 : StrLength(text);
  if (length > 0xFFFE) length = 0xFFFE;  // the counts are 16-bit
  string->buffer = (char*)text;
  string->length = (uint16_t)length;
  string->maximumLength = (uint16_t)(text == nullptr ? 0 : length + 1);
}

uint32_t KW_STDCALL RtlEqualString(const AnsiString* a, const AnsiString* b, uint32_t ignoreCase) {
  if (a->length != b->length) return 0;
  for (uint32_t i = 0; i < a->length; i++) {
    char x = a->buffer[i], y = b->buffer[i];
    if ((uint8_t)ignoreCase) {
      x = CharToLower(x);
      y = CharToLower(y);
    }
    if (x != y) return 0;
  }
  return 1;
}

// Makes room for a string of bytes bytes and a terminator: a recorded pool block when asked to
// allocate, else the destination's own buffer. 0 when it does not fit.
static int ReserveString(void** buffer, uint16_t* maximum, uint32_t bytes, uint32_t terminator, uint32_t allocate) {
  // Only the low byte decides, so 0x100 counts as false.
  if ((uint8_t)allocate) {
    void* block = ExAllocatePool(bytes + terminator);
    if (block == nullptr) return 0;
    *buffer = block;
    *maximum = (uint16_t)(bytes + terminator);
    return 1;
  }
  // The terminator is not part of this test: a buffer that holds exactly the text is accepted, and
  // the callers then leave the terminator out.
  return *maximum >= bytes;
}

uint32_t KW_STDCALL RtlAnsiStringToUnicodeString(UnicodeString* destination, const AnsiString* source,
                                                 uint32_t allocate) {
  uint32_t count = source->length;
  if (count > 0x7FFE) return kStatusInvalidParameter;  // twice that would not fit the 16-bit count
  void* buffer = destination->buffer;
  if (!ReserveString(&buffer, &destination->maximumLength, 2 * count, 2, allocate)) {
    return (uint8_t)allocate ? kStatusNoMemory : kStatusBufferOverflow;
  }
  uint16_t* wide = (uint16_t*)buffer;
  // The cast to uint8_t keeps bytes above 0x7F from being sign-extended: 0xE9 becomes 0x00E9, not
  // 0xFFE9.
  for (uint32_t i = 0; i < count; i++) wide[i] = (uint8_t)source->buffer[i];
  if (destination->maximumLength >= 2 * count + 2) wide[count] = 0;
  destination->buffer = wide;
  destination->length = (uint16_t)(2 * count);
  return kStatusSuccess;
}

uint32_t KW_STDCALL RtlUnicodeStringToAnsiString(AnsiString* destination, const UnicodeString* source,
                                                 uint32_t allocate) {
  // The source length is in bytes, so 10 bytes are 5 characters; an odd last byte is dropped.
  uint32_t count = source->length / 2;
  void* buffer = destination->buffer;
  if (!ReserveString(&buffer, &destination->maximumLength, count, 1, allocate)) {
    return (uint8_t)allocate ? kStatusNoMemory : kStatusBufferOverflow;
  }
  char* narrow = (char*)buffer;
  for (uint32_t i = 0; i < count; i++) narrow[i] = source->buffer[i] > 0x7F ? '?' : (char)source->buffer[i];
  if (destination->maximumLength >= count + 1) narrow[count] = 0;
  destination->buffer = narrow;
  destination->length = (uint16_t)count;
  return kStatusSuccess;
}

// The result is in bytes, not words, and stops at the first mismatch. With length 10 only two
// words are compared, so a full match gives 8.
uint32_t KW_STDCALL RtlCompareMemoryUlong(const void* source, uint32_t length, uint32_t value) {
  const uint32_t* words = (const uint32_t*)source;
  uint32_t matched = 0;
  while (matched < length / 4 && words[matched] == value) matched++;
  return matched * 4;
}

uint32_t KW_STDCALL RtlNtStatusToDosError(uint32_t status) { return NtStatusToDosError(status); }
