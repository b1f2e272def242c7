// The host's one printf-style formatter. It keeps counting past the end of the buffer so that
// callers learn the full length (to detect truncation and to append).
//
// Floating point is plain SSE double arithmetic: no library calls, no x87 state, and nothing that
// needs a 64-bit division helper from the compiler's support library.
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
  uint32_t width;
};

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

// Pads the converted text to the width; the padding goes before the whole text (sign included),
// or after it with '-', where only blanks make sense.
static void PutPadded(Output& out, const Spec& spec, const char* text, uint32_t length, bool allowZero) {
  uint32_t padding = spec.width > length ? spec.width - length : 0;
  if (!spec.leftJustify) {
    PutRepeated(out, (allowZero && spec.zeroPad) ? '0' : ' ', padding);
  }
  for (uint32_t i = 0; i < length; ++i) {
    Put(out, text[i]);
  }
  if (spec.leftJustify) {
    PutRepeated(out, ' ', padding);
  }
}

// Room for the longest number (20 digits and a sign) and for %f: 10 integer digits, '.', 6 digits.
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

static constexpr uint32_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

static void PutFloat(Output& out, const Spec& spec, double value, bool precisionSet, uint32_t precision) {
  if (value != value) {
    PutPadded(out, spec, "nan", 3, false);
    return;
  }
  bool negative = value < 0.0;
  double magnitude = negative ? -value : value;
  if (!precisionSet) {
    precision = 4;
  } else if (precision > 6) {
    precision = 6;
  }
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
  }
  PutPadded(out, spec, p, (uint32_t)(end - p), true);
}

uint32_t StrFormatV(char* buffer, uint32_t size, const char* format, va_list args) {
  Output out = {buffer, size, 0};
  const char* f = format;
  while (*f != 0) {
    if (*f != '%') {
      Put(out, *f++);
      continue;
    }
    ++f;

    Spec spec = {false, false, 0};
    for (;; ++f) {
      if (*f == '-') {
        spec.leftJustify = true;
      } else if (*f == '0') {
        spec.zeroPad = true;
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

    bool precisionSet = false;
    uint32_t precision = 0;
    if (*f == '.') {
      ++f;
      precisionSet = true;
      if (*f == '*') {
        ++f;
        int taken = va_arg(args, int);
        // As in C: a negative precision from the arguments counts as unset.
        if (taken < 0) {
          precisionSet = false;
        } else {
          precision = (uint32_t)taken;
        }
      } else {
        while (*f >= '0' && *f <= '9') {
          uint32_t digit = (uint32_t)(*f++ - '0');
          precision = precision > 100000000u ? precision : precision * 10 + digit;
        }
      }
    }

    uint32_t longCount = 0;
    while (*f == 'l' || *f == 'h') {
      if (*f == 'l') {
        ++longCount;
      }
      ++f;
    }
    bool wide = longCount >= 2;

    char conversion = *f;
    if (conversion == 0) {
      break;
    }
    ++f;

    char text[kNumberRoom];
    char* end = text + kNumberRoom;
    switch (conversion) {
      case 'd':
      case 'i': {
        int64_t value = wide ? (int64_t)va_arg(args, long long) : va_arg(args, int);
        uint64_t magnitude = value < 0 ? 0 - (uint64_t)value : (uint64_t)value;
        char* p = DecimalDigits(end, magnitude);
        if (value < 0) {
          *--p = '-';
        }
        PutPadded(out, spec, p, (uint32_t)(end - p), true);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        uint64_t value = wide ? (uint64_t)va_arg(args, unsigned long long) : va_arg(args, unsigned int);
        char* p = conversion == 'u' ? DecimalDigits(end, value) : HexDigits(end, value, conversion == 'X');
        PutPadded(out, spec, p, (uint32_t)(end - p), true);
        break;
      }
      case 'p': {
        // Host pointers are 32-bit; a native 64-bit test build shows the low half.
        uint32_t value = (uint32_t)(uintptr_t)va_arg(args, void*);
        char* p = HexDigits(end, value, false);
        uint32_t length = (uint32_t)(end - p);
        uint32_t width = spec.width != 0 ? spec.width : 8;
        PutRepeated(out, '0', width > length ? width - length : 0);
        for (; p != end; ++p) {
          Put(out, *p);
        }
        break;
      }
      case 'c': {
        text[0] = (char)va_arg(args, int);
        PutPadded(out, spec, text, 1, false);
        break;
      }
      case 's': {
        const char* s = va_arg(args, const char*);
        if (s == nullptr) {
          s = "(null)";
        }
        uint32_t length = 0;
        while ((!precisionSet || length < precision) && s[length] != 0) {
          ++length;
        }
        PutPadded(out, spec, s, length, false);
        break;
      }
      case 'f': PutFloat(out, spec, va_arg(args, double), precisionSet, precision); break;
      case '%': Put(out, '%'); break;
      default:
        Put(out, '%');
        Put(out, conversion);
        break;
    }
  }

  if (size != 0) {
    buffer[out.position < size - 1 ? out.position : size - 1] = 0;
  }
  return out.position;
}

uint32_t StrFormat(char* buffer, uint32_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  uint32_t length = StrFormatV(buffer, size, format, args);
  va_end(args);
  return length;
}
