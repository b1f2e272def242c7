// Object names the Xbox way: drive links such as D: or T: in the symbolic-link table, device paths
// such as \Device\CdRom0\..., and names relative to an open folder. Resolving a name gives its NT
// path: the device path with a link's target in place of the drive.
#pragma once

#include <stdint.h>

enum : uint32_t {
  kSymlinkEntryCount = 32,
  kSymlinkNameChars = 64,
  kSymlinkTargetChars = 256,
  kObjectNameChars = 512,  // an object name is taken up to 511 characters
  kNtPathChars = 768,      // a resolved name is at most 767
};

// A free entry has an empty name; names compare ignoring ASCII case. The table has a lock of its
// own: links change on the game's threads while others open files through them.
struct SymlinkEntry {
  char name[kSymlinkNameChars];
  char target[kSymlinkTargetChars];
};

// Replaces the target of the entry with that name, or fills the first free entry (the name cut at
// 63 characters, the target at 255). A full table logs a warning and loses the link: 0 then.
int SymlinkTableSet(const char* name, const char* target);
// The same, for the host's other parts.
void AddSymbolicLink(const char* name, const char* target);
// Removes every entry of that name; how many went.
uint32_t SymlinkTableRemove(const char* name);
// The index of the entry with that name, or -1.
int32_t SymlinkTableFind(const char* name);
// A copy of the entry at index (0 to 31), free or not; 0 out of range.
int SymlinkTableCopy(uint32_t index, SymlinkEntry* out);

// Root directory values of object attributes that are not handles.
enum : uint32_t { kRootDosDevices = 0xFFFFFFFD, kRootSpecialFirst = 0xFFFFFFF0 };

// '/' becomes '\', runs of '\' become one and trailing '\' go (a lone '\' stays); cut at 767.
void NormaliseObjectPath(char* path);

// The name joined to its root and normalised (steps shared by every call that takes a name):
// 0, 0xC0000008 for a root that is neither special nor a file handle (rootPath null), or
// 0xC0000033 when the path would be longer than 767 (never cut: it would name another file).
// name need not end with a 0: nameLength bytes are taken, at most 511.
uint32_t JoinObjectName(const char* name, uint32_t nameLength, uint32_t root, const char* rootPath,
                        char out[kNtPathChars]);

// The NT path of a name: 0, 0xC0000008 (bad root), 0xC000003A (a drive without a link) or
// 0xC0000033 (longer than 767 once joined or once the link's target stands for the drive).
// rootPath is the NT path of the file object whose handle root is, or null when it is none.
uint32_t ResolveObjectPath(const char* name, uint32_t nameLength, uint32_t root, const char* rootPath,
                           char out[kNtPathChars]);
