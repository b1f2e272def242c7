/*
 * Gives the file system's tests their scratch folders, plain file access and a view of the log.
 * Paths travel as UTF-8 strings and become native paths only at the call into the standard
 * library. NewFolder runs the one-time setup itself, while the log readers do not, so a test that
 * reads the log without making a folder calls Ready first. A test takes LogMark before an action
 * and passes it to LogSince afterwards to see just the lines the action caused.
 */
#include "file_system_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#if defined(_WIN32)
#include "child_process.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#else
#include "scratch_folders.h"
#include "test_platform.h"
#endif

namespace fs = std::filesystem;

namespace fs_test {

// Going through char8_t makes the path read the bytes as UTF-8; a plain char string would be read
// in the Windows code page.
static fs::path Native(const std::string& path) { return fs::path(std::u8string(path.begin(), path.end())); }

static std::string Slashed(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}
#if defined(_WIN32)
static std::string gLogPath;
#else
static std::string gLogText;  // every line taken from the stand-in so far, as the log would hold them
#endif

void Ready() {
  static std::once_flag once;
  std::call_once(once, [] {
#if defined(_WIN32)
    GlobalLockInit();
    gLogPath = Slashed(ScratchFolderForProgram("file-system-log")) + "/Kerbwick.log";
    OpenLog(gLogPath.c_str());
#endif
  });
}

size_t LogMark() { return LogSince(0).size(); }

std::string LogSince(size_t mark) {
#if defined(_WIN32)
  std::string log = ReadFile(gLogPath);
#else
  // The text is only ever appended to, so a mark taken earlier stays a valid byte offset.
  for (const std::string& line : TakeTestLog()) gLogText += line + "\n";
  const std::string& log = gLogText;
#endif
  // With 40 bytes logged, mark 25 gives the last 15 and mark 40 gives an empty string; the test
  // also keeps substr from throwing on a mark past the end.
  return mark < log.size() ? log.substr(mark) : std::string();
}

std::string NewFolder(const std::string& name) {
  Ready();
  return Slashed(ScratchFolder("fs-" + name));
}

bool WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(Native(path), std::ios::binary | std::ios::trunc);
  out.write(content.data(), (std::streamsize)content.size());
  return (bool)out;
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string, the same as an empty file; use Exists
  // to tell them apart.
  std::ifstream in(Native(path), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Exists(const std::string& path) {
  std::error_code error;
  return fs::exists(Native(path), error);
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(Native(path), error);
}

bool MakeFolders(const std::string& path) {
  std::error_code error;
  fs::create_directories(Native(path), error);
  // create_directories returns false when the folders already exist, so the answer comes from
  // looking at the result.
  return IsFolder(path);
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(Native(folder), error), end; !error && it != end; it.increment(error)) {
    std::u8string name = it->path().filename().u8string();
    names.push_back(std::string(name.begin(), name.end()));
  }
  // Directory order is unspecified. The sort is by byte, so "B" comes before "a".
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace fs_test
