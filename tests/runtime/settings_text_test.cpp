// Kerbwick.ini as text: the default text's shape, the upgrade steps on small fixtures, the parse
// rules as one table of cases, and reading or replacing one key.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/settings.h"
#include "runtime/settings_text.h"

// The 60 keys of the file, in the order the default text gives them.
static const char* const kKeysInOrder[] = {
    "renderer",
    "resolution",
    "fullscreen",
    "vsync",
    "show_fps",
    "fps_limit",
    "aspect",
    "volume",
    "rumble",
    "adaptive_triggers",
    "dualsense_lightbar",
    "button_prompts",
    "controllers",
    "hud",
    "save_folder",
    "logos",
    "controller_layout",
    "difficulty_prompt",
    "controller_speaker",
    "controller_speaker_volume",
    "save_locations",
    "controller_speaker_audio",
    "main_menu",
    "hd_textures",
    "soundtrack",
    "dualsense_lightbar_timer",
    "hud_style",
    "hd_movies",
    "texture_filtering",
    "antialiasing",
    "sharpening",
    "brightness",
    "colour",
    "vr",
    "vr_screen_size",
    "vr_screen_distance",
    "vr_brightness",
    "vr_supersample",
    "vr_margin",
    "vr_ui_shift",
    "driver_view_back",
    "driver_view_up",
    "driver_view_side",
    "traffic_weight",
    "mouse_look",
    "mouse_look_speed",
    "profiles",
    "near_clip",
    "stick_look",
    "driver_view",
    "bumper_view",
    "windscreen_tint",
    "draw_distance",
    "vr_menus",
    "welcome_message",
    "fog",
    "vr_gpu_share",
    "update_repo",
    "hd_make",
    "hd_when",
};

// The length is passed explicitly, so the copy does not stop at a NUL inside the default text and
// does not rely on one after it.
static std::string Default() { return std::string(kDefaultSettingsText, DefaultSettingsTextLength()); }

// Splits at CRLF pairs and leaves the pairs out. A blank line comes back as an empty string, while
// a CRLF at the very end adds no extra line: "a\r\n\r\nb\r\n" gives "a", "" and "b".
static std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    // A last line without its CRLF still counts as a line. The step of two below then puts start
    // past the end of the text, which ends the loop.
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The text between the first occurrence of from and the end of the line that holds to.
static std::string Piece(const std::string& text, const std::string& from, const std::string& to) {
  // Both strings must occur in the text, and the line that holds to must end in CRLF, because the
  // results of find are used as they come.
  size_t start = text.find(from);
  // The search for to begins at from, so an earlier line with the same words is passed over.
  size_t line = text.find(to, start);
  // The + 2 takes in the line's own CRLF, so a piece can be swapped for other whole lines without
  // joining its neighbours.
  return text.substr(start, text.find("\r\n", line) + 2 - start);
}

// Changes the first occurrence of old and no later one. If old is missing, the test is marked
// failed and the text comes back unchanged, so a fixture that has drifted from the default text
// shows up here, with the words it looked for.
static std::string Replaced(std::string text, const std::string& old, const std::string& by) {
  size_t at = text.find(old);
  EXPECT_NE(at, std::string::npos) << old;
  if (at != std::string::npos) text.replace(at, old.size(), by);
  return text;
}

namespace {

// What a full run of the upgrade leaves: the text after the last step, and the messages in the
// order of the steps that gave them.
struct Upgraded {
  std::string text;
  std::vector<std::string> messages;
};

}  // namespace

// Runs all upgrade steps in index order over one buffer, so a later step sees what an earlier one
// rewrote or appended. A smaller maxLength tightens the limit the steps are given, while the
// buffer keeps its full size.
static Upgraded Upgrade(const std::string& text, uint32_t maxLength = kSettingsFileMaxBytes) {
  // One byte beyond the largest text, for the NUL that ends it.
  std::vector<char> buffer(kSettingsFileMaxBytes + 1);
  EXPECT_LE(text.size(), (size_t)maxLength);
  text.copy(buffer.data(), text.size());
  // std::string::copy writes no terminator, so the text is ended by hand before the first step
  // reads it.
  buffer[text.size()] = 0;
  Upgraded result;
  for (uint32_t step = 0; step < kUpgradeStepCount; step++) {
    char message[200];
    // The message is read only when the step reports a change. A step that returns zero adds
    // nothing to the list, which is how the tests below see that it did not act.
    if (ApplySettingsUpgrade(step, buffer.data(), maxLength, message, sizeof(message))) {
      result.messages.push_back(message);
    }
  }
  result.text = buffer.data();
  return result;
}

// Parsing starts from a copy of kSettingsStart, so a key that is absent, or whose value is turned
// down, leaves the start value in the result. Tests can therefore pass a single line and check a
// single field.
static HostSettings Parse(const std::string& text, std::vector<std::string>* unknown = nullptr) {
  HostSettings settings = kSettingsStart;
  ParseSettingsText(
      text.c_str(),
      &settings,
      [](const char* key, void* context) {
        // The lambda captures nothing, so the vector reaches it through context. It is null when
        // the caller did not ask for unknown keys, and they are then dropped.
        if (context != nullptr) static_cast<std::vector<std::string>*>(context)->push_back(key);
      },
      unknown);
  return settings;
}

// The checks on the first and last characters come first and are ASSERTs, because the loop after
// them looks one character back from each LF and one ahead of each CR.
TEST(DefaultSettingsText, HasTheSixtyKeysInOrderWithCrlfLinesAndFourBlankLines) {
  std::string text = Default();
  // rfind with position 0 can match only at the very start, so this asks whether the text begins
  // with these two lines.
  ASSERT_EQ(text.rfind("; Kerbwick PC host settings. Lines starting with ; are comments.\r\n\r\n", 0), 0u);
  ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
  for (size_t i = 0; i < text.size(); i++) {
    // A bare LF or a bare CR would both fail here. That matters because Lines splits at the pair
    // and would glue such lines together.
    if (text[i] == '\n') ASSERT_EQ(text[i - 1], '\r') << "at " << i;
    if (text[i] == '\r') ASSERT_EQ(text[i + 1], '\n') << "at " << i;
  }
  std::vector<std::string> keys;
  size_t blanks = 0;
  size_t noteRun = 0;
  for (const std::string& line : Lines(text)) {
    if (line.empty()) {
      blanks++;
      // A blank line does not reset noteRun; only a key line does. The opening line and the notes
      // below the blank line after it therefore count as one run.
      continue;
    }
    if (line[0] == ';') {
      ASSERT_EQ(line.rfind("; ", 0), 0u) << line;
      noteRun++;
      // Headings stand on top of a note; no note runs longer than a heading and four lines.
      ASSERT_LE(noteRun, 6u) << line;
      continue;
    }
    noteRun = 0;
    // The separator must be exactly one blank, '=' and one blank, even for an empty value:
    // "save_folder = " keeps its trailing blank, or this search would fail.
    size_t equals = line.find(" = ");
    ASSERT_NE(equals, std::string::npos) << line;
    keys.push_back(line.substr(0, equals));
  }
  EXPECT_EQ(blanks, 4u);
  // An ASSERT, since the loop below uses the same index for kKeysInOrder, which would be read past
  // its end if there were more keys.
  ASSERT_EQ(keys.size(), 60u);
  for (size_t i = 0; i < keys.size(); i++) EXPECT_EQ(keys[i], kKeysInOrder[i]);
  EXPECT_NE(text.find("\r\nsave_folder = \r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\ndualsense_lightbar = 255, 170, 0\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nupdate_repo = Zephrane/The-Quimbles-Kerbwick-Orlavine-PC-Edition\r\n"), std::string::npos);
}

TEST(DefaultSettingsText, CarriesTheLinesOtherVersionsLookFor) {
  std::string text = Default();
  // The pieces include the line ends around them, and some include blank lines or the lines that
  // follow. A blank line added or removed, or two settings swapped, fails the test just as a
  // changed word does.
  const char* const kExact[] = {
      "\r\n\r\n; Controllers: Xbox pads (XInput) and PlayStation 5 DualSense pads (USB or Bluetooth) both work.\r\n",
      "\r\n\r\n; The picture (graphics card renderer; Video Settings' last rows):\r\n",
      "\r\n; sharpening: 0 (off) to 3; brightness: -2 to 2; colour: normal, vivid or extra\r\nsharpening = 0\r\n"
      "brightness = 0\r\ncolour = normal\r\n\r\n; vr",
      "\r\n; resolution: the height the game is drawn at, e.g. 720, 1080, 1440, 2160 (4K), 4320 (8K; graphics card "
      "only).\r\n",
      "\r\n; program. To move them, copy everything in Save Data (a folder for each save, and High Scores) first.\r\n",
  };
  for (const char* exact : kExact) EXPECT_NE(text.find(exact), std::string::npos) << exact;
}

// The default text and kSettingsStart describe the same settings in two places, and this test
// holds them together. Changing a default in one of them means changing the other, apart from the
// two fields checked by hand.
TEST(DefaultSettingsText, ParsesToTheStartValuesButFullscreenAndControllers) {
  std::vector<std::string> unknown;
  HostSettings parsed = Parse(Default(), &unknown);
  EXPECT_TRUE(unknown.empty());
  EXPECT_EQ(parsed.fullscreen, 1);
  EXPECT_EQ(parsed.controllers, kControllersAuto);
  // These two fields were checked above and are put back to their start values, so that the
  // comparison below can cover the whole struct at once.
  parsed.fullscreen = kSettingsStart.fullscreen;
  parsed.controllers = kSettingsStart.controllers;
  // Comparing bytes also covers fields not named in this test, so a field added later is checked
  // without a change here. Floats must match bit for bit.
  EXPECT_EQ(memcmp(&parsed, &kSettingsStart, sizeof(parsed)), 0);
}

// A new file must come through the upgrade unchanged. If an upgrade step matched something in the
// default text, a fresh file would be rewritten and a message given for it.
TEST(DefaultSettingsText, NoUpgradeStepTouchesIt) {
  Upgraded result = Upgrade(Default());
  // The streamed part is evaluated only when the check fails, that is when the list is not empty,
  // so messages[0] exists whenever it is read.
  EXPECT_TRUE(result.messages.empty()) << result.messages[0];
  EXPECT_EQ(result.text, Default());
}

// Each fixture is the default text with one or more pieces put back to an old form, so the
// expected result is usually the default text itself. The cases depend on the wording of the
// default text: Replaced reports a piece it cannot find.
TEST(SettingsUpgrade, EachStepRewritesItsOldTextAndSaysSo) {
  std::string text = Default();
  // These pieces run from the first note line to the value line, so a case can swap the note and
  // the value together.
  std::string frameRate = Piece(text, "; fps_limit:", "fps_limit = auto");
  std::string controllers = Piece(text, "; controllers:", "controllers = auto");
  std::string hudStyle = Piece(text, "; hud_style:", "hud_style = modern");
  std::string resolutionNote =
      "; resolution: the height the game is drawn at, e.g. 720, 1080, 1440, 2160 (4K), 4320 (8K; graphics card only).\r\n";
  std::string saveNote =
      "; program. To move them, copy everything in Save Data (a folder for each save, and High Scores) first.\r\n";
  // The same piece without its value line, for the case where the notes are old but the value is
  // already auto.
  std::string frameRateNote = frameRate.substr(0, frameRate.size() - std::string("fps_limit = auto\r\n").size());
  struct Case {
    const char* name;
    std::string old;
    std::string expected;
    // In the order of the steps. Several notes changed in one run share one message, as the
    // three-note case shows.
    std::vector<std::string> messages;
  };
  // Old values are matched whole: 30 becomes 60 but 300 stays, and 0.5 becomes 0.1 but 0.55 stays.
  // The end of the text also ends a value, so a final "vr_ui_shift = 30" without CRLF is changed.
  // The new side value is written as -0.60 though the message says -0.6, which keeps the five
  // characters of -0.42. A choice of separate is kept only when the line ends right after the
  // word; with a blank behind it the result is auto.
  const Case cases[] = {
      {"frame-rate note",
       Replaced(text,
                frameRate,
                "; fps_limit: 60 = original Xbox speed. 120 = EXPERIMENTAL (may run too fast)\r\n; more words\r\n"
                "fps_limit = 60\r\n"),
       text,
       {"Kerbwick.ini: fps_limit is now auto (120 on a 120 Hz display)"}},
      {"three notes",
       Replaced(
           Replaced(Replaced(text,
                             frameRateNote,
                             "; fps_limit: auto = 120 on a display of 120 Hz or more, otherwise 60; or 60 (the "
                             "Xbox's rate) or 120.\r\n; F3 switches between 60 and 120 while playing.\r\n"),
                    resolutionNote,
                    "; resolution: the height the game is drawn at, e.g. 720, 1080, 1440, 2160.\r\n"),
           saveNote,
           "; program. To move them, copy the UDATA and TDATA folders from Save Data to the new folder first.\r\n"),
       text,
       {"Kerbwick.ini: notes brought up to date"}},
      {"one note",
       Replaced(text, resolutionNote, "; resolution: the height the game is drawn at, e.g. 720, 1080, 1440, 2160.\r\n"),
       text,
       {"Kerbwick.ini: notes brought up to date"}},
      {"controllers shared",
       Replaced(text,
                controllers,
                "; controllers: shared = every pad (and the keyboard) controls player 1; separate = one each\r\n"
                "controllers = shared\r\n"),
       text,
       {"Kerbwick.ini: controllers is now auto (Head to Head with two pads)"}},
      {"controllers separate",
       Replaced(text,
                controllers,
                "; controllers: shared = every pad (and the keyboard) controls player 1\r\ncontrollers = separate\r\n"),
       Replaced(text, "controllers = auto\r\n", "controllers = separate\r\n"),
       {"Kerbwick.ini: controllers is now separate (kept)"}},
      {"controllers separate and a blank",
       Replaced(
           text,
           controllers,
           "; controllers: shared = every pad (and the keyboard) controls player 1\r\ncontrollers = separate \r\n"),
       text,
       {"Kerbwick.ini: controllers is now auto (Head to Head with two pads)"}},
      {"hud style",
       Replaced(text, hudStyle, "; hud_style: kerbwick (the PC look) or xbox\r\nhud_style = kerbwick\r\n"),
       text,
       {"Kerbwick.ini: hud_style is now modern / classic (set to modern)"}},
      {"fixed values",
       Replaced(Replaced(Replaced(Replaced(text, "vr_ui_shift = 60\r\n", "vr_ui_shift = 30\r\n"),
                                  "near_clip = 0.1\r\n",
                                  "near_clip = 0.5\r\n"),
                         "driver_view_back = 2.8\r\n",
                         "driver_view_back = 2.5\r\n"),
                "driver_view_side = -0.6\r\n",
                "driver_view_side = -0.42\r\n"),
       Replaced(text, "driver_view_side = -0.6\r\n", "driver_view_side = -0.60\r\n"),
       {"Kerbwick.ini: vr_ui_shift is now 60 (the new default; it was 30)",
        "Kerbwick.ini: near_clip is now 0.1 (the new default; it was 0.5)",
        "Kerbwick.ini: driver_view_back is now 2.8 (the new default; it was 2.5)",
        "Kerbwick.ini: driver_view_side is now -0.6 (the new default; it was -0.42)"}},
      {"values that only begin like the old ones",
       Replaced(Replaced(text, "vr_ui_shift = 60\r\n", "vr_ui_shift = 300\r\n"),
                "near_clip = 0.1\r\n",
                "near_clip = 0.55\r\n"),
       Replaced(Replaced(text, "vr_ui_shift = 60\r\n", "vr_ui_shift = 300\r\n"),
                "near_clip = 0.1\r\n",
                "near_clip = 0.55\r\n"),
       {}},
      {"old value on the last line without its end",
       Replaced(text, "hd_when = menus\r\n", "hd_when = menus\r\nvr_ui_shift = 30"),
       Replaced(text, "hd_when = menus\r\n", "hd_when = menus\r\nvr_ui_shift = 60"),
       {"Kerbwick.ini: vr_ui_shift is now 60 (the new default; it was 30)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Upgraded result = Upgrade(c.old);
    EXPECT_EQ(result.messages, c.messages);
    // The whole text is compared, so a step that gives the right message but also disturbs another
    // line fails.
    EXPECT_EQ(result.text, c.expected);
  }
}

// A row's start is used as an offset into the default text. Cutting there removes that row and all
// after it, yet one message is expected: the first missing row brings the text from its start to
// the end, and the later rows then find their keys present.
TEST(SettingsUpgrade, AFileCutBeforeAnyRowGetsTheRestOnceAndFrom) {
  std::string text = Default();
  for (const SettingsUpgradeRow& row : kSettingsUpgradeRows) {
    SCOPED_TRACE(row.search);
    Upgraded once = Upgrade(text.substr(0, row.start));
    // An ASSERT, because the next line reads messages[0].
    ASSERT_EQ(once.messages.size(), 1u);
    EXPECT_EQ(once.messages[0], std::string("Kerbwick.ini: added new settings (") + row.search + " ...)");
    EXPECT_EQ(once.text, text);
  }
  // An empty file has no last line to end: the text from the first row on, and nothing before it.
  Upgraded empty = Upgrade("");
  ASSERT_EQ(empty.messages.size(), 1u);
  EXPECT_EQ(empty.messages[0],
            std::string("Kerbwick.ini: added new settings (") + kSettingsUpgradeRows[0].search + " ...)");
  // Text that stands before the first row's start in the default text is not restored by the
  // upgrade, which is why the expected text begins at that offset and not at 0.
  EXPECT_EQ(empty.text, text.substr(kSettingsUpgradeRows[0].start));
}

TEST(SettingsUpgrade, EverySettingButVrGpuShareGetsItsNoteToTheEndAppendedOnce) {
  std::string text = Default();
  std::string entry = Piece(text, "; vr_gpu_share:", "vr_gpu_share = 0");
  // Takes one setting out of the middle and leaves those after it in place, unlike the cuts in the
  // test above.
  std::string without = Replaced(text, entry, "");
  Upgraded first = Upgrade(without);
  ASSERT_EQ(first.messages.size(), 1u);
  EXPECT_EQ(first.messages[0], "Kerbwick.ini: added new settings (vr_gpu_share ...)");
  // The append runs to the end of the default text and not just to the end of the missing entry,
  // so the settings after vr_gpu_share, such as update_repo and hd_when, now stand in the file
  // twice.
  EXPECT_EQ(first.text, without + text.substr(text.find("; vr_gpu_share:")));
  // A second run must change nothing. The appended key now counts as present, so the file does not
  // grow at each start.
  Upgraded second = Upgrade(first.text);
  EXPECT_TRUE(second.messages.empty());
  EXPECT_EQ(second.text, first.text);
}

// The upgrade must agree with the parse on what counts as a key line. If it missed a key written
// in another form, it would append the default after it, and in the parse the later line wins, so
// the player's own value would be lost.
TEST(SettingsUpgrade, AKeyInAnySpacingOrCaseCountsAsPresent) {
  std::string text = Default();
  struct Case {
    const char* line;  // the default line
    // The line put in place of the default one; the last of the hd_when kind has no CRLF, so it
    // also tests a key on an unfinished last line.
    const char* players;
    const char* message;  // null: nothing added
  };
  const Case cases[] = {
      {"hud = wide\r\n", "hud=wide\r\n", nullptr},
      {"fog = 1\r\n", "Fog = 0\r\n", nullptr},
      {"save_folder = \r\n", "  SAVE_FOLDER\t=  D:\\Saves ; mine\r\n", nullptr},
      {"controllers = auto\r\n", "controllers= separate\r\n", nullptr},
      {"controller_speaker = 1\r\n", "Controller_Speaker =0\r\n", nullptr},
      {"vr_gpu_share = 0\r\n", "vr_gpu_share\t=1\r\n", nullptr},
      {"driver_view = auto\r\n", "DRIVER_VIEW = fixed\r\n", nullptr},
      {"hd_when = menus\r\n", "HD_When=always", nullptr},
      // The parse skips a line whose '=' stands in its note, and a line turned into a note.
      {"hud = wide\r\n", "; hud = wide\r\n", "Kerbwick.ini: added new settings (hud = ...)"},
      {"hud = wide\r\n", "hud ; = wide\r\n", "Kerbwick.ini: added new settings (hud = ...)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.players);
    std::string players = Replaced(text, c.line, c.players);
    Upgraded result = Upgrade(players);
    if (c.message == nullptr) {
      EXPECT_TRUE(result.messages.empty()) << result.messages[0];
      // Presence is only looked up: the player's own spacing, case and note stay as typed.
      EXPECT_EQ(result.text, players);
    } else {
      EXPECT_EQ(result.messages, std::vector<std::string>{c.message});
    }
  }
}

// Checks the length limit from both sides: a file already full, and an append that just fits or is
// just too long. A step that does not fit must leave the text whole and give no message.
TEST(SettingsUpgrade, AStepThatWouldNotFitIsSkipped) {
  std::string text = Default();
  // Full to the last byte: the longer controllers note cannot replace the old one, and nothing is appended.
  std::string old =
      Replaced(text,
               Piece(text, "; controllers:", "controllers = auto"),
               "; controllers: shared = every pad (and the keyboard) controls player 1\r\ncontrollers = shared\r\n");
  // Cutting here gives the append step something to do as well, so both a replacement and an
  // append are tried on the full file.
  old = old.substr(0, old.find("; vr_gpu_share:"));
  // The padding is made of semicolons, which the parse takes as a note, so it brings in no key.
  old += std::string(kSettingsFileMaxBytes - old.size(), ';');
  Upgraded result = Upgrade(old);
  EXPECT_TRUE(result.messages.empty());
  EXPECT_EQ(result.text, old);

  // The room a byte-order mark leaves: an append that would fit in 16383 bytes but not in 16380.
  std::string cut = text.substr(0, text.find("; vr_gpu_share:"));
  std::string rest = text.substr(cut.size());
  // The filler is sized so that this text, its CRLF included, plus rest comes to exactly
  // kSettingsFileMaxBytes. The append therefore fills the larger limit to the last byte and is
  // three bytes over the smaller one.
  std::string full = cut + std::string(kSettingsFileMaxBytes - 3 - cut.size() - rest.size() + 1, ';') + "\r\n";
  EXPECT_TRUE(Upgrade(full, kSettingsFileMaxBytes - 3).messages.empty());
  EXPECT_EQ(Upgrade(full).messages, std::vector<std::string>{"Kerbwick.ini: added new settings (vr_gpu_share ...)"});
}

// What is read of the file decides whether it is text this program may rewrite.
TEST(SettingsFileView, ByteOrderMarksNulBytesAndLength) {
  // Exactly the most that is read, so one more byte of any kind makes the file too long.
  std::string full(kSettingsFileMaxBytes, 'x');
  struct Case {
    const char* name;
    // Cases with a NUL inside are built with an explicit length, since a plain literal would end
    // at the first NUL.
    std::string bytes;
    SettingsFileKind kind;
    // Byte offsets, with textEnd one past the last byte. "volume = 80" and CRLF are 13 bytes, so
    // the text is 0 to 13, or 3 to 16 behind a UTF-8 mark.
    uint32_t textStart, textEnd;
  };
  // A NUL ends the text where it stands and decides the kind if it lies within what is read, even
  // in a file that is also too long; past that point the length decides. Two bytes of a UTF-8 mark
  // are not a mark and stay part of the text, and both UTF-16 marks give an empty range.
  const Case cases[] = {
      {"plain", "volume = 80\r\n", kSettingsFileText, 0, 13},
      {"empty", "", kSettingsFileText, 0, 0},
      {"UTF-8 mark", "\xEF\xBB\xBFvolume = 80\r\n", kSettingsFileText, 3, 16},
      {"UTF-8 mark only", "\xEF\xBB\xBF", kSettingsFileText, 3, 3},
      {"half a UTF-8 mark", "\xEF\xBBvolume", kSettingsFileText, 0, 8},
      {"UTF-16 little-endian", std::string("\xFF\xFEv\0o\0l\0", 8), kSettingsFileUtf16, 0, 0},
      {"UTF-16 big-endian", std::string("\xFE\xFF\0v\0o", 6), kSettingsFileUtf16, 0, 0},
      {"UTF-16 mark only", "\xFF\xFE", kSettingsFileUtf16, 0, 0},
      {"NUL", std::string("volume = 80\r\n\0fog = 0\r\n", 23), kSettingsFileNul, 0, 13},
      {"NUL after a UTF-8 mark", std::string("\xEF\xBB\xBF\0", 4), kSettingsFileNul, 3, 3},
      {"all that is read", full, kSettingsFileText, 0, kSettingsFileMaxBytes},
      {"longer", full + "y", kSettingsFileTooLong, 0, kSettingsFileMaxBytes},
      {"longer, with a NUL past what is read",
       full + std::string(1, '\0'),
       kSettingsFileTooLong,
       0,
       kSettingsFileMaxBytes},
      {"longer, with a NUL in what is read", std::string(1, '\0') + full, kSettingsFileNul, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The size is the whole file's here, one or more above the limit in the longer cases, which is
    // how the view can tell a full file from a longer one.
    SettingsFileView view = ViewSettingsFile(c.bytes.data(), (uint32_t)c.bytes.size());
    EXPECT_EQ(view.kind, c.kind);
    EXPECT_EQ(view.textStart, c.textStart);
    EXPECT_EQ(view.textEnd, c.textEnd);
  }
}

// Values outside a range are handled per key. Some are pulled to the nearest limit (volume 250
// gives 1.0, vr_margin 0.9 gives 1.0), some are ignored so that an earlier value stands
// (vr_screen_size 5, then 0.3, stays 5), and fps_limit below 30 falls back to 60. Words a key does
// not know give its usual choice.
TEST(SettingsParse, RulesOfEachKind) {
  // A value that just fits, and one a character longer, which is cut.
  static const std::string kFullFolder(kSaveFolderMaxChars, 'd');
  // Upper case in the file and lower case in the expected folder: the value is lower-cased as it
  // is read. These strings are static so that the lambdas can use them without a capture and the
  // pointers in the table stay valid.
  static const std::string kFullFolderLine = "save_folder = " + std::string(kSaveFolderMaxChars, 'D');
  static const std::string kLongFolderLine = kFullFolderLine + "d";
  struct Case {
    const char* text;
    // Looks at the fields the case is about and nothing else, so an unexpected change to another
    // field would not show here.
    std::function<bool(const HostSettings&)> holds;
  };
  using S = const HostSettings&;
  // Resolution is divided by 480: 1080 gives 2.25 and 240 gives 0.5. Texture filtering goes down
  // to a power of two, 7 to 4 and 3 to 2, with 16 as the most. trafficWeightWhole is five times
  // the weight, rounded, but at least 5: 2.5 gives 13, and 0.5 gives 5. For the speaker audio,
  // music is 2, voices with effects 5, all three 7, and a value that names none of them 4. A light
  // bar with fewer than three numbers keeps 255, 170, 0.
  const Case cases[] = {
      {"renderer = Software", [](S s) { return s.renderer == kRendererSoftware; }},
      {"renderer = soft", [](S s) { return s.renderer == kRendererGraphicsCard; }},
      {"Fullscreen = 1", [](S s) { return s.fullscreen == 1; }},
      {"fullscreen = 10", [](S s) { return s.fullscreen == 1; }},
      {"fullscreen = yes", [](S s) { return s.fullscreen == 0; }},
      {"FULLSCREEN\t=\t1 ; a note", [](S s) { return s.fullscreen == 1; }},
      {"; fullscreen = 1", [](S s) { return s.fullscreen == 0; }},
      {"vsync = 0", [](S s) { return s.vsync == 0; }},
      {"vsync = no", [](S s) { return s.vsync == 1; }},
      {"vsync =", [](S s) { return s.vsync == 1; }},
      {"resolution = 200", [](S s) { return s.renderScale == 0.0f; }},
      {"resolution = 240", [](S s) { return s.renderScale == 0.5f; }},
      {"resolution = 1080", [](S s) { return s.renderScale == 2.25f; }},
      {"resolution = 1080p", [](S s) { return s.renderScale == 2.25f; }},
      {"fps_limit = auto", [](S s) { return s.fpsLimitAuto == 1 && s.fpsLimit == 60; }},
      {"fps_limit = 144", [](S s) { return s.fpsLimitAuto == 0 && s.fpsLimit == 144; }},
      {"fps_limit = 30", [](S s) { return s.fpsLimitAuto == 0 && s.fpsLimit == 30; }},
      {"fps_limit = 29", [](S s) { return s.fpsLimitAuto == 0 && s.fpsLimit == 60; }},
      {"fps_limit = 20", [](S s) { return s.fpsLimitAuto == 0 && s.fpsLimit == 60; }},
      {"fps_limit = 0", [](S s) { return s.fpsLimitAuto == 0 && s.fpsLimit == 60; }},
      {"aspect = auto", [](S s) { return s.aspect == -1.0f; }},
      {"aspect = 4:3", [](S s) { return s.aspect == 0.0f; }},
      {"aspect = 16:9", [](S s) { return s.aspect == 16.0f / 9.0f; }},
      {"aspect = 21:9", [](S s) { return s.aspect == 21.0f / 9.0f; }},
      {"aspect = 67:50", [](S s) { return s.aspect == 0.0f; }},  // 1.34 itself still counts as 4:3
      {"aspect = 27:20", [](S s) { return s.aspect == 1.35f; }},
      {"aspect = 16:0", [](S s) { return s.aspect == 0.0f; }},
      {"aspect = wide", [](S s) { return s.aspect == 0.0f; }},
      {"volume = 80", [](S s) { return s.volume == 0.8f; }},
      {"volume = 250", [](S s) { return s.volume == 1.0f; }},
      {"volume = -5", [](S s) { return s.volume == 0.0f; }},
      {"adaptive_triggers = 9", [](S s) { return s.adaptiveTriggers == 3; }},
      {"dualsense_lightbar = 1, 2",
       [](S s) { return s.lightbar[0] == 255 && s.lightbar[1] == 170 && s.lightbar[2] == 0; }},
      {"dualsense_lightbar = 300,20, 5",
       [](S s) { return s.lightbar[0] == 255 && s.lightbar[1] == 20 && s.lightbar[2] == 5; }},
      {"dualsense_lightbar = 0,\t 0,  64",
       [](S s) { return s.lightbar[0] == 0 && s.lightbar[1] == 0 && s.lightbar[2] == 64; }},
      {"button_prompts = PlayStation", [](S s) { return s.buttonPrompts == kPromptsPlayStation; }},
      {"button_prompts = nintendo", [](S s) { return s.buttonPrompts == kPromptsNintendo; }},
      {"button_prompts = glimmerbox", [](S s) { return s.buttonPrompts == kPromptsAuto; }},
      {"controllers = separate", [](S s) { return s.controllers == kControllersSeparate; }},
      {"controllers = shared", [](S s) { return s.controllers == kControllersShared; }},
      {"controllers = two", [](S s) { return s.controllers == kControllersAuto; }},
      {"hud = centered", [](S s) { return s.hudWide == 0; }},
      {"hud = middle", [](S s) { return s.hudWide == 1; }},
      {"save_folder = D:\\Saves ; mine", [](S s) { return std::string(s.saveFolder) == "d:\\saves"; }},
      {"save_folder = ", [](S s) { return s.saveFolder[0] == 0; }},
      {kFullFolderLine.c_str(), [](S s) { return std::string(s.saveFolder) == kFullFolder; }},
      {kLongFolderLine.c_str(), [](S s) { return std::string(s.saveFolder) == kFullFolder; }},
      {"logos = none", [](S s) { return s.logos == kLogosNone; }},
      {"logos = skip", [](S s) { return s.logos == kLogosSkip; }},
      {"logos = skipped", [](S s) { return s.logos == kLogosSkippable; }},
      {"controller_layout = switch", [](S s) { return s.controllerLayout == kLayoutSwitch; }},
      {"driving_controls = original", [](S s) { return s.controllerLayout == kLayoutClassic; }},
      {"controller_layout = classic\ndriving_controls = new", [](S s) { return s.controllerLayout == kLayoutModern; }},
      {"difficulty_prompt = off", [](S s) { return s.difficultyPrompt == 0; }},
      {"difficulty_prompt = no", [](S s) { return s.difficultyPrompt == 1; }},
      {"controller_speaker = 0", [](S s) { return s.controllerSpeaker == 0; }},
      {"controller_speaker = 7", [](S s) { return s.controllerSpeaker == 1; }},
      {"controller_speaker_volume = 300", [](S s) { return s.controllerSpeakerVolume == 2.0f; }},
      {"controller_speaker_audio = all",
       [](S s) { return s.controllerSpeakerAudio == 7 && s.controllerSpeakerEverything == 1; }},
      {"controller_speaker_audio = dialogue, music, effects",
       [](S s) { return s.controllerSpeakerAudio == 7 && s.controllerSpeakerEverything == 1; }},
      {"controller_speaker_audio = music",
       [](S s) { return s.controllerSpeakerAudio == 2 && s.controllerSpeakerEverything == 0; }},
      {"controller_speaker_audio = voices, effects", [](S s) { return s.controllerSpeakerAudio == 5; }},
      {"controller_speaker_audio = nothing", [](S s) { return s.controllerSpeakerAudio == 4; }},
      {"main_menu = original", [](S s) { return s.mainMenuNew == 0; }},
      {"soundtrack = the hurlsby songs", [](S s) { return s.soundtrackHurlsby == 1; }},
      {"hud_style = kerbwick", [](S s) { return s.hudStyleModern == 0; }},
      {"hud_style = classic look", [](S s) { return s.hudStyleModern == 0; }},
      {"texture_filtering = 3", [](S s) { return s.textureFiltering == 2; }},
      {"texture_filtering = x", [](S s) { return s.textureFiltering == 1; }},
      {"texture_filtering = 100", [](S s) { return s.textureFiltering == 16; }},
      {"texture_filtering = 8", [](S s) { return s.textureFiltering == 8; }},
      {"texture_filtering = 7", [](S s) { return s.textureFiltering == 4; }},
      {"texture_filtering = 1", [](S s) { return s.textureFiltering == 1; }},
      {"antialiasing = FXAA", [](S s) { return s.antialiasing == kAntialiasingFxaa; }},
      {"antialiasing = supersampling", [](S s) { return s.antialiasing == kAntialiasingSupersample; }},
      {"antialiasing = ssaa", [](S s) { return s.antialiasing == kAntialiasingSupersample; }},
      {"antialiasing = msaa", [](S s) { return s.antialiasing == kAntialiasingOff; }},
      {"sharpening = 5", [](S s) { return s.sharpening == 3; }},
      {"brightness = -7", [](S s) { return s.brightness == -2; }},
      {"brightness = +1", [](S s) { return s.brightness == 1; }},
      {"brightness = -1", [](S s) { return s.brightness == -1; }},
      {"colour = extra vivid", [](S s) { return s.colour == kColourExtra; }},
      {"color = vivid", [](S s) { return s.colour == kColourVivid; }},
      {"vr = look", [](S s) { return s.vr == kVrLook; }},
      {"vr = 1", [](S s) { return s.vr == kVrScreen; }},
      {"vr = yes", [](S s) { return s.vr == kVrOff; }},
      {"vr_screen_size = 0.3", [](S s) { return s.vrScreenSize == 3.0f; }},
      {"vr_screen_size = 5\nvr_screen_size = 0.3", [](S s) { return s.vrScreenSize == 5.0f; }},
      {"vr_screen_distance = 51", [](S s) { return s.vrScreenDistance == 2.5f; }},
      {"vr_screen_distance = 50", [](S s) { return s.vrScreenDistance == 50.0f; }},
      {"vr_brightness = 10", [](S s) { return s.vrBrightness == 4; }},
      {"vr_supersample = 3", [](S s) { return s.vrSupersample == 2.0f; }},
      {"vr_margin = 0.9", [](S s) { return s.vrMargin == 1.0f; }},
      {"vr_ui_shift = -250", [](S s) { return s.vrUiShift == -200.0f; }},
      {"driver_view_side = -0.42", [](S s) { return s.driverViewSide == -0.42f; }},
      {"driver_view_up = 9", [](S s) { return s.driverViewUp == 5.0f; }},
      {"traffic_weight = 0.2", [](S s) { return s.trafficWeight == 0.5f && s.trafficWeightWhole == 5; }},
      {"traffic_weight = 3", [](S s) { return s.trafficWeight == 3.0f && s.trafficWeightWhole == 15; }},
      {"traffic_weight = 2.5", [](S s) { return s.trafficWeight == 2.5f && s.trafficWeightWhole == 13; }},
      {"traffic_weight = 99", [](S s) { return s.trafficWeight == 20.0f && s.trafficWeightWhole == 100; }},
      {"mouse_look = 0", [](S s) { return s.mouseLook == 0; }},
      {"mouse_look_speed = 0.01", [](S s) { return s.mouseLookSpeed == 0.1f; }},
      {"profiles = off", [](S s) { return s.profiles == 0; }},
      {"near_clip = 0", [](S s) { return s.nearClip == 0.0f; }},
      {"near_clip = -1", [](S s) { return s.nearClip == 0.0f; }},
      {"near_clip = 0.01", [](S s) { return s.nearClip == 0.02f; }},
      {"near_clip = 2", [](S s) { return s.nearClip == 1.0f; }},
      {"stick_look = off", [](S s) { return s.stickLook == 0; }},
      {"driver_view = fixed", [](S s) { return s.driverViewAuto == 0; }},
      {"bumper_view = original", [](S s) { return s.bumperViewBonnet == 0; }},
      {"windscreen_tint = 0", [](S s) { return s.windscreenTint == 0.05f; }},
      {"draw_distance = 2.25", [](S s) { return s.drawDistance == 2.25f; }},
      {"vr_menus = fixed", [](S s) { return s.vrMenusFollow == 0; }},
      {"welcome_message = off", [](S s) { return s.welcomeMessage == 1; }},
      {"welcome_message = 0", [](S s) { return s.welcomeMessage == 0; }},
      {"fog = 0", [](S s) { return s.fog == 0; }},
      {"vr_gpu_share = 2", [](S s) { return s.vrGpuShare == 1; }},
      {"volume = 10\r\nvolume = 20\r\n", [](S s) { return s.volume == 0.2f; }},
  };
  for (const Case& c : cases) {
    // A fresh list per case, so a key reported by one case cannot fail the next.
    std::vector<std::string> unknown;
    HostSettings parsed = Parse(c.text, &unknown);
    EXPECT_TRUE(c.holds(parsed)) << c.text;
    // Guards the table itself: with a misspelt key the start value could satisfy the check by
    // chance, and this line would catch it. It also shows that driving_controls and color are
    // accepted as other names for controller_layout and colour.
    EXPECT_TRUE(unknown.empty()) << c.text;
  }
}

// Three groups of lines go in: keys nobody knows, which are reported; keys such as cheats,
// update_repo and icon, which are known but change no field; and lines without a usable key, which
// are skipped without a report.
TEST(SettingsParse, UnknownKeysAreReportedLowerCasedAndTheRestSkipped) {
  std::vector<std::string> unknown;
  HostSettings parsed = Parse(
      "BoGuS = 1\r\n"
      "no equals sign here\r\n"
      " = 5\r\n"
      "; commented = 1\r\n"
      "cheats = all of them\r\n"
      "update_repo = Someone/Else\r\n"
      "hd_make = 1\r\nhd_when = always\r\nsetup_done = 1\r\nicon = kw\r\nchangelog_seen = 12\r\n"
      "vsync ; = 0\r\n"
      "  Also Unknown   =   x\r\n",
      &unknown);
  // Blanks around a key are trimmed but those inside it stay, hence "also unknown" with its one
  // blank.
  EXPECT_EQ(unknown, (std::vector<std::string>{"bogus", "also unknown"}));
  HostSettings expected = kSettingsStart;
  EXPECT_EQ(memcmp(&parsed, &expected, sizeof(parsed)), 0);
  // Keys are read into 63 characters: one that just fits, and one a character longer, which is cut.
  std::string fullKey(63, 'k');
  // Parse adds to the list it is given, so the two names from above have to go first.
  unknown.clear();
  Parse(fullKey + " = 1\r\n" + fullKey + "X = 1\r\n", &unknown);
  // The longer key loses its X and is reported as the same 63 characters as the first.
  EXPECT_EQ(unknown, (std::vector<std::string>{fullKey, fullKey}));
}

// Both readers stop at the first character that does not fit and return what they have, so text
// without a number gives 0 and never an error. Callers cannot tell "x" from "0" by the result.
TEST(SettingsNumbers, IntegerAndRealForms) {
  EXPECT_EQ(SettingInteger("123abc"), 123);
  // No sign is read here, so a minus sign ends the number before its first digit.
  EXPECT_EQ(SettingInteger("-5"), 0);
  EXPECT_EQ(SettingInteger(""), 0);
  // Too many digits stop at the largest 32-bit signed value and do not wrap round to a negative
  // one.
  EXPECT_EQ(SettingInteger("99999999999999"), 0x7FFFFFFF);
  // Exact comparison is meant: the result must be the very float the compiler gives for the
  // literal, or comparisons such as driverViewSide == -0.42f above would fail.
  EXPECT_EQ(SettingReal("1.12"), 1.12f);
  EXPECT_EQ(SettingReal("-0.6"), -0.6f);
  EXPECT_EQ(SettingReal(".5"), 0.5f);
  EXPECT_EQ(SettingReal("2."), 2.0f);
  EXPECT_EQ(SettingReal("1.5.3"), 1.5f);
  EXPECT_EQ(SettingReal("+1"), 0.0f);
  EXPECT_EQ(SettingReal("x"), 0.0f);
  // A long run of decimals must neither overflow nor push the result off the nearest float.
  EXPECT_EQ(SettingReal("0.30000000000000000000000001"), 0.3f);
  EXPECT_EQ(SettingReal("1e5"), 1.0f);
  // Sixty nines are about 1e60, far above what a float holds, so the result stops at 3.0e38 and
  // stays finite.
  EXPECT_EQ(SettingReal(std::string(60, '9').c_str()), 3.0e38f);
}

// This lookup is stricter and simpler than the parse: case matters, the first matching line wins
// where the parse takes the last, and a note after the value stays in it. Any run of blanks, tabs
// and '=' may stand between key and value, so "volume==\t 7" gives 7 and "volume\t4" gives 4. The
// key must end there too, so "volumes" is no match.
TEST(SettingsKey, ReadingComparesTheKeyExactlyAndKeepsTheRawValue) {
  struct Case {
    const char* text;
    const char* key;
    bool found;
    const char* value;
  };
  const Case cases[] = {
      {"Fullscreen = 1\r\n", "fullscreen", false, ""},
      {"Fullscreen = 1\r\n", "Fullscreen", true, "1"},
      {"volume = 80 ; loud  \r\nvolume = 20\r\n", "volume", true, "80 ; loud"},
      {"  \tvolume==\t 7\r\n", "volume", true, "7"},
      {"volumes = 3\r\nvolume\t4\r\n", "volume", true, "4"},
      {"; volume = 3\r\nx = 1", "volume", false, ""},
      {"hd_when = menus", "hd_when", true, "menus"},
      {"hd_when =\r\n", "hd_when", true, ""},
  };
  for (const Case& c : cases) {
    char buffer[64];
    EXPECT_EQ(FindSettingValue(c.text, c.key, buffer, sizeof(buffer)), c.found ? 1u : 0u) << c.text;
    // Checked for missing keys as well: the buffer must then hold an empty string and not whatever
    // was in it before.
    EXPECT_STREQ(buffer, c.value) << c.text;
  }
  char small[4];
  FindSettingValue("update_repo = owner/name\r\n", "update_repo", small, sizeof(small));
  // Four bytes hold three characters and the NUL, so a value that is too long is cut and still
  // ended.
  EXPECT_STREQ(small, "own");
}

// The new line takes the place of the key's first line and its other lines go; a key not yet there
// is added at the end, after a CRLF if the last line lacks one. The written line uses the caller's
// spelling and CRLF, and a note behind the old value is lost with it.
TEST(SettingsKey, WritingReplacesTheKeysLinesOrAppends) {
  struct Case {
    const char* text;
    const char* key;
    const char* value;
    const char* expected;
  };
  const Case cases[] = {
      {"a = 1\r\nvolume = 100\r\nb = 2\r\nvolume = 50\r\n", "volume", "80", "a = 1\r\nvolume = 80\r\nb = 2\r\n"},
      {"a = 1\r\nb = 2\r\n", "volume", "80", "a = 1\r\nb = 2\r\nvolume = 80\r\n"},
      {"a = 1\r\nb = 2", "volume", "80", "a = 1\r\nb = 2\r\nvolume = 80\r\n"},
      {"", "volume", "80", "volume = 80\r\n"},
      {"Volume = 1\r\n", "volume", "80", "volume = 80\r\n"},
      {"  volume\t= 1 ; note\n", "volume", "80", "volume = 80\r\n"},
      {"volume = 1", "volume", "80", "volume = 80\r\n"},
  };
  for (const Case& c : cases) {
    char out[kSettingsWriteMaxBytes + 1];
    uint32_t length = ReplaceSettingLine(c.text, c.key, c.value, out, sizeof(out));
    EXPECT_STREQ(out, c.expected) << c.text;
    // The returned length leaves out the NUL, so it can be used as the number of bytes to write.
    EXPECT_EQ(length, strlen(c.expected));
  }
}

// The parse reads what a rewrite leaves as it read the old text with the new line after it: the
// written value takes, and every other key keeps the value the last of its lines gave.
TEST(SettingsKey, WritingTakesWhateverTheKeysSpellingAndHealsDuplicates) {
  struct Case {
    const char* text;
    const char* key;
    const char* value;
    const char* expected;
  };
  // A moved line keeps its own spelling: "HUD = centred" lands where "hud = wide" stood, and
  // "vsync=0" keeps its bare LF. The hd_make lines must stay as they are, because FindSettingValue
  // takes the first one, and folding them into the last value would change 1 to 0.
  const Case cases[] = {
      {"hud=wide\r\nfog = 1\r\nhud = wide\r\n", "hud", "centred", "hud = centred\r\nfog = 1\r\n"},
      {"Fog = 0\r\nFOG=1 ; appended\r\n", "fog", "0", "fog = 0\r\n"},
      {"volume\t4\r\n  Volume = 5\r\n", "volume", "80", "volume = 80\r\n"},
      {"; volume = 3\r\nvolume = 5\r\n", "volume", "80", "; volume = 3\r\nvolume = 80\r\n"},
      // Duplicates of other keys: the last value moves to the first line.
      {"save_folder = D:\\Saves\r\nvolume = 100\r\nhud = wide\r\nsave_folder = \r\nHUD = centred\r\n",
       "volume",
       "80",
       "save_folder = \r\nvolume = 80\r\nHUD = centred\r\n"},
      {"vsync = 1\r\nrumble = 1\r\nvsync = 0", "rumble", "0", "vsync = 0\r\nrumble = 0\r\n"},
      {"vsync = 1\nvsync=0\n", "rumble", "0", "vsync=0\nrumble = 0\r\n"},
      // Keys read on demand take their first line, and unknown keys are not read: both stay.
      {"hd_make = 1\r\nhd_make = 0\r\nbogus = 1\r\nbogus = 2\r\n",
       "volume",
       "80",
       "hd_make = 1\r\nhd_make = 0\r\nbogus = 1\r\nbogus = 2\r\nvolume = 80\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char out[kSettingsWriteMaxBytes + 1];
    uint32_t length = ReplaceSettingLine(c.text, c.key, c.value, out, sizeof(out));
    EXPECT_STREQ(out, c.expected);
    EXPECT_EQ(length, strlen(c.expected));
    // Later lines win in the parse, so adding the new line at the end gives the settings the
    // rewrite has to reproduce. The CRLF in front ends a last line that has none, and is a
    // harmless blank line otherwise.
    std::string reference = std::string(c.text) + "\r\n" + c.key + " = " + c.value + "\r\n";
    HostSettings before = Parse(reference);
    HostSettings after = Parse(out);
    // The folder is compared as a string here and cleared below, so that the byte comparison at
    // the end covers the remaining fields.
    EXPECT_STREQ(before.saveFolder, after.saveFolder);
    // Only the text before the folder's NUL counts: an earlier, longer value leaves bytes behind it.
    memset(before.saveFolder, 0, sizeof(before.saveFolder));
    memset(after.saveFolder, 0, sizeof(after.saveFolder));
    EXPECT_EQ(memcmp(&before, &after, sizeof(before)), 0);
  }
}

// Checks both sides of the output limit: the text is 16590 + 2 + 7 = 16599 bytes, which fits,
// while another 13 for the volume line would make 16612, which does not. The test needs
// kSettingsWriteMaxBytes to lie between those two.
TEST(SettingsKey, WritingLeavesOutALineThatDoesNotFit) {
  std::string text = std::string(16590, ';') + "\r\n" + "a = 1\r\n";
  std::vector<char> out(kSettingsWriteMaxBytes + 1);
  uint32_t leftOut = 0;
  uint32_t length = ReplaceSettingLine(text.c_str(), "volume", "80", out.data(), (uint32_t)out.size(), &leftOut);
  // The old text comes through complete and the new line is missing as a whole, not cut part way.
  EXPECT_EQ(std::string(out.data(), length), std::string(16590, ';') + "\r\n" + "a = 1\r\n");
  EXPECT_EQ(leftOut, 13u);  // "volume = 80" and CRLF
  // Replacing "1" with "2" keeps the length the same, so this write fits where the append did not.
  length = ReplaceSettingLine(text.c_str(), "a", "2", out.data(), (uint32_t)out.size(), &leftOut);
  EXPECT_EQ(std::string(out.data(), length), std::string(16590, ';') + "\r\n" + "a = 2\r\n");
  // leftOut still held 13 from the first call, so this also shows that the function sets it back
  // to 0 when everything fits.
  EXPECT_EQ(leftOut, 0u);
}
