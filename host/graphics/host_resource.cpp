#include "host_resource.h"

void BumpResourceVersion(HostResource* resource) {
  if (resource == nullptr) return;
  resource->contentVersion.fetch_add(1, std::memory_order_relaxed);
  HostResource* parent = ResourceParent(resource);
  if (parent != nullptr) parent->contentVersion.fetch_add(1, std::memory_order_relaxed);
}

struct FormatRow {
  uint8_t format;
  uint8_t bitsPerPixel;
  uint8_t compressed;
  uint8_t linear;
};

// Formats not listed are 32-bit, plain and swizzled.
constexpr FormatRow kFormatRows[] = {
    {0, 8, 0, 0},   {1, 8, 0, 0},   {11, 8, 0, 0},  {25, 8, 0, 0},  {2, 16, 0, 0},  {3, 16, 0, 0},  {4, 16, 0, 0},
    {5, 16, 0, 0},  {26, 16, 0, 0}, {39, 16, 0, 0}, {40, 16, 0, 0}, {41, 16, 0, 0}, {44, 16, 0, 0}, {45, 16, 0, 0},
    {50, 16, 0, 0}, {56, 16, 0, 0}, {57, 16, 0, 0}, {12, 4, 1, 0},  {14, 8, 1, 0},  {15, 8, 1, 0},  {16, 16, 0, 1},
    {17, 16, 0, 1}, {22, 16, 0, 1}, {23, 16, 0, 1}, {28, 16, 0, 1}, {29, 16, 0, 1}, {32, 16, 0, 1}, {36, 16, 0, 1},
    {37, 16, 0, 1}, {48, 16, 0, 1}, {49, 16, 0, 1}, {52, 16, 0, 1}, {53, 16, 0, 1}, {55, 16, 0, 1}, {18, 32, 0, 1},
    {30, 32, 0, 1}, {46, 32, 0, 1}, {47, 32, 0, 1}, {54, 32, 0, 1}, {63, 32, 0, 1}, {19, 8, 0, 1},  {27, 8, 0, 1},
    {31, 8, 0, 1},
};

TextureFormatInfo GetTextureFormatInfo(uint32_t format) {
  for (const FormatRow& row : kFormatRows) {
    if (row.format == format) return {row.bitsPerPixel, row.compressed, row.linear};
  }
  return {32, 0, 0};
}
