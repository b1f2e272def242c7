// The script runner under Wine, driven as the window drives it: the tasks started through their
// hooks, the workers' messages handled by the setup's own window procedure (in a hidden window of
// this program), the script played by the fixture's python.exe. The first run finds no Python and
// prepares it from the loopback server first.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "child_process.h"
#include "pages/page_controls.h"
#include "pages/setup_state.h"
#include "setup_hooks.h"
#include "setup_paths.h"
#include "win32/python_bootstrap.h"
#include "win32/script_runner.h"
#include "win32/setup_lock.h"
#include "win32/setup_log.h"
#include "win32/setup_window.h"

namespace {

// Gives an empty string when the variable is unset, so the paths built on it would then start at
// the drive's root.
std::string Root() {
  const char* root = getenv("KERBWICK_FIXTURE_ROOT");
  return root != nullptr ? root : "";
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The working folder of the runner's tests: Python is prepared there once, by the first task.
std::string Working() {
  // Chosen on the first call and kept for the program's life, so the tests share one prepared
  // Python.
  static std::string folder;
  if (folder.empty()) {
    // The child that closes its window works in its parent's folder.
    const char* parents = getenv("KERBWICK_RUNNER_CLOSE_CHILD");
    folder = parents != nullptr ? parents : ScratchFolderForProgram("runner");
    CreateDirectoryW(Wide(folder + "\\setup").c_str(), nullptr);
  }
  // Done on every call and not just the first, because another test points gSetupPaths at a folder
  // of its own.
  SetWorkingFolder(&gSetupPaths, Wide(folder).c_str());
  OpenSetupLog(Wide(folder).c_str());
  return folder;
}

void EnsureWindow() {
  // One window serves all the tests in a process. Its messages are handled only while the thread
  // that made it pumps them.
  if (gSetupWindow.handle != nullptr) return;
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = SetupWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"KerbwickSetupRunnerTest";
  RegisterClassExW(&windowClass);
  // Made without WS_VISIBLE, so it never shows, yet it receives posted and sent messages like a
  // shown one. The messages of its creation reach SetupWindowProc before the handle is stored
  // here.
  gSetupWindow.handle = CreateWindowExW(0,
                                        windowClass.lpszClassName,
                                        L"runner test",
                                        WS_OVERLAPPED,
                                        0,
                                        0,
                                        100,
                                        100,
                                        nullptr,
                                        nullptr,
                                        windowClass.hInstance,
                                        nullptr);
}

// What the pump saw when the task stopped running. With ended false the time ran out, page is -1
// and error is empty, so callers check ended before the rest.
struct Ended {
  bool ended;
  int32_t page;
  std::string error;
};

// Handles the window's messages until the task is no longer running on page 2, or about 90 s.
Ended PumpUntilEnded(const std::function<void()>& meanwhile = nullptr) {
  // 9000 rounds of at most 10 ms make the 90 s. A message cuts a round's wait short, so a busy
  // queue uses the rounds up sooner.
  for (int i = 0; i < 9000; i++) {
    // Empties the queue before the state is looked at. The null window takes the messages of every
    // window of this thread, and messages sent from other threads are delivered during the peek as
    // well.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    // Called between messages, on the window's thread and outside the lock, so it can press Stop
    // or post a close. It runs at least once, even when the task has already ended.
    if (meanwhile) meanwhile();
    // Flag, page and error are copied under one lock so that they belong to the same moment. The
    // text becomes a string of its own before the lock is released.
    LockSetup();
    Ended ended = {LoadWord(gSetupState.task.running) == 0, gSetupState.page, gSetupState.errorText};
    UnlockSetup();
    if (ended.ended) return ended;
    // With no handles to wait for, this is a 10 ms sleep that a new message ends early.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return {false, -1, ""};
}

// A task with the scenario as its script; the record's pages and flags as a fresh window has them.
Ended RunScenario(int32_t kind, const std::vector<std::string>& scenario, const std::string& source = "",
                  const std::function<void()>& meanwhile = nullptr) {
  // The script is written and the old records are deleted before the task starts, since the script
  // may run as soon as it has started.
  std::string folder = Working();
  EnsureWindow();
  WriteWholeFile(folder + "\\setup\\kwsetup.py", Lines(scenario));
  // Without this, a run whose script never started would be judged by the record of the run before
  // it.
  DeleteFileW(Wide(folder + "\\python_record.txt").c_str());
  DeleteFileW(Wide(folder + "\\grandchild_pid.txt").c_str());
  LockSetup();
  InitSetupState(&gSetupState, kPageNumberChooseCopy);
  CopyPageText(gSetupState.sourcePath, sizeof(gSetupState.sourcePath), source.c_str());
  UnlockSetup();
  if (kind == kTaskInstall) {
    StartInstallFromSource();
  } else {
    StartRepair();
  }
  // The progress page is expected as soon as the start returns, before any message has been
  // pumped.
  EXPECT_EQ(gSetupState.page, kPageNumberProgress);
  return PumpUntilEnded(meanwhile);
}

// The values of the record's lines that begin with the prefix, in the order written: "argv: "
// turns "argv: -u" into "-u". Repeated prefixes give several entries, as argv does.
std::vector<std::string> RecordLines(const std::string& prefix) {
  std::string record = ReadWholeFile(Working() + "\\python_record.txt");
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < record.size()) {
    size_t end = record.find('\n', at);
    std::string line = record.substr(at, end - at);
    // Searching backwards from position 0 can match only at the line's start, so a prefix
    // occurring later in a value does not count.
    if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    at = end + 1;
  }
  return lines;
}

TEST(Runner, TheTwoTasksCommandLinesAndTheScriptsSurroundings) {
  std::string folder = Working();
  // Spaces, inner quotes and a final backslash in one path: each needs its own care when a command
  // line is quoted.
  std::string source = "C:\\Game Disc\\Kerbwick \"copy\"\\";
  Ended ended = RunScenario(kTaskInstall, {"write @@end ok\\r\\n"}, source);
  ASSERT_TRUE(ended.ended);
  EXPECT_EQ(ended.page, kPageNumberDone) << ended.error;
  std::string python = folder + "\\python\\python.exe", script = folder + "\\setup\\kwsetup.py";
  std::vector<std::string> command = RecordLines("command line: ");
  ASSERT_EQ(command.size(), 1u) << "the script did not run";
  // Inside the quoted source each inner quote gets a backslash and the final backslash is doubled.
  // Left single, it would escape the closing quote, and the options after it would run into the
  // path.
  EXPECT_EQ(command[0],
            "\"" + python + "\" -u -X utf8 \"" + script +
                "\" --source \"C:\\Game Disc\\Kerbwick \\\"copy\\\"\\\\\" --verify-all --icon game "
                "--progress --target \"" +
                folder + "\"");
  // As the runtime reads it.
  const std::vector<std::string> argv = {python,
                                         "-u",
                                         "-X",
                                         "utf8",
                                         script,
                                         "--source",
                                         source,
                                         "--verify-all",
                                         "--icon",
                                         "game",
                                         "--progress",
                                         "--target",
                                         folder};
  // Compares number, order and text at once, so a wrongly split or joined argument shows up even
  // if the raw command line looked right.
  EXPECT_EQ(RecordLines("argv: "), argv);
  EXPECT_EQ(RecordLines("current folder: "), std::vector<std::string>{folder});
  EXPECT_EQ(RecordLines("PYTHONIOENCODING: "), std::vector<std::string>{"utf-8"});
  EXPECT_EQ(RecordLines("PYTHONUNBUFFERED: "), std::vector<std::string>{"1"});
  // No input of the setup's: under Wine a program started from a terminal still finds its console.
  std::vector<std::string> input = RecordLines("stdin: ");
  ASSERT_EQ(input.size(), 1u);
  EXPECT_TRUE(input[0] == "none" || input[0] == "console") << input[0];
  EXPECT_EQ(RecordLines("stdout: "), std::vector<std::string>{"pipe"});
  EXPECT_EQ(RecordLines("stderr: "), std::vector<std::string>{"pipe"});

  // Python is prepared again for the Repair when the successful run removed it.
  ended = RunScenario(kTaskRepair, {"write @@end ok\\n"});
  ASSERT_TRUE(ended.ended);
  EXPECT_EQ(ended.page, kPageNumberDone) << ended.error;
  // The Repair passes no --source, and its script ends its line with LF alone, which has to count
  // as a line end too.
  EXPECT_EQ(RecordLines("command line: "),
            std::vector<std::string>{"\"" + python + "\" -u -X utf8 \"" + script +
                                     "\" --prompts-only --replace-changed --icon game --progress --target \"" + folder +
                                     "\""});
  EXPECT_EQ(LoadWord(gSetupState.task.kind), kTaskRepair);
}

// The writes are cut at awkward places on purpose. The step's title has its line end only 50 ms
// later, in the next command. "split 3" sends CR LF "@", then "@pc", "t .", "5" CR LF, so a marker
// arrives in pieces, and later a CR and its LF are parted as well. The final "@@end ok" has no
// line end at all and still has to count.
TEST(Runner, ARecordedStreamReachesThePageAndTheLog) {
  std::string folder = Working();
  Ended ended = RunScenario(kTaskInstall,
                            {"write @@plan 3\\r\\n@@step 2 Copying the game",
                             "sleep 50",
                             "split 3 \\r\\n@@pct .5\\r\\nline one\\r\\nline two\\n",
                             "long 5000 x",
                             "write \\xff\\xfe not UTF-8\\r\\n   line four\\r\\nline five\\r\\n",
                             "split 1 line six\\r\\n@@note nearly\\r\\n@@kept 2\\r\\nline seven\\r\\n",
                             "sleep 30",
                             "write @@end ok"},
                            "C:\\disc");
  ASSERT_TRUE(ended.ended);
  EXPECT_EQ(ended.page, kPageNumberDone) << ended.error;
  LockSetup();
  // A copy of the whole record, so that the checks below all read one moment without holding the
  // lock.
  SetupState state = gSetupState;
  UnlockSetup();
  EXPECT_EQ(state.task.plan, 3);
  EXPECT_EQ(state.task.step, 2);
  // The whole title shows that the unfinished line was held until its end arrived.
  EXPECT_STREQ(state.task.stepTitle, "Copying the game");
  EXPECT_FLOAT_EQ(state.task.fraction, 0.5f);
  EXPECT_STREQ(state.task.note, "nearly");
  EXPECT_EQ(state.task.keptCount, 2);
  // Lines starting with "@@" do not take up room in the view. Eight plain lines arrive, so "line
  // one" and "line two" have dropped out by the end.
  ASSERT_EQ(state.logCount, kLogViewLines);
  // Seven lines keep the last six: the 5000-byte line cut to the view's 255 bytes.
  const std::string expected[] = {
      std::string(kLogLineBytes - 1, 'x'), "\xff\xfe not UTF-8", "line four", "line five", "line six", "line seven"};
  for (int i = 0; i < kLogViewLines; i++) EXPECT_EQ(std::string(state.logLines[i]), expected[i]) << i;
  std::string log = ReadWholeFile(folder + "\\KerbwickSetup.log");
  // Unlike the view, the log file keeps the marker lines and the lines that have scrolled away,
  // each with "script: " in front and CR LF behind.
  for (const char* line : {"script: line one\r\n", "script: @@step 2 Copying the game\r\n", "script: line seven\r\n"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
  // The long line as far as a log line goes.
  EXPECT_NE(log.find("script: " + std::string(2000, 'x')), std::string::npos);
  // Together the two checks leave the cut some room: at least 2000 and at most 2047 of the 5000
  // bytes in a row.
  EXPECT_EQ(log.find(std::string(2048, 'x')), std::string::npos);
}

TEST(Runner, RunsThatEndBadlyEndOnTheFailedPage) {
  struct Case {
    std::vector<std::string> scenario;
    const char* error;
  };
  // Success takes both "@@end ok" and exit code 0; the first two cases each lack one of them and
  // get the general message. The text after "@@end fail" replaces that message.
  const Case cases[] = {
      {{"write all done\\r\\n", "exit 0"}, "The setup did not finish."},  // no "@@end ok"
      {{"write @@end ok\\r\\n", "exit 2"}, "The setup did not finish."},
      {{"write @@end fail The disc could not be read.\\r\\n", "exit 1"}, "The disc could not be read."},
  };
  for (const Case& c : cases) {
    Ended ended = RunScenario(kTaskInstall, c.scenario, "C:\\disc");
    // Leaves the test at once, because the next case must not start while this task is still
    // running.
    ASSERT_TRUE(ended.ended);
    EXPECT_EQ(ended.page, kPageNumberFailed);
    EXPECT_EQ(ended.error, c.error);
  }
}

TEST(Runner, AnInterpreterThatCannotSeeItsLibrariesFails) {
  std::string folder = Working();
  // Python has to be in place before its path file is spoiled, and an earlier successful run may
  // have removed it.
  if (!PythonReady()) BootstrapPython();
  ASSERT_TRUE(PythonReady());
  // The path file as the archive has it: Python finds no numpy and says so on standard error.
  std::string pth = folder + "\\python\\python312._pth";
  std::string amended = ReadWholeFile(pth);
  ASSERT_TRUE(WriteWholeFile(pth, "python312.zip\r\n.\r\n"));
  Ended ended = RunScenario(kTaskInstall, {"write @@end ok\\r\\n"}, "C:\\disc");
  // Put back before the first assertion: a failed ASSERT returns at once and would leave the
  // shared Python broken for the tests after this one.
  WriteWholeFile(pth, amended);
  ASSERT_TRUE(ended.ended);
  EXPECT_EQ(ended.page, kPageNumberFailed);
  EXPECT_EQ(ended.error, "The setup did not finish.");
  ASSERT_GT(gSetupState.logCount, 0);
  EXPECT_STREQ(gSetupState.logLines[gSetupState.logCount - 1], "ModuleNotFoundError: No module named 'numpy'");
}

// Open for waiting; nullptr once it has ended.
HANDLE OpenProcessById(const std::string& idFile) {
  // An empty file gives 0, which stands for no id. SYNCHRONIZE is all a wait needs, and while the
  // handle is open it keeps meaning this process even after it has ended.
  DWORD id = (DWORD)strtoul(ReadWholeFile(idFile).c_str(), nullptr, 10);
  return id != 0 ? OpenProcess(SYNCHRONIZE, FALSE, id) : nullptr;
}

// Both processes would sleep for 120 s, far beyond the 30 s waits below, so an early end comes
// from the Stop and not from their own sleep running out.
TEST(Runner, StopEndsTheScriptAndWhatItStarted) {
  std::string folder = Working();
  HANDLE child = nullptr, grandchild = nullptr;
  bool stopped = false;
  Ended ended =
      RunScenario(kTaskInstall, {"write @@step 1 Working\\r\\n", "grandchild 120000", "sleep 120000"}, "C:\\disc", [&] {
        // The grandchild's file appears last, so by then both processes have started. The flag
        // keeps later rounds from pressing Stop again.
        if (stopped || !FileExists(folder + "\\grandchild_pid.txt")) return;
        // Opened before the Stop, because an ended process may no longer be found by its id.
        child = OpenProcessById(folder + "\\child_pid.txt");
        grandchild = OpenProcessById(folder + "\\grandchild_pid.txt");
        StopScriptTask();
        stopped = true;
      });
  ASSERT_TRUE(stopped);
  ASSERT_TRUE(ended.ended);
  EXPECT_EQ(ended.page, kPageNumberFailed);
  EXPECT_EQ(ended.error, "Stopped. Run the setup again to carry on.");
  ASSERT_NE(child, nullptr);
  ASSERT_NE(grandchild, nullptr);
  EXPECT_EQ(WaitForSingleObject(child, 30000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(grandchild, 30000), WAIT_OBJECT_0) << "the grandchild outlived the Stop";
  CloseHandle(child);
  CloseHandle(grandchild);
}

TEST(Runner, AStopWhilePythonIsPreparedEndsTheTaskAndKeepsPython) {
  std::string folder = Working();
  EnsureWindow();
  // Python got ready, but the player pressed Stop before MsgPythonReady arrived.
  if (!PythonReady()) BootstrapPython();
  ASSERT_TRUE(PythonReady());
  DeleteFileW(Wide(folder + "\\python_record.txt").c_str());
  LockSetup();
  // Builds by hand the state of an install still waiting for Python. No worker runs, so the Stop
  // has no script to end and must hold until the message comes.
  InitSetupState(&gSetupState, kPageNumberProgress);
  StoreWord(gSetupState.task.running, 1);
  StoreWord(gSetupState.task.kind, kTaskInstall);
  UnlockSetup();
  StopScriptTask();
  // A send within the window's own thread returns only after the procedure has handled it, so the
  // checks can follow without pumping. The 1 reports that Python is ready; the 0 further down
  // reports a failure.
  SendMessageW(gSetupWindow.handle, kMsgPythonReady, 1, 0);
  EXPECT_EQ(gSetupState.page, kPageNumberFailed);
  EXPECT_STREQ(gSetupState.errorText, "Stopped. Run the setup again to carry on.");
  EXPECT_EQ(LoadWord(gSetupState.task.running), 0);
  EXPECT_TRUE(PythonReady());
  Sleep(300);
  EXPECT_FALSE(FileExists(folder + "\\python_record.txt")) << "the pending task ran after the Stop";

  // Without a Stop a failed preparation tells its reason and that the internet is needed once.
  LockSetup();
  InitSetupState(&gSetupState, kPageNumberProgress);
  StoreWord(gSetupState.task.running, 1);
  UnlockSetup();
  // The reason is put where the window procedure looks for it; the page then shows it with the
  // advice about the internet added.
  CopyPageText(
      gPythonBootstrap.errorText, sizeof(gPythonBootstrap.errorText), "Python could not be downloaded from localhost.");
  SendMessageW(gSetupWindow.handle, kMsgPythonReady, 0, 0);
  EXPECT_STREQ(gSetupState.errorText,
               "Python could not be downloaded from localhost. Check that this PC is online and try again (the "
               "internet is needed once, the first time).");
  EXPECT_EQ(gSetupState.page, kPageNumberFailed);
}

// Closing the window mid-script: this program again, as a child that closes its own window while the
// script and its grandchild run; both end with it.
TEST(Runner, ClosingTheWindowEndsTheScript) {
  // The variable tells the two roles apart: set, this is the child that closes its window; unset,
  // the parent that starts the child and watches.
  if (getenv("KERBWICK_RUNNER_CLOSE_CHILD") != nullptr) {
    std::string folder = Working();
    bool closed = false;
    RunScenario(kTaskInstall, {"write @@step 1 Working\\r\\n", "grandchild 120000", "sleep 120000"}, "C:\\disc", [&] {
      if (!closed && FileExists(folder + "\\grandchild_pid.txt")) {
        // Posted rather than sent, so the close is handled by the pump's next round and not in the
        // middle of this callback.
        PostMessageW(gSetupWindow.handle, WM_CLOSE, 0, 0);
        closed = true;
      }
    });
    // Reached only if the process survived the close. The failure then makes the child's exit code
    // nonzero, which the parent checks.
    ADD_FAILURE() << "the window's close did not end the setup";
    return;
  }
  std::string folder = Working();
  // Prepared here so that the child, working in the same folder, can go straight to the script.
  if (!PythonReady()) BootstrapPython();
  ASSERT_TRUE(PythonReady());
  DeleteFileW(Wide(folder + "\\grandchild_pid.txt").c_str());
  SetEnvironmentVariableW(L"KERBWICK_RUNNER_CLOSE_CHILD", Wide(folder).c_str());
  HANDLE child = nullptr, grandchild = nullptr;
  ChildResult result = RunChild(FolderOfThisProgram() + "\\setup_python_tests.exe",
                                "--gtest_filter=Runner.ClosingTheWindowEndsTheScript",
                                folder,
                                90000,
                                [&](void*) {
                                  // Tried again until a handle is there, since the file exists a
                                  // moment before its id is written. Both have to be opened while
                                  // the processes still run.
                                  if (grandchild == nullptr && FileExists(folder + "\\grandchild_pid.txt")) {
                                    child = OpenProcessById(folder + "\\child_pid.txt");
                                    grandchild = OpenProcessById(folder + "\\grandchild_pid.txt");
                                  }
                                  return false;
                                });
  SetEnvironmentVariableW(L"KERBWICK_RUNNER_CLOSE_CHILD", nullptr);
  ASSERT_TRUE(result.started);
  EXPECT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.exitCode, 0u) << result.output;
  if (grandchild == nullptr) grandchild = OpenProcessById(folder + "\\grandchild_pid.txt");
  ASSERT_NE(grandchild, nullptr) << result.output;
  EXPECT_EQ(WaitForSingleObject(grandchild, 30000), WAIT_OBJECT_0) << "the grandchild outlived the window";
  if (child != nullptr) EXPECT_EQ(WaitForSingleObject(child, 30000), WAIT_OBJECT_0);
  CloseHandle(grandchild);
  if (child != nullptr) CloseHandle(child);
}

// The window closed while Python is prepared (a wheel on its way, Python itself unpacked): this program
// again as the child that closes it. What it leaves is no interpreter, and the next start makes it anew.
TEST(Runner, AWindowClosedWhilePythonIsPreparedLeavesNoInterpreter) {
  const char* childFolder = getenv("KERBWICK_BOOTSTRAP_CLOSE_CHILD");
  std::string requests = Root() + "\\requests.log";
  if (childFolder != nullptr) {
    SetWorkingFolder(&gSetupPaths, Wide(childFolder).c_str());
    EnsureWindow();
    LockSetup();
    InitSetupState(&gSetupState, kPageNumberChooseCopy);
    UnlockSetup();
    StartRepair();
    bool closed = false;
    PumpUntilEnded([&] {
      // The request in the server's log shows that the numpy download has begun, which is the
      // moment the window should close.
      if (!closed && ReadWholeFile(requests).find("/slow/packages/numpy") != std::string::npos) {
        PostMessageW(gSetupWindow.handle, WM_CLOSE, 0, 0);
        closed = true;
      }
    });
    ADD_FAILURE() << "the window's close did not end the setup";
    return;
  }
  std::string folder = ScratchFolder("bootstrap-closed");
  CreateDirectoryW(Wide(folder + "\\setup").c_str(), nullptr);
  WriteWholeFile(folder + "\\setup\\kwsetup.py", "write @@end ok\\r\\n\n");
  std::string metadata = Root() + "\\pypi\\numpy\\2.1.3\\json";
  std::string original = ReadWholeFile(metadata);
  // Swaps in the variant whose numpy comes from the slow address, which leaves the child time to
  // close its window during the download.
  ASSERT_TRUE(WriteWholeFile(metadata, ReadWholeFile(Root() + "\\variants\\numpy-slow.json")));
  SetEnvironmentVariableW(L"KERBWICK_BOOTSTRAP_CLOSE_CHILD", Wide(folder).c_str());
  ChildResult result = RunChild(FolderOfThisProgram() + "\\setup_python_tests.exe",
                                "--gtest_filter=Runner.AWindowClosedWhilePythonIsPreparedLeavesNoInterpreter",
                                folder,
                                90000);
  SetEnvironmentVariableW(L"KERBWICK_BOOTSTRAP_CLOSE_CHILD", nullptr);
  // Put back before any assertion can leave the test, and before the second preparation below
  // reads it.
  WriteWholeFile(metadata, original);
  ASSERT_TRUE(result.started);
  EXPECT_EQ(result.exitCode, 0u) << result.output;
  // The child set its folder in its own process only; PythonReady and BootstrapPython here need
  // this one's set as well.
  SetWorkingFolder(&gSetupPaths, Wide(folder).c_str());
  EXPECT_TRUE(FileExists(folder + "\\python\\python.exe")) << "closed before Python was unpacked";
  EXPECT_FALSE(FileExists(folder + "\\python\\Lib\\site-packages\\scipy\\__init__.py"));
  // python.exe is there, yet Python must not count as ready while its libraries are missing. The
  // new preparation then has to succeed over what the closed one left behind.
  EXPECT_FALSE(PythonReady());
  BootstrapPython();
  EXPECT_STREQ(gPythonBootstrap.errorText, "");
  EXPECT_TRUE(PythonReady());
  EXPECT_TRUE(FileExists(folder + "\\python\\Lib\\site-packages\\scipy\\__init__.py"));
}

}  // namespace
