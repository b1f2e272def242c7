#include "installer_payload.h"

#include "zip/zip_reader.h"

InstallerPayload gInstallerPayload;

bool IsInstallerImage(const uint8_t* image, uint64_t size) {
  ZipArchive archive;
  if (size <= 4096 || !ZipOpen(&archive, image, size) || archive.entryCount == 0) return false;
  uint64_t cursor = 0;
  ZipEntry entry;
  while (ZipNextEntry(&archive, &cursor, &entry)) {
    // The stored length too: a longer name cut at a NUL is another name.
    if (entry.storedNameLength == 12 && TextLength(entry.name) == 12) {
      const char* expected = "Kerbwick.exe";
      uint32_t i = 0;
      while (i < 12 && entry.name[i] == expected[i]) i++;
      if (i == 12) return true;
    }
  }
  return false;
}
