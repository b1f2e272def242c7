/* The pieces of the title that must lie at the game's own addresses, in address order. `.org` places
   each one (relative to the section, which the linker script puts at KW_GAME_CODE_BASE); the
   assembler refuses a piece that would overlap the one before. */
#include "address_map.h"

/* PIECE starts a piece (zeroes before it); AT places an instruction inside one (nops before it). */
#define PIECE(address) .org (address) - KW_GAME_CODE_BASE, 0
#define AT(address) .org (address) - KW_GAME_CODE_BASE, 0x90

/* A group of one read into eax, and the groups of three: movzx eax, +0x28 into eax, +0x04 into ecx. */
.macro FS_READ_ONE group, site, offset
  PIECE(\group)
  mov 4(%esp), %edx
  AT(\site)
  mov %fs:\offset, %eax
  mov %eax, (%edx)
  ret
.endm

.macro FS_READ_THREE group, first, second, third
  PIECE(\group)
  mov $0x5A5A5A5A, %eax
  mov 4(%esp), %edx
  AT(\first)
  movzbl %fs:0x24, %eax
  mov %eax, (%edx)
  AT(\second)
  mov %fs:0x28, %eax
  AT(\third)
  mov %fs:0x04, %ecx
  mov %eax, 4(%edx)
  mov %ecx, 8(%edx)
  ret
.endm

  .section .gcode,"ax"

/* ---- Game functions that --trace-states hooks. Their first 5, 9 and 6 bytes are whole
   instructions that do not depend on where they run. ---- */

PIECE(KW_GAME_SET_STATE)
  mov 4(%esp), %eax
  push %ebx
  mov (%ecx), %ebx
  mov %eax, (%ecx)
  mov %ebx, %eax
  pop %ebx
  ret $4

PIECE(KW_LOAD_MANAGER_HANDLE_EVENT)
  mov 4(%esp), %eax
  mov 20(%esp), %edx
  push %ebx
  mov %edx, 0x20(%ecx)
  add %edx, %eax
  pop %ebx
  ret $20

PIECE(KW_LOAD_MANAGER_UPDATE)
  mov %ecx, %eax
  mov 0x14(%eax), %edx
  push %ebx
  lea 1(%edx), %ebx
  mov %ebx, 0x14(%eax)
  mov %edx, %eax
  pop %ebx
  ret

/* ---- fs: reads. eax holds 0x5A5A5A5A before each movzx eax site, so a stub that loses the byte shows. */

  FS_READ_ONE KW_FS_GROUP_95E72, 0x95E72, 0x20

  FS_READ_ONE KW_FS_GROUP_98305, 0x98305, 0x20

PIECE(KW_FS_GROUP_98321)
  mov 4(%esp), %edx
  push %edi
AT(0x98321)
  mov %fs:0x28, %eax
AT(0x98327)
  mov %fs:0x04, %edi
  mov %eax, (%edx)
  mov %edi, 4(%edx)
  pop %edi
  ret

PIECE(KW_FS_GROUP_983C9)
  mov $0x5A5A5A5A, %eax
  mov 4(%esp), %edx
AT(0x983C9)
  movzbl %fs:0x24, %eax
  mov %eax, (%edx)
AT(0x983D5)
  mov %fs:0x28, %eax
  mov %eax, 4(%edx)
AT(0x983E0)
  mov %fs:0x04, %ecx
  mov %ecx, 8(%edx)
  mov $0x5A5A5A5A, %eax
AT(0x983F1)
  movzbl %fs:0x24, %eax
  mov %eax, 12(%edx)
AT(0x983FD)
  mov %fs:0x28, %eax
AT(0x98403)
  mov %fs:0x04, %ecx
  mov %eax, 16(%edx)
  mov %ecx, 20(%edx)
  ret

  FS_READ_ONE KW_FS_GROUP_9BF9C, 0x9BF9C, 0x28

  FS_READ_ONE KW_FS_GROUP_9C078, 0x9C078, 0x28

/* ---- The title's own functions in the game's code range. ---- */

PIECE(KW_TITLE_TICK)
  mov 4(%esp), %eax
  add (%ecx), %eax
  mov %eax, (%ecx)
  ret $4

PIECE(KW_TITLE_COUNT)
  mov (%ecx), %eax
  inc %eax
  mov %eax, (%ecx)
  ret

/* A thiscall made with a direct call from here, so the callee's return address is the game's. The
   callee removes its own arguments; a wrong stack afterwards breaks the registers popped below. */
PIECE(KW_TITLE_GAME_CALL)
  push %ebp
  mov %esp, %ebp
  push %esi
  push %edi
  mov 16(%ebp), %ecx
  mov 20(%ebp), %edi
1:
  jecxz 2f
  pushl -4(%edi,%ecx,4)
  dec %ecx
  jmp 1b
2:
  mov 8(%ebp), %edx
  mov 12(%ebp), %ecx
  call TitleGameDispatch
  pop %edi
  pop %esi
  pop %ebp
  ret

PIECE(KW_TITLE_GAME_DISPATCH)
TitleGameDispatch:
  jmp *%edx

/* ---- fs: reads, continued. ---- */

  FS_READ_THREE KW_FS_GROUP_12C841, 0x12C841, 0x12C857, 0x12C868

  FS_READ_THREE KW_FS_GROUP_12C8CF, 0x12C8CF, 0x12C8E3, 0x12C8F4

PIECE(KW_FS_GROUP_12C9F9)
  mov 4(%esp), %edx
AT(0x12C9F9)
  mov %fs:0x04, %ecx
  mov %ecx, (%edx)
  ret

  FS_READ_ONE KW_FS_GROUP_159D84, 0x159D84, 0x20

/* ---- Library functions the host traps: D3D, DSOUND, XPP. ---- */

PIECE(KW_D3D_CDEVICE_KICKOFF)
  mov $0xBAD0DE70, %eax
  ret

/* Also the game's fs: site 17B262; the trap's jump is written over its patched call. */
PIECE(KW_DSOUND_ENTER_CRITICAL_SECTION)
AT(0x17B262)
  movzbl %fs:0x24, %eax
  or $0xBAD00000, %eax
  ret

PIECE(KW_DSOUND_SET_DISTANCE_FACTOR)
  mov $0xBAD0B3EF, %eax
  ret $12

PIECE(KW_DSOUND_DO_WORK)
  mov $0xBAD0C0B5, %eax
  ret

PIECE(KW_DSOUND_BUFFER_PLAY)
  mov $0xBAD0C450, %eax
  ret $16

PIECE(KW_FS_GROUP_17CB53)
  mov $0x5A5A5A5A, %eax
  mov 4(%esp), %edx
AT(0x17CB53)
  movzbl %fs:0x24, %eax
  mov %eax, (%edx)
  ret

PIECE(KW_FS_GROUP_17E2C1)
  mov 4(%esp), %edx
AT(0x17E2C1)
  mov %fs:0x58, %eax
  mov %eax, (%edx)
AT(0x17E2E6)
  mov %fs:0x58, %eax
  mov %eax, 4(%edx)
  ret

PIECE(KW_XPP_INIT_DEVICES)
  mov $0xBAD00447, %eax
  ret $8
