#include "runtime/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

static std::vector<std::string> Split(const std::string& text, uint32_t maxWords = kCommandLineMaxWords) {
  std::vector<char> line(text.begin(), text.end());
  line.push_back(0);
  char* words[64];
  uint32_t count = SplitCommandLine(line.data(), words, maxWords);
  return std::vector<std::string>(words, words + count);
}

TEST(SplitCommandLine, CutsWordsAsTheHostReadsThem) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"Kerbwick.exe", {"Kerbwick.exe"}},
      {"  a\tb   c  ", {"a", "b", "c"}},
      {"\"C:\\Program Files\\Kerbwick\\Kerbwick.exe\" --trace",
       {"C:\\Program Files\\Kerbwick\\Kerbwick.exe", "--trace"}},
      {"x \"D:\\My Games\\default.xbe\"", {"x", "D:\\My Games\\default.xbe"}},
      // A closing quote ends the word even when letters follow; they begin the next word.
      {"\"quoted\"tail next", {"quoted", "tail", "next"}},
      // A missing closing quote runs to the end of the line.
      {"a \"unfinished word", {"a", "unfinished word"}},
      {"\"\" b", {"", "b"}},
      // A quote inside a word is an ordinary character.
      {"a\"b c", {"a\"b", "c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.line), c.words) << "line: " << c.line;
}

TEST(SplitCommandLine, KeepsAtMostThirtyOneWords) {
  std::string line;
  for (int i = 0; i < 40; i++) line += "w" + std::to_string(i) + " ";
  std::vector<std::string> words = Split(line);
  ASSERT_EQ(words.size(), 31u);
  EXPECT_EQ(words.front(), "w0");
  EXPECT_EQ(words.back(), "w30");
}
