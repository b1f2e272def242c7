// Kerbwick.ini as text: the built-in default text, the steps that bring an older file up to date,
// the parsing of its lines into HostSettings, and reading or replacing one key's line. Texts are
// NUL-terminated; nothing here touches a file.
#pragma once

#include <stdint.h>

#include "settings.h"

enum : uint32_t {
  kSettingsFileMaxBytes = 16383,   // what is read of the file; a longer file counts as its first part
  kSettingsWriteMaxBytes = 16600,  // the text SettingsWriteKey builds
};

extern const char kDefaultSettingsText[];
uint32_t DefaultSettingsTextLength();

// ---- What was read of the file -----------------------------------------------------------------

// Only plain text is ever rewritten: a rewrite of anything else would lose what the parse cannot
// see (an editor's UTF-16, what lies behind a NUL or past what is read).
enum SettingsFileKind : uint32_t {
  kSettingsFileText,
  kSettingsFileUtf16,    // a UTF-16 byte-order mark: nothing in it is read
  kSettingsFileNul,      // the text before the first NUL is read
  kSettingsFileTooLong,  // its first kSettingsFileMaxBytes are read
};

struct SettingsFileView {
  SettingsFileKind kind;
  uint32_t textStart;  // past a UTF-8 byte-order mark, which a rewrite keeps
  uint32_t textEnd;    // the text to read is [textStart, textEnd)
};

// count: the bytes read from the start of the file, at most kSettingsFileMaxBytes + 1; one more
// than is read means that the file is longer.
SettingsFileView ViewSettingsFile(const char* bytes, uint32_t count);

// ---- Upgrade steps ---------------------------------------------------------------------------

// In the order they are applied. The fixed values are one step each: each logs its own line.
enum SettingsUpgradeStep : uint32_t {
  kUpgradeFrameRateNote,
  kUpgradeNotes,
  kUpgradeControllers,
  kUpgradeHudStyle,
  kUpgradeVrUiShift,
  kUpgradeNearClip,
  kUpgradeDriverViewBack,
  kUpgradeDriverViewSide,
  kUpgradeMissingSettings,  // appends the default text from the first missing row of the upgrade table
  kUpgradeStepCount,
};

// The rows of the missing-settings step: when search is nowhere in the file, the default text from
// start to its end is appended.
struct SettingsUpgradeRow {
  const char* search;
  uint32_t start;  // offset into the default text
};
enum : uint32_t { kSettingsUpgradeRowCount = 35 };
extern const SettingsUpgradeRow kSettingsUpgradeRows[kSettingsUpgradeRowCount];

// Applies one step to text (room for maxLength bytes, at most kSettingsFileMaxBytes, and the
// terminator). Returns 1 and the line to log in message when the step changed the text; 0 when it
// did not apply, or when its result would pass maxLength.
uint32_t ApplySettingsUpgrade(uint32_t step, char* text, uint32_t maxLength, char* message, uint32_t messageSize);

// ---- Parsing ---------------------------------------------------------------------------------

typedef void (*UnknownSettingHandler)(const char* key, void* context);

// The key of the line [line, end) as the parse sees it: the text before '=' (in the part before any
// ';'), without surrounding blanks, tabs and CRs. Its length, or 0 when the line has no key.
uint32_t ParsedLineKey(const char* line, const char* end, const char** key);
// Whether the line's key, as the parse sees it, is key (ASCII case ignored).
bool LineHasParsedKey(const char* line, const char* end, const char* key);
// Whether the start-up parse takes a value from key (ASCII case ignored); keys read on demand and
// unknown keys are not.
bool SettingParsedAtStart(const char* key, uint32_t length);

// Parses every line of text into settings (keys and values lower-cased, notes after ';' dropped).
// Each key that is not known is passed to unknown, lower-cased.
void ParseSettingsText(const char* text, HostSettings* settings, UnknownSettingHandler unknown, void* context);

// The number forms of the file, also used for the numbers of the command line.
// Leading decimal digits (none gives 0), at most 0x7FFFFFFF.
int32_t SettingInteger(const char* text);
// An optional '-', decimal digits and an optional '.' with more digits; anything else ends it.
float SettingReal(const char* text);

// The button_prompts words (lower case), also taken by --prompts; anything else is auto.
ButtonPrompts ButtonPromptsFromName(const char* name);

// ---- One key -----------------------------------------------------------------------------------

// Copies the raw value of the first line whose key is key (compared exactly) into buffer and
// returns 1; stores "" and returns 0 when no line is the key's.
uint32_t FindSettingValue(const char* text, const char* key, char* buffer, uint32_t size);

// Builds into out (outSize bytes with the terminator) the text with key's first line replaced by
// "key = value" and CRLF and its later lines left out, or that line appended when no line is the
// key's. A line is key's when it begins with key as written or when the parse sees key in it. Every
// other key that the start-up parse reads from several lines keeps one line, where its first stood,
// with the value of its last. A line that would not fit is left out, and its bytes are counted in
// leftOut when it is given. Returns the new length.
uint32_t ReplaceSettingLine(const char* text, const char* key, const char* value, char* out, uint32_t outSize,
                            uint32_t* leftOut = nullptr);
