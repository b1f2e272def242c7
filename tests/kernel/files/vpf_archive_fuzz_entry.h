// One archive through the reader and the patcher, as the fuzzer and the mutation test feed them.
#pragma once

#include <stddef.h>
#include <stdint.h>

int FuzzVpfArchive(const uint8_t* data, size_t size);
