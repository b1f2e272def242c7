// Records the game hands to several kernel calls, in the Xbox kernel's layouts.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runtime/platform.h"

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

// A counted UTF-16 string; length and maximum in bytes.
struct UnicodeString {
  uint16_t length;
  uint16_t maximumLength;
  uint16_t* buffer;
};
static_assert(sizeof(UnicodeString) == 8);
static_assert(offsetof(UnicodeString, buffer) == 4);
