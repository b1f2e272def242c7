// How the probes built like Kerbwick.exe start: the log beside the program and the settings, then
// a window whose title names the probe, so a script finds it by that name.
#pragma once

#include "runtime/host_paths.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"
#include "runtime/window.h"

inline void OpenProbeLogAndSettings() {
  char path[kHostPathBufferChars];
  StrFormat(path, sizeof(path), "%s/Kerbwick.log", ProgramFolder());
  OpenLog(path);
  LoadSettings();
}

// "The Quimbles Kerbwick (TAG)", "(probe)" without a tag; false when the window did not open.
inline bool StartProbeWindow(const char* tag) {
  char title[128];
  StrFormat(title, sizeof(title), "The Quimbles Kerbwick (%s)", tag != nullptr ? tag : "probe");
  return StartWindowThread(title) != 0;
}
