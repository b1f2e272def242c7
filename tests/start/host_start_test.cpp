// The host's start seen from outside, through the real Kerbwick.exe in a scratch program folder:
// the settings file it creates, upgrades and parses, the options, the folder layouts, the search
// for default.xbe and the first run's hand-over to the setup program. A probe built like the host
// shows what the host does not call yet (one key read or written, the test-run timer).
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "runtime/settings_text.h"
#include "title_run.h"

static std::string Default() { return std::string(kDefaultSettingsText, DefaultSettingsTextLength()); }

// Changes the first occurrence only. If old is absent the test is marked failed here and the text
// comes back unchanged, so a reworded default text shows up as a missing piece and not only as a
// puzzling comparison later on.
static std::string Replaced(std::string text, const std::string& old, const std::string& by) {
  size_t at = text.find(old);
  EXPECT_NE(at, std::string::npos) << old;
  if (at != std::string::npos) text.replace(at, old.size(), by);
  return text;
}

// From the first occurrence of from through the end of the line that holds to.
static std::string Piece(const std::string& text, const std::string& from, const std::string& to) {
  // Both from and to must occur in text. The search for to begins at start, so an earlier mention
  // of it is passed over, and the + 2 keeps the line's own CRLF in the piece. Removing a piece
  // therefore leaves no blank line behind.
  size_t start = text.find(from);
  size_t line = text.find(to, start);
  return text.substr(start, text.find("\r\n", line) + 2 - start);
}

// The host logs paths with '/', while the tests build theirs with '\\'; expected messages go
// through here first.
static std::string ForwardSlashes(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

static bool IsFolder(const std::string& path) {
  std::wstring wide(path.begin(), path.end());
  DWORD attributes = GetFileAttributesW(wide.c_str());
  // A missing path gives INVALID_FILE_ATTRIBUTES, which has all bits set, the directory bit
  // included. Without the first comparison a folder that does not exist would count as one.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Makes one level only, so a parent has to be made before its child. The result is ignored; a
// folder that could not be made shows up in the steps that use it.
static void MakeFolder(const std::string& path) { CreateDirectoryA(path.c_str(), nullptr); }

static std::string ProgramFolder(const std::string& name, const char* program = "Kerbwick.exe") {
  std::string folder = ScratchFolder(name);
  EXPECT_TRUE(CopyInto(FolderOfThisProgram() + "\\" + program, folder));
  return folder;
}

static void AddSetupStandIn(const std::string& folder) {
  ASSERT_TRUE(
      WriteWholeFile(folder + "\\KerbwickSetup.exe", ReadWholeFile(FolderOfThisProgram() + "\\setup_stand_in.exe")));
}

// A program folder without the game but with a setup program to hand over to: the host reads its
// settings and ends at once, without a message box to wait for.
static std::string SettingsFolder(const std::string& name) {
  std::string folder = ProgramFolder(name);
  AddSetupStandIn(folder);
  return folder;
}

// An empty currentFolder means the program's own folder; the search test passes another one to
// tell the two apart. A child that did not start or ran out of time fails the test, but its result
// is still returned and the caller's checks run on it.
static ChildResult RunIn(const std::string& folder, const std::string& arguments, const char* program = "Kerbwick.exe",
                         std::string currentFolder = "") {
  ChildResult result =
      RunChild(folder + "\\" + program, arguments, currentFolder.empty() ? folder : currentFolder, 60000);
  EXPECT_TRUE(result.started);
  EXPECT_FALSE(result.timedOut) << result.output;
  return result;
}

static std::string Log(const std::string& folder) { return ReadWholeFile(folder + "\\Kerbwick.log"); }

// The texts of the log's lines of one level tag ("WARN", "INFO"...) that begin with prefix, in order.
static std::vector<std::string> LogLines(const std::string& log, const std::string& tag, const std::string& prefix) {
  std::vector<std::string> lines;
  // Group 1 is the text after the tag: "[  1.234] WARN bad value" gives "bad value" for the tag
  // WARN. The tag is pasted into the pattern as it is, so it must hold no regex characters.
  std::regex line(R"(\[ *\d+\.\d{3}\] )" + tag + R"( (.*))");
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    // A last line without a line end runs to the end of the log; start then becomes size + 1 and
    // the loop stops.
    if (end == std::string::npos) end = log.size();
    std::smatch match;
    std::string text = log.substr(start, end - start);
    // rfind with position 0 looks at the start of the text only. An empty prefix fits every line
    // of the tag, which the test-run timer's test uses to get all INFO lines.
    if (std::regex_match(text, match, line) && match[1].str().rfind(prefix, 0) == 0) lines.push_back(match[1]);
    start = end + 1;
  }
  return lines;
}

static void ExpectCouldNotLoad(const ChildResult& result, const std::string& folder, const std::string& path) {
  EXPECT_EQ(result.exitCode, 1u);
  std::string log = Log(folder);
  // The words before the path and the line end after it pin both of its ends: an expected
  // "default.xbe" does not match a logged path that merely ends in that name.
  EXPECT_NE(log.find("ERR  could not load " + path + "\n"), std::string::npos) << log;
}

// The first start has no settings file and must write the default text byte for byte; the second
// gets that text with more lines after it and must read it without changing it.
TEST(HostSettingsFile, FirstStartCreatesTheDefaultTextAndTheNextParsesIt) {
  std::string folder = SettingsFolder("settings-first");
  ChildResult first = RunIn(folder, "");
  EXPECT_EQ(first.exitCode, 0u);
  EXPECT_EQ(ReadWholeFile(folder + "\\Kerbwick.ini"), Default());
  EXPECT_EQ(LogLines(Log(folder), "INFO", "created Kerbwick.ini"),
            std::vector<std::string>{"created Kerbwick.ini with default settings"});

  // Lines the parse knows whatever their case, lines it skips, and one key it does not know.
  std::string text = Default() +
                     "Fullscreen = 1\r\nBoGuS = 2 ; a note\r\ncheats = all\r\ndriving_controls = original\r\n"
                     "color = vivid\r\nsetup_done = 1\r\nicon = kw\r\nchangelog_seen = 3\r\n"
                     "save_folder = D:\\Saves ; mine\r\nno equals sign\r\n = 5\r\n; unknown = 1\r\n";
  ASSERT_TRUE(WriteWholeFile(folder + "\\Kerbwick.ini", text));
  ChildResult second = RunIn(folder, "");
  EXPECT_EQ(second.exitCode, 0u);
  std::string log = Log(folder);
  // The first start logged a "created" line, so this holds only if the second start begins its log
  // anew. The other tests that run the host repeatedly in one folder count on the same thing.
  EXPECT_TRUE(LogLines(log, "INFO", "created").empty()) << log;
  // The key is reported in lower case: "BoGuS = 2 ; a note" becomes 'bogus'. That it is the only
  // warning shows that the line without '=', the one with an empty key and the one behind ';' are
  // passed over silently.
  EXPECT_EQ(LogLines(log, "WARN", "Kerbwick.ini:"), std::vector<std::string>{"Kerbwick.ini: unknown setting 'bogus'"});
  EXPECT_TRUE(LogLines(log, "INFO", "Kerbwick.ini:").empty()) << "nothing to upgrade in today's text";
  EXPECT_EQ(ReadWholeFile(folder + "\\Kerbwick.ini"), text);
}

// The old file is renamed, not copied: it is gone afterwards and its text stands unchanged under
// the new name. The unknown key in it proves that the same start also parsed the text it took
// over.
TEST(HostSettingsFile, TheOldNameIsTakenOverWhenOnlyItExists) {
  std::string folder = SettingsFolder("settings-old-name");
  std::string text = Default() + "from_the_old_file = 1\r\n";
  ASSERT_TRUE(WriteWholeFile(folder + "\\kwhost.ini", text));
  RunIn(folder, "");
  EXPECT_FALSE(FileExists(folder + "\\kwhost.ini"));
  EXPECT_EQ(ReadWholeFile(folder + "\\Kerbwick.ini"), text);
  EXPECT_EQ(LogLines(Log(folder), "WARN", "Kerbwick.ini:"),
            std::vector<std::string>{"Kerbwick.ini: unknown setting 'from_the_old_file'"});

  // With both present the current one is read and the old one left alone.
  ASSERT_TRUE(WriteWholeFile(folder + "\\kwhost.ini", Default() + "older = 1\r\n"));
  RunIn(folder, "");
  EXPECT_TRUE(FileExists(folder + "\\kwhost.ini"));
  EXPECT_EQ(ReadWholeFile(folder + "\\Kerbwick.ini"), text);
}

// Every case writes an old text, starts the host once and compares the whole file and all its INFO
// lines about Kerbwick.ini. The old texts are made from today's default text, so a new setting
// needs no change here unless it touches one of the replaced pieces.
TEST(HostSettingsFile, EachUpgradeStepRewritesTheFileAndLogsItsLine) {
  std::string text = Default();
  std::string frameRate = Piece(text, "; fps_limit:", "fps_limit = auto");
  std::string oldFrameRate = "; fps_limit: 60 = original Xbox speed. 120 = EXPERIMENTAL\r\nfps_limit = 60\r\n";
  // The note lines alone, without the setting's own line, for the case in which only the wording
  // is out of date and the value already is auto.
  std::string frameRateNote = frameRate.substr(0, frameRate.find("fps_limit = auto"));
  std::string controllers = Piece(text, "; controllers:", "controllers = auto");
  std::string oldControllers =
      "; controllers: shared = every pad (and the keyboard) controls player 1\r\ncontrollers = separate\r\n";
  // The upgrade brings the note up to date but keeps the value the old file had, so the expected
  // text is the default one with separate in place of auto.
  std::string withSeparate = Replaced(text, "controllers = auto\r\n", "controllers = separate\r\n");
  std::string fixedValues = Replaced(Replaced(Replaced(Replaced(text, "vr_ui_shift = 60\r\n", "vr_ui_shift = 30\r\n"),
                                                       "near_clip = 0.1\r\n",
                                                       "near_clip = 0.5\r\n"),
                                              "driver_view_back = 2.8\r\n",
                                              "driver_view_back = 2.5\r\n"),
                                     "driver_view_side = -0.6\r\n",
                                     "driver_view_side = -0.42\r\n");
  // The step writes -0.60, while the default text and the log line say -0.6. The expected file
  // therefore differs from the default text by that one character.
  std::string withSixty = Replaced(text, "driver_view_side = -0.6\r\n", "driver_view_side = -0.60\r\n");
  std::string gpuShare = Piece(text, "; vr_gpu_share:", "vr_gpu_share = 0");
  std::string withoutGpuShare = Replaced(text, gpuShare, "");
  // The host appends everything from the first missing setting's note to the end of the default
  // text, not just the missing piece. Settings that follow vr_gpu_share there then stand twice in
  // the file, which is why the log line ends in "...".
  std::string gpuShareAppended = withoutGpuShare + text.substr(text.find("; vr_gpu_share:"));
  struct Case {
    const char* name;
    std::string old;
    std::string expected;
    std::vector<std::string> lines;
  };
  // For hud_style the old value xbox does not survive: the expected text is the plain default with
  // modern. The case "appended once" feeds the result of the append back in and expects neither a
  // change nor a log line; otherwise the file would grow at every start.
  const Case cases[] = {
      {"frame-rate note",
       Replaced(text, frameRate, oldFrameRate),
       text,
       {"Kerbwick.ini: fps_limit is now auto (120 on a 120 Hz display)"}},
      {"notes",
       Replaced(Replaced(Replaced(text,
                                  frameRateNote,
                                  "; fps_limit: auto = 120 on a display of 120 Hz or more, otherwise 60; or 60 (the "
                                  "Xbox's rate) or 120.\r\n; F3 switches between 60 and 120 while playing.\r\n"),
                         "e.g. 720, 1080, 1440, 2160 (4K), 4320 (8K; graphics card only).\r\n",
                         "e.g. 720, 1080, 1440, 2160.\r\n"),
                "copy everything in Save Data (a folder for each save, and High Scores) first.\r\n",
                "copy the UDATA and TDATA folders from Save Data to the new folder first.\r\n"),
       text,
       {"Kerbwick.ini: notes brought up to date"}},
      {"controllers",
       Replaced(text, controllers, oldControllers),
       withSeparate,
       {"Kerbwick.ini: controllers is now separate (kept)"}},
      {"hud style",
       Replaced(text,
                Piece(text, "; hud_style:", "hud_style = modern"),
                "; hud_style: kerbwick or xbox\r\nhud_style = xbox\r\n"),
       text,
       {"Kerbwick.ini: hud_style is now modern / classic (set to modern)"}},
      {"fixed values",
       fixedValues,
       withSixty,
       {"Kerbwick.ini: vr_ui_shift is now 60 (the new default; it was 30)",
        "Kerbwick.ini: near_clip is now 0.1 (the new default; it was 0.5)",
        "Kerbwick.ini: driver_view_back is now 2.8 (the new default; it was 2.5)",
        "Kerbwick.ini: driver_view_side is now -0.6 (the new default; it was -0.42)"}},
      {"missing settings", withoutGpuShare, gpuShareAppended, {"Kerbwick.ini: added new settings (vr_gpu_share ...)"}},
      {"appended once", gpuShareAppended, gpuShareAppended, {}},
      // Several at once go in the order of the steps.
      {"in order",
       Replaced(
           Replaced(
               Replaced(withoutGpuShare, "near_clip = 0.1\r\n", "near_clip = 0.5\r\n"), controllers, oldControllers),
           frameRate,
           oldFrameRate),
       Replaced(gpuShareAppended, "controllers = auto\r\n", "controllers = separate\r\n"),
       {"Kerbwick.ini: fps_limit is now auto (120 on a 120 Hz display)",
        "Kerbwick.ini: controllers is now separate (kept)",
        "Kerbwick.ini: near_clip is now 0.1 (the new default; it was 0.5)",
        "Kerbwick.ini: added new settings (vr_gpu_share ...)"}},
  };
  std::string folder = SettingsFolder("settings-upgrade");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One folder serves all cases, since each of them overwrites the settings file before its run.
    ASSERT_TRUE(WriteWholeFile(folder + "\\Kerbwick.ini", c.old));
    RunIn(folder, "");
    EXPECT_EQ(ReadWholeFile(folder + "\\Kerbwick.ini"), c.expected);
    EXPECT_EQ(LogLines(Log(folder), "INFO", "Kerbwick.ini:"), c.lines);
    EXPECT_TRUE(LogLines(Log(folder), "WARN", "Kerbwick.ini:").empty());
    // The new text is first written to Kerbwick.ini.new; a finished upgrade must leave no such
    // file behind.
    EXPECT_FALSE(FileExists(folder + "\\Kerbwick.ini.new"));
  }
}

TEST(HostSettingsFile, APlayersSpellingOfTheKeysIsLeftAsWritten) {
  std::string folder = SettingsFolder("settings-spelling");
  // None of the three lines keeps the default's exact spelling: hud and save_folder lose the
  // spaces around '=', fog and save_folder gain capitals. The upgrade must still see the keys as
  // present, or it would append them as missing settings and the text would no longer match.
  std::string text =
      Replaced(Replaced(Replaced(Default(), "hud = wide\r\n", "hud=wide\r\n"), "fog = 1\r\n", "Fog = 0\r\n"),
               "save_folder = \r\n",
               "Save_Folder=D:\\Saves\r\n");
  ASSERT_TRUE(WriteWholeFile(folder + "\\Kerbwick.ini", text));
  // The second start shows that the first left nothing behind that would set off an upgrade later.
  for (int start = 0; start < 2; start++) {
    SCOPED_TRACE(start);
    EXPECT_EQ(RunIn(folder, "").exitCode, 0u);
    EXPECT_EQ(ReadWholeFile(folder + "\\Kerbwick.ini"), text);
    EXPECT_TRUE(LogLines(Log(folder), "INFO", "Kerbwick.ini:").empty()) << Log(folder);
  }
}

// Text this program cannot read whole is never rewritten: neither by an upgrade at the start
// (the old near_clip asks for one, the missing vr_gpu_share for another) nor by a key written later.
TEST(HostSettingsFile, AFileThatCannotBeReadWholeIsLeftAsItIs) {
  std::string old = Replaced(Default(), "near_clip = 0.1\r\n", "near_clip = 0.5\r\n");
  std::string utf16 = "\xFF\xFE";
  // The braces matter: std::string{c, '\0'} is the two bytes c and NUL, whereas round brackets
  // would give c copies of NUL. Together with the FF FE in front this makes little-endian UTF-16
  // of the ASCII text.
  for (char c : old) utf16 += std::string{c, '\0'};
  size_t nulAt = old.find("; vr_gpu_share:");
  // Built by count, because a "\0" literal would be read as an empty string and add nothing. The
  // bytes before it stay as they were, so the offset in the warning is nulAt itself.
  std::string withNul = old.substr(0, nulAt) + std::string(1, '\0') + old.substr(nulAt);
  // The filler brings the text to exactly 16383 bytes, so the added vr_gpu_share line lies wholly
  // beyond the part that is read. The old text must be shorter than that, or the unsigned
  // subtraction wraps round to a huge count.
  std::string longer = old + std::string(16383 - old.size(), ';') + "\r\nvr_gpu_share = 1\r\n";
  struct Case {
    const char* name;
    std::string text;
    std::string warning;
  };
  const Case cases[] = {
      {"UTF-16",
       utf16,
       "Kerbwick.ini: the file is UTF-16 text, which this program does not read: the built-in settings are used "
       "and the file is left as it is (save it as UTF-8 to use it)"},
      {"NUL",
       withNul,
       "Kerbwick.ini: a NUL byte at offset " + std::to_string(nulAt) +
           ": only the settings before it are used, and the file is left as it is"},
      {"longer",
       longer,
       "Kerbwick.ini: longer than 16383 bytes: only the settings in its first 16383 bytes are used, and the file "
       "is left as it is"},
  };
  std::string folder = SettingsFolder("settings-left-alone");
  ASSERT_TRUE(CopyInto(FolderOfThisProgram() + "\\startup_probe.exe", folder));
  std::string path = folder + "\\Kerbwick.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteWholeFile(path, c.text));
    for (int start = 0; start < 2; start++) {
      EXPECT_EQ(RunIn(folder, "").exitCode, 0u);
      EXPECT_EQ(ReadWholeFile(path), c.text);
      EXPECT_EQ(LogLines(Log(folder), "WARN", "Kerbwick.ini:"), std::vector<std::string>{c.warning});
      EXPECT_TRUE(LogLines(Log(folder), "INFO", "Kerbwick.ini:").empty()) << Log(folder);
    }
    ChildResult written = RunIn(folder, "write-key volume 80", "startup_probe.exe");
    // The probe must print the very warning that the start logs, with the refused result directly
    // after it. A different reason, or a line between the two, fails the check.
    EXPECT_NE(written.output.find("WARN " + c.warning + "\nresult 6\n"), std::string::npos) << written.output;
    EXPECT_EQ(ReadWholeFile(path), c.text);
    EXPECT_FALSE(FileExists(path + ".new"));
  }
}

// Two upgrades are due and neither can be saved. The start must still succeed, leave the file
// alone, log no "is now" line for either value and give one warning for both; the second start has
// to behave like the first.
TEST(HostSettingsFile, AnUpgradeThatCannotBeWrittenSaysWhyAndIsNotLoggedAsDone) {
  std::string folder = SettingsFolder("settings-not-written");
  std::string path = folder + "\\Kerbwick.ini";
  std::string old = Replaced(Replaced(Default(), "near_clip = 0.1\r\n", "near_clip = 0.5\r\n"),
                             "vr_ui_shift = 60\r\n",
                             "vr_ui_shift = 30\r\n");
  ASSERT_TRUE(WriteWholeFile(path, old));
  // A folder (not empty) where the new text would be written first: the system refuses to write
  // there as it refuses a read-only file, also to a program that runs as root under Wine.
  MakeFolder(path + ".new");
  // The file inside keeps the folder from being removed as an empty one to make room for the new
  // text.
  ASSERT_TRUE(WriteWholeFile(path + ".new\\kept", "x"));
  for (int start = 0; start < 2; start++) {
    SCOPED_TRACE(start);
    EXPECT_EQ(RunIn(folder, "").exitCode, 0u);
    EXPECT_EQ(ReadWholeFile(path), old);
    EXPECT_TRUE(LogLines(Log(folder), "INFO", "Kerbwick.ini:").empty()) << Log(folder);
    // The reason is the system's, in the platform layer's words.
    std::vector<std::string> warnings = LogLines(Log(folder), "WARN", "Kerbwick.ini:");
    // An ASSERT, since the next check reads warnings[0].
    ASSERT_EQ(warnings.size(), 1u) << Log(folder);
    // Either reason is accepted, because systems may answer differently when a folder is in the
    // way of a file.
    EXPECT_TRUE(std::regex_match(warnings[0],
                                 std::regex(R"(Kerbwick\.ini: could not be brought up to date \((access denied|it )"
                                            R"(already exists)\); its settings are used as they stand)")))
        << warnings[0];
  }
}

// An editor's UTF-8 byte-order mark is no part of the first line, and stays in front of the file.
TEST(HostSettingsFile, AUtf8ByteOrderMarkIsSkippedAndKept) {
  const std::string mark = "\xEF\xBB\xBF";
  std::string folder = SettingsFolder("settings-utf8-mark");
  ASSERT_TRUE(CopyInto(FolderOfThisProgram() + "\\startup_probe.exe", folder));
  std::string path = folder + "\\Kerbwick.ini";
  // One upgrade is due, so the file really is rewritten; a start that changes nothing would keep
  // the mark without any effort.
  ASSERT_TRUE(WriteWholeFile(path, mark + Replaced(Default(), "near_clip = 0.1\r\n", "near_clip = 0.5\r\n")));
  EXPECT_EQ(RunIn(folder, "").exitCode, 0u);
  EXPECT_EQ(ReadWholeFile(path), mark + Default());
  EXPECT_EQ(LogLines(Log(folder), "INFO", "Kerbwick.ini:"),
            std::vector<std::string>{"Kerbwick.ini: near_clip is now 0.1 (the new default; it was 0.5)"});

  // The key now follows the mark directly. Were the mark taken as part of the name, the read would
  // find no volume and the write would add a second line instead of changing this one.
  ASSERT_TRUE(WriteWholeFile(path, mark + "volume = 100\r\n"));
  ChildResult read = RunIn(folder, "read-key volume", "startup_probe.exe");
  // Only the first line of the probe's output is compared. If there is no line end, npos + 1 wraps
  // to 0 and the empty string fails the comparison.
  EXPECT_EQ(read.output.substr(0, read.output.find('\n') + 1), "result 0 value [100]\n");
  ChildResult written = RunIn(folder, "write-key volume 80", "startup_probe.exe");
  EXPECT_EQ(written.output.substr(0, written.output.find('\n') + 1), "result 0\n");
  EXPECT_EQ(ReadWholeFile(path), mark + "volume = 80\r\n");
}

// A rewrite never makes the file longer than a start reads of it.
TEST(HostSettingsFile, AKeyThatWouldMakeTheFileTooLongIsNotWritten) {
  std::string folder = ProgramFolder("settings-too-long", "startup_probe.exe");
  std::string path = folder + "\\Kerbwick.ini";
  std::string text = std::string(16360, ';') + "\r\nvolume = 1\r\n";
  ASSERT_TRUE(WriteWholeFile(path, text));
  ChildResult written = RunIn(folder, "write-key volume 12345678901234567890", "startup_probe.exe");
  EXPECT_NE(written.output.find("WARN Kerbwick.ini: volume not saved: the file would pass 16383 bytes\nresult 6\n"),
            std::string::npos)
      << written.output;
  EXPECT_EQ(ReadWholeFile(path), text);
  // A value that fits is written.
  written = RunIn(folder, "write-key volume 80", "startup_probe.exe");
  EXPECT_EQ(written.output.substr(0, written.output.find('\n') + 1), "result 0\n");
  EXPECT_EQ(ReadWholeFile(path), std::string(16360, ';') + "\r\nvolume = 80\r\n");
}

// Each case gives the probe one file and one command and checks the first output line and the file
// afterwards. The probe runs alone here, without the host, so no start-up upgrade touches these
// short texts.
TEST(HostSettingsFile, OneKeyReadOrWrittenByTheHost) {
  std::string folder = ProgramFolder("settings-keys", "startup_probe.exe");
  std::string path = folder + "\\Kerbwick.ini";
  struct Case {
    const char* before;  // null: no file
    const char* arguments;
    const char* output;
    const char* after;
  };
  // A write puts the new line where the key first stood and drops the later ones: volume 100 and
  // 50 become a single 80. Of another doubled key the last line stays, here the empty save_folder.
  // A read compares the key by its exact case, so fullscreen misses Fullscreen, and returns the
  // value with its note but without trailing spaces.
  const Case cases[] = {
      {"volume = 100\r\nrumble = 1\r\nvolume = 50\r\n",
       "write-key volume 80",
       "result 0\n",
       "volume = 80\r\nrumble = 1\r\n"},
      // A player's spelling and the defaults appended after it once: one line, and the other
      // key keeps the value the start used.
      {"hud=wide\r\nsave_folder=D:\\Saves\r\nhud = wide\r\nsave_folder = \r\n",
       "write-key hud centred",
       "result 0\n",
       "hud = centred\r\nsave_folder = \r\n"},
      {"rumble = 1\r\n", "write-key volume 80", "result 0\n", "rumble = 1\r\nvolume = 80\r\n"},
      {nullptr, "write-key volume 80", "result 0\n", "volume = 80\r\n"},
      {"Fullscreen = 1\r\n", "read-key fullscreen", "result 0 value []\n", "Fullscreen = 1\r\n"},
      {"Fullscreen = 1 ; mine \r\n",
       "read-key Fullscreen",
       "result 0 value [1 ; mine]\n",
       "Fullscreen = 1 ; mine \r\n"},
      {nullptr, "read-key fullscreen", "result 1 value []\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // A case without a file needs the previous case's file out of the way.
    DeleteFileA(path.c_str());
    if (c.before != nullptr) ASSERT_TRUE(WriteWholeFile(path, c.before));
    ChildResult result = RunIn(folder, c.arguments, "startup_probe.exe");
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.output.substr(0, result.output.find('\n') + 1), c.output);
    // With no file before it, a write creates one and a read must not.
    EXPECT_EQ(FileExists(path), c.after != nullptr);
    if (c.after != nullptr) EXPECT_EQ(ReadWholeFile(path), c.after);
    EXPECT_FALSE(FileExists(path + ".new"));
  }
}

// Each write changes the whole file, so two threads that read the same old text would lose one
// another's lines. The probe's threads write different keys at the same time, and all of them must
// be there at the end with their last value.
TEST(HostSettingsFile, WritersOnManyThreadsKeepEachOthersKeys) {
  std::string folder = ProgramFolder("settings-threads", "startup_probe.exe");
  ASSERT_TRUE(WriteWholeFile(folder + "\\Kerbwick.ini", "rumble = 1\r\n"));
  ChildResult result = RunIn(folder, "write-threads 6 15", "startup_probe.exe");
  EXPECT_EQ(result.exitCode, 0u);
  EXPECT_EQ(result.output.rfind("done, 0 failed\n", 0), 0u) << result.output;
  std::string text = ReadWholeFile(folder + "\\Kerbwick.ini");
  EXPECT_EQ(text.rfind("rumble = 1\r\n", 0), 0u) << text;
  // 12 bytes for the rumble line and 6 times 15 for the threads make 102. The exact size rules out
  // doubled or leftover lines, and the loop below then finds each key in whatever order the
  // threads came.
  EXPECT_EQ(text.size(), std::string("rumble = 1\r\n").size() + 6 * std::string("thread_0 = 15\r\n").size()) << text;
  for (int i = 0; i < 6; i++) {
    // The CRLF in front makes sure that the match begins a line; the rumble line, checked to be
    // first, supplies it for the first thread's key.
    EXPECT_NE(text.find("\r\nthread_" + std::to_string(i) + " = 15\r\n"), std::string::npos) << text;
  }
}

TEST(HostStart, TestRunTimerEndsTheRunNormally) {
  std::string folder = ProgramFolder("test-run", "startup_probe.exe");
  // The frames counted are the pictures the render thread presented.
  ChildResult result = RunIn(folder, "test-run 1 5", "startup_probe.exe");
  EXPECT_EQ(result.exitCode, 0u);
  std::string log = Log(folder);
  // With an empty prefix this is the complete list of INFO lines, so an added, missing or
  // reordered one fails the test.
  EXPECT_EQ(LogLines(log, "INFO", ""),
            (std::vector<std::string>{"test mode: the run stops by itself after 1 seconds",
                                      "test run finished after 1 seconds: the game presented 5 frames.",
                                      "Please send Kerbwick.log (next to Kerbwick.exe) to Orvik.",
                                      "closed normally"}))
      << log;
  std::smatch finished;
  ASSERT_TRUE(std::regex_search(log, finished, std::regex(R"(\[ *(\d+)\.(\d{3})\] INFO test run finished)")));
  // The log's time stamp turned into milliseconds: "[  1.003]" gives 1003. The bound is 990 and
  // not 1000, which leaves 10 ms for clocks that do not agree exactly.
  EXPECT_GE(std::stoi(finished[1]) * 1000 + std::stoi(finished[2]), 990);
}

TEST(HostStart, TheLastStrayWordIsTheExecutable) {
  std::string folder = ProgramFolder("stray-words");
  MakeFolder(folder + "\\Game data");
  ASSERT_TRUE(WriteWholeFile(folder + "\\Game data\\default.xbe", "not an executable"));
  // With no value after it, --seconds is itself taken as the path, although it looks like an
  // option.
  ExpectCouldNotLoad(RunIn(folder, "--trace --seconds"), folder, "--seconds");
  // A path on the command line means the flat layout, Game data or not.
  EXPECT_FALSE(IsFolder(folder + "\\Game data\\PC"));
  // The last of three stray words wins over first.xbe and --unknown. The 4:3 comes later still but
  // does not count, because --test-aspect takes it as its value, even though it then rejects it.
  ExpectCouldNotLoad(RunIn(folder, "first.xbe --unknown \"Game data\\default.xbe\" --test-aspect 4:3"),
                     folder,
                     "Game data/default.xbe");
  EXPECT_EQ(LogLines(Log(folder), "WARN", "bad"), std::vector<std::string>{"bad --test-aspect 4:3 (use e.g. 21:9)"});
  EXPECT_FALSE(IsFolder(folder + "\\Game data\\PC"));
}

// Until a graphics-card renderer exists the software one runs whatever the settings ask, and the log
// says so; with vr on it also says why the headset gets nothing.
TEST(HostStart, TheRendererThatRunsIsNamedAndVrAsksForTheGraphicsCard) {
  struct Case {
    const char* settings;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"renderer = auto\r\nvr = off\r\n", {"INFO render: software renderer (CPU)"}},
      {"renderer = software\r\n", {"INFO render: software renderer (CPU)"}},
      {"renderer = auto\r\nvr = look\r\n",
       {"WARN vr: needs the graphics card renderer", "INFO render: software renderer (CPU)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    TitleRunSetup setup;
    setup.files["Kerbwick.ini"] = c.settings;
    TitleRun run = RunTitle("renderer", setup);
    ASSERT_TRUE(run.blockRead) << run.log;
    std::vector<std::string> lines;
    // Group 1 begins at the level tag, so the expected lines carry INFO or WARN but no time. The
    // line that starts the game is collected as well, as the end mark for the checks below.
    std::regex line(R"(\[ *\d+\.\d{3}\] ((INFO|WARN) (render:|vr:|starting game).*))");
    std::stringstream stream(run.log);
    std::string text;
    while (std::getline(stream, text)) {
      std::smatch match;
      if (std::regex_match(text, match, line)) lines.push_back(match[1]);
    }
    ASSERT_FALSE(lines.empty()) << run.log;
    // The host's pictures are loaded before the renderer is chosen; their lines end with the prompts'.
    for (size_t i = lines.size(); i-- > 0;) {
      if (lines[i].find("button prompt images") != std::string::npos) {
        lines.erase(lines.begin(), lines.begin() + (long)i + 1);
        break;
      }
    }
    // Asked a second time because the erase may have taken the last line, and back() needs one.
    ASSERT_FALSE(lines.empty()) << run.log;
    // The renderer must be named before the game starts, so the start line comes last. Only its
    // beginning is compared and it is then taken off, which keeps the entry point out of the
    // expected lists.
    EXPECT_EQ(lines.back().rfind("INFO starting game at entry point", 0), 0u) << run.log;
    lines.pop_back();
    EXPECT_EQ(lines, c.lines) << run.log;
  }
}

TEST(HostStart, GameDataBesideTheProgramChoosesTheNewLayout) {
  std::string folder = ProgramFolder("new-layout");
  MakeFolder(folder + "\\Game data");
  // A file that exists but cannot be loaded is enough: the search stops at it, and the error names
  // the path that was chosen.
  ASSERT_TRUE(WriteWholeFile(folder + "\\Game data\\default.xbe", "not an executable"));
  ExpectCouldNotLoad(RunIn(folder, ""), folder, ForwardSlashes(folder) + "/Game data/default.xbe");
  // The folder is there although the load failed, so the host sets up its layout before it loads
  // the game.
  EXPECT_TRUE(IsFolder(folder + "\\Game data\\PC"));
  EXPECT_FALSE(IsFolder(folder + "\\data"));
  EXPECT_FALSE(IsFolder(folder + "\\screenshots"));
}

TEST(HostStart, DefaultXbeIsSearchedInItsOrderAndTheSetupTakesTheFirstRun) {
  // The program two folders down, so that the folders above it belong to this test alone.
  std::string root = ScratchFolder("search-order");
  std::string above = root + "\\above";
  std::string folder = above + "\\program";
  std::string current = root + "\\current";
  MakeFolder(above);
  MakeFolder(folder);
  MakeFolder(current);
  // This folder stays when its default.xbe is deleted further down, so the later runs still search
  // with "Game data" beside the program.
  MakeFolder(folder + "\\Game data");
  ASSERT_TRUE(CopyInto(FolderOfThisProgram() + "\\Kerbwick.exe", folder));
  struct Place {
    std::string file;
    std::string named;
  };
  std::string program = ForwardSlashes(folder);
  // Listed in the order of the search, with the path as the log names it. The file in the current
  // folder is named without any folder, and the two above the program are reached through "..".
  const Place places[] = {
      {folder + "\\Game data\\default.xbe", program + "/Game data/default.xbe"},
      {current + "\\default.xbe", "default.xbe"},
      {folder + "\\default.xbe", program + "/default.xbe"},
      {above + "\\default.xbe", program + "/../default.xbe"},
      {root + "\\default.xbe", program + "/../../default.xbe"},
  };
  // All five files exist at first. Each run must name the first one left, which is then deleted,
  // so the second run sees four, the third three, and the final order is proved pair by pair.
  // After the loop none is left.
  for (const Place& place : places) ASSERT_TRUE(WriteWholeFile(place.file, "not an executable"));
  for (const Place& place : places) {
    SCOPED_TRACE(place.named);
    ExpectCouldNotLoad(RunIn(folder, "", "Kerbwick.exe", current), folder, place.named);
    DeleteFileA(place.file.c_str());
  }

  // No file and no setup program: the only case here in which the host has to tell the player with
  // a message box, and it ends with exit code 1.
  ChildResult missing = RunIn(folder, "", "Kerbwick.exe", current);
  EXPECT_EQ(missing.exitCode, 1u);
  ASSERT_EQ(missing.boxTexts.size(), 1u);
  EXPECT_EQ(missing.boxTexts[0],
            "default.xbe not found. Put the game's files in a \"Game data\" folder next to Kerbwick.exe (or "
            "Kerbwick.exe in the game folder), or pass the path to default.xbe.\n\nDetails are in Kerbwick.log next "
            "to Kerbwick.exe.");

  // With the setup program beside it, the host hands over and ends normally, without a message.
  AddSetupStandIn(folder);
  ChildResult handed = RunIn(folder, "", "Kerbwick.exe", current);
  EXPECT_EQ(handed.exitCode, 0u);
  EXPECT_TRUE(handed.boxTexts.empty());
  std::string log = Log(folder);
  EXPECT_EQ(LogLines(log, "INFO", "the game's files"),
            std::vector<std::string>{"the game's files are not installed yet: KerbwickSetup.exe started"});
  // The hand-over takes the normal way out, so this line must be logged as it is after a finished
  // run.
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(INFO closed normally\n$)"))) << log;
  std::string record = folder + "\\setup_stand_in_arguments.txt";
  for (int i = 0; i < 300 && !FileExists(record); i++) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(ReadWholeFile(record), "--first-run\n");
}
