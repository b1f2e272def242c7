// The program copy under Wine, called as the window calls it, on fixture installers that zipfile and
// Info-ZIP's zip made at test time (make_copy_fixtures.py): the files written against what Info-ZIP's
// unzip reads, installed_files.txt, the uninstall key as Wine's reg.exe reads it, and the stops that
// leave no list and no key. Also the installer build itself, recognised and copied.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "installer_payload.h"
#include "pages/setup_state.h"
#include "setup_paths.h"
#include "win32/program_copy_job.h"
#include "win32/setup_lock.h"

namespace {

// The window's record that AdoptProgramCopy sets is guarded by the setup lock, which the program
// makes at its start.
const bool kSetupLockMade = (InitSetupLock(), true);

// One key under the current user, shared by all tests here. Each test that copies deletes it
// first, so that a key found afterwards can only come from its own copy.
constexpr const wchar_t* kKeyPath = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TheQuimblesKerbwickPC";

std::string Backslashed(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string FixtureFolder() { return Backslashed(KERBWICK_COPY_FIXTURES); }
std::string Fixture(const std::string& name) { return FixtureFolder() + "\\" + name + ".exe"; }

// Two digits make a byte: "4b77" gives "Kw". The manifest carries names in this form so that
// spaces or odd bytes in them survive the reading of fields split at white space. A last single
// digit is dropped.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += (char)strtol(hex.substr(i, 2).c_str(), nullptr, 16);
  return bytes;
}

// What make_copy_fixtures.py says of each fixture.
struct FixtureFacts {
  // The divisor of the expected progress and, in KiB, the expected EstimatedSize.
  uint64_t total = 0;
  std::vector<std::pair<int, std::string>> written;  // index, stored name, in directory order
  std::vector<std::string> folders;
  std::string damaged;
};

// Reads the manifest on the first call and keeps it for the process. Each line gives a kind and a
// fixture name, then the fields of that kind, and lines of one fixture add up in one entry. The
// references handed out stay good, because a std::map does not move its entries when others are
// added.
const FixtureFacts& Facts(const std::string& name) {
  static std::map<std::string, FixtureFacts> facts;
  if (facts.empty()) {
    std::istringstream manifest(ReadWholeFile(FixtureFolder() + "\\manifest.txt"));
    std::string line;
    while (std::getline(manifest, line)) {
      std::istringstream fields(line);
      std::string kind, fixture, hex;
      fields >> kind >> fixture;
      FixtureFacts& f = facts[fixture];
      if (kind == "fixture") {
        fields >> f.total;
      } else if (kind == "written") {
        int index;
        fields >> index >> hex;
        f.written.push_back({index, FromHex(hex)});
      } else if (kind == "folder") {
        fields >> hex;
        f.folders.push_back(FromHex(hex));
      } else if (kind == "damaged") {
        fields >> hex;
        f.damaged = FromHex(hex);
      }
    }
  }
  // Checked before the lookup below, which would quietly add an empty entry for an unknown name.
  EXPECT_TRUE(facts.count(name)) << "no fixture " << name << " in " << FixtureFolder();
  return facts[name];
}

// The names as the reader gives them: '\' turned into '/'.
std::string AsListed(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

// Joins the two halves of the file time into one number that can be compared. A file that cannot
// be queried gives 0 and so counts as older than any real one.
uint64_t ModifiedAt(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) return 0;
  return (uint64_t)data.ftLastWriteTime.dwHighDateTime << 32 | data.ftLastWriteTime.dwLowDateTime;
}

// ---- The report, as the window would keep it

struct Recorder {
  // Guards the fields below: the copy's thread writes them through the callbacks while the test's
  // thread waits and then reads them.
  CRITICAL_SECTION lock;
  // Set by either ending, Finished or Stopped, so one wait covers both.
  HANDLE ended;
  int began = 0;
  int finished = 0;
  int stopped = 0;
  std::string error;
  std::vector<std::pair<float, std::string>> progress;
};

void Began(void* context) {
  Recorder* r = (Recorder*)context;
  EnterCriticalSection(&r->lock);
  r->began++;
  LeaveCriticalSection(&r->lock);
}
void Progressed(void* context, float fraction, const char* title) {
  Recorder* r = (Recorder*)context;
  EnterCriticalSection(&r->lock);
  // Each report is appended, so that a test can check the number of steps and their order as well
  // as the last one.
  r->progress.push_back({fraction, title});
  LeaveCriticalSection(&r->lock);
}
void Finished(void* context) {
  Recorder* r = (Recorder*)context;
  EnterCriticalSection(&r->lock);
  r->finished++;
  LeaveCriticalSection(&r->lock);
  // Has to be the last step, after the lock is left: once woken, CopyFrom goes on to delete the
  // lock and close this event.
  SetEvent(r->ended);
}
void Stopped(void* context, const char* text) {
  Recorder* r = (Recorder*)context;
  EnterCriticalSection(&r->lock);
  r->stopped++;
  // Assigning to the std::string copies the text, so the report's pointer is not needed after the
  // call.
  r->error = text;
  LeaveCriticalSection(&r->lock);
  SetEvent(r->ended);
}

// The recorder's results without its lock and event, so that they can be returned by value.
struct Outcome {
  bool started = false;
  bool ended = false;
  int began = 0;
  int finished = 0;
  int stopped = 0;
  std::string error;
  std::vector<std::pair<float, std::string>> progress;
};

// Turns the copy on its own thread into a plain call: begins it, waits up to a minute for either
// ending and takes over what was reported. A refused start has to report Stopped as well, or the
// wait would run its full time. The payload must stay in place until this returns.
Outcome CopyFrom(const uint8_t* payload, uint64_t size, const std::string& folderText) {
  Recorder recorder;
  InitializeCriticalSection(&recorder.lock);
  // Manual reset and not yet set, so an ending reported before the wait begins is not lost.
  recorder.ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The pointers handed over belong to the caller or to this function's locals, which outlast the
  // wait below.
  ProgramCopyRequest request = {
      folderText.c_str(), "1.0", payload, size, {&recorder, Began, Progressed, Finished, Stopped}};
  Outcome outcome;
  // The result only says whether the copy began; its outcome comes through the callbacks.
  outcome.started = BeginProgramCopy(request);
  outcome.ended = WaitForSingleObject(recorder.ended, 60000) == WAIT_OBJECT_0;
  // Once ended, the thread is done with the request: a later copy may start at once.
  EnterCriticalSection(&recorder.lock);
  outcome.began = recorder.began;
  outcome.finished = recorder.finished;
  outcome.stopped = recorder.stopped;
  outcome.error = recorder.error;
  outcome.progress = recorder.progress;
  LeaveCriticalSection(&recorder.lock);
  CloseHandle(recorder.ended);
  DeleteCriticalSection(&recorder.lock);
  return outcome;
}

Outcome CopyInstaller(const std::string& installer, const std::string& folderText) {
  // The bytes live in this function until CopyFrom returns, as the copy reads from them and not
  // from the file.
  std::string bytes = ReadWholeFile(installer);
  EXPECT_FALSE(bytes.empty()) << installer;
  return CopyFrom((const uint8_t*)bytes.data(), bytes.size(), folderText);
}

// ---- What lies on disk

// Every file ("name") and folder ("name/") under the folder, '/' between the parts.
std::set<std::string> Tree(const std::string& folder, const std::string& prefix = "") {
  std::set<std::string> found;
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(Wide(folder + "\\*").c_str(), &data);
  // A folder that is missing gives an empty set, so a comparison with the expected tree fails
  // rather than the walk.
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    std::string name = Narrow(data.cFileName);
    // Without this the walk would go into the folder itself and its parent without end.
    if (name == "." || name == "..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      found.insert(prefix + name + "/");
      // The prefix carries the path so far: inside "setup/" a file is recorded as
      // "setup/installed_files.txt".
      std::set<std::string> below = Tree(folder + "\\" + name, prefix + name + "/");
      found.insert(below.begin(), below.end());
    } else {
      found.insert(prefix + name);
    }
  } while (FindNextFileW(search, &data));
  FindClose(search);
  return found;
}

// The folders above each name, and the name's own folder when it is one.
void AddFolders(std::set<std::string>* tree, const std::string& name) {
  // Each '/' ends one folder: "a/b/c.txt" adds "a/" and "a/b/", and so does the folder name
  // "a/b/". A name without '/' adds nothing.
  for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
    tree->insert(name.substr(0, slash + 1));
  }
}

// What a whole copy of the fixture leaves: its files and folders, the setup folder and its list.
std::set<std::string> ExpectedTree(const FixtureFacts& facts, size_t writtenCount, bool withList) {
  // The setup folder is expected even after a stopped copy; only the list inside it depends on
  // withList.
  std::set<std::string> tree = {"setup/"};
  for (size_t i = 0; i < writtenCount && i < facts.written.size(); i++) {
    std::string name = AsListed(facts.written[i].second);
    tree.insert(name);
    AddFolders(&tree, name);
  }
  // Takes all the folder entries of the fixture, whatever writtenCount is.
  for (const std::string& folder : facts.folders) AddFolders(&tree, folder);
  if (withList) tree.insert("setup/installed_files.txt");
  return tree;
}

std::string ExpectedList(const FixtureFacts& facts) {
  std::string list;
  // Directory order, '/' between the parts and a single line feed after each name, the last one
  // included.
  for (const auto& written : facts.written) list += AsListed(written.second) + "\n";
  return list;
}

void ExpectFilesAsUnzipReadsThem(const std::string& fixture, const std::string& folder, size_t count) {
  const FixtureFacts& facts = Facts(fixture);
  for (size_t i = 0; i < count && i < facts.written.size(); i++) {
    const auto& [index, name] = facts.written[i];
    // The reference file is found by the index from the manifest, not by the position in the
    // written list.
    std::string reference = ReadWholeFile(FixtureFolder() + "\\" + fixture + "." + std::to_string(index) + ".bin");
    std::string path = folder + "\\" + Backslashed(AsListed(name));
    // Checked on its own, because an entry of zero bytes could otherwise look the same as a file
    // that was never made.
    EXPECT_TRUE(FileExists(path)) << path;
    // Compared as a truth value, so that a mismatch does not print the whole contents of two
    // programs.
    EXPECT_TRUE(ReadWholeFile(path) == reference) << name << " differs from unzip -p";
  }
}

// ---- The uninstall key, as Wine's reg.exe shows it

struct RegValue {
  std::string type;
  std::string data;
};

// The key's values, or nothing with present false when reg.exe finds no key.
std::map<std::string, RegValue> QueryKey(bool* present) {
  // The key is read by another process, so the test sees what was really stored and not what this
  // program believes it wrote.
  std::string key = "HKCU\\" + Narrow(kKeyPath);
  ChildResult result = RunChild("C:\\windows\\system32\\reg.exe", "query \"" + key + "\"", "C:\\", 30000);
  EXPECT_TRUE(result.started);
  *present = result.exitCode == 0;
  std::map<std::string, RegValue> values;
  std::istringstream lines(result.output);
  std::string line;
  while (std::getline(lines, line)) {
    // getline takes off the line feed only, and a carriage return left behind would become part of
    // the data.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Value lines are the indented ones; the key's own path and the blank lines are passed over
    // here.
    if (line.rfind("    ", 0) != 0) continue;
    // "    NAME    TYPE    DATA"
    size_t typeAt = line.find("    ", 4);
    if (typeAt == std::string::npos) continue;
    size_t dataAt = line.find("    ", typeAt + 4);
    // For "    NoModify    REG_DWORD    0x1" typeAt is 12 and dataAt 25: the name is the 8
    // characters from 4, the type the 25 - 12 - 4 = 9 from 16, and the data begins at 29. Single
    // spaces inside a value do not split it, since the search is for four.
    std::string name = line.substr(4, typeAt - 4);
    std::string type = line.substr(typeAt + 4, dataAt == std::string::npos ? std::string::npos : dataAt - typeAt - 4);
    // A value without data is kept with an empty text, so that it still counts among the key's
    // values.
    values[name] = {type, dataAt == std::string::npos ? "" : line.substr(dataAt + 4)};
  }
  return values;
}

// The result is not looked at, since the key may well be absent.
void DeleteKey() { RegDeleteKeyW(HKEY_CURRENT_USER, kKeyPath); }

void ExpectNoKey() {
  bool present = true;
  QueryKey(&present);
  EXPECT_FALSE(present) << "the uninstall key was written";
}

// The form in which reg.exe shows a REG_DWORD: a total of 5120 bytes is 5 KiB and reads 0x5.
std::string Hex(uint64_t value) {
  char text[32];
  snprintf(text, sizeof(text), "0x%llx", (unsigned long long)value);
  return text;
}

void ExpectKeyFor(const std::string& folder, const std::string& program, uint64_t total) {
  bool present = false;
  std::map<std::string, RegValue> values = QueryKey(&present);
  ASSERT_TRUE(present) << "no uninstall key";
  // The icon's path swaps the last 17 characters of program, the length of KerbwickSetup.exe, for
  // Kerbwick.exe, so program has to end in that name. Folder and program are given separately
  // because a drive's root already ends in a separator. EstimatedSize is rounded down to whole
  // KiB.
  std::map<std::string, RegValue> expected = {
      {"DisplayName", {"REG_SZ", "The Quimbles Kerbwick (PC Edition)"}},
      {"DisplayVersion", {"REG_SZ", "1.0"}},
      {"Publisher", {"REG_SZ", "Zephrane"}},
      {"InstallLocation", {"REG_SZ", folder}},
      {"UninstallString", {"REG_SZ", "\"" + program + "\" --uninstall"}},
      {"DisplayIcon", {"REG_SZ", program.substr(0, program.size() - 17) + "Kerbwick.exe"}},
      {"NoModify", {"REG_DWORD", "0x1"}},
      {"NoRepair", {"REG_DWORD", "0x1"}},
      {"EstimatedSize", {"REG_DWORD", Hex(total / 1024)}},
  };
  // Equal counts together with the loop below mean that the key holds these values and no others.
  ASSERT_EQ(values.size(), expected.size());
  for (const auto& [name, value] : expected) {
    ASSERT_TRUE(values.count(name)) << name;
    EXPECT_EQ(values[name].type, value.type) << name;
    EXPECT_EQ(values[name].data, value.data) << name;
  }
}

// The folder that would hold the install folder, with a sentinel beside it where "../escape.txt" would land.
std::string ParentWithSentinel(const std::string& name) {
  std::string parent = ScratchFolder(name);
  EXPECT_TRUE(WriteWholeFile(parent + "\\escape.txt", "sentinel"));
  return parent;
}

}  // namespace

// ---- A whole copy

TEST(ProgramCopy, WritesEveryFileAsUnzipReadsItListsThemAndRegistersTheKey) {
  DeleteKey();
  // Files left at the drive's root by an earlier run would fail the two checks for them further
  // down.
  DeleteFileW(L"C:\\x.txt");
  DeleteFileW(L"C:\\abs.txt");
  std::string parent = ParentWithSentinel("copy-tree");
  std::string folder = parent + "\\The Quimbles Kerbwick";
  const FixtureFacts& facts = Facts("tree");
  // Trailing separators are dropped from the folder's text.
  Outcome outcome = CopyInstaller(Fixture("tree"), folder + "\\/");
  ASSERT_TRUE(outcome.started);
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.began, 1);
  EXPECT_EQ(outcome.finished, 1);
  EXPECT_EQ(outcome.stopped, 0) << outcome.error;

  ExpectFilesAsUnzipReadsThem("tree", folder, facts.written.size());
  EXPECT_EQ(ReadWholeFile(folder + "\\setup\\installed_files.txt"), ExpectedList(facts));
  EXPECT_EQ(Tree(folder), ExpectedTree(facts, facts.written.size(), true));
  // Nothing beside the folder, nothing at the drive's root.
  std::set<std::string> beside;
  for (const std::string& entry : Tree(parent)) {
    // Keeps what lies directly in the parent: a name without '/' is a file there, and one whose
    // first '/' is its last character is a folder there. "The Quimbles Kerbwick/setup/" has an
    // earlier '/' and is left out.
    if (entry.find('/') == std::string::npos || entry.find('/') == entry.size() - 1) beside.insert(entry);
  }
  EXPECT_EQ(beside, (std::set<std::string>{"escape.txt", "The Quimbles Kerbwick/"}));
  EXPECT_EQ(ReadWholeFile(parent + "\\escape.txt"), "sentinel");
  EXPECT_FALSE(FileExists("C:\\x.txt"));
  EXPECT_FALSE(FileExists("C:\\abs.txt"));

  // One step a file, by bytes, titled with its name.
  ASSERT_EQ(outcome.progress.size(), facts.written.size());
  // Sums the sizes found on disk and expects each report after its file is written: with a total
  // of 400, files of 100 and 300 bytes give 0.25 and then 1.
  uint64_t done = 0;
  for (size_t i = 0; i < facts.written.size(); i++) {
    done += ReadWholeFile(folder + "\\" + Backslashed(AsListed(facts.written[i].second))).size();
    EXPECT_EQ(outcome.progress[i].second, AsListed(facts.written[i].second));
    EXPECT_FLOAT_EQ(outcome.progress[i].first, (float)((double)done / (double)facts.total)) << i;
  }

  ExpectKeyFor(folder, folder + "\\KerbwickSetup.exe", facts.total);
  DeleteKey();
}

// zip -A rewrites the offsets stored in the archive so that they allow for the program in front of
// it. The copy has to find the same entries in such a file, and the list is spelled out here to
// fix their names and order.
TEST(ProgramCopy, CopiesAPayloadThatInfoZipAdjustedWithZipA) {
  DeleteKey();
  std::string folder = ScratchFolder("copy-infozip") + "\\Kerbwick";
  Outcome outcome = CopyInstaller(Fixture("infozip"), folder);
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.finished, 1) << outcome.error;
  const FixtureFacts& facts = Facts("infozip");
  ExpectFilesAsUnzipReadsThem("infozip", folder, facts.written.size());
  EXPECT_EQ(ReadWholeFile(folder + "\\setup\\installed_files.txt"),
            "Kerbwick.exe\nKerbwickSetup.exe\nsetup/kwsetup.py\n");
  DeleteKey();
}

// ---- Stops: the files so far stay, no list and no key

TEST(ProgramCopy, StopsWithItsTextAndLeavesNoListAndNoKey) {
  const std::string damaged = "The installer's files are damaged: ";
  struct Case {
    const char* fixture;
    std::string error;
    size_t filesWritten;  // of the fixture's written ones, in order
  };
  // The error names the entry at fault, in the order of the directory. In the last two fixtures
  // the file before it has been written and stays, while the first fixture has nothing to write at
  // all.
  const Case cases[] = {
      {"folders", "The installer holds no files.", 0},
      // The name as the reader keeps it (519 bytes): never written under it.
      {"long-name", damaged + Facts("long-name").damaged.substr(0, 519), 1},
      // A flipped bit in the second file.
      {"damaged", damaged + "KerbwickSetup.exe", 1},
  };
  for (const Case& c : cases) {
    // Within the loop, so that one case cannot leave a key that the next would be blamed for.
    DeleteKey();
    std::string folder = ScratchFolder(std::string("copy-stop-") + c.fixture) + "\\Kerbwick";
    Outcome outcome = CopyInstaller(Fixture(c.fixture), folder);
    ASSERT_TRUE(outcome.ended) << c.fixture;
    EXPECT_EQ(outcome.finished, 0) << c.fixture;
    EXPECT_EQ(outcome.stopped, 1) << c.fixture;
    EXPECT_EQ(outcome.error, c.error) << c.fixture;
    // The damaged text is 35 bytes long before the name, so even the 519 bytes of the long name
    // make 554 and nothing is cut off.
    EXPECT_LE(outcome.error.size(), 599u);
    const FixtureFacts& facts = Facts(c.fixture);
    ExpectFilesAsUnzipReadsThem(c.fixture, folder, c.filesWritten);
    std::set<std::string> expected = ExpectedTree(facts, c.filesWritten, false);
    // ExpectedTree would add any folder entries of the fixture, wherever they stand in the
    // directory. These copies stop after their first file, so the set is written out instead.
    if (std::string(c.fixture) != "folders") expected = {"setup/", AsListed(facts.written[0].second)};
    EXPECT_EQ(Tree(folder), expected) << c.fixture;
    EXPECT_FALSE(FileExists(folder + "\\setup\\installed_files.txt")) << c.fixture;
    ExpectNoKey();
  }
}

TEST(ProgramCopy, AFileHeldOpenByAnotherProcessGivesTheWriteError) {
  DeleteKey();
  std::string folder = ScratchFolder("copy-held") + "\\Kerbwick";
  // The folder has to exist before the holder starts, because the holder takes a file inside it
  // before the copy has made anything.
  MakeFolderLevels(Wide(folder).c_str());
  std::string held = folder + "\\KerbwickSetup.exe";
  // Beside the install folder and not in it, so that the marker does not appear in the tree
  // compared below.
  std::string ready = folder + "\\..\\held.ready";
  std::wstring line =
      Wide("\"" + FolderOfThisProgram() + "\\setup_file_holder.exe\" \"" + held + "\" \"" + ready + "\"");
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION holder = {};
  // CreateProcessW may write into the command line, so it is given the string's own buffer and not
  // a constant text.
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &holder));
  // Waits up to 400 times 25 ms, or ten seconds, for the holder's sign; without it the copy could
  // reach the file before it is held.
  for (int i = 0; i < 400 && !FileExists(ready); i++) Sleep(25);
  ASSERT_TRUE(FileExists(ready)) << "the holder did not take the file";
  // What the copy meets: creating the held file anew fails.
  HANDLE probe = CreateFileW(Wide(held).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  // Shows that the hold works before the copy is judged by it; a copy that succeeded would
  // otherwise leave the cause open.
  EXPECT_EQ(probe, INVALID_HANDLE_VALUE);
  if (probe != INVALID_HANDLE_VALUE) CloseHandle(probe);

  Outcome outcome = CopyInstaller(Fixture("small"), folder);
  // Only after the copy has ended, so that the file is held throughout. The wait that follows
  // makes sure the process is gone and its files are closed.
  TerminateProcess(holder.hProcess, 0);
  WaitForSingleObject(holder.hProcess, 10000);
  CloseHandle(holder.hProcess);
  CloseHandle(holder.hThread);
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.stopped, 1);
  EXPECT_EQ(outcome.error,
            "Could not write a file into the chosen folder (is the game running, or is the folder read-only?): "
            "KerbwickSetup.exe");
  ExpectFilesAsUnzipReadsThem("small", folder, 1);
  // KerbwickSetup.exe is here because the holder has it open, not because the copy wrote it; only
  // the first file is compared with its reference.
  EXPECT_EQ(Tree(folder), (std::set<std::string>{"Kerbwick.exe", "KerbwickSetup.exe", "setup/"}));
  // A step is reported for a file that is written, so the one that failed adds none.
  EXPECT_EQ(outcome.progress.size(), 1u);
  ExpectNoKey();
}

TEST(ProgramCopy, AFolderThatCannotBeMadeIsRefused) {
  DeleteKey();
  std::string parent = ScratchFolder("copy-no-folder");
  // A file stands where the path needs a folder, so no level below it can be made.
  ASSERT_TRUE(WriteWholeFile(parent + "\\a file", "not a folder"));
  Outcome outcome = CopyInstaller(Fixture("small"), parent + "\\a file\\Kerbwick");
  // The refusal comes before the copy begins: began stays 0 and BeginProgramCopy returns false,
  // but the error still arrives through Stopped.
  EXPECT_FALSE(outcome.started);
  EXPECT_EQ(outcome.began, 0);
  EXPECT_EQ(outcome.stopped, 1);
  EXPECT_EQ(outcome.error,
            "That folder could not be made. Choose another one (not Program Files: Windows only lets administrators "
            "write there).");
  ExpectNoKey();
}

// "K:\" stays a drive's root: no "K:\\" in the paths written, in the key or in the setup's paths after it.
TEST(ProgramCopy, IntoADrivesRoot) {
  const char* drive = getenv("KERBWICK_COPY_DRIVE");
  if (drive == nullptr) GTEST_SKIP() << "no test drive: KERBWICK_COPY_DRIVE is not set (CTest maps K: and sets it)";
  std::string root = std::string(drive) + "\\";
  ASSERT_TRUE(FileExists(root)) << "the test drive " << drive << " is not mapped";
  DeleteKey();
  Outcome outcome = CopyInstaller(Fixture("small"), root);
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.finished, 1) << outcome.error;
  // Passes the drive without its separator, because the helper puts one in front of each name.
  ExpectFilesAsUnzipReadsThem("small", std::string(drive), 3);
  EXPECT_EQ(ReadWholeFile(root + "setup\\installed_files.txt"), "Kerbwick.exe\nKerbwickSetup.exe\nsetup/kwsetup.py\n");
  ExpectKeyFor(root, root + "KerbwickSetup.exe", Facts("small").total);

  // Takes over the folder of the copy just finished; no source is chosen and the small fixture
  // brings no game, so the next task is an installation.
  EXPECT_EQ(AdoptProgramCopy(0), kInstallFromSourceAfterCopy);
  EXPECT_EQ(Narrow(gSetupPaths.workingFolder), root);
  EXPECT_EQ(Narrow(gSetupPaths.python), root + "python\\python.exe");
  EXPECT_EQ(Narrow(gSetupPaths.script), root + "setup\\kwsetup.py");
  EXPECT_EQ(std::string(gSetupState.installFolder), root);
  DeleteKey();
  // The drive is not a scratch folder made for this test, so what the copy wrote is removed by
  // name. The setup folder comes last, since RemoveDirectoryW takes only an empty one.
  for (const char* name : {"Kerbwick.exe", "KerbwickSetup.exe", "setup\\installed_files.txt", "setup\\kwsetup.py"}) {
    DeleteFileW(Wide(root + name).c_str());
  }
  RemoveDirectoryW(Wide(root + "setup").c_str());
}

// After the copy the setup works in the folder copied into; an update of a folder that holds the game
// (no valid source) only makes the menu pictures again.
TEST(ProgramCopy, TheSetupMovesIntoTheFolderAndChoosesItsNextTask) {
  DeleteKey();
  std::string folder = ScratchFolder("copy-adopt") + "\\The Quimbles Kerbwick";
  Outcome outcome = CopyInstaller(Fixture("small"), folder + "\\");
  ASSERT_TRUE(outcome.ended);
  ASSERT_EQ(outcome.finished, 1) << outcome.error;
  struct Case {
    bool gamePresent;
    int sourceValidity;
    TaskAfterCopy next;
  };
  // The rows with the game have to come last: once default.xbe has been written below, it stays
  // for the rows that follow. With the game there, only a validity of 1 still chooses an
  // installation; 0 and -1 both lead to the repair.
  const Case cases[] = {
      {false, 0, kInstallFromSourceAfterCopy},
      {false, 1, kInstallFromSourceAfterCopy},
      {false, -1, kInstallFromSourceAfterCopy},
      {true, 0, kRepairAfterCopy},
      {true, -1, kRepairAfterCopy},
      {true, 1, kInstallFromSourceAfterCopy},
  };
  for (const Case& c : cases) {
    if (c.gamePresent) {
      MakeFolderLevels(Wide(folder + "\\Game Data").c_str());
      ASSERT_TRUE(WriteWholeFile(folder + "\\Game Data\\default.xbe", "XBEH"));
    }
    // Called once a row after a single copy, so adopting must not use up what the copy recorded.
    // The folder was given with a trailing separator, and the paths that come back must not show
    // it.
    EXPECT_EQ(AdoptProgramCopy(c.sourceValidity), c.next) << c.gamePresent << " " << c.sourceValidity;
    EXPECT_EQ(Narrow(gSetupPaths.workingFolder), folder);
    EXPECT_EQ(Narrow(gSetupPaths.python), folder + "\\python\\python.exe");
    EXPECT_EQ(Narrow(gSetupPaths.script), folder + "\\setup\\kwsetup.py");
    EXPECT_EQ(std::string(gSetupState.installFolder), folder);
  }
  DeleteKey();
}

// ---- The installer build

TEST(InstallerPayload, OnlyAnInstallerBuildIsKept) {
  struct Case {
    std::string file;
    bool installer;
  };
  // Both kinds of refusal are covered: the plain setup program with no installer payload, and an
  // image whose host lies in a folder instead of at the top.
  const Case cases[] = {
      {FolderOfThisProgram() + "\\KerbwickSetup.exe", false},
      {Fixture("host-in-folder"), false},
      {Fixture("small"), true},
      {Fixture("infozip"), true},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so that a view kept from the row before cannot be taken for this
    // one's.
    gInstallerPayload = {};
    EXPECT_EQ(OpenInstallerPayload(Wide(c.file).c_str()), c.installer) << c.file;
    if (!c.installer) {
      EXPECT_EQ(gInstallerPayload.view, nullptr) << c.file;
      continue;
    }
    // Mapped whole and kept.
    std::string bytes = ReadWholeFile(c.file);
    // Stops the test on a wrong size, because memcmp below reads that many bytes from both sides.
    ASSERT_EQ(gInstallerPayload.size, bytes.size());
    EXPECT_EQ(memcmp(gInstallerPayload.view, bytes.data(), bytes.size()), 0) << c.file;
    MEMORY_BASIC_INFORMATION region = {};
    ASSERT_NE(VirtualQuery(gInstallerPayload.view, &region, sizeof(region)), 0u);
    // A mapped view of the file rather than a copy in memory, and readable only.
    EXPECT_EQ(region.Type, (DWORD)MEM_MAPPED);
    EXPECT_EQ(region.Protect, (DWORD)PAGE_READONLY);
  }
}

TEST(InstallerPayload, TheInstallerBuildCarriesTheProgramAndCopiesIt) {
  std::string installer = Backslashed(KERBWICK_INSTALLER_BUILD);
  std::string host = Backslashed(KERBWICK_HOST_PROGRAM);
  // The installer is made by a separate step, so its absence skips the test instead of failing it.
  if (!FileExists(installer)) {
    GTEST_SKIP() << "no installer build at " << installer << ": scripts/build.sh makes it after both Windows builds";
  }
  std::string setupProgram = FolderOfThisProgram() + "\\KerbwickSetup.exe";
  // An installer older than either program would carry earlier bytes, and the comparisons below
  // would fail for that reason alone.
  if (ModifiedAt(installer) < ModifiedAt(setupProgram) || ModifiedAt(installer) < ModifiedAt(host)) {
    GTEST_SKIP() << "the installer build is older than the programs: scripts/build.sh makes it again";
  }
  std::string setup = ReadWholeFile(setupProgram);
  std::string bytes = ReadWholeFile(installer);
  ASSERT_GT(bytes.size(), setup.size());
  // The archive is appended to the unchanged setup program, so the first setup.size() bytes have
  // to match it exactly.
  EXPECT_TRUE(bytes.compare(0, setup.size(), setup) == 0) << "the installer does not begin with KerbwickSetup.exe";
  gInstallerPayload = {};
  ASSERT_TRUE(OpenInstallerPayload(Wide(installer).c_str()));

  DeleteKey();
  std::string folder = ScratchFolder("copy-installer") + "\\The Quimbles Kerbwick";
  // Copies straight from the mapped view, where the other tests copy from a buffer filled by
  // reading the file.
  Outcome outcome = CopyFrom(gInstallerPayload.view, gInstallerPayload.size, folder);
  ASSERT_TRUE(outcome.ended);
  ASSERT_EQ(outcome.finished, 1) << outcome.error;
  EXPECT_TRUE(ReadWholeFile(folder + "\\Kerbwick.exe") == ReadWholeFile(host));
  // The setup program that arrives is the plain one, without the payload that the installer
  // carries behind it.
  EXPECT_TRUE(ReadWholeFile(folder + "\\KerbwickSetup.exe") == setup);
  EXPECT_EQ(Tree(folder),
            (std::set<std::string>{"Kerbwick.exe", "KerbwickSetup.exe", "setup/", "setup/installed_files.txt"}));
  EXPECT_EQ(ReadWholeFile(folder + "\\setup\\installed_files.txt"), "Kerbwick.exe\nKerbwickSetup.exe\n");
  DeleteKey();
}
