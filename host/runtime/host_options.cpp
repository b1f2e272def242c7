#include "host_options.h"

const char* gOptionTraceFile;
uint32_t gOptionTraceStates;
uint32_t gOptionTestRunSeconds;
