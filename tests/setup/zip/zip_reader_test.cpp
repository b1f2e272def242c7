// The ZIP reader against archives written by zipfile, Info-ZIP's zip and 7-Zip at test time, checked
// against what zipfile and `unzip -Z -v` read from the same files (make_zip_fixtures.py).
#include "zip/zip_reader.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_folders.h"
#include "zip/entry_names.h"
#include "zip_reader_fuzz_entry.h"

namespace {

struct Reference {
  std::string name;  // as stored
  int32_t method;
  uint32_t crc;
  uint64_t compressedSize;
  uint64_t uncompressedSize;
  uint64_t localHeader;
};

struct Fixture {
  std::string file;
  bool opens;
  std::vector<Reference> zipfile;
  std::vector<Reference> unzip;
  std::map<int, std::string> expect;  // index → code, or "crc-or-inflater"
};

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += (char)strtol(hex.substr(i, 2).c_str(), nullptr, 16);
  return bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

const std::string& FixtureFolder() {
  static std::string folder;
  if (folder.empty()) {
    folder = ScratchFolderForProgram("zip-fixtures");
    std::string command = "python3 '" KWS_ZIP_FIXTURE_SCRIPT "' '" + folder + "'";
    if (system(command.c_str()) != 0) ADD_FAILURE() << "the fixtures could not be made: " << command;
  }
  return folder;
}

const std::vector<Fixture>& Fixtures() {
  static std::vector<Fixture> fixtures;
  if (!fixtures.empty()) return fixtures;
  std::istringstream manifest(ReadFile(FixtureFolder() + "/manifest.txt"));
  std::string line;
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "fixture") {
      Fixture fixture;
      int opens = 0;
      fields >> fixture.file >> opens;
      fixture.opens = opens != 0;
      fixtures.push_back(fixture);
    } else if (kind == "zipfile" || kind == "unzip") {
      Reference reference;
      int index;
      std::string name;
      fields >> index >> name >> reference.method >> reference.crc >> reference.compressedSize >>
          reference.uncompressedSize >> reference.localHeader;
      reference.name = FromHex(name);
      (kind == "zipfile" ? fixtures.back().zipfile : fixtures.back().unzip).push_back(reference);
    } else if (kind == "expect") {
      int index;
      std::string code;
      fields >> index >> code;
      fixtures.back().expect[index] = code;
    }
  }
  return fixtures;
}

const Fixture& FixtureNamed(const std::string& file) {
  for (const Fixture& fixture : Fixtures()) {
    if (fixture.file == file) return fixture;
  }
  static Fixture none;
  ADD_FAILURE() << "no fixture " << file;
  return none;
}

std::string FixtureBytes(const std::string& file) { return ReadFile(FixtureFolder() + "/" + file); }

// The name as the reader must keep it: '\' as '/', at most 519 bytes.
std::string Kept(const std::string& stored) {
  std::string kept = stored.substr(0, kZipNameKept);
  for (char& c : kept) c = c == '\\' ? '/' : c;
  return kept;
}

std::vector<ZipEntry> Entries(const ZipArchive& archive) {
  std::vector<ZipEntry> entries;
  uint64_t cursor = 0;
  ZipEntry entry;
  while (ZipNextEntry(&archive, &cursor, &entry) && entries.size() < 100000) entries.push_back(entry);
  return entries;
}

void ExpectMatches(const ZipEntry& entry, const Reference& reference, const char* reader) {
  SCOPED_TRACE(std::string(reader) + " on " + reference.name.substr(0, 40));
  EXPECT_EQ(std::string(entry.name), Kept(reference.name));
  EXPECT_EQ(entry.storedNameLength, reference.name.size());
  if (reference.method >= 0) {
    EXPECT_EQ(entry.method, (uint32_t)reference.method);
  }
  EXPECT_EQ(entry.crc32, reference.crc);
  EXPECT_EQ(entry.compressedSize, reference.compressedSize);
  EXPECT_EQ(entry.uncompressedSize, reference.uncompressedSize);
  EXPECT_EQ(entry.localHeader, reference.localHeader);
  EXPECT_EQ(entry.directory, !reference.name.empty() && Kept(reference.name).back() == '/');
}

bool IsReaderCode(int32_t code) { return code >= kZipCrc && code <= kZipBadLocalHeader; }

}  // namespace

TEST(ZipReader, ReadsEveryFixtureAsZipfileAndUnzipDo) {
  ASSERT_FALSE(Fixtures().empty());
  for (const Fixture& fixture : Fixtures()) {
    SCOPED_TRACE(fixture.file);
    std::string bytes = FixtureBytes(fixture.file);
    ZipArchive archive;
    bool opened = ZipOpen(&archive, (const uint8_t*)bytes.data(), bytes.size());
    ASSERT_EQ(opened, fixture.opens);
    if (!opened) continue;
    std::vector<ZipEntry> entries = Entries(archive);
    ASSERT_EQ(entries.size(), fixture.zipfile.size());
    EXPECT_EQ(archive.entryCount, entries.size());
    if (!fixture.unzip.empty()) {
      ASSERT_EQ(fixture.unzip.size(), entries.size());
    }
    TestAllocator state = AllocatorBudget(1u << 30);
    ZipAllocator allocator = TestAllocatorFor(&state);
    for (size_t i = 0; i < entries.size(); i++) {
      ExpectMatches(entries[i], fixture.zipfile[i], "zipfile");
      if (!fixture.unzip.empty()) ExpectMatches(entries[i], fixture.unzip[i], "unzip -Z -v");
      uint8_t* data = nullptr;
      int32_t result = ZipExtractNew(&archive, &entries[i], &allocator, &data);
      std::string expected = fixture.expect.at((int)i);
      if (expected == "crc-or-inflater") {
        EXPECT_TRUE(result == kZipCrc || (result != kZipOk && !IsReaderCode(result)))
            << entries[i].name << ": " << result;
      } else {
        EXPECT_EQ(result, atoi(expected.c_str())) << entries[i].name;
      }
      if (result == kZipOk) {
        std::string read = FixtureBytes(fixture.file + "." + std::to_string(i) + ".bin");
        EXPECT_EQ(std::string((const char*)data, entries[i].uncompressedSize), read) << entries[i].name;
        EXPECT_EQ(data[entries[i].uncompressedSize], 0);
      } else {
        EXPECT_EQ(data, nullptr);
      }
      allocator.release(allocator.context, data);
    }
    EXPECT_EQ(state.outstanding, 0);
  }
}

// The archive's base is where the ZIP starts in the file, whether its offsets count from there
// (plain concatenation) or from the file's start (zip -A).
TEST(ZipReader, FindsTheArchiveAfterAnExecutable) {
  struct Case {
    const char* file;
    uint64_t base;
  } cases[] = {{"infozip.zip", 0}, {"after_exe.exe", 5000}, {"adjusted.exe", 0}};
  for (const Case& c : cases) {
    std::string bytes = FixtureBytes(c.file);
    ZipArchive archive;
    ASSERT_TRUE(ZipOpen(&archive, (const uint8_t*)bytes.data(), bytes.size())) << c.file;
    EXPECT_EQ(archive.base, c.base) << c.file;
  }
  // Cutting the executable's bytes from the front moves the base with them, down to the ZIP itself.
  std::string whole = FixtureBytes("after_exe.exe");
  std::string reference = FixtureBytes("after_exe.exe.1.bin");
  for (uint64_t cut = 0; cut <= 5002; cut += 61) {
    std::string rest = whole.substr(cut);
    ZipArchive archive;
    bool opened = ZipOpen(&archive, (const uint8_t*)rest.data(), rest.size());
    ASSERT_EQ(opened, cut <= 5000) << cut;
    if (!opened) continue;
    EXPECT_EQ(archive.base, 5000 - cut);
    std::vector<ZipEntry> entries = Entries(archive);
    ASSERT_EQ(entries.size(), 7u);
    TestAllocator state = AllocatorBudget(1u << 30);
    ZipAllocator allocator = TestAllocatorFor(&state);
    std::vector<uint8_t> data(entries[1].uncompressedSize);
    ASSERT_EQ(ZipExtractEntry(&archive, &entries[1], data.data(), &allocator), kZipOk) << cut;
    EXPECT_EQ(std::string(data.begin(), data.end()), reference);
  }
}

TEST(ZipReader, RefusesImagesTooShortForAnEndRecord) {
  std::string empty = FixtureBytes("no_entries.zip");
  ASSERT_EQ(empty.size(), 22u);
  ZipArchive archive;
  EXPECT_TRUE(ZipOpen(&archive, (const uint8_t*)empty.data(), empty.size()));
  EXPECT_EQ(archive.entryCount, 0u);
  uint64_t cursor = 0;
  ZipEntry entry;
  EXPECT_FALSE(ZipNextEntry(&archive, &cursor, &entry));
  for (size_t size = 0; size < 22; size++) {
    // The record's signature at the image's start, the rest of it cut.
    uint8_t* cut = (uint8_t*)malloc(size + 1);
    memcpy(cut, empty.data(), size);
    EXPECT_FALSE(ZipOpen(&archive, cut, size)) << size;
    free(cut);
  }
}

// A name longer than the reader keeps is cut to 519 bytes, and the walk moves on by the stored lengths
// (name, extra field, comment) to the next entry.
TEST(ZipReader, MovesPastLongNamesByTheirStoredLengths) {
  std::string bytes = FixtureBytes("long_names.zip");
  ZipArchive archive;
  ASSERT_TRUE(ZipOpen(&archive, (const uint8_t*)bytes.data(), bytes.size()));
  std::vector<ZipEntry> entries = Entries(archive);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(strlen(entries[0].name), kZipNameKept);
  EXPECT_EQ(entries[0].storedNameLength, 700u);
  EXPECT_STREQ(entries[1].name, "after-long.txt");
  // A cut name is never a target: the program copy stops on it as a damaged entry.
  char16_t target[kEntryPathLongest + 1];
  EXPECT_TRUE(EntryNameWritable(entries[0].name));
  EXPECT_FALSE(
      EntryTargetPath(u"C:\\Games", entries[0].name, entries[0].storedNameLength, target, kEntryPathLongest + 1));
  EXPECT_TRUE(
      EntryTargetPath(u"C:\\Games", entries[1].name, entries[1].storedNameLength, target, kEntryPathLongest + 1));
}

// Central sizes of 0xFFFFFFFF are counted in 64 bits: the buffer asked for is 4 GiB + 1, not 0, and
// its refusal fails the entry; a stored entry says its sizes differ before any byte is written.
TEST(ZipReader, CountsSizesOf4GiBIn64Bits) {
  std::string bytes = FixtureBytes("huge_stored.zip");
  ZipArchive archive;
  ASSERT_TRUE(ZipOpen(&archive, (const uint8_t*)bytes.data(), bytes.size()));
  std::vector<ZipEntry> entries = Entries(archive);
  ASSERT_EQ(entries.size(), 4u);
  ASSERT_EQ(entries[3].uncompressedSize, 0xFFFFFFFFu);
  TestAllocator state = AllocatorBudget(1u << 30);
  ZipAllocator allocator = TestAllocatorFor(&state);
  uint8_t* data = (uint8_t*)1;
  EXPECT_EQ(ZipExtractNew(&archive, &entries[3], &allocator, &data), Z_MEM_ERROR);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(state.largestAsked, 0x100000000ull);
  uint8_t* one = (uint8_t*)malloc(1);
  EXPECT_EQ(ZipExtractEntry(&archive, &entries[3], one, &allocator), kZipStoredSizes);
  free(one);

  EXPECT_EQ(state.outstanding, 0);
}

// Every memory request can be refused: the entry fails with zlib's memory code and nothing is kept.
TEST(ZipReader, FailsTheEntryWhenMemoryIsRefused) {
  std::string bytes = FixtureBytes("deflated6.zip");
  ZipArchive archive;
  ASSERT_TRUE(ZipOpen(&archive, (const uint8_t*)bytes.data(), bytes.size()));
  std::vector<ZipEntry> entries = Entries(archive);
  ASSERT_EQ(entries[1].method, 8u);
  struct Case {
    uint32_t blocks;
    int32_t result;
  } cases[] = {
      {0, Z_MEM_ERROR},  // not even the output
      {1, Z_MEM_ERROR},  // the output, but not the inflater's state
      {2, kZipOk},
  };
  for (const Case& c : cases) {
    TestAllocator state = AllocatorBudget(1u << 30, c.blocks);
    ZipAllocator allocator = TestAllocatorFor(&state);
    uint8_t* data = nullptr;
    EXPECT_EQ(ZipExtractNew(&archive, &entries[1], &allocator, &data), c.result) << c.blocks;
    allocator.release(allocator.context, data);
    EXPECT_EQ(state.outstanding, 0) << c.blocks;
    EXPECT_EQ(state.refusals > 0, c.result != kZipOk) << c.blocks;
  }
}

// Every prefix of each fixture: never a read outside the image (ASan), and an archive without a comment
// never opens once a byte of its end record is gone.
TEST(ZipReader, SurvivesEveryTruncation) {
  for (const Fixture& fixture : Fixtures()) {
    std::string bytes = FixtureBytes(fixture.file);
    // The end-record search spans up to 64 KiB for every prefix: the long-comment fixtures are cut at
    // a stride, the others at every length.
    size_t stride = bytes.size() > 32768 ? 257 : 1;
    bool commented = fixture.file == "comment.zip" || fixture.file == "near_end.zip" || fixture.file == "far_end.zip" ||
                     fixture.file == "zip64.zip";
    for (size_t size = 0; size < bytes.size(); size += stride) {
      FuzzZipArchive((const uint8_t*)bytes.data(), size);
      if (commented) continue;
      ZipArchive archive;
      EXPECT_FALSE(ZipOpen(&archive, (const uint8_t*)bytes.data(), size)) << fixture.file << " cut to " << size;
    }
  }
}

TEST(ZipReader, SurvivesMutatedArchives) {
  const char* seeds[] = {
      "deflated6.zip", "stored.zip", "infozip.zip", "descriptors.zip", "after_exe.exe", "long_names.zip"};
  std::vector<std::string> images;
  for (const char* seed : seeds) images.push_back(FixtureBytes(seed));
  std::mt19937 random(36);
  for (int round = 0; round < 20000; round++) {
    std::string bytes = images[round % images.size()];
    for (int n = 1 + random() % 4; n > 0; n--) {
      size_t at = random() % bytes.size();
      switch (random() % 4) {
        case 0: bytes[at] = (char)random(); break;
        case 1: bytes[at] ^= (char)(1 << (random() % 8)); break;
        case 2: {
          // A 32-bit field of a header: a size, an offset or a length near the image's.
          uint32_t value = random() % 2 ? (uint32_t)random() % (bytes.size() + 64) : 0xFFFFFFFFu - random() % 64;
          for (int i = 0; i < 4 && at + i < bytes.size(); i++) bytes[at + i] = (char)(value >> (8 * i));
          break;
        }
        case 3: bytes.resize(at + 1); break;
      }
    }
    FuzzZipArchive((const uint8_t*)bytes.data(), bytes.size());
  }
}
