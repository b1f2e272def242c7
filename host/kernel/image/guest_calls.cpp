// Each bridge pushes the arguments last first, puts the object in ecx and calls; the method removes
// its own arguments, and ebp (kept by the method) brings the stack back whatever it removed.
#include "guest_calls.h"

// Assembly, one instruction a line.
// clang-format off
#define KW_GUEST_METHOD(name, count)     \
  "\t.globl _" #name "\n"                \
  "_" #name ":\n"                        \
  "\tpush %ebp\n"                        \
  "\tmov %esp, %ebp\n"                   \
  "\tmov $" #count ", %ecx\n"            \
  "1:\n"                                 \
  "\tjecxz 2f\n"                         \
  "\tpushl 12(%ebp,%ecx,4)\n"            \
  "\tdec %ecx\n"                         \
  "\tjmp 1b\n"                           \
  "2:\n"                                 \
  "\tmov 12(%ebp), %ecx\n"               \
  "\tcall *8(%ebp)\n"                    \
  "\tmov %ebp, %esp\n"                   \
  "\tpop %ebp\n"                         \
  "\tret\n"

asm(".text\n"
    KW_GUEST_METHOD(CallGuestMethod0, 0)
    KW_GUEST_METHOD(CallGuestMethod1, 1)
    KW_GUEST_METHOD(CallGuestMethod2, 2)
    KW_GUEST_METHOD(CallGuestMethod3, 3)
    KW_GUEST_METHOD(CallGuestMethod6, 6));
// clang-format on
