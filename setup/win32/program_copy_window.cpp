/*
 * Connects the program copy to the window's shared state. StartProgramCopy takes the texts from
 * SetupState and passes four callbacks; these change the task record under the setup lock and,
 * apart from the first, post a message so that the window acts on its own thread.
 * FinishProgramCopy then switches to the copied folder and starts the next task.
 */
#include "win32/program_copy_window.h"

#include "installer_payload.h"
#include "pages/page_controls.h"
#include "pages/page_input.h"
#include "pages/setup_state.h"
#include "setup_hooks.h"
#include "win32/program_copy_job.h"
#include "win32/setup_lock.h"
#include "win32/setup_window.h"

namespace {

void CopyBegan(void* context) {
  LockSetup();
  TaskRecord& task = gSetupState.task;
  StoreWord(task.kind, kTaskProgramCopy);
  task.fraction = 0;
  task.plan = 0;
  task.stepTitle[0] = 0;
  StoreWord(task.running, 1);
  OpenPage(&gSetupState, kPageNumberProgress);
  UnlockSetup();
}

// Runs on the copy's thread. PostMessageW does not wait for the window, and it is called after the
// unlock so that a repaint need not wait for this lock.
void CopyProgressed(void* context, float fraction, const char* title) {
  LockSetup();
  gSetupState.task.fraction = fraction;
  CopyPageText(gSetupState.task.stepTitle, sizeof(gSetupState.task.stepTitle), title);
  UnlockSetup();
  PostMessageW(gSetupWindow.handle, kMsgRepaint, 0, 0);
}

void CopyFinished(void* context) {
  LockSetup();
  StoreWord(gSetupState.task.running, 0);
  UnlockSetup();
  PostMessageW(gSetupWindow.handle, kMsgProgramCopied, 0, 0);
}

void CopyStopped(void* context, const char* errorText) {
  LockSetup();
  StoreWord(gSetupState.task.running, 0);
  CopyPageText(gSetupState.errorText, sizeof(gSetupState.errorText), errorText);
  OpenPage(&gSetupState, kPageNumberFailed);
  UnlockSetup();
  PostMessageW(gSetupWindow.handle, kMsgRepaint, 0, 0);
}

}  // namespace

void StartProgramCopy() {
  // The request's texts are copied by BeginProgramCopy before it returns; taken here under the lock
  // so that no worker changes them meanwhile.
  char folder[kPathTextBytes];
  char version[sizeof(gSetupState.versionText)];
  LockSetup();
  CopyPageText(folder, sizeof(folder), gSetupState.installFolder);
  CopyPageText(version, sizeof(version), gSetupState.versionText);
  UnlockSetup();
  ProgramCopyRequest request = {};
  request.installFolderText = folder;
  request.versionText = version;
  request.payload = gInstallerPayload.view;
  request.payloadSize = gInstallerPayload.size;
  // The context is null because the callbacks work on the global state and do not read it.
  request.report = {nullptr, CopyBegan, CopyProgressed, CopyFinished, CopyStopped};
  // The result can be ignored: failures arrive through CopyStopped, and a start refused because a
  // copy is running changes nothing.
  BeginProgramCopy(request);
}

void FinishProgramCopy(uint64_t wParam, int64_t lParam) {
  LockSetup();
  int32_t sourceValidity = gSetupState.sourceValidity;
  // Released before the next task starts, since StartInstallFromSource and RunSetupScript take the
  // lock themselves.
  UnlockSetup();
  if (AdoptProgramCopy(sourceValidity) == kRepairAfterCopy) {
    StartRepair();
  } else {
    StartInstallFromSource();
  }
}
