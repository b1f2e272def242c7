// The test title's threads, events, mutants, critical sections and waits, run in the host as the game
// runs them, and the handle table filled to its end.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "title_run.h"

// Runs the object title and the handle-exhaustion title, then checks their result blocks and logs.
// CountMatches gives the number of non-overlapping matches in a log, which lets the first test
// demand exact counts of thread events. The second test expects a fatal stop instead of a finished
// run.
static size_t CountMatches(const std::string& text, const std::string& pattern) {
  std::regex expression(pattern);
  return (size_t)std::distance(std::sregex_iterator(text.begin(), text.end(), expression), std::sregex_iterator());
}

TEST(TitleObjects, ThreadsEventsAndWaitsAsTheGameUsesThem) {
  TitleRun run = RunTitle("objects", TitleRunSetup{});
  ASSERT_TRUE(run.blockRead) << run.log << run.child.output;
  EXPECT_EQ(run.block.state, (uint32_t)KW_TITLE_CHECKED);
  EXPECT_EQ(run.failedChecks, std::vector<std::string>{});
  size_t objectChecks = 0;
  // A search pinned to position 0 tests for the prefix, and each true result adds 1.
  for (const std::string& name : run.checkNames) objectChecks += name.rfind("objects: ", 0) == 0;
  // A lower bound lets checks be added to the title without a change here, yet catches a run that
  // skipped many.
  EXPECT_GE(objectChecks, 50u);
  for (const char* name : {"objects: a thread's fs: +0x28 is its own thread",
                           "objects: a synchronization event set once releases one of two waiters",
                           "objects: a notification event releases both waiters",
                           "objects: after two releases another thread gets the mutant",
                           "objects: a 1 ms wait on an unset event times out",
                           "objects: that wait did not take the event",
                           "objects: a thread created suspended has not run",
                           "objects: every count under the critical section kept"}) {
    // An empty failure list says nothing about a check that never ran, so the important ones must
    // be present by name.
    EXPECT_NE(std::find(run.checkNames.begin(), run.checkNames.end(), name), run.checkNames.end()) << name;
  }

  // The title's threads, as the log tells them: the main thread is 1, every later one counts up.
  EXPECT_EQ(
      CountMatches(
          run.log,
          R"(INFO PsCreateSystemThreadEx: thread \d+, start 00[0-9a-f]{6}\([0-9a-f]{8}\), stack 16384, tls (0|32)(, suspended)?\n)"),
      12u)
      << run.log;
  // The [^\n]* keeps the match within one log line, and the newline right after the tls value
  // rules out a suspended thread.
  EXPECT_EQ(CountMatches(run.log, R"(INFO PsCreateSystemThreadEx: thread 2, start [^\n]*, tls 0\n)"), 1u);
  EXPECT_EQ(CountMatches(run.log, R"(INFO PsCreateSystemThreadEx: thread 3, start [^\n]*, tls 32\n)"), 1u);
  EXPECT_EQ(CountMatches(run.log, R"(INFO PsCreateSystemThreadEx: thread \d+, [^\n]*, suspended\n)"), 1u);
  // As many starts as creations means the thread created suspended was also started in the end.
  EXPECT_EQ(
      CountMatches(run.log, R"(INFO thread \d+ starting: routine=00[0-9a-f]{6} ctx1=00[0-9a-f]{6} ctx2=[0-9a-f]{8}\n)"),
      12u);
  // The 11 returns here and the one termination below account for all 12 threads.
  EXPECT_EQ(CountMatches(run.log, R"(INFO thread \d+ returned from its system routine\n)"), 11u);
  EXPECT_EQ(CountMatches(run.log, R"(INFO thread \d+ terminated \(status 1234abcd\)\n)"), 1u);
  EXPECT_EQ(CountMatches(run.log, R"(WARN multi-wait on bad handle 00003ffc\n)"), 1u);
}

TEST(TitleObjects, The4096thHandleStopsTheRun) {
  TitleRunSetup setup;
  setup.xbe = "kerbwick-title-out-of-handles.xbe";
  TitleRun run = RunTitle("outofhandles", setup);
  ASSERT_TRUE(run.blockRead) << run.log;
  // This state shows that the title got as far as its final call, so running out of handles
  // earlier would not pass.
  EXPECT_EQ(run.block.state, (uint32_t)KW_TITLE_LAST_CALL);
  EXPECT_EQ(run.failedChecks, std::vector<std::string>{});
  ExpectFatalStop(run, "out of handles");
}
