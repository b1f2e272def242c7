// Tests of the byte-string routines and the formatter. Where the host C library means the same
// thing, it serves as the reference; the rows written out by hand are where ours differs on purpose
// (zero padding before the sign, precision ignored for integers, the %f rules, %p, h not narrowing).
// The game's printf (DbgPrint's) is held to the C library throughout; by hand only where the C
// library cannot answer (16-bit text outside ASCII, %p, what we refuse) or strays from C's rules.
#include "runtime/string_routines.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <functional>
#include <limits>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

// Runs the formatters, the string routines and the memory routines on tables and generated input,
// and compares the results with hand-written answers or with the C library's. Hand-written rows
// pass through Format, FormatUnchecked or GameFormat, which return the text for ExpectRows to
// compare. ExpectSameAsC gives one format and argument list to both sides, while ExpectGameGives
// takes a finished reference text, since there the two sides may need different spellings and
// argument types. Both then repeat the call with small buffers to check the cut, the terminator
// and the bytes behind it. Generated input comes from Lcg with fixed seeds.
static std::string FormatWith(const char* format, va_list args) {
  char buffer[512];
  // Reading arguments uses up a va_list, so StrFormatV works on a copy and the caller's list stays
  // as it was. The copy needs its own va_end; the caller ends its own list.
  va_list copy;
  va_copy(copy, args);
  uint32_t length = StrFormatV(buffer, sizeof buffer, format, copy);
  va_end(copy);
  // A length of 512 or more would mean the text was cut and the row compared with a mere prefix.
  // The strlen check after it also rules out rows that print a NUL byte, such as %c with 0.
  EXPECT_LT(length, sizeof buffer) << format;
  EXPECT_EQ(length, std::strlen(buffer)) << format;
  return std::string(buffer);
}

// Goes through StrFormatV, so every row below also checks the va_list form.
static std::string Format(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
// The format attribute on the declaration lets the compiler check each call's arguments against
// its format, so a wrong argument type is reported at build time. Formats it objects to, such as a
// zero flag on %c, go through FormatUnchecked.
static std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatWith(format, args);
  va_end(args);
  return text;
}

// For formats the compiler's printf checker rejects on purpose (three l's, unknown letters, cut-off conversions).
static std::string FormatUnchecked(const char* format, ...) {
  // Without the format attribute nothing checks the arguments, so a row must itself pass the types
  // the formatter will read, such as a long long for %llld. A wrong type is undefined behaviour,
  // not just a failed row.
  va_list args;
  va_start(args, format);
  std::string text = FormatWith(format, args);
  va_end(args);
  return text;
}

namespace {

// Because actual is a std::string, comparing it with expected compares characters and not two
// pointers. An expected text ends at its first NUL.
struct Row {
  const char* what;
  std::string actual;
  const char* expected;
};

}  // namespace

// The vector is complete before this runs, so a table's formatting calls have all been made by the
// first comparison. EXPECT_EQ carries on after a mismatch, so one run names each wrong row by its
// what text.
static void ExpectRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    EXPECT_EQ(row.actual, row.expected) << row.what;
  }
}

namespace {

// Deterministic pseudo-random numbers so a failure reproduces.
struct Lcg {
  // Holds the seed first, then the number last returned. Each test that needs one makes its own
  // Lcg, so its numbers do not depend on which tests ran before it.
  uint64_t state;
  uint64_t Next() {
    // Unsigned arithmetic wraps modulo 2^64, which serves as the generator's modulus. The low bits
    // repeat soonest: multiplier and increment are both odd, so the lowest bit simply alternates,
    // and the low six bits pass through all 64 values in every 64 steps.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state;
  }
};

}  // namespace

TEST(Formatter, WidthsPrecisionsAndEachConversion) {
  // The %f rows follow from scaling by 10^precision, adding 0.5 and rounding down: 2.375 at two
  // places is 237.5, then 238, printed as 2.38. With no precision given there are four places, so
  // 1e6 scales to 1e10, which is above the limit of 2000000000 and prints "big".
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
  // The limit applies to the scaled value and includes the limit itself: 200000.0 at four places
  // is exactly 2000000000 and prints, 200000.5 gives 2000005000 and is "big". Capping the
  // precision at 6 comes first, so %.8f of 2000.0 scales to 2000000000 and still prints; eight
  // places would have made it too large. 0.125 at two places is 12.5, which goes up to 13 where C
  // gives 0.12.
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
  // Two ways of going wrong are kept apart. A format that ends inside a conversion drops
  // everything from its percent sign, so "abc%12" gives "abc". An unknown letter instead prints
  // the rest of the format as it stands, later conversions included, because the type of its
  // argument is unknown and the following ones could not be found: "a%d b%yc%d" with 1 and 2 gives
  // "a1 b%yc%d".
  ExpectRows({
      {"ends after percent", FormatUnchecked("abc%"), "abc"},
      {"ends in flags", FormatUnchecked("abc%-0"), "abc"},
      {"ends in width", FormatUnchecked("abc%12"), "abc"},
      {"ends in precision", FormatUnchecked("abc%5."), "abc"},
      {"ends in length", FormatUnchecked("ab%ll"), "ab"},
      {"ends in h", FormatUnchecked("ab%h"), "ab"},
      {"unknown upper letter", FormatUnchecked("a%Qb"), "a%Qb"},
      {"unknown after length", FormatUnchecked("%lq"), "%lq"},
      {"unknown: the rest is text", FormatUnchecked("%q %d %s", 5, "x"), "%q %d %s"},
      {"unknown amid text", FormatUnchecked("a%d b%yc%d", 1, 2), "a1 b%yc%d"},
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
  // Each case keeps its format and arguments inside a callable that takes just buffer and size, so
  // the same conversion can be repeated at each size in the loop below.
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
    // These two are ASSERTs because the rest of the test builds on them: the loop bound and the
    // buffer size come from full, and the expected prefixes from reference, so a cut or
    // unterminated reference would make the later checks meaningless.
    ASSERT_LT(full, sizeof reference) << c.what;
    ASSERT_EQ(full, std::strlen(reference)) << c.what;
    // A null buffer with size 0 must still return the full length, so a caller can measure a text
    // before it has room for it.
    EXPECT_EQ(c.call(nullptr, 0), full) << c.what << ": size 0 with no buffer";

    // The sizes run from nothing up to two bytes more than needed. For "abcdef" full is 6: size 6
    // still loses the last character to the terminator, size 7 is the first that holds everything,
    // and size 8 leaves a byte that must stay untouched.
    for (uint32_t size = 0; size <= full + 2; ++size) {
      SCOPED_TRACE(std::string(c.what) + ", size " + std::to_string(size));
      // The largest size passed is full + 2, so at least six '#' bytes lie behind the permitted
      // area to show a write past the end.
      std::vector<char> buffer(full + 8, '#');
      EXPECT_EQ(c.call(buffer.data(), size), full);
      // With size 0 there is no room even for the terminator, so nothing may change. It must be
      // handled before the next step, where size - 1 would wrap to 4294967295.
      if (size == 0) {
        EXPECT_EQ(std::string(buffer.data(), buffer.size()), std::string(buffer.size(), '#'));
        continue;
      }
      uint32_t stored = full < size - 1 ? full : size - 1;
      EXPECT_EQ(std::string(buffer.data(), stored), std::string(reference, stored));
      EXPECT_EQ(buffer[stored], '\0');
      // The check starts right after the terminator and not at size, so clearing the unused rest
      // of a large enough buffer counts as a failure too.
      for (uint32_t i = stored + 1; i < buffer.size(); ++i) {
        EXPECT_EQ(buffer[i], '#') << "byte " << i << " written";
      }
    }
  }
}

TEST(Formatter, CutsToTheBufferAndReturnsTheWholeLength) {
  // The array starts without a terminator, so the string comparison below can succeed only if the
  // formatter writes one into the fourth byte, giving up a character of text for it.
  char buffer[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(StrFormat(buffer, sizeof buffer, "%s", "abcdef"), 6u);
  EXPECT_STREQ(buffer, "abc");

  // A buffer of one byte holds the terminator and no text, yet the result still counts all five
  // digits.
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
  // A negative result means snprintf failed; cast to unsigned it would pass for a huge length. The
  // ASSERT leaves this helper but not the test that called it.
  ASSERT_GE(theirLength, 0);
  EXPECT_EQ(ourLength, static_cast<uint32_t>(theirLength));
  EXPECT_STREQ(ours, theirs);

  // Besides three very short buffers, ourLength is the largest size that still cuts and ourLength
  // + 1 the smallest that does not. An empty text makes ourLength 0, which is skipped here;
  // TruncationContract covers size 0.
  const uint32_t sizes[] = {1, 2, 3, ourLength, ourLength + 1};
  for (uint32_t size : sizes) {
    if (size == 0) {
      continue;
    }
    // Both buffers get the same filler, so one memcmp over size + 4 bytes compares the stored
    // text, the terminator, the unused bytes and four bytes past the permitted end. That reach
    // needs texts a few bytes shorter than the 256-byte arrays.
    std::memset(ours, '#', sizeof ours);
    std::memset(theirs, '#', sizeof theirs);
    EXPECT_EQ(StrFormat(ours, size, format, args...), static_cast<uint32_t>(theirLength));
    std::snprintf(theirs, size, format, args...);
    EXPECT_EQ(0, std::memcmp(ours, theirs, size + 4)) << "size " << size;
  }
}

// The trace shows the arguments as written in the source, since the helper sees only their values.
// The do-while makes the macro a single statement and ends the trace with it.
#define EXPECT_SAME_AS_C(...)   \
  do {                          \
    SCOPED_TRACE(#__VA_ARGS__); \
    ExpectSameAsC(__VA_ARGS__); \
  } while (0)

TEST(Formatter, IntegersMatchC) {
  const int values[] = {0, 1, -1, 7, 42, -42, 9999, -100000, 123456789, INT_MAX, INT_MIN};
  // '0' is left out for signed values here: it pads before the sign, see ZeroPaddingPrecedesSign.
  const char* signedFormats[] = {"%d", "%i", "%1d", "%5d", "%-5d|", "%-05d|", "%12i", "%-12d|", "%--7d|"};
  // The zero flag can be tested against C here because an unsigned number has no sign for the
  // zeros to stand before or behind.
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
    // A negative star width means left-justified in its absolute value: width -8 with 42 gives
    // "[42      ]".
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
  // The bound is the largest 64-bit value divided by ten, so power *= 10 cannot overflow. The last
  // power pushed is 10^18. The neighbours on either side catch a wrong digit count, as between 999
  // and 1000.
  for (uint64_t power = 10; power < 0x1999999999999999ull; power *= 10) {
    values.push_back(power - 1);
    values.push_back(power);
    values.push_back(power + 1);
  }
  Lcg random{12345};
  for (int i = 0; i < 500; ++i) {
    uint64_t value = random.Next();
    // Shifting by the number's own low six bits spreads the magnitudes, where plain 64-bit draws
    // would nearly all have 19 or 20 digits. The shift is at most 63, so it is always defined, and
    // because of how those bits cycle, 64 draws in a row use each shift once.
    values.push_back(value >> (value & 63));
  }
  for (uint64_t value : values) {
    SCOPED_TRACE("value " + std::to_string(value));
    // The same bits are read both ways, so a value with the top bit set tests the negative side:
    // all ones prints as 18446744073709551615 and as -1. The two locals also have exactly the
    // types %lld and %llu ask for, which uint64_t need not have.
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
      // For -42 at width 8 the plain text has three characters, so five zeros go in front:
      // "00000-42". The condition keeps a width below the length from becoming a negative count,
      // which would turn into a huge size.
      std::string expected = std::string(width > length ? width - length : 0, '0') + plain;
      SCOPED_TRACE("width " + std::to_string(width) + " with " + plain);
      EXPECT_EQ(Format("%0*lld", width, value), expected);
      // The 32-bit form is tried only where the cast keeps the value. Checking the lower bound is
      // enough, as the largest value in the table is 1000.
      if (value >= INT_MIN) {
        EXPECT_EQ(Format("%0*d", width, static_cast<int>(value)), expected);
      }
    }
  }
}

TEST(Formatter, StringsAndCharsMatchC) {
  // The last text starts with one character of three bytes. Precision and width count bytes on
  // both sides, so "%.3s" takes just that character and "%8s" adds no padding to the nine bytes.
  const char* strings[] = {"", "a", "ab", "abcdef", "hello world", "\xe2\x82\xac bytes"};
  const char* formats[] = {
      "%s", "%8s", "%-8s|", "%.0s", "%.3s", "%10.3s", "%-10.3s|", "%.20s", "%2s", "[%s][%-3s]", "%--6s|"};
  for (const char* s : strings) {
    for (const char* format : formats) {
      SCOPED_TRACE(std::string(format) + " with \"" + s + "\"");
      // The one format with two conversions is recognised by its "][" and needs the string twice;
      // with a single argument the second %s would read one that was not passed.
      if (StrFind(format, "][") != nullptr) {
        ExpectSameAsC(format, s, s);
      } else {
        ExpectSameAsC(format, s);
      }
    }
    // The numbers serve first as precision and then as width. As a precision, -1 counts as not
    // given, so the whole string is printed; as a width it means left-justified in one column.
    for (int precision : {-1, 0, 2, 50}) {
      SCOPED_TRACE("star precision " + std::to_string(precision) + " with \"" + s + "\"");
      ExpectSameAsC("[%.*s]", precision, s);
      ExpectSameAsC("[%*s]", precision, s);
    }
  }
  // The characters are held as int because that is what a char becomes when passed through an
  // ellipsis, and what %c reads.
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
    // Dropping 11 bits leaves 53, the precision of a double, and the divisor is 2^53, so the
    // conversion and the division are both exact and the result stays below 1.
    double unit = static_cast<double>(random.Next() >> 11) / 9007199254740992.0;  // [0, 1)
    // Maps [0, 1) to [-scale, scale), so both signs occur and the scale changes from one round to
    // the next.
    double value = (unit - 0.5) * 2.0 * scales[i % 5];
    int precision = static_cast<int>(random.Next() % 8);  // 7 tests the cap at 6
    int effective = precision > 6 ? 6 : precision;
    double scaled = std::fabs(value) * std::pow(10.0, effective);
    char ours[64];
    StrFormat(ours, sizeof ours, "%.*f", precision, value);
    SCOPED_TRACE(std::string("%.") + std::to_string(precision) + "f with " + std::to_string(value));
    // This repeats the formatter's own range rule so the test knows which answer to expect:
    // 2500000 at three places scales to 2.5 thousand million, which is over the limit and prints
    // "big", where C would print the digits.
    if (scaled > 2000000000.0) {
      EXPECT_STREQ(ours, "big");
      ++big;
      continue;
    }
    double fraction = scaled - std::floor(scaled);
    // Near a half the two may rightly differ: ours sends an exact half up, while C rounds the
    // exact binary value and settles a tie by the even digit. Scaling in double arithmetic can
    // also shift a value slightly across the half, hence a margin and not a test for equality.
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
    // A multiple of ten is also a multiple of five, so these rounds use the scale 1.0. The text
    // then has at most nine characters, as in "-0.123456", and width 14 always adds padding.
    if (i % 10 == 0) {
      StrFormat(ours, sizeof ours, "%14.*f|", effective, value);
      std::snprintf(theirs, sizeof theirs, "%14.*f|", effective, value);
      EXPECT_STREQ(ours, theirs) << "width";
      StrFormat(ours, sizeof ours, "%-14.*f|", effective, value);
      std::snprintf(theirs, sizeof theirs, "%-14.*f|", effective, value);
      EXPECT_STREQ(ours, theirs) << "left";
      // Negative values are left out because ours would put the zeros before the minus sign and C
      // puts them after it.
      if (value >= 0) {
        StrFormat(ours, sizeof ours, "%014.*f", effective, value);
        std::snprintf(theirs, sizeof theirs, "%014.*f", effective, value);
        EXPECT_STREQ(ours, theirs) << "zero padding";
      }
    }
  }
  // The loop skips values near a half and sets "big" ones apart, so these totals make sure that
  // enough draws reached each comparison; without them a change to the ranges could leave the test
  // passing while it checks little.
  EXPECT_GT(compared, 4000);
  EXPECT_GT(big, 50);
}

// --- the game's printf (DbgPrint's formatter): the C library is the reference throughout ---

static uint32_t GameFormatInto(char* buffer, uint32_t size, const char* format, ...) {
  // There is no format attribute on this wrapper, as spellings such as %I64d and %S would not pass
  // the compiler's check. It passes on the returned length and writes into the caller's buffer, so
  // callers can try different sizes.
  va_list args;
  va_start(args, format);
  uint32_t length = StrFormatGameV(buffer, size, format, args);
  va_end(args);
  return length;
}

// Ours against a reference text: the same text and length at full size, and when cut, its prefix,
// the terminator and nothing written past it.
template <typename... Ours>
static void ExpectGameGives(const char* ourFormat, std::tuple<Ours...> ours, const std::string& reference) {
  // The arguments are kept in a tuple so that one set can be used again for each size. std::apply
  // unpacks them into an ordinary variadic call, where the usual promotions apply.
  auto callOurs = [&](char* buffer, uint32_t size) {
    return std::apply([&](auto... a) { return GameFormatInto(buffer, size, ourFormat, a...); }, ours);
  };
  static char text[4096];
  // Leaves room for the check behind a cut: size goes up to the reference length plus one, and
  // eight more bytes are filled and inspected.
  ASSERT_LT(reference.size(), sizeof text - 16);
  EXPECT_EQ(callOurs(text, sizeof text), (uint32_t)reference.size());
  EXPECT_EQ(std::string(text), reference);
  EXPECT_EQ(callOurs(nullptr, 0), (uint32_t)reference.size()) << "size 0";
  const uint32_t sizes[] = {1, 2, 5, (uint32_t)reference.size(), (uint32_t)reference.size() + 1};
  for (uint32_t size : sizes) {
    // Sizes beyond the length plus the terminator cut nothing and are skipped. For the reference
    // "42" that drops size 5 and leaves 1, 2 and 3.
    if (size == 0 || size > reference.size() + 1) continue;
    std::memset(text, '#', size + 8);
    EXPECT_EQ(callOurs(text, size), (uint32_t)reference.size());
    // Building a std::string stops at the first NUL, so this also checks where the terminator
    // sits. At size 5 the text "-1234567" must come out as "-123".
    EXPECT_EQ(std::string(text), reference.substr(0, size - 1)) << "size " << size;
    for (uint32_t i = size; i < size + 8; ++i) EXPECT_EQ(text[i], '#') << "size " << size << ", byte " << i;
  }
}

template <typename... Args>
static std::string CFormat(const char* format, Args... args) {
  static char text[4096];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  int length = std::snprintf(text, sizeof text, format, args...);
#pragma GCC diagnostic pop
  EXPECT_GE(length, 0) << format;
  EXPECT_LT(length, (int)sizeof text) << format;
  // A failed snprintf returns a negative number, which as a size_t would ask for an enormous
  // string; the empty string lets the test go on after the failure is recorded.
  return length < 0 ? std::string() : std::string(text, (size_t)length);
}

// Ours is spelt the game's way (%I64d, %S with 16-bit text), theirs the C library's way with the same
// meaning. The reference's arguments may differ in type only (16-bit text against wchar_t text).
template <typename... Ours, typename... Theirs>
static void ExpectGameSameAsC(const char* ourFormat, std::tuple<Ours...> ours, const char* theirFormat,
                              std::tuple<Theirs...> theirs) {
  SCOPED_TRACE(std::string(ourFormat) + " against " + theirFormat);
  // The reference is formatted first and handed over as a string, so the two sides share no
  // arguments or buffers and each can have the types its own format needs.
  ExpectGameGives(ourFormat, ours, std::apply([&](auto... a) { return CFormat(theirFormat, a...); }, theirs));
}

// For formats that both sides spell alike. A call with two formats and two tuples would fit this
// template as well, but overload resolution prefers the form above as the more specialised one, so
// both can have the same name.
template <typename... Args>
static void ExpectGameSameAsC(const char* format, Args... args) {
  ExpectGameSameAsC(format, std::make_tuple(args...), format, std::make_tuple(args...));
}

// Used for the hand-written rows. A text too long for the buffer is noticed here as well: strlen
// could then be 511 at most while the returned length is 512 or more.
static std::string GameFormat(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  uint32_t length = StrFormatGameV(buffer, sizeof buffer, format, args);
  va_end(args);
  EXPECT_EQ(length, std::strlen(buffer)) << format;
  return std::string(buffer);
}

TEST(GamePrintf, IntegersMatchC) {
  const int values[] = {0, 1, -1, 7, 8, 42, -42, 255, 9999, -100000, 123456789, INT_MAX, INT_MIN};
  // Unlike the other formatter, this one follows C for precision and zeros. Precision is a minimum
  // number of digits and switches the zero flag off, so %08.3d of 7 is five blanks and "007"; %.0d
  // of 0 prints nothing; %05d of -42 is "-0042"; and with "%+ d" the plus wins over the blank.
  const char* signedFormats[] = {"%d",
                                 "%i",
                                 "%+d",
                                 "% d",
                                 "%+ d",
                                 "%-+6d|",
                                 "%05d",
                                 "%+05d",
                                 "% 05d",
                                 "%-05d|",
                                 "%.3d",
                                 "%.0d",
                                 "%8.3d",
                                 "%-8.3d|",
                                 "%08.3d",
                                 "%+.2d",
                                 "%1d",
                                 "%12.10d",
                                 "%-+12.4i|"};
  const char* unsignedFormats[] = {"%u",    "%o",    "%#o",  "%x",    "%#x",     "%X",     "%#X",
                                   "%#08x", "%#.3x", "%.0x", "%#.0o", "%.5u",    "%08.3u", "%-#10x|",
                                   "%+u",   "% x",   "%#5o", "%#.0x", "%-012o|", "%.12X"};
  for (int value : values) {
    for (const char* format : signedFormats) ExpectGameSameAsC(format, value);
    for (const char* format : unsignedFormats) {
      // mingw's C library prints nothing here, against C's rule: see OwnRules.
      if (value == 0 && std::strcmp(format, "%#.0o") == 0) continue;
      ExpectGameSameAsC(format, (unsigned)value);
    }
    // The same number is used as width and as precision. -9 means left-justified as a width and
    // not given as a precision, and -9 / 2 is -4, also not given. Width 13 with precision 6 turns
    // 42 into five blanks and "0x00002a".
    for (int width : {-9, 0, 4, 13}) {
      ExpectGameSameAsC("[%+*d]", width, value);
      ExpectGameSameAsC("[%.*d]", width, value);
      ExpectGameSameAsC("[%#*.*x]", width, width / 2, (unsigned)value);
    }
    // The game's 32-bit forms.
    const char* thirtyTwo[][2] = {{"%ld", "%d"}, {"%I32d", "%d"}, {"%Id", "%d"}, {"%+li", "%+i"}, {"%05ld", "%05d"}};
    for (auto& forms : thirtyTwo) ExpectGameSameAsC(forms[0], std::make_tuple(value), forms[1], std::make_tuple(value));
    const char* thirtyTwoUnsigned[][2] = {{"%lu", "%u"}, {"%lx", "%x"}, {"%I32X", "%X"}, {"%#Io", "%#o"}};
    for (auto& forms : thirtyTwoUnsigned)
      ExpectGameSameAsC(forms[0], std::make_tuple((unsigned)value), forms[1], std::make_tuple((unsigned)value));
  }
  // h and hh narrow the argument, as in C.
  for (int value : {0, 70000, 300, -1, 0x1ff, 65535, 0x12345, -129, 128, INT_MIN}) {
    // Only the low 16 or 8 bits count, read with the conversion's signedness: 70000 becomes 4464
    // for %hd and 112 for %hhd, 300 becomes 44 for %hhd, 128 becomes -128 and -129 becomes 127.
    // The other formatter prints 70000 for %hd.
    for (const char* format : {"%hd", "%hhd", "%hi", "%+hhi", "%05hd"}) ExpectGameSameAsC(format, value);
    for (const char* format : {"%hu", "%hhu", "%hx", "%#hhx", "%hho", "%hX"})
      ExpectGameSameAsC(format, (unsigned)value);
  }
}

TEST(GamePrintf, SixtyFourBitIntegersMatchC) {
  std::vector<uint64_t> values = {0,
                                  1,
                                  0xFFFFFFFFull,
                                  0x100000000ull,
                                  1ull << 40,
                                  0x7FFFFFFFFFFFFFFFull,
                                  0x8000000000000000ull,
                                  0xFFFFFFFFFFFFFFFFull,
                                  999999999999999999ull};
  Lcg random{4242};
  for (int i = 0; i < 300; ++i) {
    uint64_t value = random.Next();
    values.push_back(value >> (value & 63));
  }
  // Each pair holds the game's spelling and the one for the C library. In %025.20I64d the
  // precision switches the zero flag off, so the number is filled with zeros to 20 digits and then
  // with blanks to 25 columns.
  const char* signedForms[][2] = {{"%I64d", "%lld"},
                                  {"%I64i", "%lli"},
                                  {"%+I64d", "%+lld"},
                                  {"% I64d", "% lld"},
                                  {"%025.20I64d", "%025.20lld"},
                                  {"%lld", "%lld"},
                                  {"%020lli", "%020lli"},
                                  {"%jd", "%lld"}};
  const char* unsignedForms[][2] = {{"%I64u", "%llu"},
                                    {"%I64x", "%llx"},
                                    {"%I64X", "%llX"},
                                    {"%#I64o", "%#llo"},
                                    {"%-#22I64x|", "%-#22llx|"},
                                    {"%llu", "%llu"},
                                    {"%#llX", "%#llX"},
                                    {"%.0I64u", "%.0llu"}};
  for (uint64_t value : values) {
    for (auto& form : signedForms)
      ExpectGameSameAsC(form[0], std::make_tuple((long long)value), form[1], std::make_tuple((long long)value));
    for (auto& form : unsignedForms) {
      ExpectGameSameAsC(
          form[0], std::make_tuple((unsigned long long)value), form[1], std::make_tuple((unsigned long long)value));
    }
  }
  // A 64-bit argument does not put the next one out of step.
  ExpectGameSameAsC("%I64d %s %d",
                    std::make_tuple(-5000000000ll, "then", 7),
                    "%lld %s %d",
                    std::make_tuple(-5000000000ll, "then", 7));
}

// Shared by the table test and the random test. Each entry must take exactly one double and no
// star argument, because the callers pass nothing else.
static const char* const kFloatFormats[] = {
    "%e",       "%E",      "%.0e",     "%#.0e", "%.3e",  "%+.3e",   "% .3e", "%12.4e", "%-12.4e|", "%012.4e",
    "%+012.4e", "%.17e",   "%.25e",    "%f",    "%F",    "%.0f",    "%#.0f", "%.1f",   "%.3f",     "%+f",
    "% f",      "%015.3f", "%-15.3f|", "%.10f", "%.20f", "%+08.2f", "%.40f", "%g",     "%G",       "%#g",
    "%.0g",     "%#.0g",   "%.1g",     "%.2g",  "%.10g", "%.17g",   "%+g",   "%-12g|", "%012g",    "%#.3g",
    "%.20g",    "% G",     "%#.10G",   "%8.0f", "%.0E",  "%#8.1g"};

// C's %#g from the C library's own %e and %f, by the standard's rule: with P significant digits and
// X the exponent %e gives at precision P - 1, %f with precision P - 1 - X when P > X >= -4, else %e
// with precision P - 1. (glibc's own %#g loses the zeros after a rounding carry into a new digit.)
static std::string AlternateGReference(const char* format, double value) {
  std::cmatch parts;
  // The groups are the minus flag, the width, the precision, the letter and a closing bar. A
  // format with other flags does not match and gets the library's own answer, as do infinities and
  // NaN, which have no exponent to read. A new %#g entry with more flags therefore needs the
  // pattern extended.
  if (!std::regex_match(format, parts, std::regex(R"(%#(-?)(\d*)(?:\.(\d+))?([gG])(\|?))")) || !std::isfinite(value)) {
    return CFormat(format, value);
  }
  // A missing precision means 6 and a precision of 0 counts as 1, as C has it for %g.
  int significant = parts[3].matched ? std::stoi(parts[3]) : 6;
  if (significant == 0) significant = 1;
  std::string exponentForm = CFormat("%.*e", significant - 1, value);
  // The exponent is read from the rounded text and not worked out from the value, since rounding
  // can raise it. 999999.5 with six digits becomes 1.00000e+06, so X is 6, P > X fails and the e
  // style is chosen. 9.9996 with three digits becomes 1.00e+01, so X is 1 and %f with one decimal
  // gives "10.0".
  int exponent = std::stoi(exponentForm.substr(exponentForm.find('e') + 1));
  bool upper = parts[4] == "G";
  std::string style = significant > exponent && exponent >= -4 ? "f" : upper ? "E" : "e";
  int precision = style == "f" ? significant - 1 - exponent : significant - 1;
  // Rebuilds the format with the same minus flag, width and closing bar, so padding is applied to
  // the final text. The '#' stays in to keep the decimal point when no decimals follow it.
  std::string reference = "%#" + parts[1].str() + parts[2].str() + ".*" + style + parts[5].str();
  return CFormat(reference.c_str(), precision, value);
}

static void ExpectGameFloatSameAsC(const char* format, double value) {
  // Only '#' together with g or G takes the rebuilt reference; '#' with e or f is compared with
  // the library directly.
  if (std::strchr(format, '#') != nullptr && (std::strchr(format, 'g') || std::strchr(format, 'G'))) {
    SCOPED_TRACE(std::string(format) + " against C's rule");
    ExpectGameGives(format, std::make_tuple(value), AlternateGReference(format, value));
  } else {
    ExpectGameSameAsC(format, value);
  }
}

TEST(GamePrintf, FloatsMatchC) {
  const double inf = std::numeric_limits<double>::infinity();
  // The table gathers awkward spots: ties such as 2.5, which %.0f turns into 2, and 9.5, which
  // becomes 10 and gains a digit; 1e22, the last power of ten a double holds exactly, beside 1e23;
  // the largest, smallest normal and smallest subnormal values; and both zeros, both infinities
  // and NaN.
  const double values[] = {0.0,
                           -0.0,
                           1.0,
                           -1.0,
                           0.5,
                           1.5,
                           2.5,
                           -2.5,
                           0.125,
                           0.375,
                           1e-5,
                           1.5e-5,
                           123456789.0,
                           1e15,
                           1e16,
                           1e17,
                           1e21,
                           1e22,
                           1e23,
                           1e100,
                           1e300,
                           -1e300,
                           DBL_MAX,
                           DBL_MIN,
                           DBL_TRUE_MIN,
                           0.1,
                           1.0 / 3,
                           2.0 / 3,
                           9.5,
                           99.95,
                           999999.5,
                           9999995.0,
                           0.00001234,
                           123.456,
                           0.999999999,
                           9.999999e9,
                           5e-5,
                           0.0001,
                           0.00001,
                           1e-300,
                           6.02214076e23,
                           3.141592653589793,
                           2.718281828459045,
                           0.05,
                           0.15,
                           0.25,
                           0.35,
                           1e-7,
                           99999.95,
                           inf,
                           -inf,
                           std::nan("")};
  for (double value : values) {
    for (const char* format : kFloatFormats) ExpectGameFloatSameAsC(format, value);
    // Sixty places go far beyond the 17 digits that identify a double, so the exact binary value
    // has to be written out. In the %g line the precision is also the width, where -1 means
    // left-justified in one column.
    for (int precision : {-1, 0, 1, 6, 16, 60}) {
      ExpectGameSameAsC("[%.*e]", precision, value);
      ExpectGameSameAsC("[%*.*g]", precision, precision, value);
      ExpectGameSameAsC("[%.*f]", precision, value);
    }
  }
  // long double is double on the game's compiler.
  ExpectGameSameAsC("%Lf %Lg", std::make_tuple(2.5, 1e-9), "%f %g", std::make_tuple(2.5, 1e-9));
}

// Doubles from random bit patterns, so every exponent and the halfway cases the table misses come up.
TEST(GamePrintf, RandomFloatsMatchC) {
  Lcg random{2024};
  for (int i = 0; i < 4000; ++i) {
    uint64_t bits = random.Next();
    if (i % 4 == 0) bits &= 0xC03FFFFFFFFFFFFFull | (random.Next() & 0x00C0000000000000ull);  // near 1
    if (i % 4 == 1) bits &= ~0xFFFFFFFFull;  // short mantissas: exact halves come up
    double value;
    // Copying the bytes turns the pattern into a double without breaking the aliasing rules and
    // without the numeric conversion a cast would do.
    std::memcpy(&value, &bits, sizeof value);
    // mingw's C library drops a NaN's sign: see OwnRules.
    if (std::isnan(value)) value = std::fabs(value);
    int precision = (int)(random.Next() % 24);
    const char* format = kFloatFormats[random.Next() % (sizeof kFloatFormats / sizeof kFloatFormats[0])];
    ExpectGameFloatSameAsC(format, value);
    ExpectGameSameAsC("%.*e", precision, value);
    ExpectGameSameAsC("%.*g", precision, value);
    // Keeps %f with random precision to moderate lengths. Infinities and NaN fail this comparison
    // too, so here they are left to the other formats.
    if (std::fabs(value) < 1e30) ExpectGameSameAsC("%.*f", precision, value);
  }
}

// 16-bit text as the game passes it, beside the same text as the C library's wchar_t.
namespace {

// Holds one text in both widths, as wchar_t is not 16 bits on every host. The formatters receive
// pointers into these members, so the object must outlive the calls that use it.
struct WideText {
  std::vector<uint16_t> ours;
  std::wstring theirs;
  // Takes ASCII only: where char is signed, a byte above 0x7F would be widened with its sign and
  // become a different character.
  explicit WideText(const char* ascii) {
    for (const char* c = ascii; *c != 0; ++c) {
      ours.push_back((uint16_t)*c);
      theirs.push_back((wchar_t)*c);
    }
    // The vector needs its own terminator, while theirs gets one from c_str().
    ours.push_back(0);
  }
};

}  // namespace

TEST(GamePrintf, WideStringsAndCharactersMatchC) {
  const char* texts[] = {"", "w", "wide", "wide text here", "0123456789abcdefghij"};
  // C counts the precision of %ls in output bytes. These texts are ASCII, one byte to a character,
  // so a count of characters gives the same cut and the comparison holds.
  const char* forms[][2] = {{"%S", "%ls"},
                            {"%ws", "%ls"},
                            {"%ls", "%ls"},
                            {"%10S", "%10ls"},
                            {"%-10ws|", "%-10ls|"},
                            {"%.2S", "%.2ls"},
                            {"%.0ws", "%.0ls"},
                            {"[%8.3lS]", "[%8.3ls]"},
                            {"%-3.30S|", "%-3.30ls|"}};
  for (const char* text : texts) {
    WideText wide(text);
    for (auto& form : forms) {
      ExpectGameSameAsC(form[0], std::make_tuple(wide.ours.data()), form[1], std::make_tuple(wide.theirs.c_str()));
    }
    // h asks for narrow text whatever the letter.
    ExpectGameSameAsC("%hs|%hS", std::make_tuple(text, text), "%s|%s", std::make_tuple(text, text));
    // A wide string does not put the next argument out of step.
    ExpectGameSameAsC(
        "%S %d", std::make_tuple(wide.ours.data(), 42), "%ls %d", std::make_tuple(wide.theirs.c_str(), 42));
  }
  // For a null wide string the expected text is whatever the host library prints, so the typed
  // null pointers matter: each side has to be passed a pointer, not an integer zero.
  ExpectGameSameAsC("%S", std::make_tuple((const uint16_t*)nullptr), "%ls", std::make_tuple((const wchar_t*)nullptr));
  for (int c : {'A', 'z', ' ', '0'}) {
    const char* charForms[][2] = {{"%C", "%lc"},
                                  {"%wc", "%lc"},
                                  {"%lc", "%lc"},
                                  {"%3C", "%3lc"},
                                  {"%-3wc|", "%-3lc|"},
                                  {"%hC", "%c"},
                                  {"%hc", "%c"}};
    for (auto& form : charForms) ExpectGameSameAsC(form[0], std::make_tuple(c), form[1], std::make_tuple((wint_t)c));
  }
}

// Where C leaves it open or the C library cannot answer: the game's rules, written out.
TEST(GamePrintf, OwnRules) {
  // The address of this variable is passed for %n. Its value is compared at the end, which shows
  // that refusing the conversion also means storing nothing through the pointer.
  int untouched = 12345;
  // 0xE9 and 0x20AC lie outside ASCII and each come out as one '?', while the 't' between them is
  // kept.
  const uint16_t nonAscii[] = {0xE9, 't', 0x20AC, 0};
  // Refused conversions print the rest of the format as text, so the arguments behind them stay
  // unread. In the sign row 2.25 at one place is a tie and goes to the even 2.2, where the other
  // formatter gives 2.3, and "-1.50e+00" already has nine characters, so width 8 adds no zeros.
  ExpectRows({
      {"%n is refused and the rest is text", GameFormat("a%nb %d %s", &untouched, 5, "x"), "a%nb %d %s"},
      {"unknown letter: the rest is text", GameFormat("[%q] %d %s", 5, "x"), "[%q] %d %s"},
      {"unknown after flags and length", GameFormat("%d %-5lq %d", 1, 2), "1 %-5lq %d"},
      {"counted strings are not known", GameFormat("%Z|%s", "x", "y"), "%Z|%s"},
      {"I with other digits", GameFormat("%I6d %d", 1, 2), "%I6d %d"},
      {"hexadecimal floats are not known", GameFormat("%a|%f", 1.0, 2.0), "%a|%f"},
      {"ends inside a conversion", GameFormat("abc%-0"), "abc"},
      {"pointer", GameFormat("%p", (void*)(uintptr_t)0x10000), "00010000"},
      {"pointer width",
       GameFormat("%12p|%4p", (void*)(uintptr_t)0x12345, (void*)(uintptr_t)0x12345),
       "000000012345|12345"},
      {"16-bit text above ASCII", GameFormat("%S|%C", nonAscii, 0x20AC), "?t?|?"},
      {"zero pads after the sign", GameFormat("%05d|%+06.1f|%08.2e", -42, 2.25, -1.5), "-0042|+002.2|-1.50e+00"},
      {"percent", GameFormat("100%% %d", 7), "100% 7"},
      {"a negative NaN keeps its sign",
       GameFormat("%f|%+e|%G", -std::nan(""), -std::nan(""), -std::nan("")),
       "-nan|-nan|-NAN"},
      {"%#.0o of 0 is a single 0", GameFormat("[%#.0o][%#.0x][%.0o][%#5.0o]", 0u, 0u, 0u, 0u), "[0][][][    0]"},
      {"%#g after a carry into a new digit keeps P digits",
       GameFormat("%#g|%#.3G", 999999.5, 9.9996),
       "1.00000e+06|10.0"},
      {"z and t are 32-bit, j 64-bit",
       GameFormat("%zu %td %jd %d", 7u, -3, (long long)-5000000000ll, 9),
       "7 -3 -5000000000 9"},
  });
  EXPECT_EQ(untouched, 12345);
}

// --- string routines ---

static int Sign(int value) { return (value > 0) - (value < 0); }

TEST(StringRoutines, Length) {
  // The count is in bytes up to the first NUL: what follows the one inside "ab\0cd" is ignored,
  // and bytes above 0x7F count like any others.
  EXPECT_EQ(StrLength(""), 0u);
  EXPECT_EQ(StrLength("abc"), 3u);
  EXPECT_EQ(StrLength("ab\0cd"), 2u);
  EXPECT_EQ(StrLength("\xff\x80"), 2u);
}

TEST(StringRoutines, CompareReturnsByteDifference) {
  // whole is the exact result expected from StrCompare and bounded the one from StrCompareN with n
  // bytes. "abc" against "abd" differs by -1 as a whole but is equal within two bytes.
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
    // The C library promises only the sign of its result, so against it the signs are compared;
    // the exact byte difference is checked by the two lines above.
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
  // The direction of folding shows with characters that lie between the two cases: '_' is 95 and
  // 'a' is 97, so the result is -2, while folding to upper case would compare 95 with 65 and turn
  // the order round. A shorter string compares its terminator, so "Key" against "KEYS" gives 0 -
  // 's'.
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
  // The counter is an int so that it can reach 256 and end the loop; a char would wrap before
  // that.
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
      // Both results are const char*, so this compares positions and not text, and null must match
      // null. "aab" in "aaab" needs a fresh start inside a partial match: the try at index 0 fails
      // on its third byte and the match is at index 1.
      EXPECT_EQ(StrFind(text, needle), std::strstr(text, needle));
    }
  }
  const char* text = "abc";
  EXPECT_EQ(StrFind(text, ""), text);
}

TEST(StringRoutines, FindCharMatchesCLibrary) {
  const char* texts[] = {"", "a", "hello world", "path/to/file.ext", "\xff\x80\xff"};
  for (const char* text : texts) {
    // Byte 0 is included: both searches must then return the address of the terminator and not
    // null, as strchr and strrchr do.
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
  // The size counts the terminator, so size 3 stores "ab" and size 4 is the first that holds
  // "abc".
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
    // Bytes after the terminator must keep their filler. strncpy would fill the rest with zeros,
    // and a caller relying on that would be wrong here.
    for (uint32_t i = written; i < sizeof buffer; ++i) {
      EXPECT_EQ(buffer[i], '#') << "byte " << i;
    }
  }
}

TEST(StringRoutines, AppendBounded) {
  // The size is that of the whole buffer, not of the space left as with strncat: "ab" plus "cdef"
  // in 5 bytes keeps two old characters, adds two and ends with the terminator.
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
    // Copies the start text with its terminator, so a row's size must be at least the length of
    // start plus one; otherwise the test itself would write past the vector.
    std::memcpy(buffer.data(), c.start, std::strlen(c.start) + 1);
    StrAppendBounded(buffer.data(), c.source, c.size);
    EXPECT_STREQ(buffer.data(), c.result);
  }

  // A buffer without a terminator inside its size is treated as full.
  std::vector<char> unterminated(4, 'z');
  StrAppendBounded(unterminated.data(), "more", 4);
  EXPECT_EQ(std::string(unterminated.data(), 4), "zzzz");

  // Size 0 must leave even the first byte alone, so the routine may not write a terminator without
  // looking at the size.
  char untouched = '#';
  StrAppendBounded(&untouched, "x", 0);
  EXPECT_EQ(untouched, '#');
}

// --- memory routines, against the C library on every length and alignment that matters to
// their 16-byte chunks ---

static std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) {
    // 37 is odd, so 256 bytes in a row are all different. The buffers here are shorter than that,
    // so a byte copied from the wrong place cannot happen to match the right one.
    bytes[i] = static_cast<uint8_t>(seed + i * 37);
  }
  return bytes;
}

TEST(MemoryRoutines, CopyAndFillMatchCLibrary) {
  // Seventy bytes take in four full chunks of 16 and a rest, and the smaller counts give each
  // possible rest from 0 to 15.
  for (uint32_t count = 0; count <= 70; ++count) {
    for (uint32_t offset = 0; offset < 4; ++offset) {
      SCOPED_TRACE("count " + std::to_string(count) + " offset " + std::to_string(offset));
      // The eight extra bytes leave at least five unused behind the copied area, since neither
      // offset goes above 3. The whole vectors are compared, so a stray write before or after the
      // area shows.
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
    // The shifts go beyond 16 in both directions, so the overlap is tried with distances shorter
    // than a chunk, where a careless chunked copy would read bytes it has already overwritten, and
    // with longer ones.
    for (int shift = -20; shift <= 20; ++shift) {
      SCOPED_TRACE("count " + std::to_string(count) + " shift " + std::to_string(shift));
      std::vector<uint8_t> ours = Pattern(count + 48, 9);
      std::vector<uint8_t> theirs = ours;
      // Starting at 22 keeps each move inside the vector: the lowest target is byte 2, and the
      // highest ends at count + 42 of count + 48.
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
  // Index 33 lies behind two full chunks of 16, in the rest of a 40-byte compare. The byte goes
  // from 200 to 201, so the expected result is -1, while a count of 33 stops at index 32 and must
  // give 0.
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
    // memcmp too promises only a sign, so the exact difference is checked by the line above and
    // the library confirms the direction.
    EXPECT_EQ(Sign(MemCompare(c.a.data(), c.b.data(), c.count)), Sign(std::memcmp(c.a.data(), c.b.data(), c.count)));
  }
}
