// The script's output as the progress page reads it: lines cut from chunks at any offset, the "@@"
// progress lines, the log view, and the command lines of the window's two tasks.
#include "script/script_lines.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "script/script_command.h"

namespace {

// The reader's line callback. The context is the vector that LinesOf passes along, and push_back
// copies the text, so the line need not outlive the call.
void Collect(void* context, const char* line) { ((std::vector<std::string>*)context)->push_back(line); }

// Feeds the stream in pieces that end at the given offsets, with one reader carrying an unfinished
// line from piece to piece. The cuts must ascend and stay within the stream, as cut - at is
// unsigned. No cuts means one single piece, and a cut at 0 or at the end feeds an empty piece.
// EndScriptOutput must come last: it hands over a final line that has no line feed.
std::vector<std::string> LinesOf(const std::string& stream, const std::vector<size_t>& cuts) {
  ScriptLineReader reader = {};
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t cut : cuts) {
    FeedScriptOutput(&reader, stream.data() + at, cut - at, Collect, &lines);
    at = cut;
  }
  FeedScriptOutput(&reader, stream.data() + at, stream.size() - at, Collect, &lines);
  EndScriptOutput(&reader, Collect, &lines);
  return lines;
}

// A recorded stream: CRLF and LF lines, a 5000-byte line, invalid UTF-8, blank lines and a last
// line without its line feed.
std::string RecordedStream() {
  // The carriage return before "no end" has no line feed after it, so it tests that a lone one
  // does not end a line.
  return "@@plan 4\r\n@@step 1 Reading the disc\r\nplain line\n\r\n" + std::string(5000, 'x') +
         "\r\n\xff\xfe broken \xc3\r\n@@pct .5\r\n   indented\rno end";
}

// The uncut stream is checked against a hand-written list first, so the later comparisons can't
// merely agree on a shared mistake. In that list the 5000-byte line is cut to kScriptLineBytes
// with its rest dropped, not continued as another line, the blank line is kept, invalid UTF-8
// passes unchanged, and the lone carriage return disappears, joining "   indented" and "no end".
TEST(ScriptOutput, EveryCutOfOneStreamGivesTheSameLines) {
  std::string stream = RecordedStream();
  std::vector<std::string> whole = LinesOf(stream, {});
  const std::vector<std::string> expected = {"@@plan 4",
                                             "@@step 1 Reading the disc",
                                             "plain line",
                                             "",
                                             std::string(kScriptLineBytes, 'x'),
                                             "\xff\xfe broken \xc3",
                                             "@@pct .5",
                                             "   indentedno end"};
  EXPECT_EQ(whole, expected);
  // Runs from 0 to the full size, so the cut also falls between a carriage return and its line
  // feed, between the two "@" signs and inside the over-long line. The ASSERT stops at the first
  // offset that fails instead of reporting thousands.
  for (size_t cut = 0; cut <= stream.size(); cut++) {
    ASSERT_EQ(LinesOf(stream, {cut}), expected) << "cut at " << cut;
  }
  // And byte by byte.
  std::vector<size_t> everyByte;
  // Offsets 1 to size - 1 give one-byte pieces, the last of them fed by the final call in LinesOf.
  for (size_t i = 1; i < stream.size(); i++) everyByte.push_back(i);
  EXPECT_EQ(LinesOf(stream, everyByte), expected);
}

// Each case lists the whole record expected after one line, so a field changed by mistake fails as
// well as one left unchanged. A step line also resets the fraction to -1 and empties the note.
// Keywords must match as whole words: "@@stepping 1" changes nothing, and neither does "@@end
// okay". Numbers are read up to the first character that doesn't fit, so "12abc" gives 12, "x"
// gives 0 and "0.5.5" gives 0.5.
TEST(ScriptOutput, ProgressLinesChangeTheTaskRecord) {
  struct Case {
    const char* line;
    int32_t step, plan, kept;
    float fraction;
    const char* title;
    const char* note;
    const char* error;
    bool endOk;
  };
  // Starting from step 9, plan 9, kept 9, fraction 0.75, title "old", note "old", error "old".
  const Case cases[] = {
      {"@@step 2 Copying the files", 2, 9, 9, -1, "Copying the files", "", "old", false},
      {"@@step 3", 3, 9, 9, -1, "", "", "old", false},
      {"@@step 12abc rest", 12, 9, 9, -1, "abc rest", "", "old", false},
      {"@@plan 4", 9, 4, 9, 0.75f, "old", "old", "old", false},
      {"@@plan 12abc", 9, 12, 9, 0.75f, "old", "old", "old", false},
      {"@@plan x", 9, 0, 9, 0.75f, "old", "old", "old", false},
      {"@@pct .5", 9, 9, 9, 0.5f, "old", "old", "old", false},
      {"@@pct 1", 9, 9, 9, 1.0f, "old", "old", "old", false},
      {"@@pct 0.25", 9, 9, 9, 0.25f, "old", "old", "old", false},
      {"@@pct", 9, 9, 9, 0, "old", "old", "old", false},
      {"@@pct 0.5.5", 9, 9, 9, 0.5f, "old", "old", "old", false},
      {"@@note 3 of 7 pictures", 9, 9, 9, 0.75f, "old", "3 of 7 pictures", "old", false},
      {"@@kept 5", 9, 9, 5, 0.75f, "old", "old", "old", false},
      {"@@end ok", 9, 9, 9, 0.75f, "old", "old", "old", true},
      {"@@end okay", 9, 9, 9, 0.75f, "old", "old", "old", false},
      {"@@end fail The disc could not be read.", 9, 9, 9, 0.75f, "old", "old", "The disc could not be read.", false},
      {"@@stepping 1", 9, 9, 9, 0.75f, "old", "old", "old", false},
      {"@@unknown 1", 9, 9, 9, 0.75f, "old", "old", "old", false},
      {"@@", 9, 9, 9, 0.75f, "old", "old", "old", false},
  };
  for (const Case& c : cases) {
    // A fresh state for each case keeps one line's effect out of the next.
    SetupState state = {};
    TaskRecord& task = state.task;
    // The starting values are neither zero nor empty and differ from what the lines set, so a
    // cleared field can be told from an untouched one: "@@plan x" must give 0, "@@unknown 1" must
    // leave 9.
    task.step = task.plan = task.keptCount = 9;
    task.fraction = 0.75f;
    strcpy(task.stepTitle, "old");
    strcpy(task.note, "old");
    strcpy(state.errorText, "old");
    ParseScriptLine(&state, c.line);
    EXPECT_EQ(task.step, c.step) << c.line;
    EXPECT_EQ(task.plan, c.plan) << c.line;
    EXPECT_EQ(task.keptCount, c.kept) << c.line;
    EXPECT_FLOAT_EQ(task.fraction, c.fraction) << c.line;
    EXPECT_STREQ(task.stepTitle, c.title) << c.line;
    EXPECT_STREQ(task.note, c.note) << c.line;
    EXPECT_STREQ(state.errorText, c.error) << c.line;
    EXPECT_EQ(task.endOk, c.endOk) << c.line;
    EXPECT_EQ(state.logCount, 0) << c.line;  // progress lines never reach the log view
  }
}

// The field sizes include the terminating zero, so a text that is too long ends up one byte
// shorter than its field.
TEST(ScriptOutput, LongTextsAreCutToTheirFields) {
  SetupState state = {};
  std::string title = "@@step 1 " + std::string(300, 't');
  ParseScriptLine(&state, title.c_str());
  EXPECT_EQ(strlen(state.task.stepTitle), kStepTitleBytes - 1);
  std::string error = "@@end fail " + std::string(1500, 'e');
  ParseScriptLine(&state, error.c_str());
  EXPECT_EQ(strlen(state.errorText), kErrorTextBytes - 1);
  // A cut never leaves half a character: 2-byte characters across the 255th byte.
  std::string note = "@@note " + std::string(254, 'n') + "\xc3\xa9";
  // The note is 256 bytes long: 254 letters and a character of two bytes. A plain cut at 255 would
  // keep the first of those two, so the whole character is dropped and 254 bytes remain.
  ParseScriptLine(&state, note.c_str());
  EXPECT_EQ(strlen(state.task.note), 254u);
}

// Nine lines go in. The empty one and the one of spaces are skipped, which leaves seven for six
// places, so "one" is pushed out. Leading spaces are removed, so "  two" is kept as "two".
TEST(ScriptOutput, TheLogViewKeepsTheLastSixLines) {
  SetupState state = {};
  for (const char* line : {"one", "  two", "", "   ", "three", "four", "five", "six", "seven"}) {
    ParseScriptLine(&state, line);
  }
  ASSERT_EQ(state.logCount, kLogViewLines);
  // This list must have kLogViewLines entries, as the loop below indexes it up to that count.
  const char* expected[] = {"two", "three", "four", "five", "six", "seven"};
  for (int i = 0; i < kLogViewLines; i++) EXPECT_STREQ(state.logLines[i], expected[i]) << i;
  std::string longLine(400, 'l');
  // One more line moves the view up by one: "two" leaves, "three" becomes the first, and the long
  // line takes index 5, cut to its field.
  AppendLogLine(&state, longLine.c_str());
  EXPECT_STREQ(state.logLines[0], "three");
  EXPECT_EQ(strlen(state.logLines[5]), kLogLineBytes - 1);
}

// Casts each unit to one char, which is right for ASCII only. The command lines in this test hold
// nothing else.
std::string Narrow(const WideChar* text) {
  std::string out;
  for (; *text != 0; text++) out += (char)*text;
  return out;
}

// Widens byte by byte without decoding UTF-8, so it too suits ASCII text only.
std::u16string U16(const char* text) {
  std::u16string out;
  for (; *text != 0; text++) out += (char16_t)*text;
  return out;
}

// The source holds quotes and ends in a backslash, the two hard cases of Windows quoting. A quote
// inside becomes \", and the last backslash is doubled, as otherwise it would escape the closing
// quote. The backslash after "D:" stands before an ordinary letter and stays single.
TEST(ScriptCommand, TheTwoTasksLines) {
  std::u16string python = U16("C:\\Games\\The Quimbles Kerbwick\\python\\python.exe");
  std::u16string script = U16("C:\\Games\\The Quimbles Kerbwick\\setup\\kwsetup.py");
  std::u16string folder = U16("C:\\Games\\The Quimbles Kerbwick");
  std::u16string source = U16("D:\\My \"Disc\"\\");
  WideChar arguments[kInstallArgumentChars + 1];
  BuildInstallArguments((const WideChar*)source.c_str(), arguments, kInstallArgumentChars + 1);
  WideChar line[kScriptCommandLineChars];
  BuildScriptCommandLine((const WideChar*)python.c_str(),
                         (const WideChar*)script.c_str(),
                         arguments,
                         (const WideChar*)folder.c_str(),
                         line,
                         kScriptCommandLineChars);
  EXPECT_EQ(Narrow(line),
            "\"C:\\Games\\The Quimbles Kerbwick\\python\\python.exe\" -u -X utf8 \"C:\\Games\\The Quimbles "
            "Kerbwick\\setup\\kwsetup.py\" --source \"D:\\My \\\"Disc\\\"\\\\\" --verify-all --icon game --progress "
            "--target \"C:\\Games\\The Quimbles Kerbwick\"");
  BuildScriptCommandLine((const WideChar*)python.c_str(),
                         (const WideChar*)script.c_str(),
                         kRepairTaskArguments,
                         (const WideChar*)U16("C:\\").c_str(),
                         line,
                         kScriptCommandLineChars);
  EXPECT_EQ(
      Narrow(line),
      "\"C:\\Games\\The Quimbles Kerbwick\\python\\python.exe\" -u -X utf8 \"C:\\Games\\The Quimbles "
      "Kerbwick\\setup\\kwsetup.py\" --prompts-only --replace-changed --icon game --progress --target \"C:\\\\\"");
}

}  // namespace
