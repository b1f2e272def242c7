/*
 * Lays the header out field by field through small helpers, each writing at a pointer and
 * returning the place just past it, with numbers stored low byte first whatever the host's byte
 * order.
 */
#include "wave_file.h"

namespace {

uint8_t* Put(uint8_t* at, const char* tag) {
  for (int i = 0; i < 4; i++) *at++ = (uint8_t)tag[i];
  return at;
}

uint8_t* Put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; i++) *at++ = (uint8_t)(value >> (8 * i));
  return at;
}

uint8_t* Put16(uint8_t* at, uint32_t value) {
  *at++ = (uint8_t)value;
  *at++ = (uint8_t)(value >> 8);
  return at;
}

}  // namespace

void MakeWaveHeader(uint8_t* out, uint32_t channels, uint32_t rate, uint32_t dataBytes) {
  uint8_t* at = Put(out, "RIFF");
  // The size counts what follows it: the 44 header bytes less the first 8, plus the data.
  at = Put32(at, 36 + dataBytes);
  at = Put(at, "WAVE");
  at = Put(at, "fmt ");
  at = Put32(at, 16);
  at = Put16(at, 1);  // PCM
  at = Put16(at, channels);
  at = Put32(at, rate);
  at = Put32(at, rate * channels * 2);
  at = Put16(at, channels * 2);
  at = Put16(at, 16);
  at = Put(at, "data");
  Put32(at, dataBytes);
}
