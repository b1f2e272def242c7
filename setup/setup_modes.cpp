/*
 * Turns parsed options and facts about the disk into decisions: which mode the setup runs in,
 * which page its window opens on, and what the command lines of its child processes say. The
 * functions work from their arguments and constants alone; they start no process and read no file.
 * The builders write into the caller's buffer, with WideCopy first to reset it and appends after
 * it.
 */
#include "setup_modes.h"

#include "command_words.h"

const char kSetupAloneText[] =
    "This KerbwickSetup.exe is on its own: its setup folder is not next to it. Run Kerbwick-1.0-Setup.exe from "
    "the download page, or unzip the whole Kerbwick-1.0-Windows.zip and start Kerbwick.exe.";

SetupMode ChooseSetupMode(const SetupOptions& options) {
  if (options.hdJob) return kModeHdTexturesJob;
  // The relaunched copy gets --uninstall-from and its folder, so it passes this test and opens the
  // window instead of relaunching again.
  if (options.removeFlag && options.removalFolder[0] == 0) return kModeUninstallRelaunch;
  return kModeWindow;
}

const char* SetupPageName(int page) {
  static const char* const kNames[] = {
      "Choose your copy",
      "Installed",
      "Progress",
      "Done",
      "Failed",
      "Install into a folder",
      "Remove",
      "Setup folder missing",
  };
  // SetupPage values index the table, so a new page needs its name at the matching position.
  if (page < 0 || page >= (int)(sizeof(kNames) / sizeof(kNames[0]))) return "";
  return kNames[page];
}

FirstPageChoice ChooseFirstPage(const FirstPageFacts& facts) {
  FirstPageChoice choice = {};
  choice.installFolder = kInstallFolderIsWorkingFolder;
  // The order is the priority: a removal folder wins even in an installer build, and a missing
  // script matters only when neither applies.
  if (facts.removalFolderGiven) {
    choice.page = kPageRemove;
    choice.installFolder = kInstallFolderIsRemovalFolder;
    choice.removalMode = true;
  } else if (facts.installerBuild) {
    choice.page = kPageInstallFolder;
    choice.installFolder = kInstallFolderIsTarget;
  } else if (!facts.setupScriptPresent) {
    choice.page = kPageSetupMissing;
    choice.errorText = kSetupAloneText;
  } else {
    choice.passSourceWord = facts.sourceWordGiven;
    // A source word skips the Installed page, even with a game already in the folder.
    choice.page = !facts.sourceWordGiven && facts.gameInstalled ? kPageInstalled : kPageChooseCopy;
  }
  return choice;
}

void BuildHdJobCommandLine(const SetupPaths& paths, WideChar* line, size_t capacity) {
  WideCopy(line, capacity, WIDE("\""));
  WideAppend(line, capacity, paths.python);
  WideAppend(line, capacity, WIDE("\" -u -X utf8"));
  AppendQuotedArg(line, capacity, paths.script);
  WideAppend(line, capacity, WIDE(" --hd-background --target"));
  AppendQuotedArg(line, capacity, paths.workingFolder);
}

bool HdStatusSaysDone(const char* statusText) { return TextContains(statusText, "state=done"); }

void BuildUninstallCopyPath(const WideChar* temporaryFolder, WideChar* path, size_t capacity) {
  // No separator is added, so temporaryFolder must already end in one.
  WideCopy(path, capacity, temporaryFolder);
  WideAppend(path, capacity, WIDE("KerbwickUninstall.exe"));
}

void BuildUninstallArguments(const WideChar* workingFolder, WideChar* arguments, size_t capacity) {
  WideCopy(arguments, capacity, WIDE("--uninstall-from"));
  AppendQuotedArg(arguments, capacity, workingFolder);
}

void BuildDetachedCommandLine(const WideChar* program, const WideChar* arguments, WideChar* line, size_t capacity) {
  WideCopy(line, capacity, WIDE("\""));
  WideAppend(line, capacity, program);
  WideAppend(line, capacity, WIDE("\""));
  if (arguments != nullptr) {
    WideAppend(line, capacity, WIDE(" "));
    WideAppend(line, capacity, arguments);
  }
}

float UiScaleForDpi(unsigned dpi) {
  float ratio = (float)dpi / 96.0f;
  // 144 DPI gives 1.5 and so 1.95; 72 DPI, or 0, is raised to 1 and gives 1.3.
  if (ratio < 1.0f) ratio = 1.0f;
  if (ratio > 3.0f) ratio = 3.0f;
  return ratio * 1.3f;
}
