// The frame end's sources in the host: the saved-game flag that the file system raises.
#include "frame_end.h"
#include "kernel/files/file_objects.h"

static uint32_t SavedGameLoaded() { return gSavedGameOpened.load(std::memory_order_relaxed); }

void InstallFrameEndSources() { gFrameEndSources = {SavedGameLoaded}; }
