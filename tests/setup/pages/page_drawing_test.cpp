// The pages' drawing: the overall progress and what is drawn of it, the path box's elision, the
// title's fitting, text blocks, and each page's texts and shapes as a recording canvas sees them at
// the layout's coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "page_test_support.h"
#include "pages/page_controls.h"
#include "pages/page_drawing.h"
#include "pages/page_input.h"
#include "text/text_drawing.h"

namespace {

// Returns a fresh state by value, so each test can change its copy without touching another's. The
// state is zeroed and then initialised for the page; a test that wants a certain running task,
// path or focus sets it afterwards and before drawing.
SetupState StateOn(int page) {
  SetupState state = {};
  InitSetupState(&state, page);
  return state;
}

// ---- Progress

TEST(Progress, OverallProgressAndItsPercent) {
  struct Case {
    const char* name;
    int kind, plan, step;
    float fraction;
    // This value is not clamped. "@@pct 50" in step 2 of 4 gives (1 + 50) / 4 = 12.75, and step 0
    // gives (0 - 1 + 0) / 4 = -0.25.
    float overall;  // as the record has it
    // Taken from the clamped progress and rounded to the nearest whole, halves upwards: 0.375
    // shows as 38 and 0.125 as 13, while 12.75 stops at 100 and -0.25 at 0.
    int percent;    // as drawn
    const char* stepLine;
  };
  const Case cases[] = {
      {"plan 4, step 2, half", kTaskInstall, 4, 2, 0.5f, 0.375f, 38, "Step 2 of 4"},
      {"plan 4, step 1, unknown", kTaskInstall, 4, 1, -1, 0.125f, 13, "Step 1 of 4"},
      {"plan 4, step 4, done", kTaskRepair, 4, 4, 1, 1, 100, "Step 4 of 4"},
      {"no plan", kTaskInstall, 0, 3, 0.25f, 0.25f, 25, ""},
      {"no plan, unknown", kTaskInstall, 0, 0, -1, 0, 0, ""},
      {"program copy ignores the plan", kTaskProgramCopy, 4, 3, 0.7f, 0.7f, 70, "Step 3 of 4"},
      {"program copy, unknown", kTaskProgramCopy, 0, 0, -1, -1, 0, ""},
      {"@@pct 50", kTaskInstall, 0, 0, 50, 50, 100, ""},
      {"@@pct 50 within a plan", kTaskInstall, 4, 2, 50, 12.75f, 100, "Step 2 of 4"},
      {"a step past the plan", kTaskInstall, 4, 6, 0.5f, 1.375f, 100, "Step 6 of 4"},
      {"step 0 of a plan", kTaskInstall, 4, 0, 0, -0.25f, 0, "Step 0 of 4"},
  };
  for (const Case& c : cases) {
    TaskRecord task = {};
    StoreWord(task.kind, c.kind);
    task.plan = c.plan, task.step = c.step, task.fraction = c.fraction;
    EXPECT_FLOAT_EQ(OverallProgress(task), c.overall) << c.name;
    // Whatever the record holds, the drawn value has to stay within 0 to 1, because the bar's
    // width is a multiple of it. The cases with 12.75, 1.375, -0.25 and the program copy's -1 are
    // the ones that need the clamp.
    EXPECT_GE(DrawnProgress(task), 0.0f) << c.name;
    EXPECT_LE(DrawnProgress(task), 1.0f) << c.name;
    EXPECT_EQ(ProgressPercent(task), c.percent) << c.name;
    char line[64];
    StepLine(task, line, sizeof(line));
    EXPECT_STREQ(line, c.stepLine) << c.name;
    EXPECT_EQ(task.fraction, c.fraction) << "the record keeps what the script said: " << c.name;
  }
}

// Gives the first paint of that kind whose position and size all lie within 0.01 of the wanted
// ones; the slack absorbs float rounding in computed layouts. The result points into the log, so
// it must not outlive it. nullptr means no such shape, which some tests assert on purpose.
const RecordedPaint* FindShape(const PaintLog& log, int kind, float x, float y, float width, float height) {
  for (const RecordedPaint& p : log.paints) {
    const PaintRecord& r = p.record;
    if (r.kind == kind && std::fabs(r.x - x) < 0.01f && std::fabs(r.y - y) < 0.01f &&
        std::fabs(r.width - width) < 0.01f && std::fabs(r.height - height) < 0.01f) {
      return &p;
    }
  }
  return nullptr;
}

TEST(Progress, AScriptsPercentAboveOneKeepsTheBarInItsBox) {
  // The fonts come before anything that draws a page or measures text; the tests that only check
  // numbers do without them.
  LoadPageFonts();
  SetupState state = StateOn(kPageNumberProgress);
  state.task.fraction = 50;  // "@@pct 50"
  PaintLog log;
  DrawPageOn(&state, log.Canvas());
  EXPECT_NE(log.FindText("100%"), nullptr);
  EXPECT_EQ(log.FindText("5000%"), nullptr);
  EXPECT_NE(FindShape(log, kPaintRoundedRect, 120, 258, 560, 26), nullptr) << "the bar's box";
  // The fill is picked out by its gold colour at the bar's top, y 258. The box runs from 120 to
  // 120 + 560 = 680, so a fill 50 times as wide would end far beyond it.
  for (const RecordedPaint& p : log.paints) {
    if (p.record.kind == kPaintRoundedRect && p.record.y == 258 && p.record.colour == kGold) {
      EXPECT_LE(p.record.x + p.record.width, 680.0f) << "the fill runs past the box";
    }
  }
  // In pixels too: the same page as a full bar.
  std::vector<uint32_t> over(800 * 560), full(800 * 560);
  DrawTarget target;
  // One target serves both buffers and is set up again for each. Only the fraction changes between
  // the two draws, so a pixel that differs can only come from how 50 is drawn compared with 1.
  InitDrawTarget(&target, over.data(), 800, 560, 1.0f);
  DrawPage(&state, &target);
  state.task.fraction = 1;
  InitDrawTarget(&target, full.data(), 800, 560, 1.0f);
  DrawPage(&state, &target);
  EXPECT_TRUE(over == full);
}

TEST(Progress, TheProgressPageShowsItsPartsAtTheirPlaces) {
  LoadPageFonts();
  SetupState state = StateOn(kPageNumberProgress);
  StoreWord(state.task.running, 1);
  // Overall this is (2 - 1 + 0.5) / 4 = 0.375, the source of both the "38%" text and the fill's
  // width of 560 * 0.375 = 210 checked below.
  state.task.plan = 4, state.task.step = 2, state.task.fraction = 0.5f;
  snprintf(state.task.stepTitle, sizeof(state.task.stepTitle), "%s", "checking the game's files");
  snprintf(state.task.note, sizeof(state.task.note), "%s", "12 of 80 archives");
  const char* lines[] = {"one",
                         "two",
                         "three",
                         "four",
                         "five",
                         "six is a very long line of the script's output that would never fit into the log box "
                         "whatever the font, so it is cut"};
  for (int i = 0; i < 6; i++) snprintf(state.logLines[i], sizeof(state.logLines[i]), "%s", lines[i]);
  state.logCount = 6;
  PaintLog log;
  DrawPageOn(&state, log.Canvas());

  const RecordedPaint* step = log.FindText("Step 2 of 4");
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->record.size, 14);
  EXPECT_EQ(step->record.y, 200);
  EXPECT_EQ(step->record.colour, kGold);
  const RecordedPaint* title = log.FindText("Checking the game's files");
  ASSERT_NE(title, nullptr) << "the step title with its first letter capitalised";
  EXPECT_EQ(title->record.size, 16);
  const RecordedPaint* percent = log.FindText("38%");
  ASSERT_NE(percent, nullptr);
  EXPECT_EQ(percent->record.y, 276);
  // The percent is centred on the bar: 120 + 560 / 2 = 400.
  EXPECT_EQ(percent->record.x, 400);
  const RecordedPaint* note = log.FindText("12 of 80 archives");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->record.size, 13);
  const RecordedPaint* fill = FindShape(log, kPaintRoundedRect, 120, 258, 560 * 0.375f, 26);
  EXPECT_NE(fill, nullptr) << "the bar filled to 37.5 %";
  EXPECT_NE(FindShape(log, kPaintRoundedRect, 110, 314, 580, 106), nullptr) << "the log box";
  // The log's six lines from (122, 333), 16 apart, each at most 556 wide, the last brighter.
  std::vector<const RecordedPaint*> logLines;
  for (const RecordedPaint& p : log.paints)
    if (p.record.kind == kPaintText && p.record.size == 12 && p.record.x == 122) logLines.push_back(&p);
  // The lines are recognised by size 12 and x 122 alone. The exact count matters twice: the loop
  // below indexes six entries, and a seventh text in that style would shift the pairing with the
  // input lines.
  ASSERT_EQ(logLines.size(), 6u);
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(logLines[i]->record.y, 333 + 16 * i);
    EXPECT_LE(MeasureText(logLines[i]->record.font, 12, logLines[i]->text.c_str()), 556.0f);
    // A search backwards that starts at position 0 can match only there, so this is a prefix test:
    // the text shown must be the input's beginning, with nothing put in front or in place of the
    // cut part.
    EXPECT_EQ(std::string(lines[i]).rfind(logLines[i]->text, 0), 0u) << "a line keeps its beginning";
  }
  // The sixth line has to be shortened, yet more than 40 bytes must remain, so that a cut which
  // throws away nearly the whole line fails as well.
  EXPECT_LT(logLines[5]->text.size(), strlen(lines[5]));
  EXPECT_GT(logLines[5]->text.size(), 40u);
  // Adds the red, green and blue channels, giving 0 to 765, enough to rank the greys of the log
  // lines.
  auto brightness = [](uint32_t c) { return (c >> 16 & 255) + (c >> 8 & 255) + (c & 255); };
  for (int i = 0; i < 5; i++) EXPECT_GT(brightness(logLines[5]->record.colour), brightness(logLines[i]->record.colour));
  // The fraction is known: no sweep.
  for (const RecordedPaint& p : log.paints) EXPECT_FALSE(p.record.kind == kPaintRoundedRect && p.record.width == 80);
}

TEST(Progress, AnUnknownFractionSweepsALightBlockOnceEvery1Point67Seconds) {
  LoadPageFonts();
  // Draws the page at one moment and returns the left edge of the sweeping block, known by its
  // width of 80 at the bar's top. -1000 stands for no block, a value no sweep position reaches.
  // The fraction is left as the initial state has it, which is what makes an install sweep.
  auto sweepAt = [](float clock, int kind) -> float {
    SetupState state = StateOn(kPageNumberProgress);
    StoreWord(state.task.kind, kind);
    state.clock = clock;
    PaintLog log;
    DrawPageOn(&state, log.Canvas());
    for (const RecordedPaint& p : log.paints)
      if (p.record.kind == kPaintRoundedRect && p.record.width == 80 && p.record.y == 258) return p.record.x;
    return -1000;
  };
  float start = sweepAt(0, kTaskInstall);
  // The block starts wholly to the left of the bar and travels 560 + 80 = 640 in one period of 1 /
  // 0.6 seconds.
  EXPECT_FLOAT_EQ(start, 120 - 80);
  // Half a period is half the travel: 40 + 320 = 360.
  EXPECT_NEAR(sweepAt(1.0f / 0.6f * 0.5f, kTaskInstall), 120 - 80 + 320, 0.01f);
  // A period and a quarter wraps round to a quarter of the travel, 40 + 160 = 200, which shows
  // that the sweep repeats instead of running on.
  EXPECT_NEAR(sweepAt(1.0f / 0.6f * 1.25f, kTaskInstall), 120 - 80 + 160, 0.05f);
  // At 0.5 seconds an install's block would stand at 40 + 0.3 * 640 = 232, well inside the bar, so
  // its absence here comes from the task's kind and not from the moment chosen.
  EXPECT_EQ(sweepAt(0.5f, kTaskProgramCopy), -1000) << "a program copy shows its fraction only";
}

// ---- The path box

bool ValidUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char c = text[i];
    // The lead byte's top bits decide: 110 means one more byte, 1110 two, 11110 three. 99 marks a
    // byte that cannot start a character, such as a stray continuation byte.
    size_t more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 99;
    // A sequence that runs past the end is refused before its bytes are read. For "é" without its
    // second byte, i is 0, more is 1 and the size is 1, so 1 >= 1 fails it. The extra 1 for plain
    // characters lets the last byte of the text through.
    if (more == 99 || i + more >= text.size() + (more == 0 ? 1 : 0)) return false;
    for (size_t k = 1; k <= more; k++)
      if (((unsigned char)text[i + k] & 0xC0) != 0x80) return false;
    i += more + 1;
  }
  return true;
}

TEST(PathBox, ALongPathKeepsItsDriveAndFirstFolderAnEllipsisAndItsTail) {
  LoadPageFonts();
  // 300 characters of folders full of two- and three-byte characters.
  std::string path = "C:\\Games\\";
  while (path.size() < 500) path += "Spiele é✓ Ordner\\";
  path += "Kerbwick Café ✓.iso";
  // Ends the text after the first of the two bytes of "é". Without this check, a validator that
  // accepted everything would make the assertions in the loop below meaningless.
  ASSERT_FALSE(ValidUtf8(path.substr(0, path.find("é") + 1)));  // the checker sees a split
  ASSERT_TRUE(ValidUtf8(path));
  // Half-unit steps give 881 widths, so the cut falls at many places in the path, including next
  // to and between the multi-byte characters where a cut by bytes would go wrong.
  for (float width = 120; width <= 560; width += 0.5f) {
    char shown[2048];
    // The buffer is much larger than the path of some 500 bytes, so the width alone decides what
    // is cut.
    ElidePath(path.c_str(), width, shown, sizeof(shown));
    std::string text = shown;
    SCOPED_TRACE(width);
    ASSERT_EQ(text.rfind("C:\\Games\\…", 0), 0u) << text;
    ASSERT_TRUE(ValidUtf8(text)) << text;
    ASSERT_LE(MeasureText(kPathFont, kPathSize, shown), width);
    // strlen counts bytes, as substr does: the head is 9 bytes and the ellipsis 3, so the tail
    // starts at byte 12.
    std::string tail = text.substr(strlen("C:\\Games\\…"));
    ASSERT_EQ(path.compare(path.size() - tail.size(), tail.size(), tail), 0) << "the tail is the path's end";
    // As much of the end as fits: one character more would not.
    size_t from = path.size() - tail.size();
    // There must be a character in front of the tail to add back; this also keeps the step to the
    // left from going below index 0.
    if (from > 0 && tail.size() < 400) {
      size_t before = from - 1;
      while (((unsigned char)path[before] & 0xC0) == 0x80) before--;
      std::string longer = "C:\\Games\\…" + path.substr(before);
      ASSERT_GT(MeasureText(kPathFont, kPathSize, longer.c_str()), width);
    }
  }
}

// The head kept before the ellipsis ends at the path's second separator, provided it comes early
// enough. A path that fits its width is left as it is.
TEST(PathBox, ShortPathsStandWholeAndWithoutEarlySeparatorsTheEllipsisLeads) {
  LoadPageFonts();
  char shown[2048];
  ElidePath("C:\\Games\\Kerbwick", 500, shown, sizeof(shown));
  EXPECT_STREQ(shown, "C:\\Games\\Kerbwick");
  // The second separator comes only after the long folder name, at index 35, so no head is kept:
  // even the drive goes and the text begins with the ellipsis.
  std::string late = "D:\\A folder whose name runs past 24\\";
  for (int i = 0; i < 20; i++) late += "more\\";
  late += "default.xbe";
  ElidePath(late.c_str(), 300, shown, sizeof(shown));
  EXPECT_EQ(std::string(shown).rfind("…", 0), 0u) << shown;
  EXPECT_NE(std::string(shown).find("default.xbe"), std::string::npos);
  // Forward slashes count as separators too. The two leading ones are already the first and
  // second, so the head is just "//" and the server's name falls into the part that may be cut.
  std::string slashes = "//server/share/";
  for (int i = 0; i < 30; i++) slashes += "folder/";
  ElidePath(slashes.c_str(), 300, shown, sizeof(shown));
  EXPECT_EQ(std::string(shown).rfind("//…", 0), 0u) << shown;
}

TEST(PathBox, TheMarkNeedsRoomAndShowsTheValidity) {
  LoadPageFonts();
  // Without a mark the text has 580 - 28 = 552, a margin of 14 on each side. Either mark takes a
  // further 26, so a path is elided alike whether the source is valid or not.
  EXPECT_EQ(PathTextWidth(580, kSourceNothing), 552);
  EXPECT_EQ(PathTextWidth(580, kSourceValid), 526);
  EXPECT_EQ(PathTextWidth(580, kSourceNotValid), 526);
  struct Case {
    int validity;
    const char* mark;
    bool green;
  };
  for (const Case& c : {Case{kSourceValid, "✓", true}, Case{kSourceNotValid, "!", false}}) {
    PaintLog log;
    DrawPathBox(log.Canvas(), 110, 292, 580, "C:\\Games", "Nothing chosen yet", c.validity);
    const RecordedPaint* mark = log.FindText(c.mark);
    ASSERT_NE(mark, nullptr);
    // Colours are 0xRRGGBB, so the shift by 16 leaves red alone. Comparing red with green tells
    // the two marks apart without fixing their exact shades.
    uint32_t red = mark->record.colour >> 16, green = mark->record.colour >> 8 & 255;
    EXPECT_EQ(green > red, c.green);
    // The mark must lie in the 26 units at the right that the text width leaves free, beyond x
    // 664; otherwise a long path would run into it.
    EXPECT_GT(mark->record.x, 110 + 580 - 26);
    EXPECT_EQ(log.FindText("Nothing chosen yet"), nullptr);
  }
  PaintLog empty;
  // An empty path is what brings up the placeholder. With no source judged there must be neither
  // of the two marks.
  DrawPathBox(empty.Canvas(), 110, 292, 580, "", "Nothing chosen yet", kSourceNothing);
  EXPECT_NE(empty.FindText("Nothing chosen yet"), nullptr);
  EXPECT_EQ(empty.FindText("✓"), nullptr);
  EXPECT_EQ(empty.FindText("!"), nullptr);
  EXPECT_NE(FindShape(empty, kPaintRoundedRect, 110, 292, 580, 34), nullptr);
}

// ---- Titles and text blocks

TEST(PageText, ATitleWiderThan564IsDrawnSmallerToFit) {
  LoadPageFonts();
  const char* longTitle = "THE QUIMBLES KERBWICK AND THE GREAT RACE";
  // The size starts at 38 and shrinks only when the title would be wider than 564. The check that
  // follows wants the width close to 564, so shrinking further than needed fails too, and the
  // short title shows that nothing is enlarged or reduced without cause.
  float size = FittedTitleSize(longTitle);
  EXPECT_LT(size, 38);
  EXPECT_NEAR(MeasureText(2, size, longTitle), 564, 0.5f);
  EXPECT_EQ(FittedTitleSize("KERBWICK"), 38);
  // The game's own title as drawn on a page fits too.
  PaintLog log;
  SetupState state = StateOn(0);
  DrawPageOn(&state, log.Canvas());
  const RecordedPaint* title = log.FindText(kGameTitle);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->record.font, 2u);
  EXPECT_EQ(title->record.x, 400);
  EXPECT_EQ(title->record.alignment, (uint32_t)kAlignCentre);
  EXPECT_EQ(title->record.colour, kWhite);
  EXPECT_GT(title->record.outlineWidth, 0);
  EXPECT_LE(MeasureText(2, title->record.size, kGameTitle), 564.01f);
}

TEST(PageText, TextBlocksWrapWithinTheirWidthAndMeasureWithoutATarget) {
  LoadPageFonts();
  const char* text =
      "The folder with default.xbe and the .vpf files from your own disc (Xbox, NTSC version), or a disc image "
      "(.iso) you made of it.";
  struct Case {
    float width;
    int maxLines;
  };
  for (const Case& c : {Case{560, 2}, Case{300, 8}, Case{200, 3}, Case{5000, 8}}) {
    PaintLog log;
    PageCanvas canvas = log.Canvas();
    // A null canvas runs the same wrapping without painting and still returns the number of lines.
    // Callers can place things under a block by that number only if both modes agree, hence the
    // same arguments in both calls.
    int32_t measured = DrawTextBlock(nullptr, 1, 15, 400, 204, c.width, 20, text, kWhite, c.maxLines);
    int32_t drawn = DrawTextBlock(&canvas, 1, 15, 400, 204, c.width, 20, text, kWhite, c.maxLines);
    EXPECT_EQ(measured, drawn);
    // Here each line is one paint, so the index of a paint is also the number of its row in the
    // loop below.
    ASSERT_EQ(log.paints.size(), (size_t)drawn);
    EXPECT_LE(drawn, c.maxLines);
    std::string joined;
    for (int i = 0; i < drawn; i++) {
      const RecordedPaint& p = log.paints[i];
      EXPECT_LE(MeasureText(1, 15, p.text.c_str()), c.width) << p.text;
      EXPECT_EQ(p.record.x, 400);
      EXPECT_EQ(p.record.alignment, (uint32_t)kAlignCentre);
      // The row's top is 204 + 20 * i. The recorded y may lie anywhere from there to 15 below, so
      // the check pins the row without fixing where within it the text is anchored.
      EXPECT_GE(p.record.y, 204 + 20 * i);
      EXPECT_LE(p.record.y, 204 + 20 * i + 15);
      // Puts back the single space that each wrap removed. That restores the input exactly,
      // because this text has single spaces and no line breaks of its own.
      joined += (i ? " " : "") + p.text;
    }
    // Only a block that stayed below its limit is sure to hold the whole text; one that used all
    // its lines may have been cut.
    if (drawn < c.maxLines) EXPECT_EQ(joined, text) << "every word, in order";
  }
  // The edge cases of the count: empty text takes no line, a newline always starts one, and an
  // empty line between two newlines keeps its row, so "one\n\nthree" takes three.
  EXPECT_EQ(DrawTextBlock(nullptr, 1, 15, 400, 0, 560, 20, "", kWhite, 2), 0);
  EXPECT_EQ(DrawTextBlock(nullptr, 1, 15, 400, 0, 560, 20, "one\ntwo", kWhite, 8), 2);
  EXPECT_EQ(DrawTextBlock(nullptr, 1, 15, 400, 0, 560, 20, "one\n\nthree", kWhite, 8), 3);
}

// ---- Each page as recorded

struct PageCase {
  const char* name;
  SetupState state;
  std::vector<std::string> texts;  // in the order drawn, between the page title and the controls' labels
};

// Each case holds its own copy of a state together with the texts and boxes the page must show.
// The lists name what has to be there and are not complete: other paints on the page do not fail
// the test.
TEST(PageBodies, EachPageDrawsItsTextsAtTheLayoutsPlaces) {
  LoadPageFonts();
  struct Expect {
    std::string text;
    uint32_t font;
    // A y of 0 leaves the height unchecked, as for the "Update" label below.
    float size, x, y;  // y < 0: a wrapped line whose top is -y
    uint32_t alignment;
    uint32_t colour;  // 0: any
  };
  struct Case {
    const char* name;
    SetupState state;
    std::vector<Expect> texts;
    std::vector<std::vector<float>> boxes;  // rounded rectangles x, y, w, h
  };
  std::vector<Case> cases;
  // The one variable is replaced by a new state before each case, so nothing set for one page
  // reaches the next; the case list keeps a copy.
  SetupState s = StateOn(0);
  s.sourceValidity = kSourceNotValid;
  snprintf(s.sourcePath, sizeof(s.sourcePath), "%s", "D:\\not a copy");
  cases.push_back(
      {"page 0, a source that is not valid",
       s,
       {{"Choose your own copy of the game", 0, 22, 400, 176, kAlignCentre, kWhite},
        {"D:\\not a copy", 1, 14, 124, 314, kAlignLeft, 0},
        {"!", 0, 18, 670, 316, kAlignCentre, 0},
        {"That is not the game's files: a folder with default.xbe, or an .iso", 1, 13, 400, 426, kAlignCentre, kGold}},
       {{110, 292, 580, 34}}});
  s = StateOn(1);
  snprintf(s.installFolder, sizeof(s.installFolder), "%s", "C:\\Games\\The Quimbles Kerbwick");
  cases.push_back({"page 1",
                   s,
                   {{"The game is installed here", 0, 22, 400, 176, kAlignCentre, kWhite},
                    {"C:\\Games\\The Quimbles Kerbwick", 1, 14, 164, 208, kAlignLeft, 0}},
                   {{150, 186, 500, 34}}});
  // The text block of this page starts at 210 with rows 22 high, and the kept line is in the
  // fourth row: 210 + 66 = 276. The button's box is written as its own rectangle plus 3 on every
  // side, the growth that focus gives it.
  s = StateOn(3);
  s.task.keptCount = 1;
  cases.push_back({"page 3 with one kept picture",
                   s,
                   {{"All done!", 0, 22, 400, 176, kAlignCentre, kWhite},
                    {"1 picture you changed was kept as it is.", 1, 16, 400, -(210 + 22 * 3), kAlignCentre, 0}},
                   {{230 - 3, 316 - 3, 340 + 6, 48 + 6}}});
  // The error text stays empty here, which brings up the general sentence "Something went wrong."
  // in its place.
  s = StateOn(4);
  cases.push_back(
      {"page 4 without an error text",
       s,
       {{"The setup stopped", 0, 22, 400, 176, kAlignCentre, kWhite},
        {"Something went wrong.", 1, 15, 400, -206, kAlignCentre, 0},
        {"Everything the setup did is in KerbwickSetup.log, next to Kerbwick.exe.", 1, 13, 400, 396, kAlignCentre, 0}},
       {}});
  s = StateOn(5);
  s.sourceValidity = kSourceNotValid;
  snprintf(s.sourcePath, sizeof(s.sourcePath), "%s", "E:\\photos");
  cases.push_back(
      {"page 5, no folder, a source that is not valid",
       s,
       {{"Install the game", 0, 22, 400, 176, kAlignCentre, kWhite},
        {"1. Where should the game go?", 0, 15, 120, 204, kAlignLeft, kGold},
        {"No folder chosen", 1, 14, 134, 235, kAlignLeft, 0},
        {"Your saved games, settings and screenshots are kept in this folder too.", 1, 12, 120, 264, kAlignLeft, 0},
        {"2. Your own copy of the game (Xbox, NTSC):", 0, 15, 120, 288, kAlignLeft, kGold},
        {"E:\\photos", 1, 14, 134, 318, kAlignLeft, 0},
        {"That is not the game's files: a folder with default.xbe, or an .iso", 1, 13, 400, 426, kAlignCentre, kGold}},
       {{120, 213, 444, 34}, {120, 296, 560, 34}}});
  s = StateOn(5);
  s.gamePresent = true;
  snprintf(s.installFolder, sizeof(s.installFolder), "%s", "C:\\Games\\The Quimbles Kerbwick");
  // Comes after gamePresent is set, because opening the page chooses the focus from the state as
  // it then is. The grown box of Update in this case depends on it.
  OpenPage(&s, 5);  // the focus on Update
  cases.push_back({"page 5, the game present",
                   s,
                   {{"Already in this folder: kept (or choose them again)", 1, 14, 134, 318, kAlignLeft, 0},
                    {"Update", 0, 19, 280, 0, kAlignCentre, kGold}},
                   {{175 - 3, 432 - 3, 210 + 6, 40 + 6}}});
  s = StateOn(6);
  snprintf(s.installFolder, sizeof(s.installFolder), "%s", "C:\\Games\\The Quimbles Kerbwick");
  cases.push_back({"page 6",
                   s,
                   {{"Remove The Quimbles Kerbwick?", 0, 22, 400, 176, kAlignCentre, kWhite},
                    {"C:\\Games\\The Quimbles Kerbwick", 1, 14, 164, 218, kAlignLeft, 0}},
                   {{150, 196, 500, 34}, {150, 301, 22, 22}, {150, 329, 22, 22}}});
  s = StateOn(7);
  snprintf(s.errorText, sizeof(s.errorText), "%s", "This KerbwickSetup.exe is on its own.");
  cases.push_back({"page 7",
                   s,
                   {{"Some of the setup's files are missing", 0, 22, 400, 176, kAlignCentre, kWhite},
                    {"This KerbwickSetup.exe is on its own.", 1, 15, 400, -210, kAlignCentre, 0}},
                   {{295 - 3, 420 - 3, 210 + 6, 40 + 6}}});
  for (const Case& c : cases) {
    PaintLog log;
    DrawPageOn(&c.state, log.Canvas());
    SCOPED_TRACE(c.name);
    // Every page: the plate, the title, the version line, the help bar.
    EXPECT_NE(FindShape(log, kPaintRoundedRect, 96, 46, 608, 66), nullptr);
    EXPECT_NE(FindShape(log, kPaintRoundedRect, 130, 492, 540, 40), nullptr);
    const RecordedPaint* version = log.FindText("PC Setup  ·  Version 1.0");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->record.size, 15);
    EXPECT_EQ(version->record.y, 134);
    EXPECT_EQ(version->record.colour, 0xFFE600u);
    for (const Expect& e : c.texts) {
      const RecordedPaint* p = log.FindText(e.text);
      ASSERT_NE(p, nullptr) << e.text;
      EXPECT_EQ(p->record.font, e.font) << e.text;
      // The tolerance of 2.1 % just covers a focused label at the pulse's peak of 1.02: 19 becomes
      // 19.38, and 19 * 0.021 allows 0.399. Labels without focus pass at their plain size.
      EXPECT_NEAR(p->record.size, e.size, e.size * 0.021f) << e.text;  // a focused label pulses
      EXPECT_FLOAT_EQ(p->record.x, e.x) << e.text;
      if (e.y > 0) EXPECT_FLOAT_EQ(p->record.y, e.y) << e.text;
      if (e.y < 0) {
        EXPECT_GE(p->record.y, -e.y) << e.text;
        EXPECT_LE(p->record.y, -e.y + e.size) << e.text;
      }
      EXPECT_EQ(p->record.alignment, e.alignment) << e.text;
      if (e.colour != 0) EXPECT_EQ(p->record.colour, e.colour) << e.text;
    }
    for (const std::vector<float>& b : c.boxes) {
      EXPECT_NE(FindShape(log, kPaintRoundedRect, b[0], b[1], b[2], b[3]), nullptr)
          << b[0] << ", " << b[1] << " " << b[2] << " x " << b[3];
    }
  }
}

// The done page chooses its sentence by the task's kind. A removal ignores the kept count, even 3,
// and adds the error text on a line of its own; an install mentions kept pictures only when there
// are some, with the wording for one or several.
TEST(PageBodies, ThePageDoneTextsFollowTheKeptCountAndTheRemoval) {
  LoadPageFonts();
  struct Case {
    int kind, kept;
    const char* errorText;
    const char* wanted;
    const char* unwanted;
  };
  const char* stay = "Some files were in use and stay: close the game, then remove again.";
  const Case cases[] = {
      {kTaskInstall, 0, "", "The Quimbles Kerbwick is installed. Press Play:", "kept"},
      {kTaskInstall, 3, "", "3 pictures you changed were kept as they are.", "was kept"},
      {kTaskRemoval, 3, "", "The Quimbles Kerbwick was removed from this PC.", "installed."},
      {kTaskRemoval, 0, stay, "The Quimbles Kerbwick was removed from this PC.\nSome files were in use", "installed."},
  };
  for (const Case& c : cases) {
    SetupState state = StateOn(3);
    StoreWord(state.task.kind, c.kind);
    state.task.keptCount = c.kept;
    snprintf(state.errorText, sizeof(state.errorText), "%s", c.errorText);
    PaintLog log;
    DrawPageOn(&state, log.Canvas());
    std::string all;
    // Joining with newlines lets a wanted text span two paints drawn one after the other, as the
    // last case needs. The unwanted words are looked for in the whole page, labels and help
    // included.
    for (const std::string& t : log.Texts()) all += t + "\n";
    EXPECT_NE(all.find(c.wanted), std::string::npos) << all;
    EXPECT_EQ(all.find(c.unwanted), std::string::npos) << all;
  }
}

TEST(PageControlsDrawn, TheFocusedButtonIsThreeLargerWithAGoldBorderAndLabel) {
  LoadPageFonts();
  SetupState state = StateOn(1);
  state.focus = 1;
  state.clock = 10, state.focusTime = 10;  // the pulse at its peak: 0.95 + 0.07
  PaintLog log;
  DrawPageOn(&state, log.Canvas());
  EXPECT_NEAR(FocusPulse(state.clock, state.focusTime), 1.02f, 1e-4f);
  // Repair, focused: 3 larger on every side, a gold border, its label gold at 19 times the pulse.
  const RecordedPaint* fill = FindShape(log, kPaintRoundedRect, 207, 273, 386, 46);
  ASSERT_NE(fill, nullptr);
  EXPECT_FLOAT_EQ(fill->record.radius, 23);
  const RecordedPaint* border = FindShape(log, kPaintRoundedStroke, 207, 273, 386, 46);
  ASSERT_NE(border, nullptr);
  EXPECT_EQ(border->record.colour, kGold);
  const RecordedPaint* label = log.FindText("Repair current build");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->record.colour, kGold);
  EXPECT_NEAR(label->record.size, 19 * 1.02f, 1e-3f);
  EXPECT_EQ(label->record.x, 400);
  // Play, not focused: its own rectangle, a border that is not gold, a white label at 19; the small
  // Quit at 15.
  EXPECT_NE(FindShape(log, kPaintRoundedRect, 210, 226, 380, 40), nullptr);
  const RecordedPaint* playBorder = FindShape(log, kPaintRoundedStroke, 210, 226, 380, 40);
  ASSERT_NE(playBorder, nullptr);
  EXPECT_NE(playBorder->record.colour, kGold);
  EXPECT_EQ(log.FindText("Play")->record.size, 19);
  EXPECT_EQ(log.FindText("Play")->record.colour, kWhite);
  EXPECT_EQ(log.FindText("Quit")->record.size, 15);
  // Play's rectangle grown by 3 must not appear: only one button at a time has the focus look.
  EXPECT_EQ(FindShape(log, kPaintRoundedRect, 207, 223, 386, 46), nullptr);
  // The help bar shows the focused control's help.
  std::vector<std::string> texts = log.Texts();
  std::string all;
  // The help text may be wrapped into several paints, so the pieces are joined with spaces before
  // searching.
  for (const std::string& t : texts) all += t + " ";
  EXPECT_NE(all.find("Makes the game's menu pictures again"), std::string::npos);
}

TEST(PageControlsDrawn, ADisabledButtonIsFainterWithAGreyLabel) {
  LoadPageFonts();
  // On page 0 with no source chosen, Install is disabled while Quit stays usable, so one drawing
  // gives both looks to compare.
  SetupState state = StateOn(0);
  PaintLog log;
  DrawPageOn(&state, log.Canvas());
  const RecordedPaint* install = FindShape(log, kPaintRoundedRect, 175, 432, 210, 40);
  const RecordedPaint* quit = FindShape(log, kPaintRoundedRect, 415, 432, 210, 40);
  ASSERT_NE(install, nullptr);
  ASSERT_NE(quit, nullptr);
  EXPECT_LT(install->record.opacity, quit->record.opacity);
  // A grey: its channels close together, well below white.
  uint32_t grey = log.FindText("Install")->record.colour;
  int r = grey >> 16, g = grey >> 8 & 255, b = grey & 255;
  EXPECT_LT(std::max({r, g, b}) - std::min({r, g, b}), 32) << std::hex << grey;
  EXPECT_LT(std::max({r, g, b}), 200) << std::hex << grey;
}

TEST(PageControlsDrawn, ACheckboxShowsItsTickAndItsLabel34ToTheRight) {
  LoadPageFonts();
  SetupState state = StateOn(6);
  state.deleteGameFiles = true;
  PaintLog log;
  DrawPageOn(&state, log.Canvas());
  int lines = 0;
  // Counts the lines on the whole page. Two in all, within the second box from 329 to 329 + 22 =
  // 351, also proves that the first box, which is not ticked, has none.
  for (const RecordedPaint& p : log.paints) {
    if (p.record.kind != kPaintLine) continue;
    lines++;
    EXPECT_GE(p.record.y, 329);
    EXPECT_LE(p.record.y, 351);
  }
  EXPECT_EQ(lines, 2) << "one tick of two lines, in the second box";
  const RecordedPaint* label = log.FindText("Also delete the installed game files");
  ASSERT_NE(label, nullptr);
  // The box starts at 150, so the label stands at 150 + 34 = 184.
  EXPECT_EQ(label->record.x, 184);
  EXPECT_EQ(label->record.size, 16);
}

// The prompts come in pairs, keyboard or pad, and the other pair must be gone altogether. Accept
// has the space from 556 to 680 and Back starts at 680, so neither the wider "Enter" nor its label
// may reach into Back's part.
TEST(KeyPrompts, EnterAndEscOrAAndBByTheLastInput) {
  LoadPageFonts();
  for (bool pad : {false, true}) {
    SetupState state = StateOn(1);
    state.padPrompts = pad;
    PaintLog log;
    DrawPageOn(&state, log.Canvas());
    const RecordedPaint* accept = log.FindText(pad ? "A" : "Enter");
    const RecordedPaint* back = log.FindText(pad ? "B" : "Esc");
    ASSERT_NE(accept, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(log.FindText(pad ? "Enter" : "A"), nullptr);
    EXPECT_EQ(log.FindText(pad ? "Esc" : "B"), nullptr);
    EXPECT_GE(accept->record.x, 556);
    EXPECT_LT(accept->record.x, 680);
    EXPECT_GE(back->record.x, 680);
    const RecordedPaint* acceptLabel = log.FindText("Accept");
    const RecordedPaint* backLabel = log.FindText("Back");
    ASSERT_NE(acceptLabel, nullptr);
    ASSERT_NE(backLabel, nullptr);
    EXPECT_GT(acceptLabel->record.x, accept->record.x);
    EXPECT_LT(acceptLabel->record.x, 680);
    EXPECT_GT(backLabel->record.x, back->record.x);
    // The key caps start at their x.
    bool capAt556 = false, capAt680 = false;
    for (const RecordedPaint& p : log.paints) {
      if (p.record.kind != kPaintRoundedRect) continue;
      capAt556 |= p.record.x == 556;
      capAt680 |= p.record.x == 680;
    }
    EXPECT_TRUE(capAt556);
    EXPECT_TRUE(capAt680);
  }
}

TEST(Backdrop, DrawnOncePerBufferSizeAndCopiedWhole) {
  LoadPageFonts();
  SetupState state = StateOn(7);
  // The buffers begin with different contents, so any pixel the page left alone or blended with
  // what was there would make the two large pictures differ. 1040 x 728 is the 800 x 560 layout at
  // scale 1.3.
  std::vector<uint32_t> first(1040 * 728, 0x123456), again(1040 * 728, 0x654321), other(800 * 560);
  DrawTarget target;
  InitDrawTarget(&target, first.data(), 1040, 728, 1.3f);
  DrawPage(&state, &target);
  // The smaller size is drawn in between on purpose: coming back to the first size must give the
  // first picture again, not a backdrop made for the other size.
  InitDrawTarget(&target, other.data(), 800, 560, 1.0f);
  DrawPage(&state, &target);
  InitDrawTarget(&target, again.data(), 1040, 728, 1.3f);
  DrawPage(&state, &target);
  EXPECT_TRUE(first == again) << "the same picture whatever the buffer held";
  // The sky at the top left, not what the buffer held.
  EXPECT_NE(first[0], 0x123456u);
  EXPECT_NE(other[0], 0u);
  // The backdrop outlives the calls to DrawPage, so it is released here and not left to the tests
  // that follow.
  ReleasePageBackdrop();
}

// The pulse is 0.95 + 0.07 * sin((t + 0.6) * pi / 1.2), with t the seconds since the focus came.
// The 0.6 shifts it by a quarter period, so t = 0 gives 1.02, 0.6 gives 0.95 and 1.2 gives 0.88.
// Negative times and one of 100.1 seconds must follow the same curve.
TEST(FocusPulse, RunsBetween088And102WithAPeriodOf2Point4Seconds) {
  struct Case {
    float since;
    float pulse;
  };
  // A new focus starts at the peak.
  const Case cases[] = {{0, 1.02f},
                        {-0.6f, 0.95f},
                        {0.6f, 0.95f},
                        {1.2f, 0.88f},
                        {2.4f, 1.02f},
                        {-0.3f, 0.95f + 0.07f * 0.7071068f},
                        {100.1f, 0.95f + 0.07f * std::sin((100.1 + 0.6) * M_PI / 1.2)}};
  for (const Case& c : cases) EXPECT_NEAR(FocusPulse(10 + c.since, 10), c.pulse, 2e-4f) << c.since;
  // Holds PageSine against the standard sine over about three turns either side of zero, so that
  // negative angles and the reduction to one turn are both covered.
  for (float x = -20; x < 20; x += 0.37f) EXPECT_NEAR(PageSine(x), std::sin(x), 2e-5f) << x;
}

}  // namespace
