// Tests of the byte-string routines and the formatter. Where the host C library means the same
// thing, it serves as the reference; the rows written out by hand are where ours differs on purpose
// (zero padding before the sign, precision ignored for integers, the %f rules, %p, h not narrowing).
#include "runtime/string_routines.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

static std::string FormatWith(const char* format, va_list args) {
  char buffer[512];
  va_list copy;
  va_copy(copy, args);
  uint32_t length = StrFormatV(buffer, sizeof buffer, format, copy);
  va_end(copy);
  EXPECT_LT(length, sizeof buffer) << format;
  EXPECT_EQ(length, std::strlen(buffer)) << format;
  return std::string(buffer);
}

// Goes through StrFormatV, so every row below also checks the va_list form.
static std::string Format(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
static std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatWith(format, args);
  va_end(args);
  return text;
}

// For formats the compiler's printf checker rejects on purpose (three l's, unknown letters, cut-off conversions).
static std::string FormatUnchecked(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatWith(format, args);
  va_end(args);
  return text;
}

namespace {

struct Row {
  const char* what;
  std::string actual;
  const char* expected;
};

}  // namespace

static void ExpectRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    EXPECT_EQ(row.actual, row.expected) << row.what;
  }
}

namespace {

// Deterministic pseudo-random numbers so a failure reproduces.
struct Lcg {
  uint64_t state;
  uint64_t Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state;
  }
};

}  // namespace

TEST(Formatter, WidthsPrecisionsAndEachConversion) {
  ExpectRows({
      {"width 5", Format("%5s", "ab"), "   ab"},
      {"width 5 left", Format("%-5s", "cd"), "cd   "},
      {"precision 2", Format("%.2s", "abcdef"), "ab"},
      {"null string", Format("%s", static_cast<const char*>(nullptr)), "(null)"},
      {"zero-padded hex", Format("%08x", 0x1234), "00001234"},
      {"upper hex", Format("%X", 255), "FF"},
      {"64-bit unsigned", Format("%llu", 1ull << 40), "1099511627776"},
      {"pointer", Format("%p", reinterpret_cast<void*>(uintptr_t{0x10000})), "00010000"},
      {"f default precision", Format("%f", 1.5), "1.5000"},
      {"f precision 2 rounds", Format("%.2f", 2.375), "2.38"},
      {"f precision capped at 6", Format("%.9f", 1.0), "1.000000"},
      {"f precision 0 rounds half up", Format("%.0f", 2.5), "3"},
      {"f negative", Format("%f", -0.25), "-0.2500"},
      {"f too large", Format("%f", 1e6), "big"},
      {"f nan width 6", Format("%6f", std::nan("")), "   nan"},
      {"unknown letter", FormatUnchecked("%q"), "%q"},
      {"percent", Format("%%"), "%"},
      {"zero pad before sign", Format("%05d", -42), "00-42"},
  });
}

// Rows where the C library would answer differently: these are the formatter's own rules.
TEST(Formatter, DeliberateDifferencesFromC) {
  ExpectRows({
      {"zero pad before sign, 64-bit", Format("%016lld", -1234567890123ll), "00-1234567890123"},
      {"zero pad before sign, wide", Format("%08i", -7), "000000-7"},
      {"zero pad before sign, f", Format("%08.2f", -3.14159), "000-3.14"},
      {"precision ignored for d", Format("%.3d", 5), "5"},
      {"precision ignored with width", Format("%8.3d", 5), "       5"},
      {"precision ignored for x", Format("%.4x", 0xA), "a"},
      {"h does not narrow", Format("%hd", 70000), "70000"},
      {"hh does not narrow", Format("%hhx", 0x1ff), "1ff"},
      {"hh unsigned", Format("%hhu", 300), "300"},
      {"three l is 64-bit", FormatUnchecked("%llld", -5000000000ll), "-5000000000"},
      {"pointer small width still 8", Format("%p", reinterpret_cast<void*>(uintptr_t{0xABC})), "00000abc"},
      {"pointer own width", Format("%12p", reinterpret_cast<void*>(uintptr_t{0x12345})), "000000012345"},
      {"pointer narrow width", Format("%4p", reinterpret_cast<void*>(uintptr_t{0x12345})), "12345"},
      {"null pointer", Format("%p", static_cast<void*>(nullptr)), "00000000"},
      {"zero flag ignored for c", FormatUnchecked("%03c", 'A'), "  A"},
      {"zero flag ignored for s", FormatUnchecked("%05s", "ab"), "   ab"},
      {"f half rounds up, not to even", Format("%.2f", 0.125), "0.13"},
      {"f precision 0 half", Format("%.0f", 0.5), "1"},
      {"f negative zero has no sign", Format("%f", -0.0), "0.0000"},
      {"f empty precision is 0", Format("%.f", 1.5), "2"},
      {"f limit is not big", Format("%.0f", 2000000000.0), "2000000000"},
      {"f just past the limit", Format("%.0f", 2000000001.0), "big"},
      {"f limit scales with precision", Format("%.4f", 200000.0), "200000.0000"},
      {"f past scaled limit", Format("%.4f", 200000.5), "big"},
      {"f limit checked after capping", Format("%.8f", 2000.0), "2000.000000"},
      {"f infinity", Format("%f", std::numeric_limits<double>::infinity()), "big"},
      {"f big has no sign", Format("%f", -1e300), "big"},
      {"f big padded with blanks", Format("%06f", 1e12), "   big"},
      {"f big left", Format("%-6f|", 1e12), "big   |"},
      {"f nan padded with blanks", Format("%06f", std::nan("")), "   nan"},
      {"f nan left", Format("%-5f|", -std::nan("")), "nan  |"},
      {"f tiny negative keeps sign", Format("%.2f", -0.001), "-0.00"},
      {"f zero pad positive", Format("%07.1f", 2.25), "00002.3"},
  });
}

TEST(Formatter, ConversionParsing) {
  ExpectRows({
      {"ends after percent", FormatUnchecked("abc%"), "abc"},
      {"ends in flags", FormatUnchecked("abc%-0"), "abc"},
      {"ends in width", FormatUnchecked("abc%12"), "abc"},
      {"ends in precision", FormatUnchecked("abc%5."), "abc"},
      {"ends in length", FormatUnchecked("ab%ll"), "ab"},
      {"ends in h", FormatUnchecked("ab%h"), "ab"},
      {"unknown upper letter", FormatUnchecked("a%Qb"), "a%Qb"},
      {"unknown after length", FormatUnchecked("%lq"), "%q"},
      {"percent amid text", Format("50%% of %d", 8), "50% of 8"},
      {"repeated minus", FormatUnchecked("%--5d|", 3), "3    |"},
      {"minus before zero", FormatUnchecked("%-05d|", 42), "42   |"},
      {"minus before zero, negative", FormatUnchecked("%-05d|", -42), "-42  |"},
      {"h and l accepted together", Format("%hd %hhd %d", 1, 2, 3), "1 2 3"},
      {"star width", Format("[%*d]", 5, 42), "[   42]"},
      {"star width negative is left", Format("[%*d]", -5, 42), "[42   ]"},
      {"star precision", Format("[%.*s]", 3, "abcdef"), "[abc]"},
      {"star precision negative is unset", Format("[%.*s]", -1, "abcdef"), "[abcdef]"},
      {"star width and precision", Format("[%*.*s]", 6, 2, "abcdef"), "[    ab]"},
      {"star then f", Format("[%*.*f]", 8, 1, 2.25), "[     2.3]"},
      {"ordinary bytes", Format("\x01\xff tab\t"), "\x01\xff tab\t"},
      {"string precision 0", Format("[%.0s]", "abc"), "[]"},
      {"string precision past end", Format("[%.10s]", "abc"), "[abc]"},
      {"char", Format("%c%c", 'o', 'k'), "ok"},
      {"char width", Format("[%3c][%-3c]", 'x', 'y'), "[  x][y  ]"},
      {"64-bit min", Format("%lld", LLONG_MIN), "-9223372036854775808"},
      {"64-bit hex", Format("%llX", 0xFEDCBA9876543210ull), "FEDCBA9876543210"},
      {"32-bit min", Format("%d", INT_MIN), "-2147483648"},
      {"32-bit unsigned max", Format("%u", 0xFFFFFFFFu), "4294967295"},
      {"zero", Format("%d %u %x %llu", 0, 0u, 0u, 0ull), "0 0 0 0"},
      {"several conversions", Format("%s=%d (%x) %.1f%%", "v", -3, 0xBEEFu, 99.94), "v=-3 (beef) 99.9%"},
  });
}

// The output position runs on past a full buffer: the result is the full length, the stored text
// is its prefix, the terminator sits at the smaller of the length and size - 1, and nothing past
// it is touched.
TEST(Formatter, TruncationContract) {
  struct Case {
    const char* what;
    std::function<uint32_t(char*, uint32_t)> call;
  };
  const Case cases[] = {
      {"string", [](char* b, uint32_t n) { return StrFormat(b, n, "%s", "abcdef"); }},
      {"empty", [](char* b, uint32_t n) { return StrFormat(b, n, "%s", ""); }},
      {"padded number", [](char* b, uint32_t n) { return StrFormat(b, n, "<%05d>", -42); }},
      {"left padding", [](char* b, uint32_t n) { return StrFormat(b, n, "%-8s|", "ab"); }},
      {"float", [](char* b, uint32_t n) { return StrFormat(b, n, "x=%.2f;", 2.375); }},
      {"pointer",
       [](char* b, uint32_t n) { return StrFormat(b, n, "%p", reinterpret_cast<void*>(uintptr_t{0xCAFE})); }},
      {"64-bit", [](char* b, uint32_t n) { return StrFormat(b, n, "%lld", LLONG_MIN); }},
      {"percent and char", [](char* b, uint32_t n) { return StrFormat(b, n, "%%%c", 'z'); }},
      {"nan", [](char* b, uint32_t n) { return StrFormat(b, n, "%6f", std::nan("")); }},
      {"wide padding", [](char* b, uint32_t n) { return StrFormat(b, n, "%40s", "end"); }},
  };
  for (const Case& c : cases) {
    char reference[128];
    uint32_t full = c.call(reference, sizeof reference);
    ASSERT_LT(full, sizeof reference) << c.what;
    ASSERT_EQ(full, std::strlen(reference)) << c.what;
    EXPECT_EQ(c.call(nullptr, 0), full) << c.what << ": size 0 with no buffer";

    for (uint32_t size = 0; size <= full + 2; ++size) {
      SCOPED_TRACE(std::string(c.what) + ", size " + std::to_string(size));
      std::vector<char> buffer(full + 8, '#');
      EXPECT_EQ(c.call(buffer.data(), size), full);
      if (size == 0) {
        EXPECT_EQ(std::string(buffer.data(), buffer.size()), std::string(buffer.size(), '#'));
        continue;
      }
      uint32_t stored = full < size - 1 ? full : size - 1;
      EXPECT_EQ(std::string(buffer.data(), stored), std::string(reference, stored));
      EXPECT_EQ(buffer[stored], '\0');
      for (uint32_t i = stored + 1; i < buffer.size(); ++i) {
        EXPECT_EQ(buffer[i], '#') << "byte " << i << " written";
      }
    }
  }
}

TEST(Formatter, CutsToTheBufferAndReturnsTheWholeLength) {
  char buffer[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(StrFormat(buffer, sizeof buffer, "%s", "abcdef"), 6u);
  EXPECT_STREQ(buffer, "abc");

  char one = 'x';
  EXPECT_EQ(StrFormat(&one, 1, "%d", 12345), 5u);
  EXPECT_EQ(one, '\0');
}

// Formats ours and the C library mean the same by: compared at full size and truncated.
template <typename... Args>
static void ExpectSameAsC(const char* format, Args... args) {
  char ours[256];
  char theirs[256];
  uint32_t ourLength = StrFormat(ours, sizeof ours, format, args...);
  int theirLength = std::snprintf(theirs, sizeof theirs, format, args...);
  ASSERT_GE(theirLength, 0);
  EXPECT_EQ(ourLength, static_cast<uint32_t>(theirLength));
  EXPECT_STREQ(ours, theirs);

  const uint32_t sizes[] = {1, 2, 3, ourLength, ourLength + 1};
  for (uint32_t size : sizes) {
    if (size == 0) {
      continue;
    }
    std::memset(ours, '#', sizeof ours);
    std::memset(theirs, '#', sizeof theirs);
    EXPECT_EQ(StrFormat(ours, size, format, args...), static_cast<uint32_t>(theirLength));
    std::snprintf(theirs, size, format, args...);
    EXPECT_EQ(0, std::memcmp(ours, theirs, size + 4)) << "size " << size;
  }
}

#define EXPECT_SAME_AS_C(...)   \
  do {                          \
    SCOPED_TRACE(#__VA_ARGS__); \
    ExpectSameAsC(__VA_ARGS__); \
  } while (0)

TEST(Formatter, IntegersMatchC) {
  const int values[] = {0, 1, -1, 7, 42, -42, 9999, -100000, 123456789, INT_MAX, INT_MIN};
  // '0' is left out for signed values here: it pads before the sign, see ZeroPaddingPrecedesSign.
  const char* signedFormats[] = {"%d", "%i", "%1d", "%5d", "%-5d|", "%-05d|", "%12i", "%-12d|", "%--7d|"};
  const char* unsignedFormats[] = {
      "%u", "%x", "%X", "%5u", "%05u", "%-5x|", "%012X", "%08x", "%-012u|", "%2x", "%1X", "%10u"};
  for (int value : values) {
    for (const char* format : signedFormats) {
      SCOPED_TRACE(std::string(format) + " with " + std::to_string(value));
      ExpectSameAsC(format, value);
    }
    for (const char* format : unsignedFormats) {
      SCOPED_TRACE(std::string(format) + " with " + std::to_string(value));
      ExpectSameAsC(format, static_cast<unsigned>(value));
    }
    for (int width : {-8, -1, 0, 3, 11}) {
      SCOPED_TRACE("star width " + std::to_string(width) + " with " + std::to_string(value));
      ExpectSameAsC("[%*d]", width, value);
      ExpectSameAsC("[%*x]", width, static_cast<unsigned>(value));
    }
  }
}

TEST(Formatter, WideIntegersMatchC) {
  std::vector<uint64_t> values = {0,
                                  1,
                                  9,
                                  10,
                                  0xFFFFFFFFull,
                                  0x100000000ull,
                                  1ull << 40,
                                  0x7FFFFFFFFFFFFFFFull,
                                  0x8000000000000000ull,
                                  0xFFFFFFFFFFFFFFFFull};
  for (uint64_t power = 10; power < 0x1999999999999999ull; power *= 10) {
    values.push_back(power - 1);
    values.push_back(power);
    values.push_back(power + 1);
  }
  Lcg random{12345};
  for (int i = 0; i < 500; ++i) {
    uint64_t value = random.Next();
    values.push_back(value >> (value & 63));
  }
  for (uint64_t value : values) {
    SCOPED_TRACE("value " + std::to_string(value));
    long long asSigned = static_cast<long long>(value);
    unsigned long long asUnsigned = value;
    ExpectSameAsC("%llu", asUnsigned);
    ExpectSameAsC("%lld", asSigned);
    ExpectSameAsC("%lli", asSigned);
    ExpectSameAsC("%llx", asUnsigned);
    ExpectSameAsC("%llX", asUnsigned);
    ExpectSameAsC("%25llu", asUnsigned);
    ExpectSameAsC("%-22lld|", asSigned);
    ExpectSameAsC("%020llx", asUnsigned);
  }
}

// Ours pads with '0' before the whole text: the reference is C's unpadded text behind the zeros.
TEST(Formatter, ZeroPaddingPrecedesSign) {
  const long long values[] = {0, 5, -5, -42, 1000, -2147483648ll, -9223372036854775807ll};
  for (long long value : values) {
    char plain[64];
    int length = std::snprintf(plain, sizeof plain, "%lld", value);
    for (int width : {0, 1, 3, 8, 24}) {
      std::string expected = std::string(width > length ? width - length : 0, '0') + plain;
      SCOPED_TRACE("width " + std::to_string(width) + " with " + plain);
      EXPECT_EQ(Format("%0*lld", width, value), expected);
      if (value >= INT_MIN) {
        EXPECT_EQ(Format("%0*d", width, static_cast<int>(value)), expected);
      }
    }
  }
}

TEST(Formatter, StringsAndCharsMatchC) {
  const char* strings[] = {"", "a", "ab", "abcdef", "hello world", "\xe2\x82\xac bytes"};
  const char* formats[] = {
      "%s", "%8s", "%-8s|", "%.0s", "%.3s", "%10.3s", "%-10.3s|", "%.20s", "%2s", "[%s][%-3s]", "%--6s|"};
  for (const char* s : strings) {
    for (const char* format : formats) {
      SCOPED_TRACE(std::string(format) + " with \"" + s + "\"");
      if (StrFind(format, "][") != nullptr) {
        ExpectSameAsC(format, s, s);
      } else {
        ExpectSameAsC(format, s);
      }
    }
    for (int precision : {-1, 0, 2, 50}) {
      SCOPED_TRACE("star precision " + std::to_string(precision) + " with \"" + s + "\"");
      ExpectSameAsC("[%.*s]", precision, s);
      ExpectSameAsC("[%*s]", precision, s);
    }
  }
  for (int c : {'A', ' ', '~', '0'}) {
    EXPECT_SAME_AS_C("%c", c);
    EXPECT_SAME_AS_C("%4c", c);
    EXPECT_SAME_AS_C("%-4c|", c);
    EXPECT_SAME_AS_C("%1c", c);
  }
  EXPECT_SAME_AS_C("a%%b%%%%");
}

// Away from exact halves and within range, rounding magnitude * 10^p + 0.5 down agrees with the
// C library's correctly rounded digits.
TEST(Formatter, FloatsMatchCAwayFromHalves) {
  const double scales[] = {1.0, 10.0, 1000.0, 100000.0, 3000000.0};
  Lcg random{777};
  int compared = 0;
  int big = 0;
  for (int i = 0; i < 6000; ++i) {
    double unit = static_cast<double>(random.Next() >> 11) / 9007199254740992.0;  // [0, 1)
    double value = (unit - 0.5) * 2.0 * scales[i % 5];
    int precision = static_cast<int>(random.Next() % 8);  // 7 tests the cap at 6
    int effective = precision > 6 ? 6 : precision;
    double scaled = std::fabs(value) * std::pow(10.0, effective);
    char ours[64];
    StrFormat(ours, sizeof ours, "%.*f", precision, value);
    SCOPED_TRACE(std::string("%.") + std::to_string(precision) + "f with " + std::to_string(value));
    if (scaled > 2000000000.0) {
      EXPECT_STREQ(ours, "big");
      ++big;
      continue;
    }
    double fraction = scaled - std::floor(scaled);
    if (std::fabs(fraction - 0.5) < 1e-6) {
      continue;
    }
    char theirs[64];
    std::snprintf(theirs, sizeof theirs, "%.*f", effective, value);
    // C keeps the sign of a negative value that rounds to zero; so do we.
    EXPECT_STREQ(ours, theirs);
    ++compared;

    if (effective == 4) {
      StrFormat(ours, sizeof ours, "%f", value);
      EXPECT_STREQ(ours, theirs) << "default precision";
    }
    if (i % 10 == 0) {
      StrFormat(ours, sizeof ours, "%14.*f|", effective, value);
      std::snprintf(theirs, sizeof theirs, "%14.*f|", effective, value);
      EXPECT_STREQ(ours, theirs) << "width";
      StrFormat(ours, sizeof ours, "%-14.*f|", effective, value);
      std::snprintf(theirs, sizeof theirs, "%-14.*f|", effective, value);
      EXPECT_STREQ(ours, theirs) << "left";
      if (value >= 0) {
        StrFormat(ours, sizeof ours, "%014.*f", effective, value);
        std::snprintf(theirs, sizeof theirs, "%014.*f", effective, value);
        EXPECT_STREQ(ours, theirs) << "zero padding";
      }
    }
  }
  EXPECT_GT(compared, 4000);
  EXPECT_GT(big, 50);
}

// --- string routines ---

static int Sign(int value) { return (value > 0) - (value < 0); }

TEST(StringRoutines, Length) {
  EXPECT_EQ(StrLength(""), 0u);
  EXPECT_EQ(StrLength("abc"), 3u);
  EXPECT_EQ(StrLength("ab\0cd"), 2u);
  EXPECT_EQ(StrLength("\xff\x80"), 2u);
}

TEST(StringRoutines, CompareReturnsByteDifference) {
  struct Case {
    const char* a;
    const char* b;
    uint32_t n;  // for the bounded form
    int whole;
    int bounded;
  };
  const Case cases[] = {
      {"", "", 5, 0, 0},
      {"abc", "abc", 3, 0, 0},
      {"abc", "abd", 3, 'c' - 'd', 'c' - 'd'},
      {"abc", "abd", 2, 'c' - 'd', 0},
      {"ab", "abc", 5, -'c', -'c'},
      {"abc", "ab", 3, 'c', 'c'},
      {"abc", "xyz", 0, 'a' - 'x', 0},
      {"\x80", "a", 1, 0x80 - 'a', 0x80 - 'a'},  // bytes compare as unsigned
      {"a\xff", "a\x01", 2, 0xfe, 0xfe},
      {"ab\0x", "ab\0y", 4, 0, 0},  // the terminator ends the bounded compare too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b + " n=" + std::to_string(c.n));
    EXPECT_EQ(StrCompare(c.a, c.b), c.whole);
    EXPECT_EQ(StrCompareN(c.a, c.b, c.n), c.bounded);
    EXPECT_EQ(Sign(StrCompare(c.a, c.b)), Sign(std::strcmp(c.a, c.b)));
    EXPECT_EQ(Sign(StrCompareN(c.a, c.b, c.n)), Sign(std::strncmp(c.a, c.b, c.n)));
  }
}

TEST(StringRoutines, CompareNoCaseFoldsToLower) {
  struct Case {
    const char* a;
    const char* b;
    uint32_t n;
    int whole;
    int bounded;
  };
  const Case cases[] = {
      {"HeLLo", "hello", 9, 0, 0},
      {"ABC", "abd", 3, 'c' - 'd', 'c' - 'd'},
      {"ABCx", "abcY", 3, 'x' - 'y', 0},
      {"_", "A", 1, '_' - 'a', '_' - 'a'},  // folding to upper case would give '_' - 'A' > 0
      {"[", "a", 1, '[' - 'a', '[' - 'a'},
      {"\xC4", "\xE4", 1, 0xC4 - 0xE4, 0xC4 - 0xE4},  // no folding outside ASCII
      {"Key", "KEYS", 3, -'s', 0},
      {"", "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b + " n=" + std::to_string(c.n));
    EXPECT_EQ(StrCompareNoCase(c.a, c.b), c.whole);
    EXPECT_EQ(StrCompareNoCaseN(c.a, c.b, c.n), c.bounded);
  }
}

TEST(StringRoutines, CharToLowerIsAsciiOnly) {
  for (int i = 0; i < 256; ++i) {
    char c = static_cast<char>(i);
    char expected = (i >= 'A' && i <= 'Z') ? static_cast<char>(std::tolower(i)) : c;
    EXPECT_EQ(CharToLower(c), expected) << "byte " << i;
  }
}

TEST(StringRoutines, FindMatchesCLibrary) {
  const char* texts[] = {"", "a", "abcabc", "aaab", "xxab", "needle in a haystack", "abcab"};
  const char* needles[] = {"", "a", "abc", "cab", "aab", "abx", "stack", "haystack!", "b"};
  for (const char* text : texts) {
    for (const char* needle : needles) {
      SCOPED_TRACE(std::string("\"") + text + "\" / \"" + needle + "\"");
      EXPECT_EQ(StrFind(text, needle), std::strstr(text, needle));
    }
  }
  const char* text = "abc";
  EXPECT_EQ(StrFind(text, ""), text);
}

TEST(StringRoutines, FindCharMatchesCLibrary) {
  const char* texts[] = {"", "a", "hello world", "path/to/file.ext", "\xff\x80\xff"};
  for (const char* text : texts) {
    for (int i = 0; i < 256; ++i) {
      char c = static_cast<char>(i);
      SCOPED_TRACE(std::string("\"") + text + "\" byte " + std::to_string(i));
      EXPECT_EQ(StrFindChar(text, c), std::strchr(text, c));
      EXPECT_EQ(StrFindLastChar(text, c), std::strrchr(text, c));
    }
    EXPECT_EQ(StrFindChar(text, 0), text + std::strlen(text));
  }
}

TEST(StringRoutines, CopyBounded) {
  struct Case {
    const char* source;
    uint32_t size;
    const char* stored;  // null: nothing written
  };
  const Case cases[] = {
      {"abc", 0, nullptr},
      {"abc", 1, ""},
      {"abc", 2, "a"},
      {"abc", 3, "ab"},
      {"abc", 4, "abc"},
      {"abc", 9, "abc"},
      {"", 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " size " + std::to_string(c.size));
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    StrCopyBounded(buffer, c.source, c.size);
    uint32_t written = 0;
    if (c.stored != nullptr) {
      EXPECT_STREQ(buffer, c.stored);
      written = static_cast<uint32_t>(std::strlen(c.stored)) + 1;
    }
    for (uint32_t i = written; i < sizeof buffer; ++i) {
      EXPECT_EQ(buffer[i], '#') << "byte " << i;
    }
  }
}

TEST(StringRoutines, AppendBounded) {
  struct Case {
    const char* start;
    const char* source;
    uint32_t size;
    const char* result;
  };
  const Case cases[] = {
      {"ab", "cd", 10, "abcd"},
      {"ab", "cdef", 5, "abcd"},
      {"ab", "cdef", 4, "abc"},
      {"ab", "cdef", 3, "ab"},  // already full
      {"", "xyz", 3, "xy"},
      {"", "xyz", 1, ""},
      {"abc", "", 8, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " + " + c.source + " size " + std::to_string(c.size));
    // Exactly size bytes on the heap, so a write or read past the end trips the address sanitizer.
    std::vector<char> buffer(c.size, '#');
    std::memcpy(buffer.data(), c.start, std::strlen(c.start) + 1);
    StrAppendBounded(buffer.data(), c.source, c.size);
    EXPECT_STREQ(buffer.data(), c.result);
  }

  // A buffer without a terminator inside its size is treated as full.
  std::vector<char> unterminated(4, 'z');
  StrAppendBounded(unterminated.data(), "more", 4);
  EXPECT_EQ(std::string(unterminated.data(), 4), "zzzz");

  char untouched = '#';
  StrAppendBounded(&untouched, "x", 0);
  EXPECT_EQ(untouched, '#');
}

// --- memory routines, against the C library on every length and alignment that matters to
// their 16-byte chunks ---

static std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<uint8_t>(seed + i * 37);
  }
  return bytes;
}

TEST(MemoryRoutines, CopyAndFillMatchCLibrary) {
  for (uint32_t count = 0; count <= 70; ++count) {
    for (uint32_t offset = 0; offset < 4; ++offset) {
      SCOPED_TRACE("count " + std::to_string(count) + " offset " + std::to_string(offset));
      std::vector<uint8_t> source = Pattern(count + 8, 1);
      std::vector<uint8_t> ours = Pattern(count + 8, 200);
      std::vector<uint8_t> theirs = ours;
      MemCopy(ours.data() + offset, source.data() + 3, count);
      std::memcpy(theirs.data() + offset, source.data() + 3, count);
      EXPECT_EQ(ours, theirs);

      MemFill(ours.data() + offset, 0xA5, count);
      std::memset(theirs.data() + offset, 0xA5, count);
      EXPECT_EQ(ours, theirs);
    }
  }
}

TEST(MemoryRoutines, MoveHandlesOverlapBothWays) {
  for (uint32_t count = 0; count <= 70; ++count) {
    for (int shift = -20; shift <= 20; ++shift) {
      SCOPED_TRACE("count " + std::to_string(count) + " shift " + std::to_string(shift));
      std::vector<uint8_t> ours = Pattern(count + 48, 9);
      std::vector<uint8_t> theirs = ours;
      const uint32_t from = 22;
      MemMove(ours.data() + from + shift, ours.data() + from, count);
      std::memmove(theirs.data() + from + shift, theirs.data() + from, count);
      EXPECT_EQ(ours, theirs);
    }
  }
}

TEST(MemoryRoutines, CompareReturnsByteDifference) {
  struct Case {
    std::vector<uint8_t> a;
    std::vector<uint8_t> b;
    uint32_t count;
    int expected;
  };
  std::vector<uint8_t> longA = Pattern(40, 3);
  std::vector<uint8_t> longB = longA;
  longB[33] = static_cast<uint8_t>(longB[33] + 1);
  const Case cases[] = {
      {{1, 2, 3}, {1, 2, 4}, 3, -1},
      {{1, 2, 3}, {1, 2, 4}, 2, 0},
      {{9}, {1}, 0, 0},
      {{0x80}, {0x01}, 1, 0x7F},  // unsigned bytes
      {{0x00}, {0xFF}, 1, -0xFF},
      {{0, 0, 0}, {0, 0, 0}, 3, 0},  // zero bytes do not stop it
      {longA, longB, 40, longA[33] - longB[33]},
      {longA, longB, 33, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.count));
    EXPECT_EQ(MemCompare(c.a.data(), c.b.data(), c.count), c.expected);
    EXPECT_EQ(Sign(MemCompare(c.a.data(), c.b.data(), c.count)), Sign(std::memcmp(c.a.data(), c.b.data(), c.count)));
  }
}
