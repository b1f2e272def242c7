#include "win32/setup_lock.h"

#include <windows.h>

namespace {
CRITICAL_SECTION gSetupLock;
}

void InitSetupLock() { InitializeCriticalSection(&gSetupLock); }
void LockSetup() { EnterCriticalSection(&gSetupLock); }
void UnlockSetup() { LeaveCriticalSection(&gSetupLock); }
