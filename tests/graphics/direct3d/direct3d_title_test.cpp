// The test title's Direct3D self-test run in the host: every row called at the game's address through the checked call, each finding read from the log; the jumps the host wrote,
// read from its memory; and with --debug-frame the counting thunks and their report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "address_map.h"
#include "title_run.h"

namespace {

// Runs the test title twice, plainly and with --debug-frame 1, and judges each run by its log and
// by a copy of the game's code range. The table kRows, expanded from KW_D3D_ROWS, is the common
// key: findings in the log refer to it by row number, and JumpTargets uses its addresses to decode
// the jump written over each entry point. Both tests first pass through ExpectEveryFindingHolds
// and then check what sets them apart, the direct jumps in one and the counting thunks with their
// reports in the other.
struct Row {
  unsigned row, address, pops;
  const char* name;
};
#define KW_TEST_ROW(row, address, pops, name) {row, address, pops, #name},
// Looked up by the row number from the log, so each entry has to stand at the position its row
// number gives.
const Row kRows[] = {KW_D3D_ROWS(KW_TEST_ROW)};
#undef KW_TEST_ROW

// The range copied out of the game's memory, 0x57100 bytes. Every row's address has to lie inside
// it with room for a 5-byte jump, since JumpTargets indexes the copy without a check.
constexpr unsigned kCodeStart = 0x158F00, kCodeEnd = 0x1B0000;

// One check reported by the title. A row can have several; the one whose text is "called" records
// that the row was reached at all.
struct Finding {
  unsigned row;
  std::string name, what;
  bool ok;
};

std::vector<std::string> LogLines(const std::string& log) {
  std::vector<std::string> lines;
  std::stringstream stream(log);
  std::string line;
  while (std::getline(stream, line)) {
    // Only the text up to the first "] " is cut off, so a later tag such as "[game] " stays in the
    // line and the patterns can match it. A line without that mark is kept whole.
    size_t level = line.find("] ");
    lines.push_back(level == std::string::npos ? line : line.substr(level + 2));
  }
  return lines;
}

// A line ending in "d3d row 27 Name: called: ok (got 00000000, expected 00000000)" becomes row 27,
// "Name", "called", true. The description is matched greedily and may itself contain colons. Lines
// of another shape are passed over silently, which is why the caller also asks for a minimum
// number of findings.
std::vector<Finding> FindingsIn(const std::string& log) {
  std::regex line(R"(INFO \[game\] d3d row (\d+) (\w+): (.*): (ok|FAILED) \(got [0-9a-f]{8}, expected [0-9a-f]{8}\))");
  std::vector<Finding> findings;
  std::smatch match;
  for (const std::string& text : LogLines(log)) {
    if (std::regex_match(text, match, line)) {
      findings.push_back({(unsigned)std::stoul(match[1]), match[2], match[3], match[4] == "ok"});
    }
  }
  return findings;
}

// The pattern has to cover the whole line, not just a part of it, so extra text at either end
// makes a line not count.
size_t Count(const std::vector<std::string>& lines, const std::string& pattern) {
  std::regex expression(pattern);
  size_t count = 0;
  for (const std::string& line : lines) count += std::regex_match(line, expression);
  return count;
}

TitleRun RunDirect3D(const std::string& name, const std::string& arguments) {
  TitleRunSetup setup;
  setup.xbe = "kerbwick-title-direct3d.xbe";
  setup.arguments = arguments;
  // The copied block is later found in run.memory by its start address, so JumpTargets has to look
  // it up with the same kCodeStart.
  setup.reads = {{kCodeStart, kCodeEnd - kCodeStart}};
  return RunTitle(name, setup);
}

// Where the jump at each row's address leads, or 0 when there is no jump.
std::vector<unsigned> JumpTargets(const TitleRun& run) {
  std::vector<unsigned> targets;
  auto found = run.memory.find(kCodeStart);
  // An empty list means the memory was not read. The tests check for 108 targets before they index
  // the list.
  if (found == run.memory.end()) return targets;
  const std::string& code = found->second;
  for (const Row& row : kRows) {
    const unsigned char* at = (const unsigned char*)code.data() + (row.address - kCodeStart);
    int32_t displacement;
    // Copied bytewise because the displacement follows the one-byte opcode and need not be
    // aligned.
    memcpy(&displacement, at + 1, 4);
    // 0xE9 is the x86 near jump, whose displacement counts from the end of its 5 bytes. At
    // 0x1652F0 a displacement of 0x1000 leads to 0x1652F5 + 0x1000 = 0x1662F5.
    targets.push_back(at[0] == 0xE9 ? row.address + 5 + displacement : 0);
  }
  return targets;
}

// What both runs share: every finding holds and every row was called.
void ExpectEveryFindingHolds(const TitleRun& run) {
  // A failed ASSERT leaves only this helper; the test that called it carries on with its own
  // checks.
  ASSERT_TRUE(run.blockRead) << run.log;
  EXPECT_EQ(run.block.state, (uint32_t)KW_TITLE_CHECKED);
  EXPECT_EQ(run.failedChecks, std::vector<std::string>{}) << "a broken convention of DbgPrint";
  std::vector<Finding> findings = FindingsIn(run.log);
  std::set<unsigned> called;
  for (const Finding& finding : findings) {
    EXPECT_TRUE(finding.ok) << "row " << finding.row << " " << finding.name << ": " << finding.what;
    EXPECT_STREQ(finding.name.c_str(), kRows[finding.row].name) << finding.row;
    if (finding.what == "called") called.insert(finding.row);
  }
  // A floor under the number of findings: if the title stopped early or its lines no longer fitted
  // the pattern, few findings would fail, but few would be seen.
  EXPECT_GE(findings.size(), 180u) << run.log;
  for (const Row& row : kRows) {
    EXPECT_EQ(called.count(row.row), 1u) << row.row << " " << row.name;
  }
  std::vector<std::string> lines = LogLines(run.log);
  EXPECT_EQ(Count(lines, R"(INFO \[game\] d3d: \d+ checks, 0 failed)"), 1u) << run.log;

  // The table is installed with the patches, before the game starts.
  size_t installed = 0, hooks = 0;
  // Positions are stored plus one so that 0 can mean "not found". A missing hooks line fails the
  // comparison below by itself; a missing install line would pass it, hence the separate check for
  // 0.
  for (size_t i = 0; i < lines.size(); i++) {
    if (lines[i] == "INFO d3d: 108 Direct3D entry points replaced (software renderer)") installed = i + 1;
    if (lines[i] == "INFO installed HLE hooks") hooks = i + 1;
  }
  EXPECT_NE(installed, 0u) << run.log;
  EXPECT_LT(installed, hooks);

  EXPECT_EQ(Count(lines, "WARN d3d: too many vertex shaders"), 1u) << "the 257th shader";
  EXPECT_EQ(Count(lines, R"(INFO d3d: CreateVertexShader #255: 2 inputs \(fixed-function\))"), 1u);
  // Numbering starts at 0, so #0 to #255 are the 256 shaders accepted, and the one after them
  // leaves only the warning.
  EXPECT_EQ(Count(lines, R"(INFO d3d: CreateVertexShader #.*)"), 256u);
  EXPECT_EQ(Count(lines,
                  R"(INFO d3d: CreateDevice\(640x480, backbuffer format 1e, 1 buffers, multisample 0, flags 0, )"
                  R"(refresh 60, interval 1\) - software renderer)"),
            1u);
  EXPECT_EQ(Count(lines, R"(INFO d3d: SetRenderStateNotInline\(160, 1234\))"), 1u);
  EXPECT_EQ(Count(lines, R"(INFO d3d: SetPushBufferSize\(524288, 8192\))"), 2u);
  EXPECT_EQ(Count(lines, R"(WARN d3d: DrawRectPatch not supported yet)"), 2u);
  EXPECT_EQ(Count(lines, R"(WARN d3d: pixel shader 100 set \(not supported yet\))"), 1u);
  EXPECT_EQ(Count(lines, R"(INFO d3d: Clear\(flags f1, color ff000000\))"), 1u);
  EXPECT_EQ(Count(lines, R"(INFO d3d: (Release\(device\)|Reset|CreatePixelShader))"), 4u);
  // Seven copies from a swizzled 32-bit format into a linear one: the warning for the first five.
  EXPECT_EQ(Count(lines, R"(WARN CopyRects: format 06 -> 12 not supported)"), 5u) << run.log;
  // Counts lines of every level, so together with the five warnings it shows that the last two
  // copies logged nothing.
  EXPECT_EQ(Count(lines, R"(\w+ CopyRects: .*)"), 5u) << "at no other level either";
}

}  // namespace

TEST(Direct3DTitle, EveryRowLandsInTheHostAndKeepsTheGamesConvention) {
  TitleRun run = RunDirect3D("direct3d", "");
  ExpectEveryFindingHolds(run);
  std::vector<std::string> lines = LogLines(run.log);
  EXPECT_EQ(Count(lines, R"(INFO d3d calls during frame .*)"), 0u) << "no counting without --debug-frame";
  EXPECT_EQ(Count(lines, R"(INFO dbg call .*)"), 0u);

  // Straight jumps into the host: one function per row, rows 27 and 28 sharing theirs.
  std::vector<unsigned> targets = JumpTargets(run);
  ASSERT_EQ(targets.size(), 108u) << "the game's code could not be read";
  std::set<unsigned> distinct(targets.begin(), targets.end());
  // 108 rows less the one shared function. A row without a jump would add the value 0 here; the
  // loop below catches it, as 0 lies under the end of the image.
  EXPECT_EQ(distinct.size(), 107u);
  EXPECT_EQ(targets[27], targets[28]);
  for (unsigned i = 0; i < 108; i++) {
    EXPECT_GE(targets[i], (unsigned)KW_IMAGE_END) << "row " << i << ": a jump out of the game's image";
  }
}

TEST(Direct3DTitle, TheDebugFramesCallsAreCountedAndReported) {
  TitleRun run = RunDirect3D("direct3d-debug-frame", "--debug-frame 1");
  ExpectEveryFindingHolds(run);
  std::vector<std::string> lines = LogLines(run.log);

  // Each report, in row order, right after its heading.
  const std::vector<std::string> frame1 = {"INFO d3d calls during frame 1:",
                                           "INFO     1652f0 x1",
                                           "INFO     165550 x2",
                                           "INFO     1655f0 x1",
                                           "INFO     15df60 x1"};
  const std::vector<std::string> frame2 = {
      "INFO d3d calls during frame 2:", "INFO     15d780 x1", "INFO     1652f0 x1"};
  for (const auto* report : {&frame1, &frame2}) {
    auto at = std::find(lines.begin(), lines.end(), report->front());
    ASSERT_NE(at, lines.end()) << run.log;
    // The report has to fit into the rest of the log before a range of its length is taken.
    ASSERT_LE(report->size(), (size_t)(lines.end() - at));
    EXPECT_EQ(std::vector<std::string>(at, at + report->size()), *report);
    // The line after the report must not be another indented count, otherwise the report held more
    // rows than expected. rfind with position 0 returns 0 exactly when the line starts with the
    // prefix.
    if (at + report->size() != lines.end()) EXPECT_NE(at[report->size()].rfind("INFO     ", 0), 0u);
  }
  EXPECT_EQ(Count(lines, R"(INFO d3d calls during frame .*)"), 2u) << "frames 1 and 2 only";

  // The draws of frame 1, each named with its caller in the title's own code.
  std::regex draw(R"(INFO dbg call (DrawVertices\(prim 5, start [03], count 3\)|)"
                  R"(DrawIndexedVertices\(prim 4, count 3, idx [0-9A-Fa-fx]+: 7 8 9 0 0 0\)) from ([0-9a-f]{8}))");
  size_t draws = 0;
  std::smatch match;
  for (const std::string& line : lines) {
    if (line.rfind("INFO dbg call ", 0) != 0) continue;
    // Every line with this prefix has to be one of the two known draws, so an unexpected call
    // fails the test instead of being skipped. The caller's address is read from the match only
    // after that.
    ASSERT_TRUE(std::regex_match(line, match, draw)) << line;
    unsigned caller = (unsigned)std::stoul(match[2], nullptr, 16);
    EXPECT_GE(caller, (unsigned)KW_TITLE_CODE) << line;
    EXPECT_LT(caller, (unsigned)KW_TITLE_BLOCK) << line;
    draws++;
  }
  EXPECT_EQ(draws, 3u);

  // Every row jumps to its own 16-byte thunk, laid out in row order.
  std::vector<unsigned> targets = JumpTargets(run);
  ASSERT_EQ(targets.size(), 108u);
  // Rows 27 and 28, which share a function in the plain run, get separate thunks here, at 432 and
  // 448 bytes from the first, so their calls can be counted apart.
  for (unsigned i = 1; i < 108; i++) EXPECT_EQ(targets[i], targets[0] + 16 * i) << "row " << i;
}
