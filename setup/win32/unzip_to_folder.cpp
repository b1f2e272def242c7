/*
 * Walks the archive's entries in directory order and, for each file entry, builds the target path,
 * makes the folders above it, extracts into a heap block and writes that out. The first failure
 * ends the walk, and files already written stay.
 */
#include "win32/unzip_to_folder.h"

#include "pages/setup_state.h"
#include "program_copy.h"
#include "setup_strings.h"
#include "win32/program_copy_job.h"
#include "zip/zip_reader.h"

namespace {

void* HeapAllocate(void* context, uint64_t bytes) {
  if (bytes > (SIZE_T)-1) return nullptr;
  return HeapAlloc(GetProcessHeap(), 0, (SIZE_T)bytes);
}
void HeapRelease(void* context, void* block) {
  if (block != nullptr) HeapFree(GetProcessHeap(), 0, block);
}
const ZipAllocator kHeapAllocator = {HeapAllocate, HeapRelease, nullptr};

void MakeParentFolders(const wchar_t* path) {
  wchar_t parent[kUnzipTargetChars + 1];
  WideCopy(parent, kUnzipTargetChars + 1, path);
  size_t cut = 0;
  for (size_t i = 0; parent[i] != 0; i++) {
    if (parent[i] == L'\\') cut = i;
  }
  // Zero means no separator, or only a leading one: there is no parent to make.
  if (cut == 0) return;
  parent[cut] = 0;
  MakeFolderLevels(parent);
}

}  // namespace

bool UnzipToFolder(const uint8_t* image, uint64_t size, const wchar_t* folder) {
  ZipArchive archive;
  if (!ZipOpen(&archive, image, size)) return false;
  ZipEntry entry;
  uint64_t cursor = 0;
  while (ZipNextEntry(&archive, &cursor, &entry)) {
    // A Stop while unpacking: the half-made folder is the caller's to remove.
    if (LoadWord(gSetupState.task.stopped) != 0) return false;
    // Folders come from the files' own paths, so a folder entry with no file under it leaves
    // nothing on disk.
    if (entry.directory) continue;
    wchar_t target[kUnzipTargetChars + 1];
    CopyEntryKind kind = ClassifyCopyEntry(entry, folder, target, kUnzipTargetChars + 1);
    if (kind == kCopySkip) continue;
    if (kind != kCopyFile) return false;
    MakeParentFolders(target);
    uint8_t* data = nullptr;
    if (ZipExtractNew(&archive, &entry, &kHeapAllocator, &data) != kZipOk) return false;
    // The block is one byte longer than the entry; the closing NUL is not written.
    bool written = WriteNewFile(target, data, entry.uncompressedSize);
    HeapRelease(nullptr, data);
    if (!written) return false;
  }
  return true;
}
