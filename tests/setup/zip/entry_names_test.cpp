// Which entry names land in the install folder, and the target paths built from them.
#include "zip/entry_names.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

TEST(EntryNames, SkipsNamesThatLeaveTheFolderOrOpenADevice) {
  struct Case {
    const char* name;
    bool writable;
  } cases[] = {
      {"Kerbwick.exe", true},
      {"setup/kwsetup.py", true},
      {"setup/tools/", true},
      {".hidden", true},
      {"a.b.c", true},
      // Outside the folder.
      {"", false},
      {"/abs.txt", false},
      {"\\abs.txt", false},
      {"../escape.txt", false},
      {"setup/../../escape.txt", false},
      {"setup/..", false},
      {"a..b", false},  // ".." anywhere, as the unpacking of downloads has it too
      {"C:/x.txt", false},
      {"c:x.txt", false},
      // A stream of a file, or a drive further on.
      {"readme.txt:hidden", false},
      {"setup/D:/x", false},
      // Devices, in any case and with any extension, in the last part or a folder's.
      {"NUL", false},
      {"nul", false},
      {"aux.py", false},
      {"AUX.tar.gz", false},
      {"Con", false},
      {"prn.txt", false},
      {"COM1", false},
      {"com9.log", false},
      {"LPT1", false},
      {"lpt9.", false},
      {"NUL .txt", false},
      {"nul/x.txt", false},
      {"setup/con/x.py", false},
      {"setup/aux", false},
      {"CONIN$", false},
      {"conout$.txt", false},
      {"COM\xC2\xB9", false},
      {"lpt\xC2\xB3.txt", false},
      // Names that only begin like a device.
      {"nullable.txt", true},
      {"console.py", true},
      {"auxiliary/x", true},
      {"COM10", true},
      {"LPT", true},
      {"COMA", true},
      {"xnul", true},
      {"nul_.txt", true},
      {"COM\xC2\xB4", true},
      {"CONIN", true},
      {"clock$", true},
  };
  for (const Case& c : cases) EXPECT_EQ(EntryNameWritable(c.name), c.writable) << '"' << c.name << '"';
}

namespace {

std::u16string Target(const std::u16string& folder, const std::string& name, uint32_t stored, uint32_t capacity,
                      bool* built) {
  // An exact-size block, so that a write past the capacity is one past the block.
  std::vector<char16_t> target(capacity == 0 ? 1 : capacity, u'#');
  *built = EntryTargetPath(folder.c_str(), name.c_str(), stored, target.data(), capacity);
  if (!*built) return u"";
  return std::u16string(target.data());
}

}  // namespace

TEST(EntryNames, BuildsTargetsAsStored) {
  struct Case {
    std::u16string folder;
    std::string name;
    std::u16string target;
  } cases[] = {
      {u"C:\\Games\\Kerbwick", "Kerbwick.exe", u"C:\\Games\\Kerbwick\\Kerbwick.exe"},
      {u"C:\\Games\\Kerbwick", "setup/tools/run.py", u"C:\\Games\\Kerbwick\\setup\\tools\\run.py"},
      {u"C:\\Games\\Kerbwick", "setup/", u"C:\\Games\\Kerbwick\\setup\\"},
      {u"K:\\", "Kerbwick.exe", u"K:\\Kerbwick.exe"},
      {u"K:/", "a/b", u"K:/a\\b"},
      {u"C:\\x", "caf\xC3\xA9/\xE2\x82\xAC.txt", u"C:\\x\\caf\u00E9\\\u20AC.txt"},
      {u"C:\\x", "\xF0\x9F\x9A\x97.png", u"C:\\x\\\U0001F697.png"},
  };
  for (const Case& c : cases) {
    bool built = false;
    std::u16string target = Target(c.folder, c.name, (uint32_t)c.name.size(), kEntryPathLongest + 1, &built);
    EXPECT_TRUE(built) << c.name;
    EXPECT_TRUE(target == c.target) << c.name;
  }
}

// A name or path that does not fit is refused whole, never cut and written under another name.
TEST(EntryNames, RefusesNamesAndPathsThatDoNotFit) {
  std::u16string folder = u"C:\\Games";  // 8 units, 9 with the separator
  std::string euro = "\xE2\x82\xAC";     // one unit
  std::string car = "\xF0\x9F\x9A\x97";  // two units
  std::string fits = std::string(kEntryNameLongest, 'n');
  struct Case {
    const char* what;
    std::u16string folder;
    std::string name;
    int64_t stored;  // -1: the name's own length
    uint32_t capacity;
    bool built;
  } cases[] = {
      {"600 units", folder, fits, -1, kEntryPathLongest + 1, true},
      {"601 units", folder, fits + "n", -1, kEntryPathLongest + 1, false},
      {"300 pairs",
       folder,
       [&] {
         std::string s;
         for (int i = 0; i < 300; i++) s += car;
         return s;
       }(),
       -1,
       kEntryPathLongest + 1,
       true},
      {"300 pairs and one",
       folder,
       [&] {
         std::string s;
         for (int i = 0; i < 300; i++) s += car;
         return s + euro;
       }(),
       -1,
       kEntryPathLongest + 1,
       false},
      {"path of 1099", std::u16string(1099 - 1 - 500, u'f'), std::string(500, 'n'), -1, kEntryPathLongest + 1, true},
      {"path of 1100", std::u16string(1100 - 1 - 500, u'f'), std::string(500, 'n'), -1, kEntryPathLongest + 1, false},
      {"folder alone too long", std::u16string(1099, u'f'), "n", -1, kEntryPathLongest + 1, false},
      {"path of 1299 for downloads", std::u16string(1299 - 1 - 500, u'f'), std::string(500, 'n'), -1, 1300, true},
      {"path of 1300 for downloads", std::u16string(1300 - 1 - 500, u'f'), std::string(500, 'n'), -1, 1300, false},
      {"path beyond the capacity", folder, "abcdef", -1, 9 + 6, false},
      {"path at the capacity", folder, "abcdef", -1, 9 + 6 + 1, true},
      {"no capacity", folder, "a", -1, 0, false},
      {"cut when read", folder, std::string(519, 'n'), 700, kEntryPathLongest + 1, false},
      {"a NUL inside", folder, "evil.txt", 12, kEntryPathLongest + 1, false},
      {"overlong UTF-8", folder, "a\xC0\xAF", -1, kEntryPathLongest + 1, false},
      {"a surrogate in UTF-8", folder, "a\xED\xA0\x80", -1, kEntryPathLongest + 1, false},
      {"a lone continuation", folder, "a\x80", -1, kEntryPathLongest + 1, false},
      {"a sequence cut short", folder, "a\xE2\x82", -1, kEntryPathLongest + 1, false},
      {"beyond U+10FFFF", folder, "a\xF4\x90\x80\x80", -1, kEntryPathLongest + 1, false},
  };
  for (const Case& c : cases) {
    bool built = false;
    uint32_t stored = c.stored < 0 ? (uint32_t)c.name.size() : (uint32_t)c.stored;
    std::u16string target = Target(c.folder, c.name, stored, c.capacity, &built);
    EXPECT_EQ(built, c.built) << c.what;
    if (built) {
      // Whole: the folder, one separator and every unit of the name.
      size_t units = 0;
      for (unsigned char byte : c.name) units += (byte & 0xC0) != 0x80 ? (byte >= 0xF0 ? 2 : 1) : 0;
      EXPECT_EQ(target.size(), c.folder.size() + 1 + units) << c.what;
    }
  }
}
