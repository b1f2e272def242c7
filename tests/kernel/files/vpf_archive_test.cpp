// The archive reader on archives the tests make, and the patched copy: which archives qualify, where
// a patched inner file lands and that nothing else moves.
#include "kernel/files/vpf_archive.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "file_system_fixture.h"
#include "runtime/platform.h"
#include "vpf_archive_fuzz_entry.h"
#include "vpf_builder.h"

// A caller that wants just the verdict leaves layout out, and the offsets then go to a local that
// is dropped.
static bool Accepts(const std::string& bytes, VpfLayout* layout = nullptr) {
  VpfLayout unused;
  return ReadVpfLayout((const uint8_t*)bytes.data(), (uint32_t)bytes.size(), layout ? layout : &unused);
}

// The rows in kRows patch entries 0 and 2, while 1 and 3 have no row and show whether neighbours
// stay untouched. The tests use these indexes directly, so the order here matters.
static std::vector<VpfInnerFile> SmallArchive() {
  return {{"gui\\frontend.vqz", std::string(3000, 'f') + "Old text"},
          {"a.bin", "alpha"},
          {"gui\\menu.vqz", "Old menu"},
          {"b.bin", std::string(5000, 'b')}};
}

// Replaces the first "Old" with "New".
static uint8_t* ReplaceOld(uint8_t* image, uint32_t* size, uint32_t* capacity, const PagePatch*) {
  // Both words have three letters, so the text changes in place and neither size nor capacity
  // needs an update. Without an "Old" the image is returned as it came.
  std::string text((const char*)image, *size);
  size_t at = text.find("Old");
  if (at != std::string::npos) memcpy(image + at, "New", 3);
  return image;
}

// Appends the row's replace text; when it does not fit, moves to a larger image as patches must.
static uint8_t* AppendText(uint8_t* image, uint32_t* size, uint32_t* capacity, const PagePatch* row) {
  uint32_t length = (uint32_t)strlen(row->replace);
  // An exact fit stays in the present block. Otherwise the order counts: the bytes are copied
  // before the old block is freed, and the free needs the old capacity, so the new one is stored
  // after it.
  if (*size + length > *capacity) {
    uint32_t grown = *size + length + 4096;
    uint8_t* bigger = (uint8_t*)PageAlloc(grown);
    memcpy(bigger, image, *size);
    PageFree(image, *capacity);
    image = bigger;
    *capacity = grown;
  }
  memcpy(image + *size, row->replace, length);
  *size += length;
  // The block may have moved, so the caller has to go on with the returned pointer and not the one
  // it passed in.
  return image;
}

// This has to stay above kRows, which keeps a pointer to its characters: objects in one source
// file are initialised in the order they are defined.
static const std::string kLongTail(9000, '!');

// The first and third rows hit the same inner file and show that rows build on each other: "Old
// menu" becomes "New menu", then "New menu and more". The third also shows that the archive's name
// matches in any case. The second and fifth must not apply to test.vpf, and the row of nulls ends
// the list.
static const PagePatch kRows[] = {
    {"\\test.vpf", "gui\\menu.vqz", "Old", "New", ReplaceOld},
    {"\\other.vpf", "gui\\menu.vqz", nullptr, " (other archive)", AppendText},
    {"\\TEST.VPF", "gui\\menu.vqz", nullptr, " and more", AppendText},
    {"\\test.vpf", "gui\\frontend.vqz", nullptr, kLongTail.c_str(), AppendText},
    {"\\test.vpf", "gui\\frontend", nullptr, " (name without .vqz)", AppendText},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The patched copy of an archive, as a string, or the bytes unchanged when nothing was patched.
static std::string Patch(const std::string& bytes, const char* ntPath, uint32_t* patched = nullptr,
                         const PagePatch* rows = kRows) {
  // Capacity equals size, so there is no room to spare and the patcher has to enlarge the copy
  // before it can append anything.
  uint32_t capacity = (uint32_t)bytes.size();
  uint32_t size = capacity;
  uint8_t* copy = (uint8_t*)PageAlloc(capacity);
  memcpy(copy, bytes.data(), size);
  uint32_t count = PatchArchiveCopy(&copy, &size, &capacity, ntPath, rows);
  if (patched != nullptr) *patched = count;
  std::string result((const char*)copy, size);
  // PatchArchiveCopy may have replaced the block, so the free uses the pointer and capacity it
  // left behind, not the archive's first size.
  PageFree(copy, capacity);
  return result;
}

static std::string DataOf(const std::string& bytes, uint32_t directory, size_t index) {
  auto [offset, size] = VpfEntry(bytes, directory, index);
  return bytes.substr(offset, size);
}

TEST(VpfArchive, AcceptsWholeArchivesUpTo4096Entries) {
  VpfBuilt small = BuildVpf(SmallArchive(), {3, 1, 0, 2});
  VpfLayout layout;
  ASSERT_TRUE(Accepts(small.bytes, &layout));
  EXPECT_EQ(layout.directoryOffset, small.directoryOffset);
  EXPECT_EQ(layout.nameTableOffset, small.nameTableOffset);
  EXPECT_EQ(layout.entryCount, 4u);

  // 4096 entries is the last count accepted and 4097 the first refused. The sizes run from 1 to 7
  // bytes, so the data offsets are not evenly spaced.
  for (uint32_t count : {1u, 4096u, 4097u}) {
    std::vector<VpfInnerFile> files;
    for (uint32_t i = 0; i < count; i++) files.push_back({"f" + std::to_string(i), std::string(1 + i % 7, 'x')});
    EXPECT_EQ(Accepts(BuildVpf(files).bytes), count <= 4096) << count;
  }
  VpfBuilt none = BuildVpf({});
  EXPECT_FALSE(Accepts(none.bytes));
}

TEST(VpfArchive, RefusesArchivesWhoseTablesDoNotLieInside) {
  VpfBuilt built = BuildVpf(SmallArchive(), {2, 0, 3, 1});
  const std::string& good = built.bytes;
  ASSERT_TRUE(Accepts(good));
  // Cut anywhere inside the directory or the name table.
  for (size_t size = built.directoryOffset; size < good.size(); size++) {
    // ASSERT ends the loop at the first cut that is wrongly accepted, where EXPECT could print a
    // failure for each size that follows.
    ASSERT_FALSE(Accepts(good.substr(0, size))) << size;
  }
  EXPECT_FALSE(Accepts(good.substr(0, 63)));

  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  };
  // Each row overwrites one 32-bit word: the directory's offset at 44, its entry count and name
  // table offset at its start, or the name table's own count and first name length. The values
  // near 0xFFFFFFFF aim at sums that wrap: 0xFFFFFFF0 + 16 is 0 in 32 bits, which a plain "offset
  // + length <= size" test would let through.
  const Case cases[] = {
      {"name table past the end", built.directoryOffset + 4, (uint32_t)good.size() + 100},
      {"name table just short of its records", built.directoryOffset + 4, (uint32_t)good.size() - 4},
      {"name table at the end of the file", built.directoryOffset + 4, (uint32_t)good.size()},
      {"name table far past the end", built.directoryOffset + 4, 0xFFFFFFF8u},
      {"directory past the end", 44, (uint32_t)good.size()},
      {"directory far past the end", 44, 0xFFFFFFF0u},
      {"entries past the end", built.directoryOffset, 2000},
      {"no entries", built.directoryOffset, 0},
      {"name count other than the entries'", built.nameTableOffset, 3},
      {"a name running past the end", built.nameTableOffset + 8, 0xFFFFFFF0u},
      {"a broken magic", 0, 0x4C505845},  // "EXPL"
  };
  for (const Case& c : cases) {
    // A fresh copy per case leaves one wrong word at a time, so a refusal can be put down to that
    // word.
    std::string broken = good;
    PutWord(broken, c.at, c.value);
    EXPECT_FALSE(Accepts(broken)) << c.what;
  }
}

TEST(VpfArchive, ServesOnlyTheDvdsNamedArchivesPatched) {
  struct Case {
    const char* ntPath;
    bool patched;
  };
  // Case is ignored in the archive's name but not in the device's, as Test.VPF and cdrom0 show.
  // The archive is found in the DVD's root or in media, not in media\sound, and its name has to
  // end the path.
  const Case cases[] = {
      {"\\Device\\CdRom0\\media\\test.vpf", true},
      {"\\Device\\CdRom0\\media\\Test.VPF", true},
      {"\\Device\\CdRom0\\test.vpf", true},
      {"\\Device\\Harddisk0\\Partition1\\test.vpf", false},
      {"\\Device\\cdrom0\\media\\test.vpf", false},
      {"\\Device\\CdRom0\\media\\sound\\test.vpf", false},
      {"\\Device\\CdRom0\\media\\unnamed.vpf", false},
      {"\\Device\\CdRom0\\media\\test.vpf.bak", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ArchiveIsServedPatched(c.ntPath, kRows), c.patched) << c.ntPath;

  VpfBuilt built = BuildVpf(SmallArchive());
  uint32_t patched = 0;
  // With no row for the archive the copy must come back byte for byte, without even padding at its
  // end.
  EXPECT_EQ(Patch(built.bytes, "\\Device\\CdRom0\\media\\unnamed.vpf", &patched), built.bytes);
  EXPECT_EQ(patched, 0u);
}

TEST(VpfArchive, AppendsPatchedInnerFilesAndLeavesTheRestInPlace) {
  fs_test::Ready();
  std::vector<VpfInnerFile> files = SmallArchive();
  // The data lies in another order than the directory, so names go by data offset.
  VpfBuilt built = BuildVpf(files, {3, 2, 0, 1});
  uint32_t patched = 0;
  std::string copy = Patch(built.bytes, "\\Device\\CdRom0\\media\\test.vpf", &patched);
  // The count is of inner files, not rows: two rows apply to gui\menu.vqz and one to
  // gui\frontend.vqz, which makes 2.
  EXPECT_EQ(patched, 2u);
  VpfLayout layout;
  ASSERT_TRUE(Accepts(copy, &layout));

  // The rows of the archive apply in row order; the other archive's row does not.
  EXPECT_EQ(DataOf(copy, built.directoryOffset, 2), "New menu and more");
  EXPECT_EQ(DataOf(copy, built.directoryOffset, 0), files[0].data + kLongTail);
  // Which of the two patched files is appended first is left open, so the test looks for the lower
  // offset instead of expecting it at a fixed index.
  uint32_t lowest = ~0u;
  for (size_t index : {0, 2}) {
    auto [offset, size] = VpfEntry(copy, built.directoryOffset, index);
    EXPECT_EQ(offset % 2048, 0u) << index;
    EXPECT_GE(offset, built.bytes.size()) << index;
    lowest = std::min(lowest, offset);
  }
  // The first lands at the archive's end rounded up; the second behind it.
  EXPECT_EQ(lowest, (built.bytes.size() + 2047) & ~size_t(2047));
  // Entries without a row keep both their offset and size and the data found there.
  for (size_t index : {1, 3}) {
    EXPECT_EQ(VpfEntry(copy, built.directoryOffset, index), VpfEntry(built.bytes, built.directoryOffset, index));
    EXPECT_EQ(DataOf(copy, built.directoryOffset, index), files[index].data) << index;
  }
  // The archive's own bytes are as they were, but for the two rewritten entries.
  std::string before = copy.substr(0, built.bytes.size());
  // Entries are 12 bytes each behind the directory's first 16, with offset and size in the last 8.
  // For index 2 that is 16 + 24 + 4, so bytes 44 to 51 of the directory are put back before the
  // comparison.
  for (size_t index : {0, 2}) {
    size_t entry = built.directoryOffset + 16 + 12 * index;
    before.replace(entry + 4, 8, built.bytes.substr(entry + 4, 8));
  }
  EXPECT_EQ(before, built.bytes);
}

TEST(VpfArchive, NamesMatchWholeWithTheirTerminator) {
  // A name record without its NUL, and a longer name, are not the row's inner file.
  std::vector<VpfInnerFile> files = {{"gui\\menu.vqz", "Old"}, {"gui\\menu.vqz2", "Old"}};
  VpfBuilt built = BuildVpf(files);
  std::string noTerminator = built.bytes;
  // gui\menu.vqz has 12 characters, and its record normally counts 13 with the NUL.
  PutWord(noTerminator, built.nameTableOffset + 8, 12);  // the first name's length without its NUL
  // The record is a byte shorter; rebuild the rest of the table behind it.
  size_t second = built.nameTableOffset + 8 + 4 + 13 + 4;
  // The first record starts at 8 and takes 4 + 13 + 4 bytes, so the second starts at 29. Cutting
  // at 24 and adding four zero bytes moves it to 28, where a reader that goes by the shorter
  // length looks for it. The ASSERT below confirms that the table still reads as whole, so the
  // name is what decides.
  std::string rest = noTerminator.substr(second);
  noTerminator.resize(built.nameTableOffset + 8 + 4 + 12);
  noTerminator += std::string(4, '\0') + rest;
  ASSERT_TRUE(Accepts(noTerminator));
  // Starting from 1 makes the 0 expected below prove that the count was really written.
  uint32_t patched = 1;
  Patch(noTerminator, "\\Device\\CdRom0\\test.vpf", &patched);
  EXPECT_EQ(patched, 0u);
  std::string copy = Patch(built.bytes, "\\Device\\CdRom0\\test.vpf", &patched);
  EXPECT_EQ(patched, 1u);
  EXPECT_EQ(DataOf(copy, built.directoryOffset, 0), "New and more");
  EXPECT_EQ(DataOf(copy, built.directoryOffset, 1), "Old");
}

TEST(VpfArchive, InnerFilesOutsideTheArchiveAreServedAsTheyAre) {
  fs_test::Ready();
  VpfBuilt built = BuildVpf(SmallArchive());
  std::string broken = built.bytes;
  // The size is made the whole archive's length. Since the data does not start at 0, offset plus
  // size passes the end, while the tables stay valid and the archive as a whole is still accepted.
  PutWord(broken, built.directoryOffset + 16 + 12 * 2 + 8, (uint32_t)broken.size());  // gui\menu.vqz's size
  size_t mark = fs_test::LogMark();
  uint32_t patched = 0;
  std::string copy = Patch(broken, "\\Device\\CdRom0\\test.vpf", &patched);
  EXPECT_EQ(patched, 1u);  // frontend.vqz only
  // The entry keeps even its wrong size: the patcher skips this inner file and still patches the
  // other.
  EXPECT_EQ(VpfEntry(copy, built.directoryOffset, 2), VpfEntry(broken, built.directoryOffset, 2));
  EXPECT_NE(fs_test::LogSince(mark).find("WARN archive \\Device\\CdRom0\\test.vpf: gui\\menu.vqz lies outside the "
                                         "archive; served as it is\n"),
            std::string::npos);
}

TEST(VpfArchive, SurvivesMutatedArchives) {
  fs_test::Ready();
  std::vector<VpfInnerFile> files = {{"a", "0123456789"}, {"gui\\menu.vqz", "menu"}, {"b", "xyz"}};
  std::string seed = BuildVpf(files, {1, 2, 0}).bytes;
  // A fixed seed gives the same 20000 inputs on each run, because the standard fixes what mt19937
  // produces, so a failure can be repeated.
  std::mt19937 random(11);
  for (int round = 0; round < 20000; round++) {
    std::string bytes = seed;
    // One to four changes pile up on the same copy, so damage in one place can meet damage in
    // another.
    for (int n = 1 + random() % 4; n > 0; n--) {
      size_t at = random() % bytes.size();
      // The three changes are a random byte, an aligned word, and a cut. The word stays below the
      // size plus 64, so that as an offset or count it often falls near the archive's end. The cut
      // keeps at least one byte, without which the next random() % bytes.size() would divide by
      // zero.
      switch (random() % 3) {
        case 0: bytes[at] = (char)random(); break;
        case 1: PutWord(bytes, at & ~size_t(3), (uint32_t)random() % (bytes.size() + 64)); break;
        case 2: bytes.resize(at + 1); break;
      }
    }
    // The result is not checked, as it is 0 for accepted and refused input alike. A failure shows
    // as a trap or crash that ends the test program.
    FuzzVpfArchive((const uint8_t*)bytes.data(), bytes.size());
  }
}
