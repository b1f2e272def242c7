/*
 * Defines the setup's shared record and resets it, ending with OpenPage, which needs the cleared
 * fields to place the focus.
 */
#include "pages/setup_state.h"

#include "pages/page_input.h"

SetupState gSetupState;

void InitSetupState(SetupState* state, int32_t page) {
  *state = {};
  CopyPageText(state->versionText, sizeof(state->versionText), kSetupVersionText);
  state->task.fraction = -1.0f;
  OpenPage(state, page);
}

bool* CheckboxFlag(SetupState* state, int32_t target) {
  if (target == kCheckboxDeleteSaves) return &state->deleteSaves;
  if (target == kCheckboxDeleteGameFiles) return &state->deleteGameFiles;
  return nullptr;
}

// Copying "abé", four bytes long, with capacity 4 stops inside the é, so at goes back from 3 to 2
// and "ab" remains.
void CopyPageText(char* destination, size_t capacity, const char* source) {
  if (capacity == 0) return;
  size_t at = 0;
  while (source[at] != 0 && at + 1 < capacity) {
    destination[at] = source[at];
    at++;
  }
  // Back to the start of the character that was cut.
  if (source[at] != 0) {
    while (at > 0 && ((unsigned char)source[at] & 0xC0) == 0x80) at--;
  }
  destination[at] = 0;
}
