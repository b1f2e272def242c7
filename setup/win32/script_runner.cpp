/*
 * Runs the setup's Python script as a child process and turns its output into the state the pages
 * show. RunSetupScript starts the script, or, when Python is not ready, keeps the task in gRun and
 * starts the bootstrap; ResumePendingTask then calls it again with the kept task.
 * ScriptOutputThread reads the pipe to its end, waits for the process and posts the exit code,
 * from which FinishScriptRun picks the done or the failed page. A stop sets flags and ends the
 * job's processes, and the failed page is then reached by those same two finishing functions.
 */
#include "win32/script_runner.h"

#include <windows.h>

#include "hd_status.h"
#include "pages/page_controls.h"
#include "pages/page_input.h"
#include "pages/setup_state.h"
#include "script/script_command.h"
#include "script/script_lines.h"
#include "setup_hooks.h"
#include "setup_modes.h"
#include "setup_paths.h"
#include "win32/python_bootstrap.h"
#include "win32/setup_lock.h"
#include "win32/setup_log.h"
#include "win32/setup_record.h"
#include "win32/setup_system.h"
#include "win32/setup_window.h"

namespace {

constexpr DWORD kPipeChunk = 8192;
constexpr char kStoppedText[] = "Stopped. Run the setup again to carry on.";

// Outside the record: the job made once, the running script's handles, the task waiting for Python.
struct ScriptRun {
  HANDLE job;
  HANDLE process;
  HANDLE readEnd;
  // The task kept while Python is prepared: written by RunSetupScript, read back by
  // ResumePendingTask.
  int32_t pendingKind;
  wchar_t pendingArguments[kTaskArgumentChars + 1];
};
ScriptRun gRun;

HANDLE ScriptJob() {
  if (gRun.job != nullptr) return gRun.job;
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  // Windows ends the job's processes when its last handle closes. The handle is kept in gRun for
  // the life of the setup, so the script does not outlive it, even after a crash.
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
  gRun.job = job;
  return job;
}

// The caller holds the setup lock. The stop flags must be cleared here: a stopped flag left from
// the last run would cut the bootstrap's downloads short and make the new task end as stopped.
void ClearTask(int32_t kind, int32_t plan, float fraction) {
  TaskRecord& task = gSetupState.task;
  StoreWord(task.kind, kind);
  task.step = 0;
  task.plan = plan;
  task.fraction = fraction;
  task.note[0] = 0;
  gSetupState.errorText[0] = 0;
  StoreWord(task.stopped, 0);
  StoreWord(task.stopRequested, 0);
}

void ScriptLine(void* context, const char* line) {
  LockSetup();
  ParseScriptLine(&gSetupState, line);
  UnlockSetup();
  // Logged after the unlock, so writing the log does not hold up the window.
  SetupLog("script: ", line);
}

DWORD WINAPI ScriptOutputThread(void* unused) {
  ScriptLineReader reader = {};
  char chunk[kPipeChunk];
  DWORD read = 0;
  // The loop ends when ReadFile fails because the last write end of the pipe has closed, that is,
  // when the script and any child that inherited the handle are gone.
  while (ReadFile(gRun.readEnd, chunk, kPipeChunk, &read, nullptr) && read != 0) {
    FeedScriptOutput(&reader, chunk, read, ScriptLine, nullptr);
    PostMessageW(gSetupWindow.handle, kMsgRepaint, 0, 0);
  }
  // Done before the exit code is posted, so that the last lines are in the record when
  // FinishScriptRun reads endOk.
  EndScriptOutput(&reader, ScriptLine, nullptr);
  HANDLE process = gRun.process;
  WaitForSingleObject(process, INFINITE);
  // An exit code that cannot be read counts as 1, a failure.
  DWORD code = 1;
  if (!GetExitCodeProcess(process, &code)) code = 1;
  CloseHandle(process);
  CloseHandle(gRun.readEnd);
  // The handles are cleared before the message goes out: its handler may lead to a new run, whose
  // handles this thread would otherwise wipe.
  gRun.process = nullptr;
  gRun.readEnd = nullptr;
  PostMessageW(gSetupWindow.handle, kMsgChildExited, code, 0);
  return 0;
}

DWORD WINAPI BootstrapThread(void* unused) {
  BootstrapPython();
  return 0;
}

// Under the working folder: true when that file exists.
bool FileUnder(const wchar_t* name, wchar_t* path) {
  // path needs room for kOwnPathChars + 1 characters and is filled even when the file does not
  // exist.
  JoinPath(path, kOwnPathChars + 1, gSetupPaths.workingFolder, name);
  return IsFile(path);
}

void SetWindowIcons(const wchar_t* iconFile) {
  // With LR_DEFAULTSIZE and sizes of 0 the system's icon size is used; the second load asks for 16
  // by 16. The icons stay loaded because the window goes on using them.
  HICON large = (HICON)LoadImageW(nullptr, iconFile, IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE);
  HICON small = (HICON)LoadImageW(nullptr, iconFile, IMAGE_ICON, 16, 16, LR_LOADFROMFILE);
  if (large != nullptr) PostMessageW(gSetupWindow.handle, WM_SETICON, ICON_BIG, (LPARAM)large);
  if (small != nullptr) PostMessageW(gSetupWindow.handle, WM_SETICON, ICON_SMALL, (LPARAM)small);
}

// After a successful run: the game's icon on the window, Python gone unless an HD-textures job still
// needs it, and the script's compiled caches.
void TidyAfterSuccess() {
  wchar_t path[kOwnPathChars + 1];
  if (FileUnder(L"Game Data\\PC\\icon.ico", path)) SetWindowIcons(path);
  char status[kHdStatusReadBytes + 1];
  // No readable status, or one that says done, means no job needs Python. Once the folder is gone,
  // PythonReady is false and the next script run bootstraps again.
  bool jobNeedsPython = ReadHdStatus(status) && !HdStatusSaysDone(status);
  if (!jobNeedsPython) {
    JoinPath(path, kOwnPathChars + 1, gSetupPaths.workingFolder, L"python");
    RemoveFolderTree(path);
  }
  static const wchar_t* const kCaches[] = {
      L"setup\\__pycache__", L"setup\\tools\\__pycache__", L"setup\\wrappers\\__pycache__"};
  for (const wchar_t* cache : kCaches) {
    JoinPath(path, kOwnPathChars + 1, gSetupPaths.workingFolder, cache);
    RemoveFolderTree(path);
  }
}

}  // namespace

void RunSetupScript(int32_t kind, const WideChar* arguments) {
  LPTHREAD_START_ROUTINE thread = nullptr;
  if (!PythonReady()) {
    gRun.pendingKind = kind;
    WideCopy(gRun.pendingArguments, kTaskArgumentChars + 1, arguments);
    // Taken inside each branch and released after the common part below, so the window sees the
    // cleared task and its running flag change together.
    LockSetup();
    ClearTask(kind, 4, 0);
    thread = BootstrapThread;
  } else {
    wchar_t line[kScriptCommandLineChars];
    BuildScriptCommandLine(
        gSetupPaths.python, gSetupPaths.script, arguments, gSetupPaths.workingFolder, line, kScriptCommandLineChars);
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return;
    // The child inherits handles, but needs just the write end; the read end stays with the setup.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    // Set in the setup's own environment, which the child inherits because CreateProcessW gets a
    // null block. The first makes the script print UTF-8; the second sends output as it is printed
    // instead of when a buffer fills.
    SetEnvironmentVariableW(L"PYTHONIOENCODING", L"utf-8");
    SetEnvironmentVariableW(L"PYTHONUNBUFFERED", L"1");
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    HANDLE job = ScriptJob();
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr,
                        line,
                        nullptr,
                        nullptr,
                        TRUE,
                        CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED,
                        nullptr,
                        gSetupPaths.workingFolder,
                        &startup,
                        &process)) {
      SetupLog("the setup script could not be started");
      CloseHandle(readEnd);
      CloseHandle(writeEnd);
      return;
    }
    // The child was created suspended so that it joins the job before it runs; a process it
    // started earlier would stay outside the job and survive a stop.
    if (job != nullptr) AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    // The setup's own copy must be closed, or the reading thread would never see the pipe end.
    CloseHandle(writeEnd);
    // Stored before the thread is created, since ScriptOutputThread takes both handles from gRun.
    gRun.process = process.hProcess;
    gRun.readEnd = readEnd;
    LockSetup();
    ClearTask(kind, 0, -1);
    gSetupState.task.keptCount = 0;
    thread = ScriptOutputThread;
  }
  // False until the script's output says otherwise; FinishScriptRun wants this as well as exit
  // code 0.
  gSetupState.task.endOk = false;
  StoreWord(gSetupState.task.stopped, 0);
  StoreWord(gSetupState.task.running, 1);
  OpenPage(&gSetupState, kPageNumberProgress);
  UnlockSetup();
  HANDLE started = CreateThread(nullptr, 0, thread, nullptr, 0, nullptr);
  if (started != nullptr) CloseHandle(started);
}

void StartInstallFromSource() {
  char source[kPathTextBytes];
  LockSetup();
  CopyPageText(source, sizeof(source), gSetupState.sourcePath);
  UnlockSetup();
  // UTF-8 never turns into more UTF-16 units than it has bytes, so the same count is enough.
  wchar_t wideSource[kPathTextBytes];
  Utf8ToWide(wideSource, kPathTextBytes, source);
  wchar_t arguments[kInstallArgumentChars + 1];
  BuildInstallArguments(wideSource, arguments, kInstallArgumentChars + 1);
  RunSetupScript(kTaskInstall, arguments);
}

void StartRepair() { RunSetupScript(kTaskRepair, kRepairTaskArguments); }

void StopScriptTask() {
  if (LoadWord(gSetupState.task.running) == 0) return;
  int32_t kind = LoadWord(gSetupState.task.kind);
  // The program copy and the removal are not script runs and cannot be stopped here.
  if (kind == kTaskProgramCopy || kind == kTaskRemoval) return;
  StoreWord(gSetupState.task.stopRequested, 1);
  // Set before the job is ended, so that FinishScriptRun finds the flag when the exit code arrives
  // and shows the stopped text. While Python is downloading, this flag is what ends the read in
  // HttpsGet.
  StoreWord(gSetupState.task.stopped, 1);
  if (gRun.job != nullptr) TerminateJobObject(gRun.job, 1);
}

void StopScriptJob() {
  if (gRun.job != nullptr) TerminateJobObject(gRun.job, 1);
}

void FinishScriptRun(uint32_t exitCode) {
  LockSetup();
  StoreWord(gSetupState.task.running, 0);
  bool success = exitCode == 0 && gSetupState.task.endOk;
  UnlockSetup();
  if (success) {
    TidyAfterSuccess();
    OpenPage(kPageNumberDone);
    return;
  }
  LockSetup();
  // A stop outranks an error text the script left while it was being ended; without a stop that
  // text is kept, and the general sentence fills in when there is none.
  if (LoadWord(gSetupState.task.stopped) != 0) {
    CopyPageText(gSetupState.errorText, sizeof(gSetupState.errorText), kStoppedText);
  } else if (gSetupState.errorText[0] == 0) {
    CopyPageText(gSetupState.errorText, sizeof(gSetupState.errorText), "The setup did not finish.");
  }
  OpenPage(&gSetupState, kPageNumberFailed);
  // Copied so that the log can be written after the unlock.
  char error[kErrorTextBytes];
  CopyPageText(error, sizeof(error), gSetupState.errorText);
  UnlockSetup();
  SetupLog("the setup script failed: ", error);
}

void ResumePendingTask(uint32_t ready) {
  // A Stop while Python was prepared ends the task here, even when Python got ready.
  if (ready == 1 && PythonReady() && LoadWord(gSetupState.task.stopped) == 0) {
    RunSetupScript(gRun.pendingKind, gRun.pendingArguments);
    return;
  }
  LockSetup();
  StoreWord(gSetupState.task.running, 0);
  char* error = gSetupState.errorText;
  if (LoadWord(gSetupState.task.stopped) != 0) {
    CopyPageText(error, kErrorTextBytes, kStoppedText);
  } else {
    static const char kOnline[] =
        " Check that this PC is online and try again (the internet is needed once, the first time).";
    const char* reason =
        gPythonBootstrap.errorText[0] != 0 ? gPythonBootstrap.errorText : "The setup could not get ready.";
    CopyPageText(error, kErrorTextBytes, reason);
    // The hint is added whole or not at all: both sides leave out the terminator, so it goes in
    // only if the reason and the hint fit together.
    if (TextLength(error) + sizeof(kOnline) - 1 <= kErrorTextBytes - 1) TextAppend(error, kErrorTextBytes, kOnline);
  }
  OpenPage(&gSetupState, kPageNumberFailed);
  char logged[kErrorTextBytes];
  CopyPageText(logged, sizeof(logged), error);
  UnlockSetup();
  SetupLog("Python could not be prepared: ", logged);
}
