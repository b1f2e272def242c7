// Runs under the scratch test: one test that passes and one that fails (run only when asked), each
// with a scratch folder of its own, and a folder for the whole program. Each folder's path is
// printed as "made: PATH".
#include <gtest/gtest.h>

#include <stdio.h>

#include "scratch_folders.h"

static void Made(const std::string& folder) {
  printf("made: %s\n", folder.c_str());
  fflush(stdout);
}

TEST(ScratchProbe, Passes) {
  Made(ScratchFolder("probe-passes"));
  Made(ScratchFolderForProgram("probe-program"));
}

TEST(ScratchProbe, DISABLED_Fails) {
  Made(ScratchFolder("probe-fails"));
  FAIL() << "as asked";
}
