// UTF-8 host text to the system's UTF-16 and back, for the platform layer's own files.
#pragma once

#include <stdint.h>

// Each returns 1, or 0 with an empty result when the text does not convert or fit.
int Utf8ToWide(const char* text, wchar_t* out, uint32_t outChars);
// A host path for the system: '/' becomes '\' and the path is cut after maxBytes bytes first.
int HostPathToWide(const char* path, wchar_t* out, uint32_t outChars, uint32_t maxBytes);
int WideToUtf8(const wchar_t* text, char* out, uint32_t size);
