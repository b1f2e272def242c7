/*
 * Builds the settings image and answers questions about it by index. A lookup tries the rows that
 * copy bytes out of the image first, then the all-zero index, then the fixed values.
 * BuildNonVolatileImage must have filled the image before it is passed to
 * AnswerNonVolatileSetting, which only reads it.
 */
#include "nonvolatile_settings.h"

#include "runtime/string_routines.h"

enum : uint32_t {
  kImageTimeZoneBias = 4,
  kImageStandardName = 8,
  kImageDaylightName = 12,
  kImageLanguage = 48,
  kLanguageEnglish = 1,
};

// Settings answered from the image: index, type, image offset, length.
struct NonVolatileRow {
  uint32_t index;
  uint32_t type;
  uint32_t offset;
  uint32_t length;
};

// Each offset plus length must stay within the image, since the copy does no check of its own. The
// first row with a matching index wins.
static constexpr NonVolatileRow kNonVolatileRows[] = {
    {0, kSettingTypeDword, 4, 4},   // time-zone bias
    {1, kSettingTypeBinary, 8, 4},  // standard zone name
    {2, kSettingTypeBinary, 24, 4},
    {3, kSettingTypeDword, 40, 4},
    {4, kSettingTypeBinary, 12, 4},  // daylight zone name
    {5, kSettingTypeBinary, 28, 4},
    {6, kSettingTypeDword, 44, 4},
    {7, kSettingTypeDword, 48, 4},  // language
    {8, kSettingTypeDword, 52, 4},
    {9, kSettingTypeDword, 56, 4},
    {10, kSettingTypeDword, 60, 4},
    {11, kSettingTypeDword, 64, 4},
    {12, kSettingTypeDword, 68, 4},
    {17, kSettingTypeDword, 88, 4},
    {0xFF, kSettingTypeBinary, 0, kNonVolatileImageSize},  // the whole image
};

// Settings with a fixed answer.
struct NonVolatileConstant {
  uint32_t index;
  uint32_t value;
};

static constexpr NonVolatileConstant kNonVolatileConstants[] = {
    {0x103, 0x400100},
    {0x104, 1},
};

enum : uint32_t { kIndexAllZero = 0xFFFF };

// Stores the low byte first, one byte at a time, so the target needs no alignment: 0x400100
// becomes 00 01 40 00.
static void Put32(uint8_t* at, uint32_t value) {
  for (uint32_t i = 0; i < 4; i++) at[i] = (uint8_t)(value >> (8 * i));
}

void BuildNonVolatileImage(int32_t timeZoneBias, uint8_t* image) {
  MemFill(image, 0, kNonVolatileImageSize);
  // The sign flips here: a zone 60 minutes ahead of UTC is stored as -60, or 0xFFFFFFC4.
  Put32(image + kImageTimeZoneBias, (uint32_t)-timeZoneBias);
  // Four bytes take in the terminating 0 after the three letters.
  MemCopy(image + kImageStandardName, "LOC", 4);
  MemCopy(image + kImageDaylightName, "LOC", 4);
  Put32(image + kImageLanguage, kLanguageEnglish);
}

uint32_t AnswerNonVolatileSetting(uint32_t index, const uint8_t* image, uint32_t* type, uint8_t* value) {
  for (const NonVolatileRow& row : kNonVolatileRows) {
    if (row.index != index) continue;
    *type = row.type;
    MemCopy(value, image + row.offset, row.length);
    return row.length;
  }
  if (index == kIndexAllZero) {
    *type = kSettingTypeBinary;
    MemFill(value, 0, kNonVolatileImageSize);
    return kNonVolatileImageSize;
  }
  *type = kSettingTypeDword;
  // An index found nowhere keeps this 0 and is answered as a four-byte value, so the caller gets
  // no sign that the setting is unknown.
  uint32_t answer = 0;
  for (const NonVolatileConstant& constant : kNonVolatileConstants) {
    if (constant.index == index) answer = constant.value;
  }
  Put32(value, answer);
  return 4;
}
