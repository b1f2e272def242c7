// The one setup lock: it guards the window's record behind the pages, which the window thread and
// the workers share.
#pragma once

void InitSetupLock();
void LockSetup();
void UnlockSetup();
