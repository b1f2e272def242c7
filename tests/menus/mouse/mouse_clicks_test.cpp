// The pointer on the pages' click regions: only a new move or click looks, only inside the picture,
// only the last finished frame's list, and of overlapping regions the later one's value stays.
#include <gtest/gtest.h>

#include "menus/mouse/click_regions.h"
#include "menus/mouse/mouse_clicks.h"
#include "menus/pages/host_page_state.h"
#include "runtime/window_input.h"
#include "test_platform.h"

namespace {

class MouseClicksTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    ResetClickRegions();
    PublishClickRegions();
    gMouseClickWatch = {};
    gWindowInput.leftClickCount.store(0);
    gTestMenuPointer = {-1.0f, -1.0f, 0, 0};
  }
  // The pointer moved to (x, y).
  static void MoveTo(float x, float y, uint32_t inside = 1) {
    gTestMenuPointer = {x, y, gTestMenuPointer.moves + 1, inside};
  }
  // Three rows of a list and, over the middle one, an answer region drawn later.
  void PublishRows() {
    ResetClickRegions();
    for (uint32_t row = 0; row < 3; row++) {
      ASSERT_EQ(AddClickRegion(100, 100 + 30.0f * row, 300, 120 + 30.0f * row, &rowWord, row), 1);
    }
    ASSERT_EQ(AddClickRegion(200, 130, 260, 150, &rowWord, 7), 1);
    ASSERT_EQ(AddClickRegion(0, 0, 640, 480, &otherWord, 1), 1);
    PublishClickRegions();
    ResetClickRegions();  // the next frame's list, still empty, is not the one read
  }
  uint32_t rowWord = 99;
  uint32_t otherWord = 0;
};

}  // namespace

TEST_F(MouseClicksTest, TheRegionsUnderANewPointerWriteTheirValuesInListOrder) {
  PublishRows();
  struct Case {
    const char* what;
    float x, y;
    uint32_t row;
  };
  const Case cases[] = {
      {"the first row's top-left corner", 100, 100, 0},
      {"the third row's bottom-right corner", 300, 180, 2},
      {"the middle row beside the answer", 150, 140, 1},
      {"the later region over the middle row", 230, 140, 7},
      {"the later region's edge", 260, 150, 7},
      {"between two rows: unchanged", 150, 125, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    otherWord = 0;
    MoveTo(c.x, c.y);
    ApplyMouseClick();
    EXPECT_EQ(rowWord, c.row);
    EXPECT_EQ(otherWord, 1u);
  }
}

TEST_F(MouseClicksTest, NothingHappensWithoutANewMoveOrClickOrOutsideThePicture) {
  PublishRows();
  MoveTo(150, 110);
  ApplyMouseClick();
  EXPECT_EQ(rowWord, 0u);

  // The same pointer and counts: the page's own choice stays.
  rowWord = 5;
  ApplyMouseClick();
  EXPECT_EQ(rowWord, 5u);
  // A click where the pointer rests does look again.
  gWindowInput.leftClickCount.fetch_add(1);
  ApplyMouseClick();
  EXPECT_EQ(rowWord, 0u);

  // On a bar beside the picture: nothing changes, and the counts are still taken.
  rowWord = 5;
  MoveTo(150, 110, 0);
  gWindowInput.leftClickCount.fetch_add(1);
  ApplyMouseClick();
  EXPECT_EQ(rowWord, 5u);
  gTestMenuPointer.inside = 1;
  ApplyMouseClick();
  EXPECT_EQ(rowWord, 5u);

  // An empty finished list writes nothing, even with the regions of the frame being drawn.
  ResetClickRegions();
  PublishClickRegions();
  AddClickRegion(0, 0, 640, 480, &rowWord, 3);
  MoveTo(150, 110);
  ApplyMouseClick();
  EXPECT_EQ(rowWord, 5u);
}

TEST_F(MouseClicksTest, AFullListIsReadWhole) {
  ResetClickRegions();
  uint32_t words[kClickRegionLimit] = {};
  for (uint32_t i = 0; i < kClickRegionLimit; i++) ASSERT_EQ(AddClickRegion(0, 0, 10, 10, &words[i], i + 1), 1);
  EXPECT_EQ(AddClickRegion(0, 0, 10, 10, &rowWord, 1), 0) << "nothing past 160";
  PublishClickRegions();
  MoveTo(5, 5);
  ApplyMouseClick();
  for (uint32_t i = 0; i < kClickRegionLimit; i++) EXPECT_EQ(words[i], i + 1) << i;
  EXPECT_EQ(rowWord, 99u);
}
