// The status file on disk under Wine, written by the setup's own WriteHdStatus in a scratch working
// folder: its folders made, the job's lines kept, no ".tmp" left, and a reader in another process that
// never finds it missing or partial while it is rewritten.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "child_process.h"
#include "hd_status.h"
#include "setup_paths.h"

namespace {

constexpr const char* kStatusName = "\\Game Data\\PC\\textures\\hd_status.txt";

void UseWorkingFolder(const std::string& folder) {
  WideCopy(gSetupPaths.workingFolder, kWorkingFolderChars + 1, Wide(folder).c_str());
}

std::string Pid() { return std::to_string(GetCurrentProcessId()); }

}  // namespace

TEST(HdStatusFile, MakesItsFoldersAndKeepsTheJobsLines) {
  std::string folder = ScratchFolder("hd-status-file");
  UseWorkingFolder(folder);
  char read[kHdStatusReadBytes + 1];
  EXPECT_FALSE(ReadHdStatus(read));
  EXPECT_STREQ(read, "");

  WriteHdStatus("preparing", "Downloading Python");
  EXPECT_EQ(ReadWholeFile(folder + kStatusName), "state=preparing\nnote=Downloading Python\npid=" + Pid() + "\n");
  EXPECT_FALSE(FileExists(folder + kStatusName + std::string(".tmp")));

  // The job writes its own lines (a CR line end of its own too), then the setup its state again.
  ASSERT_TRUE(WriteWholeFile(folder + kStatusName, "done=4\r\nstate=working\ntotal=10\npid=1\nnote=x\nready=0"));
  WriteHdStatus("failed", "The upscaler could not be started");
  EXPECT_EQ(ReadWholeFile(folder + kStatusName),
            "done=4\r\ntotal=10\nready=0\nstate=failed\nnote=The upscaler could not be started\npid=" + Pid() + "\n");
  ASSERT_TRUE(ReadHdStatus(read));
  EXPECT_EQ(std::string(read), ReadWholeFile(folder + kStatusName));

  // A longer file reads as its first 4095 bytes.
  ASSERT_TRUE(WriteWholeFile(folder + kStatusName, std::string(5000, 'a')));
  ASSERT_TRUE(ReadHdStatus(read));
  EXPECT_EQ(std::string(read), std::string(4095, 'a'));
}

TEST(HdStatusFile, AnotherProcessNeverFindsItMissingOrPartialWhileItIsRewritten) {
  std::string folder = ScratchFolder("hd-status-readers");
  UseWorkingFolder(folder);
  std::string stop = folder + "\\stop";
  // Other lines of the job's, so that each rewrite reads, keeps and moves a text of some size.
  WriteHdStatus("preparing", "first");
  std::string lines;
  for (int i = 0; i < 40; i++) lines += "line" + std::to_string(i) + "=" + std::string(60, 'v') + "\n";
  ASSERT_TRUE(WriteWholeFile(folder + kStatusName, lines + ReadWholeFile(folder + kStatusName)));

  HANDLE writer = CreateThread(
      nullptr,
      0,
      [](void* stopPath) -> DWORD {
        for (int i = 0; i < 10000; i++) WriteHdStatus(i % 2 ? "working" : "preparing", i % 2 ? "odd" : "even");
        WriteWholeFile(*(std::string*)stopPath, "");
        return 0;
      },
      &stop,
      0,
      nullptr);
  ASSERT_NE(writer, nullptr);
  ChildResult reader = RunChild(FolderOfThisProgram() + "\\setup_hd_status_reader.exe",
                                "\"" + folder + kStatusName + "\" \"" + stop + "\"",
                                folder,
                                200000);
  WaitForSingleObject(writer, 200000);
  CloseHandle(writer);
  ASSERT_TRUE(reader.started);
  ASSERT_FALSE(reader.timedOut);
  unsigned reads = 0, missing = 1, partial = 1;
  ASSERT_EQ(sscanf(reader.output.c_str(), "reads %u missing %u partial %u", &reads, &missing, &partial), 3)
      << reader.output;
  EXPECT_GT(reads, 100u) << reader.output;
  EXPECT_EQ(missing, 0u) << reader.output;
  EXPECT_EQ(partial, 0u) << reader.output;
  // The job's lines survived every rewrite.
  EXPECT_EQ(ReadWholeFile(folder + kStatusName), lines + "state=working\nnote=odd\npid=" + Pid() + "\n");
}
