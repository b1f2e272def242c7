/*
 * Checks the log's text rules on plain buffers, without opening a log file. A line is built from
 * an elapsed time, a level and a printf-style message, and is cut to a fixed size. The tail of an
 * earlier log is judged by its words, and that verdict then chooses the name the log is kept
 * under. Each test calls one of these steps directly, so they need no order among themselves.
 */
#include "runtime/log_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Wraps the variable arguments into the va_list that FormatLogLine takes, and checks on each call
// that the returned length leaves out the closing NUL.
static std::string Line(uint64_t elapsed, uint32_t level, const char* format, ...) {
  char line[kLogLineBufferSize];
  va_list args;
  va_start(args, format);
  uint32_t length = FormatLogLine(line, elapsed, level, format, args);
  va_end(args);
  EXPECT_EQ(length, strlen(line));
  return std::string(line, length);
}

TEST(FormatLogLine, PrefixCarriesSecondsMillisecondsAndTag) {
  // Time counts in units of 100 ns: 12345678901 / 10000000 gives 1234.567. Milliseconds are cut,
  // not rounded, so 9999999 reads 0.999. Seconds wider than six digits push the line wider.
  EXPECT_EQ(Line(0, 2, "hello %u", 5u), "[     0.000] INFO hello 5\n");
  EXPECT_EQ(Line(12345678901ull, 0, "x"), "[  1234.567] ERR  x\n");
  EXPECT_EQ(Line(9999999, 1, "w"), "[     0.999] WARN w\n");
  EXPECT_EQ(Line(10000000ull * 1234567, 3, "t"), "[1234567.000] TRC  t\n");
  // The tag comes from the level's two low bits.
  EXPECT_EQ(Line(0, 6, "i"), "[     0.000] INFO i\n");
}

TEST(FormatLogLine, LongMessageIsCutTo2047BytesEndingInNewline) {
  std::string message(5000, 'm');
  std::string line = Line(0, 2, "%s", message.c_str());
  ASSERT_EQ(line.size(), 2047u);
  EXPECT_EQ(line.back(), '\n');
  EXPECT_EQ(line.substr(0, 18), "[     0.000] INFO ");
  // The prefix fills bytes 0 to 17, the message 18 to 2045 and the newline byte 2046, which makes
  // 2047. So a message of up to 2046 - 18 = 2028 bytes fits whole.
  EXPECT_EQ(line.find_first_not_of('m', 18), 2046u);
  // Right at the limit nothing is lost.
  std::string fits(2046 - 18, 'k');
  EXPECT_EQ(Line(0, 2, "%s", fits.c_str()), "[     0.000] INFO " + fits + "\n");
}

TEST(ClassifyPreviousLog, NormalEndWordsAnywhereInTheTail) {
  struct Case {
    std::string tail;
    PreviousLogVerdict verdict;
  };
  const Case cases[] = {
      {"", kPreviousLogEmpty},
      {"[     1.000] INFO closed normally\n", kPreviousLogEndedNormally},
      {"[     1.000] INFO quit: to Windows\n", kPreviousLogEndedNormally},
      {"test run finished after 5 seconds", kPreviousLogEndedNormally},
      {"[     1.000] ERR  CRASH: exception c0000005\n", kPreviousLogCrashed},
      {"closed normall", kPreviousLogCrashed},
      // A NUL in the file (a torn write) does not hide the words.
      {std::string("abc\0\0closed normally", 20), kPreviousLogEndedNormally},
      // A NUL reads as the blank it stands for.
      {std::string("closed\0normally", 15), kPreviousLogEndedNormally},
      {std::string("closed\0\0normally", 16), kPreviousLogCrashed},
  };
  for (const Case& c : cases) {
    // The call writes blanks over the NULs in the buffer it is given, so it gets a copy and the
    // table stays as it was.
    std::string tail = c.tail;
    EXPECT_EQ(ClassifyPreviousLog(tail.data(), (uint32_t)tail.size()), c.verdict) << c.tail;
    EXPECT_EQ(tail.find('\0'), std::string::npos);
  }
}

TEST(PreviousLogPath, ReplacesFromTheLastDot) {
  char out[256];
  // The folder has a dot of its own in "1.0"; only the dot of the file's extension may be the
  // place of the cut.
  PreviousLogPath(out, sizeof(out), "C:/Games/Kerbwick 1.0/Kerbwick.log", kPreviousLogEndedNormally);
  EXPECT_STREQ(out, "C:/Games/Kerbwick 1.0/Kerbwick-previous.log");
  PreviousLogPath(out, sizeof(out), "C:/Games/Kerbwick.log", kPreviousLogCrashed);
  EXPECT_STREQ(out, "C:/Games/Kerbwick-crash.log");
}
