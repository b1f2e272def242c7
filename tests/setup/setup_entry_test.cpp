// The setup's start seen from its portable part: the options of its command line, its fixed paths,
// the mode and the first page it chooses, and the command lines of its modes.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "command_words.h"
#include "setup_modes.h"
#include "setup_options.h"
#include "setup_paths.h"
#include "setup_strings.h"

// A string of the program's own character type, so that results compare by content and not by
// pointer.
typedef std::basic_string<WideChar> WideText;

// Copies unit by unit instead of casting the pointer, so it doesn't depend on WideChar being the
// same type as char16_t. A surrogate pair stays two units.
static WideText W(const char16_t* text) {
  WideText out;
  for (; *text != 0; text++) out.push_back((WideChar)*text);
  return out;
}

// Three bytes per unit are enough: a single unit needs at most three in UTF-8, and a surrogate
// pair needs four for its two units. The extra byte holds the terminator. Comparing in UTF-8 also
// lets a failed check print readable text.
static std::string U(const WideText& text) {
  std::vector<char> out(text.size() * 3 + 1);
  WideToUtf8(out.data(), out.size(), text.c_str());
  return out.data();
}

// Each case states all five results, so a word that ends up in the wrong field is noticed. Unknown
// words that begin with a dash are ignored, while other words count as a source. A trailing
// --target without a word after it leaves the target empty.
TEST(SetupOptions, ReadsEachOptionExactlyAndTheLastSourceWord) {
  struct Case {
    const char16_t* line;
    bool remove;
    const char16_t* removalFolder;
    const char16_t* target;
    bool hdJob;
    const char16_t* source;
  };
  const Case cases[] = {
      {u"KerbwickSetup.exe", false, u"", u"", false, u""},
      // The program word is skipped even when it looks like an option or a source.
      {u"--uninstall", false, u"", u"", false, u""},
      {u"\"C:\\Kerbwick\\KerbwickSetup.exe\" --uninstall", true, u"", u"", false, u""},
      {u"s --uninstall --uninstall-from \"C:\\Games\\The Quimbles Kerbwick\"",
       true,
       u"C:\\Games\\The Quimbles Kerbwick",
       u"",
       false,
       u""},
      {u"s --hd-textures --target \"C:\\Other\"", false, u"", u"C:\\Other", true, u""},
      {u"s --first-run --no-desktop --after-install -x --whatever", false, u"", u"", false, u""},
      // Exactly and with case: other spellings are ignored options or sources.
      {u"s --HD-Textures --Uninstall --target", false, u"", u"", false, u""},
      {u"s HD-textures", false, u"", u"", false, u"HD-textures"},
      {u"s --uninstallx", false, u"", u"", false, u""},
      // The last source word wins.
      {u"s D:\\first.iso \"E:\\second copy\"", false, u"", u"", false, u"E:\\second copy"},
      // The word after --target or --uninstall-from is taken whatever it is.
      {u"s --target --hd-textures", false, u"", u"--hd-textures", false, u""},
      {u"s --uninstall-from --uninstall", false, u"--uninstall", u"", false, u""},
      // The working folder handed over quoted comes back as it was.
      {u"s --uninstall-from \"C:\\\\\"", false, u"C:\\", u"", false, u""},
      {u"s --target \"C:\\\\\" --hd-textures", false, u"", u"C:\\", true, u""},
  };
  for (const Case& c : cases) {
    SetupOptions options;
    // Filling the struct with a nonzero byte shows that ReadSetupOptions sets each checked field
    // itself. An option missing from the line must come back as false or empty, not as whatever
    // was in memory.
    memset(&options, 0x5A, sizeof(options));
    ReadSetupOptions(W(c.line).c_str(), &options);
    std::string line = U(W(c.line));
    EXPECT_EQ(options.removeFlag, c.remove) << line;
    EXPECT_EQ(U(options.removalFolder), U(W(c.removalFolder))) << line;
    EXPECT_EQ(U(options.installTarget), U(W(c.target))) << line;
    EXPECT_EQ(options.hdJob, c.hdJob) << line;
    EXPECT_EQ(U(options.sourceWord), U(W(c.source))) << line;
  }
}

// Quoted and unquoted words behave differently at their limit. A quoted word loses everything past
// the limit up to its closing quote, while an unquoted one is split and its rest is read as a new
// word.
TEST(SetupOptions, CutsOverLongWordsAtTheirLimits) {
  WideText folder(1500, 'f');
  // Both folders are 1500 characters and quoted. The second option must still be recognized after
  // the first was cut, and the empty source word shows that no cut-off rest was taken for a
  // source.
  WideText line = W(u"s --target \"") + folder + W(u"\" --uninstall-from \"") + folder + W(u"\"");
  SetupOptions options;
  ReadSetupOptions(line.c_str(), &options);
  EXPECT_EQ(WideText(options.installTarget), WideText(kOptionFolderChars, 'f'));
  EXPECT_EQ(WideText(options.removalFolder), WideText(kOptionFolderChars, 'f'));
  EXPECT_EQ(WideText(options.sourceWord), WideText());

  // An over-long unquoted source word goes on as the next word, which wins as the last one.
  WideText source = WideText(kSourceWordChars, 'a') + WideText(5, 'b');
  // The five "b" characters past the limit form a second source word, which replaces the "a"
  // characters. The same options object is used again on purpose or not, so a read must not depend
  // on what the last one left.
  ReadSetupOptions((W(u"s ") + source).c_str(), &options);
  EXPECT_EQ(WideText(options.sourceWord), WideText(5, 'b'));
  // In quotes the five "b" characters belong to the same word and are dropped, so the "a"
  // characters remain.
  ReadSetupOptions((W(u"s \"") + source + W(u"\"")).c_str(), &options);
  EXPECT_EQ(WideText(options.sourceWord), WideText(kSourceWordChars, 'a'));
}

// The working folder is the module path up to its last backslash, and the Python and script paths
// are built from it. The cases cover an ordinary folder, drive roots, a network share and a folder
// name outside ASCII.
TEST(SetupPaths, BuildsTheTableFromTheModulePath) {
  struct Case {
    const char16_t* module;
    const char16_t* working;
    const char16_t* python;
    const char16_t* script;
  };
  const Case cases[] = {
      {u"C:\\Games\\The Quimbles Kerbwick\\KerbwickSetup.exe",
       u"C:\\Games\\The Quimbles Kerbwick",
       u"C:\\Games\\The Quimbles Kerbwick\\python\\python.exe",
       u"C:\\Games\\The Quimbles Kerbwick\\setup\\kwsetup.py"},
      // A drive root keeps its backslash, and the paths below it get no second one.
      {u"C:\\KerbwickSetup.exe", u"C:\\", u"C:\\python\\python.exe", u"C:\\setup\\kwsetup.py"},
      {u"R:\\KerbwickSetup.exe", u"R:\\", u"R:\\python\\python.exe", u"R:\\setup\\kwsetup.py"},
      {u"\\\\server\\share\\KerbwickSetup.exe",
       u"\\\\server\\share",
       u"\\\\server\\share\\python\\python.exe",
       u"\\\\server\\share\\setup\\kwsetup.py"},
      {u"C:\\Spiele\\K\u00e4fer\\KerbwickSetup.exe",
       u"C:\\Spiele\\K\u00e4fer",
       u"C:\\Spiele\\K\u00e4fer\\python\\python.exe",
       u"C:\\Spiele\\K\u00e4fer\\setup\\kwsetup.py"},
  };
  for (const Case& c : cases) {
    SetupPaths paths;
    BuildSetupPaths(W(c.module).c_str(), &paths);
    EXPECT_EQ(U(paths.ownPath), U(W(c.module)));
    EXPECT_EQ(U(paths.workingFolder), U(W(c.working)));
    EXPECT_EQ(U(paths.python), U(W(c.python)));
    EXPECT_EQ(U(paths.script), U(W(c.script)));
  }
}

// The cut of the working folder carries through to the paths below it: they are the shortened
// folder plus their full fixed endings, so the endings themselves are not cut.
TEST(SetupPaths, CutsEachPathAtItsLimit) {
  SetupPaths paths;
  // Three characters and 1047 make a folder of 1050, and with "\KerbwickSetup.exe" the module path
  // has 1068. That still fits ownPath whole but is more than workingFolder takes.
  WideText longFolder = W(u"C:\\") + WideText(1047, 'd');
  BuildSetupPaths((longFolder + W(u"\\KerbwickSetup.exe")).c_str(), &paths);
  EXPECT_EQ(WideText(paths.ownPath), longFolder + W(u"\\KerbwickSetup.exe"));
  EXPECT_EQ(WideText(paths.workingFolder), longFolder.substr(0, kWorkingFolderChars));
  EXPECT_EQ(WideText(paths.python), longFolder.substr(0, kWorkingFolderChars) + W(u"\\python\\python.exe"));
  EXPECT_EQ(WideText(paths.script), longFolder.substr(0, kWorkingFolderChars) + W(u"\\setup\\kwsetup.py"));
  // 3 + 1200 + 18 makes 1221 characters, which is over the limit of ownPath too.
  BuildSetupPaths((W(u"C:\\") + WideText(1200, 'e') + W(u"\\KerbwickSetup.exe")).c_str(), &paths);
  EXPECT_EQ(WideLength(paths.ownPath), kOwnPathChars);

  // After a program copy the install folder is the working folder, and the paths below it follow.
  SetWorkingFolder(&paths, W(u"D:\\Games\\The Quimbles Kerbwick").c_str());
  // The earlier over-long folder must leave no trace here: SetWorkingFolder has to rebuild both
  // paths, not just store the folder.
  EXPECT_EQ(U(paths.python), "D:\\Games\\The Quimbles Kerbwick\\python\\python.exe");
  EXPECT_EQ(U(paths.script), "D:\\Games\\The Quimbles Kerbwick\\setup\\kwsetup.py");
}

// The texture job comes before the removal, whatever else is on the line. --uninstall alone leads
// to the relaunch, but together with a removal folder it leads to the window, in either order of
// the two options. A source word doesn't change the mode.
TEST(SetupModes, ChoosesTheModeByItsFlags) {
  struct Case {
    const char16_t* line;
    SetupMode mode;
  };
  const Case cases[] = {
      {u"s", kModeWindow},
      {u"s --first-run", kModeWindow},
      {u"s --hd-textures --target C:\\x", kModeHdTexturesJob},
      {u"s --uninstall --hd-textures", kModeHdTexturesJob},
      {u"s --uninstall", kModeUninstallRelaunch},
      {u"s --uninstall C:\\source", kModeUninstallRelaunch},
      // With the removal folder this is the copy itself: its window opens on the removal page.
      {u"s --uninstall --uninstall-from \"C:\\Games\\Kerbwick\"", kModeWindow},
      {u"s --uninstall-from C:\\Games\\Kerbwick --uninstall", kModeWindow},
  };
  for (const Case& c : cases) {
    SetupOptions options;
    // The flags come from the real parser, so a change in how options are read can fail this test
    // as well as a change in the choice.
    ReadSetupOptions(W(c.line).c_str(), &options);
    EXPECT_EQ(ChooseSetupMode(options), c.mode) << U(W(c.line));
  }
}

// The facts are weighed in a fixed order: a removal folder wins, then the installer build, then a
// missing script, then a source word, and last an installed game. So an installer build without a
// script still opens the install folder page, and a source word beats an installed game. The
// source is passed on only when the choice page opens because of it.
TEST(FirstPage, FollowsWhatLiesBesideTheProgram) {
  struct Case {
    // The cases fill this struct by position, so its members can't be reordered without changing
    // the rows below.
    FirstPageFacts facts;  // removal folder, installer build, script, source word, game installed
    SetupPage page;
    InstallFolderSource installFolder;
    bool removalMode;
    bool passSource;
    bool errorText;
  };
  const Case cases[] = {
      {{false, false, true, false, false}, kPageChooseCopy, kInstallFolderIsWorkingFolder, false, false, false},
      {{false, false, true, false, true}, kPageInstalled, kInstallFolderIsWorkingFolder, false, false, false},
      // A source word, valid or not, opens the choice with the source passed on.
      {{false, false, true, true, true}, kPageChooseCopy, kInstallFolderIsWorkingFolder, false, true, false},
      {{false, false, true, true, false}, kPageChooseCopy, kInstallFolderIsWorkingFolder, false, true, false},
      {{false, false, false, false, true}, kPageSetupMissing, kInstallFolderIsWorkingFolder, false, false, true},
      {{false, false, false, true, false}, kPageSetupMissing, kInstallFolderIsWorkingFolder, false, false, true},
      {{false, true, false, true, true}, kPageInstallFolder, kInstallFolderIsTarget, false, false, false},
      {{false, true, true, false, false}, kPageInstallFolder, kInstallFolderIsTarget, false, false, false},
      {{true, true, false, true, true}, kPageRemove, kInstallFolderIsRemovalFolder, true, false, false},
      {{true, false, true, false, false}, kPageRemove, kInstallFolderIsRemovalFolder, true, false, false},
  };
  for (const Case& c : cases) {
    FirstPageChoice choice = ChooseFirstPage(c.facts);
    // Names a failing case by its five facts, in the same order as in the table.
    std::string facts = ::testing::PrintToString(std::vector<bool>{c.facts.removalFolderGiven,
                                                                   c.facts.installerBuild,
                                                                   c.facts.setupScriptPresent,
                                                                   c.facts.sourceWordGiven,
                                                                   c.facts.gameInstalled});
    EXPECT_EQ(choice.page, c.page) << facts;
    EXPECT_EQ(choice.installFolder, c.installFolder) << facts;
    EXPECT_EQ(choice.removalMode, c.removalMode) << facts;
    EXPECT_EQ(choice.passSourceWord, c.passSource) << facts;
    EXPECT_EQ(choice.errorText != nullptr, c.errorText) << facts;
  }
  // The table only checks that an error text exists, so its exact wording is compared here.
  EXPECT_STREQ(ChooseFirstPage({false, false, false, false, false}).errorText,
               "This KerbwickSetup.exe is on its own: its setup folder is not next to it. Run Kerbwick-1.0-Setup.exe "
               "from the download page, or unzip the whole Kerbwick-1.0-Windows.zip and start Kerbwick.exe.");
  EXPECT_LE(TextLength(kSetupAloneText), 1023u);
}

// The target is the working folder itself. At a drive root its backslash is doubled before the
// closing quote, while the Python and script paths end in a file name and need no doubling.
TEST(SetupModes, BuildsTheHdJobsCommandLine) {
  struct Case {
    const char16_t* module;
    const char16_t* line;
  };
  const Case cases[] = {
      {u"C:\\Games\\The Quimbles Kerbwick\\KerbwickSetup.exe",
       u"\"C:\\Games\\The Quimbles Kerbwick\\python\\python.exe\" -u -X utf8 \"C:\\Games\\The Quimbles "
       u"Kerbwick\\setup\\kwsetup.py\" --hd-background --target \"C:\\Games\\The Quimbles Kerbwick\""},
      {u"C:\\KerbwickSetup.exe",
       u"\"C:\\python\\python.exe\" -u -X utf8 \"C:\\setup\\kwsetup.py\" --hd-background --target \"C:\\\\\""},
  };
  for (const Case& c : cases) {
    SetupPaths paths;
    BuildSetupPaths(W(c.module).c_str(), &paths);
    WideChar line[kHdJobCommandLineChars];
    BuildHdJobCommandLine(paths, line, kHdJobCommandLineChars);
    EXPECT_EQ(U(line), U(W(c.line)));
    // And the script reads its target back as the working folder.
    const WideChar* cursor = line;
    // NextCommandWord moves the cursor on and returns false at the end of the line. The target's
    // value is the last word, so after the loop that is what remains. For the second case the text
    // "C:\\" must come back as C:\.
    WideChar word[2000];
    WideText last;
    while (NextCommandWord(&cursor, word, 2000)) last = word;
    EXPECT_EQ(last, WideText(paths.workingFolder));
  }
}

// Looks for "state=done" as written, with or without a line feed after it. An earlier
// "state=failed" doesn't outweigh it. A "done=" count is not enough, and neither is a value with a
// space before it.
TEST(SetupModes, ReadsDoneInTheStatusText) {
  EXPECT_TRUE(HdStatusSaysDone("state=done\nnote=\npid=12\n"));
  EXPECT_TRUE(HdStatusSaysDone("done=5\ntotal=5\nstate=done\n"));
  EXPECT_TRUE(HdStatusSaysDone("state=failed\nstate=done"));
  EXPECT_FALSE(HdStatusSaysDone("state=working\ndone=10\n"));
  EXPECT_FALSE(HdStatusSaysDone("state= done\n"));
  EXPECT_FALSE(HdStatusSaysDone(""));
}

// Follows the removal's restart through its parts: the path of the copy, its arguments, the whole
// line, and then the line read back by the option parser as the copy would do it.
TEST(SetupModes, BuildsTheUninstallRelaunch) {
  // The limits count characters without the terminator, hence the extra place in these buffers and
  // in the sizes passed.
  WideChar path[kUninstallCopyChars + 1];
  BuildUninstallCopyPath(W(u"C:\\users\\me\\Temp\\").c_str(), path, kUninstallCopyChars + 1);
  EXPECT_EQ(U(path), "C:\\users\\me\\Temp\\KerbwickUninstall.exe");
  WideChar arguments[kDetachedCommandLineChars + 1];
  BuildUninstallArguments(W(u"C:\\").c_str(), arguments, kDetachedCommandLineChars + 1);
  EXPECT_EQ(U(arguments), "--uninstall-from \"C:\\\\\"");
  WideChar line[kDetachedCommandLineChars + 1];
  BuildDetachedCommandLine(path, arguments, line, kDetachedCommandLineChars + 1);
  EXPECT_EQ(U(line), "\"C:\\users\\me\\Temp\\KerbwickUninstall.exe\" --uninstall-from \"C:\\\\\"");
  // Without arguments the line is just the quoted program, with no space after it.
  BuildDetachedCommandLine(W(u"C:\\Games\\Kerbwick.exe").c_str(), nullptr, line, kDetachedCommandLineChars + 1);
  EXPECT_EQ(U(line), "\"C:\\Games\\Kerbwick.exe\"");

  // The copy reads the folder back as it was.
  SetupOptions options;
  // A drive root is the hard case, since its backslash stands right before the closing quote. The
  // line carries --uninstall-from but not --uninstall, so the mode is the window and the copy does
  // not relaunch itself again.
  BuildUninstallArguments(W(u"R:\\").c_str(), arguments, kDetachedCommandLineChars + 1);
  BuildDetachedCommandLine(path, arguments, line, kDetachedCommandLineChars + 1);
  ReadSetupOptions(line, &options);
  EXPECT_EQ(U(options.removalFolder), "R:\\");
  EXPECT_EQ(ChooseSetupMode(options), kModeWindow);

  // The line stops at its limit.
  WideText longProgram(3000, 'p');
  // The program name alone is longer than the buffer. The line must fill exactly its limit, with
  // the last place left for the terminator.
  BuildDetachedCommandLine(longProgram.c_str(), arguments, line, kDetachedCommandLineChars + 1);
  EXPECT_EQ(WideLength(line), kDetachedCommandLineChars);
}

// The scale is 1.3 at 96 DPI and grows in proportion: 120 / 96 * 1.3 = 1.625. Lower values, 0
// included, stay at 1.3, and the top is 3.9, reached at 288, so 384 does not give 5.2.
TEST(SetupModes, ScalesTheUiByTheWindowsDpi) {
  struct Case {
    unsigned dpi;
    float scale;
  };
  const Case cases[] = {
      {96, 1.3f}, {72, 1.3f}, {0, 1.3f}, {120, 1.625f}, {144, 1.95f}, {192, 2.6f}, {288, 3.9f}, {384, 3.9f}};
  for (const Case& c : cases) EXPECT_NEAR(UiScaleForDpi(c.dpi), c.scale, 1e-5f) << c.dpi;
}

// The text mixes characters of one, two, three and four UTF-8 bytes, 15 in total, so buffer sizes
// can be chosen that end inside a character.
TEST(SetupStrings, ConvertsBetweenUtf16AndUtf8WithinTheBuffer) {
  WideText text = W(u"K\u00e4fer \u65e5 \U0001F697");
  char utf8[64];
  WideToUtf8(utf8, sizeof(utf8), text.c_str());
  // The literal is split after \xa4 because the "f" that follows is a hex digit and would be read
  // as part of the escape.
  EXPECT_EQ(std::string(utf8),
            "K\xc3\xa4"
            "fer \xe6\x97\xa5 \xf0\x9f\x9a\x97");
  // A character that does not fit whole is left out.
  WideToUtf8(utf8, 3, text.c_str());
  EXPECT_EQ(std::string(utf8), "K");
  // Nine bytes are usable. The first seven hold the text up to the space, and the next character
  // needs three, one more than is left.
  WideToUtf8(utf8, 10, text.c_str());
  EXPECT_EQ(std::string(utf8),
            "K\xc3\xa4"
            "fer ");
  // One byte more than before gives ten usable bytes, exactly enough for the three-byte character.
  WideToUtf8(utf8, 11, text.c_str());
  EXPECT_EQ(std::string(utf8),
            "K\xc3\xa4"
            "fer \xe6\x97\xa5");
  WideChar back[64];
  Utf8ToWide(back,
             64,
             "K\xc3\xa4"
             "fer \xe6\x97\xa5 \xf0\x9f\x9a\x97");
  EXPECT_EQ(WideText(back), text);
  // An unpaired surrogate and a broken sequence become U+FFFD.
  WideChar lone[] = {'a', 0xD800, 'b', 0};
  // 0xD800 is the first half of a pair, but "b" is not a second half. Just the lone unit is
  // replaced, and "b" is kept.
  WideToUtf8(utf8, sizeof(utf8), lone);
  EXPECT_EQ(std::string(utf8),
            "a\xef\xbf\xbd"
            "b");
  // \xc3 announces a second byte, but "(" can't be one. The replacement stands for the \xc3 alone,
  // so "(" is still read as its own character.
  Utf8ToWide(back, 64, "a\xc3(b");
  EXPECT_EQ(WideText(back), W(u"a\ufffd(b"));
  // Here the size counts units, terminator included. Three units hold the surrogate pair and the
  // terminator.
  Utf8ToWide(back, 3, "\xf0\x9f\x9a\x97");
  EXPECT_EQ(WideText(back), W(u"\U0001F697"));
  // Two units leave room for half of the pair, so nothing is written but the terminator.
  Utf8ToWide(back, 2, "\xf0\x9f\x9a\x97");
  EXPECT_EQ(WideText(back), WideText());
}
