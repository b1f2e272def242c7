// The removal under Wine, started as page 6's Remove starts it, on fixture trees with sentinel files
// beside and outside everything that must go: the ticked boxes, the list's lines, links, a drive's
// root, files the game holds, the shortcuts and the uninstall key.
#include <gtest/gtest.h>

#include <windows.h>
// after windows.h
#include <shlobj.h>

#include <iostream>
#include <string>
#include <vector>

#include "pages/page_controls.h"
#include "pages/setup_state.h"
#include "removal_fixtures.h"
#include "setup_hooks.h"
#include "setup_options.h"
#include "win32/setup_lock.h"

namespace {

// The window's record that the removal reads and sets is guarded by the setup lock, which the
// program makes at its start.
const bool kSetupLockMade = (InitSetupLock(), true);

// One key for the whole test program, under the current user. Tests that expect the entry to stay
// leave it behind unless they delete it or a later removal does, so a test writes its own location
// before it removes.
constexpr const wchar_t* kKeyPath = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TheQuimblesKerbwickPC";

// What the installer lists, what the fixed lists name, and what the player adds.
const std::vector<std::string> kListedFiles = {
    "Kerbwick.exe", "KerbwickSetup.exe", "setup/kwsetup.py", "setup/tools/upscale.py", "setup/wrappers/wrap.py"};
// The list file has to stay the first entry: the test with held files skips exactly that one
// through begin() + 1. The last entry is a file no list names, which goes because the whole python
// folder does.
const std::vector<std::string> kAlwaysGone = {"setup\\installed_files.txt",
                                              "KerbwickSetup.log",
                                              "KerbwickVR.log",
                                              "KerbwickVR-previous.log",
                                              "setup\\__pycache__\\kwsetup.pyc",
                                              "setup\\tools\\__pycache__\\upscale.pyc",
                                              "setup\\wrappers\\__pycache__\\wrap.pyc",
                                              "setup\\models\\x4.bin",
                                              "python\\python.exe",
                                              "python\\Lib\\site-packages\\players-own.py"};
// These go with the first box only. The tests also expect the two top folders, Game Data and Setup
// Work, to be gone then.
const std::vector<std::string> kGameFiles = {
    "Game Data\\default.xbe", "Game Data\\PC\\textures\\hd_status.txt", "Setup Work\\hd\\part.bin"};
// These go with the second box only. The game's own logs belong here, while the setup and VR logs
// above go whatever is ticked.
const std::vector<std::string> kSaves = {"Save Data\\E\\UDATA\\save.dat",
                                         "Screenshots\\shot.png",
                                         "Kerbwick.ini",
                                         "Kerbwick.log",
                                         "Kerbwick-previous.log",
                                         "Kerbwick-crash.log"};
// A player's files outside every list: they stay, and so does the folder holding them.
const std::vector<std::string> kPlayersOwn = {"my notes.txt", "setup\\my-settings.txt", "Save Data2\\x.dat"};

std::string Utf8Listed(std::string name) {
  for (char& c : name) c = c == '/' ? '\\' : c;
  return name;
}

struct Install {
  std::string parent;  // holds the install folder and sentinels beside it
  std::string folder;
};

// An install with every kind of file, its list, its key and the three shortcuts.
Install MakeInstall(const std::string& name, bool players = true, bool list = true) {
  Install install;
  install.parent = ScratchFolder(name);
  install.folder = install.parent + "\\The Quimbles Kerbwick";
  std::string listed;
  for (const std::string& file : kListedFiles) {
    MakeFiles(install.folder, {Utf8Listed(file)});
    // The list keeps the forward slashes and ends each line with a single newline, while the file
    // just made has its name with backslashes.
    listed += file + "\n";
  }
  // This also makes a placeholder for the list itself, since kAlwaysGone names it. The real list
  // must therefore be written after this call, and a test without a list has to delete the
  // placeholder.
  MakeFiles(install.folder, kAlwaysGone);
  MakeFiles(install.folder, kGameFiles);
  MakeFiles(install.folder, kSaves);
  if (players) MakeFiles(install.folder, kPlayersOwn);
  if (list) {
    EXPECT_TRUE(WriteWholeFile(install.folder + "\\setup\\installed_files.txt", listed));
  } else {
    DeleteFileW(Wide(install.folder + "\\setup\\installed_files.txt").c_str());
  }
  // Sits in the parent folder, so a removal that climbs one level out of the install is noticed.
  MakeFiles(install.parent, {"beside.txt"});
  return install;
}

// Creates the uninstall key, or opens the one left from before, and sets InstallLocation, by which
// the tests expect a removal to tell its own entry from another install's. A failed ASSERT leaves
// only this helper, not the calling test.
void WriteKey(const std::string& installLocation) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  std::wstring value = Wide(installLocation);
  // The size is in bytes and counts the terminator, as REG_SZ data must.
  RegSetValueExW(
      key, L"InstallLocation", 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

bool KeyExists() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Asks the shell for the folder and has it created when missing, because a fresh Wine prefix may
// have no desktop or start menu folder to put a link in.
std::string KnownFolder(int id) {
  wchar_t path[MAX_PATH] = L"";
  EXPECT_EQ(SHGetFolderPathW(nullptr, id | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
  return Narrow(path);
}

// A shortcut as the host makes one, through the shell's own link object.
void MakeShortcut(const std::string& path, const std::string& target) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IShellLinkW* link = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, (void**)&link), S_OK);
  link->SetPath(Wide(target).c_str());
  IPersistFile* file = nullptr;
  // The link object writes its file through its IPersistFile side, so the target must be set
  // before Save. Both interfaces hold a reference and are released separately.
  ASSERT_EQ(link->QueryInterface(IID_IPersistFile, (void**)&file), S_OK);
  EXPECT_EQ(file->Save(Wide(path).c_str(), TRUE), S_OK);
  file->Release();
  link->Release();
  EXPECT_TRUE(Exists(path)) << path;
}

// Paths of the links a test made. othersDesktop is the one a removal must leave alone.
struct Shortcuts {
  std::string desktop, programs, programsSetup, othersDesktop;
};

Shortcuts MakeShortcuts(const std::string& folder) {
  Shortcuts s;
  std::string desktop = KnownFolder(CSIDL_DESKTOPDIRECTORY), programs = KnownFolder(CSIDL_PROGRAMS);
  s.desktop = desktop + "\\The Quimbles Kerbwick.lnk";
  s.programs = programs + "\\The Quimbles Kerbwick.lnk";
  s.programsSetup = programs + "\\The Quimbles Kerbwick - Setup.lnk";
  // This link has the same target as the desktop link and differs only in its name. It has to
  // survive, so a removal that deleted links by their target alone would fail here.
  s.othersDesktop = desktop + "\\Another Game.lnk";
  MakeShortcut(s.desktop, folder + "\\Kerbwick.exe");
  MakeShortcut(s.programs, folder + "\\Kerbwick.exe");
  MakeShortcut(s.programsSetup, folder + "\\KerbwickSetup.exe");
  MakeShortcut(s.othersDesktop, folder + "\\Kerbwick.exe");
  return s;
}

// What the shared state said once the thread had ended or the wait ran out. The -1 values cannot
// be mistaken for a page or task that was read.
struct RemovalOutcome {
  bool ended = false;
  int page = -1;
  int kind = -1;
  std::string errorText;
};

// Action 14 as page 6's Remove starts it, on the folder as the command line gave it and the page
// holds it; waits for the thread.
RemovalOutcome Remove(const std::string& folder, bool deleteGameFiles, bool deleteSaves) {
  std::wstring given = Wide(folder);
  // The folder is given twice, here as the command line's option and below as the page's text,
  // because the removal is started with both filled in.
  WideCopy(gSetupOptions.removalFolder, kOptionFolderChars + 1, (const WideChar*)given.c_str());
  LockSetup();
  // One process runs many removals, so the state is set up anew under the lock before each, and
  // the boxes are set after it so that they are not overwritten.
  InitSetupState(&gSetupState, kPageNumberRemove);
  CopyPageText(gSetupState.installFolder, sizeof(gSetupState.installFolder), folder.c_str());
  gSetupState.deleteGameFiles = deleteGameFiles;
  gSetupState.deleteSaves = deleteSaves;
  UnlockSetup();
  // Called with the lock released, after everything the removal reads is in place.
  StartRemoval();
  RemovalOutcome outcome;
  // Polls for at most 1200 x 50 ms, one minute. A removal that hangs then shows as ended == false
  // instead of blocking the whole test run.
  for (int i = 0; i < 1200 && LoadWord(gSetupState.task.running) != 0; i++) Sleep(50);
  LockSetup();
  outcome.ended = LoadWord(gSetupState.task.running) == 0;
  outcome.page = gSetupState.page;
  outcome.kind = LoadWord(gSetupState.task.kind);
  // Copied into a string of its own while the lock is held, so the caller can compare it after the
  // state has changed again.
  outcome.errorText = gSetupState.errorText;
  UnlockSetup();
  return outcome;
}

// Checks each path below the folder. A folder's name works as well as a file's, and the last
// argument names the case in the failure message.
void ExpectGone(const std::string& folder, const std::vector<std::string>& files, const char* what) {
  for (const std::string& file : files) EXPECT_FALSE(Exists(folder + "\\" + file)) << what << ": " << file;
}
void ExpectKept(const std::string& folder, const std::vector<std::string>& files, const char* what) {
  for (const std::string& file : files) EXPECT_TRUE(Exists(folder + "\\" + file)) << what << ": " << file;
}

std::vector<std::string> Listed() {
  std::vector<std::string> files;
  for (const std::string& file : kListedFiles) files.push_back(Utf8Listed(file));
  return files;
}

}  // namespace

TEST(Uninstall, DeletesWhatTheTickedBoxesSayAndNothingElse) {
  struct Case {
    const char* name;
    bool gameFiles, saves, players;
    bool folderGone;
  };
  // Only the last case has no files of the player's, so it is the only one where both boxes leave
  // the install folder empty and it must go too. With the same boxes and the player's files
  // present, the folder stays.
  const Case cases[] = {
      {"remove-no-box", false, false, true, false},
      {"remove-game-files", true, false, true, false},
      {"remove-saves", false, true, true, false},
      {"remove-both", true, true, true, false},
      {"remove-both-nothing-else", true, true, false, true},
  };
  for (const Case& c : cases) {
    Install install = MakeInstall(c.name, c.players);
    WriteKey(install.folder);
    Shortcuts shortcuts = MakeShortcuts(install.folder);
    RemovalOutcome outcome = Remove(install.folder, c.gameFiles, c.saves);
    ASSERT_TRUE(outcome.ended) << c.name;
    EXPECT_EQ(outcome.page, kPageNumberDone) << c.name;
    EXPECT_EQ(outcome.kind, kTaskRemoval) << c.name;
    EXPECT_EQ(outcome.errorText, "") << c.name;
    ExpectGone(install.folder, Listed(), c.name);
    ExpectGone(install.folder, kAlwaysGone, c.name);
    // The folder itself is checked, not just the files made in it: nothing unlisted below it may
    // hold it back.
    EXPECT_FALSE(Exists(install.folder + "\\python")) << c.name;
    EXPECT_FALSE(Exists(install.folder + "\\setup\\models")) << c.name;
    if (c.gameFiles) {
      ExpectGone(install.folder, {"Game Data", "Setup Work"}, c.name);
    } else {
      ExpectKept(install.folder, kGameFiles, c.name);
    }
    if (c.saves) {
      ExpectGone(install.folder, {"Save Data", "Screenshots"}, c.name);
      ExpectGone(install.folder, kSaves, c.name);
    } else {
      ExpectKept(install.folder, kSaves, c.name);
    }
    if (c.players) ExpectKept(install.folder, kPlayersOwn, c.name);
    // The empty folders left go, and the folder itself once nothing is in it.
    EXPECT_EQ(Exists(install.folder + "\\setup\\tools"), false) << c.name;
    // Holds in both directions: a folder that still has files must not vanish, and an emptied one
    // must not be left.
    EXPECT_EQ(Exists(install.folder), !c.folderGone) << c.name;
    EXPECT_TRUE(Exists(install.parent + "\\beside.txt")) << c.name;
    EXPECT_FALSE(KeyExists()) << c.name;
    EXPECT_FALSE(Exists(shortcuts.desktop)) << c.name;
    EXPECT_FALSE(Exists(shortcuts.programs)) << c.name;
    EXPECT_FALSE(Exists(shortcuts.programsSetup)) << c.name;
    EXPECT_TRUE(Exists(shortcuts.othersDesktop)) << c.name;
    // The removal rightly left this link, so the test clears it from the real desktop folder
    // before the next case makes its own.
    DeleteFileW(Wide(shortcuts.othersDesktop).c_str());
  }
}

TEST(Uninstall, WithoutItsListTheFixedListsTheShortcutsAndTheKeyStillGo) {
  // The player's files are made but the list is deleted, so only the names fixed in the program
  // can be removed.
  Install install = MakeInstall("remove-no-list", true, false);
  WriteKey(install.folder);
  Shortcuts shortcuts = MakeShortcuts(install.folder);
  RemovalOutcome outcome = Remove(install.folder, true, true);
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.page, kPageNumberDone);
  EXPECT_EQ(outcome.errorText, "");
  ExpectGone(install.folder, kAlwaysGone, "always");
  ExpectGone(install.folder, kGameFiles, "game files");
  ExpectGone(install.folder, kSaves, "saves");
  // Without the list nothing says that these files came from the installer, so they stay even with
  // both boxes ticked, and that is not reported as an error.
  ExpectKept(install.folder, Listed(), "unknown without the list");
  EXPECT_FALSE(KeyExists());
  EXPECT_FALSE(Exists(shortcuts.desktop));
  EXPECT_FALSE(Exists(shortcuts.programs));
  EXPECT_FALSE(Exists(shortcuts.programsSetup));
  DeleteFileW(Wide(shortcuts.othersDesktop).c_str());
}

TEST(Uninstall, ListLinesThatLeaveTheFolderOrDoNotFitDeleteNothing) {
  Install install = MakeInstall("remove-bad-lines");
  // The process id keeps the folder apart from one left by another run. It lies in the root of C:,
  // outside the scratch folders, because the absolute lines below need a target there.
  std::string drive = "C:\\kerbwick-remove-sentinel-" + std::to_string(GetCurrentProcessId());
  // A 599-character name beside the program: a 700-character line cut to 599 would name it.
  std::string longSentinel = LongName(599);
  MakeFiles(install.folder, {longSentinel});
  ASSERT_TRUE(Exists(install.folder + "\\" + longSentinel)) << "Wine takes paths this long";
  MakeFiles(install.folder, {"sub\\s.txt"});
  MakeFiles(drive, {"s.txt"});
  // Drops the leading "C:\" so that the name can be put behind other beginnings.
  std::string driveName = drive.substr(3);
  // The bad lines come before the real list, so finding the listed files gone afterwards proves
  // that the bad lines were read and passed over without ending the work. "sub/../sub/s.txt" would
  // even resolve to a file inside the install, yet a line with ".." in it must delete nothing.
  std::string lines = "../beside.txt\n..\\beside.txt\nsub/../sub/s.txt\nC:/" + driveName + "/s.txt\n\\" + driveName +
                      "\\s.txt\n/" + driveName + "/s.txt\nNUL\nsub/NUL.txt\nCON\n" + Slashed(longSentinel) +
                      std::string(101, 'x') + "\n" + ReadWholeFile(install.folder + "\\setup\\installed_files.txt");
  ASSERT_TRUE(WriteWholeFile(install.folder + "\\setup\\installed_files.txt", lines));
  // The current folder on C: makes "\name" a path on C:.
  SetCurrentDirectoryW(L"C:\\");
  WriteKey(install.folder);
  RemovalOutcome outcome = Remove(install.folder, false, false);
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.errorText, "");
  ExpectGone(install.folder, Listed(), "listed");
  EXPECT_TRUE(Exists(install.parent + "\\beside.txt"));
  EXPECT_TRUE(Exists(install.folder + "\\sub\\s.txt"));
  EXPECT_TRUE(Exists(install.folder + "\\" + longSentinel));
  EXPECT_TRUE(Exists(drive + "\\s.txt"));
  // Not in a scratch folder, so the test takes it away itself.
  RemoveFolderTree(Wide(drive).c_str());
}

TEST(Uninstall, ALinkedFolderInsideKeepsWhatItPointsTo) {
  // The links are made beforehand by a script outside the test; the next check stops the test if
  // they are absent, since the sentinels would then prove nothing.
  std::string base = LinkFixture("removal");
  std::string folder = base + "\\install";
  ASSERT_TRUE(Exists(folder + "\\python\\link\\sentinel.txt")) << "make_link_fixtures.sh made no links";
  MakeFiles(folder, {"python\\python.exe", "Game Data\\default.xbe"});
  WriteKey(folder);
  // Both boxes are ticked so that the sweep goes through the python folder and the game's folders
  // alike.
  RemovalOutcome outcome = Remove(folder, true, true);
  ASSERT_TRUE(outcome.ended);
  // A sweep that followed a link would delete the files behind it, so these sentinels must survive
  // while the plain files next to the links go.
  EXPECT_TRUE(Exists(base + "\\outside-python\\sentinel.txt"));
  EXPECT_TRUE(Exists(base + "\\outside-game\\sentinel.txt"));
  EXPECT_FALSE(Exists(folder + "\\python\\python.exe"));
  EXPECT_FALSE(Exists(folder + "\\Game Data\\default.xbe"));
  // Wine cannot remove a Unix link as a link: what stays is said, and the entry stays with it.
  if (Exists(folder + "\\python\\link")) {
    EXPECT_EQ(outcome.errorText, "Some files were in use and stay: close the game, then remove again.");
    EXPECT_TRUE(KeyExists());
  }
  // In the branch above the entry stays on purpose. It is deleted here, which does no harm if the
  // removal already did it.
  RegDeleteKeyW(HKEY_CURRENT_USER, kKeyPath);
}

TEST(Uninstall, InADrivesRootOnlyItsOwnFilesGo) {
  // Expected without a backslash at its end, as in "U:", because the root is built by adding one.
  const char* drive = getenv("KERBWICK_REMOVAL_DRIVE");
  if (drive == nullptr) GTEST_SKIP() << "no test drive: KERBWICK_REMOVAL_DRIVE is not set (CTest maps one)";
  std::string root = std::string(drive) + "\\";
  std::string listed;
  for (const std::string& file : kListedFiles) {
    MakeFiles(std::string(drive), {Utf8Listed(file)});
    listed += file + "\n";
  }
  MakeFiles(drive, kAlwaysGone);
  MakeFiles(drive, kGameFiles);
  ASSERT_TRUE(WriteWholeFile(root + "setup\\installed_files.txt", listed));
  // The drive's own folders, empty ones among them.
  MakeFolders(root + "Empty");
  MakeFolders(root + "Other\\Empty Below");
  MakeFiles(drive, {"Other\\kept.txt"});
  WriteKey(root);
  // The saves box stays off, as no save files were made on this drive.
  RemovalOutcome outcome = Remove(root, true, false);
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.errorText, "");
  ExpectGone(drive, Listed(), "listed");
  ExpectGone(drive, kAlwaysGone, "always");
  ExpectGone(drive, {"Game Data", "Setup Work", "python"}, "folders");
  // In an ordinary install folder the empty folders left over are removed. In a root they may be
  // anyone's, so even an empty one has to stay.
  EXPECT_TRUE(Exists(root + "Empty"));
  EXPECT_TRUE(Exists(root + "Other\\Empty Below"));
  EXPECT_TRUE(Exists(root + "Other\\kept.txt"));
  EXPECT_TRUE(Exists(root));
  EXPECT_FALSE(KeyExists());
}

TEST(Uninstall, FilesHeldByTheGameStayAndSaySoAndTheEntryStays) {
  struct Case {
    const char* name;
    bool running;  // the game runs, else a program holds its file open
  };
  // Two ways for Kerbwick.exe to resist deletion: another program has it open, or it is itself the
  // running program.
  const Case cases[] = {{"remove-held", false}, {"remove-running", true}};
  for (const Case& c : cases) {
    Install install = MakeInstall(c.name);
    WriteKey(install.folder);
    std::string holder = FolderOfThisProgram() + "\\setup_file_holder.exe";
    // The holder makes this file once it is in place, and the test waits for it.
    std::string ready = install.parent + "\\ready";
    std::string program = holder, held = install.folder + "\\Kerbwick.exe";
    if (c.running) {
      // The game's own program runs (it holds another file meanwhile).
      ASSERT_TRUE(CopyFileW(Wide(holder).c_str(), Wide(held).c_str(), FALSE));
      program = held;
      // The running copy is what blocks Kerbwick.exe now, but the holder still wants a file to
      // hold, so it gets one outside the install.
      held = install.parent + "\\held-by-the-game.txt";
    }
    // Each path is quoted because the install folder has spaces in its name. The string must also
    // be writable, as CreateProcessW may change its command line in place.
    std::wstring line = Wide("\"" + program + "\" \"" + held + "\" \"" + ready + "\"");
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    // Waits up to 400 x 25 ms, ten seconds. Without it the removal could run before the file is
    // held and delete it.
    for (int i = 0; i < 400 && !Exists(ready); i++) Sleep(25);
    ASSERT_TRUE(Exists(ready)) << c.name;
    RemovalOutcome outcome = Remove(install.folder, true, true);
    TerminateProcess(process.hProcess, 0);
    // Termination is not finished when the call above returns. The file is free only after the
    // process has ended, and the second removal depends on that.
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    ASSERT_TRUE(outcome.ended) << c.name;
    // Files that stay do not keep the removal from reaching its last page; the error text and the
    // kept entry tell the difference.
    EXPECT_EQ(outcome.page, kPageNumberDone) << c.name;
    EXPECT_TRUE(Exists(install.folder + "\\Kerbwick.exe")) << c.name;
    EXPECT_EQ(outcome.errorText, "Some files were in use and stay: close the game, then remove again.") << c.name;
    EXPECT_TRUE(KeyExists()) << c.name;
    // All but the list, which the next removal needs to find what stayed.
    EXPECT_TRUE(Exists(install.folder + "\\setup\\installed_files.txt")) << c.name;
    ExpectGone(install.folder, std::vector<std::string>(kAlwaysGone.begin() + 1, kAlwaysGone.end()), c.name);
    // Once the game is closed, removing again finishes the job.
    outcome = Remove(install.folder, true, true);
    EXPECT_EQ(outcome.errorText, "") << c.name;
    EXPECT_FALSE(Exists(install.folder + "\\Kerbwick.exe")) << c.name;
    EXPECT_FALSE(KeyExists()) << c.name;
  }
}

TEST(Uninstall, AnotherInstallsEntryStays) {
  Install install = MakeInstall("remove-other-key");
  // The locations are a sibling, a name that begins with this install's whole path, and the parent
  // whose path this install's begins with. The last two would be taken for this install if the
  // comparison stopped at the shorter text.
  for (const std::string& location : {install.parent + "\\Another Kerbwick", install.folder + " Two", install.parent}) {
    WriteKey(location);
    RemovalOutcome outcome = Remove(install.folder, false, false);
    EXPECT_EQ(outcome.errorText, "") << location;
    EXPECT_TRUE(KeyExists()) << location;
  }
  // The same folder in other letters, or with a separator at its end, is this install.
  for (std::string location : {install.folder + "\\", install.folder}) {
    for (char& ch : location) ch = (char)toupper((unsigned char)ch);
    // Overwrites the location in the key that the loop above left standing. The files went in the
    // first removal, so these rounds are about the entry alone.
    WriteKey(location);
    Remove(install.folder, false, false);
    EXPECT_FALSE(KeyExists()) << location;
  }
}

// ---- The removal in the program's window

namespace {

// Carries the process id into the EnumWindows callback and the window out of it, since the
// captureless lambda gets nothing but an LPARAM.
struct WindowSearch {
  DWORD processId;
  HWND found;
};

// Looks for a visible top-level window of the setup's class owned by the given process, trying up
// to 400 times 50 ms apart. Returns null after about 20 seconds, which the callers must check.
HWND FindSetupWindow(DWORD processId) {
  WindowSearch search = {processId, nullptr};
  for (int i = 0; i < 400 && search.found == nullptr; i++) {
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
          WindowSearch* s = (WindowSearch*)context;
          DWORD owner = 0;
          wchar_t name[64] = L"";
          GetWindowThreadProcessId(window, &owner);
          GetClassNameW(window, name, 64);
          // TRUE goes on to the next window and FALSE, below, ends the search. Hidden windows are
          // passed over so that no key is sent before the window is shown.
          if (owner != s->processId || wcscmp(name, L"KerbwickSetup") != 0 || !IsWindowVisible(window)) return TRUE;
          s->found = window;
          return FALSE;
        },
        (LPARAM)&search);
    if (search.found == nullptr) Sleep(50);
  }
  return search.found;
}

// SendMessageW returns only after the window has handled the key, so keys sent in a row act in
// order and the focus has moved before the next one arrives.
void Key(HWND window, WPARAM key) { SendMessageW(window, WM_KEYDOWN, key, 0); }

}  // namespace

TEST(UninstallWindow, RemoveRunsWhileCloseIsRefusedAndTheCopyDeletesItselfAtItsEnd) {
  Install install = MakeInstall("remove-window");
  // Enough files that the removal is still at work when the window is asked to close.
  for (int folder = 0; folder < 40; folder++) {
    std::string many = install.folder + "\\Game Data\\many\\" + std::to_string(folder);
    MakeFolders(many);
    // 40 folders of 100 files make 4000 deletions.
    for (int file = 0; file < 100; file++) WriteWholeFile(many + "\\" + std::to_string(file) + ".bin", "x");
  }
  WriteKey(install.folder);
  // The temporary copy as the relaunch makes it, started as the relaunch starts it.
  std::string copy = ScratchFolder("remove-window-temp") + "\\KerbwickUninstall.exe";
  ASSERT_TRUE(CopyFileW(Wide(FolderOfThisProgram() + "\\KerbwickSetup.exe").c_str(), Wide(copy).c_str(), FALSE));
  std::wstring line = Wide("\"" + copy + "\" --uninstall-from \"" + install.folder + "\"");
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  CloseHandle(process.hThread);
  HWND window = FindSetupWindow(process.dwProcessId);
  ASSERT_NE(window, nullptr) << "the window did not open";

  // Page 6 as a player uses it: the second box ticked, then Remove.
  Key(window, VK_TAB);
  Key(window, VK_SPACE);
  Key(window, VK_TAB);
  Key(window, VK_RETURN);
  // Sent, not posted, so the window has already answered the request when the next line looks at
  // the disk.
  SendMessageW(window, WM_CLOSE, 0, 0);
  // Read after the close was handled: if the folder is still there, the removal was unfinished at
  // that moment and the refusal was really tried. Otherwise the test only says so, as the speed of
  // the machine is no failure.
  bool busy = Exists(install.folder + "\\Game Data\\many");
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 0), (DWORD)WAIT_TIMEOUT) << "closed while the removal ran";
  if (!busy) std::cout << "the removal had ended before the close: the refusal went untried\n";

  // Waits for the folder and the key both, since either can go first, for a minute at most.
  for (int i = 0; i < 1200 && (Exists(install.folder + "\\Game Data") || KeyExists()); i++) Sleep(50);
  EXPECT_FALSE(Exists(install.folder + "\\Game Data"));
  EXPECT_FALSE(KeyExists());
  ExpectGone(install.folder, Listed(), "listed");
  ExpectKept(install.folder, kSaves, "saves");
  ExpectKept(install.folder, kPlayersOwn, "the player's");

  // Now the window closes, and the copy deletes itself about two seconds after its end.
  PostMessageW(window, WM_CLOSE, 0, 0);
  // An exit within 20 seconds is needed before the copy can go, as a running program's file cannot
  // be deleted.
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 20000), (DWORD)WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(process.hProcess);
  // Allows 300 x 50 ms, 15 seconds, for the file to vanish.
  for (int i = 0; i < 300 && Exists(copy); i++) Sleep(50);
  EXPECT_FALSE(Exists(copy)) << "the temporary copy did not delete itself";
}

TEST(UninstallWindow, AFolderNameTooLongToHoldWholeRemovesNothing) {
  // The folder text holds 1023 units: a longer removal folder, cut right after a separator, would
  // name the folder above it, with a program's names in it.
  std::string above = ScratchFolder("remove-cut");
  while (above.size() + 250 < 1022) above += "\\" + std::string(100, 'd');
  // Brings the path to exactly 1022 units whatever the scratch folder's length. From 800, say, one
  // separator and 1021 - 800 = 221 letters give 1022. The loop stops early enough to leave this
  // last name room, and below 772 another 100-letter folder is added first, so the name stays
  // within 255.
  above += "\\" + std::string(1021 - above.size(), 'e');
  ASSERT_EQ(above.size() + 1, 1023u);
  // The separator added here is unit 1023, so a text cut to 1023 units would end right after it
  // and mean the folder above.
  std::string folder = above + "\\The Quimbles Kerbwick";
  // Names from the fixed lists, which a removal started on the wrong folder would delete without
  // needing any list file.
  const std::vector<std::string> aboveFiles = {"python\\python.exe", "KerbwickSetup.log", "setup\\models\\m.bin"};
  MakeFiles(above, aboveFiles);
  MakeFiles(folder, kAlwaysGone);
  ASSERT_TRUE(Exists(folder + "\\python\\python.exe")) << "Wine refused the long path";

  std::string copy = ScratchFolder("remove-cut-temp") + "\\KerbwickUninstall.exe";
  ASSERT_TRUE(CopyFileW(Wide(FolderOfThisProgram() + "\\KerbwickSetup.exe").c_str(), Wide(copy).c_str(), FALSE));
  std::wstring line = Wide("\"" + copy + "\" --uninstall-from \"" + folder + "\"");
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  CloseHandle(process.hThread);
  HWND window = FindSetupWindow(process.dwProcessId);
  // Not an ASSERT, so that the process is still ended and its handle closed below when no window
  // appears.
  EXPECT_NE(window, nullptr) << "the window did not open";
  if (window != nullptr) {
    Key(window, VK_TAB);
    Key(window, VK_SPACE);
    Key(window, VK_TAB);
    Key(window, VK_RETURN);
    // Refused while a removal runs: the window closes once it has ended (or never began).
    for (int i = 0; i < 400 && WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT; i++) {
      // Posted again about every 50 ms, for some 20 seconds in all, because a request refused
      // during a removal is not remembered.
      PostMessageW(window, WM_CLOSE, 0, 0);
    }
  }
  // A process that would not close is ended by force, so that it cannot go on deleting while the
  // files are checked.
  if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process.hProcess, 1);
  WaitForSingleObject(process.hProcess, 5000);
  CloseHandle(process.hProcess);
  ExpectKept(above, aboveFiles, "the folder above");
  // The long folder must be untouched as well: a name that cannot be held whole means no removal
  // at all, not one on part of it.
  ExpectKept(folder, kAlwaysGone, "the folder whose name was cut");
}
