#include "setup_hooks.h"

void StartRemoval() {}
void StartUpdateCheck() {}
