/*
 * Builds the setup program's path beside the host, starts it if a file is there, and returns 0 for
 * a missing file, a folder or a failed start.
 */
#include "setup_first_run.h"

#include "runtime/host_paths.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"

int StartSetupFirstRun() {
  char program[kHostPathBufferChars];
  StrFormat(program, sizeof(program), "%s\\KerbwickSetup.exe", ProgramFolder());
  for (char* c = program; *c != 0; c++) {
    if (*c == '/') *c = '\\';
  }
  FileStatInfo info;
  if (!FileStat(program, &info) || info.isFolder) return 0;
  char line[1200];
  // Quoted, so a folder name with spaces stays one argument.
  StrFormat(line, sizeof(line), "\"%s\" --first-run", program);
  if (!StartProgram(program, line, 0, nullptr)) return 0;
  LogMessage(kLogInfo, "the game's files are not installed yet: KerbwickSetup.exe started");
  return 1;
}
