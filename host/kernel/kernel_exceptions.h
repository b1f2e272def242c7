// RtlRaiseException and RtlUnwind are the system's own: the game's exception handlers sit in the
// thread's real exception list (the host leaves fs:[0] alone), so raising and unwinding are done by
// the system's dispatcher, and the export table binds the game straight to these two.
#pragma once

#include <stdint.h>

#include "runtime/platform.h"

extern "C" void KW_STDCALL SystemRaiseException(void* record) __asm__("_RtlRaiseException@4");
extern "C" void KW_STDCALL SystemUnwind(void* targetFrame, void* targetIp, void* record,
                                        uint32_t returnValue) __asm__("_RtlUnwind@16");
