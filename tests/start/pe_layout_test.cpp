// The built Kerbwick.exe's headers: where the system loads it and what it asks the system for.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

struct PeImage {
  std::string bytes;
  const IMAGE_NT_HEADERS32* nt = nullptr;
  const IMAGE_SECTION_HEADER* sections = nullptr;

  explicit PeImage(const std::string& path) : bytes(ReadWholeFile(path)) {
    if (bytes.size() < sizeof(IMAGE_DOS_HEADER)) return;
    const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)bytes.data();
    if (dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew + sizeof(IMAGE_NT_HEADERS32) > bytes.size()) return;
    nt = (const IMAGE_NT_HEADERS32*)(bytes.data() + dos->e_lfanew);
    sections = IMAGE_FIRST_SECTION(nt);
  }
  // The file bytes at a relative virtual address, or null.
  const char* At(uint32_t rva) const {
    for (int i = 0; i < nt->FileHeader.NumberOfSections; i++) {
      const IMAGE_SECTION_HEADER& s = sections[i];
      if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.SizeOfRawData)
        return bytes.data() + s.PointerToRawData + (rva - s.VirtualAddress);
    }
    return nullptr;
  }
};

}  // namespace

TEST(KerbwickExe, LoadsAtItsBaseWithTheGameAreaFirst) {
  std::string path = FolderOfThisProgram() + "\\Kerbwick.exe";
  PeImage image(path);
  ASSERT_NE(image.nt, nullptr) << path;
  const IMAGE_FILE_HEADER& file = image.nt->FileHeader;
  const IMAGE_OPTIONAL_HEADER32& optional = image.nt->OptionalHeader;
  EXPECT_EQ(image.nt->Signature, (DWORD)IMAGE_NT_SIGNATURE);
  EXPECT_EQ(file.Machine, IMAGE_FILE_MACHINE_I386);
  EXPECT_EQ(optional.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
  EXPECT_EQ(optional.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
  EXPECT_EQ(optional.ImageBase, 0x10000u);
  EXPECT_TRUE(file.Characteristics & IMAGE_FILE_RELOCS_STRIPPED);
  EXPECT_TRUE(file.Characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE);
  EXPECT_FALSE(optional.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
  EXPECT_EQ(optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC].Size, 0u);

  // The placeholder: 0x11000 up to 0x311000, first, holding no bytes in the file.
  ASSERT_GE(file.NumberOfSections, 2);
  const IMAGE_SECTION_HEADER& area = image.sections[0];
  EXPECT_EQ(optional.ImageBase + area.VirtualAddress, 0x11000u);
  EXPECT_EQ(area.Misc.VirtualSize, 0x300000u);
  EXPECT_EQ(area.SizeOfRawData, 0u);
  EXPECT_TRUE(area.Characteristics & IMAGE_SCN_CNT_UNINITIALIZED_DATA);
  EXPECT_TRUE(area.Characteristics & IMAGE_SCN_MEM_WRITE);
  for (int i = 1; i < file.NumberOfSections; i++) EXPECT_GE(image.sections[i].VirtualAddress, 0x301000u);
  // Far smaller than the range it reserves (the debug information aside, which is never loaded). The
  // debug sections' long names sit in the string table ("/29"): their discardable mark tells them.
  uint64_t loadedBytes = 0;
  for (int i = 0; i < file.NumberOfSections; i++) {
    const IMAGE_SECTION_HEADER& section = image.sections[i];
    bool debug = strncmp((const char*)section.Name, ".debug", 6) == 0 ||
                 (section.Characteristics & IMAGE_SCN_MEM_DISCARDABLE) != 0;
    if (!debug) loadedBytes += section.SizeOfRawData;
  }
  EXPECT_LT(loadedBytes, 0x300000u);

  // The entry point lies in the code, above the game's range.
  uint32_t entry = optional.ImageBase + optional.AddressOfEntryPoint;
  EXPECT_GE(entry, 0x311000u);
}

TEST(KerbwickExe, ImportsSystemLibrariesOnly) {
  PeImage image(FolderOfThisProgram() + "\\Kerbwick.exe");
  ASSERT_NE(image.nt, nullptr);
  const IMAGE_DATA_DIRECTORY& directory = image.nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  ASSERT_NE(directory.Size, 0u);
  const IMAGE_IMPORT_DESCRIPTOR* descriptor = (const IMAGE_IMPORT_DESCRIPTOR*)image.At(directory.VirtualAddress);
  ASSERT_NE(descriptor, nullptr);
  std::vector<std::string> names;
  for (; descriptor->Name != 0; descriptor++) {
    const char* name = image.At(descriptor->Name);
    ASSERT_NE(name, nullptr);
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    names.push_back(lower);
  }
  const std::vector<std::string> allowed = {
      "kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "winmm.dll", "advapi32.dll", "ntdll.dll"};
  EXPECT_NE(std::find(names.begin(), names.end(), "kernel32.dll"), names.end());
  for (const std::string& name : names) {
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), name), allowed.end()) << "imports " << name;
  }
}
