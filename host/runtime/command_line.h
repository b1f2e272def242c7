// The process command line, cut into words as the host reads it.
#pragma once

#include <stdint.h>

enum : uint32_t { kCommandLineMaxBytes = 4095, kCommandLineMaxWords = 31 };

// Cuts a command line into at most maxWords words in place (blanks and tabs separate words; a word
// that begins with a double quote runs to the next one, which ends it even when letters follow).
uint32_t SplitCommandLine(char* line, char** words, uint32_t maxWords);
