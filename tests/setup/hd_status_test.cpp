// The status file's rewrite, read back by a reader written from the host's rules: the first 4095
// bytes, lines split at line feeds, keys by their first characters, the last line of a key winning,
// the note kept to 159 bytes.
#include <gtest/gtest.h>

#include <string>

#include "hd_status.h"

namespace {

struct HostView {
  int state = 0;  // 1 preparing ... 6 failed, else 0
  std::string note;
  bool pidGiven = false;
  unsigned long pid = 0;
};

HostView ReadAsHost(const std::string& file) {
  static const char* const kStates[] = {"preparing", "working", "paused", "stopped", "done", "failed"};
  HostView view;
  std::string text = file.substr(0, 4095);
  text = text.substr(0, text.find('\0'));
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.rfind("state=", 0) == 0) {
      view.state = 0;
      for (int i = 0; i < 6; i++) {
        if (line.substr(6) == kStates[i]) view.state = i + 1;
      }
    } else if (line.rfind("note=", 0) == 0) {
      view.note = line.substr(5, 159);
    } else if (line.rfind("pid=", 0) == 0) {
      view.pidGiven = true;
      view.pid = strtoul(line.c_str() + 4, nullptr, 10);
    }
  }
  return view;
}

std::string Compose(const std::string& old, bool cut, const char* state, const std::string& note, uint32_t pid) {
  char text[kHdStatusReadBytes + 1];
  memset(text, 'x', sizeof(text));
  size_t length = ComposeHdStatus(old.data(), old.size(), cut, state, note.c_str(), pid, text);
  EXPECT_LE(length, kHdStatusReadBytes);
  EXPECT_EQ(text[length], 0);
  return std::string(text, length);
}

// Lines "k=vvvv...\n" of the given length each (the line feed included), until total bytes.
std::string OtherLines(size_t lineLength, size_t total) {
  std::string text;
  for (int i = 0; text.size() < total; i++) {
    std::string line = "k" + std::to_string(i % 10) + "=";
    line += std::string(lineLength - line.size() - 1, 'v') + "\n";
    text += line;
  }
  return text.substr(0, total);
}

}  // namespace

TEST(HdStatusRewrite, KeepsTheJobsLinesInOrderAndPutsItsOwnThreeLast) {
  const std::string longLine = "done=" + std::string(2995, '7') + "\n";     // 3001 bytes
  const std::string middleLine = "total=" + std::string(1493, '8') + "\n";  // 1500 bytes
  struct Case {
    const char* name;
    std::string old;
    bool cut;
    std::string expectedOthers;  // what stands before the three lines
  };
  const Case cases[] = {
      {"no file", "", false, ""},
      {"its own three replaced",
       "done=3\nstate=working\ntotal=9\nnote=old text\npid=7\nready=01\n",
       false,
       "done=3\ntotal=9\nready=01\n"},
      {"carriage returns stay in values", "rate=2.5\r\nstate=done\r\ngroup=2\r\n", false, "rate=2.5\r\ngroup=2\r\n"},
      {"an uncut last line is ended", "done=5\ntotal=9", false, "done=5\ntotal=9\n"},
      {"a cut last line is dropped", "done=5\ntotal=9", true, "done=5\n"},
      {"a cut file of one line keeps nothing of it", "done=" + std::string(4090, '1'), true, ""},
      {"what does not fit is dropped, a later line still tried",
       longLine + middleLine + "group=2\n",
       false,
       longLine + "group=2\n"},
      {"the readers stop at a NUL", std::string("done=1\n\0state=x\n", 16), false, "done=1\n"},
      {"keys begin their line", "xstate=1\n pid=2\nnotes=3\n", false, "xstate=1\n pid=2\nnotes=3\n"},
  };
  for (const Case& c : cases) {
    std::string text = Compose(c.old, c.cut, "failed", "Python could not be downloaded", 4242);
    std::string expected = c.expectedOthers + "state=failed\nnote=Python could not be downloaded\npid=4242\n";
    EXPECT_EQ(text, expected) << c.name;
    HostView view = ReadAsHost(text);
    EXPECT_EQ(view.state, 6) << c.name;
    EXPECT_EQ(view.note, "Python could not be downloaded") << c.name;
    EXPECT_TRUE(view.pidGiven) << c.name;
    EXPECT_EQ(view.pid, 4242u) << c.name;
  }
}

TEST(HdStatusRewrite, AChattyJobsStateAndPidStayWithinWhatIsRead) {
  // 5000 bytes of other lines: the readers (and so the rewrite) see the first 4095 of them, cut.
  for (size_t lineLength : {10u, 64u, 200u, 1000u}) {
    std::string file = OtherLines(lineLength, 5000);
    std::string text = Compose(file.substr(0, 4095), true, "preparing", "Downloading Python", 17);
    ASSERT_LE(text.size(), 4095u);
    HostView view = ReadAsHost(text);
    EXPECT_EQ(view.state, 1) << lineLength;
    EXPECT_EQ(view.note, "Downloading Python") << lineLength;
    EXPECT_EQ(view.pid, 17u) << lineLength;
    // The kept lines are whole lines of the file, from its start, in order.
    std::string others = text.substr(0, text.find("state=preparing\n"));
    EXPECT_EQ(file.compare(0, others.size(), others), 0) << lineLength;
    EXPECT_EQ(others.size() % lineLength, 0u) << lineLength;
    EXPECT_GT(others.size() + 2 * lineLength, 4095u - 40) << "lines were dropped that fitted: " << lineLength;
    // Written again, the text keeps itself as it is.
    EXPECT_EQ(Compose(text, false, "preparing", "Downloading Python", 17), text) << lineLength;
  }
}

TEST(HdStatusRewrite, ANoteIsOneLineAndFitsWithTheStateAndPid) {
  // The three lines with "failed" and a five-digit pid leave the note 4095 - 29 bytes; the job's
  // lines get what the note leaves.
  constexpr size_t kNoteRoom = 4095 - 29;
  struct Case {
    std::string note;
    std::string expectedNote;
    bool jobLineKept;
  };
  std::string euros;
  for (int i = 0; i < 2000; i++) euros += "\xe2\x82\xac";  // 6000 bytes of three-byte characters
  const Case cases[] = {
      {"first\nsecond", "first second", true},
      {std::string(5000, 'n'), std::string(kNoteRoom, 'n'), false},
      {euros, euros.substr(0, kNoteRoom / 3 * 3), false},
  };
  for (const Case& c : cases) {
    std::string text = Compose("done=1\n", false, "failed", c.note, 99999);
    EXPECT_LE(text.size(), 4095u);
    EXPECT_EQ(text.rfind("\npid=99999\n"), text.size() - 11);
    size_t noteAt = text.find("\nnote=") + 6;
    EXPECT_EQ(text.substr(noteAt, text.size() - 11 - noteAt), c.expectedNote);
    EXPECT_EQ(ReadAsHost(text).state, 6);
    EXPECT_EQ(text.rfind("done=1\n", 0) == 0, c.jobLineKept);
  }
}
