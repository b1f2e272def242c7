/*
 * Runs the upscaling script as a child process and waits for it, first fetching Python when it is
 * not ready. Failures before the script starts go to both the log and the status file and end the
 * job with 1; a job that finds another running ends with 0. After the script ends, the status file
 * decides whether the Python folder is deleted.
 */
#include "win32/hd_job.h"

#include "hd_status.h"
#include "setup_hooks.h"
#include "setup_modes.h"
#include "setup_paths.h"
#include "win32/python_bootstrap.h"
#include "win32/setup_log.h"
#include "win32/setup_system.h"

// Returns the job's exit code, so that a caller can report and leave in one statement.
static int FailHdJob(const char* note) {
  SetupLog("HD-textures job failed: ", note);
  WriteHdStatus("failed", note);
  return 1;
}

int RunHdTexturesJob() {
  // Held until the process ends: a second job started meanwhile finds it and leaves.
  HANDLE mutex = CreateMutexW(nullptr, TRUE, kHdJobMutexName);
  // The error is read before any other call can replace it. Without a mutex at all the job still
  // runs, unguarded.
  if (mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
    SetupLog("HD-textures job: another one runs");
    return 0;
  }
  if (!IsFile(gSetupPaths.script)) {
    return FailHdJob("The setup folder is missing: run Repair in KerbwickSetup.exe");
  }
  if (!PythonReady()) {
    BootstrapPython();
    // Readiness is tested again because that, not the bootstrap's own report, decides whether the
    // job goes on.
    if (!PythonReady()) {
      const char* text = gPythonBootstrap.errorText;
      return FailHdJob(text[0] != 0 ? text : "Python could not be downloaded: check the internet connection");
    }
  }
  wchar_t line[kHdJobCommandLineChars];
  BuildHdJobCommandLine(gSetupPaths, line, kHdJobCommandLineChars);
  // Set before the start, since the child gets a copy of this process's environment.
  SetEnvironmentVariableW(L"PYTHONIOENCODING", L"utf-8");
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr,
                      line,
                      nullptr,
                      nullptr,
                      FALSE,
                      kHdJobCreationFlags,
                      nullptr,
                      gSetupPaths.workingFolder,
                      &startup,
                      &process)) {
    return FailHdJob("The upscaler could not be started");
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  if (!GetExitCodeProcess(process.hProcess, &code)) code = 1;
  CloseHandle(process.hProcess);
  char codeText[24] = "";
  // Logged unsigned but returned as int: 0xC0000005 is 3221225477 in the log and -1073741819 as
  // the result.
  TextAppendUnsigned(codeText, sizeof(codeText), code);
  SetupLog("HD-textures job: the script ended with ", codeText);

  char status[kHdStatusReadBytes + 1];
  // The exit code plays no part here. The wait has to come first, as Windows does not delete the
  // file of a running program.
  if (ReadHdStatus(status) && HdStatusSaysDone(status)) {
    // Python is needed no more once every texture is made.
    wchar_t pythonFolder[kOwnPathChars + 1];
    JoinPath(pythonFolder, kOwnPathChars + 1, gSetupPaths.workingFolder, L"python");
    RemoveFolderTree(pythonFolder);
  }
  return (int)code;
}
