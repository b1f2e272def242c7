// The fuzz entries over mutated fixtures, natively under ASan and UBSan: bytes flipped, fields
// overwritten with edge values, files cut short, from the generator's TGA files, font and packs.
#include <gtest/gtest.h>

#include <stdio.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "picture_fuzz_entry.h"
#include "test_platform.h"

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, the same as an empty file.
static std::string ReadAll(const fs::path& path) {
  std::string bytes;
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.append(buffer, n);
  fclose(file);
  return bytes;
}

// Works on its own copy, so the seed stays whole for later rounds. Makes one to four changes, each
// applied to the result of the one before.
static std::string Mutated(std::string bytes, std::mt19937& random) {
  static const uint8_t kEdges[] = {0, 1, 2, 0x7F, 0x80, 0xFF, 0x20, 10, '0', '9', '\n'};
  uint32_t changes = 1 + random() % 4;
  // A cut at position 0 empties the string; the loop must then stop, because the next remainder
  // would divide by zero.
  for (uint32_t c = 0; c < changes && !bytes.empty(); c++) {
    size_t at = random() % bytes.size();
    // The first bytes hold the headers: aim there half the time.
    if (random() % 2) at %= bytes.size() < 24 ? bytes.size() : 24;
    switch (random() % 4) {
      case 0: bytes[at] = (char)(1u << (random() % 8)) ^ bytes[at]; break;
      case 1: bytes[at] = (char)kEdges[random() % sizeof(kEdges)]; break;
      case 2: bytes.resize(at); break;
      // Inserts one to eight copies of a single edge value, which shifts all later fields.
      default: bytes.insert(at, 1 + random() % 8, (char)kEdges[random() % sizeof(kEdges)]); break;
    }
  }
  return bytes;
}

// Runs each seed unchanged first, then takes the seeds in turn for the mutated rounds. The
// generator starts from a fixed number, so its sequence is the same in every run.
static void RunMutations(int (*entry)(const uint8_t*, size_t), const std::vector<std::string>& seeds, uint32_t rounds) {
  ASSERT_FALSE(seeds.empty());
  std::mt19937 random(20240611);
  for (const std::string& seed : seeds) entry((const uint8_t*)seed.data(), seed.size());
  for (uint32_t i = 0; i < rounds; i++) {
    std::string bytes = Mutated(seeds[i % seeds.size()], random);
    entry((const uint8_t*)bytes.data(), bytes.size());
    // Emptying the log now and then keeps it from growing through thousands of rounds.
    if (i % 256 == 0) TakeTestLog();
  }
  TakeTestLog();
}

// Looks only at the folder itself, not below it. When nothing matches, the empty list fails the
// assertion in RunMutations instead of passing with no input.
static std::vector<std::string> Seeds(const std::string& folder, const std::string& extension) {
  std::vector<std::string> seeds;
  for (const auto& entry : fs::directory_iterator(std::string(KW_PICTURE_FIXTURES) + "/" + folder)) {
    if (entry.path().extension() == extension) seeds.push_back(ReadAll(entry.path()));
  }
  return seeds;
}

TEST(PictureFuzzEntries, ReadTgaOverMutatedFiles) { RunMutations(FuzzReadTga, Seeds("tga", ".tga"), 6000); }

// FuzzHostFont turns 5f 0b into 96 x 12. The second seed's 0f makes one atlas 16 wide, and the
// third's 0a makes one 11 high.
TEST(PictureFuzzEntries, TheFontParserOverMutatedText) {
  std::string font = ReadAll(std::string(KW_PICTURE_FIXTURES) + "/pc/prompts/controls/font.txt");
  // Six bytes of atlas sizes first: all wide enough, one narrow, one short.
  std::vector<std::string> seeds = {std::string("\x5f\x0b\x5f\x0b\x5f\x0b", 6) + font,
                                    std::string("\x5f\x0b\x0f\x0b\x5f\x0b", 6) + font,
                                    std::string("\x5f\x0b\x5f\x0a\x5f\x0b", 6) + font};
  RunMutations(FuzzHostFont, seeds, 20000);
}

TEST(PictureFuzzEntries, ThePackReaderOverMutatedPacks) {
  std::vector<std::string> seeds = Seeds("hd/main/textures", ".kwp");
  RunMutations(FuzzHdPack, seeds, 20000);
}
