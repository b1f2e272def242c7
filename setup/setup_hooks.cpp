/*
 * Gives the update check a start that does nothing.
 */
#include "setup_hooks.h"

void StartUpdateCheck() {}
