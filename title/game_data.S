/* The game's words at their fixed addresses, in address order, placed like the pieces of
   game_code.S; the section spans the whole of the game's data range. */
#include "address_map.h"

#define WORD_AT(address) .org (address) - KW_GAME_DATA_BASE, 0

  .section .gdata,"dw"

WORD_AT(KW_GAME_STATE_WORD)
  .long 0
