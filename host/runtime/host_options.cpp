/*
 * Turns the command line into the process-wide gHostOptions record. ParseHostOptions clears the
 * record, looks words up in kOptionRows and lets the matching row's function store its arguments,
 * with the Take helpers parsing the compound texts. Text arguments are kept as pointers into the
 * given words, so those must outlive the record's readers. The Apply functions then copy chosen
 * options over gHostSettings, so they have to run after the parse and after whatever they are to
 * override.
 */
#include "host_options.h"

#include "settings.h"
#include "settings_text.h"
#include "string_routines.h"
#include "window_rules.h"

constinit HostOptions gHostOptions = {};

static uint32_t Number(const char* text) { return (uint32_t)SettingInteger(text); }

// Reads hex digits without a prefix and stops at the first other character, NUL included, so
// "1F:7" gives 31 and the caller finds the rest by its colon. Text with no leading digit gives 0;
// beyond eight digits only the last eight count.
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
  // Further decimals are dropped, not rounded: "12.57" gives 125 just as "12.5" does.
  if (at[0] == '.' && at[1] >= '0' && at[1] <= '9') tenths += (uint32_t)(at[1] - '0');
  return tenths;
}

static void Set(uint32_t* option) { *option = 1; }

static void TakePrompts(HostOptions* o, const char* name) {
  char lower[32];
  uint32_t i = 0;
  // Lowercased into a local copy because the command line's own text is left unchanged; a name is
  // cut at 31 characters to leave room for the NUL.
  for (; name[i] != 0 && i < sizeof(lower) - 1; i++) lower[i] = CharToLower(name[i]);
  lower[i] = 0;
  o->promptsGiven = 1;
  o->prompts = ButtonPromptsFromName(lower);
}

static void TakeSet32(HostOptions* o, const char* text) {
  if (o->set32Count == kOptionSet32Max) return;
  Set32Option* entry = &o->set32[o->set32Count++];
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

static void TakePoke(HostOptions* o, const char* text) {
  o->poke = 1;
  o->pokeAddress = HexNumber(text);
  const char* colon = StrFindChar(text, ':');
  // Only the low byte is kept, so 300 becomes 44.
  o->pokeValue = colon != nullptr ? Number(colon + 1) & 0xFF : 0;
}

static void TakeFind(HostOptions* o, const char* time, const char* name) {
  // Whole seconds only. All names share one time, so each further --find replaces it, even when
  // the name list is full and its name is dropped.
  o->findTenths = Number(time) * 10;
  if (o->findNameCount < kOptionFindNamesMax) o->findNames[o->findNameCount++] = name;
}

static void TakeGotoScreen(HostOptions* o, const char* text) {
  o->gotoScreen = 1;
  o->gotoScreenNumber = Number(text);
  const char* at = StrFindChar(text, '@');
  // The at sign is followed by one character of the caller's choosing, then the seconds.
  o->gotoScreenSeconds = at != nullptr && at[1] != 0 ? Number(at + 2) : 0;
}

static void TakeTestAspect(HostOptions* o, const char* text) {
  const char* colon = StrFindChar(text, ':');
  uint32_t width = Number(text);
  uint32_t height = colon != nullptr ? Number(colon + 1) : 0;
  // A missing or zero height gives ratio 0 instead of a division by zero. "21:9" gives about 2.33.
  float ratio = height != 0 ? (float)width / (float)height : 0.0f;
  if (ratio <= kAspectWideAbove) {
    // A refused text leaves testWide and testAspect as they were, so an earlier valid option still
    // holds.
    o->badTestAspect = text;
    return;
  }
  o->testWide = 1;
  o->testAspect = ratio;
}

// Takes "first-last" with an optional leading 'r'. "r100-200" gives the relative frames 100 to
// 200, while a plain "100" has no end and runs to 100099.
static void TakeDumpFrames(HostOptions* o, const char* text) {
  o->dumpFrames = 1;
  o->dumpFramesRelative = text[0] == 'r';
  if (o->dumpFramesRelative) text++;
  o->dumpFramesFirst = Number(text);
  const char* dash = StrFindChar(text, '-');
  o->dumpFramesLast = dash != nullptr ? Number(dash + 1) : o->dumpFramesFirst + 99999;
}

typedef const char* const* Args;

// One option: its exact name, the number of words that follow it, and the function that stores
// them. The parser checks that those words exist before calling take, so take may read that many
// entries and no more.
struct OptionRow {
  const char* name;
  uint32_t arguments;
  void (*take)(HostOptions* o, Args arguments);
};

static constexpr OptionRow kOptionRows[] = {
    {"--trace", 0, [](HostOptions* o, Args) { Set(&o->trace); }},
    {"--trace-states", 0, [](HostOptions* o, Args) { Set(&o->traceStates); }},
    {"--render-every", 1, [](HostOptions* o, Args a) { o->renderEvery = Number(a[0]) == 0 ? 1 : Number(a[0]); }},
    {"--unlimited",
     0,
     [](HostOptions*, Args) {
       gHostSettings.fpsLimit = 0;
       gHostSettings.fpsLimitAuto = 0;
     }},
    {"--no-render", 0, [](HostOptions* o, Args) { Set(&o->noRender); }},
    {"--debug-frame", 1, [](HostOptions* o, Args a) { o->debugFrame = Number(a[0]); }},
    {"--dump", 1, [](HostOptions* o, Args a) { o->dumpEvery = Number(a[0]); }},
    {"--seconds", 1, [](HostOptions* o, Args a) { o->testRunSeconds = Number(a[0]); }},
    {"--press",
     1,
     [](HostOptions* o, Args a) {
       // Presses beyond the table's size are dropped without a message.
       if (o->pressCount < kOptionPressesMax) o->presses[o->pressCount++] = a[0];
     }},
    {"--vertex-threads", 1, [](HostOptions* o, Args a) { o->vertexThreads = Number(a[0]); }},
    {"--test-stall", 1, [](HostOptions* o, Args a) { o->testStallSeconds = Number(a[0]); }},
    {"--test-gpu-vs",
     0,
     [](HostOptions* o, Args) {
       // This test also needs placement on the graphics card, so the one option sets both members.
       Set(&o->testGpuVs);
       Set(&o->gpuPlacement);
     }},
    {"--prompts", 1, [](HostOptions* o, Args a) { TakePrompts(o, a[0]); }},
    {"--cpu-placement", 0, [](HostOptions* o, Args) { Set(&o->cpuPlacement); }},
    {"--memdump",
     1,
     [](HostOptions* o, Args a) {
       if (o->memdumpCount < kOptionMemdumpsMax) o->memdumpTenths[o->memdumpCount++] = Tenths(a[0]);
     }},
    {"--set32", 1, [](HostOptions* o, Args a) { TakeSet32(o, a[0]); }},
    {"--poke", 1, [](HostOptions* o, Args a) { TakePoke(o, a[0]); }},
    {"--find", 2, [](HostOptions* o, Args a) { TakeFind(o, a[0], a[1]); }},
    {"--layout-test", 0, [](HostOptions* o, Args) { Set(&o->layoutTest); }},
    {"--dump-textures", 1, [](HostOptions* o, Args a) { o->dumpTexturesFolder = a[0]; }},
    {"--test-hd", 0, [](HostOptions* o, Args) { Set(&o->testHd); }},
    {"--goto-screen", 1, [](HostOptions* o, Args a) { TakeGotoScreen(o, a[0]); }},
    {"--null-raster", 0, [](HostOptions* o, Args) { Set(&o->nullRaster); }},
    {"--render-threads", 1, [](HostOptions* o, Args a) { o->renderThreads = Number(a[0]); }},
    {"--debug-at", 1, [](HostOptions* o, Args a) { o->debugAtSeconds = Number(a[0]); }},
    {"--profile", 0, [](HostOptions* o, Args) { Set(&o->profile); }},
    {"--normal-load", 0, [](HostOptions* o, Args) { Set(&o->normalLoad); }},
    {"--software", 0, [](HostOptions* o, Args) { Set(&o->software); }},
    {"--fullscreen", 0, [](HostOptions* o, Args) { Set(&o->fullscreen); }},
    {"--resolution", 1, [](HostOptions* o, Args a) { o->resolution = Number(a[0]); }},
    {"--test-wide", 0, [](HostOptions* o, Args) { Set(&o->testWide); }},
    {"--test-aspect", 1, [](HostOptions* o, Args a) { TakeTestAspect(o, a[0]); }},
    {"--dump-frames", 1, [](HostOptions* o, Args a) { TakeDumpFrames(o, a[0]); }},
    {"--test-placement", 0, [](HostOptions* o, Args) { Set(&o->testPlacement); }},
    {"--trace-cam", 0, [](HostOptions* o, Args) { Set(&o->traceCam); }},
    {"--test-cam-floor",
     1,
     [](HostOptions* o, Args a) {
       o->testCamFloor = 1;
       o->testCamFloorValue = SettingReal(a[0]);
     }},
    {"--trace-wide", 0, [](HostOptions* o, Args) { Set(&o->traceWide); }},
    {"--trace-file", 1, [](HostOptions* o, Args a) { o->traceFile = a[0]; }},
    {"--audio-dump", 1, [](HostOptions* o, Args a) { o->audioDump = a[0]; }},
    {"--profile-dir", 1, [](HostOptions* o, Args a) { o->profileDir = a[0]; }},
    {"--speech-dump", 1, [](HostOptions* o, Args a) { o->speechDump = a[0]; }},
    {"--console", 0, [](HostOptions*, Args) {}},  // the process entry has opened the console already
};

OptionsResult ParseHostOptions(int count, char** words, const char** xbePath) {
  gHostOptions = {};  // no option has a default other than 0
  *xbePath = nullptr;
  // Word 0 is the program itself.
  for (int i = 1; i < count; i++) {
    const char* word = words[i];
    // Options before the help word have already been stored by now; those after it are not looked
    // at.
    if (StrCompare(word, "--help") == 0 || StrCompare(word, "-h") == 0) return kOptionsHelp;
    const OptionRow* option = nullptr;
    for (const OptionRow& row : kOptionRows) {
      if (StrCompare(row.name, word) == 0) {
        option = &row;
        break;
      }
    }
    // With a count of 4, "--dump" as word 3 lacks its argument (3 + 1 >= 4) and is taken for the
    // path. The loop goes on, so a later such word replaces it.
    if (option == nullptr || i + (int)option->arguments >= count) {
      *xbePath = word;
      continue;
    }
    // The argument words are passed on unexamined: in "--dump --trace" the second word is the
    // argument and does not turn tracing on.
    option->take(&gHostOptions, words + i + 1);
    i += (int)option->arguments;
  }
  return kOptionsRun;
}

void ApplyPromptsOption() {
  if (gHostOptions.promptsGiven) gHostSettings.buttonPrompts = (ButtonPrompts)gHostOptions.prompts;
}

void ApplyOptionsAfterSettings() {
  // Prompts are applied again here because settings read since the first call may have replaced
  // them; repeating it does no harm.
  ApplyPromptsOption();
  if (gHostOptions.software) gHostSettings.renderer = kRendererSoftware;
  if (gHostOptions.fullscreen) gHostSettings.fullscreen = 1;
  // The scale is relative to 480 lines: 720 gives 1.5 and 240, the lowest accepted, gives 0.5.
  // Anything lower, the 0 of an absent option included, leaves the setting alone.
  if (gHostOptions.resolution > 239) gHostSettings.renderScale = (float)gHostOptions.resolution / 480.0f;
}
