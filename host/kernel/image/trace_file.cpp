/*
 * Parses one line in a single forward pass, with the index moving over address, count and name in
 * turn. For example, "0x12C841 8 Foo" gives address 0x12C841, count 8 and name "Foo".
 */
#include "trace_file.h"

#include "runtime/string_routines.h"

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = CharToLower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int ParseTraceLine(const char* line, uint32_t length, TraceLine* out) {
  MemFill(out, 0, sizeof(*out));
  uint32_t i = 0;
  while (i < length && IsBlank(line[i])) i++;
  if (i + 1 < length && line[i] == '0' && CharToLower(line[i + 1]) == 'x') i += 2;
  uint32_t digits = 0;
  for (; i < length && HexDigit(line[i]) >= 0; i++, digits++) {
    // A ninth digit would overflow 32 bits, so the line is refused; leading zeros count as digits
    // too.
    if (digits == 8) return 0;
    out->address = out->address * 16 + (uint32_t)HexDigit(line[i]);
  }
  if (digits == 0 || i == length || !IsBlank(line[i])) return 0;
  while (i < length && IsBlank(line[i])) i++;
  digits = 0;
  for (; i < length && line[i] >= '0' && line[i] <= '9'; i++, digits++) {
    // Nine decimal digits reach 999999999, which still fits.
    if (digits == 9) return 0;
    out->count = out->count * 10 + (uint32_t)(line[i] - '0');
  }
  if (digits == 0 || i == length || !IsBlank(line[i])) return 0;
  while (i < length && IsBlank(line[i])) i++;
  // Trailing blanks and a carriage return are trimmed; blanks inside the name stay.
  uint32_t end = length;
  while (end > i && (IsBlank(line[end - 1]) || line[end - 1] == '\r')) end--;
  if (end == i) return 0;
  uint32_t kept = end - i < sizeof(out->name) - 1 ? end - i : (uint32_t)sizeof(out->name) - 1;
  MemCopy(out->name, line + i, kept);
  out->name[kept] = 0;
  return 1;
}
