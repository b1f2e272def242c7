// The pointer on the host's pages: when it moved or clicked since the last look, every click region
// of the last finished frame under it writes its value into its page variable, in list order (a
// later region wins). Moving over a row selects it; a click selects it too, and the controllers core
// makes the same click a press of A. Called from the pad read of port 0.
#pragma once

#include <stdint.h>

// The move and click counts of the last look.
struct MouseClickWatch {
  uint32_t moves;
  uint32_t clicks;
};
extern MouseClickWatch gMouseClickWatch;

void ApplyMouseClick();
