// The command line's options: one process-wide record, set by HostMain before anything else runs
// and read by the parts of the host they steer. A member at 0 (or null) means the option was not
// given unless its line says otherwise.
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

struct HostOptions {
  uint32_t trace;                          // --trace: trace lines (verbosity 3)
  uint32_t traceStates;                    // --trace-states
  uint32_t renderEvery;                    // --render-every: record draws every N-th frame (0 and 1: every frame)
  uint32_t noRender;                       // --no-render
  uint32_t debugFrame;                     // --debug-frame
  uint32_t dumpEvery;                      // --dump: every N-th frame as raw pixels
  uint32_t testRunSeconds;                 // --seconds: 0 runs until closed
  const char* presses[kOptionPressesMax];  // --press texts, for the press parser
  uint32_t pressCount;
  uint32_t vertexThreads;                      // --vertex-threads, the game thread included
  uint32_t testStallSeconds;                   // --test-stall: seconds after the first frame end
  uint32_t testGpuVs;                          // --test-gpu-vs: screen triangles rebuilt from placed vertices...
  uint32_t gpuPlacement;                       // ...with placement on the graphics card forced on
  uint32_t promptsGiven;                       // --prompts, applied after the settings
  int32_t prompts;                             // a ButtonPrompts
  uint32_t cpuPlacement;                       // --cpu-placement
  uint32_t memdumpTenths[kOptionMemdumpsMax];  // --memdump times, in tenths of seconds
  uint32_t memdumpCount;
  Set32Option set32[kOptionSet32Max];  // --set32
  uint32_t set32Count;
  uint32_t poke;  // --poke: a byte stored at every frame end
  uint32_t pokeAddress;
  uint32_t pokeValue;
  uint32_t findTenths;  // --find: its time, in tenths of seconds
  const char* findNames[kOptionFindNamesMax];
  uint32_t findNameCount;
  uint32_t layoutTest;             // --layout-test
  const char* dumpTexturesFolder;  // --dump-textures
  uint32_t testHd;                 // --test-hd
  uint32_t gotoScreen;             // --goto-screen: screen number after a number of seconds
  uint32_t gotoScreenNumber;
  uint32_t gotoScreenSeconds;
  uint32_t nullRaster;      // --null-raster
  uint32_t renderThreads;   // --render-threads
  uint32_t debugAtSeconds;  // --debug-at
  uint32_t profile;         // --profile
  uint32_t normalLoad;      // --normal-load: no fast path while the game loads
  uint32_t software;        // --software, applied after the settings
  uint32_t fullscreen;      // --fullscreen, applied after the settings
  uint32_t resolution;      // --resolution: render height, applied after the settings
  uint32_t testWide;        // --test-wide or --test-aspect
  float testAspect;         // --test-aspect's ratio; 0: 16:9
  uint32_t dumpFrames;      // --dump-frames: the frames --dump writes, first to last
  uint32_t dumpFramesFirst;
  uint32_t dumpFramesLast;
  uint32_t dumpFramesRelative;  // counted from an origin the frame end sets
  uint32_t testPlacement;       // --test-placement
  uint32_t traceCam;            // --trace-cam
  uint32_t testCamFloor;        // --test-cam-floor
  float testCamFloorValue;
  uint32_t traceWide;         // --trace-wide
  const char* traceFile;      // --trace-file: guest functions to trace
  const char* audioDump;      // --audio-dump
  const char* profileDir;     // --profile-dir
  const char* speechDump;     // --speech-dump
  const char* badTestAspect;  // a --test-aspect that was refused, to be logged
};

extern HostOptions gHostOptions;

enum OptionsResult : uint32_t { kOptionsRun = 0, kOptionsHelp = 1 };

// Reads words 1 to count - 1 in order into gHostOptions, which starts from its defaults (all 0).
// The last word that is no option (or an option without its argument) is the path of default.xbe,
// null when there is none. --unlimited goes straight to the frame-rate setting, so that a settings
// line read later overrides it. Stops at --help.
OptionsResult ParseHostOptions(int count, char** words, const char** xbePath);

// The options that win over the settings: --prompts, --software, --fullscreen and --resolution.
// --prompts alone comes first, before the host's pictures are loaded.
void ApplyPromptsOption();
void ApplyOptionsAfterSettings();
