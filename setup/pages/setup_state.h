// SetupState, the one record behind the setup's pages, and the controls a page offers. The record is
// guarded by the one setup lock: the window thread takes it to draw and to handle input, the workers
// to change it. The words that are read without the lock (a task's running and stop flags and its
// kind, which the window's close test reads) are atomic.
#pragma once

#include <stddef.h>
#include <stdint.h>

// A whole word that one thread writes and another reads without the lock: release on store,
// acquire on load, so what was written before the store is seen after the load.
struct AtomicWord {
  int32_t value;
};
inline int32_t LoadWord(const AtomicWord& word) { return __atomic_load_n(&word.value, __ATOMIC_ACQUIRE); }
inline void StoreWord(AtomicWord& word, int32_t value) { __atomic_store_n(&word.value, value, __ATOMIC_RELEASE); }

enum SetupTaskKind { kTaskInstall = 0, kTaskRepair = 1, kTaskProgramCopy = 3, kTaskRemoval = 4 };

constexpr size_t kStepTitleBytes = 256;
constexpr size_t kNoteBytes = 256;
constexpr size_t kErrorTextBytes = 1024;
constexpr size_t kPathTextBytes = 1024;
constexpr size_t kUpdateTextBytes = 199;
constexpr int32_t kLogViewLines = 6;
constexpr size_t kLogLineBytes = 256;

// A script task or a program copy or removal, as the progress page shows it.
struct TaskRecord {
  AtomicWord kind;  // SetupTaskKind
  int32_t step, plan;
  float fraction;  // 0...1 within the step as the script said it; -1 unknown
  char stepTitle[kStepTitleBytes];
  char note[kNoteBytes];
  int32_t keptCount;
  bool endOk;
  AtomicWord stopped, stopRequested, running;
};

enum SourceValidity { kSourceNotValid = -1, kSourceNothing = 0, kSourceValid = 1 };

struct SetupState {
  int32_t page;  // SetupPage
  char versionText[8];
  char sourcePath[kPathTextBytes];  // UTF-8
  int32_t sourceValidity;           // SourceValidity
  char installFolder[kPathTextBytes];
  bool deleteSaves, deleteGameFiles;
  bool gamePresent;  // the install folder holds "Game Data\default.xbe"
  char updateText[kUpdateTextBytes];
  bool updateRunning;
  TaskRecord task;
  char errorText[kErrorTextBytes];
  char logLines[kLogViewLines][kLogLineBytes];
  int32_t logCount;
  int32_t focus;
  float clock;      // seconds since the window opened, set at each paint
  float focusTime;  // the clock when the focus last changed
  bool padPrompts;  // the last input came from a gamepad
};

extern SetupState gSetupState;

constexpr const char kSetupVersionText[] = "1.0";

// Zeroes the record, sets the version text and an unknown fraction, and opens the page.
void InitSetupState(SetupState* state, int32_t page);

enum SetupControlKind { kControlBigButton = 0, kControlCheckbox = 1, kControlSmallButton = 2 };
enum CheckboxTarget { kCheckboxNone = 0, kCheckboxDeleteSaves = 1, kCheckboxDeleteGameFiles = 2 };

// One control of a page, in the 800 x 560 page space.
struct SetupControl {
  int32_t kind;  // SetupControlKind
  float x, y, width, height;
  const char* label;
  const char* help;
  int32_t action;          // RunAction's code
  int32_t checkboxTarget;  // CheckboxTarget
  bool enabled;
};
constexpr int32_t kMaxPageControls = 12;

// The flag of the record a checkbox toggles; nullptr for other controls.
bool* CheckboxFlag(SetupState* state, int32_t target);

// Bounded UTF-8 copy; cut before a character that does not fit whole.
void CopyPageText(char* destination, size_t capacity, const char* source);
