// The x86 code the host writes into the game's image and into its own generated pages: jumps and
// calls, the fs: read stubs, the trap thunks, the stubs of missing kernel exports and the trace
// trampolines. Each encoder writes at out the bytes meant to run at the given address and returns
// how many it wrote.
#pragma once

#include <stdint.h>

// One of the game's instructions that reads the Xbox processor control region through fs:.
// Length 6: mov eax, fs:[offset]; 7: mov reg, fs:[offset]; 8: movzx reg, byte fs:[offset].
struct FsSiteRow {
  uint32_t address;
  uint8_t length;
  uint8_t keepsEax;  // the stub borrows eax for the block's address and gives it back
  uint8_t reg;       // x86 register number (0 eax, 1 ecx, ... 7 edi)
  uint8_t offset;
};

enum : uint32_t {
  kFsSiteMaxLength = 8,
  kFsStubMaxLength = 16,
  kTrapThunkSize = 32,
  kMissingExportStubSize = 16,
  kTraceTrampolineFixedBytes = 26,  // the trampoline without the copied instructions
};

uint32_t EncodeRelative(uint8_t* out, uint8_t opcode, uint32_t address, uint32_t target);

// The instruction the site holds in the game; 0 for a row whose length is none of 6, 7 and 8.
uint32_t EncodeFsSiteRead(const FsSiteRow& row, uint8_t* out);

// The stub the site calls: eax := the calling thread's control block (tlsLoad, from EmitTlsLoad),
// then the row's register := the block's word or byte at the row's offset.
uint32_t EncodeFsStub(const FsSiteRow& row, const uint8_t* tlsLoad, uint32_t tlsLoadLength, uint8_t* out);

// What replaces the site's instruction: a call of the stub, then nops up to the instruction's length.
uint32_t EncodeFsSiteCall(const FsSiteRow& row, uint32_t stub, uint8_t* out);

// push index; call handler; add esp, 4; xor eax, eax; ret stackBytes (a plain ret when not above 0).
uint32_t EncodeTrapThunk(uint8_t* out, uint32_t address, uint32_t index, int32_t stackBytes, uint32_t handler);

// push ordinal; call handler, which does not return.
uint32_t EncodeMissingExportStub(uint8_t* out, uint32_t address, uint32_t ordinal, uint32_t handler);

// pushad; lea eax, [esp + 0x24]; push eax; push ecx; push record; call handler; add esp, 12; popad;
// the function's first count bytes; jmp resume.
uint32_t EncodeTraceTrampoline(uint8_t* out, uint32_t address, uint32_t record, uint32_t handler,
                               const uint8_t* original, uint32_t count, uint32_t resume);
