/*
 * Ends the process with a fatal error naming the given path.
 */
#include "game_start.h"

#include "log.h"

void RunGame(const char* xbePath) { FatalError("could not load %s", xbePath); }
