// The pads as the test title reads them through the game's input library in Kerbwick.exe, from our
// own stand-in XInput DLL beside it (its script per user, its record of rumble). The title reports
// every change of each port; here the log is read.
#include <gtest/gtest.h>

#include <windows.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "title_run.h"

namespace {

struct PadLine {
  unsigned port, result, packet, buttons;
  std::string analog;  // A B X Y Bk Wh LT RT, two hex digits each
  std::string leftStick, rightStick;
  unsigned ms;
};

std::vector<PadLine> PadLines(const std::string& log) {
  std::vector<PadLine> lines;
  std::regex pattern(
      R"(\[game\] pads: port (\d) result (\d+) packet (\d+) buttons ([0-9a-f]{4}) analog ([0-9a-f]{16}) sticks ([0-9a-f]{8}) ([0-9a-f]{8}) ms (\d+))");
  std::stringstream stream(log);
  std::string text;
  while (std::getline(stream, text)) {
    std::smatch m;
    if (!std::regex_search(text, m, pattern)) continue;
    lines.push_back({(unsigned)std::stoul(m[1]),
                     (unsigned)std::stoul(m[2]),
                     (unsigned)std::stoul(m[3]),
                     (unsigned)std::stoul(m[4], nullptr, 16),
                     m[5],
                     m[6],
                     m[7],
                     (unsigned)std::stoul(m[8])});
  }
  return lines;
}

std::vector<PadLine> OfPort(const std::vector<PadLine>& lines, unsigned port) {
  std::vector<PadLine> out;
  for (const PadLine& line : lines) {
    if (line.port == port) out.push_back(line);
  }
  return out;
}

unsigned Number(const std::string& log, const std::string& pattern) {
  std::smatch m;
  std::regex expression(pattern);
  if (!std::regex_search(log, m, expression)) return 0xFFFFFFFF;
  return (unsigned)std::stoul(m[1]);
}

// The log's own time of the first line matching, in ms.
unsigned LogMs(const std::string& log, const std::string& pattern) {
  std::smatch m;
  std::regex expression(R"(\[ *(\d+)\.(\d{3})\] [A-Z ]{4} )" + pattern);
  if (!std::regex_search(log, m, expression)) return 0xFFFFFFFF;
  return (unsigned)std::stoul(m[1]) * 1000 + (unsigned)std::stoul(m[2]);
}

// The first line of the port from which the analog bytes are as given, and the one after which they
// are no longer: [start, end) in the title's ms; 0, 0 when never.
std::pair<unsigned, unsigned> Held(const std::vector<PadLine>& lines, const std::string& analog) {
  unsigned start = 0, end = 0;
  for (const PadLine& line : lines) {
    if (start == 0 && line.analog == analog) {
      start = line.ms;
    } else if (start != 0 && line.analog != analog) {
      end = line.ms;
      break;
    }
  }
  return {start, end};
}

// The DLL overrides come from the test's own environment (CTest sets KW_DLL_OVERRIDES per test).
class PadTitleTest : public ::testing::Test {
 protected:
  // Each test belongs to the run with its overrides; under the others it is skipped.
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info->name();
    std::string want = name == "FallbackLibrary" ? "xinput1_4=d;xinput1_3=n"
                       : name == "NoXInput"      ? "xinput1_4,xinput1_3,xinput9_1_0=d"
                                                 : "xinput1_4=n";
    char value[256] = {0};
    GetEnvironmentVariableA("KW_DLL_OVERRIDES", value, sizeof(value));
    if (want != value) GTEST_SKIP() << "needs KW_DLL_OVERRIDES=" << want;
  }
  TitleRun Run(const std::string& name, const std::string& xbe, const std::string& script, const std::string& settings,
               const std::string& arguments = "", const std::string& dllName = "xinput1_4.dll") {
    TitleRunSetup setup;
    setup.xbe = xbe;
    setup.arguments = arguments;
    setup.files[dllName] = ReadWholeFile(FolderOfThisProgram() + "\\xinput_stand_in.dll");
    setup.files["xinput_script.txt"] = script;
    setup.files["Kerbwick.ini"] = settings;
    TitleRun run = RunTitle(name, setup);
    EXPECT_NE(run.log.find("[game] pads: done"), std::string::npos) << run.log;
    EXPECT_TRUE(std::regex_search(run.log, std::regex(R"(\[game\] title: \d+ checks, 0 failed)"))) << run.log;
    return run;
  }
};

TEST_F(PadTitleTest, SharedPadFromTheStandIn) {
  // User 0 presses A from 0.8 s to 1.3 s; user 1 is there until 1 s.
  TitleRun run =
      Run("pads-shared",
          "kerbwick-title-pads.xbe",
          "0 0 0 0 0 0 0 0 0\n0 800 1000 0 0 0 0 0 0\n0 1300 0 0 0 -32768 32767 5 -5\n1 0 0 0 0 0 0 0 0\n1 1000 off\n",
          "controllers = shared\r\n");
  EXPECT_NE(run.log.find("INFO controllers: using xinput1_4.dll\n"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("INFO xinput: XInitDevices(1 device types)\n"), std::string::npos);
  EXPECT_NE(run.log.find("INFO xinput: controllers connected: 1 \n"), std::string::npos);
  EXPECT_NE(run.log.find("[game] pads: start gamepads 1 units 0 mount 1167 letter 0"), std::string::npos)
      << "no memory units";
  for (unsigned port = 1; port <= 4; port++) {
    EXPECT_NE(run.log.find("INFO xinput: controller " + std::to_string(port) + " opened\n"), std::string::npos);
  }
  std::regex replaced(R"(INFO audio/input: \d+ entry points replaced)");
  EXPECT_TRUE(std::regex_search(run.log, replaced));
  std::vector<PadLine> lines = PadLines(run.log);
  std::vector<PadLine> port0 = OfPort(lines, 0);
  ASSERT_EQ(port0.size(), 3u) << run.log;
  EXPECT_EQ(port0[0].result, 0u);
  EXPECT_EQ(port0[0].analog, "0000000000000000");
  EXPECT_EQ(port0[1].analog, "ff00000000000000");
  EXPECT_EQ(port0[1].packet, port0[0].packet + 1);
  EXPECT_EQ(port0[2].analog, "0000000000000000");
  EXPECT_EQ(port0[2].leftStick, "80007fff");
  EXPECT_EQ(port0[2].rightStick, "0005fffb");
  EXPECT_EQ(port0[2].packet, port0[0].packet + 2);
  unsigned held = port0[2].ms - port0[1].ms;
  EXPECT_GE(held, 450u);
  EXPECT_LE(held, 550u);
  // Shared: the other ports have no pad, even with two connected.
  for (unsigned port = 1; port < 4; port++) {
    std::vector<PadLine> other = OfPort(lines, port);
    ASSERT_EQ(other.size(), 1u) << port;
    EXPECT_EQ(other[0].result, 1167u);
  }
}

// Run with xinput1_4=d;xinput1_3=n: the stand-in as xinput1_3.dll is the one taken.
TEST_F(PadTitleTest, FallbackLibrary) {
  TitleRun run = Run("pads-fallback", "kerbwick-title-pads.xbe", "0 0 4000 0 0 0 0 0 0\n", "", "", "xinput1_3.dll");
  EXPECT_NE(run.log.find("INFO controllers: using xinput1_3.dll\n"), std::string::npos) << run.log;
  std::vector<PadLine> port0 = OfPort(PadLines(run.log), 0);
  ASSERT_FALSE(port0.empty());
  EXPECT_EQ(port0[0].analog, "0000ff0000000000");
}

// Run with xinput1_4,xinput1_3,xinput9_1_0=d.
TEST_F(PadTitleTest, NoXInput) {
  TitleRun run = Run("pads-none", "kerbwick-title-pads.xbe", "0 0 4000 0 0 0 0 0 0\n", "");
  EXPECT_NE(run.log.find("WARN controllers: XInput is not available\n"), std::string::npos) << run.log;
  std::vector<PadLine> port0 = OfPort(PadLines(run.log), 0);
  ASSERT_EQ(port0.size(), 1u) << "port 0 answers with the keyboard alone";
  EXPECT_EQ(port0[0].result, 0u);
  EXPECT_EQ(port0[0].analog, "0000000000000000");
}

TEST_F(PadTitleTest, SeparatePortsDisconnectAndReconnect) {
  // User 1 presses B first, then user 0 A; user 0 leaves at 1 s and is back pressing X at 1.3 s (seen
  // at its next try, a second after it failed).
  TitleRun run = Run("pads-separate",
                     "kerbwick-title-pads.xbe",
                     "1 0 0 0 0 0 0 0 0\n1 300 2000 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0\n0 600 1000 0 0 0 0 0 0\n"
                     "0 1000 off\n0 1300 4000 0 0 0 0 0 0\n",
                     "controllers = separate\r\n");
  std::string log = run.log;
  size_t first = log.find("INFO controllers: Xbox controller is now controller 1\n");
  size_t second = log.find("INFO controllers: Xbox controller is now controller 2\n");
  size_t gone = log.find("INFO controllers: controller 2 (Xbox) disconnected\n");
  size_t again = log.find("INFO controllers: Xbox controller is now controller 2\n", gone);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_LT(first, second);
  ASSERT_NE(gone, std::string::npos) << log;
  EXPECT_NE(again, std::string::npos) << "back on the lowest free port";
  std::vector<PadLine> lines = PadLines(log);
  std::vector<PadLine> port1 = OfPort(lines, 1);
  bool sawA = false, saw1167 = false, sawX = false;
  for (const PadLine& line : port1) {
    sawA |= line.result == 0 && line.analog == "ff00000000000000";
    saw1167 |= sawA && line.result == 1167;
    sawX |= saw1167 && line.result == 0 && line.analog == "0000ff0000000000";
  }
  EXPECT_TRUE(sawA && saw1167 && sawX) << log;
  std::vector<PadLine> port0 = OfPort(lines, 0);
  for (const PadLine& line : port0) EXPECT_EQ(line.result, 0u) << "port 0 always has a pad";
}

TEST_F(PadTitleTest, PressesScreenshotAndLayoutInARace) {
  // The race from 1.5 s; D-pad up from 2.5 s to 2.7 s.
  TitleRun run = Run("pads-presses",
                     "kerbwick-title-pads-race.xbe",
                     "0 0 0 0 0 0 0 0 0\n0 2500 1 0 0 0 0 0 0\n0 2700 0 0 0 0 0 0 0\n",
                     "controller_layout = classic\r\n",
                     "--press 1:A@1+0.5 --press 2:A@r3.5+0.25 --press JUMP@1");
  EXPECT_NE(run.log.find("WARN bad --press JUMP@1 (use e.g. START@85)\n"), std::string::npos) << run.log;
  std::vector<PadLine> lines = PadLines(run.log);
  std::pair<unsigned, unsigned> port0 = Held(OfPort(lines, 0), "ff00000000000000");
  // The press base is taken as the table goes in: its log line's time, on the title's clock through
  // the time its begin line was logged at.
  unsigned installed = LogMs(run.log, R"(audio/input: \d+ entry points replaced)");
  unsigned begunAt = LogMs(run.log, R"(\[game\] pads: begin ms)");
  unsigned begin = Number(run.log, R"(\[game\] pads: begin ms (\d+))");
  ASSERT_NE(installed, 0xFFFFFFFFu);
  ASSERT_NE(begunAt, 0xFFFFFFFFu);
  double installedOnTitleClock = (double)installed - begunAt + begin;
  EXPECT_NEAR((double)port0.first - installedOnTitleClock, 1000.0, 50.0) << run.log;
  EXPECT_NEAR((double)(port0.second - port0.first), 500.0, 50.0);
  unsigned race = begin + 1500;
  std::pair<unsigned, unsigned> port1 = Held(OfPort(lines, 1), "ff00000000000000");
  EXPECT_NEAR((double)port1.first, race + 3500.0, 50.0) << run.log;
  EXPECT_NEAR((double)(port1.second - port1.first), 250.0, 50.0);
  // D-pad up in the race: a screenshot, unseen by the title.
  EXPECT_NE(run.log.find("INFO screenshot (D-pad up, controller 1)\n"), std::string::npos) << run.log;
  for (const PadLine& line : OfPort(lines, 0)) EXPECT_EQ(line.buttons & 1, 0u) << line.ms;
}

TEST_F(PadTitleTest, SwitchLayoutPadBAccelerates) {
  TitleRun run = Run("pads-switch",
                     "kerbwick-title-pads-race.xbe",
                     "0 0 0 0 0 0 0 0 0\n0 2000 2000 0 0 0 0 0 0\n0 2300 0 0 0 0 0 0 0\n0 2600 1000 0 0 0 0 0 0\n",
                     "controller_layout = switch\r\n",
                     "--layout-test");
  std::vector<PadLine> port0 = OfPort(PadLines(run.log), 0);
  bool sawA = false, sawB = false;
  for (const PadLine& line : port0) {
    sawA |= line.analog == "ff00000000000000";
    sawB |= line.analog == "00ff000000000000";
  }
  EXPECT_TRUE(sawA && sawB) << run.log;
  EXPECT_NE(run.log.find("INFO layout test: buttons 00 analog A255 B0 X0 Y0 Bk0 Wh0 LT0 RT0\n"), std::string::npos);
  EXPECT_NE(run.log.find("INFO layout test: buttons 00 analog A0 B255 X0 Y0 Bk0 Wh0 LT0 RT0\n"), std::string::npos);
}

TEST_F(PadTitleTest, AutoModeSwitchesAtHeadToHead) {
  // The mode word is 4 from 1 s, the race from 1.5 s. User 1 is the last pad used before it (Y), so
  // it plays port 0 from then on; user 0 joins as controller 2 with X at 2.6 s.
  TitleRun run = Run("pads-head-to-head",
                     "kerbwick-title-pads-head-to-head.xbe",
                     "0 0 0 0 0 0 0 0 0\n0 300 1000 0 0 0 0 0 0\n0 500 0 0 0 0 0 0 0\n0 2600 4000 0 0 0 0 0 0\n"
                     "0 2900 0 0 0 0 0 0 0\n"
                     "1 0 0 0 0 0 0 0 0\n1 650 8000 0 0 0 0 0 0\n1 850 0 0 0 0 0 0 0\n1 2000 2000 0 0 0 0 0 0\n"
                     "1 2300 0 0 0 0 0 0 0\n",
                     "controllers = auto\r\ncontroller_layout = classic\r\n");
  std::string log = run.log;
  size_t chosen = log.find("INFO game: Head to Head chosen\n");
  size_t first = log.find(
      "INFO controllers: Head to Head: the Xbox controller is controller 1, the next pad pressed is controller 2\n");
  size_t second = log.find("INFO controllers: Xbox controller is now controller 2\n");
  ASSERT_NE(chosen, std::string::npos) << log;
  ASSERT_NE(first, std::string::npos) << log;
  ASSERT_NE(second, std::string::npos) << log;
  EXPECT_LT(chosen, first);
  EXPECT_LT(first, second);
  EXPECT_EQ(log.find("is now controller 1\n"), std::string::npos) << "port 0 was given at the switch";

  unsigned begin = Number(log, R"(\[game\] pads: begin ms (\d+))");
  std::vector<PadLine> lines = PadLines(log);
  const std::string kA = "ff00000000000000", kB = "00ff000000000000", kX = "0000ff0000000000", kY = "000000ff00000000";
  // Before the switch both pads play port 0, and port 1 answers (neutral) for player 2 to join.
  std::vector<PadLine> port0 = OfPort(lines, 0), port1 = OfPort(lines, 1);
  bool sharedA = false, sharedY = false, laterB = false, laterX = false;
  for (const PadLine& line : port0) {
    unsigned at = line.ms - begin;
    sharedA |= at < 1000 && line.analog == kA;
    sharedY |= at < 1000 && line.analog == kY;
    laterB |= at > 1000 && line.analog == kB;
    EXPECT_FALSE(at > 1000 && line.analog == kX) << "user 0 plays port 1 now, at " << at;
  }
  EXPECT_TRUE(sharedA && sharedY) << log;
  EXPECT_TRUE(laterB) << "user 1 is controller 1: " << log;
  ASSERT_FALSE(port1.empty());
  EXPECT_EQ(port1[0].result, 0u) << "two pads are connected";
  for (const PadLine& line : port1) {
    unsigned at = line.ms - begin;
    if (at < 1000) EXPECT_EQ(line.analog, "0000000000000000") << at;
    laterX |= at > 2500 && line.result == 0 && line.analog == kX;
    EXPECT_NE(line.analog, kB) << "user 1's B stays on port 0, at " << at;
  }
  EXPECT_TRUE(laterX) << log;
  for (unsigned port = 2; port < 4; port++) {
    std::vector<PadLine> other = OfPort(lines, port);
    ASSERT_FALSE(other.empty());
    EXPECT_EQ(other.back().result, 1167u) << port;
  }

  // The switch stops every XInput pad's motors: users 2 and 3 have no pad and no port, so nothing
  // else sends them a speed.
  std::string rumble = ReadWholeFile(run.folder + "\\xinput_rumble.txt");
  for (unsigned user = 2; user < 4; user++) {
    std::smatch m;
    std::regex line("(^|\\n)" + std::to_string(user) + R"( 0 0 (\d+))");
    ASSERT_TRUE(std::regex_search(rumble, m, line)) << user << ":\n" << rumble;
    EXPECT_NEAR(std::stod(m[2]), 1000.0, 150.0) << rumble;
  }
}

TEST_F(PadTitleTest, RumbleIsRecorded) {
  // The title asks port 0 for 0x4000 at 1 s and 0 at 1.2 s, and closes every port at the end.
  const char* script = "0 0 1000 0 0 0 0 0 0\n0 300 0 0 0 0 0 0 0\n";
  TitleRun run = Run("pads-rumble", "kerbwick-title-pads-rumble.xbe", script, "");
  EXPECT_NE(run.log.find("[game] pads: rumble port 0 result 997 status 0"), std::string::npos) << run.log;
  std::string rumble = ReadWholeFile(run.folder + "\\xinput_rumble.txt");
  std::regex line(R"((\d) (\d+) (\d+) \d+)");
  std::vector<std::string> calls;
  std::stringstream stream(rumble);
  std::string text;
  while (std::getline(stream, text)) {
    if (!text.empty() && text.back() == '\r') text.pop_back();  // the stand-in writes text mode
    std::smatch m;
    if (std::regex_match(text, m, line))
      calls.push_back(std::string(m[1]) + " " + std::string(m[2]) + " " + std::string(m[3]));
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"0 16384 16384", "0 0 0", "0 0 0"})) << rumble;

  run = Run("pads-no-rumble", "kerbwick-title-pads-rumble.xbe", script, "rumble = 0\r\n");
  rumble = ReadWholeFile(run.folder + "\\xinput_rumble.txt");
  EXPECT_EQ(rumble.find("16384"), std::string::npos) << rumble;
  EXPECT_NE(rumble.find("0 0 0"), std::string::npos) << rumble;
}

}  // namespace
