// Records the game hands to several kernel calls, in the Xbox kernel's layouts.
#pragma once

#include <stddef.h>
#include <stdint.h>

// A counted byte string; the text need not end with a 0.
struct AnsiString {
  uint16_t length;
  uint16_t maximumLength;
  char* buffer;
};
static_assert(sizeof(AnsiString) == 8);
static_assert(offsetof(AnsiString, buffer) == 4);

struct ObjectAttributes {
  uint32_t rootDirectory;
  AnsiString* objectName;
  uint32_t attributes;
};
static_assert(sizeof(ObjectAttributes) == 12);
static_assert(offsetof(ObjectAttributes, objectName) == 4);

// The Xbox fastcall convention: the first two arguments in ecx and edx, the rest on the stack.
#if defined(_WIN32)
#define KW_FASTCALL __attribute__((fastcall))
#else
#define KW_FASTCALL
#endif

// A counted UTF-16 string; length and maximum in bytes.
struct UnicodeString {
  uint16_t length;
  uint16_t maximumLength;
  uint16_t* buffer;
};
static_assert(sizeof(UnicodeString) == 8);
static_assert(offsetof(UnicodeString, buffer) == 4);
