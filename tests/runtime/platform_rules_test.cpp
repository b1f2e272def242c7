#include "runtime/platform_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/crash_walk.h"

TEST(HostPathToWindows, TurnsSlashesAndCutsTheCopy) {
  char out[64];
  HostPathToWindows(out, sizeof(out), "a/b/c.txt", 1023);
  EXPECT_STREQ(out, "a\\b\\c.txt");
  HostPathToWindows(out, sizeof(out), "C:\\mixed/forms\\x", 1023);
  EXPECT_STREQ(out, "C:\\mixed\\forms\\x");
  HostPathToWindows(out, sizeof(out), "abcdef", 3);
  EXPECT_STREQ(out, "abc");
  HostPathToWindows(out, 4, "abcdef", 1023);
  EXPECT_STREQ(out, "abc");
}

// A name cut to fit a buffer ends where a whole character ends (1 to 4 bytes in UTF-8).
TEST(CopyUtf8Cut, CutsAtACharacterBoundary) {
  const std::string e = "\xC3\xA9";             // é, 2 bytes
  const std::string euro = "\xE2\x82\xAC";      // €, 3 bytes
  const std::string face = "\xF0\x9F\x98\x80";  // U+1F600, 4 bytes
  struct Case {
    std::string text;
    uint32_t size;
    std::string expected;
  };
  const Case cases[] = {
      {"abc", 4, "abc"},
      {"abcd", 4, "abc"},
      {"ab" + e, 4, "ab"},
      {"a" + e, 4, "a" + e},
      {euro + euro, 6, euro},
      {euro + euro, 7, euro + euro},
      {"a" + face, 5, "a"},
      {"a" + face, 6, "a" + face},
      {"xyz", 1, ""},
      {"", 8, ""},
  };
  for (const Case& c : cases) {
    char out[300];
    memset(out, 0x55, sizeof(out));
    CopyUtf8Cut(out, c.size, c.text.c_str());
    EXPECT_EQ(std::string(out), c.expected) << c.text << " into " << c.size;
  }
  // 100 euro signs (300 bytes) into a listing's 256-byte name: 85 of them.
  std::string euros;
  for (int i = 0; i < 100; i++) euros += euro;
  char name[256];
  CopyUtf8Cut(name, sizeof(name), euros.c_str());
  EXPECT_EQ(std::string(name), euros.substr(0, 255));
  std::string faces;
  for (int i = 0; i < 70; i++) faces += face;
  CopyUtf8Cut(name, sizeof(name), faces.c_str());
  EXPECT_EQ(std::string(name), faces.substr(0, 252));
}

TEST(ProgramFolderOf, TheFolderWithSlashesOrItsLengthWhenItDoesNotFit) {
  char folder[16];
  EXPECT_EQ(ProgramFolderOf("C:\\Games\\Kerbwick.exe", folder, sizeof(folder)), 8u);
  EXPECT_STREQ(folder, "C:/Games");
  EXPECT_EQ(ProgramFolderOf("C:\\Kerbwick.exe", folder, sizeof(folder)), 2u);
  EXPECT_STREQ(folder, "C:");
  EXPECT_EQ(ProgramFolderOf("Z:/a/b/Kerbwick.exe", folder, sizeof(folder)), 6u);
  EXPECT_STREQ(folder, "Z:/a/b");
  EXPECT_EQ(ProgramFolderOf("C:\\0123456789ab\\Kerbwick.exe", folder, sizeof(folder)), 15u);
  EXPECT_STREQ(folder, "C:/0123456789ab");
  // One byte more than fits: nothing is stored, and the caller learns how long it is.
  memset(folder, 'x', sizeof(folder));
  EXPECT_EQ(ProgramFolderOf("C:\\0123456789abc\\Kerbwick.exe", folder, sizeof(folder)), 16u);
  EXPECT_EQ(folder[0], 'x');
  // As the host keeps it: 1023 bytes of UTF-8 at most, whatever the count of characters.
  std::string euros = "C:";
  while (euros.size() < 1030) euros += "\\\xE2\x82\xAC\xE2\x82\xAC";
  std::vector<char> kept(1024);
  EXPECT_EQ(ProgramFolderOf((euros + "\\Kerbwick.exe").c_str(), kept.data(), (uint32_t)kept.size()), euros.size());
}

TEST(CounterTo100ns, ExactForEveryFrequency) {
  const uint64_t kTen = 10000000;
  struct Case {
    uint64_t count, frequency, expected;
  };
  const Case cases[] = {
      {123456789, kTen, 123456789},
      {3579545, 3579545, kTen},                            // the ACPI timer: one second
      {1, 3, 3333333},                                     // rounds down, as integer division does
      {2999999999ull * 1000, 2999999999ull, 1000 * kTen},  // a 3 GHz counter after 1000 s
      // Exact quotients worked out apart (Python's integers): a plain count * 10^7 would overflow.
      {~0ull, 1000000000ull, 184467440737095516ull},
      {1ull << 62, 3579545, 12883441941440568295ull},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CounterTo100ns(c.count, c.frequency), c.expected) << c.count << " at " << c.frequency;
#if defined(__SIZEOF_INT128__)
    // Against wide arithmetic: nothing is lost.
    unsigned __int128 exact = (unsigned __int128)c.count * kTen / c.frequency;
    EXPECT_EQ(CounterTo100ns(c.count, c.frequency), (uint64_t)exact);
#endif
  }
}

TEST(DurationToMilliseconds, RoundsUp) {
  EXPECT_EQ(DurationToMilliseconds(0), 0u);
  EXPECT_EQ(DurationToMilliseconds(1), 1u);
  EXPECT_EQ(DurationToMilliseconds(10000), 1u);
  EXPECT_EQ(DurationToMilliseconds(10001), 2u);
  EXPECT_EQ(DurationToMilliseconds(~0ull), 0xFFFFFFFEu);  // never the system's "wait for ever"
}

TEST(EncodeTlsLoad, MovEaxFromTheSlotsPlaceInTheThreadBlock) {
  uint8_t code[8] = {};
  EXPECT_EQ(EncodeTlsLoad(code, 5), 6u);
  const uint8_t expected[] = {0x64, 0xA1, 0x24, 0x0E, 0x00, 0x00};  // mov eax, fs:[0xE24]
  EXPECT_EQ(memcmp(code, expected, 6), 0);
  EXPECT_EQ(code[6], 0);
  EncodeTlsLoad(code, 63);
  EXPECT_EQ(code[2] | code[3] << 8, 0xE10 + 4 * 63);
}

TEST(IsLowMemory, UnderTwelveHundredMegabytesFreeOrOverEightyNinePercentInUse) {
  struct Case {
    uint32_t freeMegabytes, load;
    int low;
  };
  const Case cases[] = {
      {1200, 89, 0},
      {1199, 89, 1},
      {1200, 90, 1},
      {0, 0, 1},
      {65536, 10, 0},
      {65536, 100, 1},
      {0xFFFFFFFF, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsLowMemory(kLowMemoryRule, c.freeMegabytes, c.load), c.low) << c.freeMegabytes << " MB, " << c.load;
  }
}

static uint8_t gFakeCode[0x200000];
static int ReadFakeByte(uint32_t address, uint8_t* out) {
  if (address < 0x10000 || address - 0x10000 >= sizeof(gFakeCode)) return 0;
  *out = gFakeCode[address - 0x10000];
  return 1;
}

TEST(FindGameCallers, ReturnAddressesAfterNearCallsInTheGamesCode) {
  memset(gFakeCode, 0x90, sizeof(gFakeCode));
  gFakeCode[0x20000 - 5 - 0x10000] = 0xE8;   // a call ending at 0x20000
  gFakeCode[0x1B76A0 - 5 - 0x10000] = 0xE8;  // past the last code byte
  gFakeCode[0x11005 - 5 - 0x10000] = 0xE8;   // at the first code byte
  const uint32_t stack[] = {0x12345678, 0x20000, 0x20001, 0x1B76A0, 0x11005, 0x10FFF, 0x20000};
  CrashCaller callers[kCrashCallersMax];
  uint32_t found = FindGameCallers(stack, sizeof(stack) / 4, ReadFakeByte, callers);
  ASSERT_EQ(found, 3u);
  EXPECT_EQ(callers[0].callSite, 0x20000u - 5);
  EXPECT_EQ(callers[0].stackOffset, 4u);
  EXPECT_EQ(callers[1].callSite, 0x11000u);
  EXPECT_EQ(callers[1].stackOffset, 16u);
  EXPECT_EQ(callers[2].stackOffset, 24u);
}

TEST(FindGameCallers, StopsAfterSixteenAndLooksAtMost2048Words) {
  memset(gFakeCode, 0, sizeof(gFakeCode));
  gFakeCode[0x30000 - 5 - 0x10000] = 0xE8;
  std::vector<uint32_t> stack(4096, 0);
  stack[2048] = 0x30000;  // beyond the walk
  CrashCaller callers[kCrashCallersMax];
  EXPECT_EQ(FindGameCallers(stack.data(), (uint32_t)stack.size(), ReadFakeByte, callers), 0u);
  for (uint32_t i = 0; i < 20; i++) stack[i] = 0x30000;
  EXPECT_EQ(FindGameCallers(stack.data(), (uint32_t)stack.size(), ReadFakeByte, callers), 16u);
}
