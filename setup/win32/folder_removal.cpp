#include "win32/folder_removal.h"

#include "program_copy.h"
#include "setup_hooks.h"

namespace {

// One path buffer for a whole walk, each level appending its name and cutting it off again: deep
// trees then cost little stack.
struct WalkPath {
  wchar_t text[kEntryPathBufferChars];
};

bool IsDotName(const wchar_t* name) { return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0)); }

// path (of length) + '\' + name; false, with path unchanged, when it would not fit.
bool AppendName(WalkPath* path, size_t length, const wchar_t* name, size_t* newLength) {
  size_t at = length;
  if (at > 0 && path->text[at - 1] != L'\\' && path->text[at - 1] != L'/') {
    if (at + 1 >= kEntryPathBufferChars) return false;
    path->text[at++] = L'\\';
  }
  for (size_t i = 0; name[i] != 0; i++) {
    if (at + 1 >= kEntryPathBufferChars) {
      path->text[length] = 0;
      return false;
    }
    path->text[at++] = name[i];
  }
  path->text[at] = 0;
  *newLength = at;
  return true;
}

// A junction or symbolic link: only the link goes.
void RemoveLink(const wchar_t* path, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    RemoveDirectoryW(path);
  } else {
    DeleteFileW(path);
  }
}

// For each entry of the folder at path (of length), but "." and "..": visit(path, its length, attributes).
template <typename Visit>
void ForEachEntry(WalkPath* path, size_t length, Visit visit) {
  size_t patternLength;
  if (!AppendName(path, length, L"*", &patternLength)) return;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(path->text, &found);
  path->text[length] = 0;
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    size_t childLength;
    if (IsDotName(found.cFileName) || !AppendName(path, length, found.cFileName, &childLength)) continue;
    visit(path, childLength, found.dwFileAttributes);
    path->text[length] = 0;
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

void RemoveContents(WalkPath* path, size_t length) {
  ForEachEntry(path, length, [](WalkPath* child, size_t childLength, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      RemoveLink(child->text, attributes);
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      RemoveContents(child, childLength);
      RemoveDirectoryW(child->text);
    } else {
      DeleteFileW(child->text);
    }
  });
}

void RemoveEmptyBelow(WalkPath* path, size_t length) {
  ForEachEntry(path, length, [](WalkPath* child, size_t childLength, DWORD attributes) {
    // A link is not the program's folder, whatever it points to.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return;
    RemoveEmptyBelow(child, childLength);
    RemoveDirectoryW(child->text);  // fails, and leaves it, when anything is left in it
  });
}

bool StartWalk(WalkPath* path, const wchar_t* start, size_t* length) {
  if (!WideCopy(path->text, kEntryPathBufferChars, start)) return false;
  *length = WideLength(path->text);
  return *length > 0;
}

}  // namespace

void RemoveFolderTree(const WideChar* path) {
  WalkPath walk;
  size_t length;
  if (!StartWalk(&walk, path, &length)) return;
  DWORD attributes = GetFileAttributesW(walk.text);
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    RemoveLink(walk.text, attributes);
    return;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return;
  RemoveContents(&walk, length);
  RemoveDirectoryW(walk.text);
}

void RemoveEmptyFolders(const wchar_t* path) {
  WalkPath walk;
  size_t length;
  if (!StartWalk(&walk, path, &length)) return;
  DWORD attributes = GetFileAttributesW(walk.text);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return;
  }
  RemoveEmptyBelow(&walk, length);
}
