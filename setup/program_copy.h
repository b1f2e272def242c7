// The program copy: "Install" on the install-folder page makes the folder, extracts the installer's
// payload into it, writes the list of the files it wrote and registers the uninstall entry, and then
// hands over to the script's install. Here the rules that need no system: the folder from its text,
// which entries are written and where, the list, the texts and the uninstall entry's values. The files,
// the thread and the registry are win32/program_copy_job.
#pragma once

#include <stdint.h>

#include "setup_strings.h"
#include "zip/entry_names.h"
#include "zip/zip_reader.h"

constexpr size_t kInstallFolderChars = 1023;
constexpr uint32_t kCopyErrorBytes = 599;
constexpr uint32_t kCopyTitleBytes = 255;
constexpr uint32_t kInstalledListBytes = (1u << 20) - 1;
constexpr uint64_t kCopyWritePiece = 1ull << 30;
constexpr size_t kEntryPathBufferChars = kEntryPathLongest + 1;  // a target path and its terminator

extern const char kFolderNotMadeText[];
extern const char kNoFilesText[];
extern const char kDamagedFilesText[];
extern const char kWriteFailedText[];
extern const WideChar kInstalledListName[];  // under the install folder
extern const WideChar kUninstallKey[];       // under HKEY_CURRENT_USER

// The install folder's UTF-8 text as a wide path without trailing '\' or '/', keeping the first three
// characters so that "C:\" stays a drive's root.
void InstallFolderFromText(const char* utf8, WideChar* folder, size_t capacity);

// message + name, at most kCopyErrorBytes, cut before a character that does not fit whole.
void CopyErrorText(char* text, size_t capacity, const char* message, const char* name);
// text cut to at most limit bytes before a character that does not fit whole.
void CutText(char* destination, size_t capacity, const char* text, uint32_t limit);

enum CopyEntryKind {
  kCopySkip,     // a name that stays out of the folder: not written and not listed
  kCopyFolder,   // made, not listed
  kCopyFile,     // written and listed
  kCopyDamaged,  // a name too long to be written as it is stored: the copy stops
};
// What the copy does with an entry, and where: target gets folder + '\' + the name (capacity in units).
CopyEntryKind ClassifyCopyEntry(const ZipEntry& entry, const WideChar* folder, WideChar* target, size_t capacity);

// The names written, each ended by a line feed, in at most kInstalledListBytes; a name that no longer
// fits is left out.
struct InstalledList {
  char* text;  // kInstalledListBytes + 1 bytes, from the caller
  uint32_t length;
};
void InstalledListAdd(InstalledList* list, const char* name);

// The share of the payload's bytes written so far; 1 for a payload without bytes.
float CopyFraction(uint64_t doneBytes, uint64_t totalBytes);

struct UninstallValue {
  const WideChar* name;
  bool isNumber;  // a 32-bit number, else a string
  uint32_t number;
  WideChar text[kInstallFolderChars + 32];
};
constexpr uint32_t kUninstallValueCount = 9;
// The key's values in their order, for the folder the program was copied into.
void BuildUninstallValues(const WideChar* installFolder, const char* versionText, uint64_t totalBytes,
                          UninstallValue values[kUninstallValueCount]);

// After the copy: a folder that holds the game already, with no valid source chosen, only has its menu
// pictures made again; otherwise the game is installed from the source.
enum TaskAfterCopy { kRepairAfterCopy, kInstallFromSourceAfterCopy };
TaskAfterCopy ChooseTaskAfterCopy(int sourceValidity, bool gamePresent);
