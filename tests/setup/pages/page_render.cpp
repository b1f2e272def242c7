// A page drawn natively as the setup draws it, for the window's tests under Wine to compare with what
// the window shows: raw RGB rows to a file, and on standard output the focused control's rectangle
// in pixels (grown so that its pulse stays inside), which the comparison leaves out.
//   setup_page_render OUT PAGE SCALE FOCUS PAD VALIDITY SOURCE INSTALL_FOLDER [TASK_KIND FRACTION STEP_TITLE]
// The error text of page 7 is the setup's own.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "page_test_support.h"
#include "pages/page_controls.h"
#include "pages/page_drawing.h"
#include "pages/page_input.h"
#include "setup_modes.h"
#include "text/text_drawing.h"

int main(int argc, char** argv) {
  if (argc != 9 && argc != 12) {
    fprintf(stderr,
            "usage: %s OUT PAGE SCALE FOCUS PAD VALIDITY SOURCE INSTALL_FOLDER [TASK_KIND FRACTION STEP_TITLE]\n",
            argv[0]);
    return 2;
  }
  LoadPageFonts();
  float scale = (float)atof(argv[3]);
  SetupState state = {};
  InitSetupState(&state, 0);
  snprintf(state.installFolder, sizeof(state.installFolder), "%s", argv[8]);
  snprintf(state.sourcePath, sizeof(state.sourcePath), "%s", argv[7]);
  state.sourceValidity = atoi(argv[6]);
  if (atoi(argv[2]) == kPageNumberSetupMissing)
    snprintf(state.errorText, sizeof(state.errorText), "%s", kSetupAloneText);
  if (argc == 12) {
    StoreWord(state.task.kind, atoi(argv[9]));
    state.task.fraction = (float)atof(argv[10]);
    snprintf(state.task.stepTitle, sizeof(state.task.stepTitle), "%s", argv[11]);
  }
  OpenPage(&state, atoi(argv[2]));
  state.focus = atoi(argv[4]);
  state.padPrompts = atoi(argv[5]) != 0;
  int width = (int)(800 * scale + 0.5f), height = (int)(560 * scale + 0.5f);
  std::vector<uint32_t> pixels((size_t)width * height);
  DrawTarget target;
  InitDrawTarget(&target, pixels.data(), width, height, scale);
  DrawPage(&state, &target);
  FILE* out = fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  for (uint32_t p : pixels) {
    unsigned char rgb[3] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p};
    fwrite(rgb, 1, 3, out);
  }
  fclose(out);
  SetupControl controls[kMaxPageControls];
  int32_t count = BuildPageControls(&state, controls);
  if (state.focus >= 0 && state.focus < count) {
    const SetupControl& c = controls[state.focus];
    float grow = 8, right = c.x + c.width;
    if (c.kind == kControlCheckbox) right = c.x + 34 + MeasureText(0, 16 * 1.05f, c.label);
    printf("%d %d %d %d\n",
           (int)((c.x - grow) * scale),
           (int)((c.y - grow) * scale),
           (int)((right + grow) * scale) + 1,
           (int)((c.y + c.height + grow) * scale) + 1);
  } else {
    printf("0 0 0 0\n");
  }
  return 0;
}
