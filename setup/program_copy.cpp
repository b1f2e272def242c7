/*
 * Works out everything the program copy needs to know without touching the disk or the registry:
 * the folder, each entry's fate and target, the error texts, the progress share and the uninstall
 * values. For each entry, ClassifyCopyEntry gives the kind and path, and InstalledListAdd records
 * a name in the list. No state is kept between calls; results go into buffers that the caller
 * owns.
 */
#include "program_copy.h"

#include "setup_paths.h"
#include "zip/entry_names.h"

const char kFolderNotMadeText[] =
    "That folder could not be made. Choose another one (not Program Files: Windows only lets administrators write "
    "there).";
const char kNoFilesText[] = "The installer holds no files.";
const char kDamagedFilesText[] = "The installer's files are damaged: ";
const char kWriteFailedText[] =
    "Could not write a file into the chosen folder (is the game running, or is the folder read-only?): ";
const WideChar kInstalledListName[] = WIDE("setup\\installed_files.txt");
const WideChar kUninstallKey[] = WIDE("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TheQuimblesKerbwickPC");

namespace {

constexpr const WideChar* kDisplayName = WIDE("The Quimbles Kerbwick (PC Edition)");
constexpr const WideChar* kPublisher = WIDE("Zephrane");

bool IsSeparator(WideChar c) { return c == '\\' || c == '/'; }

}  // namespace

void InstallFolderFromText(const char* utf8, WideChar* folder, size_t capacity) {
  Utf8ToWide(folder, capacity, utf8);
  // "C:\Games\\" becomes "C:\Games", while "C:\" has length 3 and is left alone.
  size_t length = WideLength(folder);
  while (length > 3 && IsSeparator(folder[length - 1])) folder[--length] = 0;
}

void CutText(char* destination, size_t capacity, const char* text, uint32_t limit) {
  if (capacity == 0) return;
  // The return above keeps capacity - 1 from wrapping round at zero.
  size_t room = capacity - 1 < limit ? capacity - 1 : limit;
  size_t length = TextLength(text);
  // text[length] is the first byte left out; while it is a UTF-8 continuation byte (10xxxxxx), the
  // cut moves back. With room for 4 bytes, "abcé" (5 bytes) ends up as "abc".
  if (length > room) {
    length = room;
    // Back to the start of the character that would be cut.
    while (length > 0 && ((uint8_t)text[length] & 0xC0) == 0x80) length--;
  }
  for (size_t i = 0; i < length; i++) destination[i] = text[i];
  destination[length] = 0;
}

void CopyErrorText(char* text, size_t capacity, const char* message, const char* name) {
  char whole[sizeof(kWriteFailedText) + kZipNameKept + 1] = "";
  TextAppend(whole, sizeof(whole), message);
  TextAppend(whole, sizeof(whole), name);
  CutText(text, capacity, whole, kCopyErrorBytes);
}

CopyEntryKind ClassifyCopyEntry(const ZipEntry& entry, const WideChar* folder, WideChar* target, size_t capacity) {
  // Tested before the path is built, so a name that is to be skipped cannot stop the copy by being
  // too long.
  if (!EntryNameWritable(entry.name)) return kCopySkip;
  if (!EntryTargetPath(
          (const char16_t*)folder, entry.name, entry.storedNameLength, (char16_t*)target, (uint32_t)capacity)) {
    return kCopyDamaged;
  }
  return entry.directory ? kCopyFolder : kCopyFile;
}

void InstalledListAdd(InstalledList* list, const char* name) {
  size_t length = TextLength(name);
  // The 1 is the line feed: with 10 bytes left a 9-byte name fits and a 10-byte one does not.
  // list->length must start at or below kInstalledListBytes, or the subtraction wraps round. The
  // terminator uses the buffer's extra byte.
  if (length + 1 > kInstalledListBytes - list->length) return;
  for (size_t i = 0; i < length; i++) list->text[list->length + i] = name[i];
  list->length += (uint32_t)length;
  list->text[list->length++] = '\n';
  list->text[list->length] = 0;
}

float CopyFraction(uint64_t doneBytes, uint64_t totalBytes) {
  if (totalBytes == 0) return 1.0f;
  return (float)((double)doneBytes / (double)totalBytes);
}

void BuildUninstallValues(const WideChar* installFolder, const char* versionText, uint64_t totalBytes,
                          UninstallValue values[kUninstallValueCount]) {
  constexpr size_t kTextChars = sizeof(values[0].text) / sizeof(values[0].text[0]);
  for (uint32_t i = 0; i < kUninstallValueCount; i++) values[i] = {};
  values[0].name = WIDE("DisplayName");
  WideCopy(values[0].text, kTextChars, kDisplayName);
  values[1].name = WIDE("DisplayVersion");
  Utf8ToWide(values[1].text, kTextChars, versionText);
  values[2].name = WIDE("Publisher");
  WideCopy(values[2].text, kTextChars, kPublisher);
  values[3].name = WIDE("InstallLocation");
  WideCopy(values[3].text, kTextChars, installFolder);
  values[4].name = WIDE("UninstallString");
  WideCopy(values[4].text, kTextChars, WIDE("\""));
  // As long as a value's text, 1023 + 32 = 1055 units, so kTextChars is the right bound here too.
  WideChar program[kInstallFolderChars + 32];
  JoinPath(program, kTextChars, installFolder, WIDE("KerbwickSetup.exe"));
  WideAppend(values[4].text, kTextChars, program);
  // Closes the quote opened before the path, so a folder with blanks in its name still reads as
  // one program path.
  WideAppend(values[4].text, kTextChars, WIDE("\" --uninstall"));
  values[5].name = WIDE("DisplayIcon");
  JoinPath(values[5].text, kTextChars, installFolder, WIDE("Kerbwick.exe"));
  values[6] = {WIDE("NoModify"), true, 1, {}};
  values[7] = {WIDE("NoRepair"), true, 1, {}};
  uint64_t kib = totalBytes / 1024;
  // The value counts KiB in 32 bits: 4 TiB would be 4294967296, one too many, and is held at
  // 4294967295.
  values[8] = {WIDE("EstimatedSize"), true, kib > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)kib, {}};
}

TaskAfterCopy ChooseTaskAfterCopy(int sourceValidity, bool gamePresent) {
  // Repair needs both conditions: a valid source (1) installs even over a present game, and
  // without the game the answer is to install whatever the source.
  return sourceValidity != 1 && gamePresent ? kRepairAfterCopy : kInstallFromSourceAfterCopy;
}
