/*
 * Finds, checks and rewrites single places in the game's image. Addresses go through GuestImageAt,
 * which turns a guest address into a pointer or null; a matching test then compares the old code,
 * and only after that does a patch function write. Since the tests look for the old code, a patch
 * that changed its site does not match a second time. The high-score patch covers many places and
 * checks them all before its first write.
 */
#include "game_patch_sites.h"

#include "kernel/image/guest_code.h"
#include "runtime/string_routines.h"

// Testing the length first keeps size - length from wrapping, and no sum of address and length is
// formed that could overflow. With base 0x10000, size 0x1000 and length 5, the last address
// accepted is 0x10FFB.
uint8_t* GuestImageAt(const GuestImage& image, uint32_t address, uint32_t length) {
  if (address < image.base || length > image.size || address - image.base > image.size - length) return nullptr;
  return image.bytes + (address - image.base);
}

// Operands inside instructions fall on any byte, so words are copied rather than read through a
// cast pointer.
static uint32_t Read32(const uint8_t* at) {
  uint32_t value;
  MemCopy(&value, at, 4);
  return value;
}

static void Write32(uint8_t* at, uint32_t value) { MemCopy(at, &value, 4); }

static uint32_t FloatBits(float value) { return __builtin_bit_cast(uint32_t, value); }
static float BitsFloat(uint32_t bits) { return __builtin_bit_cast(float, bits); }

bool TextPointerSiteMatches(const GuestImage& image, const TextPointerRow& row) {
  // One byte of opcode or displacement, then the four bytes of the operand.
  const uint8_t* at = GuestImageAt(image, row.operand - 1, 5);
  if (at == nullptr) return false;
  // mov eax, imm32; mov ecx, imm32; the displacement byte before a mov's immediate; push imm32
  bool carrier = at[0] == 0xB8 || at[0] == 0xB9 || at[0] == 0x88 || at[0] == 0x68;
  return carrier && Read32(at + 1) == row.oldPointer;
}

bool PatchTextPointer(const GuestImage& image, const TextPointerRow& row, uint32_t newPointer) {
  if (!TextPointerSiteMatches(image, row)) return false;
  Write32(GuestImageAt(image, row.operand, 4), newPointer);
  return true;
}

bool SiteHolds(const GuestImage& image, uint32_t address, const void* expected, uint32_t length) {
  const uint8_t* at = GuestImageAt(image, address, length);
  return at != nullptr && MemCompare(at, expected, length) == 0;
}

bool PatchBytes(const GuestImage& image, uint32_t address, const void* expected, const void* replacement,
                uint32_t length) {
  if (!SiteHolds(image, address, expected, length)) return false;
  MemCopy(GuestImageAt(image, address, length), replacement, length);
  return true;
}

bool PatchCallInsert(const GuestImage& image, const CallInsertRow& row, uint32_t stub) {
  // A call needs five bytes, and the row cannot hold more expected bytes than its array. Nothing
  // here keeps the overwritten instruction, so its effect is left to the stub.
  if (row.length < 5 || row.length > sizeof(row.expected) || !SiteHolds(image, row.site, row.expected, row.length)) {
    return false;
  }
  uint8_t* at = GuestImageAt(image, row.site, row.length);
  EncodeRelative(at, 0xE8, row.site, stub);
  // A six-byte row gets one filler byte and a seven-byte row two, so the return from the stub runs
  // on into the next whole instruction.
  MemFill(at + 5, 0x90, row.length - 5);
  return true;
}

bool CallReaches(const GuestImage& image, uint32_t site, uint32_t target) {
  const uint8_t* at = GuestImageAt(image, site, 5);
  // The displacement counts from the end of the call. For the site 0x7d4ef and target 0x953f0 it
  // is 0x953f0 - 0x7d4f4 = 0x17EFC; for a target below the site the unsigned subtraction wraps to
  // the same bits as the negative displacement.
  return at != nullptr && at[0] == 0xE8 && Read32(at + 1) == target - (site + 5);
}

bool PatchCallRedirect(const GuestImage& image, const CallRedirectRow& row, uint32_t stub) {
  if (!CallReaches(image, row.site, row.target)) return false;
  EncodeRelative(GuestImageAt(image, row.site, 5), 0xE8, row.site, stub);
  return true;
}

bool PushesFloat(const GuestImage& image, const PushFloatRow& row) {
  const uint8_t* at = GuestImageAt(image, row.site, 5);
  // Compared as bits, so only the exact constant matches, with no rounding tolerance.
  return at != nullptr && at[0] == 0x68 && Read32(at + 1) == FloatBits(row.value);
}

bool ReplacePushedFloat(const GuestImage& image, const PushFloatRow& row, float value) {
  if (!PushesFloat(image, row)) return false;
  Write32(GuestImageAt(image, row.site + 1, 4), FloatBits(value));
  return true;
}

bool ScalePushedFloat(const GuestImage& image, const PushFloatRow& row, float factor) {
  // Scales the row's value, which the check requires the site to hold: 200.0 with a factor of 1.5
  // becomes 300.0.
  return ReplacePushedFloat(image, row, row.value * factor);
}

bool ScaleCameraFarPlane(const GuestImage& image, float factor) {
  uint8_t* constant = GuestImageAt(image, kCameraFarPlane, 4);
  // The load shows that the game's code really takes its value from this constant. The constant
  // itself is what changes; the instruction stays.
  const uint8_t* load = GuestImageAt(image, kCameraFarPlaneLoad, 5);
  // mov eax, [kCameraFarPlane]
  if (constant == nullptr || load == nullptr || load[0] != 0xA1 || Read32(load + 1) != kCameraFarPlane ||
      Read32(constant) != FloatBits(kCameraFarPlaneValue)) {
    return false;
  }
  Write32(constant, FloatBits(BitsFloat(Read32(constant)) * factor));
  return true;
}

// mov dword [esi + disp32], imm32 with the displacement 0x74 .. 0xC0, and
// mov dword [esi + disp8], imm32 with the displacement 0x74 .. 0x9B.
static uint32_t HighScoreStoreLength(const uint8_t* at, uint32_t left) {
  // Opcode, ModRM, four displacement bytes and four immediate bytes make 10. The length left is
  // tested first, so no byte past the stretch is read.
  if (left >= 10 && at[0] == 0xC7 && at[1] == 0x86 && at[2] >= 0x74 && at[2] <= 0xC0 && at[3] == 0 && at[4] == 0 &&
      at[5] == 0) {
    return 10;
  }
  if (left >= 7 && at[0] == 0xC7 && at[1] == 0x46 && at[2] >= 0x74 && at[2] <= 0x9B) return 7;
  return 0;
}

uint32_t CountHighScoreStores(const GuestImage& image, uint32_t* immediates, uint32_t capacity) {
  uint32_t length = kHighScoreStretchEnd - kHighScoreStretchStart;
  const uint8_t* stretch = GuestImageAt(image, kHighScoreStretchStart, length);
  if (stretch == nullptr) return 0;
  uint32_t count = 0;
  // Moves on one byte where no store starts and over the whole store where one does, so the bytes
  // of a found store are not searched again.
  for (uint32_t at = 0; at < length;) {
    uint32_t store = HighScoreStoreLength(stretch + at, length - at);
    if (store == 0) {
      at++;
      continue;
    }
    // The immediate is the last four bytes of the store: a 10-byte store at 0x14c72 has it at
    // 0x14c78. Counting goes on past capacity, so a surplus store shows in the result instead of
    // being hidden.
    if (count < capacity) immediates[count] = kHighScoreStretchStart + at + store - 4;
    count++;
    at += store;
  }
  return count;
}

// The stores of CX, CL and EAX among the entries, and the bytes that make them stores of BX, BL and EBX.
struct FixedByte {
  uint32_t address;
  uint8_t expected;
  uint8_t replacement;
};
// Rows with equal bytes only check the opcodes and a displacement byte around the change. The
// others alter the register field of the ModRM byte from 1 or 0 to 3: 0x0A becomes 0x1A, and 0x86
// becomes 0x9E.
static constexpr FixedByte kHighScoreRegisterBytes[] = {
    {0x14cda, 0x66, 0x66},
    {0x14cdb, 0x89, 0x89},
    {0x14cdc, 0x0A, 0x1A},
    {0x14ce3, 0x88, 0x88},
    {0x14ce4, 0x4A, 0x5A},
    {0x14ce6, 0x89, 0x89},
    {0x14ce7, 0x86, 0x9E},
    {0x14ce8, 0xB8, 0xB8},
};

bool PatchHighScoreDefaults(const GuestImage& image, uint32_t* storeCount) {
  uint32_t immediates[kHighScoreStoreCount];
  uint32_t count = CountHighScoreStores(image, immediates, kHighScoreStoreCount);
  *storeCount = count;
  // Past this point every element of immediates has been filled in.
  if (count != kHighScoreStoreCount) return false;
  for (const FixedByte& fixed : kHighScoreRegisterBytes) {
    const uint8_t* at = GuestImageAt(image, fixed.address, 1);
    if (at == nullptr || *at != fixed.expected) return false;
  }
  // Both kinds of check have passed by now, so a mismatch cannot leave the function half changed.
  for (uint32_t immediate : immediates) Write32(GuestImageAt(image, immediate, 4), 0);
  for (const FixedByte& fixed : kHighScoreRegisterBytes) *GuestImageAt(image, fixed.address, 1) = fixed.replacement;
  return true;
}

bool CameraVtableMatches(const GuestImage& image, const CameraVtableRow& row, uint32_t found[2]) {
  const uint8_t* slot1 = GuestImageAt(image, row.vtable + 4, 4);
  const uint8_t* slot21 = GuestImageAt(image, row.vtable + 0x54, 4);
  // Both words are filled in even on a mismatch, because the installer prints them in its warning.
  found[0] = slot1 != nullptr ? Read32(slot1) : 0;
  found[1] = slot21 != nullptr ? Read32(slot21) : 0;
  return slot1 != nullptr && slot21 != nullptr && found[0] == row.slot1 && found[1] == row.slot21;
}
