// SHA-1 against the FIPS 180 examples, and against sha1sum of a file fed in pieces of odd sizes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kernel/sha1.h"

// Checks the SHA-1 code against published digests and against the sha1sum tool. DigestInPieces
// feeds one message through Sha1Init, repeated Sha1Update calls and Sha1Final, and Hex turns the
// result into lowercase text that compares directly with both sources. Both tests repeat each
// message with every entry of kPieceSizes, as the digest must not depend on how the data is split.
static std::string Hex(const uint8_t* digest) {
  std::string text;
  char pair[3];
  for (uint32_t i = 0; i < kSha1DigestSize; i++) {
    snprintf(pair, sizeof(pair), "%02x", digest[i]);
    text += pair;
  }
  return text;
}

// The digest of data handed over in pieces of the given sizes, over and over.
static std::string DigestInPieces(const std::string& data, const std::vector<uint32_t>& pieces) {
  Sha1Context context;
  memset(&context, 0xA5, sizeof(context));  // the game's record holds whatever was there
  Sha1Init(&context);
  size_t at = 0;
  // Sizes are reused in a cycle until the data runs out, so each list needs at least one nonzero
  // size or the loop would not end. Empty data makes no Sha1Update call at all.
  for (size_t i = 0; at < data.size(); i++) {
    uint32_t size = pieces[i % pieces.size()];
    // The last piece is cut to what remains: 56 bytes in pieces of 3 and 7 reach 53, and the next
    // 7 becomes 3.
    if (size > data.size() - at) size = (uint32_t)(data.size() - at);
    Sha1Update(&context, data.data() + at, size);
    at += size;
  }
  uint8_t digest[kSha1DigestSize];
  Sha1Final(&context, digest);
  return Hex(digest);
}

// The sizes work around the 64-byte block: 63 then 1 fills a block exactly, 65 leaves one byte
// over, and 127 then 129 crosses blocks with an empty update between them.
static const std::vector<std::vector<uint32_t>> kPieceSizes = {{1}, {3, 7}, {63, 1, 65}, {64}, {127, 0, 129}, {100000}};

TEST(Sha1, MatchesTheFips180Examples) {
  struct Case {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopq"
       "rstu",
       "a49b2446a02c645bf419f995b67091253a04a259"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const Case& item : cases) {
    for (const std::vector<uint32_t>& pieces : kPieceSizes) {
      EXPECT_EQ(DigestInPieces(item.message, pieces), item.digest)
          << item.message.size() << " bytes in pieces of " << pieces[0];
    }
  }
}

TEST(Sha1, MatchesSha1sumOfAFileFedInOddPieces) {
#if defined(_WIN32)
  GTEST_SKIP() << "sha1sum runs with the native build";
#else
  // Lengths around the 56-byte padding edge and a larger file.
  for (size_t length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 300007u}) {
    // With the 0x80 marker and the 8-byte length, 55 bytes fill one block exactly and 56 need a
    // second; 119 and 120 do the same one block later.
    std::string data(length, '\0');
    // Seeding from the length gives the same bytes on every run, so a failure can be repeated.
    uint32_t seed = 0x9E3779B9u ^ (uint32_t)length;
    for (char& byte : data) {
      seed = seed * 1664525u + 1013904223u;
      byte = (char)(seed >> 24);
    }
    std::string path = testing::TempDir() + "sha1_input_" + std::to_string(length) + ".bin";
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(fwrite(data.data(), 1, data.size(), file), data.size());
    // Closing flushes the buffered bytes, which must be on disk before sha1sum opens the file.
    fclose(file);
    std::string command = "timeout 20 sha1sum '" + path + "'";
    FILE* tool = popen(command.c_str(), "r");
    ASSERT_NE(tool, nullptr);
    char line[128] = {};
    ASSERT_NE(fgets(line, sizeof(line), tool), nullptr);
    // A nonzero status, including the one timeout gives when it stops the tool, fails here before
    // the line is used as a digest.
    ASSERT_EQ(pclose(tool), 0);
    std::string expected(line, 40);
    for (const std::vector<uint32_t>& pieces : kPieceSizes) {
      EXPECT_EQ(DigestInPieces(data, pieces), expected) << length << " bytes in pieces of " << pieces[0];
    }
    remove(path.c_str());
  }
#endif
}
