// Bringing an older Kerbwick.ini up to date: notes and values that changed meaning, and settings
// that came later. Each step edits the text in place and leaves it alone when the result would not
// fit in what is read of the file.
#include "settings_text.h"
#include "string_routines.h"

// What earlier versions wrote, looked for word for word.
static const char kOldFrameRateNote[] = "; fps_limit: 60 = original Xbox speed. 120 = EXPERIMENTAL";
static const char kOldFrameRateNoteTwoLines[] =
    "; fps_limit: auto = 120 on a display of 120 Hz or more, otherwise 60; or 60 (the Xbox's rate) or 120.\r\n"
    "; F3 switches between 60 and 120 while playing.\r\n";
static const char kOldResolutionNote[] =
    "; resolution: the height the game is drawn at, e.g. 720, 1080, 1440, 2160.\r\n";
static const char kNewResolutionNote[] =
    "; resolution: the height the game is drawn at, e.g. 720, 1080, 1440, 2160 (4K), 4320 (8K; graphics card only).\r\n";
static const char kOldSaveFolderNote[] =
    "; program. To move them, copy the UDATA and TDATA folders from Save Data to the new folder first.\r\n";
static const char kNewSaveFolderNote[] =
    "; program. To move them, copy everything in Save Data (a folder for each save, and High Scores) first.\r\n";
static const char kOldControllersNote[] = "; controllers: shared = every pad (and the keyboard) controls player 1";
static const char kOldHudStyleNote[] = "; hud_style: kerbwick";
static const char kFrameRateLine[] = "\nfps_limit = auto\r\n";

struct Span {
  const char* text;
  uint32_t length;
};

// A setting's entry in the default text: its note, which begins with noteStart, and its key line
// (keyLine is that line with the LF before it and the CRLF after it).
struct DefaultEntry {
  Span note;
  Span line;
};

static DefaultEntry FindDefaultEntry(const char* noteStart, const char* keyLine) {
  const char* note = StrFind(kDefaultSettingsText, noteStart);
  const char* line = StrFind(note, keyLine) + 1;
  return {{note, (uint32_t)(line - note)}, {line, StrLength(keyLine) - 1}};
}

static uint32_t LineEnd(const char* text, uint32_t at) {
  const char* lf = StrFindChar(text + at, '\n');
  return lf != nullptr ? (uint32_t)(lf + 1 - text) : StrLength(text);
}

// Replaces text[start, end) with the pieces; 0 (and nothing changed) when the result would not fit.
static uint32_t ReplaceRange(char* text, uint32_t maxLength, uint32_t start, uint32_t end, const Span* pieces,
                             uint32_t pieceCount) {
  uint32_t length = StrLength(text);
  uint32_t inserted = 0;
  for (uint32_t i = 0; i < pieceCount; i++) inserted += pieces[i].length;
  uint32_t newLength = length - (end - start) + inserted;
  if (newLength > maxLength) return 0;
  MemMove(text + start + inserted, text + end, length - end + 1);
  uint32_t at = start;
  for (uint32_t i = 0; i < pieceCount; i++) {
    MemCopy(text + at, pieces[i].text, pieces[i].length);
    at += pieces[i].length;
  }
  return 1;
}

static Span Literal(const char* text) { return {text, StrLength(text)}; }

// A note of an earlier version and the key line after it, replaced from the note through that line.
static uint32_t ReplaceNoteAndLine(char* text, uint32_t maxLength, const char* oldNote, const char* keyText,
                                   const Span* pieces, uint32_t pieceCount) {
  const char* note = StrFind(text, oldNote);
  if (note == nullptr) return 0;
  const char* line = StrFind(note, keyText);
  if (line == nullptr) return 0;
  return ReplaceRange(
      text, maxLength, (uint32_t)(note - text), LineEnd(text, (uint32_t)(line - text)), pieces, pieceCount);
}

static uint32_t UpgradeFrameRateNote(char* text, uint32_t maxLength, char* message, uint32_t size) {
  Span pieces[] = {FindDefaultEntry("; fps_limit:", kFrameRateLine).note, Literal("fps_limit = auto\r\n")};
  if (!ReplaceNoteAndLine(text, maxLength, kOldFrameRateNote, "fps_limit = 60", pieces, 2)) return 0;
  StrCopyBounded(message, "Kerbwick.ini: fps_limit is now auto (120 on a 120 Hz display)", size);
  return 1;
}

static uint32_t UpgradeNotes(char* text, uint32_t maxLength, char* message, uint32_t size) {
  Span frameRate = FindDefaultEntry("; fps_limit:", kFrameRateLine).note;
  struct Swap {
    const char* old;
    Span replacement;
  };
  const Swap swaps[] = {
      {kOldFrameRateNoteTwoLines, frameRate},
      {kOldResolutionNote, Literal(kNewResolutionNote)},
      {kOldSaveFolderNote, Literal(kNewSaveFolderNote)},
  };
  // All of them or none: the whole result must fit.
  uint32_t newLength = StrLength(text);
  uint32_t found = 0;
  for (const Swap& swap : swaps) {
    if (StrFind(text, swap.old) == nullptr) continue;
    found++;
    newLength = newLength - StrLength(swap.old) + swap.replacement.length;
  }
  if (found == 0 || newLength > maxLength) return 0;
  for (const Swap& swap : swaps) {
    const char* at = StrFind(text, swap.old);
    if (at == nullptr) continue;
    uint32_t start = (uint32_t)(at - text);
    ReplaceRange(text, maxLength, start, start + StrLength(swap.old), &swap.replacement, 1);
  }
  StrCopyBounded(message, "Kerbwick.ini: notes brought up to date", size);
  return 1;
}

static uint32_t UpgradeControllers(char* text, uint32_t maxLength, char* message, uint32_t size) {
  const char* note = StrFind(text, kOldControllersNote);
  if (note == nullptr) return 0;
  const char* line = StrFind(note, "controllers =");
  if (line == nullptr) return 0;
  // The old default was shared; only a player's own choice of separate is kept.
  const char* value = line + 13;
  uint32_t valueLength = 0;
  while (value[valueLength] != 0 && value[valueLength] != '\r' && value[valueLength] != '\n') valueLength++;
  bool keepSeparate = valueLength == 9 && StrCompareN(value, " separate", 9) == 0;
  Span pieces[] = {FindDefaultEntry("; controllers:", "\ncontrollers = auto\r\n").note,
                   Literal(keepSeparate ? "controllers = separate\r\n" : "controllers = auto\r\n")};
  if (!ReplaceRange(text, maxLength, (uint32_t)(note - text), LineEnd(text, (uint32_t)(line - text)), pieces, 2)) {
    return 0;
  }
  StrFormat(message,
            size,
            "Kerbwick.ini: controllers is now %s",
            keepSeparate ? "separate (kept)" : "auto (Head to Head with two pads)");
  return 1;
}

static uint32_t UpgradeHudStyle(char* text, uint32_t maxLength, char* message, uint32_t size) {
  DefaultEntry entry = FindDefaultEntry("; hud_style:", "\nhud_style = modern\r\n");
  Span pieces[] = {entry.note, entry.line};
  if (!ReplaceNoteAndLine(text, maxLength, kOldHudStyleNote, "hud_style =", pieces, 2)) return 0;
  StrCopyBounded(message, "Kerbwick.ini: hud_style is now modern / classic (set to modern)", size);
  return 1;
}

struct FixedValue {
  const char* oldLine;
  const char* newValue;
  const char* message;
};

static constexpr FixedValue kFixedValues[] = {
    {"vr_ui_shift = 30", "60", "Kerbwick.ini: vr_ui_shift is now 60 (the new default; it was 30)"},
    {"near_clip = 0.5", "0.1", "Kerbwick.ini: near_clip is now 0.1 (the new default; it was 0.5)"},
    {"driver_view_back = 2.5", "2.8", "Kerbwick.ini: driver_view_back is now 2.8 (the new default; it was 2.5)"},
    {"driver_view_side = -0.42", "-0.60", "Kerbwick.ini: driver_view_side is now -0.6 (the new default; it was -0.42)"},
};

static uint32_t UpgradeFixedValue(const FixedValue& fixed, char* text, uint32_t maxLength, char* message,
                                  uint32_t size) {
  uint32_t lineLength = StrLength(fixed.oldLine);
  for (const char* at = StrFind(text, fixed.oldLine); at != nullptr; at = StrFind(at + 1, fixed.oldLine)) {
    char after = at[lineLength];
    if (after != 0 && after != '\r' && after != '\n') continue;
    uint32_t start = (uint32_t)(StrFindChar(at, '=') + 2 - text);
    Span value = Literal(fixed.newValue);
    if (!ReplaceRange(text, maxLength, start, (uint32_t)(at - text) + lineLength, &value, 1)) return 0;
    StrCopyBounded(message, fixed.message, size);
    return 1;
  }
  return 0;
}

// Whether a line of text holds the row's key (its search text up to a blank) as the parse sees
// lines: a key the player spelt another way is still there, and one only in a note is not.
static bool HoldsRowKey(const char* text, const char* search) {
  char key[40];
  uint32_t length = 0;
  while (search[length] != 0 && search[length] != ' ' && length < sizeof(key) - 1) {
    key[length] = search[length];
    length++;
  }
  key[length] = 0;
  for (const char* line = text; *line != 0;) {
    const char* end = line + LineEnd(line, 0);
    if (LineHasParsedKey(line, end, key)) return true;
    line = end;
  }
  return false;
}

static uint32_t UpgradeMissingSettings(char* text, uint32_t maxLength, char* message, uint32_t size) {
  for (const SettingsUpgradeRow& row : kSettingsUpgradeRows) {
    if (HoldsRowKey(text, row.search)) continue;
    // Only the first missing row per start: the rows after it lie inside what it appends.
    uint32_t length = StrLength(text);
    Span pieces[] = {Literal(""), {kDefaultSettingsText + row.start, DefaultSettingsTextLength() - row.start}};
    // A last line without its line end would run into the first appended one.
    if (length > 0 && text[length - 1] != '\n') pieces[0] = Literal("\r\n");
    if (!ReplaceRange(text, maxLength, length, length, pieces, 2)) return 0;
    StrFormat(message, size, "Kerbwick.ini: added new settings (%s ...)", row.search);
    return 1;
  }
  return 0;
}

uint32_t ApplySettingsUpgrade(uint32_t step, char* text, uint32_t maxLength, char* message, uint32_t messageSize) {
  if (maxLength > kSettingsFileMaxBytes) maxLength = kSettingsFileMaxBytes;
  switch (step) {
    case kUpgradeFrameRateNote: return UpgradeFrameRateNote(text, maxLength, message, messageSize);
    case kUpgradeNotes: return UpgradeNotes(text, maxLength, message, messageSize);
    case kUpgradeControllers: return UpgradeControllers(text, maxLength, message, messageSize);
    case kUpgradeHudStyle: return UpgradeHudStyle(text, maxLength, message, messageSize);
    case kUpgradeVrUiShift:
    case kUpgradeNearClip:
    case kUpgradeDriverViewBack:
    case kUpgradeDriverViewSide:
      return UpgradeFixedValue(kFixedValues[step - kUpgradeVrUiShift], text, maxLength, message, messageSize);
    case kUpgradeMissingSettings: return UpgradeMissingSettings(text, maxLength, message, messageSize);
    default: return 0;
  }
}
