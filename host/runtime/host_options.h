// The command line's options: one process-wide variable each, set by HostMain before anything
// else runs and read by the parts of the host they steer. A variable at 0 (or null) means the
// option was not given unless its line says otherwise.
#pragma once

#include <stdint.h>

enum : uint32_t {
  kOptionPressesMax = 16,  // more cannot fit on a command line of 31 words
  kOptionMemdumpsMax = 8,
  kOptionSet32Max = 48,
  kOptionFindNamesMax = 4,
};

// A timed write of --set32: at tenths (from the start, or from another origin when relative) the
// 32-bit value is stored at the guest address.
struct Set32Option {
  uint32_t address;
  uint32_t value;
  uint32_t tenths;
  uint32_t relative;
  uint32_t done;
};

extern uint32_t gOptionTrace;           // --trace: trace lines (verbosity 3)
extern uint32_t gOptionTraceStates;     // --trace-states
extern uint32_t gOptionRenderEvery;     // --render-every: record draws every N-th frame (0 and 1: every frame)
extern uint32_t gOptionNoRender;        // --no-render
extern uint32_t gOptionDebugFrame;      // --debug-frame
extern uint32_t gOptionDumpEvery;       // --dump: every N-th frame as raw pixels
extern uint32_t gOptionTestRunSeconds;  // --seconds: 0 runs until closed
extern const char* gOptionPresses[kOptionPressesMax];  // --press texts, for the press parser
extern uint32_t gOptionPressCount;
extern uint32_t gOptionVertexThreads;   // --vertex-threads, the game thread included
extern uint32_t gOptionTestStallFrame;  // --test-stall
extern uint32_t gOptionTestGpuVs;       // --test-gpu-vs: screen triangles rebuilt from placed vertices...
extern uint32_t gOptionGpuPlacement;    // ...with placement on the graphics card forced on
extern uint32_t gOptionPromptsGiven;    // --prompts, applied after the settings
extern int32_t gOptionPrompts;          // a ButtonPrompts
extern uint32_t gOptionCpuPlacement;    // --cpu-placement
extern uint32_t gOptionMemdumpTenths[kOptionMemdumpsMax];  // --memdump times, in tenths of seconds
extern uint32_t gOptionMemdumpCount;
extern Set32Option gOptionSet32[kOptionSet32Max];  // --set32
extern uint32_t gOptionSet32Count;
extern uint32_t gOptionPoke;  // --poke: a byte stored at every frame end
extern uint32_t gOptionPokeAddress;
extern uint32_t gOptionPokeValue;
extern uint32_t gOptionFindTenths;  // --find: its time, in tenths of seconds
extern const char* gOptionFindNames[kOptionFindNamesMax];
extern uint32_t gOptionFindNameCount;
extern uint32_t gOptionLayoutTest;             // --layout-test
extern const char* gOptionDumpTexturesFolder;  // --dump-textures
extern uint32_t gOptionTestHd;                 // --test-hd
extern uint32_t gOptionGotoScreen;             // --goto-screen: screen number after a number of seconds
extern uint32_t gOptionGotoScreenNumber;
extern uint32_t gOptionGotoScreenSeconds;
extern uint32_t gOptionNullRaster;      // --null-raster
extern uint32_t gOptionRenderThreads;   // --render-threads
extern uint32_t gOptionDebugAtSeconds;  // --debug-at
extern uint32_t gOptionProfile;         // --profile
extern uint32_t gOptionNormalLoad;      // --normal-load: no fast path while the game loads
extern uint32_t gOptionSoftware;        // --software, applied after the settings
extern uint32_t gOptionFullscreen;      // --fullscreen, applied after the settings
extern uint32_t gOptionResolution;      // --resolution: render height, applied after the settings
extern uint32_t gOptionTestWide;        // --test-wide or --test-aspect
extern float gOptionTestAspect;         // --test-aspect's ratio; 0: 16:9
extern uint32_t gOptionDumpFrames;      // --dump-frames: the frames --dump writes, first to last
extern uint32_t gOptionDumpFramesFirst;
extern uint32_t gOptionDumpFramesLast;
extern uint32_t gOptionDumpFramesRelative;  // counted from an origin the frame end sets
extern uint32_t gOptionTestPlacement;       // --test-placement
extern uint32_t gOptionTraceCam;            // --trace-cam
extern uint32_t gOptionTestCamFloor;        // --test-cam-floor
extern float gOptionTestCamFloorValue;
extern uint32_t gOptionTraceWide;         // --trace-wide
extern const char* gOptionTraceFile;      // --trace-file: guest functions to trace
extern const char* gOptionAudioDump;      // --audio-dump
extern const char* gOptionProfileDir;     // --profile-dir
extern const char* gOptionSpeechDump;     // --speech-dump
extern const char* gOptionBadTestAspect;  // a --test-aspect that was refused, to be logged

enum OptionsResult : uint32_t { kOptionsRun = 0, kOptionsHelp = 1 };

// Reads words 1 to count - 1 in order into the variables above, each starting from its default.
// The last word that is no option (or an option without its argument) is the path of default.xbe,
// null when there is none. --unlimited goes straight to the frame-rate setting, so that a settings
// line read later overrides it. Stops at --help.
OptionsResult ParseHostOptions(int count, char** words, const char** xbePath);

// The options that win over the settings: --prompts, --software, --fullscreen and --resolution.
void ApplyOptionsAfterSettings();
