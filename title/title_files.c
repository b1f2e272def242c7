/* The title's use of the kernel's file system, as the game uses it: drive links made with
   IoCreateSymbolicLink, files and folders opened by drive paths and device paths, reads and writes,
   queries, a rename, a listing with a pattern, deletes, the volume and disk answers. Every call goes
   through the kernel thunk table. The run is the flat layout without a save folder, so the hard
   disk's first partition is the cache's E folder beside the host; the tests look at it afterwards. */
#include <stdint.h>

#include "address_map.h"
#include "title_block.h"
#include "title_calls.h"

/* Completion is the one function here that is called back through its address, so it must pop its
   own arguments as a stdcall routine does. */
#define STDCALL __attribute__((stdcall))
/* Pastes the name onto kImport and indexes the thunk table with it: IMPORT(NtClose) reads
   KernelThunkTable[kImportNtClose]. A kernel function needs its kImport index before it can be
   used here. */
#define IMPORT(name) KernelThunkTable[kImport##name]
/* Turns a pointer into the 32-bit word that Call takes as an argument. A null pointer becomes 0,
   which is how ReadAt and WriteAt pass on a missing offset. */
#define ADDRESS(pointer) ((uint32_t)(uintptr_t)(pointer))

enum {
  kSuccess = 0,
  kNoMoreFiles = 0x80000006u,
  kEndOfFile = 0xC0000011u,
  kAccessDenied = 0xC0000022u,
  kNameInvalid = 0xC0000033u,
  kNameNotFound = 0xC0000034u,
  kNameCollision = 0xC0000035u,
};
enum {
  kGenericRead = 0x80000000u,
  kGenericWrite = 0x40000000u,
  kGenericAll = 0x10000000u,
  kMaximumAllowed = 0x02000000u,
  kDelete = 0x10000,
};
enum { kOpen = 1, kCreate = 2, kOpenIf = 3 };
enum { kFolderOption = 1, kDeleteOnCloseOption = 0x1000 };
/* This is -3 as an unsigned word, a reserved value in the place of a folder handle. CreateFile
   passes it as the root, while OpenFile passes 0, so drive paths are tried with both. */
enum { kRootDosDevices = 0xFFFFFFFDu };

typedef struct AnsiString {
  uint16_t length;
  uint16_t maximumLength;
  const char* buffer;
} AnsiString;

typedef struct ObjectAttributes {
  uint32_t rootDirectory;
  const AnsiString* objectName;
  uint32_t attributes;
} ObjectAttributes;

typedef struct IoStatus {
  uint32_t status;
  uint32_t information;
} IoStatus;

static uint32_t Length(const char* text) {
  uint32_t length = 0;
  while (text[length] != 0) length++;
  return length;
}

/* The length leaves out the terminator and the maximum counts it, so "kept" gives 4 and 5. The
   characters are not copied: the text must outlive the string, and it must be short enough for
   16-bit lengths. */
static AnsiString Counted(const char* text) {
  AnsiString string = {(uint16_t)Length(text), (uint16_t)(Length(text) + 1), text};
  return string;
}

static int SameBytes(const void* a, const void* b, uint32_t count) {
  const uint8_t* x = (const uint8_t*)a;
  const uint8_t* y = (const uint8_t*)b;
  for (uint32_t i = 0; i < count; i++) {
    if (x[i] != y[i]) return 0;
  }
  return 1;
}

/* Reads 32 bits at a byte offset of a record the kernel filled. For a 64-bit field this is the low
   half; the high half is the word 4 bytes further on. */
static uint32_t Word(const uint8_t* record, uint32_t offset) { return *(const uint32_t*)(record + offset); }

/* ---- The calls, each with its own stack bytes ---- */

static uint32_t CreateFile(uint32_t* handle, uint32_t access, const char* name, uint32_t disposition, uint32_t options,
                           IoStatus* io) {
  /* The name and the attributes live on this stack frame and the kernel gets their addresses, so
     they hold only until the call returns. */
  AnsiString text = Counted(name);
  ObjectAttributes attributes = {kRootDosDevices, &text, 0};
  *handle = 0;
  /* All ones is a value the checks never expect, so a later check of io->information passes only
     if the call itself wrote the block, even when the call was refused. */
  io->status = io->information = 0xFFFFFFFFu;
  /* The 36 is the stack bytes of the call, nine arguments of four bytes each. The two numbers must
     change together if an argument is added, as in the other wrappers (24 and 6, 32 and 8). */
  return Call("files: NtCreateFile keeps the convention",
              IMPORT(NtCreateFile),
              36,
              0,
              9,
              ADDRESS(handle),
              access,
              ADDRESS(&attributes),
              ADDRESS(io),
              0,
              0,
              0,
              disposition,
              options);
}

static uint32_t OpenFile(uint32_t* handle, uint32_t access, const char* name, uint32_t options, IoStatus* io) {
  AnsiString text = Counted(name);
  ObjectAttributes attributes = {0, &text, 0};
  *handle = 0;
  io->status = io->information = 0xFFFFFFFFu;
  /* The 7 joins the NT share bits for reading, writing and deleting (1, 2 and 4), where CreateFile
     shares nothing. A call made with this wrapper opens only what is already there, as it has no
     disposition. */
  return Call("files: NtOpenFile keeps the convention",
              IMPORT(NtOpenFile),
              24,
              0,
              6,
              ADDRESS(handle),
              access,
              ADDRESS(&attributes),
              ADDRESS(io),
              7,
              options);
}

static uint32_t Close(uint32_t handle) {
  return Call("files: NtClose keeps the convention", IMPORT(NtClose), 4, 0, 1, handle);
}

/* A read at offset (none: -1 in the high word stands for "current" as the game writes it). */
static uint32_t ReadAt(uint32_t handle, void* buffer, uint32_t length, const int64_t* offset, IoStatus* io) {
  /* Set to all ones for the same reason as in CreateFile: a read that gives 0 bytes must be seen
     to have written that 0. */
  io->status = io->information = 0xFFFFFFFFu;
  /* The three zeros after the handle are the event, the completion routine and its context.
     CheckVolumeAndDisk needs those, so it makes this call itself. */
  return Call("files: NtReadFile keeps the convention",
              IMPORT(NtReadFile),
              32,
              0,
              8,
              handle,
              0,
              0,
              0,
              ADDRESS(io),
              ADDRESS(buffer),
              length,
              ADDRESS(offset));
}

/* A null offset writes at the handle's current position. Unlike ReadAt this leaves io as it was,
   so the caller's earlier values stay there until the kernel writes new ones. */
static uint32_t WriteAt(uint32_t handle, const void* buffer, uint32_t length, const int64_t* offset, IoStatus* io) {
  return Call("files: NtWriteFile keeps the convention",
              IMPORT(NtWriteFile),
              32,
              0,
              8,
              handle,
              0,
              0,
              0,
              ADDRESS(io),
              ADDRESS(buffer),
              length,
              ADDRESS(offset));
}

/* The kernel takes the status block second, while this wrapper takes it last. The class number
   picks the record's layout: the callers use 4 for basic, 5 for standard and 14 for position. */
static uint32_t QueryFile(uint32_t handle, void* buffer, uint32_t length, uint32_t infoClass, IoStatus* io) {
  return Call("files: NtQueryInformationFile keeps the convention",
              IMPORT(NtQueryInformationFile),
              20,
              0,
              5,
              handle,
              ADDRESS(io),
              ADDRESS(buffer),
              length,
              infoClass);
}

/* Takes the same order of arguments as QueryFile. The callers use class 10 to rename and class 13
   to mark for deletion, both on handles opened with kDelete. */
static uint32_t SetFile(uint32_t handle, const void* buffer, uint32_t length, uint32_t infoClass, IoStatus* io) {
  return Call("files: NtSetInformationFile keeps the convention",
              IMPORT(NtSetInformationFile),
              20,
              0,
              5,
              handle,
              ADDRESS(io),
              ADDRESS(buffer),
              length,
              infoClass);
}

static uint32_t QueryVolume(uint32_t handle, void* buffer, uint32_t length, uint32_t infoClass, IoStatus* io) {
  return Call("files: NtQueryVolumeInformationFile keeps the convention",
              IMPORT(NtQueryVolumeInformationFile),
              20,
              0,
              5,
              handle,
              ADDRESS(io),
              ADDRESS(buffer),
              length,
              infoClass);
}

/* The two zeros after the code are the input buffer and its length: the disk calls made here only
   bring data back. */
static uint32_t Ioctl(uint32_t handle, uint32_t code, void* out, uint32_t length, IoStatus* io) {
  return Call("files: NtDeviceIoControlFile keeps the convention",
              IMPORT(NtDeviceIoControlFile),
              40,
              0,
              10,
              handle,
              0,
              0,
              0,
              ADDRESS(io),
              code,
              0,
              0,
              ADDRESS(out),
              length);
}

/* The next entry of a listing: pattern null keeps the listing of the call before. */
static uint32_t NextEntry(uint32_t handle, uint8_t* record, uint32_t length, const char* pattern, IoStatus* io) {
  /* Counted reads through its pointer, so a null pattern has to be replaced before it gets there.
     The kernel is still passed 0 in that case, not the address of this text. */
  AnsiString text = Counted(pattern != 0 ? pattern : "");
  /* Class 1 is the directory record, with the size at 40, the name's length at 60 and the name at
     64. The last 0 means the listing is not started over, so each call goes on from the one
     before. */
  return Call("files: NtQueryDirectoryFile keeps the convention",
              IMPORT(NtQueryDirectoryFile),
              40,
              0,
              10,
              handle,
              0,
              0,
              0,
              ADDRESS(io),
              ADDRESS(record),
              length,
              1,
              pattern != 0 ? ADDRESS(&text) : 0,
              0);
}

/* Asks by name without opening a handle, so nothing has to be closed afterwards. This lets
   CheckHardDiskFile see whether a file exists before and after a close. The record takes 56 bytes. */
static uint32_t Attributes(const char* name, uint8_t* record) {
  AnsiString text = Counted(name);
  ObjectAttributes attributes = {0, &text, 0};
  return Call("files: NtQueryFullAttributesFile keeps the convention",
              IMPORT(NtQueryFullAttributesFile),
              8,
              0,
              2,
              ADDRESS(&attributes),
              ADDRESS(record));
}

/* The first name is the link and the second is the device path it leads to. The opens on that
   drive depend on it, so its status is checked at once. */
static void Link(const char* link, const char* device) {
  AnsiString linkText = Counted(link), deviceText = Counted(device);
  CheckEqual("files: IoCreateSymbolicLink",
             Call("files: IoCreateSymbolicLink keeps the convention",
                  IMPORT(IoCreateSymbolicLink),
                  8,
                  0,
                  2,
                  ADDRESS(&linkText),
                  ADDRESS(&deviceText)),
             kSuccess);
}

/* A file created new, written whole and closed. */
static void MakeFile(const char* name, const char* content) {
  uint32_t handle;
  IoStatus io;
  CreateFile(&handle, kGenericRead | kGenericWrite, name, kCreate, 0, &io);
  WriteAt(handle, content, Length(content), 0, &io);
  Close(handle);
}

/* ---- The DVD: the game folder, read-only ---- */

static void CheckDvd(void) {
  uint32_t handle;
  IoStatus io;
  CheckEqual("files: the DVD refuses write access",
             OpenFile(&handle, kGenericRead | kGenericWrite, "\\??\\D:\\" KW_FILES_DVD_FILE, 0, &io),
             kAccessDenied);
  /* OpenFile filled the block with ones first, so the 5 shows that the kernel reports a result
     here even though the open failed. */
  CheckEqual("files: a refused open tells the file is not there", io.information, 5);
  CheckEqual(
      "files: the DVD opens for reading", OpenFile(&handle, kGenericRead, "D:\\" KW_FILES_DVD_FILE, 0, &io), kSuccess);
  CheckEqual("files: a file opened tells 1", io.information, 1);

  uint8_t buffer[64];
  /* These offsets set what the DVD file must be: no longer than 200 bytes, so that the first read
     starts past its end, and ending in 0123456789, so that 50 bytes asked for at 10 before the end
     bring exactly those 10. */
  int64_t past = 200, near = KW_FILES_DVD_FILE_SIZE - 10, start = 0;
  CheckEqual("files: a read past the end", ReadAt(handle, buffer, 16, &past, &io), kEndOfFile);
  CheckEqual("files: a read past the end reads nothing", io.information, 0);
  CheckEqual("files: a read reaching past the end", ReadAt(handle, buffer, 50, &near, &io), kSuccess);
  CheckEqual("files: a read reaching past the end reads up to it", io.information, 10);
  CheckEqual("files: those bytes are the file's", SameBytes(buffer, "0123456789", 10), 1);
  /* Reading 4 bytes at offset 0 leaves the position at 4. The next read has no offset and so must
     bring bytes 4 to 6, "456". */
  ReadAt(handle, buffer, 4, &start, &io);
  CheckEqual("files: the next read goes on from the position", ReadAt(handle, buffer, 3, 0, &io), kSuccess);
  CheckEqual("files: the position after a read", SameBytes(buffer, "456", 3), 1);
  /* Kept now because the refused write below is given the same status block and may overwrite the
     3. */
  uint32_t before = io.information;
  CheckEqual(
      "files: a write to a file opened for reading is refused", WriteAt(handle, "x", 1, &start, &io), kAccessDenied);
  CheckEqual("files: that read read 3", before, 3);

  uint8_t record[56] = {0};
  CheckEqual("files: the DVD file's attributes", Attributes("D:\\" KW_FILES_DVD_FILE, record), kSuccess);
  /* In this record the file size starts at offset 40 and the attributes at 48, where 1 is the
     read-only bit. */
  CheckEqual("files: its size", Word(record, 40), KW_FILES_DVD_FILE_SIZE);
  CheckEqual("files: read-only", Word(record, 48), 1);
  CheckEqual("files: a missing file has no attributes", Attributes("D:\\missing.bin", record), kNameNotFound);
  CheckEqual("files: a name leaving the DVD is refused",
             OpenFile(&handle, kGenericRead, "D:\\..\\Kerbwick.ini", 0, &io),
             kNameInvalid);
  Close(handle);
}

/* ---- A file on the hard disk: create, write, read back, query, rename, delete ---- */

static void CheckHardDiskFile(void) {
  uint32_t folder, handle;
  IoStatus io;
  CheckEqual(
      "files: a folder is made", CreateFile(&folder, kGenericRead, "E:\\files", kOpenIf, kFolderOption, &io), kSuccess);
  /* With kOpenIf a folder already there would be opened and tell 1. The 2 therefore asks for a
     disk on which E:\files does not exist yet. */
  CheckEqual("files: a folder made tells 2", io.information, 2);
  Close(folder);

  static const char kText[] = "Kerbwick keeps its files";
  /* Leaves out the terminator: 24 bytes are written and expected back. */
  uint32_t length = sizeof(kText) - 1;
  CheckEqual("files: a file is created",
             CreateFile(&handle, kGenericRead | kGenericWrite | kDelete, "E:\\files\\note.txt", kCreate, 0, &io),
             kSuccess);
  CheckEqual("files: a file created tells 2", io.information, 2);
  CheckEqual("files: a write", WriteAt(handle, kText, length, 0, &io), kSuccess);
  /* The create left 2 in this field, so finding 24 shows that the write reported its own count. */
  CheckEqual("files: a write tells its bytes", io.information, length);
  CheckEqual(
      "files: NtFlushBuffersFile",
      Call("files: NtFlushBuffersFile keeps the convention", IMPORT(NtFlushBuffersFile), 8, 0, 2, handle, ADDRESS(&io)),
      kSuccess);

  uint8_t standard[24] = {0};
  CheckEqual("files: the standard record", QueryFile(handle, standard, sizeof(standard), 5, &io), kSuccess);
  CheckEqual("files: its end of file", Word(standard, 8), length);
  /* The 24 bytes take up one whole allocation unit of 16384 bytes. The record holds the allocation
     size at 0, the end of file at 8 and the number of links at 16. */
  CheckEqual("files: its allocation size", Word(standard, 0), 16384);
  CheckEqual("files: one link", Word(standard, 16), 1);
  uint8_t position[8] = {0};
  QueryFile(handle, position, sizeof(position), 14, &io);
  CheckEqual("files: the position after the write", Word(position, 0), length);
  uint8_t basic[40] = {0};
  QueryFile(handle, basic, sizeof(basic), 4, &io);
  /* The basic record holds four 8-byte times, so its attributes start at 32. The value 128 is the
     normal attribute, meaning that no other is set. */
  CheckEqual("files: a writable file's attributes", Word(basic, 32), 128);
  /* The basic record needs 40 bytes, and 39 is one too few. The call must refuse with the status
     for a small buffer and not fill in part of the record. */
  CheckEqual("files: a record too short", QueryFile(handle, basic, 39, 4, &io), 0xC0000023u);

  char back[32] = {0};
  /* The write left the position at 24, the end of the file, so the read back has to name offset 0.
     The buffer of 32 bytes is larger than the file, so the count must come back as 24. */
  int64_t start = 0;
  CheckEqual("files: a read back", ReadAt(handle, back, sizeof(back), &start, &io), kSuccess);
  CheckEqual("files: reads back what was written", io.information == length && SameBytes(back, kText, length), 1);

  static const char kNewName[] = "E:\\files\\renamed.txt";
  /* The kernel reads this by offset: the replace flag at 0, the root at 4 and the counted name at
     8. The padding keeps the root on its 4-byte place, and the name points to kNewName without
     copying it. */
  struct {
    uint8_t replace;
    uint8_t padding[3];
    uint32_t root;
    AnsiString name;
  } rename = {1, {0}, 0, Counted(kNewName)};
  CheckEqual("files: a rename", SetFile(handle, &rename, sizeof(rename), 10, &io), kSuccess);
  Close(handle);
  CheckEqual(
      "files: the old name is gone", OpenFile(&handle, kGenericRead, "E:\\files\\note.txt", 0, &io), kNameNotFound);
  CheckEqual("files: the new name opens", OpenFile(&handle, kGenericRead, kNewName, 0, &io), kSuccess);
  /* Clears the bytes of the earlier read, which are the very ones expected, so that a read that
     brought nothing could not pass the comparison. */
  for (uint32_t i = 0; i < sizeof(back); i++) back[i] = 0;
  ReadAt(handle, back, sizeof(back), 0, &io);
  CheckEqual("files: the renamed file reads the same", SameBytes(back, kText, length), 1);
  Close(handle);

  /* Deletes: marked by the disposition class, and by the open's option. */
  OpenFile(&handle, kGenericRead | kDelete, kNewName, 0, &io);
  /* The disposition record is a single byte, and 1 marks the file. The mark alone does not remove
     it, so the check by name comes after the close. */
  uint8_t yes = 1;
  CheckEqual("files: marked to be deleted", SetFile(handle, &yes, 1, 13, &io), kSuccess);
  Close(handle);
  uint8_t record[56];
  CheckEqual("files: a marked file is deleted at its close", Attributes(kNewName, record), kNameNotFound);
  CreateFile(
      &handle, kGenericRead | kGenericWrite | kDelete, "E:\\files\\temporary.bin", kCreate, kDeleteOnCloseOption, &io);
  WriteAt(handle, "temporary", 9, 0, &io);
  /* Asked by name while the handle is still open: the option must take effect at the close and not
     at the create. */
  CheckEqual(
      "files: a delete-on-close file is there while open", Attributes("E:\\files\\temporary.bin", record), kSuccess);
  Close(handle);
  CheckEqual("files: a delete-on-close file is gone after its close",
             Attributes("E:\\files\\temporary.bin", record),
             kNameNotFound);
}

/* ---- What an open may do, and renames onto a name in use ---- */

typedef struct RenameRecord {
  uint8_t replace;
  uint8_t padding[3];
  uint32_t root;
  AnsiString name;
} RenameRecord;

static void CheckAccessAndRenames(void) {
  uint32_t handle;
  IoStatus io;
  /* Neither this access nor MAXIMUM_ALLOWED contains the kGenericWrite bit. The kernel has to see
     that they take in writing, and refuse them on the DVD too. */
  CheckEqual("files: the DVD refuses GENERIC_ALL",
             OpenFile(&handle, kGenericAll, "D:\\" KW_FILES_DVD_FILE, 0, &io),
             kAccessDenied);
  CheckEqual("files: the DVD refuses MAXIMUM_ALLOWED",
             OpenFile(&handle, kMaximumAllowed, "D:\\" KW_FILES_DVD_FILE, 0, &io),
             kAccessDenied);
  CheckEqual(
      "files: GENERIC_ALL creates", CreateFile(&handle, kGenericAll, "E:\\files\\all.txt", kCreate, 0, &io), kSuccess);
  CheckEqual("files: a GENERIC_ALL open writes", WriteAt(handle, "all", 3, 0, &io), kSuccess);
  Close(handle);

  /* A save the game keeps, and another file renamed onto its name without asking to replace it. */
  MakeFile("E:\\files\\kept.sav", "kept");
  MakeFile("E:\\files\\moving.sav", "moving");
  OpenFile(&handle, kGenericRead | kGenericWrite | kDelete, "E:\\files\\moving.sav", 0, &io);
  /* Here the replace flag is 0, where CheckHardDiskFile used 1. With 1 the rename would ask to
     take the place of kept.sav. */
  RenameRecord rename = {0, {0}, 0, Counted("E:\\files\\kept.sav")};
  CheckEqual("files: a rename onto a file in use without replacing is refused",
             SetFile(handle, &rename, sizeof(rename), 10, &io),
             kNameCollision);
  Close(handle);
  char back[8] = {0};
  OpenFile(&handle, kGenericRead, "E:\\files\\kept.sav", 0, &io);
  ReadAt(handle, back, sizeof(back), 0, &io);
  /* The buffer takes 8 bytes, so a count of 4 shows the whole file is still "kept". Had the rename
     gone through, the count would be 6, for "moving". */
  CheckEqual("files: the file in the way keeps its bytes", io.information == 4 && SameBytes(back, "kept", 4), 1);
  /* Opened without write access, a file of the hard disk is still not read-only. */
  uint8_t basic[40] = {0};
  QueryFile(handle, basic, sizeof(basic), 4, &io);
  CheckEqual("files: a hard-disk file opened to read has the disk's attributes", Word(basic, 32), 128);
  Close(handle);
}

/* ---- A listing with a pattern ---- */

static void CheckListing(void) {
  uint32_t folder;
  IoStatus io;
  CreateFile(&folder, kGenericRead, "E:\\files\\list", kCreate, kFolderOption, &io);
  Close(folder);
  MakeFile("E:\\files\\list\\a.SAV", "a");
  MakeFile("E:\\files\\list\\b.txt", "bb");
  MakeFile("E:\\files\\list\\c.sav", "ccc");
  CheckEqual(
      "files: the folder opens", OpenFile(&folder, kGenericRead, "E:\\files\\list", kFolderOption, &io), kSuccess);
  /* The fixed part of the record takes 64 bytes and the other 32 are room for the name. The
     longest name here has 5 characters. */
  uint8_t record[64 + 32];
  /* Each expected name sets its own bit, so the order of the listing does not matter. Both names
     give 1 | 2 = 3, while the same name twice would leave a bit unset. */
  uint32_t seen = 0, wrong = 0;
  for (int i = 0; i < 2; i++) {
    /* Only the first call gives the pattern. The second passes null and must go on with the same
       listing, which belongs to the open folder handle. */
    uint32_t status = NextEntry(folder, record, sizeof(record), i == 0 ? "*.SAV" : 0, &io);
    uint32_t nameLength = Word(record, 60);
    const char* name = (const char*)record + 64;
    /* The name is compared by its length and bytes, so nothing here depends on a terminator after
       it in the record. */
    if (status == kSuccess && nameLength == 5 && SameBytes(name, "a.SAV", 5)) {
      seen |= 1;
    } else if (status == kSuccess && nameLength == 5 && SameBytes(name, "c.sav", 5)) {
      seen |= 2;
    } else {
      wrong++;
    }
    if (status == kSuccess) CheckEqual("files: a listed file's size", Word(record, 40), name[0] == 'a' ? 1 : 3);
  }
  CheckEqual("files: *.SAV lists a.SAV and c.sav", seen, 3);
  CheckEqual("files: *.SAV lists nothing else", wrong, 0);
  /* A third call, again without a pattern: both matches have been given, so it must report the end
     and not bring b.txt or start again. */
  CheckEqual("files: then no more files", NextEntry(folder, record, sizeof(record), 0, &io), kNoMoreFiles);
  Close(folder);
}

/* ---- The volume, the disk and the links ---- */

static uint32_t gCompletions;
static uint32_t gCompletionContext;

static void STDCALL Completion(void* context, IoStatus* io, uint32_t reserved) {
  gCompletions++;
  /* Folds the three arguments into one number for a single check. Context 0x40, 8 bytes read and a
     reserved 0 give 0x40 + 0 + 0x80000 = 0x80040, so any other reserved value shows as a
     difference. */
  gCompletionContext = ADDRESS(context) + reserved + (io->information << 16);
}

static void CheckVolumeAndDisk(void) {
  uint32_t handle;
  IoStatus io;
  OpenFile(&handle, kGenericRead, "D:\\" KW_FILES_DVD_FILE, 0, &io);
  uint8_t size[24] = {0};
  CheckEqual("files: the volume's size", QueryVolume(handle, size, sizeof(size), 3, &io), kSuccess);
  /* A unit is 32 sectors of 512 bytes, or 16384 bytes, so 0x40000 units make 4 GiB and 0x20000
     make 2 GiB. Only the low halves of the two 64-bit counts are read. */
  CheckEqual("files: total units", Word(size, 0), 0x40000);
  CheckEqual("files: available units", Word(size, 8), 0x20000);
  CheckEqual("files: sectors a unit", Word(size, 16), 32);
  CheckEqual("files: bytes a sector", Word(size, 20), 512);
  uint8_t attributes[16] = {0};
  CheckEqual("files: the volume's file system", QueryVolume(handle, attributes, sizeof(attributes), 5, &io), kSuccess);
  /* The name's length is at 8 and the name follows at 12, so the 16-byte buffer has room for
     exactly these four letters. */
  CheckEqual("files: is FATX", Word(attributes, 8) == 4 && SameBytes(attributes + 12, "FATX", 4), 1);
  uint8_t volume[24] = {0};
  QueryVolume(handle, volume, sizeof(volume), 1, &io);
  CheckEqual("files: the volume's serial number", Word(volume, 8), 0x4B574843u);

  /* A read with an event and a completion routine: both done by the time the call returns. */
  uint32_t event = 0;
  /* The last 0 creates the event not signalled, so a wait that succeeds later shows that the read
     set it. */
  Call("files: NtCreateEvent keeps the convention", IMPORT(NtCreateEvent), 16, 0, 4, ADDRESS(&event), 0, 0, 0);
  uint8_t buffer[8];
  /* The zero in none is a timeout of no time at all. The wait below returns at once, so an event
     left unset fails the check and does not hang the run. */
  int64_t start = 0, none = 0;
  gCompletions = 0;
  Call("files: NtReadFile keeps the convention",
       IMPORT(NtReadFile),
       32,
       0,
       8,
       handle,
       event,
       ADDRESS(Completion),
       0x40,
       ADDRESS(&io),
       ADDRESS(buffer),
       8,
       ADDRESS(&start));
  CheckEqual("files: the completion routine was called once", gCompletions, 1);
  CheckEqual("files: with its context, the io status and 0", gCompletionContext, 0x40 + (8 << 16));
  CheckEqual("files: the read's event is set",
             Call("files: NtWaitForSingleObject keeps the convention",
                  IMPORT(NtWaitForSingleObject),
                  12,
                  0,
                  3,
                  event,
                  0,
                  ADDRESS(&none)),
             kSuccess);
  Close(event);
  Close(handle);

  /* The path names the partition device with no file or folder after it, so the handle stands for
     the disk itself, as the two disk calls below need. */
  CheckEqual("files: the first partition opens raw",
             OpenFile(&handle, kGenericRead | kGenericWrite, "\\Device\\Harddisk0\\Partition1", 0, &io),
             kSuccess);
  uint8_t partition[32] = {0};
  CheckEqual("files: the partition's information", Ioctl(handle, 0x74004, partition, sizeof(partition), &io), kSuccess);
  CheckEqual("files: its start", Word(partition, 0), 0xABE80000u);
  /* The length does not fit in 32 bits, so both halves are checked: 1 in the high word and
     0x312D6000 in the low make 0x1312D6000 bytes. */
  CheckEqual("files: its length", Word(partition, 8) == 0x312D6000u && Word(partition, 12) == 1, 1);
  CheckEqual("files: its number", Word(partition, 20), 1);
  uint8_t geometry[24] = {0};
  CheckEqual("files: the disk's geometry", Ioctl(handle, 0x70000, geometry, sizeof(geometry), &io), kSuccess);
  CheckEqual("files: 973 cylinders", Word(geometry, 0), 973);
  CheckEqual("files: 63 sectors a track", Word(geometry, 16), 63);
  /* A disk call that is not known must fail with the NT status for an invalid device request, not
     succeed with the buffer untouched. */
  CheckEqual("files: an unknown disk call", Ioctl(handle, 0x2D1080, geometry, sizeof(geometry), &io), 0xC0000010u);
  Close(handle);

  /* No path follows the drive, as the link itself is opened and not what it leads to. CheckFiles
     makes links for E: and T: only, so D: must exist before the run. */
  AnsiString name = Counted("\\??\\D:");
  ObjectAttributes attributesOfLink = {0, &name, 0};
  uint32_t link = 0;
  CheckEqual("files: the D: link opens",
             Call("files: NtOpenSymbolicLinkObject keeps the convention",
                  IMPORT(NtOpenSymbolicLinkObject),
                  8,
                  0,
                  2,
                  ADDRESS(&link),
                  ADDRESS(&attributesOfLink)),
             kSuccess);
  char target[64] = {0};
  /* AnsiString points to constant text, but here the kernel writes into the buffer. The length
     starts at 0 and the maximum of 64 tells how much room there is. */
  struct {
    uint16_t length;
    uint16_t maximumLength;
    char* buffer;
  } targetText = {0, sizeof(target), target};
  uint32_t targetLength = 0;
  Call("files: NtQuerySymbolicLinkObject keeps the convention",
       IMPORT(NtQuerySymbolicLinkObject),
       12,
       0,
       3,
       link,
       ADDRESS(&targetText),
       ADDRESS(&targetLength));
  /* The target counts 14 characters, 7 for \Device and 7 for \CdRom0, without a terminator. */
  CheckEqual("files: D: is the DVD", targetLength == 14 && SameBytes(target, "\\Device\\CdRom0", 14), 1);
  Close(link);
}

/* ---- High scores through the title-data link ---- */

static void CheckTitleData(void) {
  uint32_t handle;
  IoStatus io;
  /* The game makes its title-data folder before it keeps anything there. */
  CreateFile(&handle, kGenericRead, "E:\\TDATA", kOpenIf, kFolderOption, &io);
  Close(handle);
  /* Folders are made one level at a time, the parent first. This one is where the T: link leads,
     so it has to exist before a file can be created through T:. */
  CreateFile(&handle, kGenericRead, "E:\\TDATA\\4B570021", kOpenIf, kFolderOption, &io);
  Close(handle);
  /* Through the link this name becomes E:\TDATA\4B570021\HIGH-SCORE.SAV. */
  CheckEqual("files: the high scores are created through T:",
             CreateFile(&handle, kGenericRead | kGenericWrite, "T:\\HIGH-SCORE.SAV", kOpenIf, 0, &io),
             kSuccess);
  WriteAt(handle, "scores", 6, 0, &io);
  Close(handle);
  AnsiString link = Counted("\\??\\T:");
  Call("files: IoDeleteSymbolicLink keeps the convention", IMPORT(IoDeleteSymbolicLink), 4, 0, 1, ADDRESS(&link));
  /* The file is still on the disk under E:, so the refusal comes from the drive name alone. The
     status is the one for a path not found, not kNameNotFound, which a missing file gives. */
  CheckEqual("files: without its link T: is unmapped",
             CreateFile(&handle, kGenericRead, "T:\\HIGH-SCORE.SAV", kOpen, 0, &io),
             0xC000003Au);
}

/* Runs all the file checks, and their order matters. The links come first because the later paths
   use E: and T:; the T: link is made before its folder exists, which CheckTitleData sees to. That
   check comes last and removes the T: link, so nothing after it may use that drive. */
void CheckFiles(void) {
  Link("\\??\\E:", "\\Device\\Harddisk0\\Partition1");
  Link("\\??\\T:", "\\Device\\Harddisk0\\Partition1\\TDATA\\4B570021");
  CheckDvd();
  CheckHardDiskFile();
  CheckAccessAndRenames();
  CheckListing();
  CheckVolumeAndDisk();
  CheckTitleData();
}
