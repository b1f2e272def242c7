// The ZIP reader on a wheel-like archive (3,000 files, about 100 MB unpacked): every entry extracted in
// memory with its CRC, beside Info-ZIP's `unzip -t` (also every CRC, no files written) and
// `unzip -o -d` (written to a folder) on the same archive, in alternating rounds of the same run.
// Usage: zip_bench ARCHIVE SCRATCH_FOLDER
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zip/zip_reader.h"

namespace {

// These match the reader's 64-bit size parameter. Blocks come from malloc, which is why ExtractAll
// may hand them straight to free.
void* Allocate(void*, uint64_t bytes) { return malloc(bytes); }
void Release(void*, void* block) { free(block); }

double Seconds(std::chrono::steady_clock::duration span) { return std::chrono::duration<double>(span).count(); }

// Every entry extracted and checked; false at the first failure.
bool ExtractAll(const std::vector<uint8_t>& image, uint64_t* bytes, uint32_t* files) {
  ZipAllocator allocator = {Allocate, Release, nullptr};
  ZipArchive archive;
  // The archive is opened anew in each round, so the cost of ZipOpen is part of the reader's time.
  if (!ZipOpen(&archive, image.data(), image.size())) return false;
  uint64_t cursor = 0;
  ZipEntry entry;
  *bytes = 0;
  *files = 0;
  // The cursor starts at 0 and is carried from call to call by ZipNextEntry; nothing else here may
  // change it.
  while (ZipNextEntry(&archive, &cursor, &entry)) {
    uint8_t* data = nullptr;
    if (ZipExtractNew(&archive, &entry, &allocator, &data) != kZipOk) return false;
    // Each entry is released before the next is extracted, so only one unpacked file is held at a
    // time.
    free(data);
    *bytes += entry.uncompressedSize;
    (*files)++;
  }
  return true;
}

struct Figures {
  const char* what;
  std::vector<double> seconds;
};

// Sorts a copy, leaving the figures in round order. The last column is this tool's median over
// that of unzip -t, so 0.50 means half the time.
void Print(const Figures& figures, double peerMedian) {
  std::vector<double> sorted = figures.seconds;
  std::sort(sorted.begin(), sorted.end());
  double median = sorted[sorted.size() / 2];
  printf("%-34s best %7.3f s  median %7.3f s  median / unzip -t %5.2f\n",
         figures.what,
         sorted[0],
         median,
         median / peerMedian);
}

// Takes the vector by value because it sorts it. With five rounds the middle is index 2; the list
// must not be empty.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: zip_bench ARCHIVE SCRATCH_FOLDER\n");
    return 2;
  }
  std::string archivePath = argv[1];
  std::string folder = argv[2];
  std::ifstream in(archivePath, std::ios::binary);
  // Reads the whole archive up front, so the reader's rounds include no file access. The extra
  // parentheses stop the line from being parsed as a function declaration.
  std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (image.empty()) {
    fprintf(stderr, "zip_bench: %s could not be read\n", archivePath.c_str());
    return 1;
  }
  std::string test = "unzip -t -qq '" + archivePath + "' >/dev/null";
  // The folder is deleted at the start of each round, so it must be one whose contents can be
  // lost. The deletion falls within the time measured for unpacking.
  std::string unpack = "rm -rf '" + folder + "' && unzip -o -qq '" + archivePath + "' -d '" + folder + "'";
  Figures ours = {"KerbwickSetup's reader (in memory)", {}};
  Figures tested = {"unzip -t", {}};
  Figures unpacked = {"unzip -o -d", {}};
  uint64_t bytes = 0;
  uint32_t files = 0;
  // Taking the three in turn spreads slow changes in machine load over all of them.
  for (int round = 0; round < 5; round++) {
    auto start = std::chrono::steady_clock::now();
    // ExtractAll resets both totals, so the values printed at the end describe one pass and not
    // the sum of five.
    if (!ExtractAll(image, &bytes, &files)) {
      fprintf(stderr, "zip_bench: an entry failed\n");
      return 1;
    }
    ours.seconds.push_back(Seconds(std::chrono::steady_clock::now() - start));
    start = std::chrono::steady_clock::now();
    if (system(test.c_str()) != 0) {
      fprintf(stderr, "zip_bench: unzip -t failed\n");
      return 1;
    }
    tested.seconds.push_back(Seconds(std::chrono::steady_clock::now() - start));
    start = std::chrono::steady_clock::now();
    if (system(unpack.c_str()) != 0) {
      fprintf(stderr, "zip_bench: unzip -o -d failed\n");
      return 1;
    }
    unpacked.seconds.push_back(Seconds(std::chrono::steady_clock::now() - start));
  }
  // Megabytes here are 1,000,000 bytes.
  printf("%u files, %.1f MB unpacked, %.1f MB packed; 5 alternating rounds\n", files, bytes / 1e6, image.size() / 1e6);
  // unzip -t is the yardstick, so its own row shows a ratio of 1.00.
  double peer = Median(tested.seconds);
  Print(ours, peer);
  Print(tested, peer);
  Print(unpacked, peer);
  printf(
      "reader: %.0f files/s, %.0f MB/s unpacked\n", files / Median(ours.seconds), bytes / 1e6 / Median(ours.seconds));
  return 0;
}
