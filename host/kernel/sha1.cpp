/*
 * Computes SHA-1 incrementally. Sha1Init sets the starting state, Sha1Update may follow any number
 * of times, and Sha1Final pads the message and writes the digest. Sha1Block mixes 64 bytes at a
 * time into the state; bytes that do not fill a block wait in the context's buffer until the next
 * call. The total length is counted along the way because the padding ends with it.
 */
#include "sha1.h"

#include "runtime/string_routines.h"

// bits must be 1 to 31, because a shift by 32 is undefined; the calls here use 1, 5 and 30.
static uint32_t RotateLeft(uint32_t value, uint32_t bits) { return (value << bits) | (value >> (32 - bits)); }

static void Sha1Block(uint32_t* state, const uint8_t* block) {
  uint32_t w[80];
  for (uint32_t i = 0; i < 16; i++) {
    // Words are read high byte first whatever the host's byte order: 61 62 63 80 becomes
    // 0x61626380.
    w[i] = (uint32_t)block[4 * i] << 24 | (uint32_t)block[4 * i + 1] << 16 | (uint32_t)block[4 * i + 2] << 8 |
           block[4 * i + 3];
  }
  for (uint32_t i = 16; i < 80; i++) w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (uint32_t i = 0; i < 80; i++) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    // Computed before the registers move, as it needs the old a to e. The moves below run from e
    // up to a so that each register takes its neighbour's old value.
    uint32_t next = RotateLeft(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = RotateLeft(b, 30);
    b = a;
    a = next;
  }
  // The block's result is added to the earlier state rather than replacing it, which chains each
  // block to those before it.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

void Sha1Init(Sha1Context* context) {
  context->state[0] = 0x67452301;
  context->state[1] = 0xEFCDAB89;
  context->state[2] = 0x98BADCFE;
  context->state[3] = 0x10325476;
  context->state[4] = 0xC3D2E1F0;
  context->bufferedBytes = 0;
  context->totalBytes[0] = 0;
  context->totalBytes[1] = 0;
}

void Sha1Update(Sha1Context* context, const void* data, uint32_t length) {
  const uint8_t* bytes = (const uint8_t*)data;
  uint32_t low = context->totalBytes[0] + length;
  // A sum smaller than length means the low word wrapped: 0xFFFFFFF0 + 0x20 gives 0x10, so 1 is
  // carried into the high word.
  context->totalBytes[1] += low < length;
  context->totalBytes[0] = low;
  // The game's context is its own memory: a corrupt count must not reach past the buffer.
  uint32_t buffered = context->bufferedBytes & 63;
  while (length > 0) {
    // Whole blocks are hashed straight from the caller's data, but only while nothing is buffered;
    // otherwise they would overtake the waiting bytes.
    if (buffered == 0 && length >= 64) {
      Sha1Block(context->state, bytes);
      bytes += 64;
      length -= 64;
      continue;
    }
    // With 60 bytes buffered and 10 arriving, 4 complete the block, which is hashed, and the other
    // 6 stay buffered.
    uint32_t take = 64 - buffered < length ? 64 - buffered : length;
    MemCopy(context->buffer + buffered, bytes, take);
    buffered += take;
    bytes += take;
    length -= take;
    if (buffered == 64) {
      Sha1Block(context->state, context->buffer);
      buffered = 0;
    }
  }
  context->bufferedBytes = buffered;
}

void Sha1Final(Sha1Context* context, uint8_t* digest) {
  uint64_t bits = ((uint64_t)context->totalBytes[1] << 32 | context->totalBytes[0]) * 8;
  uint32_t buffered = context->bufferedBytes & 63;
  context->buffer[buffered++] = 0x80;
  // The last 8 bytes of the final block hold the bit count. A tail of 55 bytes plus the 0x80
  // marker just fits in front of it; a tail of 56 needs a second block.
  if (buffered > 56) {
    MemFill(context->buffer + buffered, 0, 64 - buffered);
    Sha1Block(context->state, context->buffer);
    buffered = 0;
  }
  MemFill(context->buffer + buffered, 0, 56 - buffered);
  for (uint32_t i = 0; i < 8; i++) context->buffer[56 + i] = (uint8_t)(bits >> (56 - 8 * i));
  Sha1Block(context->state, context->buffer);
  for (uint32_t i = 0; i < 5; i++) {
    digest[4 * i] = (uint8_t)(context->state[i] >> 24);
    digest[4 * i + 1] = (uint8_t)(context->state[i] >> 16);
    digest[4 * i + 2] = (uint8_t)(context->state[i] >> 8);
    digest[4 * i + 3] = (uint8_t)context->state[i];
  }
  context->bufferedBytes = 0;
}
