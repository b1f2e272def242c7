// Kerbwick.ini beside the program: read once at start-up, later one key at a time. Every rewrite
// goes to a file beside it that then replaces it, so that a crash or a full disk halfway through
// leaves the old settings whole. Only plain text is rewritten, and never past what a start reads.
#include "host_paths.h"
#include "log.h"
#include "platform.h"
#include "platform_rules.h"
#include "settings.h"
#include "settings_text.h"
#include "string_routines.h"

// Serialises SettingsReadKey and SettingsWriteKey, which the page code and the workers call; also
// guards the counts of warnings below.
static HostLock gSettingsLock;
static uint32_t gKindsWarned;  // a bit per SettingsFileKind
static uint32_t gTooLongWrites;

static const char kUtf8Mark[] = "\xEF\xBB\xBF";

// One read of the file: the text to use starts at text (past a UTF-8 byte-order mark) and ends
// with a NUL; view says whether the file may be rewritten.
struct SettingsRead {
  char bytes[kSettingsFileMaxBytes + 2];
  SettingsFileView view;
  const char* text;
};

static void SettingsPath(char* path, uint32_t size) { StrFormat(path, size, "%s/Kerbwick.ini", ProgramFolder()); }

// One byte more than is used, so that a longer file shows.
static FileResult ReadSettingsFile(SettingsRead* read) {
  read->bytes[0] = 0;
  read->view = {kSettingsFileText, 0, 0};
  read->text = read->bytes;
  char path[kHostPathBufferChars];
  SettingsPath(path, sizeof(path));
  HostFile* file = nullptr;
  FileResult result = FileOpen(path, kFileAccessRead, kFileOpenExisting, &file);
  if (result != kFileOk) return result;
  uint32_t count = 0;
  result = FileReadAt(file, read->bytes, kSettingsFileMaxBytes + 1, 0, &count);
  FileClose(file);
  read->view = ViewSettingsFile(read->bytes, count);
  read->bytes[read->view.textEnd] = 0;
  read->text = read->bytes + read->view.textStart;
  return result;
}

// Once per kind and run: the player learns why the file is left alone, and no more.
static void WarnFileLeftAlone(const SettingsFileView& view) {
  if (view.kind == kSettingsFileText || (gKindsWarned & (1u << view.kind)) != 0) return;
  gKindsWarned |= 1u << view.kind;
  switch (view.kind) {
    case kSettingsFileUtf16:
      LogMessage(kLogWarning,
                 "Kerbwick.ini: the file is UTF-16 text, which this program does not read: the built-in settings "
                 "are used and the file is left as it is (save it as UTF-8 to use it)");
      break;
    case kSettingsFileNul:
      LogMessage(kLogWarning,
                 "Kerbwick.ini: a NUL byte at offset %u: only the settings before it are used, and the file is left "
                 "as it is",
                 view.textEnd);
      break;
    case kSettingsFileTooLong:
      LogMessage(kLogWarning,
                 "Kerbwick.ini: longer than %u bytes: only the settings in its first %u bytes are used, and the file "
                 "is left as it is",
                 kSettingsFileMaxBytes,
                 kSettingsFileMaxBytes);
      break;
    case kSettingsFileText: break;
  }
}

static FileResult WriteWhole(const char* path, uint32_t disposition, const char* mark, const char* text,
                             uint32_t length) {
  HostFile* file = nullptr;
  FileResult result = FileOpen(path, kFileAccessRead | kFileAccessWrite, disposition, &file);
  if (result != kFileOk) return result;
  uint32_t markLength = StrLength(mark);
  uint32_t written = 0;
  result = FileWriteAt(file, mark, markLength, 0, &written);
  if (result == kFileOk && written != markLength) result = kFileOtherFailure;
  if (result == kFileOk) {
    result = FileWriteAt(file, text, length, markLength, &written);
    if (result == kFileOk && written != length) result = kFileOtherFailure;
  }
  FileClose(file);
  return result;
}

// The new text (behind the byte-order mark the file had) replaces the file.
static FileResult ReplaceSettingsFile(const SettingsRead& read, const char* text) {
  char path[kHostPathBufferChars];
  char temporary[kHostPathBufferChars];
  SettingsPath(path, sizeof(path));
  // The replacing move cannot say why it failed: a file that may not be written says it here.
  HostFile* probe = nullptr;
  FileResult result = FileOpen(path, kFileAccessWrite, kFileOpenExisting, &probe);
  FileClose(probe);
  if (result != kFileOk && result != kFileNotFound) return result;
  StrFormat(temporary, sizeof(temporary), "%s.new", path);
  const char* mark = read.view.textStart != 0 ? kUtf8Mark : "";
  result = WriteWhole(temporary, kFileCreateAlways, mark, text, StrLength(text));
  if (result == kFileOk && !MovePath(temporary, path)) result = kFileOtherFailure;
  if (result != kFileOk) DeletePath(temporary);
  return result;
}

static void WarnUnknownSetting(const char* key, void* context) {
  LogMessage(kLogWarning, "Kerbwick.ini: unknown setting '%s'", key);
}

// Applies the upgrade steps in order, each rewriting the file. The first rewrite that fails stops
// them: the text stays as the file holds it, and the reason is logged once.
static void UpgradeSettingsFile(SettingsRead* read, char* text, uint32_t* parsedLength) {
  static char upgraded[kSettingsFileMaxBytes + 1];
  uint32_t maxLength = kSettingsFileMaxBytes - read->view.textStart;
  *parsedLength = StrLength(text);
  for (uint32_t step = 0; step < kUpgradeStepCount; step++) {
    // What the last step appends is read from the next start on.
    if (step == kUpgradeMissingSettings) *parsedLength = StrLength(text);
    char message[200];
    StrCopyBounded(upgraded, text, sizeof(upgraded));
    if (!ApplySettingsUpgrade(step, upgraded, maxLength, message, sizeof(message))) continue;
    FileResult result = ReplaceSettingsFile(*read, upgraded);
    if (result != kFileOk) {
      LogMessage(kLogWarning,
                 "Kerbwick.ini: could not be brought up to date (%s); its settings are used as they stand",
                 FileResultText(result));
      return;
    }
    StrCopyBounded(text, upgraded, kSettingsFileMaxBytes + 1);
    LogMessage(kLogInfo, "%s", message);
  }
}

FileResult LoadSettings() {
  static SettingsRead read;
  HostLockEnter(&gSettingsLock);
  FileResult result = ReadSettingsFile(&read);
  if (result == kFileNotFound) {
    char path[kHostPathBufferChars];
    SettingsPath(path, sizeof(path));
    result = WriteWhole(path, kFileCreateNew, "", kDefaultSettingsText, DefaultSettingsTextLength());
    // This run keeps the start values: a window, and controllers shared.
    if (result == kFileOk) LogMessage(kLogInfo, "created Kerbwick.ini with default settings");
    HostLockLeave(&gSettingsLock);
    return result;
  }
  if (result != kFileOk) {
    HostLockLeave(&gSettingsLock);
    return result;
  }
  char* text = read.bytes + read.view.textStart;
  uint32_t parsedLength = StrLength(text);
  if (read.view.kind == kSettingsFileText) {
    UpgradeSettingsFile(&read, text, &parsedLength);
  } else {
    WarnFileLeftAlone(read.view);
  }
  text[parsedLength] = 0;
  ParseSettingsText(text, &gHostSettings, WarnUnknownSetting, nullptr);
  HostLockLeave(&gSettingsLock);
  return kFileOk;
}

FileResult SettingsReadKey(const char* key, char* buffer, uint32_t size) {
  static SettingsRead read;
  if (size > 0) buffer[0] = 0;
  HostLockEnter(&gSettingsLock);
  FileResult result = ReadSettingsFile(&read);
  if (result == kFileOk) FindSettingValue(read.text, key, buffer, size);
  HostLockLeave(&gSettingsLock);
  return result;
}

FileResult SettingsWriteKey(const char* key, const char* value) {
  // The player's profile keeps its own copy of controller_layout: it is handed over here once
  // profiles exist.
  static SettingsRead read;
  static char newText[kSettingsWriteMaxBytes + 1];
  HostLockEnter(&gSettingsLock);
  FileResult result = ReadSettingsFile(&read);
  // A missing file counts as empty; one that cannot be read is not overwritten.
  if (result == kFileNotFound) result = kFileOk;
  if (result == kFileOk && read.view.kind != kSettingsFileText) {
    WarnFileLeftAlone(read.view);
    result = kFileOtherFailure;
  }
  if (result == kFileOk) {
    uint32_t leftOut = 0;
    uint32_t length = ReplaceSettingLine(read.text, key, value, newText, sizeof(newText), &leftOut);
    if (leftOut == 0 && read.view.textStart + length <= kSettingsFileMaxBytes) {
      result = ReplaceSettingsFile(read, newText);
    } else {
      // A longer file would not be read whole, nor ever rewritten again.
      if (++gTooLongWrites <= 3) {
        LogMessage(kLogWarning, "Kerbwick.ini: %s not saved: the file would pass %u bytes", key, kSettingsFileMaxBytes);
      }
      result = kFileOtherFailure;
    }
  }
  HostLockLeave(&gSettingsLock);
  return result;
}
