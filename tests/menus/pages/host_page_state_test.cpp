// The host pages' state: which fields count as an open page, the notice line and its clock, and
// texts read by one thread while others write them.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "menus/pages/host_page_state.h"
#include "runtime/string_routines.h"
#include "test_platform.h"

namespace {

// The clock goes back to 0 along with the state, because the notice tests set it and a notice's
// end is measured against it.
class HostPageStateTest : public ::testing::Test {
 protected:
  void SetUp() override { MemFill(&gHostPageState, 0, sizeof(gHostPageState)); }
  void TearDown() override {
    MemFill(&gHostPageState, 0, sizeof(gHostPageState));
    SetTestClock(0);
  }
};

}  // namespace

TEST_F(HostPageStateTest, AtStartNothingIsOpenOrReady) {
  // A separate object is needed, since SetUp has already cleared gHostPageState and would hide a
  // field with a nonzero start value. All bytes being 0 is also what lets the fixture's MemFill
  // stand for a fresh start.
  static const HostPageState fresh;  // as the process starts
  const uint8_t* bytes = (const uint8_t*)&fresh;
  for (size_t i = 0; i < sizeof(fresh); i++) ASSERT_EQ(bytes[i], 0) << "byte " << i;
  EXPECT_EQ(AnyHostPageOpen(), 0);
}

// Two open pages carry values other than 1, profilesMode 8 and saveLocationSignOpen 2, so a check
// for exactly 1 would fail here.
TEST_F(HostPageStateTest, TheNinePagesCountAsOpenAndNothingElse) {
  struct Case {
    const char* field;
    PageWord* word;
    uint32_t value;
    int open;
  };
  HostPageState& s = gHostPageState;
  const Case cases[] = {
      {"difficultyOpen", &s.difficultyOpen, 1, 1},
      {"profilesMode", &s.profilesMode, 8, 1},
      {"achievementsOpen", &s.achievementsOpen, 1, 1},
      {"saveLocationSignOpen", &s.saveLocationSignOpen, 2, 1},
      {"iconsOpen", &s.iconsOpen, 1, 1},
      {"supportOpen", &s.supportOpen, 1, 1},
      {"cheatsOpen", &s.cheatsOpen, 1, 1},
      {"changelogOpen", &s.changelogOpen, 1, 1},
      {"startupOpen", &s.startupOpen, 1, 1},
      // Covers of the game's own pages and the pause signs are no host page.
      {"saveNameKeyboardOpen", &s.saveNameKeyboardOpen, 1, 0},
      {"controlsPageOpen", &s.controlsPageOpen, 1, 0},
      {"setupLayoutPageOpen", &s.setupLayoutPageOpen, 1, 0},
      {"hdTexturesPageOpen", &s.hdTexturesPageOpen, 1, 0},
      {"quitQuestionShown", &s.quitQuestionShown, 1, 0},
      {"difficultyAsked", &s.difficultyAsked, 1, 0},
      {"hostPagesReady", &s.hostPagesReady, 1, 0},
  };
  for (const Case& c : cases) {
    c.word->store(c.value);
    EXPECT_EQ(AnyHostPageOpen(), c.open) << c.field;
    // Cleared again so that the next result comes from its own field alone.
    c.word->store(0);
  }
}

TEST_F(HostPageStateTest, ASecondNoticeShowsForTwoSecondsFromItsOwnCall) {
  const uint64_t start = 5000000000ull;
  // Clock units per second: one unit is 100 ns.
  const uint64_t second = 10000000;  // 1 s
  char shown[kNoticeBytes];
  SetTestClock(start);
  ShowNotice("Traffic weight 3");
  EXPECT_EQ(NoticeShowing(start, shown), 1);
  EXPECT_STREQ(shown, "Traffic weight 3");
  // The second notice comes 1.5 s in, while the first still has 0.5 s to run. It must last until
  // 3.5 s, not end at 2 s with the first.
  SetTestClock(start + 3 * second / 2);
  ShowNotice("Traffic weight 4");
  struct Case {
    uint64_t at;
    const char* text;  // null: no notice
  };
  // The end is exclusive: one unit before 3.5 s the text still shows, at exactly 3.5 s it is gone.
  const Case cases[] = {
      {start + 3 * second / 2, "Traffic weight 4"},
      {start + 2 * second + 1, "Traffic weight 4"},  // past the first one's end
      {start + 7 * second / 2 - 1, "Traffic weight 4"},
      {start + 7 * second / 2, nullptr},
      {start + 10 * second, nullptr},
  };
  for (const Case& c : cases) {
    int showing = NoticeShowing(c.at, shown);
    EXPECT_EQ(showing, c.text != nullptr) << c.at - start;
    if (c.text != nullptr) EXPECT_STREQ(shown, c.text);
  }
}

TEST_F(HostPageStateTest, ANoticeKeepsAtMost63Characters) {
  std::string longText(100, 'x');
  // A repeating alphabet makes each cut recognisable; with one letter throughout, text copied from
  // the wrong place would look right.
  for (size_t i = 0; i < longText.size(); i++) longText[i] = (char)('a' + i % 26);
  SetTestClock(1000);
  ShowNotice(longText.c_str());
  char shown[kNoticeBytes];
  ASSERT_EQ(NoticeShowing(1000, shown), 1);
  EXPECT_EQ(std::string(shown), longText.substr(0, 63));
  // The clock hasn't moved, so the long notice would still be showing: the empty one replaces it
  // instead of being ignored.
  ShowNotice("");
  EXPECT_EQ(NoticeShowing(1000, shown), 0);  // an empty notice shows nothing
}

// While writers publish their own texts over and over, every text read is one of them whole.
template <uint32_t Bytes>
static void ExpectWholeTexts(PageText<Bytes>* field, const std::vector<std::string>& texts) {
  // Each writer counts itself out after its last publish, which tells the reading loop when the
  // contest is over.
  std::atomic<uint32_t> writersLeft{(uint32_t)texts.size()};
  std::vector<std::thread> writers;
  for (const std::string& text : texts) {
    // The text is captured by value so that each thread owns its copy. The field and the counter
    // are shared by reference, which holds because the threads are joined before the function
    // returns.
    writers.emplace_back([&, text] {
      // Even rounds publish an empty text and odd rounds the writer's own. The last round, 99999,
      // is odd, so a writer always finishes on its own text.
      for (uint32_t i = 0; i < 100000; i++) PublishPageText(field, (i & 1) != 0 ? text.c_str() : "");
      writersLeft--;
    });
  }
  uint32_t reads = 0, mixed = 0, nonEmpty = 0;
  char out[Bytes];
  // At least 1000 reads are made even if the writers finish early.
  while (writersLeft.load() != 0 || reads < 1000) {
    ReadPageText(field, out);
    reads++;
    std::string read(out);
    // Empty counts as whole, because the writers publish it too.
    bool whole = read.empty();
    for (const std::string& text : texts) whole = whole || read == text;
    // The count goes up on each mixed read, but only the first three are reported, to keep a
    // failing run readable.
    if (!whole && mixed++ < 3) ADD_FAILURE() << "a mixed text: \"" << read << "\"";
    nonEmpty += !read.empty();
  }
  // Joined before the final read, so nothing can change the field any more; destroying a thread
  // that is still joinable would also end the process.
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(mixed, 0u) << "of " << reads << " reads (" << nonEmpty << " not empty)";
  // Each writer's last text is its own: whichever came last is there whole.
  ReadPageText(field, out);
  std::string last(out);
  bool lastWhole = false;
  // Unlike in the loop, an empty text doesn't pass here.
  for (const std::string& text : texts) lastWhole = lastWhole || last == text;
  EXPECT_TRUE(lastWhole) << "the last text read: \"" << last << "\"";
}

// The texts differ in length and letters, so a blend of two matches none of them. The last call
// has a single writer, where a torn read would show as a run of fewer than 15 Zs.
TEST_F(HostPageStateTest, AReaderNeverSeesAMixedText) {
  ExpectWholeTexts(&gHostPageState.noticeText, {std::string(63, 'A'), "HD textures: cars ready", std::string(40, 'c')});
  ExpectWholeTexts(&gHostPageState.profileNameText, {"BARTHOLOMEW JOE", "AL"});
  ExpectWholeTexts(&gHostPageState.setupProfileName, {"ZZZZZZZZZZZZZZZ"});
}
