// The test title's files, folders and drive links, run in the host as the game runs them: its checks
// from inside, and from outside what it left in the folders and the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "address_map.h"
#include "title_run.h"

// The digits repeat every ten bytes, so content tells the offset it came from: the byte at offset
// 23 is '3', and a read that starts one byte late begins with '4'. The same text is given to the
// title before the run and compared with the file on disk after it.
static std::string DvdFile() {
  std::string bytes;
  for (int i = 0; i < KW_FILES_DVD_FILE_SIZE; i++) bytes += (char)('0' + i % 10);
  return bytes;
}

TEST(TitleFiles, FilesFoldersAndLinksAsTheGameUsesThem) {
  TitleRunSetup setup;
  setup.xbe = "kerbwick-title-files.xbe";
  setup.files[KW_FILES_DVD_FILE] = DvdFile();
  TitleRun run = RunTitle("files", setup);
  // What follows relies on the block the title filled in, so the test stops here, showing the log
  // and the child's output, if that could not be read.
  ASSERT_TRUE(run.blockRead) << run.log << run.child.output;
  EXPECT_EQ(run.block.state, (uint32_t)KW_TITLE_CHECKED);
  // Comparing with an empty list prints the names of the failed checks, which the count alone
  // would not.
  EXPECT_EQ(run.failedChecks, std::vector<std::string>{});
  EXPECT_EQ(run.block.failedCount, 0u);
  EXPECT_LE(run.block.checkCount, (uint32_t)KW_TITLE_MAX_CHECKS);
  size_t fileChecks = 0;
  // rfind with position 0 tests for the prefix at the start of the name, and the comparison adds 1
  // or 0.
  for (const std::string& name : run.checkNames) fileChecks += name.rfind("files: ", 0) == 0;
  // A check that never ran is not among the failed ones, so a title that skipped some would pass
  // unseen without this minimum and the names looked for below.
  EXPECT_GE(fileChecks, 60u);
  for (const char* name : {"files: the DVD refuses write access",
                           "files: a read past the end",
                           "files: a read reaching past the end reads up to it",
                           "files: reads back what was written",
                           "files: the renamed file reads the same",
                           "files: *.SAV lists a.SAV and c.sav",
                           "files: then no more files",
                           "files: a delete-on-close file is gone after its close",
                           "files: is FATX",
                           "files: 973 cylinders",
                           "files: D: is the DVD",
                           "files: a name leaving the DVD is refused",
                           "files: the DVD refuses GENERIC_ALL",
                           "files: a GENERIC_ALL open writes",
                           "files: a rename onto a file in use without replacing is refused",
                           "files: a hard-disk file opened to read has the disk's attributes"}) {
    EXPECT_NE(std::find(run.checkNames.begin(), run.checkNames.end(), name), run.checkNames.end()) << name;
  }

  // What the title left on the hard disk, which is the cache's E folder beside the host.
  std::string disk = run.folder + "\\data\\E";
  EXPECT_EQ(ReadWholeFile(disk + "\\files\\list\\a.SAV"), "a");
  EXPECT_EQ(ReadWholeFile(disk + "\\files\\list\\b.txt"), "bb");
  EXPECT_EQ(ReadWholeFile(disk + "\\files\\list\\c.sav"), "ccc");
  for (const char* gone : {"note.txt", "renamed.txt", "temporary.bin"}) {
    EXPECT_FALSE(FileExists(disk + "\\files\\" + gone)) << gone;
  }
  EXPECT_EQ(ReadWholeFile(disk + "\\files\\all.txt"), "all");
  EXPECT_EQ(ReadWholeFile(disk + "\\files\\kept.sav"), "kept");
  EXPECT_EQ(ReadWholeFile(disk + "\\files\\moving.sav"), "moving");
  // The title's T: link points to Partition1\TDATA\4B570021, and Partition1 is the E folder here,
  // so T:\HIGH-SCORE.SAV is this file.
  EXPECT_EQ(ReadWholeFile(disk + "\\TDATA\\4B570021\\HIGH-SCORE.SAV"), "scores");
  EXPECT_TRUE(FileExists(run.folder + "\\data\\partition1.img"));
  EXPECT_EQ(ReadWholeFile(run.folder + "\\" KW_FILES_DVD_FILE), DvdFile());
  EXPECT_FALSE(FileExists(run.folder + "\\data\\Kerbwick.ini"));

  // A count of exactly 1 catches a line logged twice as well as a missing one. The last three
  // lines belong together: once T: is deleted, opening a file on it finds no link and ends with
  // c000003a.
  for (const char* line : {
           "INFO IoCreateSymbolicLink \\??\\E: -> \\Device\\Harddisk0\\Partition1\n",
           "INFO IoCreateSymbolicLink \\??\\T: -> \\Device\\Harddisk0\\Partition1\\TDATA\\4B570021\n",
           "INFO disk ioctl 00074004 on \\Device\\Harddisk0\\Partition1\n",
           "WARN NtDeviceIoControlFile(\\Device\\Harddisk0\\Partition1, code 002d1080) not implemented\n",
           "INFO IoDeleteSymbolicLink \\??\\T:\n",
           "WARN no drive mapping for \\??\\T:\\HIGH-SCORE.SAV\n",
           "WARN NtCreateFile T:\\HIGH-SCORE.SAV -> unmapped path (c000003a)\n",
       }) {
    EXPECT_EQ(CountOccurrences(run.log, line), 1u) << line << run.log;
  }
  EXPECT_EQ(CountOccurrences(run.log,
                             "WARN file name \\Device\\CdRom0\\..\\Kerbwick.ini refused: it would reach "
                             "outside its folder\n"),
            1u);
  // Write access, GENERIC_ALL and MAXIMUM_ALLOWED are refused on the DVD; two opens to read it.
  EXPECT_EQ(CountOccurrences(run.log, "INFO open \\Device\\CdRom0\\dvd.bin failed: c0000022\n"), 3u) << run.log;
  EXPECT_EQ(CountOccurrences(run.log, "INFO open \\Device\\CdRom0\\dvd.bin (r) -> handle "), 2u) << run.log;
  EXPECT_EQ(CountOccurrences(run.log, "INFO open \\Device\\Harddisk0\\Partition1\\files\\note.txt (rw) -> handle "),
            1u);
  // The match stops at the arrow, so the value logged behind it is free to vary.
  EXPECT_NE(run.log.find("INFO open raw volume \\Device\\Harddisk0\\Partition1 -> "), std::string::npos);
  EXPECT_NE(run.log.find("INFO saved games: "), std::string::npos);
}
