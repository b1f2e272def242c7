// Running the host (or the guest probe) on a test title and reading, from outside its process, what
// the title left in its block: once the entry point has returned, or while the fatal box is up.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "child_process.h"
#include "title_block.h"

struct TitleRun {
  ChildResult child;
  std::string folder;
  std::string log;
  bool blockRead = false;
  TitleBlock block{};
  std::vector<std::string> checkNames;     // of block.checks, in order
  std::vector<std::string> failedChecks;   // "name (got x, expected y)"
  std::string controlBlock;                // the 1024 bytes at block.controlBlock
  std::map<unsigned, std::string> memory;  // the extra ranges asked for, by address
};

struct TitleRunSetup {
  std::string program = "Kerbwick.exe";    // copied from the tests' folder into a fresh one
  std::string arguments;                   // before the XBE's name
  std::string xbe = "kerbwick-title.xbe";  // copied from bin/title, or written by the test when xbeBytes is set;
                                           // empty: none is named on the command line
  std::string xbeBytes;
  bool provideXbe = true;                            // false: the XBE named is not there
  bool endWhenParked = true;                         // false: the host is left to end by itself
  std::vector<std::pair<unsigned, unsigned>> reads;  // more ranges of the host's memory to read (address, size)
  std::map<std::string, std::string> files;          // more files for the folder
};

TitleRun RunTitle(const std::string& name, const TitleRunSetup& setup);

// The title's own XBEs, as built.
std::string TitleXbePath(const std::string& name);

size_t CountOccurrences(const std::string& text, const std::string& needle);

// The log's lines without their time stamps ("INFO text"), line ends and a CR taken off.
std::vector<std::string> TitleLogLines(const std::string& log);

// The run stopped with the fatal error message: exit code 1, the message logged before the stop,
// and one box that shows it.
void ExpectFatalStop(const TitleRun& run, const std::string& message);

// A frames image ran to its end: the block read and checked with no failure, and the title's own
// count of swaps that did not end well is 0.
void ExpectFramesEndedWell(const TitleRun& run);

// The --dump frame_NNNNN.bgra the run wrote in its folder, width x height A8R8G8B8 pixels; empty,
// with a test failure, when the file is missing or of another size.
std::vector<uint32_t> ReadDumpedFrame(const TitleRun& run, uint32_t frame, uint32_t width, uint32_t height);
