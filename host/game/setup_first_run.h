// The first run: without the game's files the host hands over to the setup program.
#pragma once

// Starts KerbwickSetup.exe beside the host with --first-run; 1 when it started.
int StartSetupFirstRun();
