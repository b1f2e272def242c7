// Object names all the way to host paths: the drive rows, the raw partitions, the save folder's
// rules, memory units, and the names that would leave their folder.
#include "kernel/files/device_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "file_system_fixture.h"
#include "kernel/files/object_names.h"

namespace {

// What became of a name. When the first step fails, hostPath and readOnly keep their starting
// values, so only status tells anything.
struct Mapped {
  uint32_t status;
  std::string hostPath;
  uint32_t readOnly;
};

}  // namespace

// Takes a name through both steps an open takes: ResolveObjectPath turns it into a full device
// path, following drive links and the root folder, and MapDevicePathToHost turns that into a host
// path. A failure in the first step ends the matter. With create set to 1 the mapping may make a
// memory unit's missing folder.
static Mapped MapName(const std::string& name, uint32_t root = 0, const char* rootPath = nullptr, uint32_t create = 0) {
  char ntPath[kNtPathChars];
  Mapped mapped{ResolveObjectPath(name.data(), (uint32_t)name.size(), root, rootPath, ntPath), "", 0};
  if (mapped.status != 0) return mapped;
  char host[kHostPathChars];
  mapped.status = MapDevicePathToHost(host, ntPath, &mapped.readOnly, create);
  // The buffer is copied whatever the status is, so MapDevicePathToHost has to leave a terminated
  // string in it also when it refuses a name.
  mapped.hostPath = host;
  return mapped;
}

// {game}, {cache} and {save} in an expected path stand for the fixture's folders.
static std::string Expand(std::string text, const std::string& base) {
  for (const char* folder : {"game", "cache", "save"}) {
    std::string key = std::string("{") + folder + "}";
    size_t at = text.find(key);
    // "{save}/ABCD1234/SAVE.SAV" becomes base + "/save/ABCD1234/SAVE.SAV". One occurrence of each
    // key is replaced, and a text without a key comes back unchanged.
    if (at != std::string::npos) text.replace(at, key.size(), base + "/" + folder);
  }
  return text;
}

namespace {

// Gives each test its own game, cache and save folders and a D: link to the disc. Storage folders,
// links and memory unit hooks are global state of the modules under test, so they are set up anew
// each time.
class DevicePaths : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder bears the running test's name, which keeps the files of one test out of another's
    // way.
    base = fs_test::NewFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    SymlinkTableSet("\\??\\D:", "\\Device\\CdRom0");
    for (const char* folder : {"/game", "/cache", "/save"}) fs_test::MakeFolders(base + folder);
    UseSaveFolder(true);
  }
  // The hooks point at functions that read this file's globals; left set, they would give later
  // tests memory units they did not ask for.
  void TearDown() override {
    SymlinkTableRemove("\\??\\D:");
    gMemoryUnitFolder = nullptr;
    gMemoryUnitMade = nullptr;
  }
  // Sets all three folders in one call, so a test can switch the save folder on and off between
  // two names while game and cache stay as they are.
  void UseSaveFolder(bool set) {
    SetStorageFolders((base + "/game").c_str(), (base + "/cache").c_str(), set ? (base + "/save").c_str() : "");
  }
  std::string base;
};

}  // namespace

// 0xC000003A is NT's "object path not found", the answer for a device or drive that maps to
// nothing; 0xC0000033 is "object name invalid", the answer for a name that is refused.
static const uint32_t kOk = 0, kUnmapped = 0xC000003A, kRefused = 0xC0000033;

// Each row is one name, mapped with or without a save folder. D:\default.xbe, for one, resolves to
// \Device\CdRom0\default.xbe, and that maps to the file in the game folder, read-only.
TEST_F(DevicePaths, MapNamesToTheirFolders) {
  struct Case {
    const char* name;
    bool saveFolder;
    uint32_t status;
    const char* hostPath;
    uint32_t readOnly;
  };
  // Near misses stand beside the names they resemble. TDATA\4B5700210 goes to the cache because a
  // whole path component must match, and Partition10 must not pass for Partition1. Partition1
  // alone is an image file, while a name below it is a file in a folder.
  const Case cases[] = {
      {"D:\\default.xbe", true, kOk, "{game}/default.xbe", 1},
      {"D:\\Media\\FE3.vpf", false, kOk, "{game}/Media/FE3.vpf", 1},
      {"\\Device\\CdRom0", true, kOk, "{game}", 1},
      // Saved games: each save's folder directly in the save folder, its metadata in the cache.
      {"\\Device\\Harddisk0\\Partition1\\UDATA\\4B570021\\ABCD1234\\SAVE.SAV",
       true,
       kOk,
       "{save}/ABCD1234/SAVE.SAV",
       0},
      {"\\Device\\Harddisk0\\Partition1\\UDATA\\4B570021\\TitleMeta.xbx",
       true,
       kOk,
       "{cache}/E/UDATA/4B570021/TitleMeta.xbx",
       0},
      {"\\Device\\Harddisk0\\Partition1\\udata\\4b570021\\saveimage.XBX",
       true,
       kOk,
       "{cache}/E/UDATA/4B570021/saveimage.XBX",
       0},
      {"\\Device\\Harddisk0\\Partition1\\UDATA\\4B570021\\ABCD1234\\TitleMeta.xbx",
       true,
       kOk,
       "{save}/ABCD1234/TitleMeta.xbx",
       0},
      {"\\Device\\Harddisk0\\Partition1\\UDATA\\4B570021", true, kOk, "{save}", 0},
      {"\\Device\\Harddisk0\\Partition1\\TDATA\\4B570021\\HIGH-SCORE.SAV",
       true,
       kOk,
       "{save}/High Scores/HIGH-SCORE.SAV",
       0},
      {"\\Device\\Harddisk0\\Partition1\\TDATA\\4B570021", true, kOk, "{save}/High Scores", 0},
      {"\\Device\\Harddisk0\\Partition1\\TDATA\\4B5700210", true, kOk, "{cache}/E/TDATA/4B5700210", 0},
      {"\\Device\\Harddisk0\\Partition1\\UDATA\\other\\x", true, kOk, "{cache}/E/UDATA/other/x", 0},
      // Without a save folder the whole partition is the cache's E.
      {"\\Device\\Harddisk0\\Partition1\\UDATA\\4B570021\\ABCD1234\\SAVE.SAV",
       false,
       kOk,
       "{cache}/E/UDATA/4B570021/ABCD1234/SAVE.SAV",
       0},
      {"\\Device\\Harddisk0\\Partition2\\cache.bin", true, kOk, "{cache}/C/cache.bin", 0},
      {"\\Device\\Harddisk0\\Partition3\\a\\b", true, kOk, "{cache}/X/a/b", 0},
      {"\\Device\\Harddisk0\\Partition4", true, kOk, "{cache}/partition4.img", 0},
      {"\\Device\\Harddisk0\\Partition5\\z", true, kOk, "{cache}/Z/z", 0},
      {"\\DEVICE\\HARDDISK0\\PARTITION5\\z", true, kOk, "{cache}/Z/z", 0},
      // Raw partitions are image files in the cache folder.
      {"\\Device\\Harddisk0\\Partition0", true, kOk, "{cache}/partition0.img", 0},
      {"\\Device\\Harddisk0\\Partition1", true, kOk, "{cache}/partition1.img", 0},
      {"\\Device\\Harddisk0\\Partition6\\x", true, kUnmapped, "", 0},
      {"\\Device\\Harddisk0\\Partition10", true, kUnmapped, "", 0},
      {"\\Device\\CdRom1\\x", true, kUnmapped, "", 0},
      {"\\Device\\CdRom0x", true, kUnmapped, "", 0},
      {"T:\\x", true, kUnmapped, "", 0},
      // No save location exists: every memory unit is unmapped.
      {"\\Device\\MU_0\\UDATA", true, kUnmapped, "", 0},
      // Names that would leave their folder, or name a second drive or device inside it.
      {"D:\\..\\Kerbwick.ini", true, kRefused, "", 0},
      {"D:\\media\\..\\..\\x", true, kRefused, "", 0},
      {"\\Device\\Harddisk0\\Partition1\\UDATA\\4B570021\\..\\..\\..\\..\\x", true, kRefused, "", 0},
      {"\\Device\\Harddisk0\\Partition1\\UDATA\\4B570021\\.. \\x", true, kRefused, "", 0},
      {"\\Device\\Harddisk0\\Partition1\\UDATA\\4B570021\\...", true, kRefused, "", 0},
      {"\\Device\\Harddisk0\\Partition1\\UDATA\\4B570021\\C:\\Windows", true, kRefused, "", 0},
      {"\\Device\\Harddisk0\\Partition2\\SAVE.SAV:hidden", true, kRefused, "", 0},
      {"\\Device\\CdRom0\\Device\\Harddisk0\\Partition1", true, kRefused, "", 0},
      {"\\Device\\CdRom0\\??\\x", true, kRefused, "", 0},
      {"\\Device\\Harddisk0\\Partition1\\UDATA\\4B570021\\ABCD1234\\NUL", true, kRefused, "", 0},
      {"\\Device\\Harddisk0\\Partition2\\com1.txt", true, kRefused, "", 0},
      // Dots inside a name are only a name.
      {"D:\\a..b\\.x", true, kOk, "{game}/a..b/.x", 1},
      {"\\Device\\Harddisk0\\Partition2\\com10", true, kOk, "{cache}/C/com10", 0},
  };
  for (const Case& c : cases) {
    // The same saved game maps to the save folder or to the cache's E depending on this setting,
    // so it has to be made before the name is mapped.
    UseSaveFolder(c.saveFolder);
    Mapped mapped = MapName(c.name);
    EXPECT_EQ(mapped.status, c.status) << c.name;
    EXPECT_EQ(mapped.hostPath, Expand(c.hostPath, base)) << c.name;
    EXPECT_EQ(mapped.readOnly, c.readOnly) << c.name;
  }
}

// The root handle is any nonzero number here, since the path of the open folder is passed beside
// it. The name is joined to that path first and then judged as a whole, so "..\..\x" is refused
// just as it is in a full name.
TEST_F(DevicePaths, NamesRelativeToAnOpenFolder) {
  Mapped mapped = MapName("ABCD1234\\SAVE.SAV", 0x40, "\\Device\\Harddisk0\\Partition1\\UDATA\\4B570021");
  EXPECT_EQ(mapped.status, kOk);
  EXPECT_EQ(mapped.hostPath, base + "/save/ABCD1234/SAVE.SAV");
  EXPECT_EQ(MapName("..\\..\\x", 0x40, "\\Device\\Harddisk0\\Partition1\\UDATA\\4B570021").status, kRefused);
  // A root handle without a path is no open folder: 0xC0000008 is NT's "invalid handle".
  EXPECT_EQ(MapName("x", 0x40, nullptr).status, 0xC0000008u);
}

// The game may ask for a refused name again and again; the log gets one line for each different
// name, not for each attempt.
TEST_F(DevicePaths, RefusedNamesAreWarnedAboutOnce) {
  size_t mark = fs_test::LogMark();
  for (int i = 0; i < 3; i++) EXPECT_EQ(MapName("D:\\..\\once.txt").status, kRefused);
  EXPECT_EQ(MapName("D:\\..\\twice.txt").status, kRefused);
  std::string log = fs_test::LogSince(mark);
  const std::string once = "WARN file name \\Device\\CdRom0\\..\\once.txt refused: it would reach outside its folder\n";
  // The first and the last match are at the same place when the line occurs once, but also when it
  // does not occur at all, as both searches then give npos. The next check rules that out.
  EXPECT_EQ(log.find(once), log.rfind(once)) << log;
  EXPECT_NE(log.find(once), std::string::npos) << log;
  EXPECT_NE(log.find("\\..\\twice.txt refused"), std::string::npos) << log;
}

TEST_F(DevicePaths, ACutPathThatWouldEndInDotsIsRefused) {
  // The host path is cut at 1023 characters; a name whose cut would leave ".." at its end is refused
  // rather than reaching the folder above.
  std::string longFolder = base + "/" + std::string(900 - base.size(), 'g');
  SetStorageFolders(longFolder.c_str(), (base + "/cache").c_str(), "");
  // longFolder has 901 characters however long base is, so 118 letters follow here. The host path
  // would be 901 + 1 + 118 + 4 = 1024 characters, one too many; the cut takes the x and would
  // leave "/.." at the end.
  std::string name = "\\Device\\CdRom0\\" + std::string(1023 - longFolder.size() - 4, 'n') + "\\..x";
  char host[kHostPathChars];
  uint32_t readOnly = 0;
  // The name goes straight to the second step, so the refusal is that step's own and not that of
  // ResolveObjectPath.
  EXPECT_EQ(MapDevicePathToHost(host, name.c_str(), &readOnly, 0), kRefused);
  // One character less and the cut leaves a plain name.
  std::string shorter = "\\Device\\CdRom0\\" + std::string(1023 - longFolder.size() - 3, 'n') + "\\..x";
  EXPECT_EQ(MapDevicePathToHost(host, shorter.c_str(), &readOnly, 0), kOk);
  // A path that is merely too long is cut and still accepted, filled up to the limit.
  EXPECT_EQ(strlen(host), 1023u);
}

// The hooks are plain function pointers without a context, so what they answer and what they are
// told has to be kept in globals. There is one entry for each hexadecimal digit a unit can have.
static std::string gUnitFolders[16];
static std::string gMadeNote;
// Null says that the unit has no location. Otherwise the pointer leads into the global string and
// holds until that entry is changed.
static const char* UnitFolder(uint32_t unit) {
  return gUnitFolders[unit].empty() ? nullptr : gUnitFolders[unit].c_str();
}
// Keeps only the latest call, as "0 " and the folder for unit 0, so a note that is still clear
// shows that no folder was made.
static void UnitMade(uint32_t unit, const char* folder) { gMadeNote = std::to_string(unit) + " " + folder; }

// Follows a unit through its states: its folder is there, is missing, is made by a creating open,
// cannot be made, or was never given a location.
TEST_F(DevicePaths, MemoryUnitsAreTheirLocationsFolders) {
  for (std::string& folder : gUnitFolders) folder.clear();
  gUnitFolders[0] = base + "/Documents/Kerbwick Save Data";
  gUnitFolders[0xB] = base + "/Dropbox/Kerbwick Save Data";
  // Only unit B's folder is made; unit 0 has a location whose folder is missing, which the second
  // part of the test needs.
  fs_test::MakeFolders(gUnitFolders[0xB]);
  gMemoryUnitFolder = UnitFolder;
  gMemoryUnitMade = UnitMade;
  gMadeNote.clear();

  // A location that is there maps as it stands, whatever the case of the unit's digit.
  Mapped there = MapName("\\Device\\MU_b\\UDATA\\4B570021\\ABCD1234\\SAVE.SAV");
  EXPECT_EQ(there.status, kOk);
  EXPECT_EQ(there.hostPath, gUnitFolders[0xB] + "/UDATA/4B570021/ABCD1234/SAVE.SAV");
  EXPECT_EQ(there.readOnly, 0u);
  EXPECT_EQ(MapName("\\Device\\MU_B").hostPath, gUnitFolders[0xB]);

  // A missing folder is an empty, read-only unit, until the game writes there.
  Mapped missing = MapName("\\Device\\MU_0\\UDATA\\4B570021");
  EXPECT_EQ(missing.status, kOk);
  EXPECT_EQ(missing.hostPath, base + "/cache/MU_empty/UDATA/4B570021");
  EXPECT_EQ(missing.readOnly, 1u);
  EXPECT_TRUE(fs_test::IsFolder(base + "/cache/MU_empty"));
  // Looking into a missing unit makes the shared empty folder in the cache, but neither makes the
  // location's own folder nor tells the hook of one.
  EXPECT_FALSE(fs_test::Exists(gUnitFolders[0]));
  EXPECT_EQ(gMadeNote, "");

  size_t mark = fs_test::LogMark();
  // The same unit asked for with create set: now the location's folder is made, the hook is told,
  // and the unit can be written to.
  Mapped made = MapName("\\Device\\MU_0\\UDATA", 0, nullptr, 1);
  EXPECT_EQ(made.status, kOk);
  EXPECT_EQ(made.hostPath, gUnitFolders[0] + "/UDATA");
  EXPECT_EQ(made.readOnly, 0u);
  EXPECT_TRUE(fs_test::IsFolder(gUnitFolders[0]));
  EXPECT_EQ(gMadeNote, "0 " + gUnitFolders[0]);
  EXPECT_NE(fs_test::LogSince(mark).find("INFO save locations: made " + gUnitFolders[0] + "\n"), std::string::npos);

  // Its missing parent is made first, also when a backslash comes last, as in the user folders
  // Windows gives, or is the only separator there is (one only Windows reads as such).
  std::vector<std::string> withParents = {base + "/Other Cloud\\Kerbwick Save Data"};
#if defined(_WIN32)
  std::string backslashed = base;
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  withParents.push_back(backslashed + "\\Third Cloud\\Kerbwick Save Data");
#endif
  for (const std::string& folder : withParents) {
    // Unit 4 gets another folder in each round, so the mapping has to ask the hook again instead
    // of keeping an earlier answer.
    gUnitFolders[4] = folder;
    Mapped madeWithParent = MapName("\\Device\\MU_4\\x", 0, nullptr, 1);
    // The location is used as it was given, its own separators included; only what follows it is
    // joined with a slash.
    EXPECT_EQ(madeWithParent.hostPath, folder + "/x");
    EXPECT_EQ(madeWithParent.readOnly, 0u) << folder;
    EXPECT_TRUE(fs_test::IsFolder(folder)) << folder;
  }

  // A folder that cannot be made (its parent is a file) leaves the unit empty and read-only.
  fs_test::WriteFile(base + "/blocked", "a file");
  gUnitFolders[2] = base + "/blocked/Kerbwick Save Data";
  Mapped blocked = MapName("\\Device\\MU_2\\x", 0, nullptr, 1);
  EXPECT_EQ(blocked.status, kOk);
  EXPECT_EQ(blocked.hostPath, base + "/cache/MU_empty/x");
  EXPECT_EQ(blocked.readOnly, 1u);

  // Unit 1 has no location, g is no hexadecimal digit, and a unit has one digit, not two. Unit B
  // does exist, so for it the dots decide and the name is refused.
  EXPECT_EQ(MapName("\\Device\\MU_1\\x").status, kUnmapped);
  EXPECT_EQ(MapName("\\Device\\MU_g\\x").status, kUnmapped);
  EXPECT_EQ(MapName("\\Device\\MU_00\\x").status, kUnmapped);
  EXPECT_EQ(MapName("\\Device\\MU_b\\..\\..\\x").status, kRefused);
}

TEST_F(DevicePaths, TheSavedGamesFolderHidesTheHighScoresFromListings) {
  struct Case {
    bool saveFolder;
    const char* folder;  // as the game names it
    const char* entry;
    bool hidden;
  };
  // The high scores lie inside the save folder, where the game would take them for a saved game.
  // Only that one entry directly in that one folder is hidden, in upper or lower case. The TDATA
  // name maps to the high scores folder itself, and without a save folder UDATA lies in the cache,
  // so neither hides anything.
  const Case cases[] = {
      {true, "\\Device\\Harddisk0\\Partition1\\UDATA\\4B570021", "High Scores", true},
      {true, "\\Device\\Harddisk0\\Partition1\\udata\\4b570021\\", "HIGH SCORES", true},
      {true, "\\Device\\Harddisk0\\Partition1\\UDATA\\4B570021", "ABCD1234", false},
      {true, "\\Device\\Harddisk0\\Partition1\\UDATA\\4B570021\\ABCD1234", "High Scores", false},
      {true, "\\Device\\Harddisk0\\Partition1\\TDATA\\4B570021", "High Scores", false},
      {false, "\\Device\\Harddisk0\\Partition1\\UDATA\\4B570021", "High Scores", false},
  };
  for (const Case& c : cases) {
    UseSaveFolder(c.saveFolder);
    Mapped mapped = MapName(c.folder);
    ASSERT_EQ(mapped.status, 0u) << c.folder;
    // The question is put with the host path, so the different names the game has for the folder
    // all come to the same answer.
    EXPECT_EQ(HiddenFromListing(mapped.hostPath.c_str(), c.entry), c.hidden)
        << c.folder << " " << c.entry << (c.saveFolder ? " with" : " without") << " a save folder";
  }
}

// PartitionOfPath gives the number for the partition and for what lies below it, and 0 for
// anything else; Partition12 must not be read as 1. RawPartitionNumber accepts only the bare
// partition and says -1 otherwise, because 0 is itself a raw partition.
TEST(PartitionOfPath, TellsTheHardDisksPartitions) {
  EXPECT_EQ(PartitionOfPath("\\Device\\Harddisk0\\Partition3"), 3u);
  EXPECT_EQ(PartitionOfPath("\\Device\\Harddisk0\\Partition1\\UDATA"), 1u);
  EXPECT_EQ(PartitionOfPath("\\Device\\Harddisk0\\Partition12"), 0u);
  EXPECT_EQ(PartitionOfPath("\\Device\\CdRom0\\x"), 0u);
  EXPECT_EQ(RawPartitionNumber("\\Device\\Harddisk0\\Partition5"), 5);
  EXPECT_EQ(RawPartitionNumber("\\Device\\Harddisk0\\Partition5\\x"), -1);
  EXPECT_EQ(RawPartitionNumber("\\Device\\Harddisk0\\Partition6"), -1);
}
