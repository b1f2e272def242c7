// Entries that take any bytes: as a TGA file for ReadTga, as atlas sizes and font.txt for the host
// font's parser, and as a .kwp pack for the pack reader and the index. Each traps when what it made
// breaks a rule the drawing or the lookups rely on. libFuzzer drives them in scripts/fuzz.sh; the
// tests run them over mutated fixtures.
#pragma once

#include <stddef.h>
#include <stdint.h>

int FuzzReadTga(const uint8_t* data, size_t size);
int FuzzHostFont(const uint8_t* data, size_t size);
int FuzzHdPack(const uint8_t* data, size_t size);
