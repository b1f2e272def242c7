// The download rules natively: SHA-256 against Python's hashlib on the same bytes, the wheel's file,
// address and digest found in index-shaped metadata that make_python_fixtures.py writes (json with
// sorted keys, as the index does), addresses, and the ._pth line.
#include "python/download_rules.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "python/sha256.h"
#include "scratch_folders.h"

namespace {

// A file that can't be opened yields an empty string and no error, so the tests that depend on a
// fixture assert that its text is not empty before they look into it. Binary mode keeps \r\n as it
// stands, which the ._pth texts are compared on.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Gives two lowercase digits a byte, with the leading zero kept (10 becomes "0a"), which is the
// form of Python's hexdigest(), so digests can be compared as strings.
std::string Hex(const uint8_t* bytes, size_t count) {
  std::string text;
  char pair[3];
  for (size_t i = 0; i < count; i++) {
    snprintf(pair, sizeof(pair), "%02x", bytes[i]);
    text += pair;
  }
  return text;
}

// The script runs at the first call only; the static folder name is the mark that it has run. If
// it fails, the failure goes to the test that called first and the name stays set, so later calls
// don't try again and their reads find empty texts.
const std::string& Fixtures() {
  static std::string folder;
  if (folder.empty()) {
    folder = ScratchFolderForProgram("python-fixtures");
    std::string command = "python3 '" KWS_PYTHON_FIXTURE_SCRIPT "' '" + folder + "'";
    if (system(command.c_str()) != 0) ADD_FAILURE() << "the fixtures could not be made: " << command;
  }
  return folder;
}

TEST(Sha256, MatchesHashlibAtEveryBlockEdgeAndInPieces) {
  std::string folder = ScratchFolder("sha256");
  // A fixed seed gives the same bytes and the same piece sizes on each run, so a failing size can
  // be repeated.
  std::mt19937 random(7);
  // SHA-256 works on blocks of 64 bytes and ends the message with one marker byte and eight length
  // bytes. 55 bytes is therefore the most that fits one block with its ending (55 + 9 = 64), and
  // 56 needs a second; 119 and 120 are the same edge one block later.
  const size_t sizes[] = {0, 1, 3, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 70001};
  for (size_t size : sizes) {
    std::vector<uint8_t> data(size);
    for (uint8_t& byte : data) byte = (uint8_t)random();
    std::string path = folder + "/data-" + std::to_string(size);
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // Python opens the file.
    std::ofstream(path, std::ios::binary).write((const char*)data.data(), (std::streamsize)size);
    std::string command =
        "python3 -c \"import hashlib,sys;print(hashlib.sha256(open(sys.argv[1],'rb').read())"
        ".hexdigest(),end='')\" '" +
        path + "' > '" + path + ".hex'";
    ASSERT_EQ(system(command.c_str()), 0);
    std::string expected = ReadFile(path + ".hex");

    // Whole, and in pieces of random sizes.
    Sha256 hash;
    Sha256Begin(&hash);
    // With size 0 the loop adds nothing, and the digest is that of the empty message. Pieces of 1
    // to 100 bytes start and end inside blocks as well as on their edges.
    for (size_t at = 0; at < size;) {
      size_t piece = 1 + random() % 100;
      // Keeps the last piece inside the data: with 950 of 1000 bytes added and a piece of 80
      // drawn, 50 are added.
      if (piece > size - at) piece = size - at;
      Sha256Add(&hash, data.data() + at, piece);
      at += piece;
    }
    uint8_t digest[kSha256Bytes];
    Sha256End(&hash, digest);
    EXPECT_EQ(Hex(digest, kSha256Bytes), expected) << size << " bytes in pieces";

    uint8_t parsed[kSha256Bytes];
    ASSERT_TRUE(ParseHexDigest(expected.c_str(), expected.size(), parsed));
    EXPECT_TRUE(VerifyDownload(data.data(), size, parsed)) << size;
    // One flipped bit must be enough to refuse the data. The byte it falls in moves with the size
    // (0 for 64, 8 for 1000, 31 for 63), so a comparison that left out the first or the last byte
    // would show.
    parsed[size % kSha256Bytes] ^= 0x10;
    EXPECT_FALSE(VerifyDownload(data.data(), size, parsed)) << size;
  }
}

TEST(Sha256, HexDigestsOfOtherLengthsOrLettersAreRefused) {
  uint8_t digest[kSha256Bytes];
  std::string good(64, 'A');
  EXPECT_TRUE(ParseHexDigest(good.c_str(), good.size(), digest));
  EXPECT_EQ(digest[0], 0xaa);
  // The text still has its 64th digit in memory; the length passed in is what decides.
  EXPECT_FALSE(ParseHexDigest(good.c_str(), 63, digest));
  std::string bad = good;
  // The wrong letter stands in the middle, after 40 good digits, so every digit has to be looked
  // at, not just the first ones.
  bad[40] = 'g';
  EXPECT_FALSE(ParseHexDigest(bad.c_str(), bad.size(), digest));
}

TEST(HttpsAddresses, OnlyHttpsSplitsIntoHostAndPath) {
  struct Case {
    const char* url;
    bool ok;
    const char* host;
    const char* path;
  };
  const Case cases[] = {
      {"https://localhost/ftp/python/x.zip", true, "localhost", "/ftp/python/x.zip"},
      {"https://pypi.example", true, "pypi.example", "/"},
      {"https://h/", true, "h", "/"},
      {"http://localhost/ftp/python/x.zip", false, "", ""},  // read as https it would name "ocalhost"
      {"hxxps://localhost/a", false, "", ""},
      {"ftp://localhost/a", false, "", ""},
      {"https:///path", false, "", ""},
      {"HTTPS://localhost/a", false, "", ""},
  };
  for (const Case& c : cases) {
    // The limits count characters without the ending NUL, hence one more in each buffer.
    char host[kUrlHostChars + 1] = "", path[kUrlPathChars + 1] = "";
    ASSERT_EQ(SplitHttpsUrl(c.url, host, path), c.ok) << c.url;
    if (!c.ok) continue;
    EXPECT_STREQ(host, c.host) << c.url;
    EXPECT_STREQ(path, c.path) << c.url;
  }
  // A host of exactly kUrlHostChars letters passes, and one letter more is refused, not cut short.
  std::string longHost = "https://" + std::string(kUrlHostChars, 'a');
  char host[kUrlHostChars + 1], path[kUrlPathChars + 1];
  EXPECT_TRUE(SplitHttpsUrl((longHost + "/p").c_str(), host, path));
  EXPECT_FALSE(SplitHttpsUrl((longHost + "a/p").c_str(), host, path));
  // The path's limit includes its leading slash, so kUrlPathChars - 1 letters fill it exactly and
  // one more goes over.
  EXPECT_TRUE(SplitHttpsUrl(("https://h/" + std::string(kUrlPathChars - 1, 'p')).c_str(), host, path));
  EXPECT_FALSE(SplitHttpsUrl(("https://h/" + std::string(kUrlPathChars, 'p')).c_str(), host, path));
}

TEST(WheelMetadata, TheMatchingFileItsAddressAndItsOwnDigest) {
  struct Library {
    const char* name;
    const char* version;
  };
  const Library libraries[] = {{"numpy", "2.1.3"}, {"pillow", "11.3.0"}, {"scipy", "1.14.1"}};
  for (const Library& library : libraries) {
    std::string wheel = std::string(library.name) + "-" + library.version + "-cp312-cp312-win_amd64.whl";
    std::string text = ReadFile(Fixtures() + "/pypi/" + library.name + "/" + library.version + "/json");
    ASSERT_FALSE(text.empty());
    WheelChoice choice;
    ASSERT_TRUE(FindWheelInMetadata(text.c_str(), text.size(), &choice)) << library.name;
    EXPECT_EQ(std::string(choice.url), "https://localhost/packages/" + wheel);
    // The file's digest, which the index lists before the file's name; the one after is the next file's.
    EXPECT_EQ(Hex(choice.sha256, kSha256Bytes), ReadFile(Fixtures() + "/variants/" + library.name + ".sha256"));

    for (const char* variant : {"-http.json", "-nomatch.json"}) {
      std::string other = ReadFile(Fixtures() + "/variants/" + library.name + variant);
      ASSERT_FALSE(other.empty());
      EXPECT_FALSE(FindWheelInMetadata(other.c_str(), other.size(), &choice)) << library.name << variant;
    }
    // Every cut of the text before the matching file's address finds nothing.
    size_t address = text.find("\"url\": \"https://localhost/packages/" + wheel);
    ASSERT_NE(address, std::string::npos);
    // The last cuts end inside the address: its key, quotes and folder take 35 characters, so a
    // cut at 39 keeps only four letters of the wheel's name. Such an address without its closing
    // quote must count as not found. The start needs the name to stand at least 400 bytes into the
    // text, as the offset is unsigned.
    for (size_t cut = text.find(wheel) - 400; cut < address + 40; cut += 7) {
      EXPECT_FALSE(FindWheelInMetadata(text.c_str(), cut, &choice)) << library.name << " cut at " << cut;
    }
  }
}

TEST(WheelMetadata, HandWrittenShapes) {
  // A well-formed digest, so the cases that use it are refused for where it stands and not for its
  // form.
  std::string hex(64, 'b');
  std::string name = "numpy-2.1.3-cp312-cp312-win_amd64.whl";
  struct Case {
    std::string text;
    bool found;
    const char* url;
  };
  const Case cases[] = {
      // A file without digests of its own does not borrow the previous file's.
      {"{\"digests\":{\"sha256\":\"" + hex +
           "\"},\"filename\":\"a.tar.gz\",\"url\":\"https://x/a\"},"
           "{\"filename\":\"" +
           name + "\",\"url\":\"https://x/n\"}",
       false,
       ""},
      // Nor the next one's.
      {"{\"filename\":\"" + name + "\",\"url\":\"https://x/n\"},{\"digests\":{\"sha256\":\"" + hex +
           "\"},\"filename\":\"b.tar.gz\"}",
       false,
       ""},
      // No address before the next file's name.
      {"{\"digests\":{\"sha256\":\"" + hex + "\"},\"filename\":\"" + name +
           "\"},{\"filename\":\"c\",\"url\":"
           "\"https://x/c\"}",
       false,
       ""},
      // Blanks around the colon, an escaped slash in the address.
      {"{\"digests\" : {\"sha256\" : \"" + hex + "\"}, \"filename\" : \"" + name +
           "\", \"url\" : \"https:\\/\\/x\\/n\"}",
       true,
       "https://x/n"},
      // A short digest.
      {"{\"digests\":{\"sha256\":\"abc\"},\"filename\":\"" + name + "\",\"url\":\"https://x/n\"}", false, ""},
  };
  for (const Case& c : cases) {
    WheelChoice choice;
    ASSERT_EQ(FindWheelInMetadata(c.text.c_str(), c.text.size(), &choice), c.found) << c.text;
    if (c.found) EXPECT_STREQ(choice.url, c.url);
  }
}

TEST(PthFile, TheLibrariesLineIsAddedOnce) {
  struct Case {
    const char* variant;
    bool changes;
    const char* expected;  // the text after it
  };
  // The added line ends in \r\n whatever the file uses, and the lines before it keep their own
  // endings. A last line without an end gets one first, or the folder's name would be joined to
  // it.
  const Case cases[] = {
      {"crlf",
       true,
       "python312.zip\r\n.\r\n\r\n# Uncomment to run site.main() automatically\r\n#import site\r\nLib\\site-packages\r\n"},
      {"lf",
       true,
       "python312.zip\n.\n\n# Uncomment to run site.main() automatically\n#import site\nLib\\site-packages\r\n"},
      {"no-end", true, "python312.zip\r\n.\r\nLib\\site-packages\r\n"},
      {"amended", false, nullptr},
  };
  for (const Case& c : cases) {
    std::string text = ReadFile(Fixtures() + "/variants/pth/" + c.variant);
    ASSERT_FALSE(text.empty()) << c.variant;
    // The 64 bytes above the reading limit are room for the added line.
    char out[kPthReadBytes + 64];
    size_t length = 0;
    ASSERT_EQ(AmendPthText(text.c_str(), text.size(), out, sizeof(out), &length), c.changes) << c.variant;
    // An unchanged text has no expected output to compare; its pointer is null.
    if (!c.changes) continue;
    EXPECT_EQ(std::string(out, length), c.expected) << c.variant;
    // Amended once: the second reading leaves it.
    EXPECT_FALSE(AmendPthText(out, length, out, sizeof(out), &length)) << c.variant;
  }
}

}  // namespace
