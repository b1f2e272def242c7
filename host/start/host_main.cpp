// The host's main routine: options, the log, the settings, the folder layout and the game's
// executable; the game's own start follows in RunGame.
#include "game/setup_first_run.h"
#include "game_start.h"
#include "graphics/overlay/host_picture_loader.h"
#include "runtime/host_folders.h"
#include "runtime/host_options.h"
#include "runtime/host_paths.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/process_frame.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"

static const char kHostVersion[] = "1.0 (build 114)";

static void PrintUsage() {
  static const char kUsage[] =
      "usage: Kerbwick [path\\to\\default.xbe] [--trace] [--seconds N (0 = run until closed)]\n"
      "  Runs The Quimbles Kerbwick (Xbox) from your own copy of the game files.\n"
      "  Defaults to default.xbe in the current folder.\n";
  LogWriteRaw(kUsage, sizeof(kUsage) - 1);
}

static bool IsFile(const char* path) {
  FileStatInfo info;
  return FileStat(path, &info) && !info.isFolder;
}

// The first existing default.xbe of the places the game's files may be, or null.
static const char* FindGameExecutable(char* buffer, uint32_t size) {
  const char* program = ProgramFolder();
  StrFormat(buffer, size, "%s/Game data/default.xbe", program);
  if (IsFile(buffer)) return buffer;
  StrCopyBounded(buffer, "default.xbe", size);
  if (IsFile(buffer)) return buffer;
  static const char* const kBesideProgram[] = {"%s/default.xbe", "%s/../default.xbe", "%s/../../default.xbe"};
  for (const char* form : kBesideProgram) {
    StrFormat(buffer, size, form, program);
    if (IsFile(buffer)) return buffer;
  }
  return nullptr;
}

int HostMain(int count, char** words) {
  const char* xbePath = nullptr;
  if (ParseHostOptions(count, words, &xbePath) == kOptionsHelp) {
    PrintUsage();
    return 0;
  }
  if (gHostOptions.trace) gVerbosity.store(kLogTrace);

  const char* program = ProgramFolder();
  char settingsPath[kHostPathBufferChars];
  char oldSettingsPath[kHostPathBufferChars];
  StrFormat(settingsPath, sizeof(settingsPath), "%s/Kerbwick.ini", program);
  StrFormat(oldSettingsPath, sizeof(oldSettingsPath), "%s/kwhost.ini", program);
  // A check that failed for another reason than a missing file must not cost the player's settings.
  FileStatInfo info;
  if (!FileStat(settingsPath, &info) && FileStat(oldSettingsPath, &info)) {
    MovePathNoReplace(oldSettingsPath, settingsPath);
  }

  char logPath[kHostPathBufferChars];
  StrFormat(logPath, sizeof(logPath), "%s/Kerbwick.log", program);
  OpenLog(logPath);
  LogMessage(kLogInfo, "Kerbwick PC host %s", kHostVersion);
  if (gHostOptions.badTestAspect != nullptr) {
    LogMessage(kLogWarning, "bad --test-aspect %s (use e.g. 21:9)", gHostOptions.badTestAspect);
  }

  // Options read so far give way to a settings line aimed at the same variable.
  LoadSettings();

  char gameData[kHostPathBufferChars];
  StrFormat(gameData, sizeof(gameData), "%s/Game data/default.xbe", program);
  uint32_t newLayout = xbePath == nullptr && IsFile(gameData);
  ChooseFolderLayout(program, newLayout, gHostSettings.saveFolder, sizeof(gHostSettings.saveFolder));
  if (newLayout) MakeFolder(gPcDataFolder);

  ApplyPromptsOption();
  LoadHostPictures(gPcDataFolder);
  ApplyOptionsAfterSettings();

  static char foundPath[kHostPathBufferChars];
  if (xbePath == nullptr) xbePath = FindGameExecutable(foundPath, sizeof(foundPath));
  if (xbePath == nullptr) {
    if (StartSetupFirstRun()) ExitHost(0);
    FatalError(
        "default.xbe not found. Put the game's files in a \"Game data\" folder next to Kerbwick.exe (or Kerbwick.exe "
        "in the game folder), or pass the path to default.xbe.");
  }
  SetGameExecutable(xbePath);
  RunGame(gGameExecutable);
}
