// The command line's options: one process-wide variable each, set by HostMain before anything
// else runs and read by the parts of the host they steer.
#pragma once

#include <stdint.h>

extern const char* gOptionTraceFile;    // --trace-file: guest functions to trace
extern uint32_t gOptionTraceStates;     // --trace-states
extern uint32_t gOptionTestRunSeconds;  // --seconds: 0 runs until closed
