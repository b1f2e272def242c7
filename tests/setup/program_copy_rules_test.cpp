// The program copy's portable rules: which file is an installer build (natively, on files zipfile
// writes at test time), the install folder from its text, the texts cut whole, the list's limit and
// the uninstall entry's values. The copy itself is tested under Wine (program_copy_test.cpp).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "installer_payload.h"
#include "program_copy.h"
#include "scratch_folders.h"

namespace {

typedef std::basic_string<WideChar> WideText;

WideText W(const char16_t* text) {
  WideText out;
  for (; *text != 0; text++) out.push_back((WideChar)*text);
  return out;
}

std::string U(const WideText& text) {
  std::vector<char> out(text.size() * 3 + 1);
  WideToUtf8(out.data(), out.size(), text.c_str());
  return out.data();
}

bool ValidUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char lead = (unsigned char)text[i];
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; k++) {
      if (((unsigned char)text[i + k] & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

#if !defined(_WIN32)
TEST(InstallerImage, OnlyASetupCarryingTheHostAtTheTopIsAnInstallerBuild) {
  std::string folder = ScratchFolder("installer-images");
  std::string command = "python3 '" KWS_INSTALLER_IMAGES_SCRIPT "' '" + folder + "'";
  ASSERT_EQ(system(command.c_str()), 0) << command;
  std::ifstream cases(folder + "/cases.txt");
  std::string line;
  int count = 0;
  while (std::getline(cases, line)) {
    std::istringstream fields(line);
    std::string name;
    int installer = 0;
    fields >> name >> installer;
    std::ifstream file(folder + "/" + name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << name;
    // Exactly as large as the file: the reader must not look past it.
    std::vector<uint8_t> image(bytes.begin(), bytes.end());
    EXPECT_EQ(IsInstallerImage(image.data(), image.size()), installer != 0) << name;
    count++;
  }
  EXPECT_GE(count, 10);
}
#endif

TEST(ProgramCopyRules, TheInstallFolderLosesItsTrailingSeparatorsButADriveKeepsItsRoot) {
  struct Case {
    const char* text;
    const char16_t* folder;
  };
  const Case cases[] = {
      {"C:\\Games\\The Quimbles Kerbwick", u"C:\\Games\\The Quimbles Kerbwick"},
      {"C:\\Games\\The Quimbles Kerbwick\\", u"C:\\Games\\The Quimbles Kerbwick"},
      {"D:\\Spiele\\Kerbwick \xC3\xA9t\xC3\xA9\\//\\", u"D:\\Spiele\\Kerbwick \u00e9t\u00e9"},
      {"C:\\", u"C:\\"},
      {"K:\\\\", u"K:\\"},
      {"K:/", u"K:/"},
      {"K:", u"K:"},
      {"\\\\server\\share\\", u"\\\\server\\share"},
      {"", u""},
  };
  for (const Case& c : cases) {
    WideChar folder[kInstallFolderChars + 1];
    InstallFolderFromText(c.text, folder, kInstallFolderChars + 1);
    EXPECT_EQ(WideText(folder), W(c.folder)) << c.text;
  }
}

// Both error texts and the step title are cut before a character that does not fit whole.
TEST(ProgramCopyRules, TextsAreCutWholeAtTheirLimits) {
  std::string message = kWriteFailedText;
  for (size_t nameBytes : {0u, 10u, 498u, 499u, 500u, 501u, 519u}) {
    // Two-byte characters, one odd byte first, so that the limit falls inside one in half the cases.
    std::string name = nameBytes % 2 == 1 ? "x" : "";
    while (name.size() + 2 <= nameBytes) name += "\xC3\xA9";
    char text[kCopyErrorBytes + 1];
    CopyErrorText(text, sizeof(text), kWriteFailedText, name.c_str());
    std::string whole = message + name;
    std::string got = text;
    EXPECT_LE(got.size(), 599u) << nameBytes;
    EXPECT_TRUE(ValidUtf8(got)) << nameBytes;
    EXPECT_EQ(whole.compare(0, got.size(), got), 0) << nameBytes;
    // Nothing left out that would have fitted.
    if (whole.size() <= 599) EXPECT_EQ(got, whole) << nameBytes;
    EXPECT_GE(got.size(), std::min<size_t>(whole.size(), 598)) << nameBytes;
  }
  std::string title(300, 'a');
  title.replace(254, 2, "\xC3\xA9");
  char cut[kCopyTitleBytes + 1];
  CutText(cut, sizeof(cut), title.c_str(), kCopyTitleBytes);
  EXPECT_EQ(std::string(cut), title.substr(0, 254));
}

// 1 MiB - 1 of names: the name that reaches it exactly is kept, the next one is not, a shorter one still is.
TEST(ProgramCopyRules, TheListKeepsNamesUpToItsLimit) {
  std::vector<char> text(kInstalledListBytes + 1, 0);
  InstalledList list = {text.data(), 0};
  std::string name(1023, 'n');  // 1024 bytes a line
  for (int i = 0; i < 1023; i++) InstalledListAdd(&list, name.c_str());
  ASSERT_EQ(list.length, 1023u * 1024u);
  std::string last(1024 - 2, 'l');  // fills the list to 1 MiB - 1 with its line feed
  InstalledListAdd(&list, last.c_str());
  EXPECT_EQ(list.length, kInstalledListBytes);
  InstalledListAdd(&list, "x");
  EXPECT_EQ(list.length, kInstalledListBytes);
  EXPECT_EQ(text[kInstalledListBytes - 1], '\n');
  EXPECT_EQ(text[kInstalledListBytes], 0);

  InstalledList small = {text.data(), 0};
  text[0] = 0;
  InstalledListAdd(&small, std::string(kInstalledListBytes - 3, 'a').c_str());
  InstalledListAdd(&small, "too long");
  EXPECT_EQ(small.length, kInstalledListBytes - 2);
  InstalledListAdd(&small, "b");
  EXPECT_EQ(small.length, kInstalledListBytes);
  EXPECT_EQ(std::string(text.data() + kInstalledListBytes - 2), "b\n");
}

TEST(ProgramCopyRules, ProgressCountsBytesInSixtyFourBits) {
  EXPECT_EQ(CopyFraction(0, 0), 1.0f);
  EXPECT_EQ(CopyFraction(0, 10), 0.0f);
  EXPECT_FLOAT_EQ(CopyFraction(1ull << 33, 1ull << 34), 0.5f);
  EXPECT_FLOAT_EQ(CopyFraction(0xFFFFFFFFull + 1, 0xFFFFFFFFull + 1), 1.0f);
}

TEST(ProgramCopyRules, TheUninstallEntryNamesTheFolderAndItsPrograms) {
  struct Case {
    const char16_t* folder;
    uint64_t total;
    const char* uninstall;
    const char* icon;
    uint32_t kib;
  };
  const Case cases[] = {
      {u"C:\\Games\\The Quimbles Kerbwick",
       5 * 1024 + 1023,
       "\"C:\\Games\\The Quimbles Kerbwick\\KerbwickSetup.exe\" --uninstall",
       "C:\\Games\\The Quimbles Kerbwick\\Kerbwick.exe",
       5},
      {u"K:\\", 1023, "\"K:\\KerbwickSetup.exe\" --uninstall", "K:\\Kerbwick.exe", 0},
      // Four TiB and more no longer fit the number: it stays at its largest.
      {u"D:\\K",
       0x40000000000ull * 1024,
       "\"D:\\K\\KerbwickSetup.exe\" --uninstall",
       "D:\\K\\Kerbwick.exe",
       0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    UninstallValue values[kUninstallValueCount];
    BuildUninstallValues(W(c.folder).c_str(), "1.0", c.total, values);
    const char* names[] = {"DisplayName",
                           "DisplayVersion",
                           "Publisher",
                           "InstallLocation",
                           "UninstallString",
                           "DisplayIcon",
                           "NoModify",
                           "NoRepair",
                           "EstimatedSize"};
    for (uint32_t i = 0; i < kUninstallValueCount; i++) {
      EXPECT_EQ(U(values[i].name), names[i]);
      EXPECT_EQ(values[i].isNumber, i >= 6) << names[i];
    }
    EXPECT_EQ(U(values[0].text), "The Quimbles Kerbwick (PC Edition)");
    EXPECT_EQ(U(values[1].text), "1.0");
    EXPECT_EQ(U(values[2].text), "Zephrane");
    EXPECT_EQ(U(values[3].text), U(W(c.folder)));
    EXPECT_EQ(U(values[4].text), c.uninstall);
    EXPECT_EQ(U(values[5].text), c.icon);
    EXPECT_EQ(values[6].number, 1u);
    EXPECT_EQ(values[7].number, 1u);
    EXPECT_EQ(values[8].number, c.kib);
  }
}
