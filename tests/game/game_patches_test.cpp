// The game patches seen from outside the host: the test title's images with every expected byte at
// every checked site, and with one byte wrong at some, run in Kerbwick.exe. The title runs each
// patched site itself and checks registers, flags, arguments and return addresses (its checks land in
// its block); here the log is read, and the patched image is dumped for check_patched_code.py, which
// decodes it with objdump.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "address_map.h"
#include "title_patches.h"
#include "title_run.h"

static constexpr unsigned kDumpStart = KW_IMAGE_BASE;
static constexpr unsigned kDumpEnd = KW_GAME_DATA_END;

static std::vector<std::string> LogLines(const std::string& log) {
  std::vector<std::string> lines;
  std::stringstream stream(log);
  std::string line;
  while (std::getline(stream, line)) {
    size_t level = line.find("] ");
    lines.push_back(level == std::string::npos ? line : line.substr(level + 2));
  }
  return lines;
}

static std::vector<std::string> Matching(const std::string& log, const std::string& pattern) {
  std::regex expression(pattern);
  std::vector<std::string> found;
  for (const std::string& line : LogLines(log)) {
    if (std::regex_match(line, expression)) found.push_back(line);
  }
  return found;
}

// Every warning any patch of the installer can give.
static std::vector<std::string> PatchWarnings(const std::string& log) {
  return Matching(log,
                  "WARN (text patch at .*|.* patch: unexpected code at .*|high scores patch: .*|"
                  "draw distance: unexpected .*|vr: camera .*)");
}

// The first line that begins with start, or the line count.
static size_t LineIndex(const std::vector<std::string>& lines, const std::string& start) {
  for (size_t i = 0; i < lines.size(); i++) {
    if (lines[i].rfind(start, 0) == 0) return i;
  }
  return lines.size();
}

// Runs the title and keeps the game's image as the host left it in patch_dumps/<dump>.bin.
static TitleRun RunPatched(const std::string& dump, const std::string& xbe, const std::string& settings = "") {
  TitleRunSetup setup;
  setup.xbe = xbe;
  if (!settings.empty()) setup.files = {{"Kerbwick.ini", settings}};
  setup.reads = {{kDumpStart, kDumpEnd - kDumpStart},
                 {KW_PATCH_RECORDS, KW_PATCH_RECORDER_COUNT * KW_PATCH_RECORD_SIZE}};
  TitleRun run = RunTitle(dump, setup);
  std::string folder = FolderOfThisProgram() + "\\patch_dumps";
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string path = folder + "\\" + dump + ".bin";
  DeleteFileA(path.c_str());
  EXPECT_EQ(run.memory[kDumpStart].size(), kDumpEnd - kDumpStart) << "the image could not be read";
  if (run.memory[kDumpStart].size() == kDumpEnd - kDumpStart) EXPECT_TRUE(WriteWholeFile(path, run.memory[kDumpStart]));
  return run;
}

static GameCallRecord Recorder(TitleRun& run, unsigned index) {
  GameCallRecord record{};
  const std::string& bytes = run.memory[KW_PATCH_RECORDS];
  if (bytes.size() >= (index + 1) * sizeof(record))
    memcpy(&record, bytes.data() + index * sizeof(record), sizeof(record));
  return record;
}

namespace {

enum : unsigned { kHighScoreLineRecorder = 3, kFrontEndSoundRecorder = 5 };

}  // namespace

TEST(GamePatches, TheFaithfulImageGetsEveryPatchAndItsSitesKeepTheGamesRegisters) {
  TitleRun run = RunPatched("faithful", "kerbwick-title.xbe");
  ASSERT_TRUE(run.blockRead) << run.log;
  EXPECT_EQ(run.block.state, (uint32_t)KW_TITLE_CHECKED);
  EXPECT_EQ(run.failedChecks, std::vector<std::string>{});
  size_t patchChecks = 0;
  for (const std::string& name : run.checkNames) patchChecks += name.rfind("patch: ", 0) == 0;
  EXPECT_GE(patchChecks, 25u) << "the title ran its patched sites";
  EXPECT_EQ(PatchWarnings(run.log), std::vector<std::string>{});

  // The traps first, the distances among the patches, the summary last, all before the game starts.
  std::vector<std::string> lines = LogLines(run.log);
  size_t traps = LineIndex(lines, "INFO trapped 93 unreplaced XDK library functions");
  size_t distances =
      LineIndex(lines, "INFO draw distance: 1.50 times the game's (7 distances, and the race cameras' far plane)");
  size_t installed = LineIndex(lines, "INFO installed HLE hooks");
  size_t started = LineIndex(lines, "INFO starting game at entry point ");
  EXPECT_LT(traps, distances) << run.log;
  EXPECT_LT(started, lines.size()) << run.log;
  EXPECT_LT(distances, installed) << run.log;
  EXPECT_LT(installed, started) << run.log;

  // The debug print and the hooks that log: each once, as the title called them.
  EXPECT_EQ(Matching(run.log, R"(INFO \[game\] title: the game's debug print)").size(), 1u) << run.log;
  EXPECT_EQ(Matching(run.log, R"(INFO \[game\] )").size(), 2u) << "a null text and a lone line feed";
  std::string alphabet;
  while (alphabet.size() < 1023) alphabet += "abcdefghijklmnopqrstuvwxyz";
  EXPECT_EQ(Matching(run.log, R"(INFO \[game\] )" + alphabet.substr(0, 1023)).size(), 1u) << "cut at 1023 bytes";
  EXPECT_EQ(Matching(run.log, R"(INFO cheats: the game cleared its cheats \(00000012\); now 00000000)").size(), 1u);
  EXPECT_EQ(Matching(run.log, R"(INFO cheats: .*)").size(), 1u) << "nothing to log once the cheats are clear";
  EXPECT_EQ(Matching(run.log, R"(INFO pause: in Free Drive \(the game's own pause wants time on the clock\))").size(),
            1u);

  // With the new main menu on (the start value) no truck sound reached the game; an empty high-score
  // entry never reached the game's line either.
  EXPECT_EQ(Recorder(run, kFrontEndSoundRecorder).calls, 0u);
  EXPECT_EQ(Recorder(run, kHighScoreLineRecorder).calls, 1u);
}

// Without profiles the cheats setting ticks its rows (in lower case, as every setting is read), and
// the game's clearing of its cheats gets them back.
TEST(GamePatches, TickedCheatsComeBackWhenTheGameClearsItsCheats) {
  TitleRun run = RunPatched("cheats", "kerbwick-title-cheats.xbe", "profiles = off\r\ncheats = Night, no_map\r\n");
  ASSERT_TRUE(run.blockRead) << run.log;
  EXPECT_EQ(run.failedChecks, std::vector<std::string>{}) << "the word after the clear is 00008008";
  EXPECT_EQ(Matching(run.log, R"(INFO cheats: .*)"),
            (std::vector<std::string>{"INFO cheats: ticked: night, no_map",
                                      "INFO cheats: the game's cheat word 00008008",
                                      "INFO cheats: the game cleared its cheats (00000012); now 00008008",
                                      "INFO cheats: the game cleared its cheats (00008008); now 00008008"}))
      << "the title's two sites" << run.log;
}

TEST(GamePatches, APerturbedSiteIsLeftWholeAndNamedOnceAndTheOthersAreStillMade) {
  TitleRun run = RunPatched("perturbed", "kerbwick-title-patches-perturbed.xbe");
  ASSERT_TRUE(run.blockRead) << run.log;
  EXPECT_EQ(run.failedChecks, std::vector<std::string>{});
  // In the installer's order; the bytes are compared by check_patched_code.py.
  std::vector<std::string> expected = {
      "WARN text patch at 00076737: unexpected code, left alone",
      "WARN text patch at 0008b80b: unexpected code, left alone",
      "WARN text patch at 001c148c: unexpected text, left alone",
      "WARN grey bar patch: unexpected code at 0008a509, left alone",
      "WARN save question patch: unexpected code at 0007d4ef, left alone",
      "WARN truck sound patch: unexpected code at 00079b7a, left alone",
      "WARN night far plane patch: unexpected code at 00045e17, left alone",
      "WARN trip done patch: unexpected code at 0003e22b, left alone",
      "WARN round end patch: unexpected code at 000827d0, left alone",
      "WARN draw distance: unexpected code at 0001e083, left alone",
      "WARN draw distance: unexpected constant at 001bdc00, left alone",
      "WARN traffic weight patch: unexpected code at 0009c729, left alone",
      "WARN traffic speed patch: unexpected code at 000344a0, left alone",
      "WARN vr: camera 1's vtable at 001c456c is not as expected (000d39d0 000d3e11); the head's view is turned by "
      "the renderer only",
  };
  EXPECT_EQ(PatchWarnings(run.log), expected) << run.log;
  EXPECT_EQ(Matching(run.log, R"(INFO draw distance: .*)"),
            std::vector<std::string>{
                "INFO draw distance: 1.50 times the game's (5 distances, and the race cameras' far plane)"});
  EXPECT_EQ(Matching(run.log, "INFO installed HLE hooks").size(), 1u);
}

TEST(GamePatches, TheHighScoreScanChangesNothingUnlessItFindsExactlyEighteenStores) {
  struct Case {
    const char* dump;
    const char* xbe;
    const char* warning;
  };
  const Case cases[] = {
      {"17-stores",
       "kerbwick-title-patches-17-stores.xbe",
       "WARN high scores patch: unexpected code at 00014c40 (17 stores), the made-up entries stay"},
      {"19-stores",
       "kerbwick-title-patches-19-stores.xbe",
       "WARN high scores patch: unexpected code at 00014c40 (19 stores), the made-up entries stay"},
      {"register-store",
       "kerbwick-title-patches-register-store.xbe",
       "WARN high scores patch: unexpected code at 00014c40 (18 stores), the made-up entries stay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dump);
    TitleRun run = RunPatched(c.dump, c.xbe);
    ASSERT_TRUE(run.blockRead) << run.log;
    EXPECT_EQ(PatchWarnings(run.log), std::vector<std::string>{c.warning}) << run.log;
  }
}

TEST(GamePatches, DrawDistanceOneLeavesTheDistancesAndTheOriginalMenuPlaysTheTruckSounds) {
  TitleRun run = RunPatched("draw-distance-1", "kerbwick-title.xbe", "draw_distance = 1\r\nmain_menu = original\r\n");
  ASSERT_TRUE(run.blockRead) << run.log;
  // The title's own check of the night far plane (20000) passes with the rest.
  EXPECT_EQ(run.failedChecks, std::vector<std::string>{});
  EXPECT_EQ(Matching(run.log, ".*draw distance.*"), std::vector<std::string>{}) << run.log;
  EXPECT_EQ(PatchWarnings(run.log), std::vector<std::string>{});
  EXPECT_EQ(Recorder(run, kFrontEndSoundRecorder).calls, 4u) << "three sites and the call through the fourth";
}

TEST(GamePatches, TheTruckSoundAsksTheMenuSettingAtEachCall) {
  TitleRunSetup setup;
  setup.program = "guest_probe.exe";
  setup.arguments = "truck-sound";
  TitleRun run = RunTitle("trucksound", setup);
  EXPECT_EQ(run.child.exitCode, 0u) << run.log;
  std::vector<std::string> sounds = Matching(run.log, "INFO probe: truck sound .*");
  std::vector<std::string> expected = {
      "INFO probe: truck sound with main_menu new: silent",
      "INFO probe: truck sound with main_menu original: played",
      "INFO probe: truck sound with main_menu new: silent",
      "INFO probe: truck sound with main_menu original: played",
  };
  EXPECT_EQ(sounds, expected) << run.log;
}
