/* What lies where in the test title's image. The image spans 0x10000 to 0x311000 like the game's; the
   game's fixed addresses (its fs: reads, its library functions, its words) hold the title's stand-ins,
   and the title's own code and data sit in a range the game's map leaves free. Included by the
   title's C and assembly sources, by its linker script and by the tests that watch it. */
#ifndef KW_TITLE_ADDRESS_MAP_H
#define KW_TITLE_ADDRESS_MAP_H

#define KW_IMAGE_BASE 0x10000
#define KW_IMAGE_END 0x311000

/* The game's code range, as the host's stack walks see it. game_code.S places each piece here. */
#define KW_GAME_CODE_BASE 0x11000
#define KW_GAME_CODE_LAST 0x1B769F

/* Game functions the host traces with --trace-states. */
#define KW_GAME_SET_STATE 0x13810           /* thiscall (state): returns the previous state */
#define KW_LOAD_MANAGER_HANDLE_EVENT 0x91F10 /* thiscall (a, b, c, d, event): keeps the event at +0x20 */
#define KW_LOAD_MANAGER_UPDATE 0x91F70       /* thiscall (): counts the timer at +0x14 up */

/* fs: reads of the processor control region, grouped into cdecl functions (uint32_t* out) that store
   each read in turn. The instruction at each site is the game's own encoding. */
#define KW_FS_GROUP_95E72 0x95E6E   /* 95E72 (0x20) */
#define KW_FS_GROUP_98305 0x98301   /* 98305 (0x20) */
#define KW_FS_GROUP_98321 0x9831C   /* 98321 (0x28), 98327 edi (0x04) */
#define KW_FS_GROUP_983C9 0x983C0   /* 983C9 (0x24), 983D5 (0x28), 983E0 ecx (0x04), 983F1 (0x24), 983FD (0x28), 98403 ecx (0x04) */
#define KW_FS_GROUP_9BF9C 0x9BF98   /* 9BF9C (0x28) */
#define KW_FS_GROUP_9C078 0x9C074   /* 9C078 (0x28) */
#define KW_FS_GROUP_12C841 0x12C838 /* 12C841 (0x24), 12C857 (0x28), 12C868 ecx (0x04) */
#define KW_FS_GROUP_12C8CF 0x12C8C6 /* 12C8CF (0x24), 12C8E3 (0x28), 12C8F4 ecx (0x04) */
#define KW_FS_GROUP_12C9F9 0x12C9F5 /* 12C9F9 ecx (0x04) */
#define KW_FS_GROUP_159D84 0x159D80 /* 159D84 (0x20) */
#define KW_FS_GROUP_17CB53 0x17CB4A /* 17CB53 (0x24) */
#define KW_FS_GROUP_17E2C1 0x17E2BD /* 17E2C1 (0x58), 17E2E6 (0x58) */

/* Library functions the host traps. Each stand-in returns 0xBAD0xxxx, so a call that reaches it shows. */
#define KW_D3D_CDEVICE_KICKOFF 0x15DE70                    /* D3D: the trap stops the run */
#define KW_DSOUND_ENTER_CRITICAL_SECTION 0x17B262          /* 0 bytes; also an fs: site (movzx eax, fs:[0x24]) */
#define KW_DSOUND_SET_DISTANCE_FACTOR 0x17B3EF             /* 12 bytes */
#define KW_DSOUND_DO_WORK 0x17C0B5                         /* 0 bytes */
#define KW_DSOUND_BUFFER_PLAY 0x17C450                     /* 16 bytes */
#define KW_XPP_INIT_DEVICES 0x1B0447                       /* 8 bytes */

/* The title's own functions in the game's code range, so that calls to them look like the game's. */
#define KW_TITLE_GAME_CODE 0xC0000
#define KW_TITLE_TICK 0xC0000       /* thiscall (amount): adds amount to the word at ecx, returns the sum */
#define KW_TITLE_COUNT 0xC0020      /* thiscall (): counts the word at ecx up, returns it */
#define KW_TITLE_GAME_CALL 0xC0040  /* cdecl (function, object, count, arguments): a thiscall made from game code */
#define KW_TITLE_GAME_DISPATCH 0xC0080

/* The game's data range: game_data.S places the game's words here (and the XBE tool's --set32 can
   change any of them for an image). */
#define KW_GAME_DATA_BASE 0x1B8000
#define KW_GAME_DATA_END 0x220000
#define KW_GAME_STATE_WORD 0x206944  /* GameStateWord */

/* The title's own code and data, and the block through which it reports. */
#define KW_TITLE_CODE 0x230000
#define KW_TITLE_BLOCK 0x2E0000
#define KW_TITLE_BLOCK_SIZE 0x4000

/* ---- The kernel exports' scenarios (title_exports.c): gTitleScenario values of their own images ---- */
#define KW_SCENARIO_KERNEL_EXPORTS 16      /* the checks, then every kernel export called and reported through DbgPrint */
#define KW_SCENARIO_RETURN_TO_FIRMWARE 17  /* the checks, then HalReturnToFirmware (2): the run ends with 0 */
#define KW_SCENARIO_SHUTDOWN 18            /* the checks, then HalInitiateShutdown: the run ends with 0 */
#define KW_SCENARIO_BUG_CHECK 19           /* the checks, then KeBugCheck (KW_BUG_CHECK_CODE): a fatal stop */
#define KW_BUG_CHECK_CODE 0xDEADBEEF
/* The address the self-test reserves virtual memory at, and where the reservation must start: high
   enough that the host's own page allocations, which fill the address space from below, leave it free. */
#define KW_VIRTUAL_REQUEST_BASE 0x41234567
#define KW_VIRTUAL_REGION_BASE 0x41230000

#endif
