// The scratch folders as a test program leaves them: gone after tests that passed, kept and named
// after a failure.
#include <gtest/gtest.h>

#include <stdio.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "scratch_folders.h"

#if defined(_WIN32)
#include "child_process.h"
#else
#include <sys/wait.h>
#endif

namespace {

// What one run of the probe gave. RunProbe fills the first two members and Probe adds the paths it
// finds in the output.
struct ProbeRun {
  int exitCode = -1;
  std::string output;
  std::vector<std::string> made;
};

}  // namespace

#if defined(_WIN32)
static ProbeRun RunProbe(const std::string& arguments) {
  ChildResult child = RunChild(FolderOfThisProgram() + "\\scratch_probe.exe", arguments, FolderOfThisProgram());
  return {child.started ? (int)child.exitCode : -1, child.output, {}};
}
#else
static ProbeRun RunProbe(const std::string& arguments) {
  std::string program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "scratch_probe";
  ProbeRun run;
  // The error stream is joined to the output, so one string holds all that the probe wrote.
  FILE* pipe = popen((program + " " + arguments + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  // The pipe is read to its end before pclose, so a probe with much output does not stall on a
  // full pipe.
  for (size_t read; (read = fread(buffer, 1, sizeof(buffer), pipe)) > 0;) run.output.append(buffer, read);
  int status = pclose(pipe);
  // pclose gives a wait status, not the code itself: an exit with 1 arrives as 256 on Linux.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}
#endif

static bool Exists(const std::string& folder) { return std::filesystem::exists(folder); }

static ProbeRun Probe(const std::string& arguments) {
  ProbeRun run = RunProbe(arguments);
  // The path ends before a carriage return too, since Windows text output ends its lines with one.
  std::regex made(R"(made: ([^\r\n]+))");
  for (std::sregex_iterator at(run.output.begin(), run.output.end(), made), end; at != end; ++at) {
    run.made.push_back((*at)[1]);
  }
  return run;
}

TEST(ScratchFolders, GoWhenTheirTestPasses) {
  ProbeRun run = Probe("--gtest_filter=ScratchProbe.Passes");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_EQ(run.made.size(), 2u) << run.output;
  // The probe has ended by now, so the program's folder must be gone as well as the test's.
  for (const std::string& folder : run.made) EXPECT_FALSE(Exists(folder)) << folder;
  EXPECT_EQ(run.output.find("kept the scratch folder"), std::string::npos) << run.output;
}

TEST(ScratchFolders, StayAndAreNamedWhenTheirTestFails) {
  ProbeRun run = Probe("--gtest_also_run_disabled_tests --gtest_filter=ScratchProbe.*");
  ASSERT_EQ(run.exitCode, 1) << run.output;
  ASSERT_EQ(run.made.size(), 3u) << run.output;
  // The order is that of the prints: Passes makes its own folder and then the program's, and
  // DISABLED_Fails runs after it.
  const std::string& passed = run.made[0];
  const std::string& program = run.made[1];
  const std::string& failed = run.made[2];
  EXPECT_FALSE(Exists(passed)) << passed;
  EXPECT_TRUE(Exists(failed)) << failed;
  EXPECT_TRUE(Exists(program)) << "a program with a failure keeps its own folders too";
  EXPECT_NE(run.output.find("kept the scratch folder of ScratchProbe.DISABLED_Fails: " + failed), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("kept the scratch folder of the program: " + program), std::string::npos) << run.output;
  // The probe left these two behind on purpose, so they are removed here.
  for (const std::string& folder : {failed, program}) std::filesystem::remove_all(folder);
}
