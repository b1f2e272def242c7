// The setup script's tasks for the window: the script started under the downloaded interpreter in a
// kill-on-close job (or Python prepared first), its output read through a pipe into the task record,
// and the run's end. The window's hooks (StartInstallFromSource, StartRepair, StopScriptTask,
// FinishScriptRun, ResumePendingTask, StopScriptJob) are declared with the hooks.
#pragma once

#include <stdint.h>

#include "setup_strings.h"

// Starts a script task of the kind with its arguments, or Python's preparation first (the task kept
// pending until MsgPythonReady).
void RunSetupScript(int32_t kind, const WideChar* arguments);
