// The host's pictures at start-up, through Kerbwick.exe and the test title in the new folder layout:
// the generator's PC data folder and HD folder under "Game data/PC", and the lines the host logs
// before it chooses its renderer. (Pictures on screen wait for the software renderer.)
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "title_run.h"

namespace fs = std::filesystem;

// Every file of a fixture folder, as TitleRunSetup files under prefix.
static void AddFixtureFiles(TitleRunSetup* setup, const std::string& fixture, const std::string& prefix) {
  fs::path root = fs::path(FolderOfThisProgram()) / "picture-fixtures" / fixture;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::string relative = fs::relative(entry.path(), root).string();
    for (char& c : relative) c = c == '/' ? '\\' : c;
    setup->files[prefix + relative] = ReadWholeFile(entry.path().string());
  }
}

// The render: lines logged before the game starts, level tag first.
static std::vector<std::string> StartLines(const std::string& log) {
  std::vector<std::string> lines;
  std::regex line(R"(\[ *\d+\.\d{3}\] ((INFO|WARN) render:.*))");
  std::stringstream stream(log);
  std::string text;
  while (std::getline(stream, text) && text.find("starting game at entry point") == std::string::npos) {
    std::smatch match;
    if (std::regex_match(text, match, line)) lines.push_back(match[1]);
  }
  return lines;
}

TEST(HostPicturesStart, TheStartUpLinesCountWhatLoaded) {
  struct Case {
    const char* settings;
    const char* hdLine;
  };
  const Case cases[] = {
      {"renderer = auto\r\n", "INFO render: 6 HD textures (Game Data/PC/textures)"},
      {"renderer = software\r\n",
       "INFO render: 6 HD textures (Game Data/PC/textures) - used by the graphics card renderer only"},
      {"hd_textures = 0\r\n", "INFO render: HD textures are in Game Data/PC/textures (not used: hd_textures = 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    TitleRunSetup setup;
    setup.xbe = "";
    setup.files["Kerbwick.ini"] = c.settings;
    setup.files["Game data\\default.xbe"] = ReadWholeFile(TitleXbePath("kerbwick-title.xbe"));
    AddFixtureFiles(&setup, "pc", "Game data\\PC\\");
    AddFixtureFiles(&setup, "hd\\main", "Game data\\PC\\");
    TitleRun run = RunTitle("pictures-start", setup);
    ASSERT_TRUE(run.blockRead) << run.log;
    std::vector<std::string> expected = {
        "INFO render: 2 sharper pictures for the graphics card (prompts/hires)",
        "INFO render: 1 replaced pictures (prompts/replace)",
        c.hdLine,
        "INFO render: 146 Controls page images",
        "INFO render: 96 button prompt images loaded",
        "INFO render: software renderer (CPU)",
    };
    EXPECT_EQ(StartLines(run.log), expected) << run.log;
  }
}

// Without a prompts folder every table stays empty and the log says what is off.
TEST(HostPicturesStart, WithoutPicturesTheLogSaysWhatIsOff) {
  TitleRunSetup setup;
  TitleRun run = RunTitle("pictures-none", setup);
  ASSERT_TRUE(run.blockRead) << run.log;
  std::vector<std::string> expected = {
      "INFO render: 0 Controls page images (incomplete: the game's own page is shown)",
      "WARN render: save-location sign pictures missing (35 of 35); those signs are not shown",
      "WARN render: the host's font (prompts/controls/font_*) is missing; profiles are off",
      "INFO render: no button prompt images (prompts folder); the game's own are used",
      "INFO render: software renderer (CPU)",
  };
  EXPECT_EQ(StartLines(run.log), expected) << run.log;
}
