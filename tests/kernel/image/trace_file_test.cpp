/*
 * Checks how a trace line, a hexadecimal address, a count and a name, is parsed into a TraceLine.
 * One test runs a table of good and refused lines, the other covers names too long for the field
 * and a length shorter than the text.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "kernel/image/trace_file.h"

TEST(TraceFile, LinesHoldAnAddressACountAndAName) {
  struct Case {
    const char* line;
    int parsed;
    uint32_t address;
    uint32_t count;
    const char* name;
  } cases[] = {
      {"13810 5 Game::SetState", 1, 0x13810, 5, "Game::SetState"},
      {"  0x91F70\t6  LoadManager::Update  \r", 1, 0x91F70, 6, "LoadManager::Update"},
      {"c0000 6 @Title::Tick with blanks", 1, 0xC0000, 6, "@Title::Tick with blanks"},
      {"0 6 zero", 1, 0, 6, "zero"},
      {"13810 5", 0, 0, 0, ""},
      {"13810 5   ", 0, 0, 0, ""},
      {"13810", 0, 0, 0, ""},
      {"", 0, 0, 0, ""},
      {"xyz 5 name", 0, 0, 0, ""},
      {"13810x 5 name", 0, 0, 0, ""},
      {"13810 5x name", 0, 0, 0, ""},
      {"123456789 5 nine digits", 0, 0, 0, ""},
      {"13810 1234567890 ten digits", 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TraceLine line;
    ASSERT_EQ(ParseTraceLine(c.line, (uint32_t)strlen(c.line), &line), c.parsed);
    // After a refusal the fields of line are not compared, so they may be relied on only when the
    // result is 1.
    if (!c.parsed) continue;
    EXPECT_EQ(line.address, c.address);
    EXPECT_EQ(line.count, c.count);
    EXPECT_STREQ(line.name, c.name);
  }
}

TEST(TraceFile, LongNamesAreCutAndTheLineIsNotReadPastItsLength) {
  std::string text = "13810 5 " + std::string(300, 'n') + "\nnext line";
  TraceLine line;
  ASSERT_EQ(ParseTraceLine(text.c_str(), (uint32_t)text.find('\n'), &line), 1);
  EXPECT_EQ(strlen(line.name), sizeof(line.name) - 1);
  // The eight characters of "13810 5 " and one more make nine, so just the first letter of the
  // name lies within the length.
  ASSERT_EQ(ParseTraceLine("13810 5 name", 9, &line), 1);
  EXPECT_STREQ(line.name, "n");
}
