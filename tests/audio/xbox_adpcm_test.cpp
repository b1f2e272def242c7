// The Xbox ADPCM decoder against audioop and sox, which decoded the same blocks at build time.
#include <gtest/gtest.h>

#include <vector>

#include "adpcm_reference.h"
#include "audio/xbox_adpcm.h"

// Decodes reference blocks one at a time and compares all 64 samples of each channel with the
// stored results. The first three tests differ only in their block table and in whether sox's
// results count too; for header indexes past the table only audioop's are compared. The last test
// never calls the decoder: it checks that the stereo table is broad enough to prove something.
template <size_t N>
static void ExpectBlocksDecodeAsReferences(const AdpcmReferenceBlock (&blocks)[N], bool withSox) {
  for (size_t b = 0; b < N; b++) {
    const AdpcmReferenceBlock& block = blocks[b];
    // Exactly the block's bytes, so that a read past it shows under the address sanitizer.
    std::vector<uint8_t> bytes(block.bytes, block.bytes + 36 * block.channels);
    int16_t decoded[2][64] = {};
    DecodeXboxAdpcmBlock(bytes.data(), block.channels, decoded);
    for (uint32_t c = 0; c < block.channels; c++) {
      for (uint32_t i = 0; i < 64; i++) {
        ASSERT_EQ(decoded[c][i], block.audioop[c][i]) << "block " << b << " channel " << c << " sample " << i;
        if (withSox)
          ASSERT_EQ(decoded[c][i], block.sox[c][i]) << "sox: block " << b << " channel " << c << " sample " << i;
      }
    }
  }
}

TEST(XboxAdpcm, MonoBlocksDecodeAsAudioopAndSox) { ExpectBlocksDecodeAsReferences(kMonoBlocks, true); }

TEST(XboxAdpcm, StereoBlocksDecodeAsAudioopAndSox) { ExpectBlocksDecodeAsReferences(kStereoBlocks, true); }

TEST(XboxAdpcm, AHeaderIndexPastTheTableIsTakenAs88) { ExpectBlocksDecodeAsReferences(kIndexPastTableBlocks, false); }

TEST(XboxAdpcm, TheReferencesCoverEveryStepIndexAndBothLimits) {
  bool index[89] = {}, top = false, bottom = false;
  for (const AdpcmReferenceBlock& block : kStereoBlocks) {
    // Byte 2 of a block is the first channel's step index, 0 to 88, hence 89 flags.
    index[block.bytes[2]] = true;
    for (int c = 0; c < 2; c++) {
      for (int16_t s : block.audioop[c]) {
        // Both 16-bit limits must occur, or clamping would go untested.
        top |= s == 32767;
        bottom |= s == -32768;
      }
    }
  }
  for (int i = 0; i < 89; i++) EXPECT_TRUE(index[i]) << i;
  EXPECT_TRUE(top);
  EXPECT_TRUE(bottom);
}
