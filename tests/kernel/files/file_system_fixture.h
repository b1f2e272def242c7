// What the file system's tests share, natively and under Wine: a fresh folder per test, small file
// helpers and the log lines written since a mark. Natively the platform calls the file system makes
// are the tests' stand-in on the real file system (support/test_platform.h); under Wine they are the
// host's own platform layer.
#pragma once

#include <string>
#include <vector>

namespace fs_test {

// The log is set up once per process (under Wine, a real Kerbwick.log in a scratch folder).
void Ready();
size_t LogMark();
std::string LogSince(size_t mark);

// A new empty folder, '/' separated, for this test only.
std::string NewFolder(const std::string& name);
bool WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
bool IsFolder(const std::string& path);
bool MakeFolders(const std::string& path);
// The names in a folder, sorted; empty when it cannot be listed.
std::vector<std::string> Names(const std::string& folder);

}  // namespace fs_test
