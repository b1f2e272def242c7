// Archives in the game's ".vpf" form, made by the tests from the container's description: the
// header, the inner files' data in an order of the test's choosing, then the directory and the
// name table (the names in the order of the data offsets).
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

struct VpfInnerFile {
  std::string name;  // without its NUL; '\' between folders
  std::string data;
};

struct VpfBuilt {
  std::string bytes;
  uint32_t directoryOffset = 0;
  uint32_t nameTableOffset = 0;
};

inline void PutWord(std::string& bytes, size_t at, uint32_t value) {
  if (bytes.size() < at + 4) bytes.resize(at + 4);
  memcpy(&bytes[at], &value, 4);
}

inline uint32_t GetWord(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  memcpy(&value, bytes.data() + at, 4);
  return value;
}

// dataOrder[k] is the directory index whose data comes k-th (empty: directory order).
inline VpfBuilt BuildVpf(const std::vector<VpfInnerFile>& files, std::vector<size_t> dataOrder = {}) {
  if (dataOrder.empty()) {
    for (size_t i = 0; i < files.size(); i++) dataOrder.push_back(i);
  }
  VpfBuilt built;
  std::string& bytes = built.bytes;
  bytes.assign(64, '\0');
  memcpy(&bytes[0], "VEXPLIN PLAXEN LIBRARY", 22);
  std::vector<uint32_t> offsets(files.size());
  for (size_t index : dataOrder) {
    offsets[index] = (uint32_t)bytes.size();
    bytes += files[index].data;
    bytes.resize((bytes.size() + 3) & ~size_t(3), '\0');
  }
  built.directoryOffset = (uint32_t)bytes.size();
  PutWord(bytes, 44, built.directoryOffset);
  size_t directory = bytes.size();
  bytes.resize(directory + 16 + 12 * files.size(), '\0');
  PutWord(bytes, directory, (uint32_t)files.size());
  for (size_t i = 0; i < files.size(); i++) {
    PutWord(bytes, directory + 16 + 12 * i, 0x1000 + (uint32_t)i);  // a key, unused by the host
    PutWord(bytes, directory + 16 + 12 * i + 4, offsets[i]);
    PutWord(bytes, directory + 16 + 12 * i + 8, (uint32_t)files[i].data.size());
  }
  built.nameTableOffset = (uint32_t)bytes.size();
  PutWord(bytes, directory + 4, built.nameTableOffset);
  PutWord(bytes, built.nameTableOffset, (uint32_t)files.size());
  PutWord(bytes, built.nameTableOffset + 4, 0);
  for (size_t index : dataOrder) {
    const std::string& name = files[index].name;
    size_t at = bytes.size();
    PutWord(bytes, at, (uint32_t)name.size() + 1);
    bytes += name;
    bytes += '\0';
    PutWord(bytes, bytes.size(), 0);
  }
  return built;
}

// The directory entry of index: {data offset, data size}.
inline std::pair<uint32_t, uint32_t> VpfEntry(const std::string& bytes, uint32_t directoryOffset, size_t index) {
  size_t at = directoryOffset + 16 + 12 * index;
  return {GetWord(bytes, at + 4), GetWord(bytes, at + 8)};
}
