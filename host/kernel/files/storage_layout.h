// The host folders behind the Xbox drives, laid out at start-up: the cache folder's partition
// folders, the save folder with its High Scores, and the move of saves kept in an older layout.
#pragma once

// Keeps the game and cache folders (and the save_folder setting), makes the folders, moves the
// older layout's saves, links D: to the DVD and logs where everything lives.
void SetUpStorageLayout(const char* gameFolder, const char* cacheFolder);
