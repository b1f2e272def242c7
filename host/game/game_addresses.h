// The game's functions and words that the host reads, calls or hooks and that the patch stubs
// continue at (guest addresses): the one map of them. Plain defines only: the stubs' assembly
// includes this file as well.
#pragma once

// Functions the stubs and hooks pass on to.
#define GAME_SCORE_EVENT 0x118a0   // reached by the Head to Head winner, passenger-in and trip-done sites
#define GAME_CLEAR_CHEATS 0x14790  // method of the object at GAME_CHEATS_OBJECT
#define GAME_HIGH_SCORES 0x147c0
#define GAME_HIGH_SCORE_LINE 0x15320  // (entry, text buffer)
#define GAME_PAUSE_TEST 0x3eb80       // method of the object at GAME_PAUSE_OBJECT
#define GAME_FRONT_END_SOUND 0x597c0  // GameFrontEndSound
#define GAME_SAVE_QUESTION 0x953f0
#define GAME_CAR_BUILDER 0x9e560          // method with four stack arguments
#define GAME_DRIVER_POSE 0xb1c60          // method with one stack argument
#define GAME_TRAFFIC_BELOW_LIMIT 0x344ba  // the town-car test's path for a count below the limit

// Functions traced with --trace-states.
#define GAME_SET_STATE 0x13810  // Game::SetState
#define GAME_LOAD_MANAGER_HANDLE_EVENT 0x91f10
#define GAME_LOAD_MANAGER_UPDATE 0x91f70

// Words.
#define GAME_TRAFFIC_LIMIT 0x1f1d08
#define GAME_STATE_WORD 0x206944  // 0x20 while racing
#define GAME_TOWN_CAR_COUNT 0x2074e0
#define GAME_CHEATS_OBJECT 0x207918
#define GAME_DIFFICULTY 0x207924  // 0 easy, 1 medium, 2 hard
#define GAME_MODE_WORD 0x20791c  // 4 during Head to Head
#define GAME_CHEAT_WORD 0x207b8c
#define GAME_CHARACTER_CHEAT_WORDS 0x207b90  // a word per bit index of the character cheats: who entered it
#define GAME_PAUSE_OBJECT 0x20a160
#define GAME_PAUSE_KIND 0x20a17c
#define GAME_TRIP_BONUS_KIND 0x20a18c
#define GAME_TRIP_CARS_HIT 0x20a1ac
#define GAME_PLAYER_CAR 0x207368        // the player's car object
#define GAME_PLAYER_CAR_OWNER 0x207364  // the object whose +0x120 leads to the car's model (name at +0x54)
#define GAME_MOUNTED_UNITS 0x21c404     // bit n: memory unit n is mounted

// The start-up logos' timer, which the frame end's logo skip pushes on.
#define GAME_LOGO_TIMER 0x207624          // runs through each start-up logo
#define GAME_LOGO_TIMER_RUNNING 0x20762c  // 1 while a start-up logo plays

// The input library's device types, told apart by their addresses.
#define GAME_DEVICE_TYPE_GAMEPAD 0x1b021c
#define GAME_DEVICE_TYPE_MEMORY_UNIT 0x1b0180

// The device state the game's Direct3D keeps in its own memory, read by the draw-state snapshot.
#define GAME_D3D_RENDER_STATES 0x178ac0  // 160 words; render state n at + 4n
#define GAME_D3D_STAGE_STATES 0x1788c0   // 4 stages of 32 words; stage s, state t at + 128s + 4t

// The byte that lets the start-up logos be skipped (1).
#define GAME_LOGOS_SKIPPABLE 0x1f5488
#define GAME_D3D_INDEX_DATA 0x1788b4     // the data address of the index buffer set last, 0 for none
