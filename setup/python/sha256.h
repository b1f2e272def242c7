// SHA-256 (FIPS 180-4), for the downloads: nothing fetched is unpacked or run before its digest matched.
#pragma once

#include <stddef.h>
#include <stdint.h>

constexpr size_t kSha256Bytes = 32;

struct Sha256 {
  uint32_t state[8];
  uint64_t length;  // bytes hashed so far
  uint8_t block[64];
  uint32_t used;  // bytes waiting in block
};

void Sha256Begin(Sha256* hash);
void Sha256Add(Sha256* hash, const uint8_t* data, uint64_t size);
void Sha256End(Sha256* hash, uint8_t digest[kSha256Bytes]);

// True when the SHA-256 of the data is the expected digest.
bool VerifyDownload(const uint8_t* data, uint64_t size, const uint8_t expected[kSha256Bytes]);
// 64 hexadecimal characters (either case) into 32 bytes; false for any other text.
bool ParseHexDigest(const char* hex, size_t length, uint8_t digest[kSha256Bytes]);
