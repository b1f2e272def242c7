// The power supply's line in the log, written when it changes: a laptop on battery or with the
// battery saver on may slow the game down.
#include <windows.h>

#include <atomic>

#include "runtime/log.h"
#include "runtime/window.h"
#include "runtime/window_rules.h"

static std::atomic<uint32_t> gLastPowerState{0xFFFFFFFFu};

void LogPowerStatus() {
  SYSTEM_POWER_STATUS status;
  if (!GetSystemPowerStatus(&status)) return;
  // Reserved1 is the system status flag: 1 while the battery saver is on.
  PowerReading reading = {status.ACLineStatus, status.BatteryFlag, status.BatteryLifePercent, status.Reserved1};
  uint32_t state = PowerStateKey(reading);
  if (gLastPowerState.exchange(state) == state) return;
  char line[128];
  FormatPowerLine(line, sizeof(line), reading);
  LogMessage(kLogInfo, "%s", line);
}
