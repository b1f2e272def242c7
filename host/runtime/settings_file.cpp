// Kerbwick.ini beside the program: read once at start-up, later one key at a time. Every rewrite
// goes to a file beside it that then replaces it, so that a crash or a full disk halfway through
// leaves the old settings whole.
#include "host_paths.h"
#include "log.h"
#include "platform.h"
#include "settings.h"
#include "settings_text.h"
#include "string_routines.h"

// Serialises SettingsReadKey and SettingsWriteKey, which the page code and the workers call.
static HostLock gSettingsLock;

static void SettingsPath(char* path, uint32_t size) { StrFormat(path, size, "%s/Kerbwick.ini", ProgramFolder()); }

// Reads at most kSettingsFileMaxBytes of the file into text; the text ends at the first NUL.
static FileResult ReadSettingsFile(char* text) {
  text[0] = 0;
  char path[kHostPathBufferChars];
  SettingsPath(path, sizeof(path));
  HostFile* file = nullptr;
  FileResult result = FileOpen(path, kFileAccessRead, kFileOpenExisting, &file);
  if (result != kFileOk) return result;
  uint32_t read = 0;
  result = FileReadAt(file, text, kSettingsFileMaxBytes, 0, &read);
  FileClose(file);
  text[read] = 0;
  return result;
}

static FileResult WriteWhole(const char* path, uint32_t disposition, const char* text, uint32_t length) {
  HostFile* file = nullptr;
  FileResult result = FileOpen(path, kFileAccessRead | kFileAccessWrite, disposition, &file);
  if (result != kFileOk) return result;
  uint32_t written = 0;
  result = FileWriteAt(file, text, length, 0, &written);
  FileClose(file);
  if (result == kFileOk && written != length) result = kFileOtherFailure;
  return result;
}

static FileResult ReplaceSettingsFile(const char* text) {
  char path[kHostPathBufferChars];
  char temporary[kHostPathBufferChars];
  SettingsPath(path, sizeof(path));
  StrFormat(temporary, sizeof(temporary), "%s.new", path);
  FileResult result = WriteWhole(temporary, kFileCreateAlways, text, StrLength(text));
  if (result == kFileOk && !MovePath(temporary, path)) result = kFileOtherFailure;
  if (result != kFileOk) DeletePath(temporary);
  return result;
}

static void WarnUnknownSetting(const char* key, void* context) {
  LogMessage(kLogWarning, "Kerbwick.ini: unknown setting '%s'", key);
}

FileResult LoadSettings() {
  static char text[kSettingsFileMaxBytes + 1];
  HostLockEnter(&gSettingsLock);
  FileResult result = ReadSettingsFile(text);
  if (result == kFileNotFound) {
    char path[kHostPathBufferChars];
    SettingsPath(path, sizeof(path));
    result = WriteWhole(path, kFileCreateNew, kDefaultSettingsText, DefaultSettingsTextLength());
    // This run keeps the start values: a window, and controllers shared.
    if (result == kFileOk) LogMessage(kLogInfo, "created Kerbwick.ini with default settings");
    HostLockLeave(&gSettingsLock);
    return result;
  }
  if (result != kFileOk) {
    HostLockLeave(&gSettingsLock);
    return result;
  }
  uint32_t parsedLength = 0;
  for (uint32_t step = 0; step < kUpgradeStepCount; step++) {
    // What the last step appends is read from the next start on.
    if (step == kUpgradeMissingSettings) parsedLength = StrLength(text);
    char message[200];
    if (!ApplySettingsUpgrade(step, text, message, sizeof(message))) continue;
    ReplaceSettingsFile(text);
    LogMessage(kLogInfo, "%s", message);
  }
  text[parsedLength] = 0;
  ParseSettingsText(text, &gHostSettings, WarnUnknownSetting, nullptr);
  HostLockLeave(&gSettingsLock);
  return kFileOk;
}

FileResult SettingsReadKey(const char* key, char* buffer, uint32_t size) {
  static char text[kSettingsFileMaxBytes + 1];
  if (size > 0) buffer[0] = 0;
  HostLockEnter(&gSettingsLock);
  FileResult result = ReadSettingsFile(text);
  if (result == kFileOk) FindSettingValue(text, key, buffer, size);
  HostLockLeave(&gSettingsLock);
  return result;
}

FileResult SettingsWriteKey(const char* key, const char* value) {
  // The player's profile keeps its own copy of controller_layout: it is handed over here once
  // profiles exist.
  static char text[kSettingsFileMaxBytes + 1];
  static char newText[kSettingsWriteMaxBytes + 1];
  HostLockEnter(&gSettingsLock);
  FileResult result = ReadSettingsFile(text);
  // A missing file counts as empty; one that cannot be read is not overwritten.
  if (result == kFileNotFound) result = kFileOk;
  if (result == kFileOk) {
    ReplaceSettingLine(text, key, value, newText, sizeof(newText));
    result = ReplaceSettingsFile(newText);
  }
  HostLockLeave(&gSettingsLock);
  return result;
}
