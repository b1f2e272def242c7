// The start-up steps once the game's executable is known: the guest thread and clock, the storage
// layout, the image and its binding to the host, the window, the diagnostics and the game's entry point.
#pragma once

// Never returns: the main thread becomes the game's first thread and then parks.
[[noreturn]] void RunGame(const char* xbePath);

// Starts the test-run timer when --seconds asked for one.
void StartTestRunTimerIfAsked();
