// The removal's rules without the system: the list lines it may delete and where, and the roots it
// never sweeps.
#include <gtest/gtest.h>

#include <string>

#include "uninstall_rules.h"

namespace {

// Runs one list line through RemovalListTarget and gives back the path it built, or a marker text
// when the call returned false. The line goes in as pointer and size, so a NUL inside it reaches
// the rules instead of ending the line. The buffer starts full of '#', so a path written without
// its terminator would show them in the comparison.
std::u16string Target(const std::u16string& folder, const std::string& line, size_t capacity = 1100) {
  std::u16string target(capacity, u'#');
  if (!RemovalListTarget(
          (const WideChar*)folder.c_str(), line.data(), line.size(), (WideChar*)target.data(), capacity)) {
    return u"(passed over)";
  }
  return target.substr(0, target.find(u'\0'));
}

}  // namespace

TEST(UninstallRules, ListLinesDeleteOnlyInsideTheFolderAndWhole) {
  const std::u16string folder = u"C:\\Games\\Kerbwick";
  struct Case {
    std::string line;
    std::u16string expected;
  };
  // 2 + 598 makes 600 characters, the longest line expected to pass. One more is passed over
  // although its path, 17 + 1 + 601 units, would fit the 1100 of the buffer, so the capacity is
  // not what refuses it.
  const std::string name600 = "a/" + std::string(598, 'b');
  const Case cases[] = {
      {"Kerbwick.exe", u"C:\\Games\\Kerbwick\\Kerbwick.exe"},
      {"setup/tools/x.py", u"C:\\Games\\Kerbwick\\setup\\tools\\x.py"},
      {"Game Data/\xc3\xa9t\xc3\xa9.txt", u"C:\\Games\\Kerbwick\\Game Data\\\u00e9t\u00e9.txt"},
      {"../s.txt", u"(passed over)"},
      {"..\\s.txt", u"(passed over)"},
      {"a/../../s.txt", u"(passed over)"},
      {"C:/s.txt", u"(passed over)"},
      {"/s", u"(passed over)"},
      {"\\s", u"(passed over)"},
      {"NUL", u"(passed over)"},
      {"setup/con.txt", u"(passed over)"},
      {"x:y", u"(passed over)"},
      {std::string("a\0b", 3), u"(passed over)"},
      {"\xff\xfe", u"(passed over)"},
      {name600, u"C:\\Games\\Kerbwick\\a\\" + std::u16string(598, u'b')},
      {name600 + "c", u"(passed over)"},
      {std::string(700, 'n'), u"(passed over)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Target(folder, c.line), c.expected) << c.line;
  // A path that does not fit its buffer is passed over too, never cut.
  EXPECT_EQ(Target(folder, "Kerbwick.exe", 31), u"C:\\Games\\Kerbwick\\Kerbwick.exe");
  // The path takes 17 + 1 + 12 = 30 units and its terminator a 31st, so 30 is one too few.
  EXPECT_EQ(Target(folder, "Kerbwick.exe", 30), u"(passed over)");
  // In a drive's root no second backslash.
  EXPECT_EQ(Target(u"U:\\", "Kerbwick.exe"), u"U:\\Kerbwick.exe");
}

TEST(UninstallRules, DriveAndShareRootsAreKnown) {
  struct Case {
    std::u16string folder;
    bool root;
  };
  const Case cases[] = {
      {u"C:", true},
      {u"C:\\", true},
      {u"C:/", true},
      {u"C:\\\\", true},
      {u"C:\\Games", false},
      {u"C:\\Games\\", false},
      {u"\\\\pc\\share", true},
      {u"\\\\pc\\share\\", true},
      {u"\\\\pc\\share\\Kerbwick", false},
      {u"C:Games", false},
  };
  for (const Case& c : cases) {
    // Narrowing unit by unit is enough for the message because the folders above are plain ASCII.
    EXPECT_EQ(IsFolderRoot((const WideChar*)c.folder.c_str()), c.root) << std::string(c.folder.begin(), c.folder.end());
  }
}
