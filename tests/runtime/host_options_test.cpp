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
  std::vector<std::string> words;
  std::vector<char*> pointers;
  explicit CommandLine(const std::string& line) {
    words.push_back("Kerbwick.exe");
    std::istringstream stream(line);
    for (std::string word; stream >> word;) words.push_back(word);
    for (std::string& word : words) pointers.push_back(word.data());
  }
};

std::string Text(const char* text) { return text != nullptr ? text : "(none)"; }

}  // namespace

TEST(HostOptions, EachOptionReachesItsVariable) {
  struct Case {
    const char* line;
    const char* xbePath;  // null: none
    std::function<bool()> holds;
  };
  const Case cases[] = {
      {"", nullptr, [] { return gOptionTrace == 0 && gOptionTestRunSeconds == 0; }},
      {"--trace --trace-states", nullptr, [] { return gOptionTrace == 1 && gOptionTraceStates == 1; }},
      {"--seconds 5 D:\\game\\default.xbe", "D:\\game\\default.xbe", [] { return gOptionTestRunSeconds == 5; }},
      {"--seconds abc", nullptr, [] { return gOptionTestRunSeconds == 0; }},
      {"--render-every 0", nullptr, [] { return gOptionRenderEvery == 1; }},
      {"--render-every 3 --no-render", nullptr, [] { return gOptionRenderEvery == 3 && gOptionNoRender == 1; }},
      {"--debug-frame 700 --dump 30 --debug-at 12",
       nullptr,
       [] { return gOptionDebugFrame == 700 && gOptionDumpEvery == 30 && gOptionDebugAtSeconds == 12; }},
      {"--press START@85 --press A@90",
       nullptr,
       [] {
         return gOptionPressCount == 2 && std::string(gOptionPresses[0]) == "START@85" &&
                std::string(gOptionPresses[1]) == "A@90";
       }},
      {"--vertex-threads 2 --render-threads 4 --test-stall 300",
       nullptr,
       [] { return gOptionVertexThreads == 2 && gOptionRenderThreads == 4 && gOptionTestStallFrame == 300; }},
      {"--test-gpu-vs", nullptr, [] { return gOptionTestGpuVs == 1 && gOptionGpuPlacement == 1; }},
      {"--prompts PlayStation",
       nullptr,
       [] { return gOptionPromptsGiven == 1 && gOptionPrompts == kPromptsPlayStation; }},
      {"--prompts gamecube", nullptr, [] { return gOptionPromptsGiven == 1 && gOptionPrompts == kPromptsAuto; }},
      {"--memdump 12.5 --memdump 3",
       nullptr,
       [] { return gOptionMemdumpCount == 2 && gOptionMemdumpTenths[0] == 125 && gOptionMemdumpTenths[1] == 30; }},
      {"--set32 1E0000:5@r30 --set32 207a08:7@4.5",
       nullptr,
       [] {
         const Set32Option& a = gOptionSet32[0];
         const Set32Option& b = gOptionSet32[1];
         return gOptionSet32Count == 2 && a.address == 0x1E0000 && a.value == 5 && a.tenths == 300 && a.relative == 1 &&
                b.address == 0x207A08 && b.value == 7 && b.tenths == 45 && b.relative == 0 && a.done == 0;
       }},
      {"--poke 2fbb3a:7",
       nullptr,
       [] { return gOptionPoke == 1 && gOptionPokeAddress == 0x2FBB3A && gOptionPokeValue == 7; }},
      {"--find 12 Game::Update",
       nullptr,
       [] {
         return gOptionFindTenths == 120 && gOptionFindNameCount == 1 &&
                std::string(gOptionFindNames[0]) == "Game::Update";
       }},
      // A --find with one word after it is no --find: both words are stray, and the last counts.
      {"--find 12 Name --find 3", "3", [] { return gOptionFindNameCount == 1 && gOptionFindTenths == 120; }},
      {"--goto-screen 12@s5",
       nullptr,
       [] { return gOptionGotoScreen == 1 && gOptionGotoScreenNumber == 12 && gOptionGotoScreenSeconds == 5; }},
      {"--goto-screen 3",
       nullptr,
       [] { return gOptionGotoScreen == 1 && gOptionGotoScreenNumber == 3 && gOptionGotoScreenSeconds == 0; }},
      {"--dump-frames 10-20",
       nullptr,
       [] {
         return gOptionDumpFrames == 1 && gOptionDumpFramesFirst == 10 && gOptionDumpFramesLast == 20 &&
                gOptionDumpFramesRelative == 0;
       }},
      {"--dump-frames r5",
       nullptr,
       [] { return gOptionDumpFramesFirst == 5 && gOptionDumpFramesLast == 100004 && gOptionDumpFramesRelative == 1; }},
      {"--test-aspect 21:9",
       nullptr,
       [] { return gOptionTestWide == 1 && gOptionTestAspect == 21.0f / 9.0f && gOptionBadTestAspect == nullptr; }},
      {"--test-aspect 4:3",
       nullptr,
       [] {
         return gOptionTestWide == 0 && gOptionBadTestAspect != nullptr && std::string(gOptionBadTestAspect) == "4:3";
       }},
      {"--test-wide --test-hd --null-raster --profile --normal-load --cpu-placement --layout-test",
       nullptr,
       [] {
         return gOptionTestWide && gOptionTestHd && gOptionNullRaster && gOptionProfile && gOptionNormalLoad &&
                gOptionCpuPlacement && gOptionLayoutTest && gOptionTestAspect == 0.0f;
       }},
      {"--test-placement --trace-cam --trace-wide --test-cam-floor -1.5",
       nullptr,
       [] {
         return gOptionTestPlacement && gOptionTraceCam && gOptionTraceWide && gOptionTestCamFloor &&
                gOptionTestCamFloorValue == -1.5f;
       }},
      {"--trace-file t.txt --audio-dump a.wav --profile-dir P --speech-dump s.wav --dump-textures tex",
       nullptr,
       [] {
         return Text(gOptionTraceFile) == "t.txt" && Text(gOptionAudioDump) == "a.wav" &&
                Text(gOptionProfileDir) == "P" && Text(gOptionSpeechDump) == "s.wav" &&
                Text(gOptionDumpTexturesFolder) == "tex";
       }},
      {"--software --fullscreen --resolution 1440",
       nullptr,
       [] { return gOptionSoftware && gOptionFullscreen && gOptionResolution == 1440; }},
      {"--console", nullptr, [] { return true; }},
      {"--Trace", "--Trace", [] { return gOptionTrace == 0; }},
      {"first.xbe --unknown second.xbe", "second.xbe", [] { return true; }},
      {"--trace --seconds", "--seconds", [] { return gOptionTrace == 1 && gOptionTestRunSeconds == 0; }},
  };
  for (const Case& c : cases) {
    // Each parse starts from the defaults, whatever the one before it set.
    CommandLine line(c.line);
    const char* xbePath = "unset";
    ASSERT_EQ(ParseHostOptions((int)line.pointers.size(), line.pointers.data(), &xbePath), kOptionsRun) << c.line;
    EXPECT_EQ(Text(xbePath), Text(c.xbePath)) << c.line;
    EXPECT_TRUE(c.holds()) << c.line;
  }
}

TEST(HostOptions, HelpStopsTheReadingWhereverItStands) {
  for (const char* text : {"--help", "-h", "--trace --help x.xbe", "x.xbe -h"}) {
    CommandLine line(text);
    const char* xbePath = nullptr;
    EXPECT_EQ(ParseHostOptions((int)line.pointers.size(), line.pointers.data(), &xbePath), kOptionsHelp) << text;
  }
  // As an option's argument it is only that.
  CommandLine line("--dump-textures --help");
  const char* xbePath = nullptr;
  EXPECT_EQ(ParseHostOptions((int)line.pointers.size(), line.pointers.data(), &xbePath), kOptionsRun);
  EXPECT_EQ(Text(gOptionDumpTexturesFolder), "--help");
}

// What HostMain does with the two: options first, then the settings file, then the options that win.
TEST(HostOptions, SettingsOverrideTheOptionsReadBeforeThemButNotTheFourAfter) {
  struct Case {
    const char* line;
    const char* settings;
    std::function<bool(const HostSettings&)> holds;
  };
  using S = const HostSettings&;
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
    gHostSettings = kSettingsStart;
    CommandLine line(c.line);
    const char* xbePath = nullptr;
    ParseHostOptions((int)line.pointers.size(), line.pointers.data(), &xbePath);
    ParseSettingsText(c.settings, &gHostSettings, nullptr, nullptr);
    ApplyOptionsAfterSettings();
    EXPECT_TRUE(c.holds(gHostSettings)) << c.line << " / " << c.settings;
  }
  gHostSettings = kSettingsStart;
}
