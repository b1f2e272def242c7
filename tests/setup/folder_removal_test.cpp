// The setup's two folder deletions under Wine, on fixture trees: everything below goes, a path too
// long for the buffer is passed over, and neither enters a Unix symbolic link (a reparse point to
// Wine) made by make_link_fixtures.sh.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "removal_fixtures.h"
#include "setup_hooks.h"
#include "win32/folder_removal.h"

TEST(FolderRemoval, RemoveFolderTreeDeletesEverythingBelowAndTheFolder) {
  std::string base = ScratchFolder("remove-tree");
  std::string tree = base + "\\tree";
  MakeFiles(tree, {"a.txt", "one\\b.txt", "one\\two\\three\\c.txt", "one\\two\\d.txt", "empty\\x\\y\\z.txt"});
  MakeFolders(tree + "\\empty\\folder");
  MakeFiles(base, {"tree-sibling.txt", "treeish\\kept.txt"});
  RemoveFolderTree(Wide(tree).c_str());
  EXPECT_FALSE(Exists(tree));
  EXPECT_TRUE(Exists(base + "\\tree-sibling.txt"));
  EXPECT_TRUE(Exists(base + "\\treeish\\kept.txt"));
  // A missing folder and a file are no folder trees: nothing happens.
  RemoveFolderTree(Wide(tree).c_str());
  RemoveFolderTree(Wide(base + "\\tree-sibling.txt").c_str());
  EXPECT_TRUE(Exists(base + "\\tree-sibling.txt"));
}

TEST(FolderRemoval, APathTooLongForItsBufferIsPassedOverNotCut) {
  std::string tree = ScratchFolder("remove-long") + "\\tree";
  // tree + '\' + fits is 1099 characters, the most a path buffer holds; one more does not fit.
  std::string fits = LongName(1099 - tree.size() - 1);
  std::string tooLong = fits + "x";
  MakeFiles(tree, {fits, tooLong, "plain.txt"});
  ASSERT_TRUE(Exists(tree + "\\" + tooLong)) << "Wine takes paths this long";
  RemoveFolderTree(Wide(tree).c_str());
  EXPECT_TRUE(Exists(tree + "\\" + tooLong));
  EXPECT_FALSE(Exists(tree + "\\" + fits));
  EXPECT_FALSE(Exists(tree + "\\plain.txt"));
  EXPECT_TRUE(Exists(tree));
}

TEST(FolderRemoval, NeitherRoutineEntersALink) {
  std::string base = LinkFixture("folder-routines");
  std::string install = base + "\\install";
  ASSERT_TRUE(Exists(install + "\\python\\link\\sentinel.txt")) << "make_link_fixtures.sh made no links";
  DWORD attributes = GetFileAttributesW(Wide(install + "\\python\\link").c_str());
  ASSERT_NE(attributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u) << "Wine no longer reports a symbolic link as a link";
  MakeFiles(install, {"python\\python.exe", "Game Data\\sub\\empty-below\\x.txt"});
  DeleteFileW(Wide(install + "\\Game Data\\sub\\empty-below\\x.txt").c_str());
  RemoveFolderTree(Wide(install + "\\python").c_str());
  RemoveFolderTree(Wide(install + "\\python-itself").c_str());
  RemoveEmptyFolders(Wide(install + "\\Game Data").c_str());
  EXPECT_TRUE(Exists(base + "\\outside-python\\sentinel.txt"));
  EXPECT_TRUE(Exists(base + "\\outside-game\\sentinel.txt"));
  EXPECT_FALSE(Exists(install + "\\python\\python.exe"));
  EXPECT_FALSE(Exists(install + "\\Game Data\\sub"));
}
