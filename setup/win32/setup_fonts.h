// The three fonts the setup carries, loaded as fonts 0, 1 and 2 of the text engine, whose memory is
// the process heap.
#pragma once

void LoadSetupFonts();
