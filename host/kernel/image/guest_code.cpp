/*
 * Builds x86 instruction bytes by hand, one byte or little-endian word at a time, for the patching
 * code to place. The encoders don't allocate or change page protection; the caller supplies room
 * and the address the bytes will run at. That address matters wherever a relative call or jump is
 * emitted, so composite encoders pass address + n, the place of the instruction itself.
 */
#include "guest_code.h"

#include "runtime/string_routines.h"

static uint32_t Put32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; i++) out[i] = (uint8_t)(value >> (8 * i));
  return 4;
}

uint32_t EncodeRelative(uint8_t* out, uint8_t opcode, uint32_t address, uint32_t target) {
  out[0] = opcode;
  // The displacement counts from the end of the five-byte instruction: from 0x1000 to 0x1100 it is
  // 0xFB. A backward target wraps to the right negative value.
  Put32(out + 1, target - address - 5);
  return 5;
}

uint32_t EncodeFsSiteRead(const FsSiteRow& row, uint8_t* out) {
  uint32_t n = 0;
  out[n++] = 0x64;  // fs:
  switch (row.length) {
    case 6: out[n++] = 0xA1; break;  // mov eax, moffs32
    case 7:
      out[n++] = 0x8B;
      out[n++] = (uint8_t)(row.reg * 8 + 5);  // [disp32]
      break;
    case 8:
      out[n++] = 0x0F;
      out[n++] = 0xB6;
      out[n++] = (uint8_t)(row.reg * 8 + 5);
      break;
    default: return 0;
  }
  n += Put32(out + n, row.offset);
  return n;
}

uint32_t EncodeFsStub(const FsSiteRow& row, const uint8_t* tlsLoad, uint32_t tlsLoadLength, uint8_t* out) {
  uint32_t n = 0;
  if (row.keepsEax) out[n++] = 0x50;  // push eax
  MemCopy(out + n, tlsLoad, tlsLoadLength);
  n += tlsLoadLength;
  if (row.length == 8) {
    out[n++] = 0x0F;  // movzx reg, byte [eax + offset]
    out[n++] = 0xB6;
  } else {
    out[n++] = 0x8B;  // mov reg, [eax + offset]
  }
  // Mod 01 with base eax and an 8-bit displacement; ecx gives 0x48. The processor sign-extends
  // that displacement, so offsets must stay below 0x80.
  out[n++] = (uint8_t)(row.reg * 8 + 0x40);
  out[n++] = row.offset;
  // The pop comes after the load, so a row that keeps eax must name another register, or its
  // result would be overwritten.
  if (row.keepsEax) out[n++] = 0x58;  // pop eax
  out[n++] = 0xC3;
  return n;
}

uint32_t EncodeFsSiteCall(const FsSiteRow& row, uint32_t stub, uint8_t* out) {
  uint32_t n = EncodeRelative(out, 0xE8, row.address, stub);
  while (n < row.length) out[n++] = 0x90;
  return n;
}

uint32_t EncodeTrapThunk(uint8_t* out, uint32_t address, uint32_t index, int32_t stackBytes, uint32_t handler) {
  uint32_t n = 0;
  out[n++] = 0x68;
  n += Put32(out + n, index);
  n += EncodeRelative(out + n, 0xE8, address + n, handler);
  // The handler leaves the pushed index on the stack, so the thunk drops it before ret; otherwise
  // ret would take the index as its return address.
  out[n++] = 0x83;  // add esp, 4
  out[n++] = 0xC4;
  out[n++] = 0x04;
  out[n++] = 0x31;  // xor eax, eax
  out[n++] = 0xC0;
  if (stackBytes > 0) {
    out[n++] = 0xC2;
    out[n++] = (uint8_t)stackBytes;
    out[n++] = (uint8_t)(stackBytes >> 8);
  } else {
    out[n++] = 0xC3;
  }
  return n;
}

uint32_t EncodeMissingExportStub(uint8_t* out, uint32_t address, uint32_t ordinal, uint32_t handler) {
  uint32_t n = 0;
  out[n++] = 0x68;
  n += Put32(out + n, ordinal);
  n += EncodeRelative(out + n, 0xE8, address + n, handler);
  while (n < kMissingExportStubSize) out[n++] = 0xCC;  // never reached: the handler stops the run
  return n;
}

uint32_t EncodeTraceTrampoline(uint8_t* out, uint32_t address, uint32_t record, uint32_t handler,
                               const uint8_t* original, uint32_t count, uint32_t resume) {
  // After pushad the stack holds 32 bytes of registers and the return address, so esp + 0x24 is
  // the first argument.
  static const uint8_t kSaveAndPointAtArguments[] = {0x60, 0x8D, 0x44, 0x24, 0x24, 0x50, 0x51};
  uint32_t n = 0;
  MemCopy(out, kSaveAndPointAtArguments, sizeof(kSaveAndPointAtArguments));
  n += sizeof(kSaveAndPointAtArguments);
  out[n++] = 0x68;
  n += Put32(out + n, record);
  n += EncodeRelative(out + n, 0xE8, address + n, handler);
  static const uint8_t kRestore[] = {0x83, 0xC4, 0x0C, 0x61};
  MemCopy(out + n, kRestore, sizeof(kRestore));
  n += sizeof(kRestore);
  // Copied unchanged: the bytes must be whole instructions, and none may be a relative jump or
  // call, whose target would shift with the move.
  MemCopy(out + n, original, count);
  n += count;
  n += EncodeRelative(out + n, 0xE9, address + n, resume);
  return n;
}
