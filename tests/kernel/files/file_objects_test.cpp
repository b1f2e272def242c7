// The file exports in the test program itself, on real files under Wine: opens with every
// disposition, reads and writes, queries and changes, listings, the volume and disk answers, drive
// links and archives served from memory. Times are checked against Windows' own answer.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "kernel/files/archive_slots.h"
#include "kernel/files/device_paths.h"
#include "kernel/files/file_exports.h"
#include "kernel/files/file_objects.h"
#include "kernel/files/object_names.h"
#include "kernel/files/vpf_archive.h"
#include "kernel/kernel_object_exports.h"
#include "kernel/nt_status.h"
#include "kernel_test_support.h"
#include "runtime/log.h"
#include "vpf_builder.h"

namespace {

// The first three are bits of the access mask, the last three are create options; NtCreateFile
// takes them in separate arguments.
enum : uint32_t {
  kRead = 0x80000000u,   // generic read
  kWrite = 0x40000000u,  // generic write
  kDelete = 0x10000,
  kFolder = 1,
  kNotFolder = 0x40,
  kDeleteOnClose = 0x1000,
};

// Everything one open answers: the returned status, the handle, and the status block, whose
// information tells whether the file was opened, created or overwritten.
struct Opened {
  uint32_t status;
  uint32_t handle;
  IoStatusBlock io;
};

}  // namespace

static std::string Slashed(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// A FILETIME as one number, counted in units of 100 nanoseconds. 0 stands for a file that cannot
// be asked, so a caller should rule out 0 before comparing.
static uint64_t LastWriteTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return ((uint64_t)data.ftLastWriteTime.dwHighDateTime << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// The size as the host sees it, without going through the exports under test. A missing file gives
// all ones, which cannot be mistaken for an empty file.
static uint64_t SizeOnDisk(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return ~0ull;
  return ((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

namespace {

// Gives each test its own storage folders with the disc as D: and Partition2, the cache's C
// folder, as C:. It keeps the handles a test has opened, so those still open at its end are closed
// even when an assertion has cut the test short.
class FileObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    KernelReady();
    base =
        Slashed(ScratchFolder(std::string("files-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    game = base + "/game";
    cache = base + "/cache";
    save = base + "/save";
    // CreateDirectoryA makes one level at a time, so cache and save come before the folders inside
    // them. Its answer is ignored.
    for (const std::string& folder : {game, cache, save, cache + "/C", save + "/High Scores"}) {
      CreateDirectoryA(folder.c_str(), nullptr);
    }
    SetStorageFolders(game.c_str(), cache.c_str(), save.c_str());
    SymlinkTableSet("\\??\\D:", "\\Device\\CdRom0");
    SymlinkTableSet("\\??\\C:", "\\Device\\Harddisk0\\Partition2");
  }
  // The handles are closed first, while the storage folders and links they were opened through
  // still stand. Links that a test adds itself are not known here, so the test has to remove them.
  void TearDown() override {
    for (uint32_t handle : handles) NtClose(handle);
    SymlinkTableRemove("\\??\\D:");
    SymlinkTableRemove("\\??\\C:");
  }

  // Opens a name as the game does, by a counted string and object attributes. Disposition 1 opens
  // only what exists; root is the handle of an open folder that the name starts from, or 0 for a
  // full name.
  Opened Open(const std::string& name, uint32_t access, uint32_t disposition = 1, uint32_t options = 0,
              uint32_t root = 0) {
    // The string is passed by its length and is not copied here, so name must live until
    // NtCreateFile returns, which the reference parameter ensures.
    AnsiString text = {(uint16_t)name.size(), (uint16_t)name.size(), (char*)name.data()};
    ObjectAttributes attributes = {root, &text, 0};
    // The status block starts with all ones, so a test can tell whether a failed open has filled
    // it in too.
    Opened opened = {0, 0, {0xFFFFFFFF, 0xFFFFFFFF}};
    // Sharing 7 allows reading, writing and deleting by others, which lets the tests hold several
    // handles on one file and look at it from outside meanwhile.
    opened.status = NtCreateFile(&opened.handle, access, &attributes, &opened.io, nullptr, 0, 7, disposition, options);
    if (opened.status == kStatusSuccess) handles.push_back(opened.handle);
    return opened;
  }
  void Close(uint32_t handle) {
    // The handle is taken off the list before it is closed, so TearDown does not close the number
    // a second time, when it may already belong to another object.
    handles.erase(std::remove(handles.begin(), handles.end(), handle), handles.end());
    EXPECT_EQ(NtClose(handle), kStatusSuccess);
  }

  std::string base, game, cache, save;
  std::vector<uint32_t> handles;
};

}  // namespace

// Reads up to length bytes into out and cuts out to the number the status block reports. The call
// must therefore fill in information on failure too, or out gets whatever size the caller left
// there. A null offset reads at the object's position.
static uint32_t Read(uint32_t handle, std::string* out, uint32_t length, const int64_t* offset, IoStatusBlock* io) {
  out->assign(length, '\0');
  uint32_t status = NtReadFile(handle, 0, nullptr, nullptr, io, out->data(), length, offset);
  out->resize(io->information);
  return status;
}

// Checks on each write that the status block repeats the returned status and that a successful
// write took the whole text; a test then needs to look only at the returned status.
static uint32_t Write(uint32_t handle, const std::string& text, const int64_t* offset = nullptr) {
  IoStatusBlock io = {};
  uint32_t status = NtWriteFile(handle, 0, nullptr, nullptr, &io, text.data(), (uint32_t)text.size(), offset);
  EXPECT_EQ(io.status, status);
  if (status == kStatusSuccess) EXPECT_EQ(io.information, text.size());
  return status;
}

// Dispositions 0 to 5 are each tried on a file that exists and on one that does not, and 6 shows
// that an unknown one leaves the file alone. The status, the information and the file itself are
// checked separately.
TEST_F(FileObjects, EveryDispositionOnAWritableLocation) {
  struct Case {
    const char* what;
    bool exists;
    uint32_t disposition;
    uint32_t status;
    uint32_t information;
    const char* content;  // afterwards; null: no file
  };
  const uint32_t kOk = kStatusSuccess;
  // A failure reports kFileDoesNotExist whatever its cause, also for a collision with a file that
  // is there. Superseding an existing file reports kFileOverwritten, the same as overwriting it.
  const Case cases[] = {
      {"open an existing file", true, 1, kOk, kFileOpened, "old"},
      {"open a missing file", false, 1, kStatusObjectNameNotFound, kFileDoesNotExist, nullptr},
      {"create a new file", false, 2, kOk, kFileCreated, ""},
      {"create over an existing file", true, 2, kStatusObjectNameCollision, kFileDoesNotExist, "old"},
      {"open-if an existing file", true, 3, kOk, kFileOpened, "old"},
      {"open-if a missing file", false, 3, kOk, kFileCreated, ""},
      {"overwrite an existing file", true, 4, kOk, kFileOverwritten, ""},
      {"overwrite a missing file", false, 4, kStatusObjectNameNotFound, kFileDoesNotExist, nullptr},
      {"supersede an existing file", true, 0, kOk, kFileOverwritten, ""},
      {"supersede a missing file", false, 0, kOk, kFileCreated, ""},
      {"overwrite-if an existing file", true, 5, kOk, kFileOverwritten, ""},
      {"overwrite-if a missing file", false, 5, kOk, kFileCreated, ""},
      {"an unknown disposition", true, 6, kStatusInvalidParameter, kFileDoesNotExist, "old"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each row has a file of its own, case0.bin, case1.bin and so on, so what one row leaves
    // behind cannot alter the next.
    std::string name = "case" + std::to_string(n++) + ".bin";
    std::string host = cache + "/C/" + name;
    if (c.exists) WriteWholeFile(host, "old");
    Opened opened = Open("C:\\" + name, kRead | kWrite, c.disposition);
    EXPECT_EQ(opened.status, c.status) << c.what;
    EXPECT_EQ(opened.io.status, c.status) << c.what;
    EXPECT_EQ(opened.io.information, c.information) << c.what;
    // The file is closed before it is read from outside, so the check sees the finished result.
    if (opened.status == kOk) Close(opened.handle);
    EXPECT_EQ(FileExists(host), c.content != nullptr) << c.what;
    // "old" must survive an open or a failure, while the overwriting dispositions must leave
    // nothing of it.
    if (c.content != nullptr) EXPECT_EQ(ReadWholeFile(host), c.content) << c.what;
  }
  // A file in a folder that does not exist.
  EXPECT_EQ(Open("C:\\no folder\\x.bin", kRead | kWrite, 2).status, kStatusObjectPathNotFound);
}

// The disc refuses whatever would change it: write or delete access, and the dispositions that
// would create or empty a file.
TEST_F(FileObjects, TheDvdIsReadOnly) {
  WriteWholeFile(game + "/default.xbe", "XBEH");
  size_t mark = LogMark();
  struct Case {
    const char* what;
    const char* name;
    uint32_t access;
    uint32_t disposition;
    uint32_t status;
  };
  // Whether the file exists is settled before the right to write. Opening or overwriting a missing
  // file is therefore "not found", even with write access, and "access denied" is left for files
  // that exist and for those that would have to be made.
  const Case cases[] = {
      {"write access to a file", "D:\\default.xbe", kRead | kWrite, 1, kStatusAccessDenied},
      {"delete access to a file", "D:\\default.xbe", kDelete, 1, kStatusAccessDenied},
      {"overwriting a file", "D:\\default.xbe", kRead, 5, kStatusAccessDenied},
      {"creating a file", "D:\\new.bin", kRead, 2, kStatusAccessDenied},
      {"open-if a missing file", "D:\\new.bin", kRead, 3, kStatusAccessDenied},
      {"opening a missing file", "D:\\new.bin", kRead | kWrite, 1, kStatusObjectNameNotFound},
      {"overwriting a missing file", "D:\\new.bin", kRead, 4, kStatusObjectNameNotFound},
      {"creating a folder", "D:\\new folder", kRead, 2, kStatusAccessDenied},
  };
  for (const Case& c : cases) {
    // The rows have no field for options; a name with "folder" in it is opened as a folder.
    uint32_t options = std::string(c.name).find("folder") != std::string::npos ? kFolder : 0;
    Opened opened = Open(c.name, c.access, c.disposition, options);
    EXPECT_EQ(opened.status, c.status) << c.what;
    EXPECT_EQ(opened.io.information, kFileDoesNotExist) << c.what;
  }
  EXPECT_FALSE(FileExists(game + "/new.bin"));
  EXPECT_FALSE(FileExists(game + "/new folder"));
  EXPECT_EQ(ReadWholeFile(game + "/default.xbe"), "XBEH");

  Opened opened = Open("D:\\default.xbe", kRead);
  ASSERT_EQ(opened.status, kStatusSuccess);
  EXPECT_EQ(opened.io.information, kFileOpened);
  // The handle was opened only to read, and the refusal comes at the write.
  EXPECT_EQ(Write(opened.handle, "x"), kStatusAccessDenied);
  std::string log = LogSince(mark);
  // c0000022 is the access denied status of the rows above. The line names the resolved device
  // path, not the D: name the game used.
  EXPECT_NE(log.find("INFO open \\Device\\CdRom0\\new.bin failed: c0000022\n"), std::string::npos) << log;
  EXPECT_NE(log.find("INFO open \\Device\\CdRom0\\default.xbe (r) -> handle "), std::string::npos) << log;
}

// Covers the two options that insist on a folder or on a file, and opens with neither of them,
// which take whichever is there.
TEST_F(FileObjects, FoldersAndTheFolderOptions) {
  WriteWholeFile(cache + "/C/file.bin", "x");
  CreateDirectoryA((cache + "/C/there").c_str(), nullptr);
  struct Case {
    const char* what;
    const char* name;
    uint32_t disposition;
    uint32_t options;
    uint32_t status;
    uint32_t information;
  };
  // The rows run in order and "made" and "made too" are new names, so the rows that make a folder
  // really make one. Creating over an existing folder is a collision, with the folder option or
  // without it.
  const Case cases[] = {
      {"a file named as a folder", "C:\\file.bin", 1, kFolder, kStatusNotADirectory, kFileDoesNotExist},
      {"an existing folder", "C:\\there", 1, kFolder, kStatusSuccess, kFileOpened},
      {"an existing folder, open-if", "C:\\there", 3, kFolder, kStatusSuccess, kFileOpened},
      {"creating an existing folder", "C:\\there", 2, kFolder, kStatusObjectNameCollision, kFileDoesNotExist},
      {"a missing folder", "C:\\missing", 1, kFolder, kStatusObjectNameNotFound, kFileDoesNotExist},
      {"making a folder", "C:\\made", 2, kFolder, kStatusSuccess, kFileCreated},
      {"making a folder, open-if", "C:\\made too", 3, kFolder, kStatusSuccess, kFileCreated},
      {"a folder named without the option", "C:\\there", 1, 0, kStatusSuccess, kFileOpened},
      {"a folder named as a file", "C:\\there", 1, kNotFolder, kStatusFileIsADirectory, kFileDoesNotExist},
      {"creating a folder named without the option", "C:\\there", 2, 0, kStatusObjectNameCollision, kFileDoesNotExist},
  };
  for (const Case& c : cases) {
    Opened opened = Open(c.name, kRead, c.disposition, c.options);
    EXPECT_EQ(opened.status, c.status) << c.what;
    EXPECT_EQ(opened.io.information, c.information) << c.what;
    if (opened.status == kStatusSuccess) {
      // The object knows that it is a folder also when the open did not say so, as in the row
      // without the option.
      EXPECT_TRUE(LookupFileObject(opened.handle)->isFolder) << c.what;
      Close(opened.handle);
    }
  }
  DWORD made = GetFileAttributesA((cache + "/C/made").c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, the folder bit among them, so it must be ruled out
  // first.
  EXPECT_TRUE(made != INVALID_FILE_ATTRIBUTES && (made & FILE_ATTRIBUTE_DIRECTORY));
  // A folder answers no reads or writes.
  Opened folder = Open("C:\\there", kRead | kWrite, 1, kFolder);
  std::string data;
  IoStatusBlock io = {};
  EXPECT_EQ(Read(folder.handle, &data, 4, nullptr, &io), kStatusInvalidDeviceRequest);
  EXPECT_EQ(Write(folder.handle, "x"), kStatusInvalidDeviceRequest);

  // A name relative to an open folder.
  Opened inside = Open("inner.bin", kRead | kWrite, 2, 0, folder.handle);
  ASSERT_EQ(inside.status, kStatusSuccess);
  // The object keeps the full device path, built from the path of the open folder and the relative
  // name, and not the short name that was passed.
  EXPECT_STREQ(LookupFileObject(inside.handle)->ntPath, "\\Device\\Harddisk0\\Partition2\\there\\inner.bin");
  EXPECT_TRUE(FileExists(cache + "/C/there/inner.bin"));
  // 0x3FF0 is no open folder, so the name has nothing to start from and the open fails with an
  // invalid handle.
  EXPECT_EQ(Open("inner.bin", kRead, 1, 0, 0x3FF0).status, kStatusInvalidHandle);
}

// Reads and writes move the object's position to the end of what they transferred. As an offset,
// -1 means the end of the file for a write, and -2 the current position, the same as no offset.
TEST_F(FileObjects, ReadsAndWritesAtOffsetsAndThePosition) {
  Opened file = Open("C:\\data.bin", kRead | kWrite, 2);
  ASSERT_EQ(file.status, kStatusSuccess);
  EXPECT_EQ(Write(file.handle, "hello "), kStatusSuccess);
  EXPECT_EQ(Write(file.handle, "world"), kStatusSuccess);  // at the position
  int64_t atEnd = -1, current = -2, at2 = 2, at7 = 7, at11 = 11, at20 = 20;
  // The first two writes take the position from 0 to 6 and then to 11; this one is placed at the
  // end and makes the file 12 bytes long.
  EXPECT_EQ(Write(file.handle, "!", &atEnd), kStatusSuccess);
  EXPECT_EQ(ReadWholeFile(cache + "/C/data.bin"), "hello world!");

  struct Case {
    const char* what;
    const int64_t* offset;
    uint32_t length;
    uint32_t status;
    const char* data;
  };
  // The rows share one position and depend on their order. Three bytes at 2 leave it at 5, two
  // more at 7, three more at 10; the read at 7 gets the 5 bytes up to the end and leaves it at 12,
  // where the next read finds nothing. Asking for no bytes succeeds rather than reporting the end
  // of the file.
  const Case cases[] = {
      {"at an offset", &at2, 3, kStatusSuccess, "llo"},
      {"at the position", nullptr, 2, kStatusSuccess, " w"},
      {"at the position, written out", &current, 3, kStatusSuccess, "orl"},
      {"reaching past the end", &at7, 100, kStatusSuccess, "orld!"},
      {"at the end, the position being there", nullptr, 4, kStatusEndOfFile, ""},
      {"past the end", &at20, 4, kStatusEndOfFile, ""},
      {"from the end", &atEnd, 4, kStatusEndOfFile, ""},
      {"nothing asked at the end", &at11, 0, kStatusSuccess, ""},
  };
  for (const Case& c : cases) {
    std::string data;
    // All ones again, so an end of file that left the block untouched would show, both in the
    // status and in a huge count.
    IoStatusBlock io = {0xFFFFFFFF, 0xFFFFFFFF};
    EXPECT_EQ(Read(file.handle, &data, c.length, c.offset, &io), c.status) << c.what;
    EXPECT_EQ(io.status, c.status) << c.what;
    EXPECT_EQ(data, c.data) << c.what;
  }
  // A file opened without write access takes no writes.
  Opened reader = Open("C:\\data.bin", kRead);
  EXPECT_EQ(Write(reader.handle, "x", &at2), kStatusAccessDenied);
  // There is no status block or buffer to fill here, so the handle has to be checked before
  // anything is written through them.
  EXPECT_EQ(NtReadFile(0x3FF0, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr), kStatusInvalidHandle);
}

// Two objects on one file must each keep a position of their own. The test also counts how often
// the host file's pointer is moved, which reading straight on must not do.
TEST_F(FileObjects, ReadsAtThePositionJumpsAndTwoObjectsOnOneFile) {
  // An archive the game reads in pieces, made by the test, and Windows' own copy of its bytes.
  std::string archive = BuildVpf({{"a", std::string(300000, 'a')}, {"b\\c", std::string(70000, 'c')}}).bytes;
  // Long runs of one letter would look alike at different offsets. A mark at each 251st byte puts
  // at least eight of them in a piece of 2048 bytes, with values that change from one to the next.
  for (size_t i = 64; i < archive.size(); i += 251) archive[i] = (char)(i >> 3);  // every piece tells its place
  WriteWholeFile(cache + "/C/pieces.vpf", archive);
  Opened first = Open("C:\\pieces.vpf", kRead);
  Opened second = Open("C:\\pieces.vpf", kRead);
  ASSERT_EQ(first.status, kStatusSuccess);
  ASSERT_EQ(second.status, kStatusSuccess);
  struct Case {
    const char* what;
    bool second;     // read through the second object
    int64_t offset;  // -2: the object's position
    uint32_t length;
    uint64_t expectedAt;
    uint32_t moves;
  };
  // The first object goes 0, 2048, 4096, and its read of 65536 bytes ends at 69632, where it goes
  // on after the second object has read. An offset that equals the position costs no move; the
  // jumps to 1000, to 200000 and to the last 100 bytes cost one each.
  const Case cases[] = {
      {"the first piece at the position", false, -2, 2048, 0, 0},
      {"the next at the position", false, -2, 2048, 2048, 0},
      {"the next, its offset given", false, 4096, 65536, 4096, 0},
      {"the other object from its start", true, -2, 4096, 0, 0},
      {"the first object on from where it was", false, -2, 2048, 69632, 0},
      {"back", false, 1000, 3000, 1000, 1},
      {"on from there", false, -2, 3000, 4000, 0},
      {"forwards", false, 200000, 2048, 200000, 1},
      {"the other object on from where it was", true, -2, 2048, 4096, 0},
      {"to the end and past it", false, (int64_t)archive.size() - 100, 2048, archive.size() - 100, 1},
  };
  for (const Case& c : cases) {
    // The counter covers all files and runs on, so only its growth during the one read counts.
    uint32_t before = FilePositionMoves();
    std::string data;
    IoStatusBlock io = {};
    EXPECT_EQ(Read(c.second ? second.handle : first.handle, &data, c.length, &c.offset, &io), kStatusSuccess) << c.what;
    // Compared as a truth value, so a failure does not print tens of thousands of bytes. In the
    // last row substr stops at the end of the archive, which gives the 100 bytes expected.
    EXPECT_TRUE(data == archive.substr(c.expectedAt, c.length)) << c.what;
    EXPECT_EQ(FilePositionMoves() - before, c.moves) << c.what;
  }

  // A read after a write, on the object that wrote and on another.
  Opened writer = Open("C:\\pieces.vpf", kRead | kWrite);
  ASSERT_EQ(writer.status, kStatusSuccess);
  int64_t at = 5000;
  EXPECT_EQ(Write(writer.handle, "written", &at), kStatusSuccess);
  // The same change is made to the copy in memory, which remains the measure for the reads below
  // and for the whole file at the end.
  archive.replace(5000, 7, "written");
  std::string data;
  IoStatusBlock io = {};
  // The write of 7 bytes at 5000 left the position at 5007, so the pointer's place after a write
  // must be known as exactly as after a read.
  EXPECT_EQ(Read(writer.handle, &data, 10, nullptr, &io), kStatusSuccess);
  EXPECT_EQ(data, archive.substr(5007, 10)) << "on from the end of the write";
  int64_t back = 4998;
  // The second object did not write, yet it must see the new bytes at once; data it had read
  // earlier may not be served again in their place.
  EXPECT_EQ(Read(second.handle, &data, 12, &back, &io), kStatusSuccess);
  EXPECT_EQ(data, archive.substr(4998, 12));
  EXPECT_EQ(data.substr(2, 7), "written");
  Close(writer.handle);
  EXPECT_TRUE(ReadWholeFile(cache + "/C/pieces.vpf") == archive);
}

namespace {

// What the completion routine was given. reserved starts at 1, so the 0 it should receive is seen
// to have been passed.
struct ApcCall {
  int calls = 0;
  void* context = nullptr;
  IoStatusBlock* io = nullptr;
  uint32_t reserved = 1;
};

}  // namespace

// The routine's context is itself one of the values under test, so the record has to be global.
static ApcCall gApc;
static void KW_STDCALL CountApc(void* context, IoStatusBlock* io, uint32_t reserved) {
  gApc.calls++;
  gApc.context = context;
  gApc.io = io;
  gApc.reserved = reserved;
}

// The exports finish their work before they return. By then the event must be set and the
// completion routine must have run, without an alertable wait by the caller.
TEST_F(FileObjects, CallsCompleteAtOnceWithTheirEventAndRoutine) {
  WriteWholeFile(cache + "/C/apc.bin", "abc");
  Opened file = Open("C:\\apc.bin", kRead);
  uint32_t event = 0;
  // Made unsignalled, so only the read can have set it.
  ASSERT_EQ(NtCreateEvent(&event, nullptr, 0, 0), kStatusSuccess);
  IoStatusBlock io = {};
  char buffer[8];
  int context = 0;
  gApc = ApcCall();
  EXPECT_EQ(NtReadFile(file.handle, event, CountApc, &context, &io, buffer, 8, nullptr), kStatusSuccess);
  // A timeout of zero only looks at the event; had the read not set it already, the wait would
  // time out.
  int64_t none = 0;
  EXPECT_EQ(NtWaitForSingleObject(event, 0, &none), kStatusSuccess);  // set already
  EXPECT_EQ(gApc.calls, 1);
  EXPECT_EQ(gApc.context, &context);
  EXPECT_EQ(gApc.io, &io);
  EXPECT_EQ(gApc.reserved, 0u);
  // The buffer takes 8 bytes, but the file has only 3.
  EXPECT_EQ(io.information, 3u);

  // With --trace every read and every completion routine is told.
  size_t mark = LogMark();
  // The level is global and is raised for this one call, then put back, so trace lines do not fill
  // the log of the tests that follow.
  gVerbosity.store(kLogTrace);
  int64_t at = 1;
  NtReadFile(file.handle, 0, CountApc, &context, &io, buffer, 8, &at);
  gVerbosity.store(kLogInfo);
  std::string log = LogSince(mark);
  char line[160];
  // From offset 1 of "abc" there are 2 bytes left, hence "len 8 -> 2".
  snprintf(line,
           sizeof(line),
           "TRC  read %08x off 1 len 8 -> 2 (thread 1, event 00000000, apc %08x, offset given)\n",
           file.handle,
           (uint32_t)(uintptr_t)CountApc);
  EXPECT_NE(log.find(line), std::string::npos) << log;
  snprintf(line, sizeof(line), "TRC  io completion APC %08x called synchronously\n", (uint32_t)(uintptr_t)CountApc);
  EXPECT_NE(log.find(line), std::string::npos) << log;
  NtClose(event);

  // The part of the path is found in any case of letters, and in the device path rather than in
  // the name that was opened.
  EXPECT_TRUE(FileObjectPathContains(LookupFileObject(file.handle), "\\PARTITION2\\APC."));
  EXPECT_FALSE(FileObjectPathContains(LookupFileObject(file.handle), "\\CdRom0\\"));
}

// Asks one file for each kind of information through its handle, then for the same record by its
// name alone. The two ways must agree.
TEST_F(FileObjects, QueriesTellSizesTimesAndAttributes) {
  WriteWholeFile(cache + "/C/size.bin", std::string(20000, 's'));
  Opened file = Open("C:\\size.bin", kRead | kWrite);
  Opened reader = Open("C:\\size.bin", kRead);
  // (The drive itself, "C:", is its raw partition.)
  Opened folder = Open("C:\\sub", kRead, 3, kFolder);
  ASSERT_EQ(folder.status, kStatusSuccess);
  uint64_t time = LastWriteTime(cache + "/C/size.bin");
  // LastWriteTime gives 0 on failure, and comparing against that would prove nothing.
  ASSERT_NE(time, 0u);

  FileBasicRecord basic;
  IoStatusBlock io = {};
  ASSERT_EQ(NtQueryInformationFile(file.handle, &io, &basic, sizeof(basic), kFileBasicClass), kStatusSuccess);
  EXPECT_EQ(io.information, 40u);
  // All four times are the time of the last write; the host's own creation and access times are
  // not passed on.
  EXPECT_EQ(basic.creationTime, time);
  EXPECT_EQ(basic.lastAccessTime, time);
  EXPECT_EQ(basic.lastWriteTime, time);
  EXPECT_EQ(basic.changeTime, time);
  // 128 is Windows' "normal" attribute, used for a file with nothing else to say; 16, below, is
  // the folder attribute.
  EXPECT_EQ(basic.attributes, 128u);
  NtQueryInformationFile(reader.handle, &io, &basic, sizeof(basic), kFileBasicClass);
  EXPECT_EQ(basic.attributes, 128u);  // the location's, whatever the open asked for
  NtQueryInformationFile(folder.handle, &io, &basic, sizeof(basic), kFileBasicClass);
  EXPECT_EQ(basic.attributes, 16u);

  FileStandardRecord standard;
  ASSERT_EQ(NtQueryInformationFile(file.handle, &io, &standard, sizeof(standard), kFileStandardClass), kStatusSuccess);
  // The allocation is counted in units of 16384 bytes: 20000 bytes need two of them, 32768.
  EXPECT_EQ(standard.allocationSize, 32768u);
  EXPECT_EQ(standard.endOfFile, 20000u);
  EXPECT_EQ(standard.links, 1u);
  EXPECT_EQ(standard.deletePending, 0);
  EXPECT_EQ(standard.folder, 0);
  NtQueryInformationFile(folder.handle, &io, &standard, sizeof(standard), kFileStandardClass);
  EXPECT_EQ(standard.folder, 1);

  uint64_t word = 0;
  NtQueryInformationFile(file.handle, &io, &word, 8, kFileInternalClass);
  // The file's internal number is the address of its object, widened from 32 bits; the upper half
  // of the word must be 0.
  EXPECT_EQ(word, (uint32_t)(uintptr_t)LookupFileObject(file.handle));
  int64_t at = 300;
  char byte;
  // One byte read at 300 leaves the position at 301, which the position query must show.
  NtReadFile(file.handle, 0, nullptr, nullptr, &io, &byte, 1, &at);
  NtQueryInformationFile(file.handle, &io, &word, 8, kFilePositionClass);
  EXPECT_EQ(word, 301u);
  // Both classes answer a single 32-bit 0. The value starts as all ones, so an answer that was
  // never written would show.
  for (uint32_t infoClass : {kFileModeClass, kFileAlignmentClass}) {
    uint32_t value = 0xFFFFFFFF;
    EXPECT_EQ(NtQueryInformationFile(file.handle, &io, &value, 4, infoClass), kStatusSuccess);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(io.information, 4u);
  }
  FileNetworkOpenRecord open;
  ASSERT_EQ(NtQueryInformationFile(file.handle, &io, &open, sizeof(open), kFileNetworkOpenClass), kStatusSuccess);
  EXPECT_EQ(open.lastWriteTime, time);
  EXPECT_EQ(open.allocationSize, 32768u);
  EXPECT_EQ(open.endOfFile, 20000u);
  EXPECT_EQ(open.attributes, 128u);

  // The record takes 56 bytes; one byte less is refused rather than filled in part.
  EXPECT_EQ(NtQueryInformationFile(file.handle, &io, &open, 55, kFileNetworkOpenClass), kStatusBufferTooSmall);
  size_t mark = LogMark();
  EXPECT_EQ(NtQueryInformationFile(file.handle, &io, &open, sizeof(open), 9), kStatusInvalidParameter);
  EXPECT_NE(LogSince(mark).find("WARN NtQueryInformationFile class 9 not implemented\n"), std::string::npos);

  // The same record by name, without an open.
  std::string name = "C:\\size.bin";
  AnsiString text = {(uint16_t)name.size(), (uint16_t)name.size(), name.data()};
  ObjectAttributes attributes = {0, &text, 0};
  FileNetworkOpenRecord byName;
  ASSERT_EQ(NtQueryFullAttributesFile(&attributes, &byName), kStatusSuccess);
  EXPECT_EQ(byName.endOfFile, 20000u);
  EXPECT_EQ(byName.lastWriteTime, time);
  EXPECT_EQ(byName.attributes, 128u);
  std::string missing = "C:\\missing.bin";
  // attributes points at text, so giving text a new name is enough to ask about another file.
  text = {(uint16_t)missing.size(), (uint16_t)missing.size(), missing.data()};
  EXPECT_EQ(NtQueryFullAttributesFile(&attributes, &byName), kStatusObjectNameNotFound);
  std::string dvdFolder = "D:";
  text = {(uint16_t)dvdFolder.size(), (uint16_t)dvdFolder.size(), dvdFolder.data()};
  // The drive alone is the root of the disc and answers as a folder.
  ASSERT_EQ(NtQueryFullAttributesFile(&attributes, &byName), kStatusSuccess);
  EXPECT_EQ(byName.attributes, 16u);
}

// One file is renamed, cut, extended and deleted through a single handle, so each step starts from
// what the one before it left: 10 bytes under the new name, then 4, then 100.
TEST_F(FileObjects, ChangesRenameDeleteAndSize) {
  WriteWholeFile(cache + "/C/old name.bin", "0123456789");
  Opened file = Open("C:\\old name.bin", kRead | kWrite | kDelete);
  ASSERT_EQ(file.status, kStatusSuccess);
  IoStatusBlock io = {};

  // Sends the rename to the file opened above. The name travels as a 32-bit address inside the
  // record, and root may be an open folder that it starts from.
  auto RenameTo = [&](const std::string& name, uint32_t root = 0) {
    FileRenameRecord rename = {};
    rename.rootDirectory = root;
    rename.nameLength = rename.nameMaximumLength = (uint16_t)name.size();
    rename.nameBuffer = (uint32_t)(uintptr_t)name.data();
    return NtSetInformationFile(file.handle, &io, &rename, sizeof(rename), kFileRenameClass);
  };
  ASSERT_EQ(RenameTo("C:\\new name.bin"), kStatusSuccess);
  EXPECT_FALSE(FileExists(cache + "/C/old name.bin"));
  EXPECT_EQ(ReadWholeFile(cache + "/C/new name.bin"), "0123456789");
  // The object's path follows the rename, and the handle stays usable: the size is asked through
  // it next.
  EXPECT_STREQ(LookupFileObject(file.handle)->ntPath, "\\Device\\Harddisk0\\Partition2\\new name.bin");
  FileStandardRecord standard;
  NtQueryInformationFile(file.handle, &io, &standard, sizeof(standard), kFileStandardClass);
  EXPECT_EQ(standard.endOfFile, 10u);
  // Q: has no link, so the target maps to nothing; the next name would leave its folder. Each
  // failure has its own status, and the file keeps its name.
  EXPECT_EQ(RenameTo("Q:\\x.bin"), kStatusObjectPathNotFound);
  EXPECT_EQ(RenameTo("C:\\..\\..\\x.bin"), kStatusObjectNameInvalid);
  EXPECT_EQ(RenameTo("D:\\x.bin"), kStatusAccessDenied);  // onto the DVD

  uint64_t size = 4;
  EXPECT_EQ(NtSetInformationFile(file.handle, &io, &size, 8, kFileEndOfFileClass), kStatusSuccess);
  EXPECT_EQ(SizeOnDisk(cache + "/C/new name.bin"), 4u);
  size = 2;
  EXPECT_EQ(NtSetInformationFile(file.handle, &io, &size, 8, kFileAllocationClass), kStatusSuccess);
  // Setting the allocation can make a file longer, as the 100 below shows, but 2 bytes do not cut
  // the 4 that are there. Only the end of file class shortens.
  EXPECT_EQ(SizeOnDisk(cache + "/C/new name.bin"), 4u);  // never shorter
  size = 100;
  EXPECT_EQ(NtSetInformationFile(file.handle, &io, &size, 8, kFileAllocationClass), kStatusSuccess);
  EXPECT_EQ(SizeOnDisk(cache + "/C/new name.bin"), 100u);
  uint64_t position = 1;
  EXPECT_EQ(NtSetInformationFile(file.handle, &io, &position, 8, kFilePositionClass), kStatusSuccess);
  std::string data;
  Read(file.handle, &data, 2, nullptr, &io);
  // From position 1 of what is left, "0123", followed by the bytes added when the file grew.
  EXPECT_EQ(data, "12");
  FileBasicRecord basic = {};
  // A change of times and attributes is accepted; nothing here checks that it has any effect.
  EXPECT_EQ(NtSetInformationFile(file.handle, &io, &basic, sizeof(basic), kFileBasicClass), kStatusSuccess);
  // The size is a 64-bit value, so a record of 4 bytes is too short.
  EXPECT_EQ(NtSetInformationFile(file.handle, &io, &size, 4, kFileEndOfFileClass), kStatusBufferTooSmall);
  size_t mark = LogMark();
  EXPECT_EQ(NtSetInformationFile(file.handle, &io, &size, 8, 99), kStatusInvalidParameter);
  EXPECT_NE(LogSince(mark).find("WARN NtSetInformationFile class 99 not implemented\n"), std::string::npos);

  // Deleting: marked, then gone at the close; an object that may not write deletes nothing.
  Opened reader = Open("C:\\new name.bin", kRead);
  uint8_t yes = 1;
  // Opened only to read, the object may neither mark the file for deletion nor change its size,
  // although another handle on the same file may do both.
  EXPECT_EQ(NtSetInformationFile(reader.handle, &io, &yes, 1, kFileDispositionClass), kStatusAccessDenied);
  EXPECT_EQ(NtSetInformationFile(reader.handle, &io, &size, 8, kFileEndOfFileClass), kStatusAccessDenied);
  Close(reader.handle);
  EXPECT_EQ(NtSetInformationFile(file.handle, &io, &yes, 1, kFileDispositionClass), kStatusSuccess);
  // The mark alone leaves the file in place; it goes when the handle that bears the mark is
  // closed.
  EXPECT_TRUE(FileExists(cache + "/C/new name.bin"));
  Close(file.handle);
  EXPECT_FALSE(FileExists(cache + "/C/new name.bin"));

  // Deleting on close from the open's options, and taking the mark back before the close.
  Opened temporary = Open("C:\\temporary.bin", kRead | kWrite | kDelete, 2, kDeleteOnClose);
  Close(temporary.handle);
  EXPECT_FALSE(FileExists(cache + "/C/temporary.bin"));
  Opened kept = Open("C:\\kept.bin", kRead | kWrite | kDelete, 2, kDeleteOnClose);
  uint8_t no = 0;
  // The mark set by the open's option and the one set by this class are the same, so writing 0
  // takes it back and the file outlives the close.
  NtSetInformationFile(kept.handle, &io, &no, 1, kFileDispositionClass);
  Close(kept.handle);
  EXPECT_TRUE(FileExists(cache + "/C/kept.bin"));
}

// A listing gives one entry for each call and keeps its place in the folder's object. A pattern
// starts it afresh, a call without one goes on, and a restart goes back to the start.
TEST_F(FileObjects, ListingsWithPatternsAndRestarts) {
  std::string folder = save + "/listing";
  CreateDirectoryA(folder.c_str(), nullptr);
  WriteWholeFile(folder + "/a.SAV", "aa");
  WriteWholeFile(folder + "/b.txt", "bbb");
  // 16385 bytes are one more than an allocation unit holds, so the record must show two units,
  // 32768.
  WriteWholeFile(folder + "/c.sav", std::string(16385, 'c'));
  CreateDirectoryA((folder + "/inner.sav").c_str(), nullptr);
  // The fixture links only C: and D:, so the test makes this drive itself and removes it at its
  // end.
  SymlinkTableSet("\\??\\U:", "\\Device\\Harddisk0\\Partition1\\UDATA\\4B570021");
  Opened listing = Open("U:\\listing", kRead, 1, kFolder);
  ASSERT_EQ(listing.status, kStatusSuccess);

  // The fixed part of a record takes 64 bytes and the name follows it; the buffer is aligned to 8
  // because the record holds 64-bit values.
  alignas(8) uint8_t buffer[64 + 256];
  FileDirectoryRecord* record = (FileDirectoryRecord*)buffer;
  IoStatusBlock io = {};
  // Asks for the next entry into the shared buffer. A null pattern is passed as no string at all,
  // which means "go on" and is not the same as a pattern of length 0.
  auto Next = [&](const char* pattern, uint32_t restart = 0, uint32_t length = sizeof(buffer)) {
    AnsiString text = {(uint16_t)(pattern ? strlen(pattern) : 0), 0, (char*)pattern};
    return NtQueryDirectoryFile(listing.handle,
                                0,
                                nullptr,
                                nullptr,
                                &io,
                                buffer,
                                length,
                                kFileDirectoryClass,
                                pattern ? &text : nullptr,
                                restart);
  };
  // The name in the record has no terminator; its length alone says where it ends. Bytes of a
  // longer name from an earlier call may follow it.
  auto Name = [&] { return std::string((const char*)buffer + 64, record->fileNameLength); };

  // The order of the entries is the host's and is not promised, so the names are gathered in a
  // set.
  std::set<std::string> found;
  ASSERT_EQ(Next("*.SAV"), kStatusSuccess);
  found.insert(Name());
  ASSERT_EQ(Next(nullptr), kStatusSuccess);
  found.insert(Name());
  ASSERT_EQ(Next(nullptr), kStatusSuccess);
  found.insert(Name());
  // The pattern "*.SAV" matches in any case of letters and takes a folder as readily as a file.
  EXPECT_EQ(found, (std::set<std::string>{"a.SAV", "c.sav", "inner.sav"}));
  EXPECT_EQ(Next(nullptr), kStatusNoMoreFiles);
  // Asked once more, a finished listing stays finished and does not begin again.
  EXPECT_EQ(Next(nullptr), kStatusNoMoreFiles);

  // Each record as Windows sees the entry.
  ASSERT_EQ(Next("c.*"), kStatusSuccess);
  EXPECT_EQ(Name(), "c.sav");
  // 64 bytes of fixed part and the 5 characters of "c.sav".
  EXPECT_EQ(io.information, 64u + 5u);
  EXPECT_EQ(record->nextEntryOffset, 0u);
  EXPECT_EQ(record->endOfFile, 16385u);
  EXPECT_EQ(record->allocationSize, 32768u);
  EXPECT_EQ(record->attributes, 128u);
  EXPECT_EQ(record->lastWriteTime, LastWriteTime(folder + "/c.sav"));
  EXPECT_EQ(record->creationTime, record->lastWriteTime);
  ASSERT_EQ(Next("INNER*"), kStatusSuccess);
  EXPECT_EQ(record->attributes, 16u);

  // A fresh listing with nothing to match, a restart, a name cut to the buffer.
  EXPECT_EQ(Next("*.none"), kStatusNoSuchFile);
  ASSERT_EQ(Next(nullptr, 1), kStatusSuccess);  // the pattern is "*" again
  found.clear();
  found.insert(Name());
  while (Next(nullptr) == kStatusSuccess) found.insert(Name());
  // The three matches from before and b.txt; the entries "." and ".." are not listed.
  EXPECT_EQ(found.size(), 4u);
  // With room for 3 characters the name is cut and the call still succeeds. One byte less than the
  // fixed part, as below, is refused.
  ASSERT_EQ(Next("b.txt", 0, 64 + 3), kStatusSuccess);
  EXPECT_EQ(Name(), "b.t");
  EXPECT_EQ(io.information, 67u);
  EXPECT_EQ(Next("b.txt", 0, 63), kStatusBufferTooSmall);

  size_t mark = LogMark();
  EXPECT_EQ(NtQueryDirectoryFile(listing.handle, 0, nullptr, nullptr, &io, buffer, sizeof(buffer), 3, nullptr, 0),
            kStatusInvalidParameter);
  EXPECT_NE(LogSince(mark).find("WARN NtQueryDirectoryFile class 3 not implemented\n"), std::string::npos);
  Opened file = Open("U:\\listing\\a.SAV", kRead);
  // The handle is a file's, and only a folder can be listed, so it counts as an invalid handle.
  EXPECT_EQ(NtQueryDirectoryFile(file.handle, 0, nullptr, nullptr, &io, buffer, sizeof(buffer), 1, nullptr, 0),
            kStatusInvalidHandle);
  SymlinkTableRemove("\\??\\U:");
}

// The volume and disk queries answer with the fixed figures of a console's hard disk and FATX
// volume, whatever the host's disk is like. An open partition answers for itself, any other file
// for the whole disk.
TEST_F(FileObjects, TheVolumeAndDiskAnswersOfFatx) {
  Opened partition = Open("\\Device\\Harddisk0\\Partition1", kRead | kWrite);
  ASSERT_EQ(partition.status, kStatusSuccess);
  EXPECT_EQ(partition.io.information, kFileOpened);
  // A plain open is enough to make the partition's image file, and it still reports the partition
  // as opened, since to the game a partition is always there.
  EXPECT_TRUE(FileExists(cache + "/partition1.img"));
  IoStatusBlock io = {};

  FsVolumeRecord volume;
  ASSERT_EQ(NtQueryVolumeInformationFile(partition.handle, &io, &volume, sizeof(volume), kFsVolumeClass),
            kStatusSuccess);
  EXPECT_EQ(volume.serialNumber, 0x4B574843u);
  EXPECT_EQ(volume.creationTime, 0u);
  FsSizeRecord size;
  ASSERT_EQ(NtQueryVolumeInformationFile(partition.handle, &io, &size, sizeof(size), kFsSizeClass), kStatusSuccess);
  // Units of 32 sectors of 512 bytes are 16384 bytes, so 0x40000 units make 4 GiB, of which half
  // is told as free.
  EXPECT_EQ(size.totalUnits, 0x40000u);
  EXPECT_EQ(size.availableUnits, 0x20000u);
  EXPECT_EQ(size.sectorsPerUnit, 32u);
  EXPECT_EQ(size.bytesPerSector, 512u);
  FsDeviceRecord device;
  ASSERT_EQ(NtQueryVolumeInformationFile(partition.handle, &io, &device, sizeof(device), kFsDeviceClass),
            kStatusSuccess);
  EXPECT_EQ(device.deviceType, 7u);
  EXPECT_EQ(device.characteristics, 0u);
  FsAttributeRecord attributes;
  ASSERT_EQ(NtQueryVolumeInformationFile(partition.handle, &io, &attributes, sizeof(attributes), kFsAttributeClass),
            kStatusSuccess);
  EXPECT_EQ(attributes.attributes, 6u);
  EXPECT_EQ(attributes.maximumNameLength, 42u);
  EXPECT_EQ(std::string(attributes.name, attributes.nameLength), "FATX");
  FsFullSizeRecord full;
  ASSERT_EQ(NtQueryVolumeInformationFile(partition.handle, &io, &full, sizeof(full), kFsFullSizeClass), kStatusSuccess);
  EXPECT_EQ(full.totalUnits, 0x40000u);
  EXPECT_EQ(full.callerAvailableUnits, 0x20000u);
  EXPECT_EQ(full.actualAvailableUnits, 0x20000u);
  EXPECT_EQ(io.information, 32u);
  // The record takes 32 bytes, as the count before shows; 31 are refused.
  EXPECT_EQ(NtQueryVolumeInformationFile(partition.handle, &io, &full, 31, kFsFullSizeClass), kStatusBufferTooSmall);
  EXPECT_EQ(NtQueryVolumeInformationFile(partition.handle, &io, &full, sizeof(full), 2), kStatusInvalidParameter);

  PartitionInformation information;
  size_t mark = LogMark();
  ASSERT_EQ(NtDeviceIoControlFile(partition.handle,
                                  0,
                                  nullptr,
                                  nullptr,
                                  &io,
                                  kIoctlPartitionInformation,
                                  nullptr,
                                  0,
                                  &information,
                                  sizeof(information)),
            kStatusSuccess);
  EXPECT_NE(LogSince(mark).find("INFO disk ioctl 00074004 on \\Device\\Harddisk0\\Partition1\n"), std::string::npos);
  EXPECT_EQ(information.startingOffset, 0xABE80000u);
  EXPECT_EQ(information.length, 0x1312D6000u);
  // The hidden sectors are those before the partition: its starting offset divided by 512,
  // 0x55F400.
  EXPECT_EQ(information.hiddenSectors, 0xABE80000u / 512);
  EXPECT_EQ(information.number, 1u);
  EXPECT_EQ(information.type, 14);
  EXPECT_EQ(information.bootIndicator, 1);
  DiskGeometry geometry;
  ASSERT_EQ(
      NtDeviceIoControlFile(
          partition.handle, 0, nullptr, nullptr, &io, kIoctlDriveGeometry, nullptr, 0, &geometry, sizeof(geometry)),
      kStatusSuccess);
  // 973 cylinders of 255 tracks of 63 sectors of 512 bytes are 8003197440 bytes: as many whole
  // cylinders as fit in the disk's length of 0x1DD156000, which is 8004132864.
  EXPECT_EQ(geometry.cylinders, 973u);
  EXPECT_EQ(geometry.mediaType, 12u);
  EXPECT_EQ(geometry.tracksPerCylinder, 255u);
  EXPECT_EQ(geometry.sectorsPerTrack, 63u);
  EXPECT_EQ(geometry.bytesPerSector, 512u);
  EXPECT_EQ(io.information, 24u);
  // The verify request needs no buffer and succeeds without one.
  EXPECT_EQ(NtDeviceIoControlFile(partition.handle, 0, nullptr, nullptr, &io, kIoctlVerify, nullptr, 0, nullptr, 0),
            kStatusSuccess);
  EXPECT_EQ(
      NtDeviceIoControlFile(partition.handle, 0, nullptr, nullptr, &io, kIoctlDriveGeometry, nullptr, 0, &geometry, 23),
      kStatusBufferTooSmall);
  mark = LogMark();
  // A control code that is not known fails, and the warning names both the path and the code, so
  // the missing request can be found in a log.
  EXPECT_EQ(NtDeviceIoControlFile(partition.handle, 0, nullptr, nullptr, &io, 0x2D1080, nullptr, 0, nullptr, 0),
            kStatusInvalidDeviceRequest);
  EXPECT_NE(LogSince(mark).find(
                "WARN NtDeviceIoControlFile(\\Device\\Harddisk0\\Partition1, code 002d1080) not implemented\n"),
            std::string::npos);
  // Anything that is not a partition answers as the whole disk.
  WriteWholeFile(game + "/default.xbe", "XBEH");
  Opened dvd = Open("D:\\default.xbe", kRead);
  NtDeviceIoControlFile(
      dvd.handle, 0, nullptr, nullptr, &io, kIoctlPartitionInformation, nullptr, 0, &information, sizeof(information));
  // The same information record is filled again, so these three values replace the partition's own
  // from above.
  EXPECT_EQ(information.startingOffset, 0u);
  EXPECT_EQ(information.length, 0x1DD156000u);
  EXPECT_EQ(information.number, 0u);

  // The partition image reads as a whole disk, zeros where it holds nothing yet.
  int64_t at = 1000;
  // The write begins at 1000, beyond anything stored in the image so far, and leaves a gap before
  // it.
  EXPECT_EQ(Write(partition.handle, "FATX", &at), kStatusSuccess);
  std::string data;
  int64_t from = 996;
  ASSERT_EQ(Read(partition.handle, &data, 4096, &from, &io), kStatusSuccess);
  // From 996 come 4 bytes of the gap, the 4 written, and 4088 zeros beyond the image's end, 4096
  // in all. An ordinary file would give a shorter read there.
  EXPECT_EQ(data, std::string(4, '\0') + "FATX" + std::string(4088, '\0'));
}

// Follows a drive link through its life: made, used by an open, opened as an object and queried,
// then deleted, after which names through it map to nothing.
TEST_F(FileObjects, DriveLinksAsTheGameMakesThem) {
  // The counted string only points at text, so each text is kept in a variable that outlives the
  // calls using it.
  auto Counted = [](const std::string& text) {
    return AnsiString{(uint16_t)text.size(), (uint16_t)text.size(), (char*)text.data()};
  };
  std::string link = "\\??\\T:", device = "\\Device\\Harddisk0\\Partition1\\TDATA\\4B570021";
  AnsiString linkName = Counted(link), deviceName = Counted(device);
  size_t mark = LogMark();
  EXPECT_EQ(IoCreateSymbolicLink(&linkName, &deviceName), kStatusSuccess);
  Opened scores = Open("T:\\HIGH-SCORE.SAV", kRead | kWrite, 3);
  ASSERT_EQ(scores.status, kStatusSuccess);
  // T: leads to the title's TDATA folder, and that is kept in High Scores inside the save folder.
  EXPECT_TRUE(FileExists(save + "/High Scores/HIGH-SCORE.SAV"));

  ObjectAttributes attributes = {kRootDosDevices, nullptr, 0};
  std::string shortName = "T:";
  AnsiString shortText = Counted(shortName);
  attributes.objectName = &shortText;
  uint32_t handle = 0;
  ASSERT_EQ(NtOpenSymbolicLinkObject(&handle, &attributes), kStatusSuccess);
  EXPECT_EQ(GetHandleKind(handle), (uint32_t)kHandleSymbolicLink);
  char target[128] = {};
  // Length 0 and a maximum of 128: the call writes the target and sets the length, without a
  // terminator to rely on.
  AnsiString targetText = {0, sizeof(target), target};
  uint32_t length = 0;
  ASSERT_EQ(NtQuerySymbolicLinkObject(handle, &targetText, &length), kStatusSuccess);
  EXPECT_EQ(std::string(target, targetText.length), device);
  EXPECT_EQ(length, device.size());
  // One byte less than the target needs is refused rather than filled with a cut path.
  AnsiString tooShort = {0, (uint16_t)(device.size() - 1), target};
  EXPECT_EQ(NtQuerySymbolicLinkObject(handle, &tooShort, &length), kStatusBufferTooSmall);
  // A file's handle is valid but of another kind, and so it is refused here.
  EXPECT_EQ(NtQuerySymbolicLinkObject(scores.handle, &targetText, &length), kStatusInvalidHandle);
  NtClose(handle);

  EXPECT_EQ(IoDeleteSymbolicLink(&linkName), kStatusSuccess);
  // attributes still names T:, so this asks for the very link that was found a moment ago.
  EXPECT_EQ(NtOpenSymbolicLinkObject(&handle, &attributes), kStatusObjectNameNotFound);
  EXPECT_EQ(Open("T:\\HIGH-SCORE.SAV", kRead).status, kStatusObjectPathNotFound);
  std::string volume = "\\??\\T:";
  AnsiString volumeText = Counted(volume);
  // The dismount succeeds although the link is already gone by then.
  EXPECT_EQ(IoDismountVolumeByName(&volumeText), kStatusSuccess);
  std::string log = LogSince(mark);
  // The lines show what a log of this sequence holds, including the warning for the open through
  // the deleted link.
  for (const std::string& line : {"INFO IoCreateSymbolicLink \\??\\T: -> " + device + "\n",
                                  std::string("INFO IoDeleteSymbolicLink \\??\\T:\n"),
                                  std::string("INFO NtOpenSymbolicLinkObject \\??\\T:: not found\n"),
                                  std::string("WARN NtCreateFile T:\\HIGH-SCORE.SAV -> unmapped path (c000003a)\n"),
                                  std::string("INFO IoDismountVolumeByName \\??\\T:\n")}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
  }
}

// A slot is chosen by the archive's device path and holds the outcome of its first load, good or
// bad. The order of the calls matters: each new path uses up one of the four slots.
TEST_F(FileObjects, ArchivesServedFromTheirPatchedCopies) {
  // The slots keep each archive for the run: a second ask answers from the slot, also for a file
  // that was not an archive, and a fifth archive finds no slot.
  static const PagePatch kRows[] = {
      {"\\slots.vpf",
       "x",
       nullptr,
       nullptr,
       [](uint8_t* image, uint32_t*, uint32_t*, const PagePatch*) { return image; }},
      {nullptr, nullptr, nullptr, nullptr, nullptr},
  };
  // The patch returns the inner file untouched, so the copy can be worked out here byte for byte
  // from the archive that was built.
  std::string archive = BuildVpf({{"x", "inner"}, {"y", "other"}}).bytes;
  WriteWholeFile(game + "/slots.vpf", archive);
  WriteWholeFile(game + "/broken.vpf", "not an archive");
  std::string host = game + "/slots.vpf";
  uint32_t size = 0;
  const uint8_t* first = LoadPatchedArchiveWithRows(host.c_str(), "\\Device\\CdRom0\\1\\slots.vpf", &size, kRows);
  ASSERT_NE(first, nullptr);
  // The archive's size rounded up to a multiple of 2048, plus the 5 bytes of "inner".
  EXPECT_EQ(size, ((archive.size() + 2047) & ~size_t(2047)) + 5);
  // Byte for byte the file as it was read, the patched inner file appended at a multiple of 2048 and
  // its entry moved there.
  std::string expected = archive;
  expected.resize((archive.size() + 2047) & ~size_t(2047), '\0');
  // The size of expected is taken before the inner file is added, so it is the very offset at
  // which that file will begin.
  PutWord(expected, GetWord(archive, 44) + 16 + 4, (uint32_t)expected.size());
  expected += "inner";
  EXPECT_TRUE(std::string((const char*)first, size) == expected);
  // The same pointer, not merely equal bytes: the second ask loads nothing.
  EXPECT_EQ(LoadPatchedArchiveWithRows(host.c_str(), "\\Device\\CdRom0\\1\\slots.vpf", &size, kRows), first);
  std::string broken = game + "/broken.vpf";
  EXPECT_EQ(LoadPatchedArchiveWithRows(broken.c_str(), "\\Device\\CdRom0\\2\\slots.vpf", &size, kRows), nullptr);
  WriteWholeFile(broken, archive);
  // The file is a good archive by now, yet the slot remembers that the first load failed, and
  // answers null without trying again.
  EXPECT_EQ(LoadPatchedArchiveWithRows(broken.c_str(), "\\Device\\CdRom0\\2\\slots.vpf", &size, kRows), nullptr);
  EXPECT_NE(LoadPatchedArchiveWithRows(host.c_str(), "\\Device\\CdRom0\\3\\slots.vpf", &size, kRows), nullptr);
  // A long path is its slot's key whole: asked again, it finds its slot.
  std::string longPath = "\\Device\\CdRom0\\" + std::string(600, '4') + "\\slots.vpf";
  const uint8_t* fourth = LoadPatchedArchiveWithRows(host.c_str(), longPath.c_str(), &size, kRows);
  EXPECT_NE(fourth, nullptr);
  EXPECT_EQ(LoadPatchedArchiveWithRows(host.c_str(), longPath.c_str(), &size, kRows), fourth);
  // Paths 1, 2, 3 and the long one have taken the four slots, the failed one included, so this one
  // finds none.
  EXPECT_EQ(LoadPatchedArchiveWithRows(host.c_str(), "\\Device\\CdRom0\\5\\slots.vpf", &size, kRows), nullptr);
  EXPECT_EQ(LoadPatchedArchiveWithRows(host.c_str(), "\\Device\\Harddisk0\\Partition1\\slots.vpf", &size, kRows),
            nullptr);

  // An open file served from such a copy reads and sizes from it, not from the file.
  WriteWholeFile(game + "/served.vpf", archive);
  Opened served = Open("D:\\served.vpf", kRead);
  ASSERT_EQ(served.status, kStatusSuccess);
  FileObject* object = LookupFileObject(served.handle);
  EXPECT_EQ(object->patchedCopy, nullptr);  // no row of the page patches names it
  // The copy of the first slot is put into the open object by hand, with its size, to try the
  // reads without a real page patch. The slot goes on owning the memory.
  object->patchedCopy = first;
  object->patchedSize = size = (uint32_t)(((archive.size() + 2047) & ~size_t(2047)) + 5);
  IoStatusBlock io = {};
  FileStandardRecord standard;
  NtQueryInformationFile(served.handle, &io, &standard, sizeof(standard), kFileStandardClass);
  EXPECT_EQ(standard.endOfFile, size);
  std::string data;
  int64_t tail = size - 5;
  // 100 bytes are asked for and the 5 up to the end of the copy come back. The file on disk ends
  // before this offset, so they can only be the copy's.
  EXPECT_EQ(Read(served.handle, &data, 100, &tail, &io), kStatusSuccess);
  EXPECT_EQ(data, "inner");
  EXPECT_EQ(Read(served.handle, &data, 100, nullptr, &io), kStatusEndOfFile);
  int64_t atEnd = -1;
  EXPECT_EQ(Read(served.handle, &data, 1, &atEnd, &io), kStatusEndOfFile);
  // The borrowed pointer is taken back before the fixture closes the handle.
  object->patchedCopy = nullptr;
}

// Only opening a saved game to read alone counts as loading it. Asking for write access as well,
// or opening the high scores, leaves the counter as it was.
TEST_F(FileObjects, SavesOpenedToReadAreCounted) {
  CreateDirectoryA((save + "/ABCD1234").c_str(), nullptr);
  WriteWholeFile(save + "/ABCD1234/SAVE.SAV", "save");
  WriteWholeFile(save + "/High Scores/HIGH-SCORE.SAV", "scores");
  // The counter is global and earlier tests may have raised it, so the growth is checked and not
  // the number itself.
  uint32_t before = gSaveLoadCount.load();
  EXPECT_EQ(Open("\\Device\\Harddisk0\\Partition1\\UDATA\\4B570021\\ABCD1234\\SAVE.SAV", kRead).status, kStatusSuccess);
  EXPECT_EQ(gSaveLoadCount.load(), before + 1);
  EXPECT_EQ(gSavedGameOpened.load(), 1u);
  Open("\\Device\\Harddisk0\\Partition1\\UDATA\\4B570021\\ABCD1234\\SAVE.SAV", kRead | kWrite);
  Open("\\Device\\Harddisk0\\Partition1\\TDATA\\4B570021\\HIGH-SCORE.SAV", kRead);
  EXPECT_EQ(gSaveLoadCount.load(), before + 1);
}

// Renames through any handle, with the flag that allows an existing target to be replaced, and
// checks that the status block repeats the returned status in success and failure alike.
static uint32_t RenameTo(uint32_t handle, const std::string& name, uint8_t replace) {
  FileRenameRecord rename = {};
  rename.replaceIfExists = replace;
  rename.nameLength = rename.nameMaximumLength = (uint16_t)name.size();
  rename.nameBuffer = (uint32_t)(uintptr_t)name.data();
  IoStatusBlock io = {0xFFFFFFFF, 0xFFFFFFFF};
  uint32_t status = NtSetInformationFile(handle, &io, &rename, sizeof(rename), kFileRenameClass);
  EXPECT_EQ(io.status, status);
  return status;
}

TEST_F(FileObjects, ARenameReplacesAnExistingFileOnlyWhenAsked) {
  struct Case {
    const char* what;
    uint8_t replace;
    bool targetExists;
    uint32_t status;
  };
  const Case cases[] = {
      {"onto a free name", 0, false, kStatusSuccess},
      {"onto a free name, replacing", 1, false, kStatusSuccess},
      {"onto an existing file", 0, true, kStatusObjectNameCollision},
      {"onto an existing file, replacing", 1, true, kStatusSuccess},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The two names get the same number, as n is raised only after the second has used it:
    // from0.bin and to0.bin, then from1.bin and to1.bin.
    std::string from = "from" + std::to_string(n) + ".bin", to = "to" + std::to_string(n++) + ".bin";
    WriteWholeFile(cache + "/C/" + from, "moving");
    if (c.targetExists) WriteWholeFile(cache + "/C/" + to, "already there");
    Opened file = Open("C:\\" + from, kRead | kWrite | kDelete);
    ASSERT_EQ(file.status, kStatusSuccess) << c.what;
    EXPECT_EQ(RenameTo(file.handle, "C:\\" + to, c.replace), c.status) << c.what;
    bool moved = c.status == kStatusSuccess;
    EXPECT_EQ(FileExists(cache + "/C/" + from), !moved) << c.what;
    EXPECT_EQ(ReadWholeFile(cache + "/C/" + to), moved ? "moving" : "already there") << c.what;
    // The object's path must change only when the rename succeeded; after a collision it still
    // names the old file, which the handle still refers to.
    EXPECT_EQ(std::string(LookupFileObject(file.handle)->ntPath),
              "\\Device\\Harddisk0\\Partition2\\" + (moved ? to : from))
        << c.what;
    Close(file.handle);
  }
}

// Gathers all names that match, in a set because their order is not fixed. lastStatus receives
// what ended the listing, which tells "no more files" from "nothing matched".
static std::set<std::string> ListedNames(uint32_t folder, const char* pattern, uint32_t* lastStatus = nullptr) {
  alignas(8) uint8_t buffer[64 + 256];
  const FileDirectoryRecord* record = (const FileDirectoryRecord*)buffer;
  std::set<std::string> names;
  IoStatusBlock io = {};
  AnsiString text = {(uint16_t)strlen(pattern), 0, (char*)pattern};
  const AnsiString* name = &text;
  uint32_t status = 0;
  while ((status = NtQueryDirectoryFile(
              folder, 0, nullptr, nullptr, &io, buffer, sizeof(buffer), kFileDirectoryClass, name, 0)) ==
         kStatusSuccess) {
    names.insert(std::string((const char*)buffer + 64, record->fileNameLength));
    // Only the first call gives the pattern. Passing it again would start the listing afresh each
    // time, and the loop would not end.
    name = nullptr;
  }
  if (lastStatus != nullptr) *lastStatus = status;
  return names;
}

TEST_F(FileObjects, TheSaveFolderListsTheSavesAndNotTheHighScores) {
  CreateDirectoryA((save + "/ABCD1234").c_str(), nullptr);
  WriteWholeFile(save + "/ABCD1234/SAVE.SAV", "save");
  WriteWholeFile(save + "/High Scores/HIGH-SCORE.SAV", "scores");
  // The game's own names for the save folder: its device path, and the U: it links there.
  SymlinkTableSet("\\??\\U:", "\\Device\\Harddisk0\\Partition1\\UDATA\\4B570021");
  // Three names for one folder: its device path, the drive with a backslash, and the drive in
  // lower case without one. Hiding must not depend on which the game uses.
  for (const char* name : {"\\Device\\Harddisk0\\Partition1\\UDATA\\4B570021", "U:\\", "u:"}) {
    Opened saves = Open(name, kRead, 1, kFolder);
    ASSERT_EQ(saves.status, kStatusSuccess) << name;
    uint32_t last = 0;
    EXPECT_EQ(ListedNames(saves.handle, "*", &last), (std::set<std::string>{"ABCD1234"})) << name;
    EXPECT_EQ(last, kStatusNoMoreFiles) << name;
    // The pattern fits only the hidden folder, so the listing has to answer as if nothing matched
    // at all, not as if it had come to its end.
    EXPECT_EQ(ListedNames(saves.handle, "high*", &last), std::set<std::string>{}) << name;
    EXPECT_EQ(last, kStatusNoSuchFile) << name;
    Close(saves.handle);
  }
  // By name the folder still opens, and a save's own folder lists whatever it holds.
  Opened scores = Open("U:\\High Scores", kRead, 1, kFolder);
  ASSERT_EQ(scores.status, kStatusSuccess);
  EXPECT_EQ(ListedNames(scores.handle, "*"), (std::set<std::string>{"HIGH-SCORE.SAV"}));
  // A folder of the same name inside a save is the save's own content and is listed.
  CreateDirectoryA((save + "/ABCD1234/High Scores").c_str(), nullptr);
  Opened inside = Open("U:\\ABCD1234", kRead, 1, kFolder);
  EXPECT_EQ(ListedNames(inside.handle, "*"), (std::set<std::string>{"High Scores", "SAVE.SAV"}));
  Opened titleData = Open("\\Device\\Harddisk0\\Partition1\\TDATA\\4B570021", kRead, 1, kFolder);
  EXPECT_EQ(ListedNames(titleData.handle, "*"), (std::set<std::string>{"HIGH-SCORE.SAV"}));
  SymlinkTableRemove("\\??\\U:");
}

// Neither value contains the generic write bit, so a test of that bit alone would miss them. Both
// must count as asking to write and to delete: the disc refuses them, and on C: the write, the
// rename and the deletion all succeed.
TEST_F(FileObjects, GenericAllAndMaximumAllowedAskForWriting) {
  WriteWholeFile(game + "/default.xbe", "XBEH");
  const uint32_t kGenericAll = 0x10000000, kMaximumAllowed = 0x02000000;
  for (uint32_t access : {kGenericAll, kMaximumAllowed}) {
    std::string name = "access " + std::to_string(access);
    Opened dvd = Open("D:\\default.xbe", access);
    EXPECT_EQ(dvd.status, kStatusAccessDenied) << name;
    Opened file = Open("C:\\" + name + ".bin", access, 2);
    ASSERT_EQ(file.status, kStatusSuccess) << name;
    EXPECT_EQ(Write(file.handle, "written"), kStatusSuccess) << name;
    EXPECT_EQ(RenameTo(file.handle, "C:\\" + name + " renamed.bin", 0), kStatusSuccess) << name;
    EXPECT_EQ(ReadWholeFile(cache + "/C/" + name + " renamed.bin"), "written") << name;
    uint8_t yes = 1;
    IoStatusBlock io = {};
    EXPECT_EQ(NtSetInformationFile(file.handle, &io, &yes, 1, kFileDispositionClass), kStatusSuccess) << name;
    Close(file.handle);
    EXPECT_FALSE(FileExists(cache + "/C/" + name + " renamed.bin")) << name;
  }
}

// The length that counts is that of the resolved path, not of the name passed: each relative open
// below uses a short name and still goes deeper.
TEST_F(FileObjects, LongPathsStayWholeOrAreRefused) {
  // Three folders of 200 characters each, each opened relative to the one before: a path of more
  // than 600 characters, and the opens below it.
  std::string nt = "\\Device\\Harddisk0\\Partition2", host = cache + "/C";
  Opened folder = {};
  for (char c : {'a', 'b', 'c'}) {
    std::string part(200, c);
    nt += "\\" + part;
    host += "/" + part;
    // The first folder is opened by its drive name, the next two relative to the handle of the
    // folder made just before.
    folder = c == 'a' ? Open("C:\\" + part, kRead, 3, kFolder) : Open(part, kRead, 3, kFolder, folder.handle);
    ASSERT_EQ(folder.status, kStatusSuccess) << host;
  }
  // The path has 28 + 3 * 201 = 631 characters by now and must be kept whole.
  EXPECT_EQ(std::string(LookupFileObject(folder.handle)->ntPath), nt);
  Opened inside = Open("inner.bin", kRead | kWrite, 2, 0, folder.handle);
  ASSERT_EQ(inside.status, kStatusSuccess);
  EXPECT_EQ(std::string(LookupFileObject(inside.handle)->ntPath), nt + "\\inner.bin");
  EXPECT_TRUE(FileExists(host + "/inner.bin"));
  // A name that would resolve past 767 characters is refused rather than cut to another name.
  Opened tooLong = Open(std::string(150, 'd') + ".bin", kRead | kWrite, 2, 0, folder.handle);
  // 631 characters and a backslash with 154 more make 786, over the limit.
  EXPECT_EQ(tooLong.status, kStatusObjectNameInvalid);
  std::vector<std::wstring> names;
  std::wstring pattern(host.begin(), host.end());  // ASCII
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((pattern + L"\\*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    // Leaves out "." and "..", which Windows lists in each folder.
    if (found.cFileName[0] != L'.') names.push_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  // The refused open must not have left a file under a shortened name either.
  EXPECT_EQ(names, std::vector<std::wstring>{L"inner.bin"});
}

// The attributes can be asked for in four ways: two query classes on a handle, a query by name and
// a listing. All four must give the same answer for the same entry.
TEST_F(FileObjects, TheReadOnlyAttributeIsTheLocationsWhateverTheOpenAsked) {
  for (const std::string& folder : {game + "/attr", cache + "/C/attr"}) {
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA((folder + "/inner").c_str(), nullptr);
    WriteWholeFile(folder + "/file.bin", "bytes");
  }
  struct Case {
    const char* folder;
    const char* entry;
    uint32_t access;
    uint32_t attributes;
  };
  // 1 is the read-only attribute, 128 normal, 16 a folder. A file on the disc is read-only even
  // though the host's file is not; a file on C: is not, even when it was opened only to read. A
  // folder shows 16 in both places.
  const Case cases[] = {
      {"D:\\attr", "file.bin", kRead, 1},
      {"C:\\attr", "file.bin", kRead, 128},
      {"C:\\attr", "file.bin", kRead | kWrite, 128},
      {"D:\\attr", "inner", kRead, 16},
      {"C:\\attr", "inner", kRead, 16},
  };
  for (const Case& c : cases) {
    std::string name = std::string(c.folder) + "\\" + c.entry;
    std::string what = name + " access " + std::to_string(c.access);
    Opened opened = Open(name, c.access);
    ASSERT_EQ(opened.status, kStatusSuccess) << what;
    IoStatusBlock io = {};
    FileBasicRecord basic = {};
    NtQueryInformationFile(opened.handle, &io, &basic, sizeof(basic), kFileBasicClass);
    EXPECT_EQ(basic.attributes, c.attributes) << what << ": basic";
    FileNetworkOpenRecord open = {};
    NtQueryInformationFile(opened.handle, &io, &open, sizeof(open), kFileNetworkOpenClass);
    EXPECT_EQ(open.attributes, c.attributes) << what << ": network open";
    Close(opened.handle);

    AnsiString text = {(uint16_t)name.size(), (uint16_t)name.size(), name.data()};
    ObjectAttributes attributes = {0, &text, 0};
    FileNetworkOpenRecord byName = {};
    ASSERT_EQ(NtQueryFullAttributesFile(&attributes, &byName), kStatusSuccess) << what;
    EXPECT_EQ(byName.attributes, c.attributes) << what << ": by name";

    Opened folder = Open(c.folder, kRead, 1, kFolder);
    alignas(8) uint8_t buffer[64 + 64];
    // The entry's own name serves as the pattern, so the first record is the one wanted.
    AnsiString pattern = {(uint16_t)strlen(c.entry), 0, (char*)c.entry};
    ASSERT_EQ(NtQueryDirectoryFile(
                  folder.handle, 0, nullptr, nullptr, &io, buffer, sizeof(buffer), kFileDirectoryClass, &pattern, 0),
              kStatusSuccess)
        << what;
    EXPECT_EQ(((const FileDirectoryRecord*)buffer)->attributes, c.attributes) << what << ": listing";
    Close(folder.handle);
  }
}

// A failing host file must give the right status, a count of 0 and one warning, and must leave the
// position where it was. The failures are brought about by swapping the host file inside an open
// object.
TEST_F(FileObjects, FailedReadsAndWritesAreToldAsSuch) {
  std::string path = cache + "/C/io.bin";
  WriteWholeFile(path, "0123456789");
  Opened file = Open("C:\\io.bin", kRead | kWrite);
  ASSERT_EQ(file.status, kStatusSuccess);
  FileObject* object = LookupFileObject(file.handle);
  // Kept so that the object can have its own host file back before anything is closed.
  HostFile* own = object->hostFile;
  // Host files that fail as a disk does: Linux's /dev/full (Wine's Z: is the root) fills at once,
  // and Windows refuses reads of a file opened only to write and writes of one opened only to read.
  HostFile *full = nullptr, *writeOnly = nullptr, *readOnly = nullptr;
  ASSERT_EQ(FileOpen("Z:/dev/full", kFileAccessRead | kFileAccessWrite, kFileOpenExisting, &full), kFileOk);
  ASSERT_EQ(FileOpen(path.c_str(), kFileAccessWrite, kFileOpenExisting, &writeOnly), kFileOk);
  ASSERT_EQ(FileOpen(path.c_str(), kFileAccessRead, kFileOpenExisting, &readOnly), kFileOk);
  struct Case {
    const char* what;
    HostFile* file;
    bool write;
    uint32_t rawVolume;
    uint32_t status;
    const char* warning;
  };
  // 0xC0000185 is NT's "I/O device error" and 0xC000007F "disk full". The second row shows that a
  // partition image, which answers zeros beyond its end, does not hide a real failure in that way.
  const Case cases[] = {
      {"a read that fails", writeOnly, false, 0, 0xC0000185, "WARN NtReadFile \\Device\\Harddisk0\\Partition2\\io.bin"},
      {"a read of a partition image that fails", writeOnly, false, 1, 0xC0000185, "WARN NtReadFile "},
      {"a write to a full disk", full, true, 0, 0xC000007F, "WARN NtWriteFile \\Device\\Harddisk0\\Partition2\\io.bin"},
      {"a write the host file refuses", readOnly, true, 0, kStatusAccessDenied, "WARN NtWriteFile "},
  };
  for (const Case& c : cases) {
    object->hostFile = c.file;
    object->rawVolume = c.rawVolume;
    // A position other than 0 shows both a move forward by the 4 bytes asked for and a reset to
    // the start.
    object->position = 3;
    size_t mark = LogMark();
    char buffer[16] = {};
    IoStatusBlock io = {0xFFFFFFFF, 0xFFFFFFFF};
    uint32_t status = c.write ? NtWriteFile(file.handle, 0, nullptr, nullptr, &io, "abcd", 4, nullptr)
                              : NtReadFile(file.handle, 0, nullptr, nullptr, &io, buffer, 4, nullptr);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(io.status, c.status) << c.what;
    EXPECT_EQ(io.information, 0u) << c.what;
    EXPECT_EQ(object->position, 3u) << c.what;
    std::string log = LogSince(mark);
    // Exactly one line, so a failure is neither passed over in silence nor told twice.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.what << ": " << log;
    EXPECT_NE(log.find(c.warning), std::string::npos) << c.what << ": " << log;
  }
  // The object gets its own file back first; otherwise it would keep a host file that is closed in
  // the next lines.
  object->hostFile = own;
  object->rawVolume = 0;
  FileClose(full);
  FileClose(writeOnly);
  FileClose(readOnly);
  // None of the failed calls may have changed the file.
  EXPECT_EQ(ReadWholeFile(path), "0123456789");
}

namespace {

// Threads that link and unlink drives while others open files through them.
struct LinkStress {
  // Each writer owns one drive letter, and the readers together make 4 * 400 = 1600 opens.
  static constexpr uint32_t kWriters = 4, kReaders = 4, kOpensEach = 400;
  // started lets the readers wait for one another and for the writers; readersDone tells the
  // writers when to stop.
  std::atomic<uint32_t> started{0};
  std::atomic<uint32_t> readersDone{0};
  std::atomic<uint32_t> readA{0}, readB{0}, failedOpens{0}, wrongReads{0}, lostLinks{0}, writerRounds{0};
  // The status of the first open that failed, 0 while there is none.
  std::atomic<uint32_t> firstFailure{0};
};

// index counts within the writers or within the readers, not over all threads. The struct is
// passed by address, so it must outlive its thread.
struct StressThread {
  LinkStress* stress;
  uint32_t index;
};

}  // namespace

// One letter for each writer; the readers go through all of them.
static const char kStressLetters[] = "GHJK";
static const char kStressTargetA[] = "\\Device\\Harddisk0\\Partition2\\a";
// The two targets differ in length as well as in their letters, so a link read while half changed
// would give a path that leads to no file.
static const char kStressTargetB[] = "\\Device\\Harddisk0\\Partition2\\bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";

// The answer is not checked here; what matters is what the link leads to afterwards.
static void CreateLink(const std::string& link, const std::string& device) {
  AnsiString linkText = {(uint16_t)link.size(), (uint16_t)link.size(), (char*)link.data()};
  AnsiString deviceText = {(uint16_t)device.size(), (uint16_t)device.size(), (char*)device.data()};
  IoCreateSymbolicLink(&linkText, &deviceText);
}

static void DeleteLink(const std::string& link) {
  AnsiString linkText = {(uint16_t)link.size(), (uint16_t)link.size(), (char*)link.data()};
  IoDeleteSymbolicLink(&linkText);
}

// The target of a link as the game asks for it, or "" when there is no such link.
static std::string LinkTarget(const std::string& link) {
  AnsiString name = {(uint16_t)link.size(), (uint16_t)link.size(), (char*)link.data()};
  ObjectAttributes attributes = {0, &name, 0};
  uint32_t handle = 0;
  if (NtOpenSymbolicLinkObject(&handle, &attributes) != kStatusSuccess) return "";
  // Room for the longest target used in this test; a longer one would make the query fail and give
  // the same answer as a missing link.
  char target[300];
  AnsiString text = {0, sizeof(target), target};
  uint32_t length = 0;
  uint32_t status = NtQuerySymbolicLinkObject(handle, &text, &length);
  NtClose(handle);
  return status == kStatusSuccess ? std::string(target, text.length) : "";
}

// Points its drive at one target after the other until the readers are done. The drive is never
// deleted meanwhile, so a reader has no excuse for a failed open. Between those changes it makes,
// checks and removes a link of its own, which no other thread touches.
static void StressWriter(void* context) {
  StressThread* thread = (StressThread*)context;
  LinkStress* stress = thread->stress;
  std::string drive = std::string("\\??\\") + kStressLetters[thread->index] + ":";
  std::string own = "\\??\\stress" + std::to_string(thread->index);
  std::string ownTarget = "\\Device\\Harddisk0\\Partition2\\w" + std::to_string(thread->index);
  stress->started++;
  for (uint32_t round = 0; stress->readersDone.load() < LinkStress::kReaders; round++) {
    // Even rounds, the first among them, ask for target B, and odd ones for A.
    CreateLink(drive, round % 2 != 0 ? kStressTargetA : kStressTargetB);
    CreateLink(own, ownTarget);
    // A link just made must be found with its exact target; anything else means that another
    // thread's change has overwritten it.
    if (LinkTarget(own) != ownTarget) stress->lostLinks++;
    DeleteLink(own);
    stress->writerRounds++;
  }
}

// Opens f.txt through the drives again and again. Either target is a right answer, so the file's
// single byte only has to be one of the two letters.
static void StressReader(void* context) {
  StressThread* thread = (StressThread*)context;
  LinkStress* stress = thread->stress;
  stress->started++;
  while (stress->started.load() < LinkStress::kWriters + LinkStress::kReaders) YieldThread();
  for (uint32_t i = 0; i < LinkStress::kOpensEach; i++) {
    // The letters take turns: reader 1 opens H, J, K, G and so on, so the readers are spread over
    // the drives and each of them meets every writer.
    std::string name = std::string(1, kStressLetters[(thread->index + i) % LinkStress::kWriters]) + ":\\f.txt";
    AnsiString text = {(uint16_t)name.size(), (uint16_t)name.size(), name.data()};
    ObjectAttributes attributes = {0, &text, 0};
    IoStatusBlock io = {};
    uint32_t handle = 0;
    uint32_t status = NtOpenFile(&handle, kRead, &attributes, &io, 7, 0);
    if (status != kStatusSuccess) {
      uint32_t none = 0;
      // The exchange succeeds only while the field is 0, so the first failure stays and later ones
      // are merely counted.
      stress->firstFailure.compare_exchange_strong(none, status);
      stress->failedOpens++;
      continue;
    }
    char byte = 0;
    int64_t start = 0;
    NtReadFile(handle, 0, nullptr, nullptr, &io, &byte, 1, &start);
    if (byte == 'A') {
      stress->readA++;
    } else if (byte == 'B') {
      stress->readB++;
    } else {
      stress->wrongReads++;
    }
    NtClose(handle);
  }
  // Counted also after failed opens, because the writers run until all the readers have arrived
  // here.
  stress->readersDone++;
}

// Links are changed and followed by eight threads at once. An open must see a link either as it
// was or as it became: never missing, never mixed from both.
TEST_F(FileObjects, LinksChangeWhileOtherThreadsOpenThroughThem) {
  for (const char* folder : {"a", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"}) {
    CreateDirectoryA((cache + "/C/" + folder).c_str(), nullptr);
    WriteWholeFile(cache + "/C/" + folder + "/f.txt", folder[0] == 'a' ? "A" : "B");
  }
  for (uint32_t w = 0; w < LinkStress::kWriters; w++) {
    // The drives exist before any thread starts, so even the earliest open has a target.
    CreateLink(std::string("\\??\\") + kStressLetters[w] + ":", kStressTargetA);
  }
  LinkStress stress;
  StressThread threads[LinkStress::kWriters + LinkStress::kReaders];
  std::vector<uint32_t> handles;
  // Only the failures are logged while it runs.
  gVerbosity.store(kLogWarning);
  for (uint32_t i = 0; i < LinkStress::kWriters + LinkStress::kReaders; i++) {
    bool writer = i < LinkStress::kWriters;
    // Threads 0 to 3 are writers 0 to 3, threads 4 to 7 are readers 0 to 3.
    threads[i] = {&stress, writer ? i : i - LinkStress::kWriters};
    handles.push_back(StartTestThread(writer ? StressWriter : StressReader, &threads[i]));
  }
  for (uint32_t handle : handles) {
    // stress and threads lie on this function's stack and the threads use them, so all of them are
    // waited for before the results are read.
    EXPECT_EQ(WaitHandle(handle, 120000), kStatusSuccess);
    NtClose(handle);
  }
  gVerbosity.store(kLogInfo);
  EXPECT_EQ(stress.failedOpens.load(), 0u) << std::hex << stress.firstFailure.load();
  EXPECT_EQ(stress.wrongReads.load(), 0u);
  // All 1600 opens gave one of the two letters. How they divide between A and B is left to chance.
  EXPECT_EQ(stress.readA.load() + stress.readB.load(), LinkStress::kReaders * LinkStress::kOpensEach);
  EXPECT_EQ(stress.lostLinks.load(), 0u) << "of " << stress.writerRounds.load() << " rounds";
  // Without a single round by a writer, the checks above would have tested nothing.
  EXPECT_GT(stress.writerRounds.load(), 0u);
  for (uint32_t w = 0; w < LinkStress::kWriters; w++) {
    std::string drive = std::string("\\??\\") + kStressLetters[w] + ":";
    std::string target = LinkTarget(drive);
    // Either target may have been the last one set; what may not remain is a mixture or no link at
    // all.
    EXPECT_TRUE(target == kStressTargetA || target == kStressTargetB) << drive << " -> " << target;
    EXPECT_EQ(LinkTarget("\\??\\stress" + std::to_string(w)), "");
    // The fixture does not know these drives, so they are deleted here, and the last check shows
    // that a link changed so many times still goes away with one deletion.
    DeleteLink(drive);
    EXPECT_EQ(LinkTarget(drive), "");
  }
}
