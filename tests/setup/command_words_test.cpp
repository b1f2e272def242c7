// Reading the setup's command line and quoting the paths of the command lines it builds. Natively
// the cases alone; under Wine each quoted line is also read by Wine's CommandLineToArgvW and by a
// child's runtime (argv of wmain), which must find the same arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_words.h"

#if defined(_WIN32)
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include "child_process.h"
#endif

typedef std::basic_string<WideChar> WideText;

static WideText W(const char16_t* text) {
  WideText out;
  for (; *text != 0; text++) out.push_back((WideChar)*text);
  return out;
}

static std::vector<WideText> ReadWords(const WideText& line, size_t capacity) {
  std::vector<WideText> words;
  const WideChar* cursor = line.c_str();
  std::vector<WideChar> word(capacity + 1, 0x5A5A);
  for (int guard = 0; guard < 100; guard++) {
    bool more = NextCommandWord(&cursor, word.data(), capacity);
    if (!more) break;
    words.push_back(WideText(word.data()));
    EXPECT_EQ(word[capacity], 0x5A5A) << "wrote past the capacity";
  }
  return words;
}

static std::string Show(const WideText& text) {
  std::string out;
  for (WideChar c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back((char)c);
    } else {
      char hex[12];
      snprintf(hex, sizeof(hex), "<%04X>", (unsigned)c);
      out += hex;
    }
  }
  return out;
}

TEST(NextCommandWord, ReadsTheCasesOfTheCommandLine) {
  struct Case {
    const char16_t* line;
    size_t capacity;
    std::vector<const char16_t*> words;
  };
  const Case cases[] = {
      {u"", 100, {}},
      {u" \t  ", 100, {}},
      {u"setup.exe --target C:\\Games", 100, {u"setup.exe", u"--target", u"C:\\Games"}},
      {u"  a\t\tb  ", 100, {u"a", u"b"}},
      // A quoted word keeps its blanks and tabs; the closing quote is consumed.
      {u"\"C:\\Program Files\\Kerbwick\\KerbwickSetup.exe\" --hd-textures",
       100,
       {u"C:\\Program Files\\Kerbwick\\KerbwickSetup.exe", u"--hd-textures"}},
      {u"\"a\tb\"", 100, {u"a\tb"}},
      {u"\"\" x", 100, {u"", u"x"}},
      // No closing quote: to the end of the line.
      {u"x \"D:\\My Games\\Kerbwick", 100, {u"x", u"D:\\My Games\\Kerbwick"}},
      // Backslashes before a quote in a quoted word: 2n give n and end the word, 2n + 1 give n and a quote.
      {u"\"C:\\\\\" next", 100, {u"C:\\", u"next"}},
      {u"\"a\\\\\\\\\" b", 100, {u"a\\\\", u"b"}},
      {u"\"say \\\"hi\\\"\"", 100, {u"say \"hi\""}},
      {u"\"a\\\\\\\"b\"", 100, {u"a\\\"b"}},
      {u"\"C:\\dir\\file\"", 100, {u"C:\\dir\\file"}},
      {u"\"x\\\\y\"", 100, {u"x\\\\y"}},
      // Unquoted words take backslashes and quotes as they stand.
      {u"C:\\ a\\\"b", 100, {u"C:\\", u"a\\\"b"}},
      // The closing quote ends the word even when no blank follows.
      {u"\"ab\"cd", 100, {u"ab", u"cd"}},
      // The capacity: capacity - 1 characters; an over-long unquoted word goes on in the next call,
      // the rest of an over-long quoted one is dropped.
      {u"abcdefgh", 4, {u"abc", u"def", u"gh"}},
      {u"abc de", 4, {u"abc", u"de"}},
      {u"\"abcdefgh\" ij", 4, {u"abc", u"ij"}},
      {u"\"ab\\\\\\\\\\\\\" z", 4, {u"ab\\", u"z"}},
      // Non-ASCII passes through as UTF-16 units.
      {u"\"C:\\Spiele\\K\u00e4fer \U0001F697\" --first-run",
       100,
       {u"C:\\Spiele\\K\u00e4fer \U0001F697", u"--first-run"}},
  };
  for (const Case& c : cases) {
    std::vector<WideText> got = ReadWords(W(c.line), c.capacity);
    std::vector<WideText> want;
    for (const char16_t* word : c.words) want.push_back(W(word));
    std::string shown;
    for (const WideText& word : got) shown += "[" + Show(word) + "]";
    EXPECT_EQ(got, want) << "line " << Show(W(c.line)) << " read as " << shown;
  }
}

TEST(NextCommandWord, MovesOnWithABufferOfNoRoom) {
  for (size_t capacity : {0, 1}) {
    WideChar word[2] = {0x5A5A, 0x5A5A};
    WideText line = W(u"abc \"de f\" g");
    const WideChar* cursor = line.c_str();
    int words = 0;
    while (NextCommandWord(&cursor, word, capacity) && words < 10) words++;
    EXPECT_EQ(words, 3) << "capacity " << capacity;
    if (capacity == 1) {
      EXPECT_EQ(word[0], 0);
    }
    if (capacity == 0) {
      EXPECT_EQ(word[0], 0x5A5A);
    }
  }
}

// The arguments that every quoting test runs through: blanks, trailing backslashes, drive roots,
// quotes, backslashes before quotes, tabs and text beyond ASCII.
static const char16_t* const kArguments[] = {
    u"C:\\",
    u"C:\\Games\\The Quimbles Kerbwick",
    u"C:\\Games\\The Quimbles Kerbwick\\",
    u"\\\\server\\share\\",
    u"D:\\trailing\\\\",
    u"",
    u" ",
    u"a\tb",
    u"say \"hi\"",
    u"a\\\"b",
    u"a\\\\\"b\\",
    u"\\",
    u"x\\y\\\\z",
    u"C:\\Spiele\\K\u00e4fer \u00fc\u00df \u65e5\u672c \U0001F697",
};

static WideText QuotedLine(const std::vector<WideText>& arguments, size_t capacity = 4096) {
  std::vector<WideChar> line(capacity, 0);
  for (const WideText& argument : arguments) AppendQuotedArg(line.data(), capacity, argument.c_str());
  return WideText(line.data());
}

TEST(AppendQuotedArg, EachArgumentReadsBackUnchanged) {
  std::vector<WideText> all;
  for (const char16_t* argument : kArguments) {
    WideText one = W(argument);
    all.push_back(one);
    WideText line = QuotedLine({one});
    EXPECT_EQ(ReadWords(line, 2000), std::vector<WideText>{one}) << Show(line);
  }
  WideText line = QuotedLine(all);
  EXPECT_EQ(ReadWords(line, 2000), all) << Show(line);
}

TEST(AppendQuotedArg, QuotesAsTheRuntimesExpect) {
  struct Case {
    const char16_t* argument;
    const char16_t* appended;
  };
  const Case cases[] = {
      {u"C:\\", u" \"C:\\\\\""},
      {u"C:\\Games\\Kerbwick", u" \"C:\\Games\\Kerbwick\""},
      {u"a\"b", u" \"a\\\"b\""},
      {u"a\\\"b", u" \"a\\\\\\\"b\""},
      {u"", u" \"\""},
  };
  for (const Case& c : cases) {
    WideChar line[64] = {'x', 0};
    AppendQuotedArg(line, 64, W(c.argument).c_str());
    EXPECT_EQ(WideText(line), W(u"x") + W(c.appended)) << Show(W(c.argument));
  }
}

TEST(AppendQuotedArg, CutsAtTheBuffersEnd) {
  WideChar line[10] = {'a', 'b', 0};
  for (int i = 2; i < 10; i++) line[i] = 0x5A5A;
  line[2] = 0;
  AppendQuotedArg(line, 8, W(u"C:\\Games\\Kerbwick").c_str());
  EXPECT_EQ(WideText(line), W(u"ab \"C:\\"));
  EXPECT_EQ(line[8], 0x5A5A);
}

#if defined(_WIN32)

static std::vector<WideText> WineArgv(const WideText& line) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(line.c_str(), &count);
  std::vector<WideText> out;
  for (int i = 0; i < count; i++) out.push_back(words[i]);
  LocalFree(words);
  return out;
}

static std::string Utf8(const WideText& text) { return Narrow(text.c_str()); }

TEST(AppendQuotedArg, WineAndTheRuntimeReadTheSameArguments) {
  std::vector<WideText> all;
  for (const char16_t* argument : kArguments) all.push_back(W(argument));
  // A program word first, as every command line the setup builds has one.
  WideText program = W(u"C:\\Games\\The Quimbles Kerbwick\\KerbwickSetup.exe");
  WideText line = W(u"\"") + program + W(u"\"") + QuotedLine(all);
  std::vector<WideText> want = all;
  want.insert(want.begin(), program);
  EXPECT_EQ(ReadWords(line, 2000), want);
  EXPECT_EQ(WineArgv(line), want) << Utf8(line);

  // The child prints its argv (from the runtime's wmain) one argument a line.
  std::string echo = FolderOfThisProgram() + "\\setup_argv_echo.exe";
  WideText arguments = QuotedLine(all).substr(1);
  ChildResult result = RunChild(echo, Utf8(arguments), ScratchFolder("argv"), 30000);
  ASSERT_TRUE(result.started);
  ASSERT_EQ(result.exitCode, 0u) << result.output;
  std::string expected;
  for (const WideText& argument : all) expected += Utf8(argument) + "\n";
  EXPECT_EQ(result.output, expected);
}

#endif
