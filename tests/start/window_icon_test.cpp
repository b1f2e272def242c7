// The program's icon as Windows loads it from Kerbwick.exe: resource 1, an icon group with every
// size the shell asks for, each a real picture (opaque inside, transparent in the corners).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "child_process.h"

#pragma pack(push, 2)
namespace {

struct GroupIconEntry {
  BYTE width;
  BYTE height;
  BYTE colours;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytes;
  WORD id;
};
struct GroupIconHeader {
  WORD reserved;
  WORD type;
  WORD count;
};

}  // namespace

#pragma pack(pop)

// The icon's colour pixels, top row first, as 0xAARRGGBB.
static std::vector<uint32_t> IconPixels(HICON icon, int size) {
  std::vector<uint32_t> pixels(size * size);
  HDC screen = GetDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  ICONINFO parts{};
  if (GetIconInfo(icon, &parts)) {
    GetDIBits(screen, parts.hbmColor, 0, size, pixels.data(), &info, DIB_RGB_COLORS);
    DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
  }
  ReleaseDC(nullptr, screen);
  return pixels;
}

TEST(WindowIcon, KerbwickCarriesItsIconAsResourceOne) {
  std::string path = FolderOfThisProgram() + "\\Kerbwick.exe";
  HMODULE program = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(program, nullptr) << path;

  HRSRC group = FindResourceW(program, MAKEINTRESOURCEW(1), (LPCWSTR)RT_GROUP_ICON);
  ASSERT_NE(group, nullptr);
  const auto* header = (const GroupIconHeader*)LockResource(LoadResource(program, group));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->type, 1);
  std::vector<int> sizes;
  const auto* entries = (const GroupIconEntry*)(header + 1);
  for (int i = 0; i < header->count; i++) {
    sizes.push_back(entries[i].width == 0 ? 256 : entries[i].width);
    EXPECT_EQ(entries[i].bitCount, 32) << i;
  }
  for (int wanted : {16, 24, 32, 48, 256}) {
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), wanted), sizes.end()) << "no " << wanted << " x " << wanted;
  }

  for (int size : {16, 32, 48, 256}) {
    HICON icon = (HICON)LoadImageW(program, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr) << size;
    std::vector<uint32_t> pixels = IconPixels(icon, size);
    uint32_t corner = pixels[0];
    uint32_t middle = pixels[(size / 2) * size + size / 2];
    EXPECT_EQ(corner >> 24, 0u) << size << ": the rounded corner is transparent";
    EXPECT_EQ(middle >> 24, 0xFFu) << size << ": the middle is opaque";
    // More than a flat tile: the letter and the kerb bring many colours.
    std::vector<uint32_t> colours;
    for (uint32_t pixel : pixels) {
      if (std::find(colours.begin(), colours.end(), pixel) == colours.end()) colours.push_back(pixel);
      if (colours.size() > 16) break;
    }
    EXPECT_GT(colours.size(), 16u) << size;
    DestroyIcon(icon);
  }
  FreeLibrary(program);
}
