// The storage layout on fixture folders: what it makes, and how it moves the saves of the older
// layout (UDATA\4B570021 and TDATA\4B570021 below the save folder) into the current one.
#include "kernel/files/storage_layout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "file_system_fixture.h"
#include "kernel/files/device_paths.h"
#include "kernel/files/object_names.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"

namespace {

using Names = std::vector<std::string>;

}  // namespace

// SetUpStorageLayout takes no save folder as an argument, so a test picks one here, in the global
// host settings, before calling it. The setting outlives the test, so each test of this group sets
// its own. An empty string means no separate save folder.
static void UseSaveFolder(const std::string& folder) {
  StrCopyBounded(gHostSettings.saveFolder, folder.c_str(), sizeof(gHostSettings.saveFolder));
}

// The file's last write the given hours ago.
static void SetAge(const std::string& path, int hours) {
  // Going through u8string makes the path UTF-8 whatever the platform's narrow encoding is. With
  // the error_code overload a failure is reported below together with the path, where the other
  // overload would throw.
  std::error_code error;
  std::filesystem::last_write_time(std::filesystem::path(std::u8string(path.begin(), path.end())),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(hours),
                                   error);
  EXPECT_FALSE(error) << path;
}

// Three kinds of item have three destinations: save folders go directly below the save folder,
// loose files of the older UDATA folder go to the cache's E/UDATA/4B570021, and score files go to
// High Scores.
TEST(SetUpStorageLayout, MovesTheOlderLayoutsSavesIntoTheCurrentOne) {
  std::string base = fs_test::NewFolder("layout-move");
  std::string save = base + "/Save Data", cache = base + "/cache";
  std::string oldSaves = save + "/UDATA/4B570021", oldScores = save + "/TDATA/4B570021";
  fs_test::MakeFolders(oldSaves + "/ABCD1234");
  fs_test::WriteFile(oldSaves + "/ABCD1234/SaveMeta.xbx", "meta");
  fs_test::WriteFile(oldSaves + "/ABCD1234/SAVE.SAV", "save");
  fs_test::WriteFile(oldSaves + "/TitleMeta.xbx", "title meta");
  fs_test::WriteFile(oldSaves + "/saveimage.xbx", "image");
  fs_test::MakeFolders(oldScores);
  fs_test::WriteFile(oldScores + "/HIGH-SCORE.SAV", "new scores");
  fs_test::MakeFolders(save + "/High Scores");
  fs_test::WriteFile(save + "/High Scores/HIGH-SCORE.SAV", "old scores");
  // The older layout's score file was written a moment ago, so ageing this one by a day makes the
  // outcome certain: the older layout's is newer and replaces it. Without this the two times could
  // be too close to tell apart.
  SetAge(save + "/High Scores/HIGH-SCORE.SAV", 24);
  UseSaveFolder(save);

  size_t mark = fs_test::LogMark();
  SetUpStorageLayout((base + "/game").c_str(), cache.c_str());
  std::string log = fs_test::LogSince(mark);

  // UDATA and TDATA are missing from the list, so the folders that the move emptied must be gone
  // as well.
  EXPECT_EQ(fs_test::Names(save), (Names{"ABCD1234", "High Scores"}));
  EXPECT_EQ(fs_test::Names(save + "/ABCD1234"), (Names{"SAVE.SAV", "SaveMeta.xbx"}));
  EXPECT_EQ(fs_test::ReadFile(save + "/ABCD1234/SAVE.SAV"), "save");
  EXPECT_EQ(fs_test::Names(cache + "/E/UDATA/4B570021"), (Names{"TitleMeta.xbx", "saveimage.xbx"}));
  EXPECT_EQ(fs_test::ReadFile(save + "/High Scores/HIGH-SCORE.SAV"), "new scores");
  EXPECT_EQ(fs_test::Names(cache), (Names{"C", "E", "X", "Y", "Z"}));
  // A save folder counts once, however many files it holds: ABCD1234, TitleMeta.xbx, saveimage.xbx
  // and HIGH-SCORE.SAV make 4, though five files changed place.
  EXPECT_NE(log.find("INFO saved games: 4 files and folders moved to the new layout (each save directly in " + save +
                     ", high scores in High Scores)\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("INFO game files: " + base + "/game\n"), std::string::npos) << log;
  EXPECT_NE(log.find("INFO save/cache data: " + cache + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("INFO saved games: " + save + "\n"), std::string::npos) << log;
  // An unknown name gives -1, so the ASSERT has to come before the index is used for the copy.
  int32_t link = SymlinkTableFind("\\??\\D:");
  ASSERT_GE(link, 0);
  SymlinkEntry entry = {};
  ASSERT_EQ(SymlinkTableCopy(link, &entry), 1);
  EXPECT_STREQ(entry.target, "\\Device\\CdRom0");
  EXPECT_EQ(std::string(gStorageFolders.save), save);

  // Run again, nothing is left to move and nothing is said about it.
  mark = fs_test::LogMark();
  SetUpStorageLayout((base + "/game").c_str(), cache.c_str());
  EXPECT_EQ(fs_test::LogSince(mark).find("moved to the new layout"), std::string::npos);
}

// Nothing can move here: the save's name is taken, the score file's destination is a folder, and
// .keep is left although other loose files beside the saves do move. Both sides must come out
// unchanged.
TEST(SetUpStorageLayout, LeavesASaveThatIsThereAlreadyAndWhatCannotMove) {
  std::string base = fs_test::NewFolder("layout-stay");
  std::string save = base + "/Save Data", cache = base + "/cache";
  std::string oldSaves = save + "/UDATA/4B570021", oldScores = save + "/TDATA/4B570021";
  fs_test::MakeFolders(oldSaves + "/EEEE0000");
  fs_test::WriteFile(oldSaves + "/EEEE0000/SAVE.SAV", "older copy");
  fs_test::MakeFolders(save + "/EEEE0000");
  fs_test::WriteFile(save + "/EEEE0000/SAVE.SAV", "current copy");
  fs_test::WriteFile(oldSaves + "/.keep", "");
  fs_test::MakeFolders(oldScores);
  fs_test::WriteFile(oldScores + "/BEST.SAV", "scores");
  // A folder of the same name in High Scores, with something in it, stops the move.
  fs_test::MakeFolders(save + "/High Scores/BEST.SAV");
  fs_test::WriteFile(save + "/High Scores/BEST.SAV/x", "x");
  UseSaveFolder(save);

  size_t mark = fs_test::LogMark();
  SetUpStorageLayout((base + "/game").c_str(), cache.c_str());
  std::string log = fs_test::LogSince(mark);

  EXPECT_EQ(fs_test::ReadFile(save + "/EEEE0000/SAVE.SAV"), "current copy");
  EXPECT_EQ(fs_test::ReadFile(oldSaves + "/EEEE0000/SAVE.SAV"), "older copy");
  EXPECT_TRUE(fs_test::Exists(oldSaves + "/.keep"));
  EXPECT_TRUE(fs_test::Exists(oldScores + "/BEST.SAV"));
  EXPECT_NE(
      log.find("WARN saved games: EEEE0000 is in Save Data already; " + oldSaves + "/EEEE0000 left where it is\n"),
      std::string::npos)
      << log;
  EXPECT_NE(
      log.find("WARN saved games: could not move " + oldScores + "/BEST.SAV to " + save + "/High Scores/BEST.SAV\n"),
      std::string::npos)
      << log;
  // With no item moved the summary line has to be absent, not present with a count of 0.
  EXPECT_EQ(log.find("moved to the new layout"), std::string::npos) << log;
}

TEST(SetUpStorageLayout, WithoutASaveFolderTheSavesLiveInTheCachesE) {
  std::string base = fs_test::NewFolder("layout-flat");
  std::string cache = base + "/data";
  // With the setting empty, the cache's E takes the part of the save folder. The cache lies inside
  // the game folder here, so listing base also shows that no save folder was made beside it.
  UseSaveFolder("");
  size_t mark = fs_test::LogMark();
  SetUpStorageLayout(base.c_str(), cache.c_str());
  EXPECT_EQ(fs_test::Names(cache), (Names{"C", "E", "X", "Y", "Z"}));
  EXPECT_EQ(fs_test::Names(base), (Names{"data"}));
  EXPECT_NE(fs_test::LogSince(mark).find("INFO saved games: " + cache + "/E\n"), std::string::npos);
}

TEST(SetUpStorageLayout, KeepsTheNewerOfTwoHighScoreFiles) {
  struct Case {
    const char* what;
    int olderLayoutAge;  // hours since each file was written; -1: no such file
    int currentAge;
    const char* kept;  // in High Scores afterwards
    bool olderLeft;    // the older layout's file is still where it was
  };
  // In the third row -1 leaves High Scores empty, so the older layout's file moves in although it
  // is 48 hours old: age decides when there are two files.
  const Case cases[] = {
      {"the older layout's is newer", 1, 48, "older layout", false},
      {"the current one is newer", 48, 1, "current", true},
      {"only the older layout's", 48, -1, "older layout", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string base = fs_test::NewFolder("layout-scores-" + std::to_string(n++));
    std::string save = base + "/Save Data", cache = base + "/cache";
    std::string older = save + "/TDATA/4B570021/HIGH-SCORE.SAV", current = save + "/High Scores/HIGH-SCORE.SAV";
    fs_test::MakeFolders(save + "/TDATA/4B570021");
    fs_test::MakeFolders(save + "/High Scores");
    fs_test::WriteFile(older, "older layout");
    // Writing a file sets its time to now, so the age has to be set after the write.
    SetAge(older, c.olderLayoutAge);
    if (c.currentAge >= 0) {
      fs_test::WriteFile(current, "current");
      SetAge(current, c.currentAge);
    }
    UseSaveFolder(save);
    size_t mark = fs_test::LogMark();
    SetUpStorageLayout((base + "/game").c_str(), cache.c_str());
    std::string log = fs_test::LogSince(mark);
    EXPECT_EQ(fs_test::ReadFile(current), c.kept) << c.what;
    EXPECT_EQ(fs_test::Exists(older), c.olderLeft) << c.what;
    // When the current file wins, the other is kept and named in a warning, so neither set of
    // scores is lost.
    if (c.olderLeft) {
      EXPECT_EQ(fs_test::ReadFile(older), "older layout") << c.what;
      EXPECT_NE(log.find("WARN saved games: HIGH-SCORE.SAV in High Scores is newer; " + older + " left where it is\n"),
                std::string::npos)
          << c.what << ": " << log;
    }
  }
  // The setting is global and would otherwise still name the last case's folder for whatever runs
  // later in the process.
  UseSaveFolder("");
}
