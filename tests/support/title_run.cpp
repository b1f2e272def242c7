/*
 * Runs a program in a folder of its own, waits until its log shows that the title returned or
 * stopped, and copies results out of the child's memory while that process still exists. The log
 * watcher and the block reader share one TitleRun, whose blockRead flag stops further reads once
 * the block is in. The expectation and log helpers then work on that finished record and need no
 * live process.
 */
#include "title_run.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <cstring>

#include <windows.h>

#include "address_map.h"
#include "scratch_folders.h"

// Asks for 159 of the 160 bytes, so the last one stays zero and ends the text even when the
// child's string is longer.
static std::string ReadString(void* process, unsigned address) {
  char text[160] = {};
  if (!ReadChildMemory(process, address, text, sizeof(text) - 1)) return "?";
  return text;
}

static void ReadBlock(void* process, const TitleRunSetup& setup, TitleRun* run) {
  if (!ReadChildMemory(process, KW_TITLE_BLOCK, &run->block, sizeof(run->block))) return;
  run->blockRead = true;
  // The count comes from the child's memory, so it is capped at the array's size before it is used
  // as an index bound.
  unsigned count = run->block.checkCount < KW_TITLE_MAX_CHECKS ? run->block.checkCount : KW_TITLE_MAX_CHECKS;
  for (unsigned i = 0; i < count; i++) {
    const TitleCheck& check = run->block.checks[i];
    std::string name = ReadString(process, check.name);
    run->checkNames.push_back(name);
    if (!check.passed) {
      char values[64];
      snprintf(values, sizeof(values), " (got %08x, expected %08x)", check.got, check.expected);
      run->failedChecks.push_back(name + values);
    }
  }
  if (run->block.controlBlock != 0) {
    std::string bytes(1024, '\0');
    if (ReadChildMemory(process, run->block.controlBlock, bytes.data(), bytes.size())) run->controlBlock = bytes;
  }
  // A range that cannot be read gets no entry in memory, so a test can tell it from a range of
  // zeros.
  for (const auto& [address, size] : setup.reads) {
    std::string bytes(size, '\0');
    if (ReadChildMemory(process, address, bytes.data(), size)) run->memory[address] = bytes;
  }
}

std::string TitleXbePath(const std::string& name) { return FolderOfThisProgram() + "\\title\\" + name; }

size_t CountOccurrences(const std::string& text, const std::string& needle) {
  size_t count = 0;
  // Matches do not overlap: "aa" is found twice in "aaaa". The needle must not be empty, as the
  // search moves on by its length.
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) count++;
  return count;
}

void ExpectFatalStop(const TitleRun& run, const std::string& message) {
  EXPECT_EQ(run.child.exitCode, 1u);
  EXPECT_NE(run.log.find("ERR  " + message + "\nFATAL - stopping.\n"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("entry point returned"), std::string::npos);
  // An ASSERT, because the next line indexes the first box.
  ASSERT_EQ(run.child.boxTexts.size(), 1u);
  EXPECT_EQ(run.child.boxTexts[0].rfind(message + "\n", 0), 0u) << run.child.boxTexts[0];
}

void ExpectFramesEndedWell(const TitleRun& run) {
  EXPECT_TRUE(run.blockRead) << run.log;
  EXPECT_EQ(run.block.state, (uint32_t)KW_TITLE_CHECKED) << run.log;
  EXPECT_EQ(run.block.failedCount, 0u) << run.log;
  // The leading comma and space keep a count such as "10 bad swaps" from matching.
  EXPECT_NE(run.log.find(", 0 bad swaps"), std::string::npos) << "the frames did not all end well: " << run.log;
}

TitleRun RunTitle(const std::string& name, const TitleRunSetup& setup) {
  TitleRun run;
  run.folder = ScratchFolder(name);
  CopyInto(FolderOfThisProgram() + "\\" + setup.program, run.folder);
  if (setup.provideXbe && setup.xbeBytes.empty()) CopyInto(TitleXbePath(setup.xbe), run.folder);
  if (setup.provideXbe && !setup.xbeBytes.empty()) WriteWholeFile(run.folder + "\\" + setup.xbe, setup.xbeBytes);
  for (const auto& [file, content] : setup.files) {
    // A file in a sub-folder ("SOUND\\DIALOG\\line.pcm") gets its folders first.
    for (size_t at = file.find('\\'); at != std::string::npos; at = file.find('\\', at + 1)) {
      CreateDirectoryW(Wide(run.folder + "\\" + file.substr(0, at)).c_str(), nullptr);
    }
    WriteWholeFile(run.folder + "\\" + file, content);
  }
  std::string logPath = run.folder + "\\Kerbwick.log";
  // The host parks once the entry point returns; a fatal error waits on its box. Either way the block
  // no longer changes, and the run is ended (or its box answered) after it is read.
  ChildWatcher watch = [&](void* process) {
    if (run.blockRead) return false;
    std::string log = ReadWholeFile(logPath);
    bool returned = log.find("entry point returned") != std::string::npos;
    if (!returned && log.find("FATAL - stopping.") == std::string::npos) return false;
    ReadBlock(process, setup, &run);
    // After a fatal stop this is false, so the watcher does not ask for the run's end and the
    // message box can still be collected.
    return returned && setup.endWhenParked;
  };
  // No XBE named: the host looks for default.xbe itself (a "Game data" folder among the files).
  std::string arguments = setup.xbe.empty()         ? setup.arguments
                          : setup.arguments.empty() ? setup.xbe
                                                    : setup.arguments + " " + setup.xbe;
  run.child = RunChild(run.folder + "\\" + setup.program, arguments, run.folder, 60000, watch);
  // Read afresh after the child is done, to include lines logged since the watcher last looked.
  run.log = ReadWholeFile(logPath);
  return run;
}

std::vector<std::string> TitleLogLines(const std::string& log) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Cuts after the first "] ", so "[stamp] INFO ready" becomes "INFO ready"; a line without it
    // is kept whole.
    size_t level = line.find("] ");
    lines.push_back(level == std::string::npos ? line : line.substr(level + 2));
    start = end + 1;
  }
  return lines;
}

std::vector<uint32_t> ReadDumpedFrame(const TitleRun& run, uint32_t frame, uint32_t width, uint32_t height) {
  char name[32];
  snprintf(name, sizeof name, "frame_%05u.bgra", frame);
  std::string bytes = ReadWholeFile(run.folder + "\\" + name);
  std::vector<uint32_t> pixels;
  // For 640 x 480 the file must hold exactly 1228800 bytes. The failure does not stop the test, so
  // callers must cope with an empty result.
  if (bytes.size() != (size_t)width * height * 4) {
    ADD_FAILURE() << name << " holds " << bytes.size() << " bytes";
    return pixels;
  }
  pixels.resize((size_t)width * height);
  // On little-endian x86 the bytes 10 20 30 FF (blue, green, red, alpha) become the word
  // 0xFF302010.
  memcpy(pixels.data(), bytes.data(), bytes.size());
  return pixels;
}
