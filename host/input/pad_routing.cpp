// Step 8 of a pad read: an open host page, the Profiles sign or the host keyboard takes the pad, and
// the game then sees a neutral pad. Which page is open comes from the host pages' state.
#include "menus/page_input.h"
#include "menus/pages/host_page_state.h"
#include "pad_pipeline.h"
#include "runtime/platform.h"

static uint32_t PageWordOf(const PageWord& word) { return word.load(std::memory_order_relaxed); }

void RoutePad(uint32_t port, GamepadState* state) {
  const HostPageState& pages = gHostPageState;
  uint32_t profilesMode = PageWordOf(pages.profilesMode);
  bool keyboardOpen = PageWordOf(pages.saveNameKeyboardOpen) != 0;
  bool taken = false;
  if (port == 0) {
    // The mouse's click lands in its page word first, and the page input below then reads the pad:
    // the Profiles sign while a Profiles mode is open, the host keyboard while it covers the
    // save-name page, otherwise the save-name page watch, the open page, the pause-menu questions and
    // the timed presses into the game's menus. Their calls come here with the pages' input.
    taken = profilesMode != 0 || keyboardOpen || AnyHostPageOpen() != 0;
  } else {
    // Player 2 chooses a profile in modes 3 and 4; any other sign or the host keyboard keeps the
    // other pads from the game, as does the host keyboard's input latch once it exists.
    taken = profilesMode != 0 || keyboardOpen;
  }
  // The pages read the pad as it came and leave port 0 the game's share (neutral, or the timed presses).
  if (port <= 1) RunPageInput(port, state, ConnectedPadCount(), HostClockNow());
  if (taken && port != 0) *state = {};
}
