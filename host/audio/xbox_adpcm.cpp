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

struct ImaState {
  int32_t sample;
  int32_t index;
};

inline int16_t DecodeCode(ImaState* state, uint32_t code) {
  int32_t step = kStepTable[state->index];
  int32_t difference = step >> 3;
  if (code & 4) difference += step;
  if (code & 2) difference += step >> 1;
  if (code & 1) difference += step >> 2;
  int32_t sample = (code & 8) ? state->sample - difference : state->sample + difference;
  state->sample = sample < -32768 ? -32768 : sample > 32767 ? 32767 : sample;
  int32_t index = state->index + kIndexTable[code & 7];
  state->index = index < 0 ? 0 : index > 88 ? 88 : index;
  return (int16_t)state->sample;
}

}  // namespace

void DecodeXboxAdpcmBlock(const uint8_t* block, uint32_t channels, int16_t out[2][kAdpcmSamplesPerBlock]) {
  if (channels > 2) channels = 2;
  if (channels == 0) channels = 1;
  for (uint32_t c = 0; c < channels; c++) {
    const uint8_t* header = block + 4 * c;
    ImaState state = {(int16_t)(header[0] | header[1] << 8), header[2] > 88 ? 88 : header[2]};
    int16_t* samples = out[c];
    samples[0] = (int16_t)state.sample;
    uint32_t n = 1;
    for (uint32_t group = 0; group < 8; group++) {
      const uint8_t* bytes = block + 4 * channels + group * 4 * channels + 4 * c;
      for (uint32_t i = 0; i < 4; i++) {
        int16_t low = DecodeCode(&state, bytes[i] & 15);
        if (n < kAdpcmSamplesPerBlock) samples[n] = low;
        n++;
        int16_t high = DecodeCode(&state, bytes[i] >> 4);
        if (n < kAdpcmSamplesPerBlock) samples[n] = high;
        n++;
      }
    }
  }
}
