/*
 * Computes SHA-256 over data given in pieces of any size. Sha256Begin must come first, then any
 * number of Sha256Add calls, then Sha256End, which pads through Sha256Add and so uses the state
 * up: begin again before hashing anything else. VerifyDownload runs that whole sequence on one
 * buffer, and ParseHexDigest turns a written digest into the bytes it compares with.
 */
#include "python/sha256.h"

namespace {

constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// bits must be 1 to 31, since a shift by 32 is undefined; the calls here use 2 to 25.
inline uint32_t Rotate(uint32_t value, int bits) { return (value >> bits) | (value << (32 - bits)); }

void Compress(uint32_t state[8], const uint8_t* block) {
  uint32_t w[64];
  for (int i = 0; i < 16; i++) {
    // Words are big-endian whatever the machine: bytes 61 62 63 80 give 0x61626380. The casts keep
    // a high first byte from being shifted into the sign of an int.
    w[i] = (uint32_t)block[i * 4] << 24 | (uint32_t)block[i * 4 + 1] << 16 | (uint32_t)block[i * 4 + 2] << 8 |
           block[i * 4 + 3];
  }
  for (int i = 16; i < 64; i++) {
    uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
    uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4], f = state[5], g = state[6],
           h = state[7];
  for (int i = 0; i < 64; i++) {
    // The sums here are meant to wrap modulo 2^32, which unsigned arithmetic guarantees.
    uint32_t t1 = h + (Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25)) + ((e & f) ^ (~e & g)) + kRoundConstants[i] + w[i];
    uint32_t t2 = (Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void Sha256Begin(Sha256* hash) {
  static const uint32_t kStart[8] = {
      0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  for (int i = 0; i < 8; i++) hash->state[i] = kStart[i];
  hash->length = 0;
  hash->used = 0;
}

void Sha256Add(Sha256* hash, const uint8_t* data, uint64_t size) {
  hash->length += size;
  while (size != 0) {
    // Whole blocks are hashed straight from data only while none wait in block; otherwise they
    // would overtake the waiting bytes. From empty, 100 bytes hash 64 directly and leave 36
    // waiting.
    if (hash->used == 0 && size >= 64) {
      Compress(hash->state, data);
      data += 64;
      size -= 64;
      continue;
    }
    hash->block[hash->used++] = *data++;
    size--;
    if (hash->used == 64) {
      Compress(hash->state, hash->block);
      hash->used = 0;
    }
  }
}

void Sha256End(Sha256* hash, uint8_t digest[kSha256Bytes]) {
  // Taken before the padding, because Sha256Add counts the padding bytes into length as well.
  uint64_t bits = hash->length * 8;
  uint8_t pad = 0x80;
  uint64_t length = hash->length;
  // A 0x80 byte, then zeros until 8 bytes are left in the block for the bit count. A 3-byte
  // message gets 52 zeros; one of 60 bytes runs on into a further block.
  Sha256Add(hash, &pad, 1);
  pad = 0;
  while (hash->used != 56) Sha256Add(hash, &pad, 1);
  uint8_t tail[8];
  for (int i = 0; i < 8; i++) tail[i] = (uint8_t)(bits >> (56 - 8 * i));
  Sha256Add(hash, tail, 8);
  hash->length = length;
  for (int i = 0; i < 8; i++) {
    digest[i * 4] = (uint8_t)(hash->state[i] >> 24);
    digest[i * 4 + 1] = (uint8_t)(hash->state[i] >> 16);
    digest[i * 4 + 2] = (uint8_t)(hash->state[i] >> 8);
    digest[i * 4 + 3] = (uint8_t)hash->state[i];
  }
}

bool VerifyDownload(const uint8_t* data, uint64_t size, const uint8_t expected[kSha256Bytes]) {
  Sha256 hash;
  Sha256Begin(&hash);
  Sha256Add(&hash, data, size);
  uint8_t digest[kSha256Bytes];
  Sha256End(&hash, digest);
  uint8_t difference = 0;
  // Collects the differing bits of all 32 bytes, so the result is zero only when every byte
  // matches.
  for (size_t i = 0; i < kSha256Bytes; i++) difference |= (uint8_t)(digest[i] ^ expected[i]);
  return difference == 0;
}

bool ParseHexDigest(const char* hex, size_t length, uint8_t digest[kSha256Bytes]) {
  // Checked first so that the loop stays inside hex. A bad character later on returns false with
  // digest partly written.
  if (length != kSha256Bytes * 2) return false;
  for (size_t i = 0; i < kSha256Bytes; i++) {
    int high = HexValue(hex[i * 2]), low = HexValue(hex[i * 2 + 1]);
    if (high < 0 || low < 0) return false;
    digest[i] = (uint8_t)(high << 4 | low);
  }
  return true;
}
