// The console's non-volatile settings as the game reads them (ExQueryNonVolatileSetting): one
// 256-byte image, built fresh for each question, and the answer each setting index gets from it.
#pragma once

#include <stdint.h>

enum : uint32_t {
  kNonVolatileImageSize = 256,
  kSettingTypeBinary = 3,
  kSettingTypeDword = 4,
};

// timeZoneBias: minutes to add to UTC for local time (TimeZoneBiasMinutes); the image keeps the
// console's sign, minutes to add to local time for UTC.
void BuildNonVolatileImage(int32_t timeZoneBias, uint8_t* image);

// The answer to a setting index: its type, and its bytes in value (room for 256). Returns its length.
uint32_t AnswerNonVolatileSetting(uint32_t index, const uint8_t* image, uint32_t* type, uint8_t* value);
