// The command line's options, and how they meet the settings read after them.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/host_options.h"
#include "runtime/settings.h"
#include "runtime/settings_text.h"

namespace {

// Keeps the words alive while the options point into them.
struct CommandLine {
  // Owns the characters that the pointers below refer to, so a CommandLine must outlive every look
  // at an option that is kept as text.
  std::vector<std::string> words;
  std::vector<char*> pointers;
  // Splits at white space alone, so a case cannot give an argument that contains a blank, and
  // quotes would stay part of the word.
  explicit CommandLine(const std::string& line) {
    // Stands in the place of argv[0], so the case's own words begin at index 1.
    words.push_back("Kerbwick.exe");
    std::istringstream stream(line);
    for (std::string word; stream >> word;) words.push_back(word);
    // The pointers are taken only once all the words are in. A later push_back could move the
    // strings, and a short string holds its characters inside itself, so pointers taken earlier
    // would dangle.
    for (std::string& word : words) pointers.push_back(word.data());
  }
};

}  // namespace

// Gives a null pointer a printable form, so that two texts of which either may be null can be
// compared, where building a std::string from null is undefined.
static std::string Text(const char* text) { return text != nullptr ? text : "(none)"; }

// A reference to the global itself and not a copy: the captureless lambdas in the table are built
// before any parse, yet see what the latest one left.
static const HostOptions& o = gHostOptions;

TEST(HostOptions, EachOptionReachesItsVariable) {
  struct Case {
    const char* line;
    const char* xbePath;  // null: none
    // Called after the case's parse; it looks just at the variables the line is about.
    std::function<bool()> holds;
  };
  const Case cases[] = {
      {"", nullptr, [] { return o.trace == 0 && o.testRunSeconds == 0; }},
      {"--trace --trace-states", nullptr, [] { return o.trace == 1 && o.traceStates == 1; }},
      {"--seconds 5 D:\\game\\default.xbe", "D:\\game\\default.xbe", [] { return o.testRunSeconds == 5; }},
      {"--seconds abc", nullptr, [] { return o.testRunSeconds == 0; }},
      {"--render-every 0", nullptr, [] { return o.renderEvery == 1; }},
      {"--render-every 3 --no-render", nullptr, [] { return o.renderEvery == 3 && o.noRender == 1; }},
      {"--debug-frame 700 --dump 30 --debug-at 12",
       nullptr,
       [] { return o.debugFrame == 700 && o.dumpEvery == 30 && o.debugAtSeconds == 12; }},
      {"--press START@85 --press A@90",
       nullptr,
       [] {
         // The count is compared first, so && stops before a std::string is built from an entry
         // that was not filled.
         return o.pressCount == 2 && std::string(o.presses[0]) == "START@85" && std::string(o.presses[1]) == "A@90";
       }},
      {"--vertex-threads 2 --render-threads 4 --test-stall 300",
       nullptr,
       [] { return o.vertexThreads == 2 && o.renderThreads == 4 && o.testStallSeconds == 300; }},
      {"--test-gpu-vs", nullptr, [] { return o.testGpuVs == 1 && o.gpuPlacement == 1; }},
      {"--prompts PlayStation", nullptr, [] { return o.promptsGiven == 1 && o.prompts == kPromptsPlayStation; }},
      {"--prompts glimmerbox", nullptr, [] { return o.promptsGiven == 1 && o.prompts == kPromptsAuto; }},
      {"--memdump 12.5 --memdump 3",
       nullptr,
       [] { return o.memdumpCount == 2 && o.memdumpTenths[0] == 125 && o.memdumpTenths[1] == 30; }},
      // Eight are kept; a ninth is read and dropped.
      {"--memdump 1 --memdump 2 --memdump 3 --memdump 4 --memdump 5 --memdump 6 --memdump 7 --memdump 8 --memdump 9",
       nullptr,
       [] { return o.memdumpCount == 8 && o.memdumpTenths[0] == 10 && o.memdumpTenths[7] == 80; }},
      {"--set32 1E0000:5@r30 --set32 207a08:7@4.5",
       nullptr,
       [] {
         // Times are held in tenths of a second: "@r30" gives 300 with relative set, "@4.5" gives
         // 45 without it. Addresses are read as hexadecimal in either case of letters.
         const Set32Option& a = o.set32[0];
         const Set32Option& b = o.set32[1];
         return o.set32Count == 2 && a.address == 0x1E0000 && a.value == 5 && a.tenths == 300 && a.relative == 1 &&
                b.address == 0x207A08 && b.value == 7 && b.tenths == 45 && b.relative == 0 && a.done == 0;
       }},
      {"--poke 2fbb3a:7", nullptr, [] { return o.poke == 1 && o.pokeAddress == 0x2FBB3A && o.pokeValue == 7; }},
      {"--find 12 Game::Update",
       nullptr,
       [] { return o.findTenths == 120 && o.findNameCount == 1 && std::string(o.findNames[0]) == "Game::Update"; }},
      // A --find with one word after it is no --find: both words are stray, and the last counts.
      {"--find 12 Name --find 3", "3", [] { return o.findNameCount == 1 && o.findTenths == 120; }},
      {"--goto-screen 12@s5",
       nullptr,
       [] { return o.gotoScreen == 1 && o.gotoScreenNumber == 12 && o.gotoScreenSeconds == 5; }},
      {"--goto-screen 3",
       nullptr,
       [] { return o.gotoScreen == 1 && o.gotoScreenNumber == 3 && o.gotoScreenSeconds == 0; }},
      {"--dump-frames 10-20",
       nullptr,
       [] {
         // Both ends of the range are kept as written. A lone start, as in the next row, gets an
         // end far away: 5 + 100000 - 1 = 100004.
         return o.dumpFrames == 1 && o.dumpFramesFirst == 10 && o.dumpFramesLast == 20 && o.dumpFramesRelative == 0;
       }},
      {"--dump-frames r5",
       nullptr,
       [] { return o.dumpFramesFirst == 5 && o.dumpFramesLast == 100004 && o.dumpFramesRelative == 1; }},
      {"--test-aspect 21:9",
       nullptr,
       [] { return o.testWide == 1 && o.testAspect == 21.0f / 9.0f && o.badTestAspect == nullptr; }},
      {"--test-aspect 4:3",
       nullptr,
       [] { return o.testWide == 0 && o.badTestAspect != nullptr && std::string(o.badTestAspect) == "4:3"; }},
      {"--test-aspect 67:50", nullptr, [] { return o.testWide == 0 && Text(o.badTestAspect) == "67:50"; }},
      {"--test-aspect 27:20", nullptr, [] { return o.testWide == 1 && o.testAspect == 1.35f; }},
      {"--test-wide --test-hd --null-raster --profile --normal-load --cpu-placement --layout-test",
       nullptr,
       [] {
         // --test-wide alone leaves testAspect at 0. In the rows above, --test-aspect accepts
         // 27:20 (1.35) but turns down 67:50 (1.34) and 4:3, and keeps the refused text in
         // badTestAspect.
         return o.testWide && o.testHd && o.nullRaster && o.profile && o.normalLoad && o.cpuPlacement && o.layoutTest &&
                o.testAspect == 0.0f;
       }},
      {"--test-placement --trace-cam --trace-wide --test-cam-floor -1.5",
       nullptr,
       [] { return o.testPlacement && o.traceCam && o.traceWide && o.testCamFloor && o.testCamFloorValue == -1.5f; }},
      {"--trace-file t.txt --audio-dump a.wav --profile-dir P --speech-dump s.wav --dump-textures tex",
       nullptr,
       [] {
         // Text turns an option that was not set into "(none)", so a missing value fails the
         // comparison and does not crash the test.
         return Text(o.traceFile) == "t.txt" && Text(o.audioDump) == "a.wav" && Text(o.profileDir) == "P" &&
                Text(o.speechDump) == "s.wav" && Text(o.dumpTexturesFolder) == "tex";
       }},
      {"--software --fullscreen --resolution 1440",
       nullptr,
       [] { return o.software && o.fullscreen && o.resolution == 1440; }},
      {"--console --trace", nullptr, [] { return o.trace == 1; }},  // takes no argument
      {"--Trace", "--Trace", [] { return o.trace == 0; }},
      // A stray word takes no argument, and the reading goes on after it.
      {"first.xbe --unknown --seconds 4 second.xbe", "second.xbe", [] { return o.testRunSeconds == 4; }},
      {"--trace --seconds", "--seconds", [] { return o.trace == 1 && o.testRunSeconds == 0; }},
  };
  for (const Case& c : cases) {
    // Each parse starts from the defaults, whatever the one before it set.
    CommandLine line(c.line);
    // Starts as something other than null, so a case without a path passes only if the parse
    // itself stores null.
    const char* xbePath = "unset";
    // The program's name is counted in the argument total. A wrong result ends the whole test
    // here, before the checks that rely on a finished parse.
    ASSERT_EQ(ParseHostOptions((int)line.pointers.size(), line.pointers.data(), &xbePath), kOptionsRun) << c.line;
    EXPECT_EQ(Text(xbePath), Text(c.xbePath)) << c.line;
    // Must run while this case's CommandLine is alive and before the next parse, since text
    // options point into its words and the options are global.
    EXPECT_TRUE(c.holds()) << c.line;
  }
}

TEST(HostOptions, HelpStopsTheReadingWhereverItStands) {
  // The option is found first, last, behind another option and behind a path; in each place the
  // result is kOptionsHelp.
  for (const char* text : {"--help", "-h", "--trace --help x.xbe", "x.xbe -h"}) {
    CommandLine line(text);
    const char* xbePath = nullptr;
    EXPECT_EQ(ParseHostOptions((int)line.pointers.size(), line.pointers.data(), &xbePath), kOptionsHelp) << text;
  }
  // As an option's argument it is only that.
  CommandLine line("--dump-textures --help");
  const char* xbePath = nullptr;
  // --dump-textures takes the next word whatever it looks like, so "--help" becomes the folder's
  // name and the result is still kOptionsRun.
  EXPECT_EQ(ParseHostOptions((int)line.pointers.size(), line.pointers.data(), &xbePath), kOptionsRun);
  EXPECT_EQ(Text(o.dumpTexturesFolder), "--help");
}

// What HostMain does with the two: options first, then the settings file, then the options that win.
TEST(HostOptions, SettingsOverrideTheOptionsReadBeforeThemButNotTheFourAfter) {
  struct Case {
    const char* line;
    const char* settings;
    // Gets the settings as they stand after all three steps: options, settings text, then the
    // options that are applied last.
    std::function<bool(const HostSettings&)> holds;
  };
  using S = const HostSettings&;
  // --unlimited works before the file: "fps_limit = 60" replaces it, while "vsync = 1" says
  // nothing of the limit and leaves it 0. The scale counts in 480 lines: 1440 / 480 = 3.0. A
  // --resolution of 200 is not taken, so the file's 720 stays, 720 / 480 = 1.5.
  const Case cases[] = {
      {"--fullscreen", "fullscreen = 0\r\n", [](S s) { return s.fullscreen == 1; }},
      {"", "fullscreen = 0\r\n", [](S s) { return s.fullscreen == 0; }},
      {"--unlimited", "fps_limit = 60\r\n", [](S s) { return s.fpsLimit == 60 && s.fpsLimitAuto == 0; }},
      {"--unlimited", "fps_limit = auto\r\n", [](S s) { return s.fpsLimit == 60 && s.fpsLimitAuto == 1; }},
      {"--unlimited", "vsync = 1\r\n", [](S s) { return s.fpsLimit == 0 && s.fpsLimitAuto == 0; }},
      {"--software", "renderer = auto\r\n", [](S s) { return s.renderer == kRendererSoftware; }},
      {"--resolution 1440", "resolution = 720\r\n", [](S s) { return s.renderScale == 3.0f; }},
      {"--resolution 200", "resolution = 720\r\n", [](S s) { return s.renderScale == 1.5f; }},
      {"--prompts xbox", "button_prompts = nintendo\r\n", [](S s) { return s.buttonPrompts == kPromptsXbox; }},
      {"", "button_prompts = nintendo\r\n", [](S s) { return s.buttonPrompts == kPromptsNintendo; }},
  };
  for (const Case& c : cases) {
    // The settings are global and a text changes them key by key, so without this a case would
    // inherit values from the one before it.
    gHostSettings = kSettingsStart;
    CommandLine line(c.line);
    const char* xbePath = nullptr;
    // Some options, such as --unlimited, write to gHostSettings during this call, so it has to
    // come after the reset above and before the settings text.
    ParseHostOptions((int)line.pointers.size(), line.pointers.data(), &xbePath);
    ParseSettingsText(c.settings, &gHostSettings, nullptr, nullptr);
    // Has to follow the settings text: called earlier, "fullscreen = 0" would undo --fullscreen
    // and the first case would fail.
    ApplyOptionsAfterSettings();
    EXPECT_TRUE(c.holds(gHostSettings)) << c.line << " / " << c.settings;
  }
  // Leaves the starting values for whichever test runs next in this process.
  gHostSettings = kSettingsStart;
}
