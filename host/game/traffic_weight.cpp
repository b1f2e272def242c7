// The traffic weight. Until it is written the game keeps its own limit and its car builder as it is.
#include "game/game_addresses.h"
#include "game/patches/game_patch_hooks.h"

#define KW_TEXT(x) #x
#define KW_NUMBER(x) KW_TEXT(x)

// The game's own test, which the jump at its start replaces: a count below the game's limit goes on
// in the game; otherwise the object's +0x150 gets 5.0 and the method returns, removing its argument.
asm(".text\n"
    "\t.globl _TrafficSpeedHook\n"
    "_TrafficSpeedHook:\n"
    "\tmov " KW_NUMBER(GAME_TOWN_CAR_COUNT) ", %eax\n"
    "\tcmp " KW_NUMBER(GAME_TRAFFIC_LIMIT) ", %eax\n"
    "\tjl " KW_NUMBER(GAME_TRAFFIC_BELOW_LIMIT) "\n"
    "\tmovl $0x40a00000, 0x150(%ecx)\n"
    "\tret $4\n"
    "\t.globl _TownCarHook\n"
    "_TownCarHook:\n"
    "\tjmp " KW_NUMBER(GAME_CAR_BUILDER) "\n");
