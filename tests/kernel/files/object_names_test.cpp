// The symbolic-link table, normalising names and resolving them against their roots and links.
#include "kernel/files/object_names.h"

#include <gtest/gtest.h>

#include <string>

#include "file_system_fixture.h"

static std::string Resolve(const std::string& name, uint32_t root = 0, const char* rootPath = nullptr,
                           uint32_t* status = nullptr) {
  char out[kNtPathChars];
  uint32_t result = ResolveObjectPath(name.data(), (uint32_t)name.size(), root, rootPath, out);
  if (status != nullptr) *status = result;
  return out;
}

static SymlinkEntry Entry(uint32_t index) {
  SymlinkEntry entry = {};
  EXPECT_EQ(SymlinkTableCopy(index, &entry), 1) << index;
  return entry;
}

TEST(SymlinkTable, ReplacesByNameIgnoringCaseAndLosesLinksWhenFull) {
  fs_test::Ready();
  SymlinkTableSet("\\??\\Q:", "\\Device\\Harddisk0\\Partition2");
  SymlinkTableSet("\\??\\q:", "\\Device\\Harddisk0\\Partition3");
  int32_t entry = SymlinkTableFind("\\??\\Q:");
  ASSERT_GE(entry, 0);
  EXPECT_STREQ(Entry(entry).target, "\\Device\\Harddisk0\\Partition3");
  // The replaced link keeps the name it was first given.
  EXPECT_STREQ(Entry(entry).name, "\\??\\Q:");
  uint32_t used = 0;
  for (uint32_t i = 0; i < kSymlinkEntryCount; i++) used += Entry(i).name[0] != 0;
  EXPECT_EQ(used, 1u);
  EXPECT_EQ(Resolve("Q:\\a"), "\\Device\\Harddisk0\\Partition3\\a");

  // Long names and targets are cut, and the cut name is what is looked up.
  std::string longName = "\\??\\" + std::string(100, 'n');
  std::string longTarget = "\\Device\\" + std::string(300, 't');
  ASSERT_TRUE(SymlinkTableSet(longName.c_str(), longTarget.c_str()));
  int32_t cut = SymlinkTableFind(longName.substr(0, 63).c_str());
  ASSERT_GE(cut, 0);
  EXPECT_EQ(std::string(Entry(cut).target), longTarget.substr(0, 255));

  size_t mark = fs_test::LogMark();
  for (uint32_t i = 0; i < kSymlinkEntryCount; i++) {
    SymlinkTableSet(("\\??\\link" + std::to_string(i)).c_str(), "\\Device\\CdRom0");
  }
  // Two entries were taken already, so the last two links found the table full.
  EXPECT_EQ(SymlinkTableFind("\\??\\link29"), 31);
  EXPECT_EQ(SymlinkTableFind("\\??\\link30"), -1);
  std::string log = fs_test::LogSince(mark);
  EXPECT_NE(log.find("WARN symlink table full\n"), std::string::npos) << log;

  // Removing takes every entry of the name and frees it for the next link.
  EXPECT_EQ(SymlinkTableRemove("\\??\\LINK3"), 1u);
  EXPECT_EQ(SymlinkTableRemove("\\??\\link3"), 0u);
  EXPECT_TRUE(SymlinkTableSet("\\??\\link30", "\\Device\\CdRom0"));
  for (uint32_t i = 0; i < kSymlinkEntryCount; i++) SymlinkTableRemove(Entry(i).name);
  EXPECT_EQ(SymlinkTableFind("\\??\\q:"), -1);
}

TEST(NormaliseObjectPath, TurnsSlashesFoldsRunsAndDropsTrailingSeparators) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"D:/media//fe3.vpf", "D:\\media\\fe3.vpf"},
      {"\\\\Device\\\\CdRom0\\\\", "\\Device\\CdRom0"},
      {"\\", "\\"},
      {"///", "\\"},
      {"", ""},
      {"a\\", "a"},
  };
  for (const Case& c : cases) {
    char path[kNtPathChars];
    snprintf(path, sizeof(path), "%s", c.in);
    NormaliseObjectPath(path);
    EXPECT_STREQ(path, c.out) << c.in;
  }
  char longPath[kNtPathChars];
  memset(longPath, 'x', sizeof(longPath) - 1);
  longPath[sizeof(longPath) - 1] = 0;
  NormaliseObjectPath(longPath);
  EXPECT_EQ(strlen(longPath), kNtPathChars - 1u);
}

TEST(ResolveObjectPath, JoinsRootsAndReplacesDrivesByTheirLinks) {
  fs_test::Ready();
  SymlinkTableSet("\\??\\D:", "\\Device\\CdRom0");
  struct Case {
    const char* name;
    uint32_t root;
    const char* rootPath;
    uint32_t status;
    const char* path;
    const char* warning;  // a line the call logs, or null
  };
  const Case cases[] = {
      {"D:\\default.xbe", 0, nullptr, 0, "\\Device\\CdRom0\\default.xbe", nullptr},
      {"d:\\default.xbe", kRootDosDevices, nullptr, 0, "\\Device\\CdRom0\\default.xbe", nullptr},
      {"\\??\\D:\\media\\fe3.vpf", 0, nullptr, 0, "\\Device\\CdRom0\\media\\fe3.vpf", nullptr},
      {"D:", 0, nullptr, 0, "\\Device\\CdRom0", nullptr},
      {"\\Device\\Harddisk0\\Partition2\\x", 0, nullptr, 0, "\\Device\\Harddisk0\\Partition2\\x", nullptr},
      {"SAVE.SAV",
       0x40,
       "\\Device\\Harddisk0\\Partition1\\UDATA",
       0,
       "\\Device\\Harddisk0\\Partition1\\UDATA\\SAVE.SAV",
       nullptr},
      // A root folder given as a drive path resolves through the link after joining.
      {"x.bin", 0x40, "D:\\media", 0, "\\Device\\CdRom0\\media\\x.bin", nullptr},
      {"x", 0x44, nullptr, 0xC0000008, "", "WARN bad root directory handle 00000044 for x\n"},
      {"D:\\x",
       0xFFFFFFFE,
       nullptr,
       0,
       "\\Device\\CdRom0\\x",
       "WARN unknown special root directory fffffffe for D:\\x\n"},
      {"T:\\x", kRootDosDevices, nullptr, 0xC000003A, "", "WARN no drive mapping for \\??\\T:\\x\n"},
      {"T:\\x", 0, nullptr, 0xC000003A, "", "WARN no drive mapping for \\??\\T:\\x\n"},
      {"\\??\\CdRom0\\x", 0, nullptr, 0xC000003A, "", "WARN no drive mapping for \\??\\CdRom0\\x\n"},
  };
  for (const Case& c : cases) {
    size_t mark = fs_test::LogMark();
    uint32_t status = 0;
    EXPECT_EQ(Resolve(c.name, c.root, c.rootPath, &status), c.path) << c.name;
    EXPECT_EQ(status, c.status) << c.name;
    std::string log = fs_test::LogSince(mark);
    if (c.warning != nullptr) EXPECT_NE(log.find(c.warning), std::string::npos) << c.name << ": " << log;
    if (c.warning == nullptr) EXPECT_EQ(log, "") << c.name;
  }
  // The name is taken up to its length, not to a terminator, and at most 511 characters of it.
  EXPECT_EQ(Resolve(std::string("D:\\abc", 4)), "\\Device\\CdRom0\\a");
  std::string longName = "D:\\" + std::string(600, 'y');
  EXPECT_EQ(Resolve(longName), "\\Device\\CdRom0\\" + std::string(508, 'y'));
  SymlinkTableRemove("\\??\\D:");
}

TEST(ResolveObjectPath, RefusesAPathLongerThanItKeepsRatherThanCutIt) {
  fs_test::Ready();
  SymlinkTableSet("\\??\\L:", ("\\Device\\Harddisk0\\Partition2\\" + std::string(200, 't')).c_str());
  // 729 characters: with a separator and 37 more the path is 767 long, the most a path keeps.
  std::string root = "\\Device\\Harddisk0\\Partition2\\" + std::string(700, 'r');
  std::string driveRoot = "L:\\" + std::string(560, 'r');
  struct Case {
    std::string name;
    std::string rootPath;
    uint32_t status;
    std::string path;
  };
  const Case cases[] = {
      {std::string(37, 'n'), root, 0, root + "\\" + std::string(37, 'n')},
      {std::string(38, 'n'), root, 0xC0000033, ""},
      // Separators that fold away do not count.
      {"\\\\\\" + std::string(37, 'n'), root, 0, root + "\\" + std::string(37, 'n')},
      {std::string(300, 'n'), root, 0xC0000033, ""},
      // The link's target makes the path longer than the name that was joined.
      {"x", driveRoot, 0xC0000033, ""},
  };
  for (const Case& c : cases) {
    uint32_t status = 0;
    EXPECT_EQ(Resolve(c.name, 0x40, c.rootPath.c_str(), &status), c.path)
        << c.name.size() << " after " << c.rootPath.size();
    EXPECT_EQ(status, c.status) << c.name.size() << " after " << c.rootPath.size();
  }
  SymlinkTableRemove("\\??\\L:");
}
