// The host's process frame seen from outside: exit codes, standard output, the log and the boxes
// a player would see, from the real Kerbwick.exe and from a probe program built the same way.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "child_process.h"

// Gives each test a folder with its own copy of the program. The log is written next to the
// program, so tests do not see each other's logs. A failed copy is only recorded, because gtest's
// ASSERT macros cannot be used in a function that returns a value.
static std::string PrepareFolder(const std::string& name, const char* program) {
  std::string folder = ScratchFolder(name);
  EXPECT_TRUE(CopyInto(FolderOfThisProgram() + "\\" + program, folder));
  return folder;
}

// Runs the copy made by PrepareFolder and waits for its end. A start that fails or a run past the
// time limit is recorded as a failure, yet the result still goes back and the caller's checks go
// on.
static ChildResult RunIn(const std::string& folder, const char* program, const std::string& arguments) {
  ChildResult result = RunChild(folder + "\\" + program, arguments, folder, 60000);
  EXPECT_TRUE(result.started);
  EXPECT_FALSE(result.timedOut) << result.output;
  return result;
}

// Counts lines that match the pattern from end to end, so a line with a piece of another one stuck
// to it is not counted.
static size_t CountLines(const std::string& text, const std::regex& pattern) {
  std::stringstream stream(text);
  std::string line;
  size_t count = 0;
  while (std::getline(stream, line)) count += std::regex_match(line, pattern);
  return count;
}

// What every crash report ends with: the memory line, the request to send the log and one box.
static void ExpectCrashReportEnding(const std::string& log, const ChildResult& result) {
  EXPECT_NE(log.find("INFO memory (at the crash): "), std::string::npos) << log;
  EXPECT_NE(log.find("ERR  Please send Kerbwick.log to Orvik.\n"), std::string::npos) << log;
  // Checked before the first element is read. A failure here leaves only this helper; the calling
  // test goes on, which is why the helper is called last.
  ASSERT_EQ(result.boxTexts.size(), 1u);
  EXPECT_EQ(result.boxTexts[0],
            "The game stopped because of an unexpected error.\n\nDetails are in Kerbwick.log next to Kerbwick.exe.");
}

TEST(HostProcess, HelpPrintsUsageAndWritesNoLog) {
  std::string folder = PrepareFolder("help", "Kerbwick.exe");
  // The three runs share one folder, so the single check for the log after the loop covers them
  // all.
  for (const char* option : {"--help", "-h", "--trace --help"}) {
    ChildResult result = RunIn(folder, "Kerbwick.exe", option);
    EXPECT_EQ(result.exitCode, 0u) << option;
    // A search backwards from position 0 can match only at the very start, so this asks that the
    // output begins with the usage text and lets more follow.
    EXPECT_EQ(
        result.output.rfind("usage: Kerbwick [path\\to\\default.xbe] [--trace] [--seconds N (0 = run until "
                            "closed)]\n  Runs The Quimbles Kerbwick (Xbox) from your own copy of the game files.\n",
                            0),
        0u)
        << result.output;
    EXPECT_TRUE(result.boxTexts.empty());
  }
  EXPECT_FALSE(FileExists(folder + "\\Kerbwick.log"));
}

TEST(HostProcess, WithoutTheGameStopsWithTheFatalError) {
  // The folder holds the program and nothing else, so there is no default.xbe to be found beside
  // it.
  std::string folder = PrepareFolder("nogame", "Kerbwick.exe");
  ChildResult result = RunIn(folder, "Kerbwick.exe", "");
  EXPECT_EQ(result.exitCode, 1u);
  std::string log = ReadWholeFile(folder + "\\Kerbwick.log");
  EXPECT_NE(log.find("INFO Kerbwick PC host 1.0 (build 114)\n"), std::string::npos) << log;
  EXPECT_NE(log.find("ERR  default.xbe not found. Put the game's files in a \"Game data\" folder next to "
                     "Kerbwick.exe (or Kerbwick.exe in the game folder), or pass the path to default.xbe.\n"
                     "FATAL - stopping.\n"),
            std::string::npos)
      << log;
  // These words would make the next start take the run for a normal end and keep its log under the
  // other name.
  EXPECT_EQ(log.find("closed normally"), std::string::npos);
  ASSERT_EQ(result.boxTexts.size(), 1u);
  EXPECT_NE(result.boxTexts[0].find("default.xbe not found."), std::string::npos);
  EXPECT_NE(result.boxTexts[0].find("\n\nDetails are in Kerbwick.log next to Kerbwick.exe."), std::string::npos);
  // The output must open with the time of a line from the run's first second, with nothing printed
  // ahead of it.
  EXPECT_EQ(result.output.find("[     0."), 0u) << "log lines go to standard output too";

  // The next start finds no normal end in that log and keeps it as the crash log.
  ChildResult again = RunIn(folder, "Kerbwick.exe", "");
  EXPECT_EQ(again.exitCode, 1u);
  // The log read after the first run is compared with the kept file byte for byte; by now
  // Kerbwick.log belongs to the second run.
  EXPECT_EQ(ReadWholeFile(folder + "\\Kerbwick-crash.log"), log);
}

TEST(ProcessFrame, CrashIsReportedAndEndsWithThree) {
  std::string folder = PrepareFolder("crash", "runtime_probe.exe");
  ChildResult result = RunIn(folder, "runtime_probe.exe", "crash");
  EXPECT_EQ(result.exitCode, 3u);
  std::string log = ReadWholeFile(folder + "\\Kerbwick.log");
  // The instruction address differs from build to build, so any eight hexadecimal digits will do,
  // but the address accessed must be 0.
  EXPECT_TRUE(std::regex_search(
      log, std::regex(R"(ERR  CRASH: exception c0000005 at eip=[0-9a-f]{8} \(access address 00000000\)\n)")))
      << log;
  EXPECT_TRUE(std::regex_search(
      log,
      std::regex(
          R"(ERR    eax=[0-9a-f]{8} ebx=[0-9a-f]{8} ecx=[0-9a-f]{8} edx=[0-9a-f]{8} esi=[0-9a-f]{8} edi=[0-9a-f]{8} ebp=[0-9a-f]{8} esp=[0-9a-f]{8}\n)")))
      << log;
  EXPECT_EQ(log.find("closed normally"), std::string::npos);
  ExpectCrashReportEnding(log, result);
}

// A crash with esp off the stack (words above it that cannot be read) is still reported whole.
TEST(ProcessFrame, CrashWithEspOutsideTheStackIsReportedAndEndsWithThree) {
  std::string folder = PrepareFolder("crash-esp", "runtime_probe.exe");
  ChildResult result = RunIn(folder, "runtime_probe.exe", "crash-esp");
  EXPECT_EQ(result.exitCode, 3u);
  std::string log = ReadWholeFile(folder + "\\Kerbwick.log");
  std::smatch esp;
  // The probe logs the value it is about to put in esp. Without that line there is no number to
  // compare below, so the test stops here.
  ASSERT_TRUE(std::regex_search(log, esp, std::regex(R"(INFO probe: esp goes to ([0-9a-f]{8})\n)"))) << log;
  EXPECT_TRUE(std::regex_search(
      log, std::regex(R"(ERR  CRASH: exception c0000005 at eip=[0-9a-f]{8} \(access address 00000000\)\n)")))
      << log;
  // The register line must end with the very number the probe announced. A dot does not match a
  // newline, so eax and esp have to stand on the same line.
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(ERR    eax=.* esp=)" + esp[1].str() + "\n"))) << log;
  // With esp off the stack the report says that it skips the search for return addresses, and then
  // still writes its usual ending.
  EXPECT_NE(log.find("ERR    esp is outside the thread's stack: no return addresses looked for\n"), std::string::npos)
      << log;
  ExpectCrashReportEnding(log, result);
}

// The crash report cannot wait for the log's lock that the crashed writer holds: it writes without it.
TEST(ProcessFrame, CrashInsideALogWriteIsReportedAndEndsWithThree) {
  std::string folder = PrepareFolder("crash-in-log", "runtime_probe.exe");
  ChildResult result = RunIn(folder, "runtime_probe.exe", "crash-in-log");
  EXPECT_EQ(result.exitCode, 3u);
  std::string log = ReadWholeFile(folder + "\\Kerbwick.log");
  // The fault is at address 10 hexadecimal here, not at 0 as in the two tests above, which tells
  // this crash from theirs.
  EXPECT_TRUE(std::regex_search(
      log, std::regex(R"(ERR  CRASH: exception c0000005 at eip=[0-9a-f]{8} \(access address 00000010\)\n)")))
      << log;
  EXPECT_EQ(log.find("probe:"), std::string::npos) << "the crashed line is never written";
  ExpectCrashReportEnding(log, result);
}

TEST(ProcessFrame, NoSlotWithinReachOfTheGameEndsWithTwo) {
  std::string folder = PrepareFolder("tls", "runtime_probe.exe");
  ChildResult result = RunIn(folder, "runtime_probe.exe", "burn-tls trace");
  EXPECT_EQ(result.exitCode, 2u);
  // The whole output is compared, not searched: this ending prints one plain line without time or
  // tag, and the missing log shows that it comes before a log is opened.
  EXPECT_EQ(result.output, "TLS slot unavailable\n");
  EXPECT_FALSE(FileExists(folder + "\\Kerbwick.log"));
}

TEST(ProcessFrame, FatalErrorEndsWithOne) {
  std::string folder = PrepareFolder("fatal", "runtime_probe.exe");
  // The quotes make the reason one argument in spite of its blanks; it must come back whole in the
  // log and in the box.
  ChildResult result = RunIn(folder, "runtime_probe.exe", "fatal \"the reason given\"");
  EXPECT_EQ(result.exitCode, 1u);
  std::string log = ReadWholeFile(folder + "\\Kerbwick.log");
  // The FATAL line follows the error directly and has no time or tag of its own.
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(\] ERR  probe stopped: the reason given\nFATAL - stopping\.\n$)")))
      << log;
  ASSERT_EQ(result.boxTexts.size(), 1u);
  EXPECT_EQ(result.boxTexts[0], "probe stopped: the reason given\n\nDetails are in Kerbwick.log next to Kerbwick.exe.");
}

TEST(ProcessFrame, NormalEndAndThePreviousLog) {
  std::string folder = PrepareFolder("normal", "runtime_probe.exe");
  ChildResult first = RunIn(folder, "runtime_probe.exe", "trace");
  EXPECT_EQ(first.exitCode, 0u);
  // Kept in memory because the second run starts a new file under this name; it is compared
  // further down with the copy that run sets aside.
  std::string log = ReadWholeFile(folder + "\\Kerbwick.log");
  EXPECT_EQ(log.find("a trace line"), std::string::npos) << "verbosity 2 writes no trace lines";
  EXPECT_NE(log.find("INFO probe: an information line\n"), std::string::npos);
  EXPECT_NE(log.find("WARN probe: a warning line\n"), std::string::npos);
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(INFO closed normally\n$)"))) << log;
  // Does two jobs: its start finds "closed normally" in the first log and keeps it as the previous
  // one, and its message of 5000 characters tests the cut.
  ChildResult second = RunIn(folder, "runtime_probe.exe", "long-line 5000");
  EXPECT_EQ(second.exitCode, 0u);
  EXPECT_EQ(ReadWholeFile(folder + "\\Kerbwick-previous.log"), log);
  std::string longLog = ReadWholeFile(folder + "\\Kerbwick.log");
  size_t end = longLog.find('\n');
  ASSERT_NE(end, std::string::npos);
  // The long message is the log's first line, so the position of the first newline plus one is its
  // length with the newline: the limit of 2047 bytes holds in the real program too.
  EXPECT_EQ(end + 1, 2047u);
}

TEST(ProcessFrame, ManyThreadsLoggingGiveWholeLines) {
  std::string folder = PrepareFolder("threads", "runtime_probe.exe");
  // Eight threads write 200 lines each, so 8 * 200 = 1600 lines are expected.
  ChildResult result = RunIn(folder, "runtime_probe.exe", "log-threads 8 200");
  EXPECT_EQ(result.exitCode, 0u);
  std::string log = ReadWholeFile(folder + "\\Kerbwick.log");
  std::regex whole(
      R"(\[ +\d+\.\d{3}\] INFO probe: thread \d line \d+ of a line long enough to be written in more than one piece if the log did not hold its lock around the whole of it \.+)");
  // The pattern covers a line from its time to its last dots, so two lines written into each other
  // lower this count.
  EXPECT_EQ(CountLines(log, whole), 1600u);
  EXPECT_EQ(CountLines(log, std::regex(".*")), 1601u);  // and the closing line
  // Standard output gets the same lines, and there too none may be broken up by another thread.
  EXPECT_EQ(CountLines(result.output, whole), 1600u);
}
