// The file system's text rules: name patterns (checked against the C library's fnmatch natively),
// suffixes, the save metadata names and what a file's reads are for.
#include "kernel/files/file_system_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#if !defined(_WIN32)
#include <fnmatch.h>
#endif

TEST(WildcardMatch, MatchesRunsAndSingleCharactersIgnoringCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // A star may match nothing, and a dot is an ordinary character, so "*.*" rejects a name without
  // one. For "*GAME?.DAT" on "savegame1.dat" the star takes "save" and the question mark takes
  // "1". "*a*a*a" on "aaaa" checks that several stars can share one run.
  const Case cases[] = {
      {"*.SAV", "a.SAV", true},
      {"*.SAV", "c.sav", true},
      {"*.SAV", "b.txt", false},
      {"*", "", true},
      {"*", "anything.at.all", true},
      {"", "", true},
      {"", "x", false},
      {"?", "", false},
      {"?", "x", true},
      {"??.x", "ab.x", true},
      {"??.x", "a.x", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"*a*a*a", "aaaa", true},
      {"*.*", "noextension", false},
      {"SAVE*", "savegame.dat", true},
      {"*GAME?.DAT", "savegame1.dat", true},
      {"*game", "game.", false},
      {"**x", "abcx", true},
      {"x*", "x", true},
  };
  for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

#if !defined(_WIN32)
// Random patterns over a small alphabet, so that stars have to backtrack, against fnmatch without
// escapes and with case folded.
TEST(WildcardMatch, AgreesWithFnmatch) {
  // The fixed seed gives the same sequence on every run, so a failure can be repeated.
  std::mt19937 random(7);
  // The order matters: the name builder below relies on the three letters coming first and the
  // three special characters after them.
  const char alphabet[] = "aAb.*?";
  for (int i = 0; i < 20000; i++) {
    std::string pattern, name;
    for (int n = random() % 8; n > 0; n--) pattern += alphabet[random() % 6];
    // Picks a letter, then one time in four moves three places on, to '.', '*' or '?'.
    for (int n = random() % 10; n > 0; n--) name += alphabet[random() % 3 + (random() % 4 == 0 ? 3 : 0)];
    // Names are meant to be literal text, so those that drew a wildcard are dropped; fewer than
    // 20000 pairs get compared.
    if (name.find_first_of("*?") != std::string::npos) continue;
    // fnmatch returns 0 for a match. Without FNM_PERIOD a leading dot gets no special treatment.
    bool expected = fnmatch(pattern.c_str(), name.c_str(), FNM_NOESCAPE | FNM_CASEFOLD) == 0;
    ASSERT_EQ(WildcardMatch(pattern.c_str(), name.c_str()), expected) << pattern << " on " << name;
  }
}
#endif

TEST(FileSystemText, SuffixesAndSaveMetadataNames) {
  // The leading separator in the suffix demands a whole file name, which is why the bare "fe3.vpf"
  // fails two lines on: it is shorter than the suffix.
  EXPECT_TRUE(EndsWithNoCase("\\Device\\CdRom0\\Media\\FE3.VPF", "\\fe3.vpf"));
  EXPECT_TRUE(EndsWithNoCase("x", ""));
  EXPECT_FALSE(EndsWithNoCase("fe3.vpf", "\\fe3.vpf"));
  EXPECT_FALSE(EndsWithNoCase("", "a"));
  for (const char* name : {"TitleMeta.xbx", "titleimage.XBX", "SAVEIMAGE.xbx"}) EXPECT_TRUE(IsSaveMetaFileName(name));
  // The whole name has to match, so one extra character, as in "xbx2", is enough to refuse it.
  for (const char* name : {"SaveMeta.xbx", "TitleMeta.xbx2", "ABCD1234", ""}) EXPECT_FALSE(IsSaveMetaFileName(name));
  // The result points into the searched text and so keeps its case: "cDEF", not "cde".
  EXPECT_STREQ(FindNoCase("abcDEF", "cde"), "cDEF");
  EXPECT_EQ(FindNoCase("abc", "abcd"), nullptr);
}

TEST(ReadClassOfPath, TellsSoundStreamsAndMusicFromPlainFiles) {
  struct Case {
    const char* path;
    ReadClass expected;
  };
  // The sound folder has to be a complete path component, so "soundtrack" stays plain. Folders
  // below it then refine the class: Dialog and FEStream give stream, music gives music, and a file
  // directly in it gives sound.
  const Case cases[] = {
      {"\\Device\\CdRom0\\media\\fe3.vpf", kReadClassPlain},
      {"\\Device\\CdRom0\\Sound\\effects.vpf", kReadClassSound},
      {"\\Device\\CdRom0\\SOUND\\Dialog\\d1.wav", kReadClassStream},
      {"\\Device\\CdRom0\\sound\\FEStream\\menu.wav", kReadClassStream},
      {"\\Device\\CdRom0\\sound\\music\\music.vpf", kReadClassMusic},
      // A dialogue folder before the sound folder does not count.
      {"\\Device\\CdRom0\\dialog\\sound\\x.wav", kReadClassSound},
      {"\\Device\\CdRom0\\soundtrack\\x.wav", kReadClassPlain},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadClassOfPath(c.path), c.expected) << c.path;
}
