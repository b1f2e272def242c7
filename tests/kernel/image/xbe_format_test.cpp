// The XBE header reader against files made here from the format's field offsets: what it takes from a
// good file under either key pair, and what it refuses before anything is mapped.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/image/xbe_format.h"

namespace {

// A small XBE: headers at the start (certificate at +0x200, section table at +0x400, names at +0x500),
// one code section whose raw bytes follow the headers.
struct XbeFile {
  // 0x1200 bytes are 0x1000 of headers and 0x200 of raw section data, so the one section ends
  // exactly at the end of the file.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(0x1200, 0);
  void Put32(size_t offset, uint32_t value) { memcpy(&bytes[offset], &value, 4); }

  // Addresses in the headers are file offsets plus the base 0x10000: the certificate at offset
  // 0x200 is written as 0x10200. A new field that holds an address needs the same addition.
  XbeFile(bool debugKeys = false) {
    memcpy(bytes.data(), "XBEH", 4);
    Put32(0x104, 0x10000);
    Put32(0x108, 0x1000);   // header size
    Put32(0x10C, 0x20800);  // image size
    Put32(0x118, 0x10200);  // certificate
    Put32(0x11C, 1);
    Put32(0x120, 0x10400);  // section headers
    Put32(0x12C, 0x10600);  // TLS directory
    // The entry point and the thunk address are stored XORed with a key, and XOR with the same key
    // gives 0x11234 and 0x12000 back. Both fields must use keys of the same pair.
    Put32(0x128, 0x11234 ^ (debugKeys ? 0x94859D4Bu : 0xA8FC57ABu));
    Put32(0x158, 0x12000 ^ (debugKeys ? 0xEFB1F152u : 0x5B6D40B6u));
    Put32(0x208, 0x4B570021);
    SetTitle(u"Kerbwick");
    Put32(0x400 + 0, 6);         // flags
    Put32(0x400 + 4, 0x11000);   // virtual address
    Put32(0x400 + 8, 0x2000);    // virtual size
    Put32(0x400 + 12, 0x1000);   // raw offset
    Put32(0x400 + 16, 0x200);    // raw size
    Put32(0x400 + 20, 0x10500);  // name
    memcpy(&bytes[0x500], ".text", 6);
  }
  // The field holds 40 UTF-16 units, 80 bytes. It is cleared first so that a shorter title leaves
  // nothing of the one before; a title of 40 or more fills it with no terminator.
  void SetTitle(const std::u16string& title) {
    memset(&bytes[0x20C], 0, 80);
    for (size_t i = 0; i < title.size() && i < 40; i++) memcpy(&bytes[0x20C + 2 * i], &title[i], 2);
  }
  XbeHeaderResult Read(XbeHeader* header) const { return ReadXbeHeader(bytes.data(), (uint32_t)bytes.size(), header); }
};

}  // namespace

TEST(XbeFormat, ReadsTheHeaderUnderEitherKeyPair) {
  for (bool debugKeys : {false, true}) {
    SCOPED_TRACE(debugKeys ? "debug" : "retail");
    XbeFile file(debugKeys);
    XbeHeader header;
    ASSERT_EQ(file.Read(&header), kXbeHeaderOk);
    EXPECT_EQ(header.debugKeys, debugKeys ? 1u : 0u);
    EXPECT_EQ(header.entryPoint, 0x11234u);
    EXPECT_EQ(header.kernelThunks, 0x12000u);
    EXPECT_EQ(header.headerSize, 0x1000u);
    EXPECT_EQ(header.tlsDirectory, 0x10600u);
    EXPECT_EQ(header.titleId, 0x4B570021u);
    EXPECT_STREQ(header.titleName, "Kerbwick");
    // The image size 0x20800 is rounded up to whole 4 KB pages, which gives 0x21000.
    EXPECT_EQ(XbeMappedSize(header), 0x21000u);
    XbeSection section = ReadXbeSection(file.bytes.data(), header, 0);
    EXPECT_EQ(section.virtualAddress, 0x11000u);
    EXPECT_EQ(section.rawSize, 0x200u);
    EXPECT_TRUE(XbeSectionFits(section, XbeMappedSize(header), (uint32_t)file.bytes.size()));
    char name[16];
    XbeNameAt(file.bytes.data(), header, section.nameAddress, name, sizeof(name));
    EXPECT_STREQ(name, ".text");
  }
}

TEST(XbeFormat, TitleNameIsTheLowBytesUpToFortyCharacters) {
  XbeFile file;
  XbeHeader header;
  file.SetTitle(u"A title that runs on for more than forty characters");
  ASSERT_EQ(file.Read(&header), kXbeHeaderOk);
  // These are exactly 40 characters. The field then has no terminator of its own, so the reader
  // must stop by count and end the string itself.
  EXPECT_STREQ(header.titleName, "A title that runs on for more than forty");
  file.SetTitle(u"Caf\u00e9\u0141");  // é keeps its low byte; Ł has 0x41
  ASSERT_EQ(file.Read(&header), kXbeHeaderOk);
  // The literal is in two pieces because a hex escape takes in all hex digits that follow: in one
  // piece the A would become part of the escape.
  EXPECT_STREQ(header.titleName,
               "Caf\xe9"
               "A");
}

TEST(XbeFormat, RefusesWhatCannotBeMapped) {
  // The wrapping count is chosen for its product: 0x04924925 sections of 56 bytes make
  // 0x100000018, which is 24 in 32 bits and would pass for a tiny table. The plain oversized
  // count, 0x100, needs 0x3800 bytes where the headers have 0x1000.
  struct Case {
    const char* what;
    void (*breakIt)(XbeFile*);
    XbeHeaderResult expected;
  } cases[] = {
      {"under 512 bytes", [](XbeFile* f) { f->bytes.resize(511); }, kXbeNotAnXbe},
      {"wrong magic", [](XbeFile* f) { f->bytes[0] = 'x'; }, kXbeNotAnXbe},
      {"another base", [](XbeFile* f) { f->Put32(0x104, 0x20000); }, kXbeUnexpectedBase},
      {"headers longer than the file", [](XbeFile* f) { f->Put32(0x108, 0x1201); }, kXbeNotAnXbe},
      {"headers exactly as long as the file", [](XbeFile* f) { f->Put32(0x108, 0x1200); }, kXbeHeaderOk},
      {"headers shorter than the image header", [](XbeFile* f) { f->Put32(0x108, 0x177); }, kXbeNotAnXbe},
      {"headers longer than the image",
       [](XbeFile* f) {
         // Headers of 0x1100 bytes still fit the file of 0x1200, and the thunk table and entry
         // point are moved below 0x10800, inside the small image. That leaves the header size
         // against the image size as the reason to refuse.
         f->Put32(0x108, 0x1100);
         f->Put32(0x10C, 0x800);
         f->Put32(0x158, 0x10100 ^ 0x5B6D40B6u);
         f->Put32(0x128, 0x10010 ^ 0xA8FC57ABu);
       },
       kXbeNotAnXbe},
      {"thunk table outside the image under both keys",
       [](XbeFile* f) { f->Put32(0x158, 0x40000 ^ 0x5B6D40B6u); },
       kXbeNotAnXbe},
      {"entry point outside the image", [](XbeFile* f) { f->Put32(0x128, 0x40000 ^ 0xA8FC57ABu); }, kXbeNotAnXbe},
      {"certificate outside the headers", [](XbeFile* f) { f->Put32(0x118, 0x10FC0); }, kXbeNotAnXbe},
      {"section table outside the headers", [](XbeFile* f) { f->Put32(0x11C, 0x100); }, kXbeNotAnXbe},
      {"section table below the base", [](XbeFile* f) { f->Put32(0x120, 0x400); }, kXbeNotAnXbe},
      {"section count that wraps", [](XbeFile* f) { f->Put32(0x11C, 0x04924925); }, kXbeNotAnXbe},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh file for each case, so one case's damage does not carry over into the next.
    XbeFile file;
    c.breakIt(&file);
    XbeHeader header;
    EXPECT_EQ(file.Read(&header), c.expected);
    // The base is filled in even though the file is refused, so a caller can name it in its
    // message.
    if (c.expected == kXbeUnexpectedBase) EXPECT_EQ(header.base, 0x20000u);
  }
  // A huge image is the mapper's to refuse, not the reader's.
  XbeFile huge;
  huge.Put32(0x10C, 0x7FFFFFFF);
  XbeHeader header;
  ASSERT_EQ(huge.Read(&header), kXbeHeaderOk);
  EXPECT_EQ(XbeMappedSize(header), 0x80000000u);
  huge.Put32(0x10C, 0xFFFFFFFF);
  ASSERT_EQ(huge.Read(&header), kXbeHeaderOk);
  // Rounding 0xFFFFFFFF up to a page would wrap to 0 in 32 bits and look like an empty image. The
  // result must stay above 0x301000, so that a limit of that size still refuses it.
  EXPECT_GT(XbeMappedSize(header), 0x301000u);
}

TEST(XbeFormat, SectionsMustFitTheImageAndTheFile) {
  struct Case {
    const char* what;
    XbeSection section;
    bool fits;
  } cases[] = {
      {"inside", {0, 0x11000, 0x1000, 0x1000, 0x200, 0}, true},
      {"reaching the image's end", {0, 0x20000, 0x1000, 0x1000, 0x200, 0}, true},
      {"below the base", {0, 0xF000, 0x1000, 0x1000, 0x200, 0}, false},
      {"past the image's end", {0, 0x20001, 0x1000, 0x1000, 0x200, 0}, false},
      {"a size that wraps", {0, 0x11000, 0xFFFFF000, 0x1000, 0x200, 0}, false},
      {"raw bytes past the file", {0, 0x11000, 0x1000, 0x1000, 0x201, 0}, false},
      {"a raw offset that wraps", {0, 0x11000, 0x1000, 0xFFFFFF00, 0x200, 0}, false},
  };
  // The image spans 0x10000 to 0x21000 and the file has 0x1200 bytes. Ends that touch these limits
  // are allowed. In 32 bits 0x11000 + 0xFFFFF000 wraps to 0x10000 and 0xFFFFFF00 + 0x200 to 0x100,
  // so a check on the plain sum would accept both.
  for (const Case& c : cases) EXPECT_EQ(XbeSectionFits(c.section, 0x11000, 0x1200), c.fits) << c.what;
}

TEST(XbeFormat, NamesOutsideTheHeadersReadAsQuestionMark) {
  XbeFile file;
  XbeHeader header;
  ASSERT_EQ(file.Read(&header), kXbeHeaderOk);
  memset(&file.bytes[0xFF0], 'x', 0x10);  // runs into the end of the headers without a terminator
  char name[16];
  // Two addresses below the base, the first one past the headers, and one inside them whose text
  // reaches the end of the headers unterminated.
  for (uint32_t address : {0x0u, 0xFFFFu, 0x11000u, 0x10FF0u}) {
    XbeNameAt(file.bytes.data(), header, address, name, sizeof(name));
    EXPECT_STREQ(name, "?") << std::hex << address;
  }
  XbeNameAt(file.bytes.data(), header, 0x10500, name, 4);
  // A buffer of four holds three characters and the terminator, so a long name is cut and not
  // refused.
  EXPECT_STREQ(name, ".te");
}
