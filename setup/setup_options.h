// The setup's command line: its options and the source word.
#pragma once

#include "setup_strings.h"

constexpr size_t kOptionFolderChars = 1023;  // --uninstall-from and --target
constexpr size_t kSourceWordChars = 1099;

struct SetupOptions {
  bool removeFlag;                                 // --uninstall
  WideChar removalFolder[kOptionFolderChars + 1];  // --uninstall-from
  WideChar installTarget[kOptionFolderChars + 1];  // --target
  bool hdJob;                                      // --hd-textures
  WideChar sourceWord[kSourceWordChars + 1];       // the last word that is no option
};

// Reads the whole command line; the first word (the program) is skipped. Options are compared
// exactly and with case; the last source word wins.
void ReadSetupOptions(const WideChar* commandLine, SetupOptions* options);

extern SetupOptions gSetupOptions;
