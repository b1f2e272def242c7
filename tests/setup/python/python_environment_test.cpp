// The Python environment and the script runner under Wine, against the loopback HTTPS server that
// python_wine_test.sh starts (localhost:443, its CA trusted in the prefix for this run) serving the
// fixtures of make_python_fixtures.py; this program's download sites are localhost and the fixture
// archive's digest. The runner's script is played by the fixture's python.exe.
#include <gtest/gtest.h>

#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <stdlib.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "pages/page_controls.h"
#include "pages/setup_state.h"
#include "setup_hooks.h"
#include "setup_options.h"
#include "setup_paths.h"
#include "win32/https_get.h"
#include "win32/python_bootstrap.h"
#include "win32/script_runner.h"
#include "win32/setup_lock.h"
#include "win32/setup_log.h"
#include "win32/setup_window.h"
#include "win32/unzip_to_folder.h"

namespace {

// Empty when the variable is not set, which the tests for untrusted servers and for bodies assert
// against at their start.
std::string Root() {
  const char* root = getenv("KERBWICK_FIXTURE_ROOT");
  return root != nullptr ? root : "";
}

// Turns a path as the server knows it into the file behind it: "/variants/names.zip" becomes
// \variants\names.zip under the root. Slashes in the root itself are turned too.
std::string ServedFile(const std::string& path) {
  std::string file = Root() + path;
  for (char& c : file) {
    if (c == '/') c = '\\';
  }
  return file;
}

// Serves other bytes at a path for the scope's life.
struct Served {
  std::string file, saved;
  bool existed;
  Served(const std::string& path, const std::string* bytes) : file(ServedFile(path)) {
    // Both must be read before the file is overwritten or deleted, or there would be nothing to
    // put back.
    existed = FileExists(file);
    saved = ReadWholeFile(file);
    if (bytes != nullptr) {
      WriteWholeFile(file, *bytes);
    } else {
      DeleteFileW(Wide(file).c_str());
    }
  }
  // Puts back a file that was replaced or deleted, so the next case meets the good fixture again.
  // The object has to live until the download it is meant for is over.
  ~Served() {
    if (existed) WriteWholeFile(file, saved);
  }
};

std::string Variant(const std::string& name) { return ReadWholeFile(ServedFile("/variants/" + name)); }

void RemoveTree(const std::string& folder) {
  std::wstring from = Wide(folder) + L'\0';
  SHFILEOPSTRUCTW operation = {};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags = FOF_NO_UI;
  SHFileOperationW(&operation);
}

// A fresh working folder for the setup's paths, the log in it.
std::string UseWorkingFolder(const std::string& name) {
  // Paths, log and state belong to the whole program, so each bootstrap test begins here. The
  // state is begun anew under the lock that guards it, and the folder is returned for building the
  // paths to check.
  std::string folder = ScratchFolder(name);
  SetWorkingFolder(&gSetupPaths, Wide(folder).c_str());
  OpenSetupLog(Wide(folder).c_str());
  LockSetup();
  InitSetupState(&gSetupState, 0);
  UnlockSetup();
  return folder;
}

// Fetches one address and checks what HttpsGet promises about its buffer on either outcome. The
// body is copied out before the buffer is freed; after a failure the result is empty, so callers
// must look at ok to tell that from an empty body.
std::string Get(const std::string& url, bool* ok, bool progress = false) {
  DownloadBuffer buffer;
  *ok = HttpsGet(url.c_str(), &buffer, progress);
  std::string body;
  if (*ok) {
    body.assign((const char*)buffer.data, (size_t)buffer.length);
    // The NUL lies one past the body and is not counted in the length, so the capacity has to be
    // larger than the length: a body of 5 bytes needs at least 6.
    EXPECT_EQ(buffer.data[buffer.length], 0) << url << ": not NUL-terminated";
    EXPECT_GT(buffer.capacity, buffer.length);
  } else {
    EXPECT_EQ(buffer.data, nullptr) << url;
  }
  FreeDownload(&buffer);
  return body;
}

class Environment : public testing::Environment {
 public:
  // Runs before the first test, as googletest does with global environments; the tests and the
  // code under test take this lock from then on.
  void SetUp() override { InitSetupLock(); }
};
// The initialiser registers the environment before main starts. googletest owns the object from
// here and deletes it, so nothing else may.
testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new Environment);

// ---- WinHTTP and the server's certificate

TEST(Untrusted, TheServerIsRefusedWithoutTheTestCa) {
  ASSERT_FALSE(Root().empty());
  bool ok = true;
  // BodiesWithAndWithoutTheirLength expects this same address to succeed, so the two tests can't
  // both pass with the same set of trusted certificates.
  Get("https://localhost/pypi/numpy/2.1.3/json", &ok);
  EXPECT_FALSE(ok);
}

// ---- HttpsGet

TEST(HttpsGet, BodiesWithAndWithoutTheirLength) {
  ASSERT_FALSE(Root().empty());
  // Past the 1 MiB that a body without a length starts with, and not a multiple of a read.
  std::string big(3 * 1024 * 1024 + 12345, '\0');
  // i * 7 alone repeats every 256 bytes; i / 4096 shifts the pattern by one for each 4 KiB. Byte 0
  // is 0 and byte 4096 is 1, so a block that is lost, doubled or out of place changes the
  // comparison.
  for (size_t i = 0; i < big.size(); i++) big[i] = (char)(i * 7 + i / 4096);
  Served served("/big.bin", &big);
  std::string json = ReadWholeFile(ServedFile("/pypi/numpy/2.1.3/json"));
  struct Case {
    const char* url;
    bool ok;
    const std::string* body;
  };
  const Case cases[] = {
      {"https://localhost/big.bin", true, &big},
      {"https://localhost/nolength/big.bin", true, &big},
      {"https://localhost/pypi/numpy/2.1.3/json", true, &json},
      {"https://localhost/nolength/pypi/numpy/2.1.3/json", true, &json},
      {"https://localhost/missing.bin", false, nullptr},    // 404
      {"https://localhost/short/big.bin", false, nullptr},  // fewer bytes than its length
      {"https://localhost/huge/big.bin", false, nullptr},   // a length no memory holds
      {"https://127.0.0.1/big.bin", false, nullptr},        // not the certificate's name
      {"http://localhost/big.bin", false, nullptr},         // only https is fetched
      {"hxxps://localhost/big.bin", false, nullptr},
  };
  for (const Case& c : cases) {
    bool ok = false;
    std::string body = Get(c.url, &ok);
    ASSERT_EQ(ok, c.ok) << c.url;
    // Compared with == inside EXPECT_TRUE so that a failure prints the size and not 3 MB of bytes.
    if (c.ok) EXPECT_TRUE(body == *c.body) << c.url << ": " << body.size() << " bytes";
  }
  std::string log = ReadWholeFile(ServedFile("/requests.log"));
  EXPECT_NE(log.find("/nolength/big.bin KerbwickSetup/1.0"), std::string::npos) << log;
  EXPECT_EQ(log.find("ocalhost"), std::string::npos) << "an http address was fetched as https";
}

TEST(HttpsGet, ProgressReachesTheWholeLength) {
  std::string data(700000, 'p');
  Served served("/progress.bin", &data);
  LockSetup();
  // A value no finished download leaves, so the 1.0 at the end has to come from this one.
  gSetupState.task.fraction = -1;
  UnlockSetup();
  bool ok = false;
  EXPECT_EQ(Get("https://localhost/progress.bin", &ok, true).size(), data.size());
  EXPECT_TRUE(ok);
  EXPECT_FLOAT_EQ(gSetupState.task.fraction, 1.0f);
}

TEST(HttpsGet, StopEndsASlowBody) {
  std::string data(4 * 1024 * 1024, 's');  // 30 s of the slow path at least
  Served served("/slow.bin", &data);
  StoreWord(gSetupState.task.stopped, 0);
  std::thread stopper([] {
    // Once some of the body arrived.
    for (int i = 0; i < 400 && gSetupState.task.fraction <= 0; i++) Sleep(25);
    StoreWord(gSetupState.task.stopped, 1);
  });
  LockSetup();
  gSetupState.task.fraction = 0;
  UnlockSetup();
  bool ok = true;
  Get("https://localhost/slow/slow.bin", &ok, true);
  // Joined before the checks: a std::thread destroyed while still joinable ends the program. It
  // also makes sure the stopper's 1 is written before the word is cleared below.
  stopper.join();
  EXPECT_FALSE(ok);
  EXPECT_GT(gSetupState.task.fraction, 0.0f);
  // Less than half of the body shows that the stop ended the download, not the end of the data.
  EXPECT_LT(gSetupState.task.fraction, 0.5f);
  // The word is shared with the tests that follow, whose downloads and unpacking would end at once
  // if it stayed set.
  StoreWord(gSetupState.task.stopped, 0);
}

// ---- BootstrapPython

std::string PythonFolder(const std::string& working) { return working + "\\python"; }

void ExpectNoPythonFolder(const std::string& working, const std::string& label) {
  // GetFileAttributesW gives this value for a path that doesn't exist, so even an empty folder
  // left behind fails the check.
  EXPECT_EQ(GetFileAttributesW(Wide(PythonFolder(working)).c_str()), INVALID_FILE_ATTRIBUTES) << label;
  EXPECT_FALSE(PythonReady()) << label;
}

// "import site" stays commented out, so Python finds the libraries only through the last line, the
// one the setup adds.
constexpr char kPthAmended[] =
    "python312.zip\r\n.\r\n\r\n# Uncomment to run site.main() automatically\r\n#import site\r\nLib\\site-packages\r\n";

TEST(Bootstrap, AGoodRunUnpacksPythonAndItsLibraries) {
  std::string working = UseWorkingFolder("bootstrap-good");
  // Not ready before the run, so being ready afterwards is the run's own work.
  EXPECT_FALSE(PythonReady());
  BootstrapPython();
  EXPECT_STREQ(gPythonBootstrap.errorText, "");
  ASSERT_TRUE(PythonReady());
  std::string python = PythonFolder(working);
  EXPECT_EQ(ReadWholeFile(python + "\\python312._pth"), kPthAmended);
  for (const char* file : {"\\Lib\\site-packages\\numpy\\__init__.py",
                           "\\Lib\\site-packages\\PIL\\__init__.py",
                           "\\Lib\\site-packages\\scipy\\core\\_data.bin",
                           "\\Lib\\site-packages\\scipy-1.14.1.dist-info\\METADATA",
                           "\\python312.dll"}) {
    EXPECT_TRUE(FileExists(python + file)) << file;
  }
  // The run ends on the last of its four steps, and the title below is still that of the last
  // download, SciPy.
  EXPECT_EQ(gSetupState.task.step, 4);
  EXPECT_EQ(gSetupState.task.plan, 4);
  EXPECT_STREQ(gSetupState.task.stepTitle, "Getting the setup ready: downloading SciPy (picture filters)");
  // Each download asked the server once, under the setup's agent.
  std::string log = ReadWholeFile(ServedFile("/requests.log"));
  EXPECT_NE(log.find("/ftp/python/3.12.10/python-3.12.10-embed-amd64.zip KerbwickSetup/1.0"), std::string::npos);
  EXPECT_NE(log.find("/pypi/pillow/11.3.0/json KerbwickSetup/1.0"), std::string::npos);
  EXPECT_NE(log.find("/packages/scipy-1.14.1-cp312-cp312-win_amd64.whl KerbwickSetup/1.0"), std::string::npos);
}

TEST(Bootstrap, EachFailureHasItsTextAndLeavesNoPythonFolder) {
  // The cases hold pointers to these strings, so they are read first and live until the loop is
  // over.
  std::string nomatch = Variant("pillow-nomatch.json"), http = Variant("scipy-http.json");
  std::string damagedPython = Variant("python-damaged.zip");
  std::string damagedNumpy = Variant("numpy-damaged.whl"), damagedScipy = Variant("scipy-damaged.whl");
  struct Case {
    const char* path;
    const std::string* bytes;  // nullptr: not served
    const char* error;
  };
  const char* kDamagedLibrary = "A library's download is damaged, or could not be unpacked.";
  const char* kNotFound = "The setup's libraries could not be found on localhost.";
  const Case cases[] = {
      {"/ftp/python/3.12.10/python-3.12.10-embed-amd64.zip", nullptr, "Python could not be downloaded from localhost."},
      {"/ftp/python/3.12.10/python-3.12.10-embed-amd64.zip",
       &damagedPython,
       "Python's download is damaged, or could not be unpacked next to KerbwickSetup.exe."},
      {"/packages/numpy-2.1.3-cp312-cp312-win_amd64.whl", &damagedNumpy, kDamagedLibrary},
      {"/packages/scipy-1.14.1-cp312-cp312-win_amd64.whl", &damagedScipy, kDamagedLibrary},
      {"/packages/pillow-11.3.0-cp312-cp312-win_amd64.whl",
       nullptr,
       "The setup's libraries could not be downloaded from localhost."},
      {"/pypi/numpy/2.1.3/json", nullptr, kNotFound},
      {"/pypi/pillow/11.3.0/json", &nomatch, kNotFound},
      {"/pypi/scipy/1.14.1/json", &http, kNotFound},  // its file's address is http://
  };
  for (const Case& c : cases) {
    std::string working = UseWorkingFolder("bootstrap-failure");
    // Changes one file for this case only; it is put back when the pass ends, so each case has a
    // single cause of failure.
    Served served(c.path, c.bytes);
    BootstrapPython();
    EXPECT_STREQ(gPythonBootstrap.errorText, c.error) << c.path;
    // This holds for the SciPy cases too, although SciPy is the run's last download: whatever the
    // earlier steps unpacked has to be gone.
    ExpectNoPythonFolder(working, c.path);
  }
}

// In the HD-textures job the host reads what the bootstrap is doing from the job's status file.
TEST(Bootstrap, TheHdJobSaysItIsPreparingWhileItDownloads) {
  // The options are shared by the whole program. The checks in the loop are EXPECTs, which don't
  // leave the test, so the line that puts the options back is reached even after a failure.
  SetupOptions saved = gSetupOptions;
  gSetupOptions.hdJob = 1;
  struct Case {
    const char* label;
    bool pythonServed;
    const char* note;
  } cases[] = {
      {"hd-bootstrap-no-python", false, "Downloading Python for the upscaler (about 60 MB, only once)"},
      {"hd-bootstrap-good", true, "Downloading the upscaler's libraries (numpy, Pillow, SciPy)"},
  };
  for (const Case& c : cases) {
    std::string working = UseWorkingFolder(c.label);
    {
      // The pointer lets the missing file depend on the case. The inner block puts the file back
      // as soon as the bootstrap returns, before the good case needs it.
      std::unique_ptr<Served> missing;
      if (!c.pythonServed) missing.reset(new Served("/ftp/python/3.12.10/python-3.12.10-embed-amd64.zip", nullptr));
      BootstrapPython();
    }
    std::string status = ReadWholeFile(working + "\\Game Data\\PC\\textures\\hd_status.txt");
    // Compared only up to "pid=", as a process id differs from run to run. Without Python the run
    // stops at its first download and keeps that note; the good run leaves the note of its later
    // downloads, the libraries.
    EXPECT_EQ(status.substr(0, status.find("pid=")), std::string("state=preparing\nnote=") + c.note + "\n") << c.label;
  }
  gSetupOptions = saved;
}

TEST(Bootstrap, AFolderLeftHalfMadeIsMadeAnew) {
  // What a bootstrap cut short after unpacking python.exe leaves: no libraries, no ._pth line.
  std::string working = UseWorkingFolder("bootstrap-half");
  std::string python = PythonFolder(working);
  CreateDirectoryW(Wide(python).c_str(), nullptr);
  WriteWholeFile(python + "\\python.exe", "half");
  WriteWholeFile(python + "\\left-over.txt", "half");
  // A python.exe alone must not count as ready, or the setup would go on without its libraries.
  EXPECT_FALSE(PythonReady());
  BootstrapPython();
  EXPECT_STREQ(gPythonBootstrap.errorText, "");
  EXPECT_TRUE(PythonReady());
  // Shows that the old folder was removed and not merely unpacked over, which would have left this
  // file in place.
  EXPECT_FALSE(FileExists(python + "\\left-over.txt"));
  EXPECT_EQ(ReadWholeFile(python + "\\python312._pth"), kPthAmended);
}

TEST(Bootstrap, UnpackingStopsAtAStop) {
  std::string working = UseWorkingFolder("unzip-stop");
  std::string archive = ReadWholeFile(ServedFile("/packages/numpy-2.1.3-cp312-cp312-win_amd64.whl"));
  std::wstring folder = Wide(working + "\\out");
  // Set before the unpacking starts, so not even the package's first file may appear.
  StoreWord(gSetupState.task.stopped, 1);
  EXPECT_FALSE(UnzipToFolder((const uint8_t*)archive.data(), archive.size(), folder.c_str()));
  StoreWord(gSetupState.task.stopped, 0);
  EXPECT_FALSE(FileExists(working + "\\out\\numpy\\__init__.py"));
  // The same bytes and folder work once the word is cleared, so the stop was the only reason for
  // the failure, and the attempt cut short doesn't hinder the next.
  EXPECT_TRUE(UnzipToFolder((const uint8_t*)archive.data(), archive.size(), folder.c_str()));
  EXPECT_TRUE(FileExists(working + "\\out\\numpy\\__init__.py"));
  // Four bytes hold only the signature of a zip's end record, which is at least 22 bytes long, so
  // reading its fields would run past the data.
  EXPECT_FALSE(UnzipToFolder((const uint8_t*)"PK\x05\x06", 4, folder.c_str()));
}

TEST(Bootstrap, UnpackingWritesOnlyWhatTheNameRuleAllows) {
  std::string working = UseWorkingFolder("unzip-names");
  std::string names = Variant("names.zip"), longName = Variant("long-name.zip");
  ASSERT_FALSE(names.empty());
  // One level deeper than needed, so that a name climbing out with ".." would land in the test's
  // own "out" folder, where the loop below looks for it.
  std::string out = working + "\\out\\inner";
  // Names that the rule refuses are passed over and the unpacking still succeeds, unlike the name
  // at the end of this test that is too long.
  ASSERT_TRUE(UnzipToFolder((const uint8_t*)names.data(), names.size(), Wide(out).c_str()));
  EXPECT_EQ(ReadWholeFile(out + "\\ok.txt"), "ok");
  EXPECT_EQ(ReadWholeFile(out + "\\sub\\ok2.txt"), "ok2");
  for (const char* left : {"\\out\\evil.txt", "\\out\\inner\\sub\\a..b\\evil.txt", "\\out\\inner\\root.txt"}) {
    EXPECT_FALSE(FileExists(working + left)) << left;
  }
  // The devices' names were not opened: the folder holds only what was written.
  std::vector<std::string> found;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(Wide(out + "\\sub\\*").c_str(), &entry);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    std::string name = Narrow(entry.cFileName);
    // The search lists the folder itself and its parent as entries too; they are not files that
    // were written.
    if (name != "." && name != "..") found.push_back(name);
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  EXPECT_EQ(found, std::vector<std::string>{"ok2.txt"});
  // A name too long to be written whole fails the unpacking rather than being cut.
  EXPECT_FALSE(UnzipToFolder((const uint8_t*)longName.data(), longName.size(), Wide(working + "\\long").c_str()));
}

}  // namespace
