// The program copy as the window drives it: action 12 starts it from SetupState, and the worker's
// report keeps the record's task (under the setup lock) and posts the window its messages;
// MsgProgramCopied moves the setup into the folder copied into and starts the game's install there.
#pragma once

#include <stdint.h>

void StartProgramCopy();
void FinishProgramCopy(uint64_t wParam, int64_t lParam);
