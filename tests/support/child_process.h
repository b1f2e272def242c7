// Starting a program as a user would and watching it from outside: its exit code, what it wrote to
// standard output, and the message boxes it showed (each dismissed with OK, as a user would).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "scratch_folders.h"

struct ChildResult {
  bool started = false;
  bool timedOut = false;
  bool stoppedByWatcher = false;
  unsigned exitCode = 0;
  std::string output;                 // standard output and standard error
  std::vector<std::string> boxTexts;  // the text of each message box, in order
};

// Called about every 50 ms while the program runs, with its process handle, and always once more
// after a message box appeared and before it is answered; returning true ends the program at once.
typedef std::function<bool(void* process)> ChildWatcher;

// Runs program with the words of commandLine after its own name, in folder, for at most timeoutMs.
ChildResult RunChild(const std::string& program, const std::string& arguments, const std::string& folder,
                     unsigned timeoutMs = 60000, const ChildWatcher& watch = nullptr);

// Reads size bytes at address of a running child's memory; false when they cannot be read.
bool ReadChildMemory(void* process, unsigned address, void* out, size_t size);

// Posts OK to every message box ("#32770" window) of the given process (0: of any process) and returns
// the texts of the boxes dismissed. Boxes listed in alreadySeen are left out and new ones added to it.
std::vector<std::string> DismissMessageBoxes(unsigned processId, std::vector<void*>* alreadySeen = nullptr);

// Small file helpers for the tests (their folders come from scratch_folders.h).
std::string FolderOfThisProgram();
bool CopyInto(const std::string& file, const std::string& folder);
std::string ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& content);
bool FileExists(const std::string& path);
