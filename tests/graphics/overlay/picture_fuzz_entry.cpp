/*
 * Turns raw bytes into calls of the picture, font and pack readers, then uses each result as a
 * consumer would, so that a bad one ends in a trap or a sanitizer report. Input that a reader
 * turns away is a normal outcome and returns 0, just like input it accepts. The three functions
 * share no variables of their own.
 */
#include "picture_fuzz_entry.h"

#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "graphics/overlay/host_font.h"
#include "graphics/overlay/tga_file.h"
#include "graphics/textures/hd_texture_index.h"
#include "runtime/platform.h"

int FuzzReadTga(const uint8_t* data, size_t size) {
  // The process id keeps programs running side by side from overwriting each other's file.
  static std::string path = "/tmp/kerbwick-fuzz-" + std::to_string(getpid()) + ".tga";
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  fwrite(data, 1, size, file);
  fclose(file);
  HostPicture picture = {1, 1, nullptr};
  // A refused file must leave the page total where it was and the pointer null; either difference
  // traps below.
  uint32_t before = PageAllocatedKilobytes();
  if (ReadTga(path.c_str(), &picture)) {
    if (picture.width == 0 || picture.height == 0 || picture.width > 8192 || picture.height > 8192) __builtin_trap();
    // The pixels must have come from the file: 18 header bytes, the ID field whose length is byte
    // 0, then 4 bytes a pixel. A 2 x 2 picture without an ID needs 34 bytes.
    if (size < 18 + (size_t)data[0] + (size_t)picture.width * picture.height * 4) __builtin_trap();
    // Volatile keeps the compiler from dropping the reads, which are there to touch every pixel.
    volatile uint32_t sum = 0;
    for (uint32_t i = 0; i < picture.width * picture.height; i++) sum = sum + picture.pixels[i];
    PageFree(picture.pixels, picture.width * picture.height * 4);
  } else if (picture.pixels != nullptr || PageAllocatedKilobytes() != before) {
    __builtin_trap();
  }
  return 0;
}

int FuzzHostFont(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  // Atlases on the heap, each its own size, so that a read past one is seen.
  std::vector<uint32_t> pixels[kHostFontCount];
  HostFont font = {};
  for (uint32_t i = 0; i < kHostFontCount; i++) {
    // The remainder plus one keeps sides within 1 to 96 and 1 to 24, never zero.
    uint32_t width = 1 + data[2 * i] % 96, height = 1 + data[2 * i + 1] % 24;
    pixels[i].assign((size_t)width * height, 0xFF000000u | i);
    font.atlases[i] = {width, height, pixels[i].data()};
  }
  if (ParseHostFont((const char*)data + 6, (uint32_t)(size - 6), &font)) {
    // What CacheTextLine reads: H rows of every glyph's columns, from any atlas.
    volatile uint32_t sum = 0;
    for (const HostGlyph& glyph : font.glyphs) {
      for (const HostPicture& atlas : font.atlases) {
        if (font.glyphHeight > atlas.height || (uint32_t)glyph.column + glyph.width > atlas.width) __builtin_trap();
        for (uint32_t row = 0; row < font.glyphHeight; row++) {
          for (uint32_t x = 0; x < glyph.width; x++)
            sum = sum + pixels[&atlas - font.atlases][row * atlas.width + glyph.column + x];
        }
      }
    }
  }
  return 0;
}

int FuzzHdPack(const uint8_t* data, size_t size) {
  uint32_t count = 0;
  if (!HdPackHeaderValid(data, size < kHdPackHeaderBytes ? (uint32_t)size : kHdPackHeaderBytes, &count)) return 0;
  if (size < kHdPackHeaderBytes + (size_t)count * kHdPackEntryBytes) return 0;
  // A pack may count more than 64 entries, so this small store also tries an index that runs full.
  std::vector<HdTextureEntry> storage(64);
  HdTextureIndex index;
  BeginHdTextureIndex(&index, storage.data(), (uint32_t)storage.size());
  AppendHdPackEntries(&index, data + kHdPackHeaderBytes, count, 0);
  FinishHdTextureIndex(&index);
  if (index.count > storage.size() || index.sortedCount != index.count) __builtin_trap();
  for (uint32_t i = 0; i < index.count; i++) {
    const HdTextureEntry& e = index.entries[i];
    if (i > 0) {
      const HdTextureEntry& p = index.entries[i - 1];
      // Strict order by width, height, then hash: 64 x 32 comes before 64 x 64. Two equal
      // neighbours trap as well, since a lookup could then return only one of their positions.
      bool ascending = p.gameWidth != e.gameWidth     ? p.gameWidth < e.gameWidth
                       : p.gameHeight != e.gameHeight ? p.gameHeight < e.gameHeight
                                                      : p.contentHash < e.contentHash;
      if (!ascending) __builtin_trap();
    }
    if (FindHdTexture(&index, e.gameWidth, e.gameHeight, e.contentHash) != (int32_t)i) __builtin_trap();
  }
  return 0;
}
