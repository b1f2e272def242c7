// The lines of Kerbwick.ini turned into HostSettings: one row per known key, each with its rule.
#include "settings_text.h"
#include "string_routines.h"
#include "window_rules.h"

// ParseSettingsText walks the text line by line, cuts each line into a key and a value,
// lower-cases both into local buffers and hands the value to the function of the matching row in
// kSettingRows. That function writes into the HostSettings the caller passed; nothing here touches
// this global by name. A setting with no line keeps what it held, so the caller must fill the
// struct with starting values first. ParsedLineKey, LineHasParsedKey and SettingParsedAtStart lend
// the same view of a line to ReplaceSettingLine, so a change to how keys are cut also changes
// which lines a rewrite replaces.
constinit HostSettings gHostSettings = kSettingsStart;

// Blanks and signs are not skipped: " 5" and "-5" both give 0, so callers step over them first.
// The result is never negative.
int32_t SettingInteger(const char* text) {
  int32_t value = 0;
  for (; *text >= '0' && *text <= '9'; text++) {
    int32_t digit = *text - '0';
    // The test runs before the multiplication, so the signed value cannot overflow. 2147483647
    // still fits: 214748364 is not above (0x7FFFFFFF - 7) / 10. With a last digit of 8 that limit
    // is 214748363, and the value sticks at 0x7FFFFFFF however many digits follow.
    value = value > (0x7FFFFFFF - digit) / 10 ? 0x7FFFFFFF : value * 10 + digit;
  }
  return value;
}

// Text without leading digits gives 0, and an exponent is not understood: "1e3" gives 1.
float SettingReal(const char* text) {
  bool negative = *text == '-';
  if (negative) text++;
  // The digits make one integer over a power of ten, so that a short value is rounded only once.
  const uint64_t kDigitsFull = 100000000000000000ull;
  uint64_t digits = 0;
  int32_t exponent = 0;
  for (; *text >= '0' && *text <= '9'; text++) {
    // Below 10^17 one more digit keeps the number under 10^18, which 64 bits hold. Later whole
    // digits lose their value but still count as a power of ten.
    if (digits < kDigitsFull) {
      digits = digits * 10 + (uint64_t)(*text - '0');
    } else if (exponent < 40) {
      // The cap keeps absurdly long input from growing the exponent. It changes no result: 10^17
      // times 10^40 is already far past the limit of 3.0e38 applied below.
      exponent++;
    }
  }
  if (*text == '.') {
    for (text++; *text >= '0' && *text <= '9'; text++) {
      // Further decimals are read past without lowering the exponent, since their digits were not
      // added to the integer.
      if (digits >= kDigitsFull) continue;
      digits = digits * 10 + (uint64_t)(*text - '0');
      exponent--;
    }
  }
  double value = (double)digits;
  double scale = 1;
  // "1.25" arrives as digits 125 and exponent -2, and so becomes 125 / 100. Dividing by the power
  // of ten, rather than multiplying by 0.1 each time, avoids piling up rounding errors.
  for (int32_t i = exponent < 0 ? -exponent : exponent; i > 0; i--) scale *= 10;
  value = exponent < 0 ? value / scale : value * scale;
  // Stays under the largest float, so that the conversion below cannot go out of range.
  if (value > 3.0e38) value = 3.0e38;
  return (float)(negative ? -value : value);
}

// No lower bound is needed for what SettingInteger returns.
static int32_t AtMost(int32_t value, int32_t most) { return value > most ? most : value; }

static float Clamp(float value, float low, float high) { return value < low ? low : value > high ? high : value; }

static bool Is(const char* value, const char* word) { return StrCompare(value, word) == 0; }

static bool BeginsWith(const char* value, const char* word) { return StrCompareN(value, word, StrLength(word)) == 0; }

static bool Contains(const char* value, const char* word) { return StrFind(value, word) != nullptr; }

// A switch: on unless the value begins with '0'.
static int32_t Switch(const char* value) { return value[0] != '0'; }

// Compares the whole word, unlike Switch, which looks at the first character: "0.5" is on here and
// off there. An empty value is on in both.
static int32_t OnUnlessOffOrZero(const char* value) { return !(Is(value, "off") || Is(value, "0")); }

static void ParseResolution(HostSettings* s, const char* value) {
  int32_t height = SettingInteger(value);
  // The scale is relative to 480 lines: 1080 gives 2.25 and 240 gives 0.5. Anything lower, or a
  // word, which reads as 0, is stored as 0.
  s->renderScale = height >= 240 ? (float)height / 480.0f : 0.0f;
}

static void ParseFrameRateLimit(HostSettings* s, const char* value) {
  s->fpsLimitAuto = Is(value, "auto");
  int32_t limit = SettingInteger(value);
  // Values under 30 become 60, not 30. "auto" has no digits and so also leaves 60 here, beside its
  // flag. There is no upper bound.
  s->fpsLimit = limit < 30 ? 60 : (uint32_t)limit;
}

static void ParseAspect(HostSettings* s, const char* value) {
  if (Is(value, "auto")) {
    s->aspect = -1.0f;
    return;
  }
  // Set before the checks, so that every return below leaves 0 instead of an earlier line's ratio.
  // -1 is kept for "auto".
  s->aspect = 0.0f;
  const char* colon = StrFindChar(value, ':');
  if (colon == nullptr) return;
  int32_t width = SettingInteger(value);
  int32_t height = SettingInteger(colon + 1);
  // Keeps a zero height out of the division, and rejects a side without digits, as in "16:x".
  if (width == 0 || height == 0) return;
  float ratio = (float)width / (float)height;
  // "21:9" gives about 2.33, which is stored only when it exceeds the threshold; a narrower ratio
  // leaves 0.
  if (ratio > kAspectWideAbove) s->aspect = ratio;
}

ButtonPrompts ButtonPromptsFromName(const char* name) {
  return Is(name, "xbox")          ? kPromptsXbox
         : Is(name, "playstation") ? kPromptsPlayStation
         : Is(name, "original")    ? kPromptsOriginal
         : Is(name, "keyboard")    ? kPromptsKeyboard
         : Is(name, "nintendo")    ? kPromptsNintendo
                                   : kPromptsAuto;
}

// SettingInteger stops at a blank, so without this step the 128 in "255, 128, 0" would read as 0.
// The comma must not be null.
static const char* AfterCommaAndBlanks(const char* comma) {
  const char* at = comma + 1;
  while (*at == ' ' || *at == '\t') at++;
  return at;
}

static void ParseLightbar(HostSettings* s, const char* value) {
  const char* first = StrFindChar(value, ',');
  const char* second = first != nullptr ? StrFindChar(first + 1, ',') : nullptr;
  // With fewer than two commas the colour stays as it was; no component is written before both are
  // found.
  if (second == nullptr) return;
  // The value comes already trimmed, so only the later two numbers need their blanks skipped.
  // "300, 128, x" gives 255, 128, 0.
  s->lightbar[0] = AtMost(SettingInteger(value), 255);
  s->lightbar[1] = AtMost(SettingInteger(AfterCommaAndBlanks(first)), 255);
  s->lightbar[2] = AtMost(SettingInteger(AfterCommaAndBlanks(second)), 255);
}

static void ParseSpeakerAudio(HostSettings* s, const char* value) {
  uint32_t groups = 0;
  // Words are looked for anywhere in the value, so the separator between them does not matter, and
  // "all" overrides the rest.
  if (Contains(value, "all")) {
    groups = kSpeakerEverything;
  } else {
    // Either word selects the one dialogue group, which is assigned once even when both are
    // present. Adding the others is then the same as combining flags, as long as the constants are
    // separate bits.
    if (Contains(value, "voice") || Contains(value, "dialog")) groups = kSpeakerDialogue;
    if (Contains(value, "music")) groups += kSpeakerMusic;
    if (Contains(value, "effect")) groups += kSpeakerEffects;
  }
  // A value naming no known group still selects dialogue; this row cannot store an empty set.
  if (groups == 0) groups = kSpeakerDialogue;
  s->controllerSpeakerAudio = groups;
  s->controllerSpeakerEverything = groups == kSpeakerEverything;
}

static void ParseTextureFiltering(HostSettings* s, const char* value) {
  if (value[0] < '0' || value[0] > '9') {
    s->textureFiltering = 1;
    return;
  }
  int32_t n = SettingInteger(value);
  // Rounds down to a supported step: 12 gives 8, 3 gives 2, and 0 gives 1.
  s->textureFiltering = n > 15 ? 16 : n > 7 ? 8 : n > 3 ? 4 : n >= 2 ? 2 : 1;
}

static void ParseBrightness(HostSettings* s, const char* value) {
  bool negative = value[0] == '-';
  // The sign is stepped over because SettingInteger would stop at it. Negating afterwards cannot
  // overflow, as the number is at most 0x7FFFFFFF; "-7" ends as -2.
  int32_t n = SettingInteger(value[0] == '-' || value[0] == '+' ? value + 1 : value);
  if (negative) n = -n;
  s->brightness = n < -2 ? -2 : n > 2 ? 2 : n;
}

static void ParseColour(HostSettings* s, const char* value) {
  s->colour = Is(value, "vivid") ? kColourVivid : BeginsWith(value, "extra") ? kColourExtra : kColourNormal;
}

static void ParseTrafficWeight(HostSettings* s, const char* value) {
  float weight = Clamp(SettingReal(value), 0.5f, 20.0f);
  s->trafficWeight = weight;
  // Five units per 1.0, rounded to the nearest: 2.5 gives 13 and 20 gives 100. Weights under 1
  // count as 1 here, so the whole number is never below 5, while trafficWeight keeps the fraction.
  s->trafficWeightWhole = (int32_t)((weight < 1.0f ? 1.0f : weight) * 5.0f + 0.5f);
}

static void ParseNearClip(HostSettings* s, const char* value) {
  float clip = SettingReal(value);
  // Zero, a negative number or a word is kept as 0 instead of being raised to the minimum; 0.01
  // becomes 0.02.
  s->nearClip = clip <= 0.0f ? 0.0f : Clamp(clip, 0.02f, 1.0f);
}

// A screen size or distance outside its range leaves the value as it was.
static void TakeWithin(float* field, const char* value) {
  // A word reads as 0 and is therefore ignored too, as is 60, where the clamped settings would
  // take the nearest limit.
  float real = SettingReal(value);
  if (real >= 0.5f && real <= 50.0f) *field = real;
}

// The key must be written in lower case, because ParseSettingsText lower-cases the file's key and
// then compares exactly. A row with a null parse still matters: it keeps its key from being
// reported as unknown.
struct SettingRow {
  const char* key;
  // Null for keys that are known but read on demand with SettingsReadKey.
  void (*parse)(HostSettings* s, const char* value);
};

// In the order of the default text, then the keys that stand in no default line.
static constexpr SettingRow kSettingRows[] = {
    {"renderer",
     [](HostSettings* s, const char* v) {
       s->renderer = Is(v, "software") ? kRendererSoftware : kRendererGraphicsCard;
     }},
    {"resolution", ParseResolution},
    {"fullscreen", [](HostSettings* s, const char* v) { s->fullscreen = v[0] == '1'; }},
    {"vsync", [](HostSettings* s, const char* v) { s->vsync = Switch(v); }},
    {"show_fps", [](HostSettings* s, const char* v) { s->showFps = Switch(v); }},
    {"fps_limit", ParseFrameRateLimit},
    {"aspect", ParseAspect},
    {"volume", [](HostSettings* s, const char* v) { s->volume = (float)AtMost(SettingInteger(v), 100) / 100.0f; }},
    {"rumble", [](HostSettings* s, const char* v) { s->rumble = Switch(v); }},
    {"adaptive_triggers", [](HostSettings* s, const char* v) { s->adaptiveTriggers = AtMost(SettingInteger(v), 3); }},
    {"dualsense_lightbar", ParseLightbar},
    {"button_prompts", [](HostSettings* s, const char* v) { s->buttonPrompts = ButtonPromptsFromName(v); }},
    {"controllers",
     [](HostSettings* s, const char* v) {
       s->controllers = Is(v, "separate") ? kControllersSeparate
                        : Is(v, "shared") ? kControllersShared
                                          : kControllersAuto;
     }},
    {"hud", [](HostSettings* s, const char* v) { s->hudWide = !(Is(v, "centred") || Is(v, "centered")); }},
    {"save_folder", [](HostSettings* s, const char* v) { StrCopyBounded(s->saveFolder, v, sizeof(s->saveFolder)); }},
    {"logos",
     [](HostSettings* s, const char* v) {
       s->logos = Is(v, "original") ? kLogosOriginal
                  : Is(v, "skip")   ? kLogosSkip
                  : Is(v, "none")   ? kLogosNone
                                    : kLogosSkippable;
     }},
    {"controller_layout",
     [](HostSettings* s, const char* v) {
       s->controllerLayout = Is(v, "classic") ? kLayoutClassic : Is(v, "switch") ? kLayoutSwitch : kLayoutModern;
     }},
    {"difficulty_prompt", [](HostSettings* s, const char* v) { s->difficultyPrompt = OnUnlessOffOrZero(v); }},
    {"controller_speaker", [](HostSettings* s, const char* v) { s->controllerSpeaker = SettingInteger(v) != 0; }},
    {"controller_speaker_volume",
     [](HostSettings* s, const char* v) {
       // Goes up to twice full volume, unlike the main volume: 150 gives 1.5.
       s->controllerSpeakerVolume = (float)AtMost(SettingInteger(v), 200) / 100.0f;
     }},
    {"save_locations", [](HostSettings* s, const char* v) { s->saveLocations = SettingInteger(v) != 0; }},
    {"controller_speaker_audio", ParseSpeakerAudio},
    {"main_menu", [](HostSettings* s, const char* v) { s->mainMenuNew = !Is(v, "original"); }},
    {"hd_textures", [](HostSettings* s, const char* v) { s->hdTextures = Switch(v); }},
    {"soundtrack", [](HostSettings* s, const char* v) { s->soundtrackHurlsby = Contains(v, "hurlsby"); }},
    {"dualsense_lightbar_timer", [](HostSettings* s, const char* v) { s->lightbarTimer = Switch(v); }},
    {"hud_style",
     [](HostSettings* s, const char* v) { s->hudStyleModern = !(Contains(v, "classic") || Contains(v, "kerbwick")); }},
    {"hd_movies", [](HostSettings* s, const char* v) { s->hdMovies = Switch(v); }},
    {"texture_filtering", ParseTextureFiltering},
    {"antialiasing",
     [](HostSettings* s, const char* v) {
       s->antialiasing = Is(v, "fxaa")                             ? kAntialiasingFxaa
                         : BeginsWith(v, "super") || Is(v, "ssaa") ? kAntialiasingSupersample
                                                                   : kAntialiasingOff;
     }},
    {"sharpening", [](HostSettings* s, const char* v) { s->sharpening = AtMost(SettingInteger(v), 3); }},
    {"brightness", ParseBrightness},
    {"colour", ParseColour},
    {"vr",
     [](HostSettings* s, const char* v) {
       s->vr = Is(v, "look") ? kVrLook : Is(v, "screen") || Is(v, "on") || Is(v, "1") ? kVrScreen : kVrOff;
     }},
    {"vr_screen_size", [](HostSettings* s, const char* v) { TakeWithin(&s->vrScreenSize, v); }},
    {"vr_screen_distance", [](HostSettings* s, const char* v) { TakeWithin(&s->vrScreenDistance, v); }},
    {"vr_brightness", [](HostSettings* s, const char* v) { s->vrBrightness = AtMost(SettingInteger(v), 4); }},
    {"vr_supersample", [](HostSettings* s, const char* v) { s->vrSupersample = Clamp(SettingReal(v), 1.0f, 2.0f); }},
    {"vr_margin", [](HostSettings* s, const char* v) { s->vrMargin = Clamp(SettingReal(v), 1.0f, 1.5f); }},
    {"vr_ui_shift", [](HostSettings* s, const char* v) { s->vrUiShift = Clamp(SettingReal(v), -200.0f, 200.0f); }},
    {"driver_view_back",
     [](HostSettings* s, const char* v) { s->driverViewBack = Clamp(SettingReal(v), -5.0f, 5.0f); }},
    {"driver_view_up", [](HostSettings* s, const char* v) { s->driverViewUp = Clamp(SettingReal(v), -5.0f, 5.0f); }},
    {"driver_view_side",
     [](HostSettings* s, const char* v) { s->driverViewSide = Clamp(SettingReal(v), -5.0f, 5.0f); }},
    {"traffic_weight", ParseTrafficWeight},
    {"mouse_look", [](HostSettings* s, const char* v) { s->mouseLook = OnUnlessOffOrZero(v); }},
    {"mouse_look_speed",
     [](HostSettings* s, const char* v) { s->mouseLookSpeed = Clamp(SettingReal(v), 0.1f, 10.0f); }},
    {"profiles", [](HostSettings* s, const char* v) { s->profiles = OnUnlessOffOrZero(v); }},
    {"near_clip", ParseNearClip},
    {"stick_look", [](HostSettings* s, const char* v) { s->stickLook = OnUnlessOffOrZero(v); }},
    {"driver_view", [](HostSettings* s, const char* v) { s->driverViewAuto = !Is(v, "fixed"); }},
    {"bumper_view", [](HostSettings* s, const char* v) { s->bumperViewBonnet = !Is(v, "original"); }},
    {"windscreen_tint", [](HostSettings* s, const char* v) { s->windscreenTint = Clamp(SettingReal(v), 0.05f, 1.0f); }},
    {"draw_distance", [](HostSettings* s, const char* v) { s->drawDistance = Clamp(SettingReal(v), 1.0f, 3.0f); }},
    {"vr_menus", [](HostSettings* s, const char* v) { s->vrMenusFollow = !Is(v, "fixed"); }},
    {"welcome_message", [](HostSettings* s, const char* v) { s->welcomeMessage = !Is(v, "0"); }},
    {"fog", [](HostSettings* s, const char* v) { s->fog = !Is(v, "0"); }},
    {"vr_gpu_share", [](HostSettings* s, const char* v) { s->vrGpuShare = SettingInteger(v) != 0; }},
    {"update_repo", nullptr},
    {"hd_make", nullptr},
    {"hd_when", nullptr},
    // The ticked cheats are taken by the cheats list when the player's profiles are read.
    {"cheats", nullptr},
    {"driving_controls",  // the older name of controller_layout
     [](HostSettings* s, const char* v) { s->controllerLayout = Is(v, "original") ? kLayoutClassic : kLayoutModern; }},
    {"color", ParseColour},
    {"setup_done", nullptr},
    {"icon", nullptr},
    {"changelog_seen", nullptr},
};

// Lines are split at LF, so a file with CRLF leaves a CR at the end of each line, which has to be
// trimmed as a blank is.
static bool IsBlankOrReturn(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Copies text[start, end) without surrounding blanks, tabs and CRs, lower-cased and cut to fit.
static void TrimmedLower(const char* start, const char* end, char* out, uint32_t size) {
  while (start < end && IsBlankOrReturn(*start)) start++;
  while (end > start && IsBlankOrReturn(end[-1])) end--;
  uint32_t length = (uint32_t)(end - start);
  // Leaves room for the terminator; size must be at least 1.
  if (length > size - 1) length = size - 1;
  for (uint32_t i = 0; i < length; i++) out[i] = CharToLower(start[i]);
  out[length] = 0;
}

// The part of the line before its note, and the '=' in it (end when there is none).
static const char* NoteStart(const char* line, const char* end) {
  while (line < end && *line != ';') line++;
  // There is no quoting, so a ';' inside a value ends it.
  return line;
}

static const char* EqualsSign(const char* line, const char* end) {
  while (line < end && *line != '=') line++;
  return line;
}

uint32_t ParsedLineKey(const char* line, const char* end, const char** key) {
  const char* note = NoteStart(line, end);
  // Searching only up to the note keeps a commented-out line such as "; vsync = 1" from having a
  // key.
  const char* equals = EqualsSign(line, note);
  if (equals == note) return 0;
  while (line < equals && IsBlankOrReturn(*line)) line++;
  while (equals > line && IsBlankOrReturn(equals[-1])) equals--;
  *key = line;
  // The key points into the line and is not terminated, so callers need the length. A line such as
  // "= 5" gives 0 as well.
  return (uint32_t)(equals - line);
}

static bool SameKey(const char* key, uint32_t length, const char* wanted) {
  // The length test is what stops "hud" from matching "hud_style", whose first three characters
  // agree.
  return StrCompareNoCaseN(key, wanted, length) == 0 && StrLength(wanted) == length;
}

bool LineHasParsedKey(const char* line, const char* end, const char* key) {
  const char* found = nullptr;
  uint32_t length = ParsedLineKey(line, end, &found);
  // When the line has no '=', found is still null, so the length must be tested first.
  return length != 0 && SameKey(found, length, key);
}

// KeptLine merges repeated lines only for keys accepted here, keeping the last value. Keys with a
// null parse must give false, since FindSettingValue takes their first line instead.
bool SettingParsedAtStart(const char* key, uint32_t length) {
  for (const SettingRow& row : kSettingRows) {
    if (SameKey(key, length, row.key)) return row.parse != nullptr;
  }
  return false;
}

void ParseSettingsText(const char* text, HostSettings* settings, UnknownSettingHandler unknown, void* context) {
  for (const char* line = text; *line != 0;) {
    const char* lineEnd = StrFindChar(line, '\n');
    const char* next = lineEnd != nullptr ? lineEnd + 1 : line + StrLength(line);
    // A last line without LF ends at the terminator; next then points there too and the loop
    // stops.
    if (lineEnd == nullptr) lineEnd = next;
    const char* keyStart = nullptr;
    uint32_t keyLength = ParsedLineKey(line, lineEnd, &keyStart);
    if (keyLength != 0) {
      char key[64];
      char value[kSaveFolderMaxChars + 1];
      const char* note = NoteStart(line, lineEnd);
      TrimmedLower(keyStart, keyStart + keyLength, key, sizeof(key));
      // A nonzero key length proves that there is an '=' before the note, so the step past it
      // cannot go beyond note. Only the first '=' splits: "a = b=c" has the value "b=c". An empty
      // value reaches the row's function as "".
      TrimmedLower(EqualsSign(line, note) + 1, note, value, sizeof(value));
      const SettingRow* found = nullptr;
      for (const SettingRow& row : kSettingRows) {
        if (StrCompare(row.key, key) == 0) {
          found = &row;
          break;
        }
      }
      if (found == nullptr) {
        // key is a local buffer, cut to 63 characters, and is gone after this pass of the loop; a
        // handler that keeps the name must copy it.
        if (unknown != nullptr) unknown(key, context);
      } else if (found->parse != nullptr) {
        // Lines are applied in file order, so a later valid line overrides an earlier one, also
        // across two names for one field, such as color and colour. KeptLine relies on this when
        // it keeps the last line.
        found->parse(settings, value);
      }
    }
    line = next;
  }
}
