/* The pieces of the title that must lie at the game's own addresses, in address order. `.org` places
   each one (relative to the section, which the linker script puts at KW_GAME_CODE_BASE); the
   assembler refuses a piece that would overlap the one before. */
#include "address_map.h"

/* PIECE starts a piece (zeroes before it); AT places an instruction inside one (nops before it). */
#define PIECE(address) .org (address) - KW_GAME_CODE_BASE, 0
#define AT(address) .org (address) - KW_GAME_CODE_BASE, 0x90

#include "game_patch_sites.inc"
#include "game_direct3d.inc"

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

/* A row of the sound and input table: a 5-byte jump to a stand-in that answers 0xBAD0 and the row's
   low half and removes the row's bytes. */
.macro DSOUND_ROW address, bytes
  PIECE(\address)
  jmp DSoundStandIn_\address
  .text
DSoundStandIn_\address:
  mov $(0xBAD00000 | (\address & 0xFFFF)), %eax
  ret $\bytes
  .section .gcode,"ax"
.endm

  .section .gcode,"ax"

/* ---- Game patches (game_patch_sites.inc): the first recorder. ---- */

  GAME_RECORDER KW_PATCH_SCORE_EVENT, 0, 0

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

/* ---- Game patches: recorders, the high-score defaults, call sites, pushes of distances, text
   pointers and the instructions that move into stubs. ---- */

  GAME_CLEAR_CHEATS KW_PATCH_CLEAR_CHEATS, 1
  GAME_RECORDER KW_PATCH_HIGH_SCORES, 2, 0
  HIGH_SCORE_DEFAULTS
  GAME_RECORDER KW_PATCH_HIGH_SCORE_LINE, 3, 0
  PUSH_FLOAT 0x1E083, 0x437A0000
  PUSH_FLOAT 0x1E2A3, 0x43C80000
  CALL_SITE KW_PATCH_SITE_DRIVER_POSE, KW_PATCH_DRIVER_POSE
  CALL_SITE KW_PATCH_SITE_PASSENGER_IN, KW_PATCH_SCORE_EVENT
  TRAFFIC_SPEED
  CALL_SITE KW_PATCH_SITE_HEAD_TO_HEAD_WINNER, KW_PATCH_SCORE_EVENT
  CALL_SITE KW_PATCH_SITE_TRIP_DONE, KW_PATCH_SCORE_EVENT
  GAME_RECORDER KW_PATCH_PAUSE_TEST, 4, 0
  PUSH_FLOAT KW_PATCH_NIGHT_FAR_PLANE, 0x43C80000
PIECE(KW_PATCH_PLAYER_CAR_CHECK)
  GAME_CAR_CHECK GameCarCheck
  CALL_SITE KW_PATCH_SITE_FREE_DRIVE_PAUSE, KW_PATCH_PAUSE_TEST
  GAME_RECORDER KW_PATCH_FRONT_END_SOUND, 5, 0
  PUSH_FLOAT 0x61BA3, 0x43480000
  PUSH_FLOAT 0x61CB0, 0x42700000
PIECE(KW_PATCH_CAMERA_FAR_PLANE_LOAD)
  mov KW_PATCH_CAMERA_FAR_PLANE, %eax
  PUSH_FLOAT 0x6EBCF, 0x43C80000
  PUSH_FLOAT 0x6EC51, 0x43FA0000
  CALL_SITE KW_PATCH_SITE_HIGH_SCORES, KW_PATCH_HIGH_SCORES
  CALL_SITE KW_PATCH_SITE_HIGH_SCORE_LINES, KW_PATCH_HIGH_SCORE_LINE
  TEXT_POINTER 0x76737, 0x1BE9F8, 0x68
  TEXT_POINTER 0x7673C, 0x1BE9C8, 0x68
  CALL_SITE KW_PATCH_SITE_TRUCK_SOUND_3, KW_PATCH_FRONT_END_SOUND
  TRUCK_SOUND_CALL
  CALL_SITE KW_PATCH_SITE_OPTIONS_HIGH_SCORES, KW_PATCH_HIGH_SCORES
  CALL_SITE KW_PATCH_SITE_OPTIONS_HIGH_SCORE_LINES, KW_PATCH_HIGH_SCORE_LINE
  CALL_SITE KW_PATCH_SITE_TRUCK_SOUND_2, KW_PATCH_FRONT_END_SOUND
  CALL_SITE KW_PATCH_SITE_TRUCK_SOUND_1, KW_PATCH_FRONT_END_SOUND
  CALL_SITE KW_PATCH_SITE_SAVE_QUESTION, KW_PATCH_SAVE_QUESTION
PIECE(KW_PATCH_SITE_ROUND_END)
  cmpl $2, KW_PATCH_MODE_WORD
  jmp *_gPatchSiteResume
  CALL_SITE KW_PATCH_SITE_CHEATS_CLEARED_1, KW_PATCH_CLEAR_CHEATS
  CALL_SITE KW_PATCH_SITE_CHEATS_CLEARED_2, KW_PATCH_CLEAR_CHEATS
PIECE(KW_PATCH_SITE_SAVE_PAGE)
  sub $0x104, %esp
  jmp *_gPatchSiteResume
PIECE(KW_PATCH_SITE_GREY_BAR)
  mov 0x110(%ebp), %ecx
  jmp *_gPatchSiteResume
  TEXT_POINTER 0x8B7EC, 0x1C0820, 0xB9
  TEXT_POINTER 0x8B7F3, 0x1C0804, 0x68
  TEXT_POINTER 0x8B80B, 0x1C0820, 0xB8
  TEXT_POINTER 0x8B812, 0x1C0804, 0x68
PIECE(KW_PATCH_TEXT_88_FORM)
  movl $0x1C0820, -0x78(%esp)
  TEXT_POINTER 0x8B837, 0x1C0804, 0x68
  TEXT_POINTER 0x8B8F7, 0x1C0874, 0x68
  TEXT_POINTER 0x8B8FE, 0x1C0830, 0x68
  TEXT_POINTER 0x8B91A, 0x1C0858, 0xB9
  TEXT_POINTER 0x8BAA7, 0x1C08C8, 0xB8
  TEXT_POINTER 0x8BAC2, 0x1C08C8, 0x68
  TEXT_POINTER 0x8BAD5, 0x1C08C8, 0xB9
  TEXT_POINTER 0x8BB7C, 0x1C08D8, 0x68
  TEXT_POINTER 0x8BB8E, 0x1C0900, 0x68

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

/* ---- Game patches: the game's save question. ---- */

  GAME_RECORDER KW_PATCH_SAVE_QUESTION, 6, 0

/* ---- fs: reads. eax holds 0x5A5A5A5A before each movzx eax site, so a stub that loses the byte shows. */

  FS_READ_ONE KW_FS_GROUP_95E72, 0x95E72, 0x20

/* ---- Game patches: the millisecond timer, which gets a jump. ---- */

  JUMP_HOOKED KW_PATCH_GAME_TIMER, 0

/* ---- fs: reads, continued. ---- */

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

/* ---- Game patches: the traffic weight's call, the car builder, a camera method and the driver's pose. ---- */

  CALL_SITE KW_PATCH_SITE_TRAFFIC_WEIGHT, KW_PATCH_CAR_BUILDER
  GAME_RECORDER KW_PATCH_CAR_BUILDER, 7, 16
  GAME_RECORDER KW_PATCH_CAMERA0_SLOT21, 8, 0
  GAME_RECORDER KW_PATCH_DRIVER_POSE, 9, 4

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

/* ---- Game patches: the race cameras' methods. ---- */

  GAME_RECORDER KW_PATCH_CAMERA_SLOT1, 10, 8
  GAME_RECORDER KW_PATCH_CAMERA1_SLOT21, 11, 0
  GAME_RECORDER KW_PATCH_CAMERA2_SLOT21, 12, 0

/* ---- fs: reads, continued. ---- */

/* ---- Sound: the game's call of IDirectSoundBuffer_Stop at the end of a dialogue line. ---- */

PIECE(KW_DSOUND_DIALOGUE_STOP_CALL)
  pushl 4(%esp)
AT(KW_DSOUND_DIALOGUE_STOP_SITE)
  call KW_DSOUND_BUFFER_STOP
  ret

  FS_READ_THREE KW_FS_GROUP_12C841, 0x12C841, 0x12C857, 0x12C868

  FS_READ_THREE KW_FS_GROUP_12C8CF, 0x12C8CF, 0x12C8E3, 0x12C8F4

PIECE(KW_FS_GROUP_12C9F9)
  mov 4(%esp), %edx
AT(0x12C9F9)
  mov %fs:0x04, %ecx
  mov %ecx, (%edx)
  ret

/* ---- Game patches: the debug print. ---- */

  JUMP_HOOKED KW_PATCH_DEBUG_PRINT, 4

/* ---- The game's Direct3D library (game_direct3d.inc), around the pieces that lie among it. ---- */

  D3D_STAND_INS 0, 1

  FS_READ_ONE KW_FS_GROUP_159D84, 0x159D84, 0x20

  D3D_STAND_INS 21, 22, 3, 2, 33, 18, 23, 5, 14, 13, 9, 15, 24, 25, 16, 17, 6, 7, 8, 4, 29, 30, 31, 32, 34, 10, 11
  D3D_STAND_INS 12, 26, 19, 20, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 93, 27, 28, 51, 52
  D3D_STAND_INS 53, 54, 55, 56, 57, 58, 59, 60, 94, 95, 96, 97, 98, 99, 61, 62, 63, 100, 101, 102, 64, 65, 103, 104
  D3D_STAND_INS 66, 67

/* ---- Library functions the host traps: D3D, DSOUND, XPP. ---- */

PIECE(KW_D3D_CDEVICE_KICKOFF)
  mov $0xBAD0DE70, %eax
  ret

  D3D_STAND_INS 105, 106, 107, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88
  D3D_STAND_INS 89, 90
  D3D_DEVICE_WORDS

/* Also the game's fs: site 17B262; the trap's jump is written over its patched call. */
PIECE(KW_DSOUND_ENTER_CRITICAL_SECTION)
AT(0x17B262)
  movzbl %fs:0x24, %eax
  or $0xBAD00000, %eax
  ret

/* ---- Sound: the rows of the sound and input table, in address order. ---- */

  DSOUND_ROW 0x17B2B2, 4
  DSOUND_ROW 0x17B2C8, 4
  DSOUND_ROW 0x17B2DE, 20
  DSOUND_ROW 0x17B2E3, 4
  DSOUND_ROW 0x17B2F9, 0

PIECE(KW_DSOUND_SET_DISTANCE_FACTOR)
  mov $0xBAD0B3EF, %eax
  ret $12

  DSOUND_ROW 0x17BD2B, 20
  DSOUND_ROW 0x17BD52, 12
  DSOUND_ROW 0x17BD76, 12
  DSOUND_ROW 0x17BD9A, 32
  DSOUND_ROW 0x17BDE4, 20
  DSOUND_ROW 0x17BE19, 12
  DSOUND_ROW 0x17BE3D, 20
  DSOUND_ROW 0x17BE72, 4
  DSOUND_ROW 0x17BE8A, 8
  DSOUND_ROW 0x17BEA6, 8
  DSOUND_ROW 0x17BEC2, 12
  DSOUND_ROW 0x17BEE2, 16
  DSOUND_ROW 0x17BF06, 20
  DSOUND_ROW 0x17BF3B, 12
  DSOUND_ROW 0x17BF5B, 12
  DSOUND_ROW 0x17BF7F, 12
  DSOUND_ROW 0x17BFA3, 20
  DSOUND_ROW 0x17BFD8, 20
  DSOUND_ROW 0x17C00D, 8
  DSOUND_ROW 0x17C029, 12
  DSOUND_ROW 0x17C049, 8
  DSOUND_ROW 0x17C065, 32
  DSOUND_ROW 0x17C095, 12

PIECE(KW_DSOUND_DO_WORK)
  mov $0xBAD0C0B5, %eax
  ret

PIECE(KW_DSOUND_BUFFER_PLAY)
  mov $0xBAD0C450, %eax
  ret $16

  DSOUND_ROW 0x17C5A3, 8
  DSOUND_ROW 0x17C5BF, 8
  DSOUND_ROW 0x17C5DB, 16
  DSOUND_ROW 0x17C5FF, 4
  DSOUND_ROW 0x17C617, 12
  DSOUND_ROW 0x17C951, 16
  DSOUND_ROW 0x17CA81, 12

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

  D3D_STAND_INS 91, 92

PIECE(KW_XPP_INIT_DEVICES)
  mov $0xBAD00447, %eax
  ret $8
