/*
 * Checks text files line by line: where lines end, where the file ends, what is cut, and which
 * calls each state allows. Assign names the file, then Reset opens it for reading or Rewrite for
 * writing, and a call that does not suit the state returns an error number. The same calls serve
 * disk files, the console and the printer, chosen by the name.
 */
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/runtime/runtime.h"

namespace quinta::testing {
namespace {

using namespace quinta::rt;

class TextFileTest : public PlatformTest {
 protected:
  std::vector<std::string> Lines(const std::string& bytes, size_t max) {
    Put("T.1FO", bytes);
    TextFile f;
    Assign(f, "t.1fo");
    EXPECT_EQ(Reset(f), 0);
    std::vector<std::string> out;
    bool end = false;
    // The bound of 100 lines ends the loop even if the end of the file is never reported.
    while (Eof(f, end) == 0 && !end && out.size() < 100) {
      std::string line;
      EXPECT_EQ(ReadLn(f, line, max), 0);
      out.push_back(line);
    }
    EXPECT_EQ(Close(f), 0);
    return out;
  }
};

TEST_F(TextFileTest, LineRules) {
  using V = std::vector<std::string>;
  // With 127 characters the CR is byte 128, the last in the buffer, and the LF comes first in the
  // next filling. It must still count as part of the same line end.
  const std::string x127(127, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    size_t max;
    V lines;
  };
  // In the LF then CR case, the LF ends ab and the CR ends an empty line of its own. The literals
  // after byte 26 are split because the letters that follow would otherwise be read as more hex
  // digits.
  const Case cases[] = {
      {"CR ends a line", "ab\rcd\r", 90, V{"ab", "cd"}},
      {"LF after CR belongs to the line end", "ab\r\ncd\r\n", 90, V{"ab", "cd"}},
      {"lone LF ends a line", "ab\ncd\n", 90, V{"ab", "cd"}},
      {"LF then CR: two line ends", "ab\n\rcd", 90, V{"ab", "", "cd"}},
      {"last line without CR", "ab\r\ncd", 90, V{"ab", "cd"}},
      {"empty lines", "\r\n\r\n  FR  \r\n", 90, V{"", "", "  FR  "}},
      {"byte 26 ends the file",
       "ab\r\ncd\x1a"
       "ef\r\n",
       90, V{"ab", "cd"}},
      {"byte 26 first",
       "\x1a"
       "ab",
       90, V{}},
      {"empty file", "", 90, V{}},
      {"long line cut, rest skipped", std::string(120, 'a') + "\r\nb", 90,
       V{std::string(90, 'a'), "b"}},
      {"long line cut, rest skipped to its LF", std::string(120, 'a') + "\nb", 90,
       V{std::string(90, 'a'), "b"}},
      {"CR LF across the buffer's edge", x127 + "\r\ny", 200, V{x127, "y"}},
      {"line longer than the buffer", std::string(300, 'q') + "\rz", 1000,
       V{std::string(300, 'q'), "z"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(c.bytes, c.max), c.lines) << c.name;
}

TEST_F(TextFileTest, ReadingAtTheEndGivesEmptyLines) {
  Put("A.TXT", "one");
  TextFile f;
  Assign(f, "A.TXT");
  ASSERT_EQ(Reset(f), 0);
  std::string line;
  ASSERT_EQ(ReadLn(f, line, 90), 0);
  EXPECT_EQ(line, "one");
  // Reading past the end is no error and clears the line, so callers must ask Eof to tell an empty
  // line from the end.
  ASSERT_EQ(ReadLn(f, line, 90), 0);
  EXPECT_EQ(line, "");
  bool end = false;
  ASSERT_EQ(Eof(f, end), 0);
  EXPECT_TRUE(end);
}

TEST_F(TextFileTest, WritingAndStates) {
  TextFile f;
  Assign(f, "C:\\OUT.TXT");
  std::string line;
  bool end = false;
  EXPECT_EQ(ReadLn(f, line, 90), kNotOpen);
  EXPECT_EQ(Write(f, "x"), kNotOpen);
  ASSERT_EQ(Rewrite(f), 0);
  // Once open for writing, the file reports the wrong direction instead of not being open.
  EXPECT_EQ(ReadLn(f, line, 90), kNotInput);
  EXPECT_EQ(Eof(f, end), kNotInput);
  ASSERT_EQ(Write(f, "Score "), 0);
  ASSERT_EQ(WriteLn(f, "42"), 0);
  ASSERT_EQ(WriteLn(f, std::string(300, 'z')), 0);  // more than one buffer
  ASSERT_EQ(Close(f), 0);
  // Write leaves the line open, so 42 joins it. WriteLn adds CR and LF, and text longer than the
  // buffer arrives whole.
  EXPECT_EQ(Get("OUT.TXT"), "Score 42\r\n" + std::string(300, 'z') + "\r\n");
  ASSERT_EQ(Reset(f), 0);
  EXPECT_EQ(Write(f, "x"), kNotOutput);
  Close(f);

  Assign(f, "MISSING.TXT");
  EXPECT_EQ(Reset(f), 2);
  Assign(f, "NODIR\\NEW.TXT");
  // Rewrite would create a missing file, so only the missing folder makes it fail.
  EXPECT_EQ(Rewrite(f), 3);
}

TEST_F(TextFileTest, ConsoleAndPrinter) {
  TextFile screen;
  // An empty name stands for the console, the screen when writing and the keyboard when reading.
  Assign(screen, "");
  ASSERT_EQ(Rewrite(screen), 0);
  ASSERT_EQ(WriteLn(screen, "on screen"), 0);
  EXPECT_EQ(Row(0), "on screen");
  EXPECT_EQ(M().CursorRow(), 1);
  EXPECT_EQ(Close(screen), 0);

  TextFile printer;
  Assign(printer, "PRN");
  ASSERT_EQ(Rewrite(printer), 0);
  ASSERT_EQ(WriteLn(printer, "to paper"), 0);
  EXPECT_EQ(Close(printer), 0);
  EXPECT_TRUE(std::filesystem::is_empty(drive));
}

TEST_F(TextFileTest, ConsoleInputReadsATypedLine) {
  // The keys are queued before the read, so it finds a whole line up to the CR. The backspace
  // takes back the b, both in the line returned and in its echo on the screen.
  for (char c : std::string("ab\bc\r")) M().PushKey(0, static_cast<uint8_t>(c));
  TextFile in;
  Assign(in, "");
  ASSERT_EQ(Reset(in), 0);
  std::string line;
  ASSERT_EQ(ReadLn(in, line, 90), 0);
  EXPECT_EQ(line, "ac");
  EXPECT_EQ(Row(0), "ac");
}

}  // namespace
}  // namespace quinta::testing
