// What the pages' tests share: the setup's three fonts loaded as the program loads them, a state on
// a given page, and a canvas that records each text and shape it is given.
#pragma once

#include <string>
#include <vector>

#include "pages/page_drawing.h"
#include "pages/setup_state.h"

// Fonts 0, 1 and 2 from setup/fonts, with the text engine on malloc; once per process.
void LoadPageFonts();

struct RecordedPaint {
  PaintRecord record;
  std::string text;
};

struct PaintLog {
  std::vector<RecordedPaint> paints;
  PaintRecorder recorder;
  PaintLog();
  PageCanvas Canvas(DrawTarget* target = nullptr) const { return {target, &recorder}; }
  // The texts recorded, in order; the first paint whose text is the one given (nullptr when none).
  std::vector<std::string> Texts() const;
  const RecordedPaint* FindText(const std::string& text) const;
};
