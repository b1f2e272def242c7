// The removal tests' fixture trees under Wine: files made with their folders, and the links that
// make_link_fixtures.sh made beforehand.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"

inline void MakeFolders(const std::string& path) {
  for (size_t i = 0; i <= path.size(); i++) {
    if (i == path.size() || ((path[i] == '\\' || path[i] == '/') && i > 2)) {
      CreateDirectoryW(Wide(path.substr(0, i)).c_str(), nullptr);
    }
  }
}

// Writes each file (a path relative to folder, '\' separated) with its folders.
inline void MakeFiles(const std::string& folder, const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    std::string path = folder + "\\" + file;
    MakeFolders(path.substr(0, path.find_last_of('\\')));
    EXPECT_TRUE(WriteWholeFile(path, file)) << path;
  }
}

inline bool Exists(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline std::string Slashed(std::string name) {
  for (char& c : name) c = c == '\\' ? '/' : c;
  return name;
}

inline std::string LinkFixture(const std::string& name) {
  std::string folder = std::string(KERBWICK_LINK_FIXTURES) + "/" + name;
  for (char& c : folder) c = c == '/' ? '\\' : c;
  return folder;
}

// A relative name of folders of 200 characters (a Unix file system takes 255 per name) and a last
// part that makes it length characters long.
inline std::string LongName(size_t length) {
  std::string name;
  char letter = 'a';
  while (length - name.size() > 201) name += std::string(200, letter++) + "\\";
  return name + std::string(length - name.size(), letter);
}
