// Which names an archive's entry may be written under inside a folder, and the target path built from
// one. Both the program copy and the unpacking of downloads call these, so that one rule decides which
// entries land on disk, and a name is written as it is stored or not at all.
#pragma once

#include <stdint.h>

// UTF-16 units, without the terminator: the program copy's limits (the unpacking of downloads allows
// paths of 1299).
constexpr uint32_t kEntryNameLongest = 600;
constexpr uint32_t kEntryPathLongest = 1099;

// False for a name that must be skipped: empty, absolute ('/' or '\' first), holding ':' anywhere (a
// drive or a stream), holding "..", or with a part that opens a device (NUL, CON, AUX, PRN, COM1-COM9,
// LPT1-LPT9, CONIN$, CONOUT$, with or without an extension, in any case).
bool EntryNameWritable(const char* name);

// Target = folder + '\' (none after a folder that ends in one, such as "C:\") + the UTF-8 name with
// '\' for '/', as UTF-16 into target (capacity in units, terminator included). False, with nothing usable
// in target, when the name was cut when it was read (storedLength differs from its length), is not valid
// UTF-8, is over kEntryNameLongest units, or the path would not fit the capacity (kEntryPathLongest + 1
// for the program copy): such an entry is refused, never written cut.
bool EntryTargetPath(const char16_t* folder, const char* name, uint32_t storedLength, char16_t* target,
                     uint32_t capacity);
