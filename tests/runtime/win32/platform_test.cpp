// The platform layer against Wine's own answers.
#include "runtime/platform.h"
#include "runtime/platform_rules.h"

#include <windows.h>
// after windows.h
#include <psapi.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

namespace {

// A static object of this type runs its constructor during program start, before gtest runs a
// test. The condition and thread tests enter the global lock, and the ThreadLocalSlot test reads
// the slot through FS, so both must be set up by then. No test here sets them up itself.
struct GlobalLockSetUp {
  GlobalLockSetUp() {
    GlobalLockInit();
    TlsSlotAllocate();
  }
} gGlobalLockSetUp;

}  // namespace

// Works on a copy and turns each backslash into a slash, so "C:\a\b" becomes "C:/a/b". The tests
// build their paths for the platform calls on the result.
static std::string HostPath(const std::string& windowsPath) {
  std::string path = windowsPath;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

// Gives the protection Windows reports for the page at the address, or 0 when that page is not
// committed. The state is looked at first because Protect has no meaning for pages that are merely
// reserved or free.
static DWORD ProtectionOf(void* address) {
  MEMORY_BASIC_INFORMATION info;
  VirtualQuery(address, &info, sizeof(info));
  return info.State == MEM_COMMIT ? info.Protect : 0;
}

TEST(PageAlloc, WholeZeroedPagesCountedInKilobytes) {
  struct Case {
    uint32_t size, kilobytes;
  };
  // Sizes round up to whole 4096-byte pages: 4097 bytes need a second page and count 8 KB, while a
  // size of 0 still yields one page and counts 4 KB.
  const Case cases[] = {{0, 4}, {1, 4}, {4096, 4}, {4097, 8}, {65536, 64}};
  for (const Case& c : cases) {
    uint32_t before = PageAllocatedKilobytes();
    uint8_t* memory = (uint8_t*)PageAlloc(c.size);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ((uintptr_t)memory % 4096, 0u);
    // The subtraction makes the check independent of what else the process holds from PageAlloc at
    // this moment.
    EXPECT_EQ(PageAllocatedKilobytes() - before, c.kilobytes) << "size " << c.size;
    MEMORY_BASIC_INFORMATION info;
    VirtualQuery(memory, &info, sizeof(info));
    // VirtualQuery measures from the page it is given to the end of the run with equal attributes,
    // so an exact match shows that no page too many was committed.
    EXPECT_EQ(info.RegionSize, c.kilobytes * 1024u);
    EXPECT_EQ(info.Protect, (DWORD)PAGE_READWRITE);
    for (uint32_t i = 0; i < c.kilobytes * 1024; i++) ASSERT_EQ(memory[i], 0);
    // The row of size 0 got one page, so it is given back as 4096: a release that names 0 bytes
    // would leave the counter 4 KB too high and fail the next line.
    EXPECT_EQ(PageFree(memory, c.size == 0 ? 4096 : c.size), 1);
    EXPECT_EQ(PageAllocatedKilobytes(), before);
  }
  EXPECT_EQ(PageFree(nullptr, 4096), 0);
  // A release without its size leaves the counter alone.
  uint32_t before = PageAllocatedKilobytes();
  void* memory = PageAlloc(100);
  EXPECT_EQ(PageFree(memory, 0), 1);
  EXPECT_EQ(PageAllocatedKilobytes() - before, 4u);
}

// Follows regions through reserve, commit, protect, decommit and release, and asks VirtualQuery
// after the steps that change a page's state. The order matters: each step in the second half
// works on the state the one before it left.
TEST(VirtualMemory, KindsBecomeTheSystemsProtections) {
  struct Case {
    uint32_t kind;
    DWORD protection;
  };
  // The protection 0 in the first row is what ProtectionOf gives for uncommitted pages. The bare
  // kind 7 is expected to end up with the same protection as kVmExecuteReadWrite.
  const Case reserveCases[] = {{kVmNoAccess, 0},
                               {kVmReadOnly, PAGE_READONLY},
                               {kVmExecuteReadWrite, PAGE_EXECUTE_READWRITE},
                               {kVmReadWrite, PAGE_READWRITE},
                               {7, PAGE_EXECUTE_READWRITE}};
  for (const Case& c : reserveCases) {
    void* region = VmReserve(nullptr, 65536, c.kind);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(ProtectionOf(region), c.protection) << "kind " << c.kind;  // kind 0 only reserves
    EXPECT_EQ(VmRelease(region), 1);
  }
  uint8_t* region = (uint8_t*)VmReserve(nullptr, 65536, kVmNoAccess);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(VmCommit(region, 8192, kVmReadWrite), 1);
  // Byte 8191 is the last of the two committed pages, so this write faults if the commit covered
  // less than it was asked for.
  region[8191] = 1;
  const Case protectCases[] = {
      {1, PAGE_READONLY}, {3, PAGE_READWRITE}, {2, PAGE_EXECUTE_READWRITE}, {9, PAGE_EXECUTE_READWRITE}};
  for (const Case& c : protectCases) {
    EXPECT_EQ(VmProtect(region, 8192, c.kind), 1);
    EXPECT_EQ(ProtectionOf(region), c.protection) << "protect kind " << c.kind;
  }
  // Gives up the first page alone. The second stays committed, so that VmDecommit has a page of
  // its own to work on below; both ways must leave the address range reserved.
  EXPECT_EQ(VmProtect(region, 4096, kVmProtectDecommit), 1);
  MEMORY_BASIC_INFORMATION info;
  VirtualQuery(region, &info, sizeof(info));
  EXPECT_EQ(info.State, (DWORD)MEM_RESERVE);
  EXPECT_EQ(VmDecommit(region + 4096, 4096), 1);
  VirtualQuery(region + 4096, &info, sizeof(info));
  EXPECT_EQ(info.State, (DWORD)MEM_RESERVE);
  EXPECT_EQ(VmRelease(region), 1);
  // The first release gave the whole reservation back, so a second one has nothing to release and
  // must report 0 instead of succeeding quietly.
  EXPECT_EQ(VmRelease(region), 0);
  // Where the system cannot decommit, VmProtect falls back to no access; VmDecommit says so.
  EXPECT_EQ(VmDecommit(region, 4096), 0);
  EXPECT_EQ(VmProtect(region, 4096, kVmProtectDecommit), 0) << "released pages take no protection either";
}

namespace {

// Gives each file test a scratch folder named after the test, so that files of one test do not
// meet those of another. The folder is kept with slashes, and paths are made by appending "/name".
class PlatformFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = HostPath(ScratchFolder(std::string("files-") + test->name()));
  }
  std::string folder;
};

}  // namespace

// The rows run in order on one folder, and later rows depend on earlier ones: existing.bin holds 5
// bytes until the kFileCreateAlways row empties it, which is why the final row expects 0 bytes. A
// row that changes a file must therefore keep its place.
TEST_F(PlatformFiles, DispositionsAndResults) {
  std::string existing = folder + "/existing.bin";
  ASSERT_TRUE(WriteWholeFile(existing, "12345"));
  MakeFolder((folder + "/sub").c_str());
  struct Case {
    std::string path;
    uint32_t access, disposition;
    FileResult result;
    int64_t sizeAfter;  // -1: no file afterwards
  };
  const Case cases[] = {
      {folder + "/missing.bin", kFileAccessRead, kFileOpenExisting, kFileNotFound, -1},
      {folder + "/no-such-folder/x.bin", kFileAccessRead, kFileOpenExisting, kFilePathNotFound, -1},
      {folder + "/no-such-folder/x.bin", kFileAccessWrite, kFileCreateAlways, kFilePathNotFound, -1},
      {existing, kFileAccessWrite, kFileCreateNew, kFileAlreadyExists, 5},
      {existing, kFileAccessRead, kFileOpenExisting, kFileOk, 5},
      {existing, kFileAccessRead | kFileAccessWrite, kFileOpenAlways, kFileOk, 5},
      {folder + "/missing-truncate.bin", kFileAccessWrite, kFileTruncateExisting, kFileNotFound, -1},
      {folder + "/made-always.bin", kFileAccessWrite, kFileOpenAlways, kFileOk, 0},
      {folder + "/made-new.bin", kFileAccessWrite, kFileCreateNew, kFileOk, 0},
      {existing, kFileAccessWrite, kFileCreateAlways, kFileOk, 0},
      {folder + "/sub", kFileAccessRead, kFileOpenExisting, kFileOk, 0},
      {existing, kFileAccessRead, 9, kFileOtherFailure, 0},
  };
  for (const Case& c : cases) {
    // Starts as null for each row, so that the check below can tell that a failed open handed out
    // no file.
    HostFile* file = nullptr;
    EXPECT_EQ(FileOpen(c.path.c_str(), c.access, c.disposition, &file), c.result)
        << c.path << " disposition " << c.disposition;
    EXPECT_EQ(file != nullptr, c.result == kFileOk);
    // Rows that fail to open pass null here, so closing null has to be harmless.
    FileClose(file);
    FileStatInfo info;
    int exists = FileStat(c.path.c_str(), &info);
    EXPECT_EQ(exists, c.sizeAfter >= 0 ? 1 : 0) << c.path;
    // A folder's size is not compared; the 0 in the row for "/sub" merely says that the path still
    // exists.
    if (exists && !info.isFolder) EXPECT_EQ((int64_t)info.size, c.sizeAfter) << c.path;
  }
  FileClose(nullptr);
}

// Each call names its own offset, so reads and writes can come in any order. The checks cover
// short reads at the end, reads beyond it, and offsets and sizes past 32-bit or signed 32-bit
// range.
TEST_F(PlatformFiles, PositionalReadsAndWrites) {
  std::string path = folder + "/data.bin";
  HostFile* file = nullptr;
  ASSERT_EQ(FileOpen(path.c_str(), kFileAccessRead | kFileAccessWrite, kFileCreateAlways, &file), kFileOk);
  uint32_t done = 0;
  // Written before the bytes in front of it: the file becomes 11 bytes long with a gap at 0 to 5,
  // which the next write fills with "hello ".
  EXPECT_EQ(FileWriteAt(file, "world", 5, 6, &done), kFileOk);
  EXPECT_EQ(done, 5u);
  EXPECT_EQ(FileWriteAt(file, "hello ", 6, 0, &done), kFileOk);
  EXPECT_EQ(FileSize(file), 11u);
  char buffer[32] = {};
  EXPECT_EQ(FileReadAt(file, buffer, 5, 6, &done), kFileOk);
  EXPECT_EQ(std::string(buffer, done), "world");
  EXPECT_EQ(FileReadAt(file, buffer, 32, 0, &done), kFileOk);
  EXPECT_EQ(std::string(buffer, done), "hello world");
  // Eight bytes are asked for at offset 9 of 11, so two come back. A short read at the end still
  // counts as kFileOk, and the count tells how much arrived.
  EXPECT_EQ(FileReadAt(file, buffer, 8, 9, &done), kFileOk);
  EXPECT_EQ(std::string(buffer, done), "ld");
  // A value no read here can produce, so that the 0 below must have been stored by the call.
  // Reading at or past the end is a success with no bytes.
  done = 99;
  EXPECT_EQ(FileReadAt(file, buffer, 8, 11, &done), kFileOk);
  EXPECT_EQ(done, 0u);
  // The lower 32 bits of this offset are all 0. If the upper half were dropped, the read would
  // start at offset 0 and return 8 bytes instead of none.
  EXPECT_EQ(FileReadAt(file, buffer, 8, 1ull << 33, &done), kFileOk);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(FileSetSize(file, 5), 1);
  EXPECT_EQ(FileSize(file), 5u);
  EXPECT_EQ(FileSetSize(file, 3ull << 30), 1);  // beyond 2 GB: a sparse end, no data written
  EXPECT_EQ(FileSize(file), 3ull << 30);
  FileClose(file);
}

// A file's content that tells every offset from its neighbours.
static std::string Pattern(uint32_t size) {
  std::string content(size, '\0');
  // The product alone would repeat every 256 bytes; adding the block number shifts each block by
  // one. Offset 0 holds 0, while offset 256 holds 1792 + 1, which is 1 in a byte. The whole
  // pattern repeats after 65536 bytes.
  for (uint32_t i = 0; i < size; i++) content[i] = (char)(i * 7 + (i >> 8));
  return content;
}

TEST_F(PlatformFiles, TransfersMoveThePositionOnlyWhenTheyJump) {
  // What the file must hold is kept beside it and compared with Windows' own reading at the end.
  std::string path = folder + "/moves.bin";
  // Holds what the file should contain after each step. Writes change both, and reads are checked
  // against this copy.
  std::string mirror = Pattern(10000);
  ASSERT_TRUE(WriteWholeFile(path, mirror));
  HostFile* file = nullptr;
  ASSERT_EQ(FileOpen(path.c_str(), kFileAccessRead | kFileAccessWrite, kFileOpenExisting, &file), kFileOk);
  struct Case {
    const char* what;
    bool write;
    uint64_t offset;
    uint32_t count;
    // How far FilePositionMoves must rise in this step: 0 when the offset is where the last
    // transfer on this open file ended, 1 otherwise. The read of 2048 bytes at 9000 gets 1000 and
    // so ends at 10000, not 11048, and the read at 10000 needs no move.
    uint32_t moves;
  };
  const Case cases[] = {
      {"the first read, at the start", false, 0, 2048, 0},
      {"the next piece", false, 2048, 2048, 0},
      {"back", false, 1000, 100, 1},
      {"on from there", false, 1100, 100, 0},
      {"forwards, reaching past the end", false, 9000, 2048, 1},
      {"at the end, where the last read ended", false, 10000, 16, 0},
      {"past the end", false, 20000, 16, 1},
      {"a write in the middle", true, 5000, 300, 1},
      {"a read where the write ended", false, 5300, 100, 0},
      {"a read of what was written", false, 5000, 300, 1},
      {"a write where that read ended", true, 5300, 50, 0},
      {"a write past the end", true, 12000, 10, 1},
      {"a read of the end, the gap and that write", false, 9990, 100, 1},
  };
  // Runs on across the writes, so the bytes cycle through 0xA0 to 0xD1 rather than being one
  // repeated value.
  uint32_t serial = 0;
  for (const Case& c : cases) {
    uint32_t before = FilePositionMoves();
    // Cannot be the length of any transfer in the table, so a call that fails to store its count
    // is noticed.
    uint32_t done = 0xFFFFFFFF;
    if (c.write) {
      std::string data(c.count, '\0');
      for (char& byte : data) byte = (char)(0xA0 + serial++ % 50);
      EXPECT_EQ(FileWriteAt(file, data.data(), c.count, c.offset, &done), kFileOk) << c.what;
      EXPECT_EQ(done, c.count) << c.what;
      // A write past the end leaves a gap that reads as zeros. The write of 10 bytes at 12000
      // grows the copy from 10000 to 12010 bytes, zeros first, and the replace then has its whole
      // range in place.
      if (mirror.size() < c.offset + c.count) mirror.resize(c.offset + c.count, '\0');
      mirror.replace(c.offset, c.count, data);
    } else {
      std::string data(c.count, '\0');
      EXPECT_EQ(FileReadAt(file, data.data(), c.count, c.offset, &done), kFileOk) << c.what;
      // substr throws for a start beyond the string's end, so the read at 20000 takes the empty
      // string instead. Near the end substr shortens its result just as the read must.
      std::string expected = c.offset < mirror.size() ? mirror.substr(c.offset, c.count) : std::string();
      ASSERT_EQ(done, expected.size()) << c.what;
      EXPECT_TRUE(data.compare(0, done, expected) == 0) << c.what;
    }
    EXPECT_EQ(FilePositionMoves() - before, c.moves) << c.what;
  }
  FileClose(file);
  // Reads the file back by another route than FileReadAt, after the close, so an error shared by
  // the platform's reads and writes cannot hide itself.
  EXPECT_TRUE(ReadWholeFile(path) == mirror);
}

// The two opens take turns at the same offsets. With one position kept for the file, the second
// read at 0 would come after the first had ended at 1024 and count as a move; with a position per
// open, all 16 reads run on without one.
TEST_F(PlatformFiles, TwoOpensOfOneFileKeepTheirOwnPositions) {
  std::string path = folder + "/shared.bin";
  std::string content = Pattern(8192);
  ASSERT_TRUE(WriteWholeFile(path, content));
  HostFile* first = nullptr;
  HostFile* second = nullptr;
  ASSERT_EQ(FileOpen(path.c_str(), kFileAccessRead | kFileAccessWrite, kFileOpenExisting, &first), kFileOk);
  ASSERT_EQ(FileOpen(path.c_str(), kFileAccessRead, kFileOpenExisting, &second), kFileOk);
  uint32_t before = FilePositionMoves();
  char buffer[1024];
  for (uint32_t at = 0; at < 8192; at += 1024) {
    for (HostFile* file : {first, second}) {
      uint32_t done = 0;
      ASSERT_EQ(FileReadAt(file, buffer, 1024, at, &done), kFileOk);
      ASSERT_EQ(done, 1024u);
      EXPECT_TRUE(content.compare(at, 1024, buffer, 1024) == 0) << at;
    }
  }
  EXPECT_EQ(FilePositionMoves() - before, 0u) << "each read on where the same open's last one ended";
  // A write through one is read through the other.
  uint32_t done = 0;
  // The second open last read up to 8192, so this also shows that it returns to an earlier offset
  // and sees bytes written since through the other open.
  EXPECT_EQ(FileWriteAt(first, "written", 7, 100, &done), kFileOk);
  EXPECT_EQ(FileReadAt(second, buffer, 7, 100, &done), kFileOk);
  EXPECT_EQ(std::string(buffer, done), "written");
  FileClose(first);
  FileClose(second);
}

// Four threads share one HostFile but have their own buffers. If one thread's offset could slip in
// between another's positioning and its read, that read would return bytes from the wrong place
// and the comparison would catch it.
TEST_F(PlatformFiles, ThreadsReadingOneOpenFileAtOnceEachGetTheirOwnBytes) {
  std::string path = folder + "/threads.bin";
  std::string content = Pattern(1 << 20);
  ASSERT_TRUE(WriteWholeFile(path, content));
  HostFile* file = nullptr;
  ASSERT_EQ(FileOpen(path.c_str(), kFileAccessRead, kFileOpenExisting, &file), kFileOk);
  // The threads just count their failures, and the one assertion is made after all have been
  // joined, which keeps a broken read from printing thousands of messages.
  std::atomic<uint32_t> wrong{0};
  std::vector<std::thread> readers;
  for (uint32_t t = 0; t < 4; t++) {
    readers.emplace_back([&, t] {
      uint32_t seed = t + 1;
      char buffer[256];
      for (int i = 0; i < 3000; i++) {
        // A small generator per thread with its own seed, so each run uses the same offsets. The
        // unsigned overflow wraps and is intended.
        seed = seed * 1664525u + 1013904223u;
        // The remainder leaves room for a full read: the highest offset is 1048319, and 256 bytes
        // from there still end inside the file. A count other than 256 is thus a real error.
        uint32_t at = (seed >> 12) % ((1 << 20) - 256);
        // Every other read follows on from the last, so that both ways to read race.
        if (i % 2 == 1) at = (at / 256) * 256;
        uint32_t done = 0;
        if (FileReadAt(file, buffer, 256, at, &done) != kFileOk || done != 256 ||
            content.compare(at, 256, buffer, 256) != 0) {
          wrong.fetch_add(1);
        }
      }
    });
  }
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0u);
  FileClose(file);
}

TEST_F(PlatformFiles, SlashesReachWindowsAsBackslashes) {
  // The same folder is kept in both spellings: the platform calls get the one with slashes, and
  // the check afterwards uses backslashes to find what they made.
  std::string windowsFolder = ScratchFolder("files-slashes");
  std::string base = HostPath(windowsFolder);
  ASSERT_EQ(MakeFolder((base + "/a").c_str()), 1);
  ASSERT_EQ(MakeFolder((base + "/a/b").c_str()), 1);
  // MakeFolder reports success when the folder already stands there, so callers need not look
  // first. The two failures at the end mark the limits: a file of that name is not accepted, and
  // missing parents are not created.
  EXPECT_EQ(MakeFolder((base + "/a/b").c_str()), 1);  // already there
  HostFile* file = nullptr;
  ASSERT_EQ(FileOpen((base + "/a/b/c.txt").c_str(), kFileAccessWrite, kFileCreateNew, &file), kFileOk);
  FileClose(file);
  EXPECT_TRUE(FileExists(windowsFolder + "\\a\\b\\c.txt"));
  EXPECT_EQ(MakeFolder((base + "/a/b/c.txt").c_str()), 0);  // a file stands there
  EXPECT_EQ(MakeFolder((base + "/x/y").c_str()), 0);        // its parent is missing
}

TEST_F(PlatformFiles, StatMoveDelete) {
  std::string a = folder + "/a.txt", b = folder + "/b.txt";
  FileStatInfo info;
  // A leftover value in the structure: a FileStat that finds nothing must overwrite it with 0, not
  // leave the caller's old contents.
  info.exists = 7;
  EXPECT_EQ(FileStat(a.c_str(), &info), 0);
  EXPECT_EQ(info.exists, 0u);
  EXPECT_EQ(info.size, 0u);
  ASSERT_TRUE(WriteWholeFile(a, "first"));
  ASSERT_TRUE(WriteWholeFile(b, "second, longer"));
  // Taken after the write, so the file's time should lie at or a little before it. Times count 100
  // ns, so 10000000 is one second of tolerance upwards, and 600 times that allows ten minutes
  // downwards.
  uint64_t before = SystemTimeNow();
  ASSERT_EQ(FileStat(a.c_str(), &info), 1);
  EXPECT_EQ(info.isFolder, 0u);
  EXPECT_EQ(info.size, 5u);
  EXPECT_LE(info.lastWriteTime, before + 10000000);
  EXPECT_GE(info.lastWriteTime, before - 600ull * 10000000);
  EXPECT_EQ(MovePath(a.c_str(), b.c_str()), 1);  // replaces the target
  EXPECT_EQ(ReadWholeFile(b), "first");
  EXPECT_FALSE(FileExists(a));
  // The first move took a.txt away, so there is no source left; the target must not be touched by
  // the attempt.
  EXPECT_EQ(MovePath(a.c_str(), b.c_str()), 0);
  MakeFolder((folder + "/empty").c_str());
  ASSERT_EQ(FileStat((folder + "/empty").c_str(), &info), 1);
  EXPECT_EQ(info.isFolder, 1u);
  EXPECT_EQ(DeletePath((folder + "/empty").c_str()), 1);
  EXPECT_EQ(DeletePath(b.c_str()), 1);
  EXPECT_EQ(DeletePath(b.c_str()), 0);
  MakeFolder((folder + "/full").c_str());
  WriteWholeFile(folder + "/full/x", "x");
  EXPECT_EQ(DeletePath((folder + "/full").c_str()), 0);  // only empty folders
}

// The counterpart to MovePath, which replaces its target. Here a taken name must be reported and
// both files keep their content, which is why both are read again after the refused move.
TEST_F(PlatformFiles, AMoveWithoutReplacingLeavesATakenName) {
  std::string a = folder + "/a.txt", b = folder + "/b.txt", c = folder + "/c.txt";
  ASSERT_TRUE(WriteWholeFile(a, "first"));
  ASSERT_TRUE(WriteWholeFile(b, "second"));
  EXPECT_EQ(MovePathNoReplace(a.c_str(), b.c_str()), kFileAlreadyExists);
  EXPECT_EQ(ReadWholeFile(a), "first");
  EXPECT_EQ(ReadWholeFile(b), "second");
  EXPECT_EQ(MovePathNoReplace(a.c_str(), c.c_str()), kFileOk);
  EXPECT_FALSE(FileExists(a));
  EXPECT_EQ(ReadWholeFile(c), "first");
  // Both reasons to fail hold here, since a.txt is gone and c.txt exists. The missing source is
  // the one to be reported.
  EXPECT_EQ(MovePathNoReplace(a.c_str(), c.c_str()), kFileNotFound);
}

TEST_F(PlatformFiles, AFullDiskIsToldFromOtherFailures) {
  // Linux's /dev/full (Wine's Z: is the root) takes no byte: the disk is full.
  HostFile* full = nullptr;
  // Opening succeeds, as the device refuses bytes at the write and not before. The path needs
  // Wine's mapping of Z: to the Linux root.
  ASSERT_EQ(FileOpen("Z:/dev/full", kFileAccessRead | kFileAccessWrite, kFileOpenExisting, &full), kFileOk);
  uint32_t done = 99;
  EXPECT_EQ(FileWriteAt(full, "x", 1, 0, &done), kFileDiskFull);
  EXPECT_EQ(done, 0u);
  FileClose(full);
  // Windows refuses a write to a file opened only to read, and a read of one opened only to write.
  std::string path = folder + "/refused.bin";
  ASSERT_TRUE(WriteWholeFile(path, "bytes"));
  HostFile* file = nullptr;
  ASSERT_EQ(FileOpen(path.c_str(), kFileAccessRead, kFileOpenExisting, &file), kFileOk);
  EXPECT_EQ(FileWriteAt(file, "x", 1, 0, &done), kFileAccessDenied);
  FileClose(file);
  ASSERT_EQ(FileOpen(path.c_str(), kFileAccessWrite, kFileOpenExisting, &file), kFileOk);
  char buffer[8];
  // Set again so that the 0 expected below comes from the refused read and is not left over from
  // an earlier call.
  done = 99;
  EXPECT_EQ(FileReadAt(file, buffer, sizeof(buffer), 0, &done), kFileAccessDenied);
  EXPECT_EQ(done, 0u);
  FileClose(file);
  // Checks the translation by itself with an error code that the write above need not have
  // produced.
  EXPECT_EQ(FileResultFromWindowsError(ERROR_HANDLE_DISK_FULL), kFileDiskFull);
}

TEST_F(PlatformFiles, RecycleBinTakesFilesAndFolders) {
  std::string file = folder + "/old.txt";
  ASSERT_TRUE(WriteWholeFile(file, "old"));
  EXPECT_EQ(DeleteToRecycleBin(file.c_str()), 1);
  EXPECT_FALSE(FileExists(file));
  // This folder is given a file because DeletePath takes empty folders alone; the recycle bin must
  // take a folder together with its contents.
  MakeFolder((folder + "/old folder").c_str());
  WriteWholeFile(folder + "/old folder/inside.txt", "x");
  EXPECT_EQ(DeleteToRecycleBin((folder + "/old folder").c_str()), 1);
  EXPECT_FALSE(FileExists(folder + "/old folder"));
}

// Names go into a set, since the order in which a folder is listed is not part of what is checked.
// The listing's memory is checked too, through the page counter before and after.
TEST_F(PlatformFiles, ListingsCompareAsSets) {
  FolderEntry* entries = nullptr;
  uint32_t count = 99;
  EXPECT_EQ(ListFolder(folder.c_str(), &entries, &count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_NE(entries, nullptr);
  // An empty listing still hands out a non-null list, so it is freed like a full one.
  FreeFolderList(entries, count);

  std::set<std::string> expected;
  for (int i = 0; i < 65; i++) {
    std::string name = "file " + std::to_string(i) + ".dat";
    // The file's number is also its size: "file 12.dat" holds 12 bytes and "file 0.dat" none. The
    // name alone then tells below what size the entry must have.
    WriteWholeFile(folder + "/" + name, std::string(i, 'x'));
    expected.insert(name);
  }
  MakeFolder((folder + "/a folder").c_str());
  uint32_t before = PageAllocatedKilobytes();
  ListFolder(folder.c_str(), &entries, &count);
  // The 65 files and the one folder. Entries such as "." and ".." would raise the count and must
  // be left out.
  ASSERT_EQ(count, 66u);
  std::set<std::string> files;
  for (uint32_t i = 0; i < count; i++) {
    std::string name = entries[i].name;
    if (name == "a folder") {
      EXPECT_EQ(entries[i].isFolder, 1u);
      continue;
    }
    EXPECT_EQ(entries[i].isFolder, 0u);
    // substr(5) drops "file ", and stoi stops at the dot, so "file 12.dat" gives 12.
    EXPECT_EQ(entries[i].size, (uint64_t)std::stoi(name.substr(5)));
    EXPECT_NE(entries[i].lastWriteTime, 0u);
    files.insert(name);
  }
  EXPECT_EQ(files, expected);
  FreeFolderList(entries, count);
  EXPECT_EQ(PageAllocatedKilobytes(), before);  // a listing gives back all it took

  // A missing folder or a file lists as an empty folder does, but says that it could not be listed.
  for (const std::string& path : {folder + "/not here", folder + "/file 3.dat"}) {
    // The variable is reused, so it gets a wrong value first; the call must store 0 even though it
    // fails.
    count = 99;
    EXPECT_EQ(ListFolder(path.c_str(), &entries, &count), -1) << path;
    EXPECT_EQ(count, 0u) << path;
    EXPECT_NE(entries, nullptr) << path;
    FreeFolderList(entries, count);
  }
}

TEST(ProgramFolder, IsTheExecutablesFolderWithSlashes) {
  std::string expected = HostPath(FolderOfThisProgram());
  EXPECT_EQ(std::string(ProgramFolder()), expected);
  EXPECT_NE(expected.back(), '/');
  EXPECT_EQ(ProgramFolder(), ProgramFolder());
}

// Compares the platform clock with two Windows clocks: its intervals with GetTickCount, and the
// system time with GetSystemTimeAsFileTime. All platform times count 100 ns, so 10000 make a
// millisecond.
TEST(Clocks, MonotonicInHundredNanoseconds) {
  uint64_t start = HostClockNow();
  DWORD tickStart = GetTickCount();
  HostSleep(1);  // 100 ns rounds up to a whole millisecond
  HostSleep(500000);
  uint64_t elapsed = HostClockNow() - start;
  // Unsigned subtraction gives the right difference even if the tick counter wraps to 0 between
  // the readings.
  DWORD ticks = GetTickCount() - tickStart;
  EXPECT_GE(elapsed, 500000u);
  // The tolerance is wide because GetTickCount advances in steps of several milliseconds, so two
  // readings can be off by a step each.
  EXPECT_NEAR((double)elapsed / 10000.0, (double)ticks, 40.0);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  uint64_t wall = ((uint64_t)now.dwHighDateTime << 32) | now.dwLowDateTime;
  EXPECT_NEAR((double)SystemTimeNow(), (double)wall, 10000000.0);
}

static std::atomic<int> gWoken;

// The condition is used with the global lock held, and its timeout counts 100 ns. A wait returns 0
// when its time ran out and 1 when woken; -1 waits without a limit.
TEST(GlobalCondition, TimesOutOrIsWoken) {
  GlobalLockEnter();
  uint64_t start = HostClockNow();
  EXPECT_EQ(GlobalCondWait(1), 0);  // 100 ns: at least one whole millisecond
  // 9000 is 0.9 ms, a little under the millisecond the wait is rounded up to, which leaves room
  // for the two clocks to disagree. The longer wait of 30 ms likewise needs to reach just 29.
  EXPECT_GE(HostClockNow() - start, 9000u);
  start = HostClockNow();
  EXPECT_EQ(GlobalCondWait(300000), 0);
  EXPECT_GE(HostClockNow() - start, 290000u);
  GlobalLockLeave();

  gWoken = 0;
  std::thread waker([] {
    Sleep(100);
    // Flag and wake both happen under the lock. The main thread looks at the flag under the same
    // lock before it waits, so the wake cannot fall between its look and its sleep and be lost.
    GlobalLockEnter();
    gWoken = 1;
    GlobalCondWakeAll();
    GlobalLockLeave();
  });
  GlobalLockEnter();
  // Stays 1 as long as each wait returns 1; the &= keeps a single 0 from being covered by a later
  // success.
  int woken = 1;
  while (gWoken == 0) woken &= GlobalCondWait(-1);
  GlobalLockLeave();
  waker.join();
  EXPECT_EQ(woken, 1);
}

// Run by each started thread. It raises the counter and wakes the starter under the global lock,
// which is what lets a plain int be shared between the threads.
static void CountAndSignal(void* argument) {
  GlobalLockEnter();
  *(int*)argument += 1;
  GlobalCondWakeAll();
  GlobalLockLeave();
}

TEST(Threads, StartThreadRunsTheRoutineWithItsArgument) {
  // Static, so that it outlives the test: a failing ASSERT_EQ returns at once, while threads
  // already started may still write to it. It is set to 0 separately because a repeated run finds
  // the old value.
  static int counter;
  counter = 0;
  uint32_t before = PageAllocatedKilobytes();
  for (int i = 0; i < 5; i++) ASSERT_EQ(StartThread(CountAndSignal, &counter, 65536), 1);
  GlobalLockEnter();
  while (counter < 5) GlobalCondWait(20000000);
  GlobalLockLeave();
  EXPECT_EQ(counter, 5);
  // A thread counts itself before it has ended, so its start block may still be held when the
  // counter reaches 5. The pause lets the threads finish before the pages are compared.
  Sleep(50);
  EXPECT_EQ(PageAllocatedKilobytes(), before);  // every start block was freed
}

TEST(Semaphores, CountReleases) {
  HostSemaphore* semaphore = SemaphoreCreate();
  ASSERT_NE(semaphore, nullptr);
  std::atomic<int> passed{0};
  std::thread waiter([&] {
    for (int i = 0; i < 3; i++) {
      SemaphoreWait(semaphore);
      passed++;
    }
  });
  // Gives the waiter time to reach its first wait; with a count of 0 none of its three waits may
  // pass. The single release of 3 must then let all three through.
  Sleep(50);
  EXPECT_EQ(passed.load(), 0);
  SemaphoreRelease(semaphore, 3);
  waiter.join();
  EXPECT_EQ(passed.load(), 3);
}

// Several waiters against releases of one and of many, each waiter sleeping and waking again: a
// release of several wakes as many sleepers, and every release is taken exactly once (a wake lost
// between a waiter's look at the count and its sleep would leave a waiter asleep here, and the
// bounded wait below would report it; a wait passing without a release takes more than granted).
TEST(Semaphores, EveryReleaseReachesOneOfManyWaiters) {
  enum { kWaiters = 4, kTakesEach = 2000 };
  HostSemaphore* semaphore = SemaphoreCreate();
  ASSERT_NE(semaphore, nullptr);
  // first counts the waiters woken by the opening release, taken and granted the takes and
  // releases after it, finished the waiters that are done, and overdrawn the takes that ran ahead
  // of the releases.
  std::atomic<int> first{0}, taken{0}, finished{0}, granted{0}, overdrawn{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> waiters;
  for (int w = 0; w < kWaiters; w++) {
    waiters.emplace_back([&] {
      SemaphoreWait(semaphore);
      // After its first take a waiter stays in the loop below until go is set. Otherwise a quick
      // one could take two of the four opening releases and leave another waiter asleep without
      // any fault in the semaphore.
      first++;
      while (!go.load()) Sleep(1);
      for (int i = 1; i < kTakesEach; i++) {
        SemaphoreWait(semaphore);
        // A wait that passed without a release of its own would take more than was granted.
        if (++taken > granted.load()) overdrawn++;
      }
      finished++;
    });
  }
  // All asleep: one release of four wakes four different waiters, each taking one.
  Sleep(50);
  SemaphoreRelease(semaphore, kWaiters);
  uint64_t woken = GetTickCount64() + 5000;
  while (first.load() < kWaiters && GetTickCount64() < woken) Sleep(1);
  int wokenByOne = first.load();
  EXPECT_EQ(wokenByOne, kWaiters) << "one release of several woke only some of the sleeping waiters";
  // Makes up for sleepers that were not woken, so that the test can go on after the failure is
  // reported; without it they would still lack their first take.
  if (wokenByOne < kWaiters) SemaphoreRelease(semaphore, kWaiters - wokenByOne);
  go.store(true);
  // Each waiter has made its first take already, so 4 times 1999, or 7996, are left to release.
  uint32_t total = kWaiters * (kTakesEach - 1), released = 0, turn = 0;
  while (released < total) {
    // The counts run 3, 1, 1 and repeat, five per round. After 1599 rounds 7995 are released, and
    // the next 3 is cut to 1 by the line below so that the sum is exactly 7996.
    uint32_t count = turn % 3 == 0 ? 3 : 1;
    if (count > total - released) count = total - released;
    // Raised before the release itself. The other way round, a waiter could take the new count
    // while granted still held the old sum, and be counted as overdrawn wrongly.
    granted += (int)count;
    SemaphoreRelease(semaphore, count);
    released += count;
    if (++turn % 64 == 0) Sleep(1);  // lets the waiters drain the count and go back to sleep
  }
  uint64_t deadline = GetTickCount64() + 20000;
  while (finished.load() < kWaiters && GetTickCount64() < deadline) Sleep(5);
  int finishedInTime = finished.load();
  // The joins below would hang on a waiter that is still asleep. total covers all the takes that
  // can be outstanding, so each waiter reaches its end, and the failure is asserted after the
  // joins.
  if (finishedInTime < kWaiters) SemaphoreRelease(semaphore, total);  // frees the stuck ones
  for (std::thread& waiter : waiters) waiter.join();
  ASSERT_EQ(finishedInTime, kWaiters) << "taken " << taken.load() << " of " << released;
  EXPECT_EQ(taken.load(), (int)total);
  EXPECT_EQ(overdrawn.load(), 0) << "waits passed without a release";
  // Nothing is left over: one more waiter stays asleep (a fault under load could only be missed
  // here, never reported wrongly), and one more release lets it through.
  std::atomic<bool> passed{false};
  // The count should be 0 now, so this waiter must sleep through the 100 ms pause and pass with
  // the one release that follows.
  std::thread last([&] {
    SemaphoreWait(semaphore);
    passed.store(true);
  });
  Sleep(100);
  EXPECT_FALSE(passed.load()) << "a wait passed with the count spent";
  SemaphoreRelease(semaphore, 1);
  last.join();
  EXPECT_TRUE(passed.load());
}

TEST(ThreadLocalSlot, TheEmittedLoadReadsTheSlotThroughFs) {
  // Windows keeps the first 64 slots in the thread's own block, where FS reaches them directly.
  // Higher slots lie behind another pointer, which a single load could not follow.
  ASSERT_LE(TlsSlotIndex(), 63u);
  uint8_t* code = (uint8_t*)VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE);
  ASSERT_NE(code, nullptr);
  // The emitted load is six bytes long and leaves the slot's value in the return register, so a
  // ret in byte 6 turns it into a function that can be called.
  ASSERT_EQ(EmitTlsLoad(code), 6u);
  code[6] = 0xC3;  // ret
  typedef uint32_t (*Load)();
  Load load = (Load)(void*)code;
  // The address is just a recognisable number that is compared and not dereferenced.
  SetThreadControlBlock((ThreadControlBlock*)(uintptr_t)0x5A5A1234);
  EXPECT_EQ(load(), 0x5A5A1234u);
  EXPECT_EQ((uintptr_t)GetThreadControlBlock(), 0x5A5A1234u);
  // Runs the same code bytes on another thread: the result must be that thread's empty slot, not
  // the value set by the main thread.
  std::thread other([&] {
    EXPECT_EQ(GetThreadControlBlock(), nullptr);
    EXPECT_EQ(load(), 0u);
  });
  other.join();
  // The tests that follow run on this same thread, so the made-up pointer must not stay in its
  // slot.
  SetThreadControlBlock(nullptr);
  VirtualFree(code, 0, MEM_RELEASE);
}

TEST(SystemQueries, UserFoldersAndProcessors) {
  EXPECT_EQ(ProcessorCount(), std::thread::hardware_concurrency());
  char buffer[1024];
  char expected[1024];
  ASSERT_GT(GetEnvironmentVariableA("USERPROFILE", expected, sizeof(expected)), 0u);
  ASSERT_EQ(GetUserFolder(kUserFolderProfile, buffer, sizeof(buffer)), 1);
  EXPECT_STREQ(buffer, expected);
  // Three bytes cannot hold the profile path, and the call must report 0 rather than success with
  // a shortened path.
  EXPECT_EQ(GetUserFolder(kUserFolderProfile, buffer, 3), 0);  // does not fit
  // Passing null removes the variable from this process, which gives the case of a PC without that
  // folder whatever the environment was at the start.
  SetEnvironmentVariableA("OneDriveConsumer", nullptr);
  EXPECT_EQ(GetUserFolder(kUserFolderOneDrive, buffer, sizeof(buffer)), 0);
  SetEnvironmentVariableA("OneDriveConsumer", "C:\\users\\player\\OneDrive");
  EXPECT_EQ(GetUserFolder(kUserFolderOneDrive, buffer, sizeof(buffer)), 1);
  EXPECT_STREQ(buffer, "C:\\users\\player\\OneDrive");
  ASSERT_EQ(GetUserFolder(kUserFolderDocuments, buffer, sizeof(buffer)), 1);
  FileStatInfo info;
  EXPECT_EQ(FileStat(buffer, &info), 1) << buffer;
  int32_t bias = TimeZoneBiasMinutes();
  // Offsets from UTC stay within 14 hours, so the bias must lie between -840 and 840 minutes
  // whichever time zone the PC uses.
  EXPECT_GE(bias, -14 * 60);
  EXPECT_LE(bias, 14 * 60);
  EXPECT_EQ(FindDriveByLabel("no drive is called this", buffer, sizeof(buffer)), 0);
}

namespace {

// What Windows itself says of the PC's memory and of this process.
struct WindowsFigures {
  uint32_t freeMegabytes, load, workingSetMegabytes, pageFaults;
};

// The figures read back from a note's text. They match WindowsFigures but for pageFaults, which
// here counts from the previous note, while Windows counts from the start of the process.
struct NoteFigures {
  uint32_t freeMegabytes, load, workingSetMegabytes, pageFaults;
};

}  // namespace

static WindowsFigures FiguresFromWindows() {
  MEMORYSTATUSEX status;
  // Both structures must carry their own size before the call, or Windows refuses to fill them in.
  status.dwLength = sizeof(status);
  EXPECT_TRUE(GlobalMemoryStatusEx(&status));
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  EXPECT_TRUE(K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)));
  // Bytes are shifted right by 20 to give whole megabytes, the unit of the note.
  return {(uint32_t)(status.ullAvailPhys >> 20),
          (uint32_t)status.dwMemoryLoad,
          (uint32_t)(counters.WorkingSetSize >> 20),
          (uint32_t)counters.PageFaultCount};
}

// Takes the four numbers out of the note's sentence. sscanf stops at the first word that differs,
// so a change in the note's wording must be made here too, or fewer than 4 fields are found.
static NoteFigures ReadNote(const char* line) {
  NoteFigures note{};
  int fields = sscanf(line,
                      "the PC has %u MB free (%u%% in use); this program has %u MB in memory, %u page faults since "
                      "the last note",
                      &note.freeMegabytes,
                      &note.load,
                      &note.workingSetMegabytes,
                      &note.pageFaults);
  EXPECT_EQ(fields, 4) << line;
  return note;
}

// The bounds may come in either order, since a figure can fall as well as rise between two
// readings. The slack is added to the value instead of taken from the lower bound, which could
// wrap below 0: for 2 between 10 and 5 with slack 4, the tests are 6 >= 5 and 2 <= 14.
static bool Between(uint32_t value, uint32_t low, uint32_t high, uint32_t slack) {
  uint32_t least = low < high ? low : high, most = low < high ? high : low;
  return value + slack >= least && value <= most + slack;
}

TEST(MemoryNote, TheFiguresAreWindowsOwn) {
  char line[512];
  // Each note is enclosed by two readings of Windows' figures. The true value at the time of the
  // note is not known, but it must lie between them.
  WindowsFigures beforeFirst = FiguresFromWindows();
  MemoryNote(line, sizeof(line), nullptr);
  WindowsFigures afterFirst = FiguresFromWindows();
  // 8 MB touched for the first time: Windows counts a fault for each page (Wine counts none, so
  // there the bounds below meet at 0), and the working set grows by as much.
  const uint32_t kTouched = 8 << 20;
  uint8_t* touched = (uint8_t*)PageAlloc(kTouched);
  ASSERT_NE(touched, nullptr);
  memset(touched, 1, kTouched);
  WindowsFigures before = FiguresFromWindows();
  uint32_t faults = 0xFFFFFFFF;
  uint32_t length = MemoryNote(line, sizeof(line), &faults);
  WindowsFigures after = FiguresFromWindows();
  EXPECT_EQ(length, strlen(line));
  NoteFigures note = ReadNote(line);
  EXPECT_EQ(note.pageFaults, faults);
  // The first note fell between beforeFirst and afterFirst, the second between before and after.
  // The smallest possible difference thus starts at afterFirst and ends at before, and the largest
  // runs from beforeFirst to after. With totals of 100, 110, 2158 and 2170 the note may say 2048
  // to 2070.
  EXPECT_GE(faults, before.pageFaults - afterFirst.pageFaults) << line;
  EXPECT_LE(faults, after.pageFaults - beforeFirst.pageFaults) << line;
  EXPECT_TRUE(Between(note.workingSetMegabytes, before.workingSetMegabytes, after.workingSetMegabytes, 4)) << line;
  // The touched 8 MB must show up on top of the working set seen after the first note, less 4 MB
  // for pages that Windows may have taken back or rounding.
  EXPECT_GE(note.workingSetMegabytes + 4, afterFirst.workingSetMegabytes + (kTouched >> 20)) << line;
  PageFree(touched, kTouched);
  // The PC's memory moves between the readings as other programs run: the note's figures lie
  // between Windows' own, give or take a little, at least on one of a few tries.
  bool matched = false;
  for (int attempt = 0; attempt < 5 && !matched; attempt++) {
    before = FiguresFromWindows();
    MemoryNote(line, sizeof(line), nullptr);
    after = FiguresFromWindows();
    note = ReadNote(line);
    matched = Between(note.freeMegabytes, before.freeMegabytes, after.freeMegabytes, 64) &&
              Between(note.load, before.load, after.load, 2);
  }
  EXPECT_TRUE(matched) << line << "; Windows: " << before.freeMegabytes << " MB free (" << before.load << "%), then "
                       << after.freeMegabytes << " MB (" << after.load << "%)";
}

TEST(MemoryNote, SetsAndClearsTheLowMemoryFlagByItsRule) {
  char line[512];
  // Thresholds that no PC can stay clear of, or reach: the flag follows whichever the note applies.
  MemoryNoteAgainst({0xFFFFFFFF, 100}, line, sizeof(line), nullptr);
  EXPECT_EQ(LowMemoryFlag(), 1) << "free memory below the rule's megabytes";
  // Free memory cannot be below 0 MB, nor the load above 100 percent, so neither condition can
  // hold. The flag was set just before, so this also shows that a note clears it.
  MemoryNoteAgainst({0, 100}, line, sizeof(line), nullptr);
  EXPECT_EQ(LowMemoryFlag(), 0);
  WindowsFigures before = FiguresFromWindows();
  MemoryNoteAgainst({0, 0}, line, sizeof(line), nullptr);
  WindowsFigures after = FiguresFromWindows();
  // The percentage condition needs a load above 0. Windows rounds the load to whole percents, so
  // the check is made when both readings around the note show at least 1.
  if (before.load > 0 && after.load > 0) EXPECT_EQ(LowMemoryFlag(), 1) << "more in use than the rule's percent";
  // The note's own rule, on what Windows says of this PC.
  before = FiguresFromWindows();
  MemoryNote(line, sizeof(line), nullptr);
  after = FiguresFromWindows();
  int low = IsLowMemory(kLowMemoryRule, before.freeMegabytes, before.load);
  // If the readings before and after the note give different answers, the PC crossed the threshold
  // meanwhile and either flag could be right, so the comparison is left out.
  if (low == IsLowMemory(kLowMemoryRule, after.freeMegabytes, after.load)) EXPECT_EQ(LowMemoryFlag(), low) << line;
}
