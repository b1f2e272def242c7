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
#define KW_GAME_SET_STATE 0x13810            /* thiscall (state): returns the previous state */
#define KW_LOAD_MANAGER_HANDLE_EVENT 0x91F10 /* thiscall (a, b, c, d, event): keeps the event at +0x20 */
#define KW_LOAD_MANAGER_UPDATE 0x91F70       /* thiscall (): counts the timer at +0x14 up */

/* fs: reads of the processor control region, grouped into cdecl functions (uint32_t* out) that store
   each read in turn. The instruction at each site is the game's own encoding. */
#define KW_FS_GROUP_95E72 0x95E6E /* 95E72 (0x20) */
#define KW_FS_GROUP_98305 0x98301 /* 98305 (0x20) */
#define KW_FS_GROUP_98321 0x9831C /* 98321 (0x28), 98327 edi (0x04) */
#define KW_FS_GROUP_983C9 \
  0x983C0 /* 983C9 (0x24), 983D5 (0x28), 983E0 ecx (0x04), 983F1 (0x24), 983FD (0x28), 98403 ecx (0x04) */
#define KW_FS_GROUP_9BF9C 0x9BF98   /* 9BF9C (0x28) */
#define KW_FS_GROUP_9C078 0x9C074   /* 9C078 (0x28) */
#define KW_FS_GROUP_12C841 0x12C838 /* 12C841 (0x24), 12C857 (0x28), 12C868 ecx (0x04) */
#define KW_FS_GROUP_12C8CF 0x12C8C6 /* 12C8CF (0x24), 12C8E3 (0x28), 12C8F4 ecx (0x04) */
#define KW_FS_GROUP_12C9F9 0x12C9F5 /* 12C9F9 ecx (0x04) */
#define KW_FS_GROUP_159D84 0x159D80 /* 159D84 (0x20) */
#define KW_FS_GROUP_17CB53 0x17CB4A /* 17CB53 (0x24) */
#define KW_FS_GROUP_17E2C1 0x17E2BD /* 17E2C1 (0x58), 17E2E6 (0x58) */

/* Library functions the host traps. Each stand-in returns 0xBAD0xxxx, so a call that reaches it shows. */
#define KW_D3D_CDEVICE_KICKOFF 0x15DE70           /* D3D: the trap stops the run */
#define KW_DSOUND_ENTER_CRITICAL_SECTION 0x17B262 /* 0 bytes; also an fs: site (movzx eax, fs:[0x24]) */
#define KW_DSOUND_SET_DISTANCE_FACTOR 0x17B3EF    /* 12 bytes */
#define KW_DSOUND_DO_WORK 0x17C0B5                /* 0 bytes */
#define KW_DSOUND_BUFFER_PLAY 0x17C450            /* 16 bytes */
#define KW_XPP_INIT_DEVICES 0x1B0447              /* 8 bytes */

/* The title's own functions in the game's code range, so that calls to them look like the game's. */
#define KW_TITLE_GAME_CODE 0xC0000
#define KW_TITLE_TICK 0xC0000      /* thiscall (amount): adds amount to the word at ecx, returns the sum */
#define KW_TITLE_COUNT 0xC0020     /* thiscall (): counts the word at ecx up, returns it */
#define KW_TITLE_GAME_CALL 0xC0040 /* cdecl (function, object, count, arguments): a thiscall made from game code */
#define KW_TITLE_GAME_DISPATCH 0xC0080

/* The game's data range: game_data.S places the game's words here (and the XBE tool's --set32 can
   change any of them for an image). */
#define KW_GAME_DATA_BASE 0x1B8000
#define KW_GAME_DATA_END 0x220000
#define KW_GAME_STATE_WORD 0x206944 /* GameStateWord */

/* The title's own code and data, and the block through which it reports. */
#define KW_TITLE_CODE 0x230000
#define KW_TITLE_BLOCK 0x2E0000
#define KW_TITLE_BLOCK_SIZE 0x4000

/* ---- Game patches: the sites the host's patch installer checks and changes, the game functions its
   stubs continue at (each a recorder of how it was called, game_patch_sites.inc) and the words its
   hooks read. Each call site runs as a piece of its own (the call, then back to the harness). ---- */

/* Game functions the stubs and hooks pass on to, by recorder index (title_patches.h). */
#define KW_PATCH_SCORE_EVENT 0x118A0     /* 0: Head to Head winner, passenger in, trip done */
#define KW_PATCH_CLEAR_CHEATS 0x14790    /* 1: thiscall (); clears the cheat word */
#define KW_PATCH_HIGH_SCORES 0x147C0     /* 2 */
#define KW_PATCH_HIGH_SCORE_LINE 0x15320 /* 3: (entry, text buffer) */
#define KW_PATCH_PAUSE_TEST 0x3EB80      /* 4: thiscall () */
#define KW_PATCH_FRONT_END_SOUND 0x597C0 /* 5: (sound) */
#define KW_PATCH_SAVE_QUESTION 0x953F0   /* 6 */
#define KW_PATCH_CAR_BUILDER 0x9E560     /* 7: thiscall (four arguments) */
#define KW_PATCH_CAMERA0_SLOT21 0xB0560  /* 8: thiscall () */
#define KW_PATCH_DRIVER_POSE 0xB1C60     /* 9: thiscall (one argument) */
#define KW_PATCH_CAMERA_SLOT1 0xD39D0    /* 10: thiscall (two floats), every camera kind's */
#define KW_PATCH_CAMERA1_SLOT21 0xD3E10  /* 11 */
#define KW_PATCH_CAMERA2_SLOT21 0xE9060  /* 12 */

/* Call sites (E8 and the function above). */
#define KW_PATCH_SITE_DRIVER_POSE 0x1F5AF
#define KW_PATCH_SITE_PASSENGER_IN 0x2607B
#define KW_PATCH_SITE_HEAD_TO_HEAD_WINNER 0x3B9D6
#define KW_PATCH_SITE_TRIP_DONE 0x3E22B
#define KW_PATCH_SITE_FREE_DRIVE_PAUSE 0x4D1B1
#define KW_PATCH_SITE_HIGH_SCORES 0x7626E
#define KW_PATCH_SITE_HIGH_SCORE_LINES 0x76376
#define KW_PATCH_SITE_TRUCK_SOUND_3 0x79269
#define KW_PATCH_SITE_TRUCK_SOUND_4 0x7937A /* inside KW_PATCH_TRUCK_SOUND_CALL */
#define KW_PATCH_SITE_OPTIONS_HIGH_SCORES 0x794CB
#define KW_PATCH_SITE_OPTIONS_HIGH_SCORE_LINES 0x7951A
#define KW_PATCH_SITE_TRUCK_SOUND_2 0x79B7A
#define KW_PATCH_SITE_TRUCK_SOUND_1 0x7A9CD
#define KW_PATCH_SITE_SAVE_QUESTION 0x7D4EF
#define KW_PATCH_SITE_CHEATS_CLEARED_1 0x870A7
#define KW_PATCH_SITE_CHEATS_CLEARED_2 0x870F0
#define KW_PATCH_SITE_TRAFFIC_WEIGHT 0x9C729
/* cdecl (sound): plays a sound through the fourth truck-sound site. */
#define KW_PATCH_TRUCK_SOUND_CALL 0x79376

/* Instructions that move into a stub. */
#define KW_PATCH_SITE_ROUND_END 0x827D0 /* cmp dword [mode word], 2 */
#define KW_PATCH_SITE_SAVE_PAGE 0x8A390 /* sub esp, 0x104 */
#define KW_PATCH_SITE_GREY_BAR 0x8A509  /* mov ecx, [ebp + 0x110] */

/* Text pointers: the operand of each (after B8, B9, 68, or C7 44 24 88 at KW_PATCH_TEXT_88_FORM). */
/* Kept as it is: clang-format 14 lays this table out differently on each pass. */
/* clang-format off */
#define KW_PATCH_TEXT_POINTERS(X)                                                                              \
  X(0x7673C, 0x1BE9C8)                                                                                         \
  X(0x76737, 0x1BE9F8) X(0x8B7EC, 0x1C0820) X(0x8B80B, 0x1C0820) X(0x8B830, 0x1C0820) X(0x8B7F3, 0x1C0804)     \
      X(0x8B812, 0x1C0804) X(0x8B837, 0x1C0804) X(0x8B8F7, 0x1C0874) X(0x8B8FE, 0x1C0830) X(0x8B91A, 0x1C0858) \
          X(0x8BAA7, 0x1C08C8) X(0x8BAC2, 0x1C08C8) X(0x8BAD5, 0x1C08C8) X(0x8BB7C, 0x1C08D8) X(0x8BB8E, 0x1C0900)
/* clang-format on */
#define KW_PATCH_TEXT_88_FORM 0x8B82C

/* Pushes of floats: the night far plane and the draw distances; the race cameras' far plane. */
#define KW_PATCH_NIGHT_FAR_PLANE 0x45E17
#define KW_PATCH_DRAW_PUSHES(X) \
  X(0x61BA3, 0x43480000)        \
  X(0x61CB0, 0x42700000) X(0x1E2A3, 0x43C80000) X(0x1E083, 0x437A0000) X(0x6EC51, 0x43FA0000) X(0x6EBCF, 0x43C80000)
#define KW_PATCH_CAMERA_FAR_PLANE_LOAD 0x62108
#define KW_PATCH_CAMERA_FAR_PLANE 0x1BDC00

/* The high-score defaults: cdecl (record), with the stores the patch zeroes in 0x14C72 .. 0x14D3B. */
#define KW_PATCH_HIGH_SCORE_DEFAULTS 0x14C40
#define KW_PATCH_HIGH_SCORE_STRETCH 0x14C72
#define KW_PATCH_HIGH_SCORE_STRETCH_END 0x14D3C
#define KW_PATCH_HIGH_SCORE_GAP 0x14D32 /* ten bytes of nops inside the stretch */

/* Function starts that get jumps: the town-car test (thiscall (one argument)), the car check, the
   millisecond timer and the debug print (stdcall (text)). */
#define KW_PATCH_TRAFFIC_SPEED 0x344A0
#define KW_PATCH_TRAFFIC_BELOW_LIMIT 0x344BA
#define KW_PATCH_TRAFFIC_CALL 0x34480 /* a call of KW_PATCH_TRAFFIC_SPEED, then back to the harness */
#define KW_PATCH_PLAYER_CAR_CHECK 0x48E20
#define KW_PATCH_GAME_TIMER 0x960B2
#define KW_PATCH_DEBUG_PRINT 0x137BD0

/* Data: the save location's text and the race cameras' vtables (slot 1 at +4, slot 21 at +0x54). */
#define KW_PATCH_HARD_DISK_TEXT 0x1C148C
#define KW_PATCH_CAMERA0_VTABLE 0x1C2534
#define KW_PATCH_CAMERA1_VTABLE 0x1C456C
#define KW_PATCH_CAMERA2_VTABLE 0x1C51E4

/* The game's words that the stubs and hooks read. */
#define KW_PATCH_TRAFFIC_LIMIT 0x1F1D08
#define KW_PATCH_TOWN_CAR_COUNT 0x2074E0
/* The player's car (a word: its object) and the game's object whose +0x120 leads to the car's model
   record, whose +0x54 points at the model's name. */
#define KW_PATCH_PLAYER_CAR_OWNER 0x207364
#define KW_PATCH_PLAYER_CAR 0x207368
#define KW_PATCH_CHEATS_OBJECT 0x207918
#define KW_PATCH_MODE_WORD 0x20791C
#define KW_PATCH_CHEAT_WORD 0x207B8C
#define KW_PATCH_PAUSE_OBJECT 0x20A160
#define KW_PATCH_PAUSE_KIND 0x20A17C
#define KW_PATCH_TRIP_BONUS_KIND 0x20A18C
#define KW_PATCH_TRIP_CARS_HIT 0x20A1AC

/* What the recorders saw, one GameCallRecord each (title_patches.h), past the report block. */
#define KW_PATCH_RECORDS 0x2E8000

/* Images that carry the sites but do not run them: their bytes are what the tests look at. */
#define KW_SCENARIO_PATCH_SITES_UNRUN 16

/* ---- The kernel exports' scenarios (title_exports.c): gTitleScenario values of their own images ---- */
#define KW_SCENARIO_KERNEL_EXPORTS 32 /* the checks, then every kernel export called and reported through DbgPrint */
#define KW_SCENARIO_RETURN_TO_FIRMWARE 33 /* the checks, then HalReturnToFirmware (2): the run ends with 0 */
#define KW_SCENARIO_SHUTDOWN 34           /* the checks, then HalInitiateShutdown: the run ends with 0 */
#define KW_SCENARIO_BUG_CHECK 35          /* the checks, then KeBugCheck (KW_BUG_CHECK_CODE): a fatal stop */
#define KW_BUG_CHECK_CODE 0xDEADBEEF
/* The address the self-test reserves virtual memory at, and where the reservation must start: high
   enough that the host's own page allocations, which fill the address space from below, leave it free. */
#define KW_VIRTUAL_REQUEST_BASE 0x41234567
#define KW_VIRTUAL_REGION_BASE 0x41230000

/* ---- The kernel's file system: files, folders and drive links (title/title_files.c) ---- */

/* The image whose entry point goes through the title's file checks after the common ones. */
#define KW_SCENARIO_FILES 70
/* A file the tests put in the game folder (the DVD): 100 bytes, byte i being '0' + i % 10. */
#define KW_FILES_DVD_FILE "dvd.bin"
#define KW_FILES_DVD_FILE_SIZE 100

/* ---- Sound: the DirectSound rows of the sound and input table (title/title_audio.c) ---- */

/* The image whose entry point goes through the title's sound checks after the common ones. */
#define KW_SCENARIO_AUDIO 80
/* Each row's guest address, the bytes its replacement removes, and its number in the table. Before
   the host writes its jumps, each address holds a 5-byte jump to a stand-in that answers 0xBAD0 and
   the address's low half (rows 34 and 13 lie 5 bytes apart). */
/* clang-format off */
#define KW_DSOUND_ROWS(X) \
  X(0, 0x17CA81, 12) X(1, 0x17B2F9, 0) X(2, 0x17B2C8, 4) X(3, 0x17BD2B, 20) X(4, 0x17B2B2, 4) \
  X(5, 0x17BD52, 12) X(6, 0x17BD76, 12) X(7, 0x17BE19, 12) X(8, 0x17BD9A, 32) X(9, 0x17BDE4, 20) \
  X(10, 0x17BE3D, 20) X(11, 0x17BE72, 4) X(12, 0x17C951, 16) X(13, 0x17B2E3, 4) X(14, 0x17BE8A, 8) \
  X(15, 0x17BEA6, 8) X(16, 0x17BEC2, 12) X(17, 0x17C5BF, 8) X(18, 0x17BEE2, 16) X(19, 0x17BF06, 20) \
  X(20, 0x17BF3B, 12) X(21, 0x17BF5B, 12) X(22, 0x17BF7F, 12) X(23, 0x17BFA3, 20) X(24, 0x17BFD8, 20) \
  X(25, 0x17C00D, 8) X(26, 0x17C029, 12) X(27, 0x17C049, 8) X(28, 0x17C095, 12) X(29, 0x17C5A3, 8) \
  X(30, 0x17C5DB, 16) X(31, 0x17C5FF, 4) X(32, 0x17C617, 12) X(33, 0x17C065, 32) X(34, 0x17B2DE, 20)
/* clang-format on */
#define KW_DSOUND_BUFFER_STOP 0x17C5FF
/* cdecl (buffer): the game's call of IDirectSoundBuffer_Stop that ends a dialogue line, whose return
   address is 0x12545E. */
#define KW_DSOUND_DIALOGUE_STOP_CALL 0x125455
#define KW_DSOUND_DIALOGUE_STOP_SITE 0x125459
/* The byte the host sets to 1 unless the logos setting is "original". */
#define KW_GAME_LOGOS_BYTE 0x1F5488
/* Sound files the tests put in the game folder (the DVD): 16-bit mono samples. */
#define KW_AUDIO_EFFECT_FILE "SOUND\\EFFECTS\\beep.pcm"
#define KW_AUDIO_DIALOGUE_FILE "SOUND\\ENGLISH\\DIALOG\\line.pcm"
#define KW_AUDIO_FILE_BYTES 4800
/* The image that plays a sound plan (title/title_audio.c) for the tests that listen from outside:
   KW_AUDIO_PLAN_FILE holds up to KW_AUDIO_PLAN_STEPS steps of 20 words each, {ms from the start,
   action, voice slot, format tag, channels, rate, block align, bits, buffer flags, mix-bin mask,
   volume (mB), looping, frequency, x, y, z (f32), dialogue, bytes, bytes read, value}. Actions:
   1 play slot (its samples come from KW_AUDIO_PLAN_EFFECT or, with dialogue set,
   KW_AUDIO_PLAN_DIALOGUE, the digit being the slot's), 2 Stop, 3 stop at the game's dialogue call site, 4 the game
   state word = value, 0 the end. */
#define KW_SCENARIO_AUDIO_PLAN 81
#define KW_AUDIO_PLAN_FILE "SOUND\\plan.bin"
#define KW_AUDIO_PLAN_EFFECT "SOUND\\EFFECTS\\v0.pcm"
#define KW_AUDIO_PLAN_DIALOGUE "SOUND\\ENGLISH\\DIALOG\\v0.pcm"
#define KW_AUDIO_PLAN_STEPS 32
#define KW_AUDIO_PLAN_SLOTS 8
/* ---- The game's Direct3D library (title/game_direct3d.inc, title/title_direct3d.c): a stand-in at
   each of the 108 functions the host replaces, returning 0xBAD0 + its row and removing the row's
   stack bytes (X(row, address, stack bytes, the host's function)), and the device's words the game
   keeps in its own memory, which the host writes too. ---- */
#define KW_D3D_ROWS(X) \
  X(0,0x158F00,8,SetPushBufferSize) X(1,0x158F20,24,CreateDevice) X(2,0x15A040,0,SetGpuRegisterShadow) \
  X(3,0x15A010,4,SetRenderStateDirect117) X(4,0x15A720,4,SetRenderStateDirect118) \
  X(5,0x15A290,4,SetRenderStateDirect119) X(6,0x15A600,4,SetRenderStateDirect120) \
  X(7,0x15A650,4,SetRenderStateDirect121) X(8,0x15A6B0,4,SetRenderStateDirect122) \
  X(9,0x15A390,4,SetRenderStateDirect123) X(10,0x15ADD0,4,SetRenderStateDirect124) \
  X(11,0x15AE70,4,SetRenderStateDirect125) X(12,0x15AF00,4,SetRenderStateDirect126) \
  X(13,0x15A350,4,SetRenderStateDirect127) X(14,0x15A2E0,4,SetRenderStateDirect128) \
  X(15,0x15A3D0,4,SetRenderStateDirect129) X(16,0x15A520,4,SetRenderStateDirect130) \
  X(17,0x15A5A0,4,SetRenderStateDirect131) X(18,0x15A210,4,SetRenderStateDirect132) \
  X(19,0x15B0E0,4,SetRenderStateDirect133) X(20,0x15B140,4,SetRenderStateDirect134) \
  X(21,0x159FB0,4,SetRenderStateDirect135) X(22,0x159FE0,4,SetRenderStateDirect136) \
  X(23,0x15A250,4,SetRenderStateDirect137) X(24,0x15A430,4,SetRenderStateDirect138) \
  X(25,0x15A4A0,4,SetRenderStateDirect139) X(26,0x15AF70,4,SetRenderStateDirect140) \
  X(27,0x15B640,4,NoOpOneArg) X(28,0x15B660,4,NoOpOneArg) X(29,0x15A770,8,SetTextureStageState28) \
  X(30,0x15A890,12,SetTextureStageState) X(31,0x15A900,8,SetTextureStageState29) \
  X(32,0x15A940,8,SetTextureStageState30) X(33,0x15A070,8,SetRenderStateNotInline) \
  X(34,0x15A980,12,SetTextureStageStateNotInline) X(35,0x15B1A0,4,D3DDevice_GetDeviceCaps) \
  X(36,0x15B1C0,4,GetCreationParameters) X(37,0x15B200,8,SetGammaRamp) X(38,0x15B260,4,GetGammaRamp) \
  X(39,0x15B290,28,CreateTexture) X(40,0x15B2C0,32,CreateVolumeTexture) X(41,0x15B2F0,24,CreateCubeTexture) \
  X(42,0x15B320,16,CreateImageSurface) X(43,0x15B330,8,SetTransform) X(44,0x15B440,8,GetTransform) \
  X(45,0x15B470,4,GetViewport) X(46,0x15B490,4,SetMaterial) X(47,0x15B4C0,8,GetLight) \
  X(48,0x15B4F0,0,D3DDevice_Release) X(49,0x15B530,0,NoOpNoArg) X(50,0x15B5B0,12,GetVisibilityTestResult) \
  X(51,0x15B700,4,Reset) X(52,0x15B7B0,8,SetRenderTarget) X(53,0x15BC40,12,GetBackBuffer) \
  X(54,0x15BC80,20,CopyRects) X(55,0x15BF30,4,SetViewport) X(56,0x15C090,8,SetLight) \
  X(57,0x15C270,8,LightEnable) X(58,0x15C360,8,SetTexture) X(59,0x15C4E0,8,SetPalette) \
  X(60,0x15C570,8,SetIndices) X(61,0x15C9B0,24,Clear) X(62,0x15D2A0,16,CreateVertexShader) \
  X(63,0x15D3E0,12,SetStreamSource) X(64,0x15D780,4,SetVertexShader) \
  X(65,0x15D8E0,12,SetVertexShaderConstant) X(66,0x15DB90,4,D3DResource_AddRef) \
  X(67,0x15DBD0,4,D3DResource_Release) X(68,0x15E3F0,8,D3DSurface_GetDesc) \
  X(69,0x15E410,16,D3DSurface_LockRect) X(70,0x161100,12,D3DTexture_GetLevelDesc) \
  X(71,0x161110,12,D3DTexture_GetSurfaceLevel) X(72,0x161160,20,D3DTexture_LockRect) \
  X(73,0x161190,16,D3DCubeTexture_GetCubeMapSurface) X(74,0x1611F0,24,D3DCubeTexture_LockRect) \
  X(75,0x161200,12,D3DVolumeTexture_GetLevelDesc) X(76,0x161210,20,D3DVolumeTexture_LockBox) \
  X(77,0x164860,12,Direct3D_GetDeviceCaps) X(78,0x164890,24,Direct3D_CheckDeviceFormat) X(79,0x1652F0,4,Swap) \
  X(80,0x1653B0,20,CreateIndexBuffer) X(81,0x1653F0,12,D3DPalette_Lock) X(82,0x165420,20,CreateVertexBuffer) \
  X(83,0x165480,20,D3DVertexBuffer_Lock) X(84,0x1654E0,8,CreatePalette) X(85,0x165550,12,DrawVertices) \
  X(86,0x1655F0,12,DrawIndexedVertices) X(87,0x166C30,12,DrawRectPatch) X(88,0x1673E0,4,NoOpOneArgB) \
  X(89,0x167420,8,CreatePixelShader) X(90,0x167470,4,SetPixelShader) X(91,0x1AF7AD,32,SwizzleRect) \
  X(92,0x1AFEFE,40,SwizzleBox) X(93,0x15B610,0,Direct3DStub93) X(94,0x15C600,0,Direct3DStub94) \
  X(95,0x15C640,0,Direct3DStub95) X(96,0x15C670,4,Direct3DStub96) X(97,0x15C6D0,8,Direct3DStub97) \
  X(98,0x15C790,12,Direct3DStub98) X(99,0x15C930,8,Direct3DStub99) X(100,0x15D470,8,Direct3DStub100) \
  X(101,0x15D4D0,8,SelectVertexShader) X(102,0x15D550,4,Direct3DStub102) \
  X(103,0x15D9D0,4,D3DResource_GetType) X(104,0x15DA70,4,Direct3DStub104) \
  X(105,0x15DF60,4,NextRunningCounter) X(106,0x15E010,8,Direct3DStub106) X(107,0x15E330,4,Direct3DStub107)
#define KW_D3D_INDEX_DATA 0x1788B4    /* the index buffer's data address */
#define KW_D3D_STAGE_STATES 0x1788C0  /* 4 stages of 32 words */
#define KW_D3D_RENDER_STATES 0x178AC0 /* 160 words */
#define KW_D3D_DEVICE_WORDS_END 0x178D40
/* The image whose entry point calls every row but the resources' after the common checks. */
#define KW_SCENARIO_DIRECT3D 40
/* The image whose entry point makes frames of draws after the common checks (title/title_draws.c). */
#define KW_SCENARIO_DRAWS 41
/* The image whose entry point draws frames of vertex programs (title/title_programs.c). */
#define KW_SCENARIO_VERTEX_PROGRAMS 45
/* The image whose entry point makes frames for the widescreen rules after the checks (title/title_wide.c). */
#define KW_SCENARIO_WIDE 47
/* The image whose entry point clears frames of the render scene (title/title_render.c). */
#define KW_SCENARIO_RENDER 42
/* The image whose entry point draws the scenes' images and reads them back (title/title_scenes.c). */
#define KW_SCENARIO_SCENES 43
/* The image whose entry point draws frames of the meshes scene (title/title_meshes.c). */
#define KW_SCENARIO_MESHES 49
/* The image whose entry point draws frames of the textured scene (title/title_textured.c). */
#define KW_SCENARIO_TEXTURED 44
/* ---- The pads (title/title_pads.c) ---- */
/* The image whose entry point reads the pads for a while after the common checks. */
#define KW_SCENARIO_PADS 90
#define KW_PAD_SCHEDULE_ENTRIES 16
/* The input library's functions the host replaces, and the device types the game passes. */
#define KW_XINIT_DEVICES 0x1B0F7C  /* 8 bytes */
#define KW_XGET_DEVICES 0x1B0F81   /* 4 bytes */
#define KW_XMOUNT_MU 0x1B1463      /* 12 bytes */
#define KW_XINPUT_OPEN 0x1B6837    /* 16 bytes */
#define KW_XINPUT_CLOSE 0x1B68AC   /* 4 bytes */
#define KW_XPAD_GET_STATE 0x1B68B8 /* 8 bytes: the game's XInputGetState */
#define KW_XPAD_SET_STATE 0x1B6929 /* 8 bytes: the game's XInputSetState */
#define KW_GAME_DEVICE_TYPE_GAMEPAD 0x1B021C
#define KW_GAME_DEVICE_TYPE_MU 0x1B0180

/* ---- The frame end (title/title_frames.c) ---- */
/* The image whose entry point makes the frames scenario's frames after the common checks. */
#define KW_SCENARIO_FRAMES 140
#define KW_GAME_LOGO_TIMER 0x207624         /* runs through each start-up logo */
#define KW_GAME_LOGO_TIMER_RUNNING 0x20762C /* 1 while a start-up logo plays */
#define KW_FRAMES_ZEROED_WORD 0x207A08      /* the frame end sets these to 0 unless --poke is given */
#define KW_FRAMES_ZEROED_BYTE 0x2FBB3A
#define KW_FRAMES_SET32_WORD 0x207A10 /* a word of the game's for --set32 */
/* The timed frames: their count, then the low half of KeQueryPerformanceCounter at each Swap's return. */
#define KW_FRAMES_RECORDS 0x2F0000
#define KW_FRAMES_RECORD_COUNT 600

/* ---- The title screen (title/title_title_screen.c) ---- */
/* Frames in the title screen's state with the game's big title picture, then in the menus. */
#define KW_SCENARIO_TITLE_SCREEN 150
#define KW_TITLE_SCREEN_BACKGROUND 0xFF203040
#define KW_TITLE_SCREEN_PICTURE_COLOUR 0xFFFFFFFF

#endif
