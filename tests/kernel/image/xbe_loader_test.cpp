// The loader seen from outside: Kerbwick.exe given broken, debug-keyed and foreign XBEs, and what the
// system still finds of the host's own module once the game's headers lie over it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "title_run.h"

// Copies the four bytes out, so offset need not be aligned. Nothing checks the range: offset + 4
// must lie within bytes, here and in Write32.
static uint32_t Read32(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  memcpy(&value, bytes.data() + offset, 4);
  return value;
}

static void Write32(std::string* bytes, size_t offset, uint32_t value) { memcpy(bytes->data() + offset, &value, 4); }

// The section whose raw bytes end last in the file: its name and where they end.
static std::pair<std::string, uint32_t> LastRawSection(const std::string& xbe) {
  uint32_t count = Read32(xbe, 0x11C);
  // The table's address less the base 0x10000 is its offset in the file, since the headers are
  // mapped from the file's start.
  uint32_t table = Read32(xbe, 0x120) - 0x10000;
  std::pair<std::string, uint32_t> last{"", 0};
  for (uint32_t i = 0; i < count; i++) {
    // A section header takes 56 bytes. The fields used are the raw offset at +12, the raw size at
    // +16 and the address of the name at +20.
    size_t header = table + 56 * i;
    uint32_t end = Read32(xbe, header + 12) + Read32(xbe, header + 16);
    // With equal ends the earlier section is kept. A file without sections gives an empty name and
    // 0.
    if (end > last.second) last = {xbe.c_str() + (Read32(xbe, header + 20) - 0x10000), end};
  }
  return last;
}

namespace {

// One way to spoil a good file and the log line it must lead to. The message is a function because
// the name of the bad section is known only once the image has been read.
struct BrokenCase {
  const char* what;
  std::function<void(std::string*)> breakIt;
  std::function<std::string(const std::string& xbe)> message;  // the reason, logged before "could not load"
};

}  // namespace

TEST(XbeLoader, RefusesBrokenFilesWithTheirReason) {
  const std::string good = ReadWholeFile(TitleXbePath("kerbwick-title.xbe"));
  // Stops before the fixed-offset edits and reads below could run past a short or unread file.
  ASSERT_GT(good.size(), 0x2000u);
  // The byte count in the second message is the size after rounding: 0x301001 goes up to 0x302000,
  // which is 3153920. The section case cuts one byte off the section that ends last, so that
  // section is the one named.
  const BrokenCase cases[] = {
      {"base 0x20000",
       [](std::string* x) { Write32(x, 0x104, 0x20000); },
       [](const std::string&) { return std::string("ERR  unexpected XBE base 00020000\n"); }},
      {"image over 0x301000",
       [](std::string* x) { Write32(x, 0x10C, 0x301001); },
       [](const std::string&) { return std::string("ERR  could not map 3153920 bytes at 00010000\n"); }},
      {"section past the end",
       [](std::string* x) { x->resize(LastRawSection(*x).second - 1); },
       [](const std::string& x) { return "ERR  bad section " + LastRawSection(x).first + "\n"; }},
      {"under 512 bytes",
       [](std::string* x) { x->resize(511); },
       [](const std::string&) { return std::string("ERR  broken.xbe is not an XBE file\n"); }},
      {"wrong magic",
       [](std::string* x) { (*x)[3] = 'X'; },
       [](const std::string&) { return std::string("ERR  broken.xbe is not an XBE file\n"); }},
      {"section table outside the headers",
       [](std::string* x) { Write32(x, 0x11C, 0x1000); },
       [](const std::string&) { return std::string("ERR  broken.xbe is not an XBE file\n"); }},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.what);
    TitleRunSetup setup;
    setup.xbe = "broken.xbe";
    setup.xbeBytes = good;
    c.breakIt(&setup.xbeBytes);
    TitleRun run = RunTitle("broken", setup);
    // The expected message is worked out from the intact image, as the copy in setup has been
    // changed by now.
    EXPECT_NE(run.log.find(c.message(good)), std::string::npos) << run.log;
    ExpectFatalStop(run, "could not load broken.xbe");
    // The refusal must come before any of the game runs, so the start line must be absent from the
    // log.
    EXPECT_EQ(run.log.find("starting game"), std::string::npos);
  }
}

TEST(XbeLoader, MissingFileCannotBeOpened) {
  TitleRunSetup setup;
  setup.xbe = "absent.xbe";
  // The name is passed on but no file is put there for it, which makes this a failure to open and
  // not one of format.
  setup.provideXbe = false;
  TitleRun run = RunTitle("missing", setup);
  EXPECT_NE(run.log.find("ERR  cannot open absent.xbe\n"), std::string::npos) << run.log;
  ExpectFatalStop(run, "could not load absent.xbe");
}

TEST(XbeLoader, DebugKeyedAndForeignTitlesLoadWithTheirWarnings) {
  struct Case {
    const char* xbe;
    const char* warning;
    const char* loaded;
  } cases[] = {
      {"kerbwick-title-debug.xbe",
       "WARN debug-keyed XBE\n",
       "INFO loaded XBE 'The Quimbles Kerbwick' (title 4b570021): "},
      {"kerbwick-title-foreign.xbe",
       "WARN this host is built for The Quimbles Kerbwick (4B570021); this XBE is 4d530049\n",
       "INFO loaded XBE 'Another Title' (title 4d530049): "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xbe);
    TitleRunSetup setup;
    setup.xbe = c.xbe;
    TitleRun run = RunTitle("variant", setup);
    // A title that loads keeps running until the watcher stops it; ending by itself would count as
    // a failure here.
    EXPECT_TRUE(run.child.stoppedByWatcher) << run.log;
    EXPECT_EQ(CountOccurrences(run.log, c.warning), 1u) << run.log;
    EXPECT_NE(run.log.find(c.loaded), std::string::npos) << run.log;
    // The state and the checks below come from the block read out of the run, so they mean nothing
    // if that read failed.
    ASSERT_TRUE(run.blockRead) << run.log;
    EXPECT_EQ(run.block.state, (uint32_t)KW_TITLE_CHECKED);
    EXPECT_EQ(run.failedChecks, std::vector<std::string>{});
  }
  // The retail image warns of neither.
  TitleRun retail = RunTitle("retail", TitleRunSetup{});
  EXPECT_EQ(retail.log.find("debug-keyed"), std::string::npos) << retail.log;
  EXPECT_EQ(retail.log.find("this host is built for"), std::string::npos) << retail.log;
}

TEST(XbeLoader, TheHostsModuleIsStillFoundOverTheGamesHeaders) {
  TitleRunSetup setup;
  setup.program = "guest_probe.exe";
  setup.arguments = "module";
  TitleRun run = RunTitle("module", setup);
  EXPECT_EQ(run.child.exitCode, 0u) << run.log;
  // The text stops after five of the eight digits: the header must lie in the page at 00010000,
  // while its place within the page is left open.
  EXPECT_NE(run.log.find("INFO rebuilt Windows image header at 00010"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("INFO probe: module 00010000, resource found, file name known\n"), std::string::npos)
      << run.log;
  // Without the rebuilt header the system no longer finds the module's resources.
  setup.xbe = "kerbwick-title-big-header.xbe";
  // Program and argument stay the same and only the XBE differs, so the other exit code comes from
  // the header that was not rebuilt.
  TitleRun unrebuilt = RunTitle("module", setup);
  EXPECT_EQ(unrebuilt.child.exitCode, 1u) << unrebuilt.log;
  EXPECT_NE(unrebuilt.log.find("ERR  probe: module 00010000, resource missing"), std::string::npos) << unrebuilt.log;
}

TEST(XbeLoader, HeadersWithNoRoomLeaveTheWindowsHeaderAlone) {
  TitleRunSetup setup;
  setup.xbe = "kerbwick-title-big-header.xbe";
  TitleRun run = RunTitle("bigheader", setup);
  // The text ends before the second size, which this test leaves open; the XBE's own header size,
  // f00, is fixed by the test image.
  EXPECT_NE(run.log.find("WARN no room to rebuild the Windows header (xbe header f00, pe "), std::string::npos)
      << run.log;
  EXPECT_EQ(run.log.find("rebuilt Windows image header"), std::string::npos);
  ASSERT_TRUE(run.blockRead) << run.log;
  EXPECT_EQ(run.failedChecks, std::vector<std::string>{});
}

// Where the section named name lies in the image: (address, size); (0, 0) when there is none.
static std::pair<uint32_t, uint32_t> SectionNamed(const std::string& xbe, const std::string& name) {
  uint32_t count = Read32(xbe, 0x11C);
  uint32_t table = Read32(xbe, 0x120) - 0x10000;
  for (uint32_t i = 0; i < count; i++) {
    size_t header = table + 56 * i;
    // The comparison reads the name up to its terminator, and the first section that matches wins.
    if (xbe.c_str() + (Read32(xbe, header + 20) - 0x10000) == name) {
      return {Read32(xbe, header + 4), Read32(xbe, header + 8)};
    }
  }
  return {0, 0};
}

// A section in the header page: the Windows header is rebuilt only where no section lies, so the
// log never claims a header the section's bytes then cover, and the section keeps its bytes.
TEST(XbeLoader, ASectionInTheHeaderPageIsNeitherOverwrittenNorClaimed) {
  struct Case {
    const char* xbe;
    bool rebuilt;
  } cases[] = {
      {"kerbwick-title-header-section.xbe", false},  // where the header would go
      {"kerbwick-title-late-header-section.xbe", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xbe);
    std::pair<uint32_t, uint32_t> section = SectionNamed(ReadWholeFile(TitleXbePath(c.xbe)), "hdrpage");
    // SectionNamed gives size 0 for a name it does not find, so this also catches a test image
    // built without the section.
    ASSERT_NE(section.second, 0u);
    // In both images the section runs to the end of the first page; where it begins decides
    // whether room is left for the Windows header.
    EXPECT_EQ(section.first + section.second, 0x11000u);
    TitleRunSetup setup;
    setup.xbe = c.xbe;
    setup.reads = {{section.first, section.second}};
    TitleRun run = RunTitle("headersection", setup);
    ASSERT_TRUE(run.blockRead) << run.log;
    EXPECT_EQ(run.failedChecks, std::vector<std::string>{});
    // The whole section is filled with the byte A5 in the image, so a header written over any part
    // of it would show here.
    EXPECT_EQ(run.memory[section.first], std::string(section.second, '\xA5')) << "the section's bytes";
    EXPECT_EQ(run.log.find("INFO rebuilt Windows image header at ") != std::string::npos, c.rebuilt) << run.log;
    // Exactly one of the two outcomes may be logged: the rebuilt line, or a single warning that
    // there was no room.
    EXPECT_EQ(CountOccurrences(run.log, "WARN no room to rebuild the Windows header (xbe header 7b4, pe "),
              c.rebuilt ? 0u : 1u)
        << run.log;

    // What the system then finds of the host's module agrees with the log.
    TitleRunSetup probe;
    // A second run with the same XBE but the probe as program. It asks the system for the module's
    // resources, which tests the log's claim independently.
    probe.program = "guest_probe.exe";
    probe.arguments = "module";
    probe.xbe = c.xbe;
    TitleRun asked = RunTitle("headersection", probe);
    EXPECT_EQ(asked.child.exitCode, c.rebuilt ? 0u : 1u) << asked.log;
    EXPECT_NE(asked.log.find(c.rebuilt ? "INFO probe: module 00010000, resource found"
                                       : "ERR  probe: module 00010000, resource missing"),
              std::string::npos)
        << asked.log;
  }
}
