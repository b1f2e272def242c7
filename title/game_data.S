/* The game's words at their fixed addresses, in address order, placed like the pieces of
   game_code.S; the section spans the whole of the game's data range. */
#include "address_map.h"

#define WORD_AT(address) .org (address) - KW_GAME_DATA_BASE, 0

  .section .gdata,"dw"

/* ---- Game patches: the race cameras' far plane, the save location's text, the cameras' vtables. ---- */

WORD_AT(KW_PATCH_CAMERA_FAR_PLANE)
  .float 300.0
WORD_AT(KW_PATCH_HARD_DISK_TEXT)
  .asciz "Xbox hard disk"
WORD_AT(KW_PATCH_CAMERA0_VTABLE + 4)
  .long KW_PATCH_CAMERA_SLOT1
WORD_AT(KW_PATCH_CAMERA0_VTABLE + 0x54)
  .long KW_PATCH_CAMERA0_SLOT21
WORD_AT(KW_PATCH_CAMERA1_VTABLE + 4)
  .long KW_PATCH_CAMERA_SLOT1
WORD_AT(KW_PATCH_CAMERA1_VTABLE + 0x54)
  .long KW_PATCH_CAMERA1_SLOT21
WORD_AT(KW_PATCH_CAMERA2_VTABLE + 4)
  .long KW_PATCH_CAMERA_SLOT1
WORD_AT(KW_PATCH_CAMERA2_VTABLE + 0x54)
  .long KW_PATCH_CAMERA2_SLOT21

WORD_AT(KW_GAME_STATE_WORD)
  .long 0
