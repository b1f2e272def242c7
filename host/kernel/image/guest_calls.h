// Calls from host code into the game's own methods, in the game's method convention: the object in
// ecx, the arguments on the stack (the first lowest), removed by the callee; eax is the result.
#pragma once

#include <stdint.h>

extern "C" {
uint32_t CallGuestMethod0(uint32_t function, uint32_t object);
uint32_t CallGuestMethod1(uint32_t function, uint32_t object, uint32_t a);
uint32_t CallGuestMethod2(uint32_t function, uint32_t object, uint32_t a, uint32_t b);
uint32_t CallGuestMethod3(uint32_t function, uint32_t object, uint32_t a, uint32_t b, uint32_t c);
uint32_t CallGuestMethod6(uint32_t function, uint32_t object, uint32_t a, uint32_t b, uint32_t c, uint32_t d,
                          uint32_t e, uint32_t f);
}
