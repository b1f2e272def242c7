// The test title's export self-test, run in the host: every row of the export table called through the
// title's thunk table, each finding read from the log; and the exports that end the run.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "address_map.h"
#include "kernel/kernel_exports.h"
#include "title_run.h"

namespace {

// Runs test titles in the host and judges them by the log, the result block and the exit.
// RunExports starts the export title, and FindingsIn turns its log lines into Finding records that
// are matched against the host's export table. Exports that end the run cannot share that title,
// so the last two tests start a separate image for each and check how the run stops.
struct Finding {
  unsigned ordinal;
  std::string name, what;
  bool ok;
  uint32_t got, expected;
};

}  // namespace

// Each matching log line becomes one record, in log order, and other lines are skipped. The greedy
// middle group runs up to the last ": ok" or ": FAILED" that fits, so a description may itself
// contain colons. The two values are read as hexadecimal.
static std::vector<Finding> FindingsIn(const std::string& log) {
  std::regex line(
      R"(INFO \[game\] export #(\d+) (\w+): (.*): (ok|FAILED) \(got ([0-9a-f]{8}), expected ([0-9a-f]{8})\))");
  std::vector<Finding> findings;
  std::stringstream stream(log);
  std::string text;
  std::smatch match;
  while (std::getline(stream, text)) {
    if (!std::regex_search(text, match, line)) continue;
    // The match points into text, so its parts are copied out before the next getline overwrites
    // that string.
    findings.push_back({(unsigned)std::stoul(match[1]),
                        match[2],
                        match[3],
                        match[4] == "ok",
                        (uint32_t)std::stoul(match[5], nullptr, 16),
                        (uint32_t)std::stoul(match[6], nullptr, 16)});
  }
  return findings;
}

// HalReturnToFirmware, KeBugCheck and HalInitiateShutdown end the run: each has an image of its own.
static const std::set<unsigned> kEndingOrdinals = {49, 95, 360};

// Tracing is switched on because one of the tests looks for TRC lines. Each call runs the title
// anew, so the two tests share no log.
static TitleRun RunExports() {
  TitleRunSetup setup;
  setup.xbe = "kerbwick-title-exports.xbe";
  setup.arguments = "--trace";
  return RunTitle("exports", setup);
}

TEST(TitleExports, EveryExportIsCalledThroughTheThunkTableAndEveryFindingHolds) {
  TitleRun run = RunExports();
  ASSERT_TRUE(run.blockRead) << run.log;
  EXPECT_EQ(run.block.state, (uint32_t)KW_TITLE_CHECKED);
  EXPECT_EQ(run.failedChecks, std::vector<std::string>{}) << "a broken convention fails its check in the block";
  EXPECT_NE(run.log.find("INFO resolved "), std::string::npos);

  std::vector<Finding> findings = FindingsIn(run.log);
  // Several findings for one ordinal collapse into one entry, which leaves a set of called
  // ordinals that can be compared with the table.
  std::map<unsigned, std::string> seen;
  for (const Finding& finding : findings) {
    EXPECT_TRUE(finding.ok) << "#" << finding.ordinal << " " << finding.name << ": " << finding.what << " (got "
                            << std::hex << finding.got << ", expected " << finding.expected << ")";
    seen[finding.ordinal] = finding.name;
  }
  uint32_t count = 0;
  const KernelExportRow* rows = KernelExportRows(&count);
  for (uint32_t i = 0; i < count; i++) {
    // These would have stopped the title before its remaining checks, so this run is not expected
    // to report them.
    if (kEndingOrdinals.count(rows[i].ordinal)) continue;
    auto found = seen.find(rows[i].ordinal);
    ASSERT_NE(found, seen.end()) << "the title never called #" << rows[i].ordinal << " " << rows[i].name;
    EXPECT_EQ(found->second, rows[i].name) << "#" << rows[i].ordinal;
  }
  // The loop has shown that every other row was called, so equal totals leave no room for an extra
  // ordinal. With 100 rows, seen would have to hold exactly 97.
  EXPECT_EQ(seen.size() + kEndingOrdinals.size(), (size_t)count)
      << "the title calls an ordinal the host has no row for";
  char summary[64];
  // The number comes from the parsed lines and must equal the title's own total, so a finding the
  // pattern failed to read is noticed here.
  snprintf(summary, sizeof(summary), "INFO [game] exports: %zu checks, 0 failed\n", findings.size());
  EXPECT_NE(run.log.find(summary), std::string::npos) << run.log;
}

TEST(TitleExports, TheExportsLogWhatTheyAreAskedToLog) {
  TitleRun run = RunExports();
  ASSERT_TRUE(run.blockRead) << run.log;
  const std::string& log = run.log;
  // DbgPrint formats with the host's formatter and drops the line's CR LF.
  EXPECT_NE(log.find("INFO [game] export #8 DbgPrint prints: text -5 beef 7%\n"), std::string::npos) << log;
  // The game's own printf: C's flags, precision and floats, 64-bit and 16-bit arguments, and %n and
  // unknown conversions left as text, each taking the words it should.
  for (const char* line : {"dbgprint 1: [+5] [text]",
                           "dbgprint 2: [wide] [42]",
                           "dbgprint 3: [-1234567890123] [after]",
                           "dbgprint 4: [ws] [w] [C] [l]",
                           "dbgprint 5: [   42] [+7   ] [-0042] [0xff] [010]",
                           "dbgprint 6: [2.500] [1.234568e+04] [0.0001] [-1.5E-07] [end]",
                           "dbgprint 7: [18364758544493064720] [fedcba9876543210] [FEDCBA9876543210] [-3]",
                           "dbgprint 8: [1] [%n] [%d]",
                           "dbgprint 9: [%q] [%s]",
                           "dbgprint 10: [ab] [ws    ] [00012345]",
                           "dbgprint 11: [4464] [44]"}) {
    // The closing newline rejects trailing text, and the count of one rejects a repeated line.
    EXPECT_EQ(CountOccurrences(log, std::string("INFO [game] ") + line + "\n"), 1u) << line;
  }

  // A pool block freed twice: one warning, with the block's start.
  uint32_t freed = 0;
  // The address is not fixed, so it is taken from the value the title reported for its second
  // free.
  for (const Finding& finding : FindingsIn(log)) {
    if (finding.ordinal == 17 && finding.what == "freed twice") freed = finding.got;
  }
  // If no such finding was logged, freed is still 0 and the subtraction below would wrap to
  // fffffff0.
  ASSERT_NE(freed, 0u);
  char warning[64];
  // The warning names the block's start, 16 bytes below the reported pointer: a got of 00123450 is
  // expected as 00123440.
  snprintf(warning, sizeof(warning), "WARN free of unknown block %08x\n", freed - 16);
  EXPECT_EQ(CountOccurrences(log, warning), 1u) << log;
  // Counted without an address, so a warning about some other block fails the test as well.
  EXPECT_EQ(CountOccurrences(log, "free of unknown block"), 1u);

  EXPECT_EQ(
      CountOccurrences(log, "INFO IoCreateDevice(\\Device\\Kerbwick0, type 7) - hardware drivers are not emulated\n"),
      1u);
  EXPECT_EQ(CountOccurrences(log,
                             "INFO IoCreateDevice(\\Device\\0123456789012345678901234567890123456789012345678901234"
                             ", type 8) - hardware drivers are not emulated\n"),
            1u)
      << "the name is cut at 63 characters";
  EXPECT_EQ(CountOccurrences(log, "WARN IoStartPacket ignored\n"), 1u);
  EXPECT_EQ(CountOccurrences(log, "INFO MmClaimGpuInstanceMemory(65536)\n"), 1u);
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(INFO thread \d+ terminated \(status 0e0e0e0e\)\n)"))) << log;

  // With --trace, the trace lines of the memory, settings and hardware calls.
  for (const char* line : {"TRC  MmAllocateContiguousMemory(5000) = ",
                           "TRC  MmAllocateContiguousMemoryEx(12288, align 4096) = ",
                           "TRC  NtAllocateVirtualMemory reserve 41230000 size 10000\n",
                           "TRC  NtAllocateVirtualMemory commit 41234000 size 1000\n",
                           "TRC  NtAllocateVirtualMemory reserve+commit ",
                           "TRC  ExQueryNonVolatileSetting(7) -> 4 bytes\n",
                           "TRC  ExQueryNonVolatileSetting(ff) -> 256 bytes\n",
                           "TRC  HalReadWritePCISpace(bus 0 slot 0 reg 10 len 8 read)\n",
                           "TRC  HalReadWritePCISpace(bus 0 slot 0 reg 10 len 8 write)\n",
                           "TRC  AvSendTVEncoderOption(opt 6, param 0)\n",
                           "TRC  AvSetDisplayMode(mode 88070701 fmt 1e)\n"}) {
    // Entries without a newline stop just before a value the test leaves open, such as the
    // returned address.
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
  std::smatch aligned;
  // Without a match the group would be empty and stoul would throw, so the test has to stop here.
  ASSERT_TRUE(std::regex_search(
      log, aligned, std::regex(R"(TRC  MmAllocateContiguousMemoryEx\(12288, align 65536\) = ([0-9a-f]{8})\n)")));
  // 65536 is 0x10000, so an aligned address ends in four zero hex digits.
  EXPECT_EQ(std::stoul(aligned[1], nullptr, 16) % 0x10000, 0u);
}

TEST(TitleExports, TheGamesRequestsToLeaveEndTheRunNormally) {
  struct Case {
    const char* xbe;
    std::vector<std::string> lines;  // in this order
  } cases[] = {
      {"kerbwick-title-return-to-firmware.xbe",
       {"INFO HalReturnToFirmware(2)\n",
        "INFO game requested return to dashboard - exiting\n",
        "INFO closed normally\n"}},
      {"kerbwick-title-shutdown.xbe", {"INFO game requested shutdown - exiting\n", "INFO closed normally\n"}},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.xbe);
    TitleRunSetup setup;
    setup.xbe = item.xbe;
    TitleRun run = RunTitle("leave", setup);
    EXPECT_EQ(run.child.exitCode, 0u) << run.log;
    EXPECT_FALSE(run.child.timedOut);
    EXPECT_TRUE(run.child.boxTexts.empty());
    size_t at = 0;
    for (const std::string& line : item.lines) {
      // Each search starts where the previous line was found, so a line that appears only earlier
      // in the log fails. This is what enforces the order.
      at = run.log.find(line, at);
      ASSERT_NE(at, std::string::npos) << line << run.log;
    }
    // The title is expected to leave from inside the export call, not by returning from its entry
    // point.
    EXPECT_EQ(run.log.find("entry point returned"), std::string::npos);
    EXPECT_EQ(run.log.find("FAILED"), std::string::npos) << run.log;
  }
}

TEST(TitleExports, KeBugCheckStopsTheRunWithItsCode) {
  TitleRunSetup setup;
  setup.xbe = "kerbwick-title-bug-check.xbe";
  TitleRun run = RunTitle("bugcheck", setup);
  ASSERT_TRUE(run.blockRead) << run.log;
  // The block must still be readable after the stop and show the last-call state, where the export
  // run that finishes shows KW_TITLE_CHECKED.
  EXPECT_EQ(run.block.state, (uint32_t)KW_TITLE_LAST_CALL);
  EXPECT_EQ(run.failedChecks, std::vector<std::string>{});
  // The code the title passed has to appear in the stop message, so a fatal stop for another
  // reason does not count.
  ExpectFatalStop(run, "KeBugCheck(deadbeef)");
}
