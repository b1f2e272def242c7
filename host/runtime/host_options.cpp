#include "host_options.h"

#include "settings.h"
#include "settings_text.h"
#include "string_routines.h"

uint32_t gOptionTrace;
uint32_t gOptionTraceStates;
uint32_t gOptionRenderEvery;
uint32_t gOptionNoRender;
uint32_t gOptionDebugFrame;
uint32_t gOptionDumpEvery;
uint32_t gOptionTestRunSeconds;
const char* gOptionPresses[kOptionPressesMax];
uint32_t gOptionPressCount;
uint32_t gOptionVertexThreads;
uint32_t gOptionTestStallFrame;
uint32_t gOptionTestGpuVs;
uint32_t gOptionGpuPlacement;
uint32_t gOptionPromptsGiven;
int32_t gOptionPrompts;
uint32_t gOptionCpuPlacement;
uint32_t gOptionMemdumpTenths[kOptionMemdumpsMax];
uint32_t gOptionMemdumpCount;
Set32Option gOptionSet32[kOptionSet32Max];
uint32_t gOptionSet32Count;
uint32_t gOptionPoke;
uint32_t gOptionPokeAddress;
uint32_t gOptionPokeValue;
uint32_t gOptionFindTenths;
const char* gOptionFindNames[kOptionFindNamesMax];
uint32_t gOptionFindNameCount;
uint32_t gOptionLayoutTest;
const char* gOptionDumpTexturesFolder;
uint32_t gOptionTestHd;
uint32_t gOptionGotoScreen;
uint32_t gOptionGotoScreenNumber;
uint32_t gOptionGotoScreenSeconds;
uint32_t gOptionNullRaster;
uint32_t gOptionRenderThreads;
uint32_t gOptionDebugAtSeconds;
uint32_t gOptionProfile;
uint32_t gOptionNormalLoad;
uint32_t gOptionSoftware;
uint32_t gOptionFullscreen;
uint32_t gOptionResolution;
uint32_t gOptionTestWide;
float gOptionTestAspect;
uint32_t gOptionDumpFrames;
uint32_t gOptionDumpFramesFirst;
uint32_t gOptionDumpFramesLast;
uint32_t gOptionDumpFramesRelative;
uint32_t gOptionTestPlacement;
uint32_t gOptionTraceCam;
uint32_t gOptionTestCamFloor;
float gOptionTestCamFloorValue;
uint32_t gOptionTraceWide;
const char* gOptionTraceFile;
const char* gOptionAudioDump;
const char* gOptionProfileDir;
const char* gOptionSpeechDump;
const char* gOptionBadTestAspect;

static void ClearOptions() {
  uint32_t* const switches[] = {
      &gOptionTrace,
      &gOptionTraceStates,
      &gOptionRenderEvery,
      &gOptionNoRender,
      &gOptionDebugFrame,
      &gOptionDumpEvery,
      &gOptionTestRunSeconds,
      &gOptionPressCount,
      &gOptionVertexThreads,
      &gOptionTestStallFrame,
      &gOptionTestGpuVs,
      &gOptionGpuPlacement,
      &gOptionPromptsGiven,
      &gOptionCpuPlacement,
      &gOptionMemdumpCount,
      &gOptionSet32Count,
      &gOptionPoke,
      &gOptionPokeAddress,
      &gOptionPokeValue,
      &gOptionFindTenths,
      &gOptionFindNameCount,
      &gOptionLayoutTest,
      &gOptionTestHd,
      &gOptionGotoScreen,
      &gOptionGotoScreenNumber,
      &gOptionGotoScreenSeconds,
      &gOptionNullRaster,
      &gOptionRenderThreads,
      &gOptionDebugAtSeconds,
      &gOptionProfile,
      &gOptionNormalLoad,
      &gOptionSoftware,
      &gOptionFullscreen,
      &gOptionResolution,
      &gOptionTestWide,
      &gOptionDumpFrames,
      &gOptionDumpFramesFirst,
      &gOptionDumpFramesLast,
      &gOptionDumpFramesRelative,
      &gOptionTestPlacement,
      &gOptionTraceCam,
      &gOptionTestCamFloor,
      &gOptionTraceWide,
  };
  for (uint32_t* value : switches) *value = 0;
  const char** const texts[] = {&gOptionDumpTexturesFolder,
                                &gOptionTraceFile,
                                &gOptionAudioDump,
                                &gOptionProfileDir,
                                &gOptionSpeechDump,
                                &gOptionBadTestAspect};
  for (const char** text : texts) *text = nullptr;
  gOptionPrompts = 0;
  gOptionTestAspect = 0.0f;
  gOptionTestCamFloorValue = 0.0f;
}

static uint32_t Number(const char* text) { return (uint32_t)SettingInteger(text); }

static uint32_t HexNumber(const char* text) {
  uint32_t value = 0;
  for (;; text++) {
    char c = CharToLower(*text);
    uint32_t digit = c >= '0' && c <= '9' ? (uint32_t)(c - '0') : c >= 'a' && c <= 'f' ? (uint32_t)(c - 'a' + 10) : 16;
    if (digit == 16) return value;
    value = value * 16 + digit;
  }
}

// Seconds with at most one decimal ("12" or "12.5"), counted in tenths.
static uint32_t Tenths(const char* text) {
  uint32_t tenths = Number(text) * 10;
  const char* at = text;
  while (*at >= '0' && *at <= '9') at++;
  if (at[0] == '.' && at[1] >= '0' && at[1] <= '9') tenths += (uint32_t)(at[1] - '0');
  return tenths;
}

static void Set(uint32_t* option) { *option = 1; }

static void TakePrompts(const char* name) {
  char lower[32];
  uint32_t i = 0;
  for (; name[i] != 0 && i < sizeof(lower) - 1; i++) lower[i] = CharToLower(name[i]);
  lower[i] = 0;
  gOptionPromptsGiven = 1;
  gOptionPrompts = ButtonPromptsFromName(lower);
}

static void TakeSet32(const char* text) {
  if (gOptionSet32Count == kOptionSet32Max) return;
  Set32Option* entry = &gOptionSet32[gOptionSet32Count++];
  MemFill(entry, 0, sizeof(*entry));
  entry->address = HexNumber(text);
  const char* colon = StrFindChar(text, ':');
  if (colon != nullptr) entry->value = Number(colon + 1);
  const char* at = StrFindChar(text, '@');
  if (at == nullptr) return;
  at++;
  if (*at == 'r') {
    entry->relative = 1;
    at++;
  }
  entry->tenths = Tenths(at);
}

static void TakePoke(const char* text) {
  gOptionPoke = 1;
  gOptionPokeAddress = HexNumber(text);
  const char* colon = StrFindChar(text, ':');
  gOptionPokeValue = colon != nullptr ? Number(colon + 1) & 0xFF : 0;
}

static void TakeFind(const char* time, const char* name) {
  gOptionFindTenths = Number(time) * 10;
  if (gOptionFindNameCount < kOptionFindNamesMax) gOptionFindNames[gOptionFindNameCount++] = name;
}

static void TakeGotoScreen(const char* text) {
  gOptionGotoScreen = 1;
  gOptionGotoScreenNumber = Number(text);
  const char* at = StrFindChar(text, '@');
  // The at sign is followed by one character of the caller's choosing, then the seconds.
  gOptionGotoScreenSeconds = at != nullptr && at[1] != 0 ? Number(at + 2) : 0;
}

static void TakeTestAspect(const char* text) {
  const char* colon = StrFindChar(text, ':');
  uint32_t width = Number(text);
  uint32_t height = colon != nullptr ? Number(colon + 1) : 0;
  float ratio = height != 0 ? (float)width / (float)height : 0.0f;
  if (ratio <= 1.34f) {
    gOptionBadTestAspect = text;
    return;
  }
  gOptionTestWide = 1;
  gOptionTestAspect = ratio;
}

static void TakeDumpFrames(const char* text) {
  gOptionDumpFrames = 1;
  gOptionDumpFramesRelative = text[0] == 'r';
  if (gOptionDumpFramesRelative) text++;
  gOptionDumpFramesFirst = Number(text);
  const char* dash = StrFindChar(text, '-');
  gOptionDumpFramesLast = dash != nullptr ? Number(dash + 1) : gOptionDumpFramesFirst + 99999;
}

struct OptionRow {
  const char* name;
  uint32_t arguments;
  void (*take)(const char* const* arguments);
};

typedef const char* const* Args;

static constexpr OptionRow kOptionRows[] = {
    {"--trace", 0, [](Args) { Set(&gOptionTrace); }},
    {"--trace-states", 0, [](Args) { Set(&gOptionTraceStates); }},
    {"--render-every", 1, [](Args a) { gOptionRenderEvery = Number(a[0]) == 0 ? 1 : Number(a[0]); }},
    {"--unlimited",
     0,
     [](Args) {
       gHostSettings.fpsLimit = 0;
       gHostSettings.fpsLimitAuto = 0;
     }},
    {"--no-render", 0, [](Args) { Set(&gOptionNoRender); }},
    {"--debug-frame", 1, [](Args a) { gOptionDebugFrame = Number(a[0]); }},
    {"--dump", 1, [](Args a) { gOptionDumpEvery = Number(a[0]); }},
    {"--seconds", 1, [](Args a) { gOptionTestRunSeconds = Number(a[0]); }},
    {"--press",
     1,
     [](Args a) {
       if (gOptionPressCount < kOptionPressesMax) gOptionPresses[gOptionPressCount++] = a[0];
     }},
    {"--vertex-threads", 1, [](Args a) { gOptionVertexThreads = Number(a[0]); }},
    {"--test-stall", 1, [](Args a) { gOptionTestStallFrame = Number(a[0]); }},
    {"--test-gpu-vs",
     0,
     [](Args) {
       Set(&gOptionTestGpuVs);
       Set(&gOptionGpuPlacement);
     }},
    {"--prompts", 1, [](Args a) { TakePrompts(a[0]); }},
    {"--cpu-placement", 0, [](Args) { Set(&gOptionCpuPlacement); }},
    {"--memdump",
     1,
     [](Args a) {
       if (gOptionMemdumpCount < kOptionMemdumpsMax) gOptionMemdumpTenths[gOptionMemdumpCount++] = Tenths(a[0]);
     }},
    {"--set32", 1, [](Args a) { TakeSet32(a[0]); }},
    {"--poke", 1, [](Args a) { TakePoke(a[0]); }},
    {"--find", 2, [](Args a) { TakeFind(a[0], a[1]); }},
    {"--layout-test", 0, [](Args) { Set(&gOptionLayoutTest); }},
    {"--dump-textures", 1, [](Args a) { gOptionDumpTexturesFolder = a[0]; }},
    {"--test-hd", 0, [](Args) { Set(&gOptionTestHd); }},
    {"--goto-screen", 1, [](Args a) { TakeGotoScreen(a[0]); }},
    {"--null-raster", 0, [](Args) { Set(&gOptionNullRaster); }},
    {"--render-threads", 1, [](Args a) { gOptionRenderThreads = Number(a[0]); }},
    {"--debug-at", 1, [](Args a) { gOptionDebugAtSeconds = Number(a[0]); }},
    {"--profile", 0, [](Args) { Set(&gOptionProfile); }},
    {"--normal-load", 0, [](Args) { Set(&gOptionNormalLoad); }},
    {"--software", 0, [](Args) { Set(&gOptionSoftware); }},
    {"--fullscreen", 0, [](Args) { Set(&gOptionFullscreen); }},
    {"--resolution", 1, [](Args a) { gOptionResolution = Number(a[0]); }},
    {"--test-wide", 0, [](Args) { Set(&gOptionTestWide); }},
    {"--test-aspect", 1, [](Args a) { TakeTestAspect(a[0]); }},
    {"--dump-frames", 1, [](Args a) { TakeDumpFrames(a[0]); }},
    {"--test-placement", 0, [](Args) { Set(&gOptionTestPlacement); }},
    {"--trace-cam", 0, [](Args) { Set(&gOptionTraceCam); }},
    {"--test-cam-floor",
     1,
     [](Args a) {
       gOptionTestCamFloor = 1;
       gOptionTestCamFloorValue = SettingReal(a[0]);
     }},
    {"--trace-wide", 0, [](Args) { Set(&gOptionTraceWide); }},
    {"--trace-file", 1, [](Args a) { gOptionTraceFile = a[0]; }},
    {"--audio-dump", 1, [](Args a) { gOptionAudioDump = a[0]; }},
    {"--profile-dir", 1, [](Args a) { gOptionProfileDir = a[0]; }},
    {"--speech-dump", 1, [](Args a) { gOptionSpeechDump = a[0]; }},
    {"--console", 0, [](Args) {}},  // the process entry has opened the console already
};

OptionsResult ParseHostOptions(int count, char** words, const char** xbePath) {
  ClearOptions();
  *xbePath = nullptr;
  for (int i = 1; i < count; i++) {
    const char* word = words[i];
    if (StrCompare(word, "--help") == 0 || StrCompare(word, "-h") == 0) return kOptionsHelp;
    const OptionRow* option = nullptr;
    for (const OptionRow& row : kOptionRows) {
      if (StrCompare(row.name, word) == 0) {
        option = &row;
        break;
      }
    }
    if (option == nullptr || i + (int)option->arguments >= count) {
      *xbePath = word;
      continue;
    }
    option->take(words + i + 1);
    i += (int)option->arguments;
  }
  return kOptionsRun;
}

void ApplyOptionsAfterSettings() {
  if (gOptionPromptsGiven) gHostSettings.buttonPrompts = (ButtonPrompts)gOptionPrompts;
  if (gOptionSoftware) gHostSettings.renderer = kRendererSoftware;
  if (gOptionFullscreen) gHostSettings.fullscreen = 1;
  if (gOptionResolution > 239) gHostSettings.renderScale = (float)gOptionResolution / 480.0f;
}
