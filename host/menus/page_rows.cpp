/*
 * Defines the link table and the settings words the pages share, and works out row lists, cursor
 * moves and scrolling, keeping no cursor of its own.
 */
#include "page_rows.h"

#include "page_links.h"

PageLinks gPageLinks;

const char* const kDifficultyNames[kDifficultyRows] = {"easy", "medium", "hard"};
const char* const kIconsRowKeys[kIconsRows] = {"auto", "playstation", "nintendo"};
const char* const kLayoutKeys[3] = {"modern", "classic", "switch"};
const char* const kHdWhenValues[kHdWhenCount] = {"menus", "always", "closed"};

HdJobStatus HdTexturesStatus() {
  HdJobStatus status = {};
  // A call that answers 0 may have filled part of the status, so it is cleared again.
  if (gPageLinks.hdStatus == nullptr || gPageLinks.hdStatus(&status) == 0) status = {};
  return status;
}

uint32_t HdTexturesPageRows(int32_t (&rows)[kHdRowsMax]) {
  uint32_t count = 0;
  rows[count++] = kHdMake;
  rows[count++] = kHdWorks;
  if (HdTexturesStatus().haveTextures != 0) rows[count++] = kHdDelete;
  rows[count++] = kHdBack;
  return count;
}

uint32_t MoveRow(uint32_t row, uint32_t count, int32_t vertical) {
  if (count == 0) return 0;
  if (row >= count) row = count - 1;  // the list shrank
  if (vertical > 0 && row > 0) return row - 1;
  if (vertical < 0 && row + 1 < count) return row + 1;
  return row;
}

uint32_t ScrollToShow(uint32_t row, uint32_t scroll, uint32_t visible) {
  if (row < scroll) return row;
  // Row 9 with scroll 0 and 8 visible gives 2, so rows 2 to 9 show.
  if (visible != 0 && row >= scroll + visible) return row - visible + 1;
  return scroll;
}
