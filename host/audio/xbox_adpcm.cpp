/*
 * Turns one block into 16-bit samples, finishing one channel before starting the next. Each
 * channel begins with the sample and step index in its header, and every later code moves both, so
 * the codes must be decoded in order. The differences come from a table worked out at compile
 * time, which leaves a lookup, a sign and two clamps per code.
 */
#include "xbox_adpcm.h"

// The published IMA ADPCM tables.
static constexpr int16_t kStepTable[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
static constexpr int8_t kIndexTable[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

namespace {

struct DifferenceTable {
  uint16_t of[89][8];  // by step index and the code's low three bits
};

// The IMA difference step/8 + step (bit 2) + step/2 (bit 1) + step/4 (bit 0), each part truncated,
// looked up rather than summed per code.
constexpr DifferenceTable MakeDifferenceTable() {
  DifferenceTable table = {};
  for (int index = 0; index < 89; index++) {
    int32_t step = kStepTable[index];
    for (uint32_t code = 0; code < 8; code++) {
      int32_t difference = step >> 3;
      if (code & 4) difference += step;
      if (code & 2) difference += step >> 1;
      if (code & 1) difference += step >> 2;
      // At the largest step, 32767, code 7 sums to 4095 + 32767 + 16383 + 8191 = 61436, which fits
      // uint16_t but not int16_t.
      table.of[index][code] = (uint16_t)difference;
    }
  }
  return table;
}

constexpr DifferenceTable kDifferences = MakeDifferenceTable();

inline int32_t DecodeCode(int32_t* sample, int32_t* index, uint32_t code) {
  int32_t difference = kDifferences.of[*index][code & 7];
  int32_t next = (code & 8) ? *sample - difference : *sample + difference;
  // The clamped value is also what the next code builds on, so an overshoot is not carried
  // forward.
  next = next < -32768 ? -32768 : next > 32767 ? 32767 : next;
  int32_t nextIndex = *index + kIndexTable[code & 7];
  *index = nextIndex < 0 ? 0 : nextIndex > 88 ? 88 : nextIndex;
  *sample = next;
  return next;
}

}  // namespace

void DecodeXboxAdpcmBlock(const uint8_t* block, uint32_t channels, int16_t out[2][kAdpcmSamplesPerBlock]) {
  if (channels > 2) channels = 2;
  if (channels == 0) channels = 1;
  for (uint32_t c = 0; c < channels; c++) {
    const uint8_t* header = block + 4 * c;
    int32_t sample = (int16_t)(header[0] | header[1] << 8);
    // Bounded here because the first lookup uses the index before DecodeCode has clamped it; a
    // header byte of 200 becomes 88.
    int32_t index = header[2] > 88 ? 88 : header[2];
    int16_t* samples = out[c];
    samples[0] = (int16_t)sample;
    // Codes 1 to 63 give samples 1 to 63; the 64th is not kept, so it is not decoded.
    for (uint32_t group = 0; group < 8; group++) {
      // For channel 1 of two, group 2 starts at 8 + 16 + 4 = byte 28: past both headers, two
      // groups of both channels and channel 0's part.
      const uint8_t* bytes = block + 4 * channels + group * 4 * channels + 4 * c;
      int16_t* at = samples + 1 + 8 * group;
      uint32_t last = group == 7 ? 3 : 4;
      for (uint32_t i = 0; i < last; i++) {
        at[2 * i] = (int16_t)DecodeCode(&sample, &index, bytes[i] & 15);
        at[2 * i + 1] = (int16_t)DecodeCode(&sample, &index, bytes[i] >> 4);
      }
      // at is samples + 57 here, so this low half fills samples[63], the last place in the row.
      if (group == 7) at[6] = (int16_t)DecodeCode(&sample, &index, bytes[3] & 15);
    }
  }
}
