// SHA-1 (FIPS 180) over data handed in pieces of any size.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct Sha1Context {
  uint32_t state[5];
  uint32_t bufferedBytes;  // bytes waiting in buffer, below 64
  uint32_t totalBytes[2];  // low and high word: the record may be only 4-byte aligned
  uint8_t buffer[64];
};
static_assert(sizeof(Sha1Context) == 96);
static_assert(alignof(Sha1Context) == 4);
// The game keeps the context in a record of its own of 116 bytes.
static_assert(sizeof(Sha1Context) <= 116);

enum : uint32_t { kSha1DigestSize = 20 };

void Sha1Init(Sha1Context* context);
void Sha1Update(Sha1Context* context, const void* data, uint32_t length);
// Writes the 20-byte digest; the context must be initialised again before further use.
void Sha1Final(Sha1Context* context, uint8_t* digest);
