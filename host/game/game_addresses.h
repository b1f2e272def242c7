// The game's functions and words that the patch stubs continue at and the host's hooks read (guest
// addresses). Plain defines only: the stubs' assembly includes this file as well.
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

// Words.
#define GAME_TRAFFIC_LIMIT 0x1f1d08
#define GAME_TOWN_CAR_COUNT 0x2074e0
#define GAME_CHEATS_OBJECT 0x207918
#define GAME_MODE_WORD 0x20791c
#define GAME_CHEAT_WORD 0x207b8c
#define GAME_PAUSE_OBJECT 0x20a160
#define GAME_PAUSE_KIND 0x20a17c
#define GAME_TRIP_BONUS_KIND 0x20a18c
#define GAME_TRIP_CARS_HIT 0x20a1ac
#define GAME_PLAYER_CAR 0x207368
#define GAME_PLAYER_CAR_OWNER 0x207364
