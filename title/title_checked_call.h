/* A call made so that a broken calling convention shows at the call: the callee-saved registers hold
   known values across it, and the stack pointer is compared with what the callee should remove. */
#ifndef KW_TITLE_CHECKED_CALL_H
#define KW_TITLE_CHECKED_CALL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KW_CHECKED_EBX 0x3BB3B33Bu
#define KW_CHECKED_ESI 0x51E5E15Eu
#define KW_CHECKED_EDI 0xD1D1ED1Eu

typedef struct CheckedCall {
  uint32_t function;         /* +0 */
  uint32_t argumentCount;    /* +4 */
  const uint32_t* arguments; /* +8: pushed last first, so the first lies lowest */
  uint32_t ecx;              /* +12: the object of a thiscall */
  uint32_t edx;              /* +16 */
  uint32_t calleePops;       /* +20: stack bytes the callee itself removes */
  /* Filled by MakeCheckedCall. */
  uint32_t eax;       /* +24 */
  uint32_t edxAfter;  /* +28 */
  uint32_t espAtCall; /* +32 */
  uint32_t espAfter;  /* +36 */
  uint32_t ebxAfter;  /* +40 */
  uint32_t esiAfter;  /* +44 */
  uint32_t ediAfter;  /* +48 */
  uint32_t ebpAfter;  /* +52: the record's own address when ebp was kept */
  uint32_t frame;     /* +56 */
} CheckedCall;

/* Returns the callee's eax. */
uint32_t MakeCheckedCall(CheckedCall* call);

/* 1 when the callee kept ebx, esi, edi and ebp and removed exactly calleePops bytes. */
static inline int CheckedCallKeptConvention(const CheckedCall* call) {
  return call->ebxAfter == KW_CHECKED_EBX && call->esiAfter == KW_CHECKED_ESI && call->ediAfter == KW_CHECKED_EDI &&
         call->ebpAfter == (uint32_t)(uintptr_t)call && call->espAfter - call->espAtCall == call->calleePops;
}

#ifndef __cplusplus
/* The title's own check: 1 when a call with these arguments returned 0 and kept the game's convention. */
static inline uint32_t CallReturnsZeroKeepingConvention(uint32_t function, uint32_t pops, uint32_t count,
                                                        const uint32_t* arguments) {
  CheckedCall call = {0};
  call.function = function;
  call.argumentCount = count;
  call.arguments = arguments;
  call.calleePops = pops;
  uint32_t eax = MakeCheckedCall(&call);
  return eax == 0 && CheckedCallKeptConvention(&call);
}

#define GOOD(function, pops, ...)   \
  CallReturnsZeroKeepingConvention( \
      (function), (pops), sizeof((const uint32_t[]){__VA_ARGS__}) / 4, (const uint32_t[]){__VA_ARGS__})
#endif

#ifdef __cplusplus
}
#endif

#endif
