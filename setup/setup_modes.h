// Which of its three modes the setup runs in, the first page of its window, and the command lines
// that its modes build. The Windows side (win32/) acts on them.
#pragma once

#include "setup_options.h"
#include "setup_paths.h"

enum SetupMode { kModeHdTexturesJob, kModeUninstallRelaunch, kModeWindow };

// The HD-job flag wins; then --uninstall without --uninstall-from relaunches; everything else opens the window.
SetupMode ChooseSetupMode(const SetupOptions& options);

enum SetupPage {
  kPageChooseCopy = 0,
  kPageInstalled = 1,
  kPageProgress = 2,
  kPageDone = 3,
  kPageFailed = 4,
  kPageInstallFolder = 5,
  kPageRemove = 6,
  kPageSetupMissing = 7,
};
const char* SetupPageName(int page);

// What lies beside the program and what the command line asked for.
struct FirstPageFacts {
  bool removalFolderGiven;
  bool installerBuild;  // its own file carries the program's ZIP payload
  bool setupScriptPresent;
  bool sourceWordGiven;
  bool gameInstalled;  // the working folder holds "Game Data\default.xbe"
};

enum InstallFolderSource { kInstallFolderIsWorkingFolder, kInstallFolderIsRemovalFolder, kInstallFolderIsTarget };

struct FirstPageChoice {
  SetupPage page;
  InstallFolderSource installFolder;
  bool removalMode;
  bool passSourceWord;    // to SetSource
  const char* errorText;  // for the page that shows it, else null
};

FirstPageChoice ChooseFirstPage(const FirstPageFacts& facts);

constexpr const WideChar* kDefaultInstallFolder = WIDE("C:\\Games\\The Quimbles Kerbwick");
extern const char kSetupAloneText[];

// "python" -u -X utf8 "script" --hd-background --target "working folder"
void BuildHdJobCommandLine(const SetupPaths& paths, WideChar* line, size_t capacity);
constexpr size_t kHdJobCommandLineChars = 4096;
// The status file says the job is done: "state=" followed by done anywhere in it.
bool HdStatusSaysDone(const char* statusText);

// The uninstall relaunch: the temporary copy's path and its arguments.
constexpr size_t kUninstallCopyChars = 2047;
void BuildUninstallCopyPath(const WideChar* temporaryFolder, WideChar* path, size_t capacity);
void BuildUninstallArguments(const WideChar* workingFolder, WideChar* arguments, size_t capacity);

// "program" and, when given, a blank and the arguments.
constexpr size_t kDetachedCommandLineChars = 2399;
void BuildDetachedCommandLine(const WideChar* program, const WideChar* arguments, WideChar* line, size_t capacity);

// The window's DPI / 96, clamped to 1...3, times 1.3.
float UiScaleForDpi(unsigned dpi);
