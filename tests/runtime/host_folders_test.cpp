// The two folder layouts and the game folder taken from the path of default.xbe.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/host_folders.h"
#include "runtime/settings.h"

TEST(HostFolders, NewAndFlatLayouts) {
  struct Case {
    uint32_t newLayout;
    const char* saveSetting;
    const char* pcData;
    const char* cache;
    const char* screenshots;
    // What the same buffer must hold after the call. A setting that was given comes back as typed,
    // backslashes included; an empty one is filled in under the new layout and stays empty under
    // the flat one.
    const char* save;
  };
  const Case cases[] = {
      {1,
       "",
       "C:/Games/Kerbwick/Game data/PC",
       "C:/Games/Kerbwick/Game data/PC/cache",
       "C:/Games/Kerbwick/Screenshots",
       "C:/Games/Kerbwick/Save Data"},
      {1,
       "d:\\saves",
       "C:/Games/Kerbwick/Game data/PC",
       "C:/Games/Kerbwick/Game data/PC/cache",
       "C:/Games/Kerbwick/Screenshots",
       "d:\\saves"},
      {0, "", "C:/Games/Kerbwick", "C:/Games/Kerbwick/data", "C:/Games/Kerbwick/screenshots", ""},
      {0, "d:\\saves", "C:/Games/Kerbwick", "C:/Games/Kerbwick/data", "C:/Games/Kerbwick/screenshots", "d:\\saves"},
  };
  for (const Case& c : cases) {
    // The buffer goes in as the setting and comes back as the folder, so each case needs its own
    // writable copy, with one byte past the maximum for the closing NUL.
    char save[kSaveFolderMaxChars + 1];
    strcpy(save, c.saveSetting);
    ChooseFolderLayout("C:/Games/Kerbwick", c.newLayout, save, sizeof(save));
    EXPECT_EQ(gNewFolderLayout, c.newLayout);
    EXPECT_STREQ(gPcDataFolder, c.pcData);
    EXPECT_STREQ(gCacheFolder, c.cache);
    EXPECT_STREQ(gScreenshotFolder, c.screenshots);
    EXPECT_STREQ(save, c.save);
  }
}

TEST(HostFolders, TheSaveDataPathIsCutToTheSetting) {
  // With "/Save Data" the whole path comes to 1020 + 10 = 1030 characters; the test wants its
  // first kSaveFolderMaxChars kept.
  std::string program(1020, 'p');
  char save[kSaveFolderMaxChars + 1] = "";
  ChooseFolderLayout(program.c_str(), 1, save, sizeof(save));
  EXPECT_EQ(std::string(save), (program + "/Save Data").substr(0, kSaveFolderMaxChars));
}

TEST(HostFolders, GameFolderIsThePathUpToItsLastSeparator) {
  struct Case {
    const char* path;
    const char* executable;
    const char* folder;
  };
  const Case cases[] = {
      {"D:\\Games\\Kerbwick\\default.xbe", "D:/Games/Kerbwick/default.xbe", "D:/Games/Kerbwick"},
      {"C:/x/Game data/default.xbe", "C:/x/Game data/default.xbe", "C:/x/Game data"},
      {"default.xbe", "default.xbe", "."},
      {"--seconds", "--seconds", "."},
      {"..\\default.xbe", "../default.xbe", ".."},
  };
  for (const Case& c : cases) {
    // Both results have slashes in place of backslashes. A path without a separator gives the
    // folder ".", even when it looks like an option, as "--seconds" does.
    SetGameExecutable(c.path);
    EXPECT_STREQ(gGameExecutable, c.executable);
    EXPECT_STREQ(gGameFolder, c.folder);
  }
}
