// The test title run in the host: its fs: reads, kernel imports, trapped library functions, trace
// hooks and the host's calls into its methods, each seen from outside the host's process.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "address_map.h"
#include "title_calls.h"
#include "title_run.h"

// Runs the host with a test title as a child process and judges the run from what it leaves
// behind. A TitleRunSetup picks the program, title image, arguments, extra files and memory to
// read; RunTitle returns the log, the exit state, the block the title filled in and the names of
// failed checks. The block means something only when blockRead is set, so tests that use it assert
// that first. Log lines go through LinesMatching, which keeps their order, so one pattern with
// several alternatives checks both a sequence and its length.
static std::vector<std::string> LinesMatching(const std::string& text, const std::string& pattern) {
  std::regex expression(pattern);
  std::stringstream stream(text);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(stream, line)) {
    // Drops everything up to the first "] ", so "[prefix] INFO closed normally" is compared as
    // "INFO closed normally". A line without that mark is compared whole.
    size_t level = line.find("] ");
    std::string body = level == std::string::npos ? line : line.substr(level + 2);
    // The pattern has to cover the whole body, so callers end it with .* where the tail may vary.
    if (std::regex_match(body, expression)) lines.push_back(body);
  }
  return lines;
}

// Copies the bytes because a string's data at an arbitrary offset need not be aligned. The caller
// must make sure that offset + 4 lies within the string.
static uint32_t WordOf(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  memcpy(&value, bytes.data() + offset, 4);
  return value;
}

TEST(TitleBinding, TheTitleRunsAndEveryCheckPasses) {
  TitleRun run = RunTitle("checks", TitleRunSetup{});
  ASSERT_TRUE(run.blockRead) << run.log << run.child.output;
  // The title goes on after its checks, so with the default setup it is the watcher that ends the
  // run.
  EXPECT_TRUE(run.child.stoppedByWatcher);
  EXPECT_EQ(run.block.magic, KW_TITLE_BLOCK_MAGIC);
  EXPECT_EQ(run.block.state, (uint32_t)KW_TITLE_CHECKED);
  // An empty list of failed checks would also come from a title that ran none, so a minimum count
  // is required as well.
  EXPECT_GE(run.block.checkCount, 40u);
  // Comparing with an empty list, rather than testing for emptiness, prints the names of the
  // failed checks.
  EXPECT_EQ(run.failedChecks, std::vector<std::string>{});

  // The start-up order of the binding, and its counts.
  std::vector<std::string> steps = LinesMatching(
      run.log, "INFO (loaded XBE .*|patched .*|resolved .*|trapped .*|starting game at .*|entry point returned.*)");
  // Six lines for six alternatives. The indexes below then fix their order, so a step logged
  // early, late or twice fails.
  ASSERT_EQ(steps.size(), 6u) << run.log;
  EXPECT_EQ(steps[1], "INFO patched 24 of 24 Xbox-specific fs: reads");
  EXPECT_EQ(steps[2], "INFO resolved " + std::to_string(kImportCount) + " kernel imports (1 missing)");
  EXPECT_EQ(steps[3], "INFO trapped 93 unreplaced XDK library functions");
  EXPECT_TRUE(std::regex_match(steps[4], std::regex("INFO starting game at entry point 0023[0-9a-f]{4}"))) << steps[4];
  EXPECT_EQ(steps[5], "INFO entry point returned; the game continues on its own threads");

  // Each sound or input function the title calls warns once, however often it is called.
  for (const char* name : {"DSOUND CDirectSoundBuffer_Play",
                           "DSOUND DirectSoundDoWork",
                           "DSOUND DirectSoundEnterCriticalSection",
                           "DSOUND CDirectSound_SetDistanceFactor",
                           "XPP XInitDevices"}) {
    EXPECT_EQ(CountOccurrences(run.log, std::string("WARN stubbed XDK call: ") + name + " (returns 0)\n"), 1u) << name;
  }
  // The five names above account for all the warnings, so no other function was stubbed during the
  // run.
  EXPECT_EQ(CountOccurrences(run.log, "stubbed XDK call"), 5u);
}

TEST(TitleBinding, ATestRunEndsByItselfAfterTheTitleReturned) {
  TitleRunSetup setup;
  setup.arguments = "--seconds 2";
  // Keeps the watcher from ending the run once the title is parked, so that only the --seconds
  // limit can stop it.
  setup.endWhenParked = false;
  TitleRun run = RunTitle("seconds", setup);
  EXPECT_EQ(run.child.exitCode, 0u) << run.log;
  EXPECT_FALSE(run.child.stoppedByWatcher);
  ASSERT_TRUE(run.blockRead) << run.log;
  EXPECT_EQ(run.failedChecks, std::vector<std::string>{});
  std::vector<std::string> steps = LinesMatching(
      run.log, "INFO (test mode: .*|starting game at .*|entry point returned.*|test run finished .*|closed normally)");
  ASSERT_EQ(steps.size(), 5u) << run.log;
  EXPECT_EQ(steps[0], "INFO test mode: the run stops by itself after 2 seconds");
  // Searching backwards from position 0 can match only at the start, so this compares the
  // beginning and leaves the rest of the line free.
  EXPECT_EQ(steps[3].rfind("INFO test run finished after 2 seconds", 0), 0u);
  EXPECT_EQ(steps[4], "INFO closed normally");
}

TEST(TitleBinding, FsReadsLandInTheCallingThreadsControlBlock) {
  TitleRun run = RunTitle("fs", TitleRunSetup{});
  ASSERT_TRUE(run.blockRead) << run.log;
  // An address in the child process, usable here only as a number to compare with. The block's
  // contents come as a copy in run.controlBlock.
  uint32_t block = run.block.controlBlock;
  ASSERT_NE(block, 0u);
  // Guards the WordOf calls below, which do not check the length themselves.
  ASSERT_EQ(run.controlBlock.size(), 1024u);
  const std::string& bytes = run.controlBlock;
  EXPECT_EQ(WordOf(bytes, 0), 0xFFFFFFFFu);
  // Base and limit are equal, the form a thread without TLS data has.
  EXPECT_EQ(WordOf(bytes, 4), block + 768);
  EXPECT_EQ(WordOf(bytes, 8), block + 768);
  for (size_t self : {20, 24, 28}) EXPECT_EQ(WordOf(bytes, self), block);
  EXPECT_EQ(WordOf(bytes, 32), block + 40);
  EXPECT_EQ((uint8_t)bytes[36], 0);
  // The title read exactly these through its fs: sites (its checks compare them with the block).
  size_t fsChecks = 0;
  for (const std::string& name : run.checkNames) fsChecks += name.rfind("fs: ", 0) == 0;
  EXPECT_EQ(fsChecks, 23u);  // every site but 17B262, which the sound trap overwrites
  EXPECT_EQ(run.failedChecks, std::vector<std::string>{});
}

TEST(TitleBinding, ASiteWhoseBytesDifferIsSkippedAndTheOthersPatched) {
  TitleRunSetup setup;
  setup.xbe = "kerbwick-title-fs-mismatch.xbe";
  // Asks for 6 bytes at the altered site and 1 byte at the next one, read from the running child
  // and looked up below by address.
  setup.reads = {{0x9BF9C, 6}, {0x9C078, 1}};
  TitleRun run = RunTitle("fsmismatch", setup);
  ASSERT_TRUE(run.blockRead) << run.log;
  EXPECT_EQ(CountOccurrences(run.log, "WARN fs: site 0009bf9c does not match expected bytes; skipped\n"), 1u)
      << run.log;
  // Together with the exact line above, this shows that no other site was refused.
  EXPECT_EQ(CountOccurrences(run.log, "does not match expected bytes"), 1u);
  EXPECT_NE(run.log.find("INFO patched 23 of 24 Xbox-specific fs: reads\n"), std::string::npos) << run.log;
  // The length is given because the literal contains zero bytes; without it the string would end
  // after three.
  EXPECT_EQ(run.memory[0x9BF9C], std::string("\x64\xA1\x2C\x00\x00\x00", 6)) << "the site is left alone";
  EXPECT_EQ(run.memory[0x9C078], "\xE8") << "the next site is patched";
  // The site left unpatched still makes a real fs: read, so the title's check of it fails and no
  // other does. The value it gets can vary, so the text is compared only up to "(got ".
  ASSERT_EQ(run.failedChecks.size(), 1u);
  EXPECT_EQ(run.failedChecks[0].rfind("fs: 0009bf9c (+0x28) (got ", 0), 0u) << run.failedChecks[0];
}

TEST(TitleBinding, AMissingKernelExportStopsTheRunOnlyWhenCalled) {
  TitleRunSetup setup;
  setup.xbe = "kerbwick-title-missing-import.xbe";
  TitleRun run = RunTitle("missingimport", setup);
  // One warning for the ordinal no row has, and no more warnings than missing imports.
  EXPECT_EQ(CountOccurrences(run.log, "WARN kernel export #7 is not implemented\n"), 1u) << run.log;
  std::vector<std::string> resolved = LinesMatching(run.log, R"(INFO resolved (\d+) kernel imports \((\d+) missing\))");
  ASSERT_EQ(resolved.size(), 1u) << run.log;
  std::smatch counts;
  // The match results point into resolved[0], so that string must stay alive and unchanged while
  // counts is in use.
  std::regex_match(resolved[0], counts, std::regex(R"(INFO resolved (\d+) kernel imports \((\d+) missing\))"));
  EXPECT_EQ(counts[1], std::to_string(kImportCount));
  // Each missing import is warned about once, so the number of warnings equals the count in the
  // summary. The fatal message says "unimplemented" and does not add to it.
  EXPECT_EQ(CountOccurrences(run.log, "is not implemented"), (size_t)std::stoi(counts[2]));
  // The title ran its checks and was making that call when the run stopped.
  ASSERT_TRUE(run.blockRead) << run.log;
  EXPECT_EQ(run.block.state, (uint32_t)KW_TITLE_LAST_CALL);
  EXPECT_EQ(run.failedChecks, std::vector<std::string>{});
  ExpectFatalStop(run, "game called unimplemented kernel export #7");
}

// Unlike the sound and input functions, which warn and return 0, this one must end the run, with a
// message giving the function's name and address.
TEST(TitleBinding, ATrappedDirect3dFunctionStopsTheRun) {
  TitleRunSetup setup;
  setup.xbe = "kerbwick-title-d3d-trap.xbe";
  TitleRun run = RunTitle("d3dtrap", setup);
  ASSERT_TRUE(run.blockRead) << run.log;
  // The title has finished its checks and reached its last call, so the stop comes from the
  // trapped function and not from something earlier.
  EXPECT_EQ(run.block.state, (uint32_t)KW_TITLE_LAST_CALL);
  EXPECT_EQ(run.failedChecks, std::vector<std::string>{});
  ExpectFatalStop(run, "game called XDK function that is not replaced yet: D3D CDevice_KickOff (0015de70)");
}

// Runs a probe program in place of the usual one. It is judged by its exit code and its log alone;
// the title's block is not used.
TEST(TitleBinding, TheHostsGuestCallsReachTheTitlesMethods) {
  TitleRunSetup setup;
  setup.program = "guest_probe.exe";
  setup.arguments = "methods";
  TitleRun run = RunTitle("methods", setup);
  EXPECT_EQ(run.child.exitCode, 0u) << run.log;
  for (const char* bridge :
       {"CallGuestMethod0", "CallGuestMethod1", "CallGuestMethod2", "CallGuestMethod3", "CallGuestMethod6"}) {
    // Each bridge must report twice, ten lines in all, and each must say "stack 0"; the result may
    // be any eight hex digits.
    EXPECT_EQ(LinesMatching(run.log, std::string("INFO probe: ") + bridge + R"( ok \(result [0-9a-f]{8}, stack 0, .*)")
                  .size(),
              2u)
        << bridge << "\n"
        << run.log;
  }
}

TEST(TitleBinding, TraceFileHooksLogAndTheFunctionsStillWork) {
  char traces[256];
  // The first two lines are accepted although they differ in the 0x prefix, the spacing and the
  // line ending. The other three are to be passed over: a length of 4 where 5 is enough, an
  // address of 0, and text that is no entry.
  snprintf(traces,
           sizeof(traces),
           "%x 6 Title::Tick\r\n"
           "0x%08X   5   @Title::Count\n"
           "%x 4 too short to hook\n"
           "0 6 no address\n"
           "not a line at all\n",
           KW_TITLE_TICK,
           KW_TITLE_COUNT,
           KW_TITLE_TICK);
  TitleRunSetup setup;
  setup.arguments = "--trace-file traces.txt";
  setup.files = {{"traces.txt", traces}};
  TitleRun run = RunTitle("tracefile", setup);
  ASSERT_TRUE(run.blockRead) << run.log;
  // The hooked functions still have to do their work, or the title's own checks of them would
  // fail.
  EXPECT_EQ(run.failedChecks, std::vector<std::string>{});
  EXPECT_NE(run.log.find("INFO tracing 2 functions from traces.txt\n"), std::string::npos) << run.log;

  // The first 400 of the 410 calls, each with the call in the game's code that made it.
  std::vector<std::string> ticks = LinesMatching(
      run.log,
      R"(INFO trace Title::Tick\(ecx=[0-9a-f]{8}, 00000003, [0-9a-f]{8}, [0-9a-f]{8}, [0-9a-f]{8}, [0-9a-f]{8}\))");
  EXPECT_EQ(ticks.size(), 400u);
  // As many lines as there are Tick traces, so the calls traced with the at sign add none of this
  // form.
  std::vector<std::string> from = LinesMatching(run.log, R"(INFO     from ([0-9a-f]{8}))");
  EXPECT_EQ(from.size(), 400u);
  for (const std::string& line : from) {
    // The line ends in the eight hex digits of the address, which are parsed in base 16.
    uint32_t site = std::stoul(line.substr(line.size() - 8), nullptr, 16);
    // The range takes in its start but not its end, so a site at KW_TITLE_GAME_DISPATCH or beyond
    // would be the wrong caller.
    EXPECT_GE(site, (uint32_t)KW_TITLE_GAME_CALL);
    EXPECT_LT(site, (uint32_t)KW_TITLE_GAME_DISPATCH);
  }
  // An at sign: calls 1 to 3 and 100 of 120.
  std::vector<std::string> counts = LinesMatching(run.log, R"(INFO trace Title::Count call #(\d+) \(ecx=.*)");
  ASSERT_EQ(counts.size(), 4u) << run.log;
  // The space after each number keeps "#1 " from also matching "#100 ".
  const char* numbers[] = {"#1 ", "#2 ", "#3 ", "#100 "};
  for (int i = 0; i < 4; i++) EXPECT_NE(counts[i].find(numbers[i]), std::string::npos) << counts[i];
}

TEST(TitleBinding, TraceStatesFollowTheGamesStateAndLoadManager) {
  TitleRunSetup setup;
  setup.arguments = "--trace-states";
  TitleRun run = RunTitle("tracestates", setup);
  ASSERT_TRUE(run.blockRead) << run.log;
  EXPECT_EQ(run.failedChecks, std::vector<std::string>{});
  std::vector<std::string> states =
      LinesMatching(run.log, R"(INFO trace Game::SetState\(ecx=[0-9a-f]{8}, ([0-9a-f]{8}), .*)");
  // Three changes of state are logged. The first and last are compared by value, the middle one
  // only counted.
  ASSERT_EQ(states.size(), 3u) << run.log;
  EXPECT_NE(states[0].find(", 00000004, "), std::string::npos);
  EXPECT_NE(states[2].find(", 00000020, "), std::string::npos);
  // Only the event 0x2000 of the two.
  std::vector<std::string> events = LinesMatching(run.log, R"(INFO trace LoadManager::HandleEvent\(.*)");
  // The title raises two events; the one logged is recognized by its last argument, 00002000.
  ASSERT_EQ(events.size(), 1u) << run.log;
  EXPECT_NE(events[0].find(", 00000005, 00000006, 00000007, 00000008, 00002000)"), std::string::npos) << events[0];
  // Every 60th update, and the one where the active byte changed.
  std::vector<std::string> updates = LinesMatching(run.log, R"(INFO trace LoadManager::Update .*)");
  // The regular lines come at 1, 61 and 121, with the timer one behind the number. Number 70 is
  // added because active went from 0 to 1 there, and it does not restart the count: the next line
  // is 121, not 130.
  std::vector<std::string> expected = {
      "INFO trace LoadManager::Update #1 timer=0 mode=3 active=0 flag19=0",
      "INFO trace LoadManager::Update #61 timer=60 mode=3 active=0 flag19=0",
      "INFO trace LoadManager::Update #70 timer=69 mode=3 active=1 flag19=0",
      "INFO trace LoadManager::Update #121 timer=120 mode=3 active=1 flag19=0",
  };
  // Comparing the whole list also rules out extra lines and a different order.
  EXPECT_EQ(updates, expected) << run.log;
}
