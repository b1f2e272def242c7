// The host's one printf-style formatter, in two dialects: the host's own (StrFormat), whose integer
// padding, %f and 'h' keep the host's rules, and the game's (StrFormatGameV, for DbgPrint), which
// follows the C library. It keeps counting past the end of the buffer so that callers learn the full
// length (to detect truncation and to append). A conversion it does not know ends the formatting:
// the rest of the format is copied as text, so no later conversion reads the wrong argument.
//
// Floating point is plain SSE double arithmetic and integer arithmetic on the double's bits: no
// library calls, no x87 state. %e, %g and the game's %f print the exact decimal value of the double,
// rounded half to even, as the C library does.
#include "string_routines.h"

namespace {

struct Output {
  char* buffer;
  uint32_t size;
  uint32_t position;
};

struct Spec {
  bool leftJustify;
  bool zeroPad;
  bool plus;
  bool space;
  bool alternate;
  uint32_t width;
  bool precisionSet;
  uint32_t precision;
};

enum Dialect { kHostDialect, kGameDialect };

// The argument's size as the length letters give it.
enum Length { kLengthInt, kLengthShort, kLengthChar, kLengthLongLong, kLengthWide };

}  // namespace

static void Put(Output& out, char c) {
  if (out.size != 0 && out.position < out.size - 1) {
    out.buffer[out.position] = c;
  }
  // Saturate rather than wrap: a wrapped position would store over the start of the text.
  if (out.position != 0xFFFFFFFFu) {
    ++out.position;
  }
}

static void PutRepeated(Output& out, char c, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    Put(out, c);
  }
}

static void PutText(Output& out, const char* text, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) {
    Put(out, text[i]);
  }
}

static uint32_t Padding(const Spec& spec, uint32_t length) { return spec.width > length ? spec.width - length : 0; }

// Pads the converted text to the width; the padding goes before the whole text (sign included),
// or after it with '-', where only blanks make sense.
static void PutPadded(Output& out, const Spec& spec, const char* text, uint32_t length, bool allowZero) {
  uint32_t padding = Padding(spec, length);
  if (!spec.leftJustify) {
    PutRepeated(out, (allowZero && spec.zeroPad) ? '0' : ' ', padding);
  }
  PutText(out, text, length);
  if (spec.leftJustify) {
    PutRepeated(out, ' ', padding);
  }
}

// C's padding: blanks before the prefix (sign, 0x), or zeros between it and the body when the '0'
// flag holds; blanks after everything with '-'. The body's length is given before it is written.
static uint32_t PutLeadPadding(Output& out, const Spec& spec, const char* prefix, uint32_t prefixLength,
                               uint32_t bodyLength, bool zeroAllowed) {
  uint32_t padding = Padding(spec, prefixLength + bodyLength);
  bool zeros = zeroAllowed && spec.zeroPad && !spec.leftJustify;
  if (!spec.leftJustify && !zeros) PutRepeated(out, ' ', padding);
  PutText(out, prefix, prefixLength);
  if (zeros) PutRepeated(out, '0', padding);
  return spec.leftJustify ? padding : 0;
}

// Room for the longest number (22 octal digits and a sign) and for the host's %f.
static constexpr uint32_t kNumberRoom = 24;

// Writes the digits of value right-aligned ending at end; returns the first digit.
// 64-bit values are divided in 16-bit pieces so no 64-bit division helper is needed on x86-32.
static char* DecimalDigits(char* end, uint64_t value) {
  char* p = end;
  while ((value >> 32) != 0) {
    uint32_t pieces[4] = {(uint32_t)(value >> 48) & 0xFFFF,
                          (uint32_t)(value >> 32) & 0xFFFF,
                          (uint32_t)(value >> 16) & 0xFFFF,
                          (uint32_t)value & 0xFFFF};
    uint32_t remainder = 0;
    uint64_t quotient = 0;
    for (uint32_t piece : pieces) {
      uint32_t current = (remainder << 16) | piece;
      quotient = (quotient << 16) | (current / 10);
      remainder = current % 10;
    }
    *--p = (char)('0' + remainder);
    value = quotient;
  }
  uint32_t low = (uint32_t)value;
  do {
    *--p = (char)('0' + low % 10);
    low /= 10;
  } while (low != 0);
  return p;
}

static char* HexDigits(char* end, uint64_t value, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char* p = end;
  do {
    *--p = digits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  return p;
}

static char* OctalDigits(char* end, uint64_t value) {
  char* p = end;
  do {
    *--p = (char)('0' + (value & 7));
    value >>= 3;
  } while (value != 0);
  return p;
}

static uint32_t DecimalLength(uint32_t value) {
  uint32_t length = 1;
  for (; value >= 10; value /= 10) ++length;
  return length;
}

static char* DigitsIn(char* end, uint64_t value, char conversion) {
  if (conversion == 'x' || conversion == 'X') return HexDigits(end, value, conversion == 'X');
  if (conversion == 'o') return OctalDigits(end, value);
  return DecimalDigits(end, value);
}

// d, i, u, o, x and X. The host pads with zeros before the sign and ignores the precision; the game
// follows C: the precision is the least number of digits, and zeros go after the sign.
static void PutInteger(Output& out, const Spec& spec, Dialect dialect, char conversion, uint64_t magnitude,
                       bool negative) {
  char prefix[2];
  uint32_t prefixLength = 0;
  bool isSigned = conversion == 'd' || conversion == 'i';
  if (negative) {
    prefix[prefixLength++] = '-';
  } else if (isSigned && spec.plus) {
    prefix[prefixLength++] = '+';
  } else if (isSigned && spec.space) {
    prefix[prefixLength++] = ' ';
  }
  if (spec.alternate && magnitude != 0 && (conversion == 'x' || conversion == 'X')) {
    prefix[prefixLength++] = '0';
    prefix[prefixLength++] = conversion;
  }

  char text[kNumberRoom];
  char* end = text + kNumberRoom;
  char* digits = DigitsIn(end, magnitude, conversion);
  uint32_t digitCount = (uint32_t)(end - digits);

  if (dialect == kHostDialect) {
    char whole[kNumberRoom + 2];
    MemCopy(whole, prefix, prefixLength);
    MemCopy(whole + prefixLength, digits, digitCount);
    PutPadded(out, spec, whole, prefixLength + digitCount, true);
    return;
  }

  if (spec.precisionSet && spec.precision == 0 && magnitude == 0) digitCount = 0;
  uint32_t leadingZeros = spec.precisionSet && spec.precision > digitCount ? spec.precision - digitCount : 0;
  // '#' with o: the first digit is a 0.
  if (spec.alternate && conversion == 'o' && leadingZeros == 0 && (digitCount == 0 || digits[0] != '0')) {
    leadingZeros = 1;
  }
  uint32_t trailing = PutLeadPadding(out, spec, prefix, prefixLength, leadingZeros + digitCount, !spec.precisionSet);
  PutRepeated(out, '0', leadingZeros);
  PutText(out, end - digitCount, digitCount);
  PutRepeated(out, ' ', trailing);
}

// ---- The host's %f ----

static constexpr uint32_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

static void PutHostFloat(Output& out, const Spec& spec, double value) {
  if (value != value) {
    PutPadded(out, spec, "nan", 3, false);
    return;
  }
  bool negative = value < 0.0;
  double magnitude = negative ? -value : value;
  uint32_t precision = !spec.precisionSet ? 4 : spec.precision > 6 ? 6 : spec.precision;
  double scaled = magnitude * (double)kPowersOfTen[precision];
  if (scaled > 2000000000.0) {
    PutPadded(out, spec, "big", 3, false);
    return;
  }
  // At most 2,000,000,000.5 here, inside int32: a single truncating SSE conversion.
  uint32_t n = (uint32_t)(int32_t)(scaled + 0.5);
  uint32_t scale = kPowersOfTen[precision];

  char text[kNumberRoom];
  char* end = text + kNumberRoom;
  char* p = end;
  if (precision > 0) {
    uint32_t fraction = n % scale;
    for (uint32_t i = 0; i < precision; ++i) {
      *--p = (char)('0' + fraction % 10);
      fraction /= 10;
    }
    *--p = '.';
  }
  p = DecimalDigits(p, n / scale);
  if (negative) {
    *--p = '-';
  } else if (spec.plus) {
    *--p = '+';
  } else if (spec.space) {
    *--p = ' ';
  }
  PutPadded(out, spec, p, (uint32_t)(end - p), true);
}

// ---- Exact decimal digits of a double ----

// The magnitude as a fixed-point number: the fraction in the low words (the binary point sits above
// word kFractionWords - 1), the integer part above it. 2^-1074 needs 1074 fraction bits and the
// largest double 1024 integer bits.
enum : uint32_t {
  kFractionWords = 34,
  kIntegerWords = 32,
  kGroupDigits = 4,  // the integer part is read out in groups of four digits, below 2^14
  kGroupScale = 10000,
  kMaxGroups = 80,  // 309 digits
};

namespace {

// The digits of the magnitude from the first integer digit on (none when the integer part is 0),
// then the fraction's, then zeros for ever. Index i is integer digit i while i < intDigits, else
// fraction digit i - intDigits.
struct DigitStream {
  uint16_t groups[kMaxGroups];  // least significant first
  uint32_t intDigits;
  uint32_t fraction[kFractionWords];
  uint32_t lowWord;   // the lowest fraction word that may be non-zero; kFractionWords when all are zero
  uint32_t highWord;  // one past the highest fraction word that may be non-zero
  uint32_t next;
};

}  // namespace

static void SplitDouble(double value, uint64_t* mantissa, int32_t* exponent) {
  uint64_t bits;
  MemCopy(&bits, &value, sizeof bits);
  uint32_t biased = (uint32_t)(bits >> 52) & 0x7FF;
  *mantissa = bits & 0xFFFFFFFFFFFFFull;
  if (biased != 0) *mantissa |= 1ull << 52;
  *exponent = biased != 0 ? (int32_t)biased - 1075 : -1074;
}

static void DigitStreamStart(DigitStream* s, double magnitude) {
  uint32_t words[kFractionWords + kIntegerWords];
  MemFill(words, 0, sizeof words);
  uint64_t mantissa;
  int32_t exponent;
  SplitDouble(magnitude, &mantissa, &exponent);
  for (uint32_t bit = 0; bit < 53; ++bit) {
    if (((mantissa >> bit) & 1) == 0) continue;
    uint32_t position = (uint32_t)((int32_t)(kFractionWords * 32) + exponent + (int32_t)bit);
    words[position / 32] |= 1u << (position % 32);
  }
  MemCopy(s->fraction, words, sizeof s->fraction);
  s->lowWord = 0;
  while (s->lowWord < kFractionWords && s->fraction[s->lowWord] == 0) ++s->lowWord;
  s->highWord = kFractionWords;
  while (s->highWord > s->lowWord && s->fraction[s->highWord - 1] == 0) --s->highWord;

  // The integer part, four digits at a time, divided in 16-bit halves to stay in 32-bit arithmetic.
  uint32_t* integer = words + kFractionWords;
  uint32_t top = kIntegerWords;
  while (top > 0 && integer[top - 1] == 0) --top;
  uint32_t groupCount = 0;
  while (top > 0) {
    uint32_t remainder = 0;
    for (uint32_t i = top; i-- > 0;) {
      uint32_t high = (remainder << 16) | (integer[i] >> 16);
      uint32_t low = ((high % kGroupScale) << 16) | (integer[i] & 0xFFFF);
      integer[i] = ((high / kGroupScale) << 16) | (low / kGroupScale);
      remainder = low % kGroupScale;
    }
    s->groups[groupCount++] = (uint16_t)remainder;
    while (top > 0 && integer[top - 1] == 0) --top;
  }
  s->intDigits = 0;
  if (groupCount > 0) {
    uint32_t leading = 1;
    for (uint32_t g = s->groups[groupCount - 1]; g >= 10; g /= 10) ++leading;
    s->intDigits = (groupCount - 1) * kGroupDigits + leading;
  }
  s->next = 0;
}

static uint32_t IntegerDigit(const DigitStream* s, uint32_t index) {
  uint32_t fromEnd = s->intDigits - 1 - index;
  uint32_t group = s->groups[fromEnd / kGroupDigits];
  for (uint32_t i = fromEnd % kGroupDigits; i > 0; --i) group /= 10;
  return group % 10;
}

// Multiplies the fraction by scale (at most 10^9) and returns what rises above the binary point.
static uint32_t ShiftFraction(DigitStream* s, uint32_t scale) {
  uint32_t carry = 0;
  for (uint32_t i = s->lowWord; i < s->highWord; ++i) {
    uint64_t product = (uint64_t)s->fraction[i] * scale + carry;
    s->fraction[i] = (uint32_t)product;
    carry = (uint32_t)(product >> 32);
  }
  uint32_t risen = carry;
  // Below the top word the carry only grows the fraction: nothing rises yet.
  if (s->highWord < kFractionWords) {
    if (carry != 0) s->fraction[s->highWord++] = carry;
    risen = 0;
  }
  while (s->lowWord < s->highWord && s->fraction[s->lowWord] == 0) ++s->lowWord;
  if (s->lowWord == s->highWord) s->lowWord = s->highWord = kFractionWords;
  return risen;
}

static uint32_t DigitStreamNext(DigitStream* s) {
  uint32_t index = s->next++;
  if (index < s->intDigits) return IntegerDigit(s, index);
  return ShiftFraction(s, 10);
}

// Whether every digit after those taken is 0.
static bool DigitStreamRestIsZero(const DigitStream* s) {
  for (uint32_t i = s->next; i < s->intDigits; ++i) {
    if (IntegerDigit(s, i) != 0) return false;
  }
  return s->lowWord == kFractionWords;
}

enum : uint32_t { kChunkDigits = 9, kChunkScale = 1000000000 };

static void DigitStreamSkip(DigitStream* s, uint32_t count) {
  for (; count > 0 && s->next < s->intDigits; --count) ++s->next;
  // Fraction digits nine at a time.
  for (; count >= kChunkDigits; count -= kChunkDigits) {
    ShiftFraction(s, kChunkScale);
    s->next += kChunkDigits;
  }
  for (; count > 0; --count) DigitStreamNext(s);
}

// The index of the first non-zero digit of a non-zero magnitude.
static uint32_t FirstSignificantDigit(const DigitStream& origin) {
  DigitStream s = origin;
  if (s.intDigits > 0) return 0;
  // A tiny magnitude has hundreds of zeros first: look nine digits at a time.
  for (;;) {
    uint32_t chunk = ShiftFraction(&s, kChunkScale);
    if (chunk != 0) return s.next + kChunkDigits - DecimalLength(chunk);
    s.next += kChunkDigits;
  }
}

namespace {

// The digits kept, indices first to last (none when last < first), rounded half to even at the
// digit after last. After rounding up, the last kept digit that is not 9 goes up by one and every
// kept digit after it becomes 0; when all are 9 a 1 comes before them.
struct Rounding {
  bool up;
  bool carryOut;
  int64_t lastNotNine;  // -1: none
  int64_t lastNonZero;  // -1: none, after rounding
};

}  // namespace

static Rounding RoundDigits(const DigitStream& origin, int64_t first, int64_t last) {
  DigitStream s = origin;
  Rounding r = {false, false, -1, -1};
  uint32_t lastDigit = 0;
  DigitStreamSkip(&s, (uint32_t)first);
  for (int64_t i = first; i <= last; ++i) {
    uint32_t digit = DigitStreamNext(&s);
    if (digit != 9) r.lastNotNine = i;
    if (digit != 0) r.lastNonZero = i;
    lastDigit = digit;
  }
  uint32_t dropped = DigitStreamNext(&s);
  r.up = dropped > 5 || (dropped == 5 && (!DigitStreamRestIsZero(&s) || (lastDigit & 1) != 0));
  if (r.up) {
    r.carryOut = r.lastNotNine < 0;
    r.lastNonZero = r.lastNotNine;
  }
  return r;
}

static uint32_t RoundedDigit(const Rounding& r, int64_t index, uint32_t digit) {
  if (!r.up || index < r.lastNotNine) return digit;
  return index == r.lastNotNine ? digit + 1 : 0;
}

// The body of %f: integer digits, the point and fractionShown digits of a precision-digit rounding.
static void PutFixedBody(Output& out, const DigitStream& origin, const Rounding& r, bool point,
                         uint32_t fractionShown) {
  DigitStream s = origin;
  if (r.carryOut) Put(out, '1');
  if (s.intDigits == 0 && !r.carryOut) Put(out, '0');
  uint32_t intDigits = s.intDigits;
  for (uint32_t i = 0; i < intDigits; ++i) Put(out, (char)('0' + RoundedDigit(r, i, DigitStreamNext(&s))));
  if (point) Put(out, '.');
  for (uint32_t i = 0; i < fractionShown; ++i) {
    int64_t index = (int64_t)intDigits + i;
    Put(out, (char)('0' + RoundedDigit(r, index, DigitStreamNext(&s))));
  }
}

// The body of %e: one digit, the point, fractionShown digits and the exponent.
static void PutExponentBody(Output& out, const DigitStream& origin, bool zero, uint32_t first, const Rounding& r,
                            bool point, uint32_t fractionShown, char letter, int32_t exponent) {
  DigitStream s = origin;
  if (!zero) DigitStreamSkip(&s, first);
  Put(out, r.carryOut ? '1' : (char)('0' + (zero ? 0 : RoundedDigit(r, first, DigitStreamNext(&s)))));
  if (point) Put(out, '.');
  for (uint32_t i = 1; i <= fractionShown; ++i) {
    uint32_t digit = (zero || r.carryOut) ? 0 : RoundedDigit(r, (int64_t)first + i, DigitStreamNext(&s));
    Put(out, (char)('0' + digit));
  }
  Put(out, letter);
  Put(out, exponent < 0 ? '-' : '+');
  uint32_t magnitudeOfExponent = exponent < 0 ? (uint32_t)-exponent : (uint32_t)exponent;
  if (magnitudeOfExponent < 10) Put(out, '0');
  char text[kNumberRoom];
  char* end = text + kNumberRoom;
  char* p = DecimalDigits(end, magnitudeOfExponent);
  PutText(out, p, (uint32_t)(end - p));
}

namespace {

// How %e rounds a magnitude at a precision: the first significant digit, the rounding and the
// exponent after it.
struct ExponentForm {
  uint32_t first;
  Rounding rounding;
  int32_t exponent;
};

}  // namespace

static ExponentForm ExponentFormOf(const DigitStream& digits, bool zero, uint32_t precision) {
  ExponentForm form = {0, {false, false, -1, -1}, 0};
  if (zero) return form;
  form.first = FirstSignificantDigit(digits);
  form.rounding = RoundDigits(digits, form.first, (int64_t)form.first + precision);
  form.exponent = (int32_t)digits.intDigits - 1 - (int32_t)form.first + (form.rounding.carryOut ? 1 : 0);
  return form;
}

// e, E, f, F, g and G by C's rules.
static void PutCFloat(Output& out, const Spec& spec, char conversion, double value) {
  uint64_t bits;
  MemCopy(&bits, &value, sizeof bits);
  bool negative = (bits >> 63) != 0;
  bool upper = conversion == 'E' || conversion == 'F' || conversion == 'G';
  char sign[1];
  uint32_t signLength = 0;
  if (negative) {
    sign[signLength++] = '-';
  } else if (spec.plus) {
    sign[signLength++] = '+';
  } else if (spec.space) {
    sign[signLength++] = ' ';
  }
  double magnitude = negative ? -value : value;
  if (((bits >> 52) & 0x7FF) == 0x7FF) {
    const char* text = (bits & 0xFFFFFFFFFFFFFull) != 0 ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
    uint32_t trailing = PutLeadPadding(out, spec, sign, signLength, 3, false);
    PutText(out, text, 3);
    PutRepeated(out, ' ', trailing);
    return;
  }

  // The magnitude's digits, worked out once and copied for each pass over them.
  DigitStream digits;
  DigitStreamStart(&digits, magnitude);
  bool zero = magnitude == 0.0;
  uint32_t precision = spec.precisionSet ? spec.precision : 6;
  char kind = conversion | 0x20;
  bool strip = false;
  if (kind == 'g') {
    // %g: %e's exponent at precision P - 1 picks the style; trailing zeros go unless '#'.
    uint32_t significant = precision == 0 ? 1 : precision;
    ExponentForm probe = ExponentFormOf(digits, zero, significant - 1);
    if ((int64_t)significant > probe.exponent && probe.exponent >= -4) {
      kind = 'f';
      precision = (uint32_t)((int64_t)significant - 1 - probe.exponent);
    } else {
      kind = 'e';
      precision = significant - 1;
    }
    strip = !spec.alternate;
  }

  if (kind == 'e') {
    ExponentForm form = ExponentFormOf(digits, zero, precision);
    uint32_t fractionShown = precision;
    if (strip) {
      int64_t lastNonZero = form.rounding.carryOut ? -1 : form.rounding.lastNonZero;
      fractionShown = lastNonZero > (int64_t)form.first ? (uint32_t)(lastNonZero - form.first) : 0;
    }
    bool point = fractionShown > 0 || spec.alternate;
    uint32_t exponentMagnitude = form.exponent < 0 ? (uint32_t)-form.exponent : (uint32_t)form.exponent;
    uint32_t exponentDigits = exponentMagnitude < 10 ? 2 : DecimalLength(exponentMagnitude);
    uint32_t bodyLength = 1 + (point ? 1 : 0) + fractionShown + 2 + exponentDigits;
    uint32_t trailing = PutLeadPadding(out, spec, sign, signLength, bodyLength, true);
    PutExponentBody(
        out, digits, zero, form.first, form.rounding, point, fractionShown, upper ? 'E' : 'e', form.exponent);
    PutRepeated(out, ' ', trailing);
    return;
  }

  uint32_t intDigits = digits.intDigits;
  Rounding r = RoundDigits(digits, 0, (int64_t)intDigits + precision - 1);
  // Without integer digits the 0 before the point is the kept digit a carry turns into 1.
  uint32_t intLength = intDigits == 0 ? 1 : intDigits + (r.carryOut ? 1 : 0);
  uint32_t fractionShown = precision;
  if (strip) {
    int64_t lastNonZero = r.carryOut ? -1 : r.lastNonZero;
    fractionShown = lastNonZero >= (int64_t)intDigits ? (uint32_t)(lastNonZero - intDigits + 1) : 0;
  }
  bool point = fractionShown > 0 || spec.alternate;
  uint32_t trailing = PutLeadPadding(out, spec, sign, signLength, intLength + (point ? 1 : 0) + fractionShown, true);
  PutFixedBody(out, digits, r, point, fractionShown);
  PutRepeated(out, ' ', trailing);
}

// ---- Text ----

static char NarrowCharacter(uint32_t c) { return c <= 0x7F ? (char)c : '?'; }

static void PutNarrowString(Output& out, const Spec& spec, const char* s) {
  if (s == nullptr) s = "(null)";
  uint32_t length = 0;
  while ((!spec.precisionSet || length < spec.precision) && s[length] != 0) {
    ++length;
  }
  PutPadded(out, spec, s, length, false);
}

// 16-bit text: one byte per character, '?' for those outside ASCII.
static void PutWideString(Output& out, const Spec& spec, const uint16_t* s) {
  if (s == nullptr) {
    PutNarrowString(out, spec, nullptr);
    return;
  }
  uint32_t length = 0;
  while ((!spec.precisionSet || length < spec.precision) && s[length] != 0) {
    ++length;
  }
  uint32_t padding = Padding(spec, length);
  if (!spec.leftJustify) PutRepeated(out, ' ', padding);
  for (uint32_t i = 0; i < length; ++i) Put(out, NarrowCharacter(s[i]));
  if (spec.leftJustify) PutRepeated(out, ' ', padding);
}

// ---- The walk ----

static uint32_t FormatV(char* buffer, uint32_t size, const char* format, va_list args, Dialect dialect) {
  Output out = {buffer, size, 0};
  const char* f = format;
  while (*f != 0) {
    if (*f != '%') {
      Put(out, *f++);
      continue;
    }
    const char* conversionStart = f;
    ++f;

    Spec spec = {false, false, false, false, false, 0, false, 0};
    for (;; ++f) {
      if (*f == '-') {
        spec.leftJustify = true;
      } else if (*f == '0') {
        spec.zeroPad = true;
      } else if (*f == '+') {
        spec.plus = true;
      } else if (*f == ' ') {
        spec.space = true;
      } else if (*f == '#') {
        spec.alternate = true;
      } else {
        break;
      }
    }

    if (*f == '*') {
      ++f;
      int width = va_arg(args, int);
      // As in C: a negative width from the arguments means left-justified.
      if (width < 0) {
        spec.leftJustify = true;
        spec.width = 0u - (uint32_t)width;
      } else {
        spec.width = (uint32_t)width;
      }
    } else {
      while (*f >= '0' && *f <= '9') {
        uint32_t digit = (uint32_t)(*f++ - '0');
        spec.width = spec.width > 100000000u ? spec.width : spec.width * 10 + digit;
      }
    }

    if (*f == '.') {
      ++f;
      spec.precisionSet = true;
      if (*f == '*') {
        ++f;
        int taken = va_arg(args, int);
        // As in C: a negative precision from the arguments counts as unset.
        if (taken < 0) {
          spec.precisionSet = false;
        } else {
          spec.precision = (uint32_t)taken;
        }
      } else {
        while (*f >= '0' && *f <= '9') {
          uint32_t digit = (uint32_t)(*f++ - '0');
          spec.precision = spec.precision > 100000000u ? spec.precision : spec.precision * 10 + digit;
        }
      }
    }

    // Any run of h and l (two or more l: 64-bit), then at most one of Microsoft's I64, I32 and I,
    // w (wide text), L (long double, which is double) and C99's j, z and t.
    uint32_t longCount = 0;
    uint32_t shortCount = 0;
    while (*f == 'l' || *f == 'h') {
      if (*f == 'l') {
        ++longCount;
      } else {
        ++shortCount;
      }
      ++f;
    }
    Length length = longCount >= 2    ? kLengthLongLong
                    : longCount == 1  ? kLengthWide
                    : shortCount >= 2 ? kLengthChar
                    : shortCount == 1 ? kLengthShort
                                      : kLengthInt;
    bool known = true;
    if (*f == 'I') {
      if (f[1] == '6' && f[2] == '4') {
        length = kLengthLongLong;
        f += 3;
      } else if (f[1] == '3' && f[2] == '2') {
        length = kLengthInt;
        f += 3;
      } else if (f[1] >= '0' && f[1] <= '9') {
        known = false;
      } else {
        length = kLengthInt;  // the game's pointers are 32-bit
        ++f;
      }
    } else if (*f == 'w') {
      length = kLengthWide;
      ++f;
    } else if (*f == 'j') {
      length = kLengthLongLong;
      ++f;
    } else if (*f == 'z' || *f == 't' || *f == 'L') {
      length = kLengthInt;
      ++f;
    }

    char conversion = *f;
    if (conversion == 0) {
      break;
    }
    ++f;
    // A single 'l' is 32-bit for integers; it asks for wide text only of c and s.
    bool wideText = length == kLengthWide;
    bool narrowText = shortCount > 0;
    if (length == kLengthWide) length = kLengthInt;
    if (dialect == kHostDialect && (length == kLengthShort || length == kLengthChar)) length = kLengthInt;

    switch (known ? conversion : 0) {
      case 'd':
      case 'i': {
        int64_t value;
        if (length == kLengthLongLong) {
          value = (int64_t)va_arg(args, long long);
        } else {
          int word = va_arg(args, int);
          value = length == kLengthShort ? (int16_t)word : length == kLengthChar ? (int8_t)word : word;
        }
        uint64_t magnitude = value < 0 ? 0 - (uint64_t)value : (uint64_t)value;
        PutInteger(out, spec, dialect, conversion, magnitude, value < 0);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        uint64_t value;
        if (length == kLengthLongLong) {
          value = (uint64_t)va_arg(args, unsigned long long);
        } else {
          unsigned word = va_arg(args, unsigned);
          value = length == kLengthShort ? (uint16_t)word : length == kLengthChar ? (uint8_t)word : word;
        }
        PutInteger(out, spec, dialect, conversion, value, false);
        break;
      }
      case 'p': {
        // Host pointers are 32-bit; a native 64-bit test build shows the low half.
        uint32_t value = (uint32_t)(uintptr_t)va_arg(args, void*);
        char text[kNumberRoom];
        char* end = text + kNumberRoom;
        char* p = HexDigits(end, value, false);
        uint32_t digitCount = (uint32_t)(end - p);
        uint32_t width = spec.width != 0 ? spec.width : 8;
        PutRepeated(out, '0', width > digitCount ? width - digitCount : 0);
        PutText(out, p, digitCount);
        break;
      }
      case 'c':
      case 'C': {
        bool wide = conversion == 'C' ? !narrowText : wideText;
        int value = va_arg(args, int);
        char text[1] = {wide ? NarrowCharacter((uint32_t)value & 0xFFFF) : (char)value};
        PutPadded(out, spec, text, 1, false);
        break;
      }
      case 's':
      case 'S': {
        bool wide = conversion == 'S' ? !narrowText : wideText;
        if (wide) {
          PutWideString(out, spec, va_arg(args, const uint16_t*));
        } else {
          PutNarrowString(out, spec, va_arg(args, const char*));
        }
        break;
      }
      case 'f':
        if (dialect == kHostDialect) {
          PutHostFloat(out, spec, va_arg(args, double));
        } else {
          PutCFloat(out, spec, conversion, va_arg(args, double));
        }
        break;
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G': PutCFloat(out, spec, conversion, va_arg(args, double)); break;
      case '%': Put(out, '%'); break;
      default:
        // Unknown, or refused (%n would write through a pointer): the rest is text.
        for (const char* rest = conversionStart; *rest != 0; ++rest) {
          Put(out, *rest);
        }
        f = "";
        break;
    }
  }

  if (size != 0) {
    buffer[out.position < size - 1 ? out.position : size - 1] = 0;
  }
  return out.position;
}

uint32_t StrFormatV(char* buffer, uint32_t size, const char* format, va_list args) {
  return FormatV(buffer, size, format, args, kHostDialect);
}

uint32_t StrFormatGameV(char* buffer, uint32_t size, const char* format, va_list args) {
  return FormatV(buffer, size, format, args, kGameDialect);
}

uint32_t StrFormat(char* buffer, uint32_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  uint32_t length = StrFormatV(buffer, size, format, args);
  va_end(args);
  return length;
}
