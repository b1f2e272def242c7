// The --press parser: [1-4:]NAME@[r|m]SECONDS[+SECONDS], seconds with at most three decimals.
#include "pad_pipeline.h"
#include "runtime/host_options.h"
#include "runtime/log.h"
#include "runtime/string_routines.h"

// A row fills either the button mask or the index: the eight mask rows carry kPressNoIndex, and
// the other twelve leave the mask 0 and name an analog or stick position.
const PressName kPressNames[20] = {
    {"UP", kButtonUp, kPressNoIndex},
    {"DOWN", kButtonDown, kPressNoIndex},
    {"LEFT", kButtonLeft, kPressNoIndex},
    {"RIGHT", kButtonRight, kPressNoIndex},
    {"START", kButtonStart, kPressNoIndex},
    {"BACK", kButtonBack, kPressNoIndex},
    {"L3", kButtonLeftThumb, kPressNoIndex},
    {"R3", kButtonRightThumb, kPressNoIndex},
    {"A", 0, 0},
    {"B", 0, 1},
    {"X", 0, 2},
    {"Y", 0, 3},
    {"BLACK", 0, 4},
    {"WHITE", 0, 5},
    {"LT", 0, 6},
    {"RT", 0, 7},
    {"RSLEFT", 0, 8},
    {"RSRIGHT", 0, 9},
    {"RSUP", 0, 10},
    {"RSDOWN", 0, 11},
};

enum : uint64_t { kPressDefaultMs = 200 };

// Decimal seconds as milliseconds; digits past the third decimal are ignored.
static uint64_t SecondsToMs(const char** cursor) {
  const char* p = *cursor;
  uint64_t whole = 0;
  while (*p >= '0' && *p <= '9') {
    // Once whole has twelve digits, further digits are consumed but not added, so the
    // multiplication by 1000 below cannot overflow 64 bits.
    if (whole < 100000000000ull) whole = whole * 10 + (uint64_t)(*p - '0');
    p++;
  }
  uint64_t ms = whole * 1000;
  if (*p == '.') {
    p++;
    // The weight runs 100, 10, 1 and then 0 by integer division, so .0567 adds 0 + 50 + 6 + 0 = 56
    // ms.
    uint64_t scale = 100;
    while (*p >= '0' && *p <= '9') {
      ms += (uint64_t)(*p - '0') * scale;
      scale /= 10;
      p++;
    }
  }
  *cursor = p;
  return ms;
}

uint32_t ParsePressOption(const char* text) {
  PadPipeline& pipeline = gPadPipeline;
  if (text == nullptr || pipeline.pressCount >= kPressesMax) return 0;
  PressEntry entry = {};
  if (text[0] >= '1' && text[0] <= '4' && text[1] == ':') {
    entry.port = (uint8_t)(text[0] - '1');
    text += 2;
  }
  const char* at = StrFindChar(text, '@');
  if (at == nullptr) return 0;
  uint32_t nameLength = (uint32_t)(at - text);
  const PressName* found = nullptr;
  for (const PressName& name : kPressNames) {
    // The lengths must match too, as comparing just nameLength characters would let B match BACK
    // and BLACK.
    if (StrLength(name.name) == nameLength && StrCompareN(name.name, text, nameLength) == 0) found = &name;
  }
  if (found == nullptr) return 0;
  entry.buttons = found->buttons;
  entry.index = found->index;
  const char* p = at + 1;
  if (*p == 'r') {
    entry.base = kBaseFirstRace;
    p++;
  } else if (*p == 'm') {
    entry.base = kBaseMainMenu;
    p++;
  }
  entry.startMs = SecondsToMs(&p);
  entry.lengthMs = kPressDefaultMs;
  if (*p == '+') {
    p++;
    entry.lengthMs = SecondsToMs(&p);
  }
  pipeline.presses[pipeline.pressCount++] = entry;
  return 1;
}

void TakePressOptions() {
  for (uint32_t i = 0; i < gHostOptions.pressCount; i++) {
    if (!ParsePressOption(gHostOptions.presses[i])) {
      LogMessage(kLogWarning, "bad --press %s (use e.g. START@85)", gHostOptions.presses[i]);
    }
  }
}
