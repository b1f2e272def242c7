/*
 * Calls a function with chosen ecx, edx and stack arguments, then records its eax, its stack
 * balance and which kept registers it changed. The stack pointer is restored from a global, so a
 * callee that leaves it wrong still returns here. The globals hold one call's state, so calls must
 * not nest or overlap.
 */
#include "checked_call.h"

#include <stddef.h>

// The assembly uses these offsets as bare numbers; arguments are pushed last first, and 12 fit
// before result.
static_assert(offsetof(CheckedCall, arguments) == 16);
static_assert(offsetof(CheckedCall, result) == 64);
// Zero when the callee popped its arguments; two left behind give 8.
static_assert(offsetof(CheckedCall, stackLeft) == 68);
// Bits: 1 ebx, 2 esi, 4 edi, 8 ebp.
static_assert(offsetof(CheckedCall, clobbered) == 72);

extern "C" {
uint32_t gCheckedRecord;
uint32_t gCheckedSavedEsp;
uint32_t gCheckedExpectedEsp;
}

// Every kept register gets a marker the callee must give back; the stack pointer after the call must be
// the one before the arguments were pushed.
asm(R"(
  .intel_syntax noprefix
  .text
  .globl _RunCheckedCall
_RunCheckedCall:
  push ebp
  push ebx
  push esi
  push edi
  mov eax, [esp + 20]
  mov [_gCheckedRecord], eax
  mov [_gCheckedSavedEsp], esp
  mov ecx, [eax + 12]
  shl ecx, 2
  mov edx, esp
  sub edx, 256
  sub edx, ecx
  and edx, -16
  add edx, ecx
  sub edx, 12
  mov esp, edx
  mov [_gCheckedExpectedEsp], esp
  mov ecx, [eax + 12]
1:
  test ecx, ecx
  jz 2f
  push dword ptr [eax + 12 + ecx * 4]
  dec ecx
  jmp 1b
2:
  mov ecx, [eax + 4]
  mov edx, [eax + 8]
  mov ebx, 0x0B0B0B0B
  mov esi, 0x51515151
  mov edi, 0xD1D1D1D1
  mov ebp, 0xBEBEBEBE
  call dword ptr [eax]
  mov ecx, [_gCheckedRecord]
  mov [ecx + 64], eax
  mov eax, [_gCheckedExpectedEsp]
  sub eax, esp
  mov [ecx + 68], eax
  xor edx, edx
  cmp ebx, 0x0B0B0B0B
  je 3f
  or edx, 1
3:
  cmp esi, 0x51515151
  je 4f
  or edx, 2
4:
  cmp edi, 0xD1D1D1D1
  je 5f
  or edx, 4
5:
  cmp ebp, 0xBEBEBEBE
  je 6f
  or edx, 8
6:
  mov [ecx + 72], edx
  mov esp, [_gCheckedSavedEsp]
  pop edi
  pop esi
  pop ebx
  pop ebp
  ret
  .att_syntax prefix
)");
