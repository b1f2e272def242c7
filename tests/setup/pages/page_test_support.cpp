/*
 * Loads the setup's fonts once per process and turns the paint callbacks of the drawing code into
 * a list that tests can search by text.
 */
#include "page_test_support.h"

#include "text/text_drawing.h"
#include "text_test_support.h"

void LoadPageFonts() {
  static bool loaded = false;
  static std::vector<uint8_t> bytes[kTextFontCount];
  if (loaded) return;
  UseMallocForText();
  const char* names[kTextFontCount] = {
      "setup-font-0-dejavu-sans-bold.ttf", "setup-font-1-dejavu-sans.ttf", "setup-font-2-dejavu-serif-bold.ttf"};
  for (uint32_t font = 0; font < kTextFontCount; font++) {
    bytes[font] = ReadWholeFile(SetupFont(names[font]));
    LoadFontFace(TextFont(font), bytes[font].data(), (uint32_t)bytes[font].size(), font);
  }
  loaded = true;
}

static void RecordPaint(void* context, const PaintRecord& record) {
  PaintLog* log = (PaintLog*)context;
  // The text is copied and the record's pointer then cleared, so a stored paint does not depend on
  // a string that may live only during the call.
  RecordedPaint paint = {record, record.text != nullptr ? record.text : ""};
  paint.record.text = nullptr;
  log->paints.push_back(paint);
}

// The recorder holds this log's own address, so a copy of the log would go on recording into the
// first one.
PaintLog::PaintLog() { recorder = {this, RecordPaint}; }

std::vector<std::string> PaintLog::Texts() const {
  std::vector<std::string> texts;
  for (const RecordedPaint& p : paints)
    if (p.record.kind == kPaintText) texts.push_back(p.text);
  return texts;
}

const RecordedPaint* PaintLog::FindText(const std::string& text) const {
  for (const RecordedPaint& p : paints)
    if (p.record.kind == kPaintText && p.text == text) return &p;
  return nullptr;
}
