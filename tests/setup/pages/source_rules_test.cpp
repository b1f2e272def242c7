// The source's validity on fixture folders made here, read through a listing of the real file
// system (the setup's '\' turned into '/'), the install folder that action 11 makes of a choice, and
// the page that action 10 goes back to.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "pages/setup_state.h"
#include "pages/source_rules.h"
#include "scratch_folders.h"

namespace {

std::string Posix(const char* path) {
  std::string text = path;
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

// Any failure of stat counts as missing, and a link is judged by what it leads to. What is neither
// missing nor a folder counts as a file.
int32_t PosixPathKind(void* context, const char* path) {
  struct stat info;
  if (stat(Posix(path).c_str(), &info) != 0) return kPathMissing;
  return S_ISDIR(info.st_mode) ? kPathFolder : kPathFile;
}

int gVisited;  // entries handed to the rule, "." and ".." included

// visit returns true to end the walk early, and the loop breaks rather than returns so that
// closedir still runs. The entry is counted before visit sees it, so the one that ends the walk
// counts too. A folder that cannot be opened hands over no entries.
void PosixForEachEntry(void* context, const char* folder, bool (*visit)(void*, const char*), void* visitContext) {
  DIR* dir = opendir(Posix(folder).c_str());
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    gVisited++;
    if (visit(visitContext, entry->d_name)) break;
  }
  closedir(dir);
}

const SourceListing kListing = {nullptr, PosixPathKind, PosixForEachEntry};

void Touch(const std::string& path) { std::ofstream(path) << "x"; }
void Folder(const std::string& path) { mkdir(path.c_str(), 0755); }

TEST(SetSource, FoldersAndFilesOfTheGameAreValid) {
  std::string root = ScratchFolder("set-source");
  Folder(root + "/game");
  Touch(root + "/game/default.xbe");
  Folder(root + "/images");
  Touch(root + "/images/notes.txt");
  Touch(root + "/images/Kerbwick.XISO");
  Folder(root + "/iso-upper");
  Touch(root + "/iso-upper/DISC.ISO");
  Folder(root + "/parent");
  Folder(root + "/parent/copy");
  Touch(root + "/parent/copy/default.xbe");
  Folder(root + "/hidden");
  Touch(root + "/hidden/.old.iso");
  Folder(root + "/hidden/.copy");
  Touch(root + "/hidden/.copy/default.xbe");
  Folder(root + "/deep");
  Folder(root + "/deep/a");
  Folder(root + "/deep/a/b");
  Touch(root + "/deep/a/b/default.xbe");
  Folder(root + "/empty");
  Folder(root + "/other");
  Touch(root + "/other/readme.txt");
  Touch(root + "/other/default.xbe.bak");
  Touch(root + "/disc.iso");
  Touch(root + "/Disc.XISO");
  Touch(root + "/my default.xbe");
  Touch(root + "/DEFAULT.XBE");
  Touch(root + "/photo.isox");
  struct Case {
    std::string path;
    int validity;
  };
  // Names are compared without regard to case and at their end: Disc.XISO and DEFAULT.XBE count,
  // photo.isox and default.xbe.bak do not. A fitting name is not enough, as missing.iso shows: the
  // file has to exist. Under parent the game lies one folder down and is found, under deep it lies
  // two down and is not.
  const Case cases[] = {
      {"", kSourceNothing},
      {root + "/game", kSourceValid},
      {root + "\\game", kSourceValid},
      {root + "/game/", kSourceValid},
      {root + "/images", kSourceValid},
      {root + "/iso-upper", kSourceValid},
      {root + "/parent", kSourceValid},
      {root + "/hidden", kSourceNotValid},  // dot names are skipped, files and folders alike
      {root + "/deep", kSourceNotValid},    // one level down only
      {root + "/empty", kSourceNotValid},
      {root + "/other", kSourceNotValid},
      {root + "/disc.iso", kSourceValid},
      {root + "/Disc.XISO", kSourceValid},
      {root + "/my default.xbe", kSourceValid},
      {root + "/DEFAULT.XBE", kSourceValid},
      {root + "/photo.isox", kSourceNotValid},
      {root + "/other/readme.txt", kSourceNotValid},
      {root + "/missing", kSourceNotValid},
      {root + "/missing.iso", kSourceNotValid},
  };
  for (const Case& c : cases) EXPECT_EQ(SourceValidityOf(kListing, c.path.c_str()), c.validity) << c.path;
}

TEST(SetSource, AFolderWithDefaultXbeIsValidWithoutAListing) {
  std::string root = ScratchFolder("set-source-direct");
  Touch(root + "/default.xbe");
  // Fifty more files give a listing plenty to visit, so the count would show if the folder were
  // walked before default.xbe was looked up by its path.
  for (int i = 0; i < 50; i++) Touch(root + "/file" + std::to_string(i));
  // The counter is shared by the tests of this file, and an earlier one may have raised it.
  gVisited = 0;
  EXPECT_EQ(SourceValidityOf(kListing, root.c_str()), kSourceValid);
  EXPECT_EQ(gVisited, 0);
}

TEST(InstallFolderChoice, AFolderNotEndingInKerbwickGetsTheGamesSubFolder) {
  struct Case {
    const char* chosen;
    const char* folder;
  };
  const Case cases[] = {
      {"C:\\Games", "C:\\Games\\The Quimbles Kerbwick"},
      {"D:\\Games\\", "D:\\Games\\The Quimbles Kerbwick"},
      {"C:\\", "C:\\The Quimbles Kerbwick"},
      {"C:\\Games\\The Quimbles Kerbwick", "C:\\Games\\The Quimbles Kerbwick"},
      {"E:\\Spiele\\KERBWICK", "E:\\Spiele\\KERBWICK"},
      {"E:\\Spiele\\MyKerbwick", "E:\\Spiele\\MyKerbwick"},
      {"E:\\Kerbwick\\Saves", "E:\\Kerbwick\\Saves\\The Quimbles Kerbwick"},
      {"E:\\Kerbwicks", "E:\\Kerbwicks\\The Quimbles Kerbwick"},
      {"E:\\erbwick", "E:\\erbwick\\The Quimbles Kerbwick"},
  };
  for (const Case& c : cases) {
    char folder[kPathTextBytes];
    InstallFolderForChoice(c.chosen, folder, sizeof(folder));
    EXPECT_STREQ(folder, c.folder) << c.chosen;
  }
}

TEST(BackToStart, TheFirstPageByRemovalPayloadAndGame) {
  struct Case {
    bool removal, payload, game;
    int page;
  };
  // The order of precedence: removal gives page 6 whatever the other two say, then a payload gives
  // 5 even with the game there, then the game gives 1, and with none of them it is 0.
  const Case cases[] = {
      {true, true, true, 6},
      {false, true, true, 5},
      {false, false, true, 1},
      {false, false, false, 0},
      {true, false, false, 6},
  };
  for (const Case& c : cases) EXPECT_EQ(BackToStartPage(c.removal, c.payload, c.game), c.page);
}

}  // namespace
