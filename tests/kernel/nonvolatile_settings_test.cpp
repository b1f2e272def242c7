// The non-volatile settings the game reads: the image's fields and the answer of each index.
#include <gtest/gtest.h>

#include <cstring>

#include "kernel/nonvolatile_settings.h"

// Checks the image BuildNonVolatileImage lays out and the answers AnswerNonVolatileSetting gives
// from it. One test asks for single settings and compares type, length and the first four bytes,
// which Word reads as a number; the other compares whole blocks byte for byte.
static uint32_t Word(const uint8_t* bytes) {
  uint32_t value;
  memcpy(&value, bytes, 4);
  return value;
}

TEST(NonVolatileSettings, AnswersEachIndexFromTheImage) {
  uint8_t image[kNonVolatileImageSize];
  BuildNonVolatileImage(120, image);  // local time two hours ahead of UTC
  struct Case {
    uint32_t index, type, length, value;
  } cases[] = {
      {0, kSettingTypeDword, 4, (uint32_t)-120},
      {7, kSettingTypeDword, 4, 1},          // the language
      {1, kSettingTypeBinary, 4, 0x434F4C},  // "LOC"
      {4, kSettingTypeBinary, 4, 0x434F4C},
      {2, kSettingTypeBinary, 4, 0},
      {5, kSettingTypeBinary, 4, 0},
      {3, kSettingTypeDword, 4, 0},
      {12, kSettingTypeDword, 4, 0},
      {17, kSettingTypeDword, 4, 0},
      {0x103, kSettingTypeDword, 4, 0x400100},
      {0x104, kSettingTypeDword, 4, 1},
      {13, kSettingTypeDword, 4, 0},
      {0x12345, kSettingTypeDword, 4, 0},
  };
  for (const Case& item : cases) {
    uint8_t value[kNonVolatileImageSize];
    // The 0xEE fill exposes an answer that stores nothing: a row expecting 0 passes only if the
    // call wrote four zero bytes.
    memset(value, 0xEE, sizeof(value));
    uint32_t type = 0;
    EXPECT_EQ(AnswerNonVolatileSetting(item.index, image, &type, value), item.length) << item.index;
    EXPECT_EQ(type, item.type) << item.index;
    // Read as a little-endian word, the bytes 4C 4F 43 00 give 0x434F4C, so the terminator after
    // the text is checked too.
    EXPECT_EQ(Word(value), item.value) << item.index;
  }
}

TEST(NonVolatileSettings, AnswersTheWholeImageAndTheZeroBlock) {
  uint8_t image[kNonVolatileImageSize];
  BuildNonVolatileImage(-300, image);
  uint8_t expected[kNonVolatileImageSize] = {};
  // The bias is what must be added to local time to reach UTC, so an offset of -300 is stored as
  // +300.
  uint32_t bias = 300;
  memcpy(expected + 4, &bias, 4);
  memcpy(expected + 8, "LOC", 4);
  memcpy(expected + 12, "LOC", 4);
  expected[48] = 1;
  EXPECT_EQ(memcmp(image, expected, sizeof(image)), 0);

  uint8_t value[kNonVolatileImageSize];
  uint32_t type = 0;
  // A wrong length has to end the test here, because value starts out unset and the memcmp below
  // reads all of it.
  ASSERT_EQ(AnswerNonVolatileSetting(0xFF, image, &type, value), kNonVolatileImageSize);
  EXPECT_EQ(type, kSettingTypeBinary);
  EXPECT_EQ(memcmp(value, expected, sizeof(value)), 0);

  memset(value, 0xEE, sizeof(value));
  ASSERT_EQ(AnswerNonVolatileSetting(0xFFFF, image, &type, value), kNonVolatileImageSize);
  EXPECT_EQ(type, kSettingTypeBinary);
  uint8_t zero[kNonVolatileImageSize] = {};
  EXPECT_EQ(memcmp(value, zero, sizeof(value)), 0);
}
