// The log file as the next start and the player see it.
#include "runtime/log.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

// The newline that ends the text adds no empty last line, so the size of the result is the number
// of lines written.
static std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) lines.push_back(line);
  return lines;
}

// The tests build their paths with backslashes, while OpenLog is given the host's form with
// forward slashes.
static std::string Slashed(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

TEST(OpenLog, KeepsThePreviousRunUnderTheNameOfItsEnd) {
  struct Case {
    const char* name;
    std::string previous;
    const char* keptAs;  // null: nothing kept
  };
  // Longer than the part of an old log that OpenLog examines, so it pushes words written before it
  // out of that part.
  std::string padding(20000, '.');
  const Case cases[] = {
      {"closed", "[     9.000] INFO closed normally\n", "Kerbwick-previous.log"},
      {"quit", "[     9.000] INFO quit: to Windows\n", "Kerbwick-previous.log"},
      {"test", "[    10.000] INFO test run finished after 10 seconds\n", "Kerbwick-previous.log"},
      {"crashed", "[     1.000] ERR  CRASH: exception c0000005\n", "Kerbwick-crash.log"},
      {"empty", "", nullptr},
      // Only the end of a long log counts: the words early on belong to no ending.
      {"early", "closed normally\n" + padding, "Kerbwick-crash.log"},
      {"late", padding + "closed normally\n", "Kerbwick-previous.log"},
  };
  for (const Case& c : cases) {
    std::string folder = ScratchFolder(std::string("openlog-") + c.name);
    std::string log = folder + "\\Kerbwick.log";
    WriteWholeFile(log, c.previous);
    // An older copy of the same name is replaced.
    WriteWholeFile(folder + "\\Kerbwick-previous.log", "older");
    // Both kept names exist beforehand, so each case shows one file replaced and the other left
    // alone; for an empty log both must stay "older".
    WriteWholeFile(folder + "\\Kerbwick-crash.log", "older");
    OpenLog(Slashed(log).c_str());
    LogMessage(kLogInfo, "new run");
    EXPECT_NE(ReadWholeFile(log).find("INFO new run\n"), std::string::npos) << c.name;
    // An empty string is found at position 0 of any text, so the empty case searches for words
    // that the new log does not hold.
    EXPECT_EQ(ReadWholeFile(log).find(c.previous.empty() ? "no such text" : c.previous), std::string::npos);
    for (const char* kept : {"Kerbwick-previous.log", "Kerbwick-crash.log"}) {
      std::string content = ReadWholeFile(folder + "\\" + kept);
      bool expected = c.keptAs != nullptr && std::string(kept) == c.keptAs;
      // The old log must be kept whole, padding included, and not just the tail that decided its
      // name.
      EXPECT_EQ(content, expected ? c.previous : "older") << c.name << " " << kept;
    }
  }
}

TEST(LogMessage, VerbosityChoosesTheLines) {
  std::string folder = ScratchFolder("verbosity");
  OpenLog(Slashed(folder + "\\Kerbwick.log").c_str());
  // A line is written when its level is not above the verbosity. Errors are level 0, so at -1 even
  // they are dropped, and of the four calls two leave a line.
  gVerbosity.store(kLogInfo);
  LogMessage(kLogTrace, "a trace line");
  LogMessage(kLogInfo, "an information line");
  gVerbosity.store(kLogTrace);
  LogMessage(kLogTrace, "a trace line now");
  gVerbosity.store(-1);
  LogMessage(kLogError, "not even errors");
  // The verbosity is global; left at -1 it would silence the tests that follow.
  gVerbosity.store(kLogInfo);
  std::vector<std::string> lines = Lines(ReadWholeFile(folder + "\\Kerbwick.log"));
  ASSERT_EQ(lines.size(), 2u);
  // Seconds are padded to six places, so five blanks and one digit match a time below 10 seconds.
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\[ {5}\d\.\d{3}\] INFO an information line)"))) << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\[ {5}\d\.\d{3}\] TRC  a trace line now)"))) << lines[1];
}

TEST(LogMessage, ThreadsWriteWholeLines) {
  std::string folder = ScratchFolder("threads");
  OpenLog(Slashed(folder + "\\Kerbwick.log").c_str());
  const int kThreads = 8, kLines = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; i++) {
        LogMessage(kLogInfo, "thread %d line %d %s", t, i, "the same long tail on every line of every thread");
        // Runs at i = 0, 50, ... 250, six times per thread, to mix unformatted writes with the
        // formatted ones.
        if (i % 50 == 0) LogWriteRaw("raw block\n", 10);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<std::string> lines = Lines(ReadWholeFile(folder + "\\Kerbwick.log"));
  // 8 * 300 = 2400 messages plus 2400 / 50 = 48 raw blocks make 2448 lines; a lost or split line
  // changes the sum.
  ASSERT_EQ(lines.size(), (size_t)(kThreads * kLines + kThreads * kLines / 50));
  std::regex whole(R"(\[ +\d+\.\d{3}\] INFO thread (\d) line (\d+) the same long tail on every line of every thread)");
  // The line number expected next from each thread. Threads may interleave freely, but a gap, a
  // repeat or a swap within one thread fails.
  std::vector<int> next(kThreads, 0);
  for (const std::string& line : lines) {
    // Raw blocks carry no time or tag. One that ran into another line would not equal this text
    // and would fail the pattern below.
    if (line == "raw block") continue;
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, whole)) << line;
    int thread = std::stoi(match[1]);
    EXPECT_EQ(std::stoi(match[2]), next[thread]++);  // each thread's lines in its own order
  }
}
