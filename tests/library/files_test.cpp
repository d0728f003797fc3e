/*
 * Checks how the library works out the start directory, reads setting files, and opens text and
 * data files by a mode word. Tests plant files on the directory that serves as the machine's DOS
 * drive, open them through the library by their DOS names, and then compare what was read, the
 * file's state or what is left on disk. The open calls return their result and also leave it in
 * the shared LastIOResult, so both are checked. The start directory is shared state as well and
 * has to be taken again after every new boot.
 */
#include "library/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixture.h"
#include "platform/dos/dos.h"

namespace quinta::library {
namespace {

using testing::LibraryTest;

class Files : public LibraryTest {
 protected:
  // The base class boots the machine, so it must run first: the start directory comes from the
  // machine's current directory.
  void SetUp() override {
    LibraryTest::SetUp();
    TakeStartDirectory();
  }
  bool ReadOnlyOnDisk(const std::string& path) {
    uint16_t attributes = 0;
    // A failed query is recorded as a failure, so it can't pass unnoticed as "not read-only".
    EXPECT_EQ(dos::GetAttributes(path, attributes), 0);
    return (attributes & dos::kAttrReadOnly) != 0;
  }
};

TEST_F(Files, StartDirectoryAndDrive) {
  struct {
    const char* cwd;
    const char* directory;
  } cases[] = {{"\\", "C:"}, {"\\GAMES", "C:\\GAMES"}, {"\\GAMES\\QUINTA", "C:\\GAMES\\QUINTA"}};
  // The root gives "C:" without a backslash, so a backslash and a name can follow any of these
  // results in the same way.
  for (const auto& c : cases) {
    Boot(c.cwd);
    TakeStartDirectory();
    EXPECT_EQ(StartDirectory.str(), c.directory);
    EXPECT_EQ(StartDrive.str(), "C:");
  }
  EXPECT_EQ(DrivePart("a:\\x").str(), "A:");
  EXPECT_EQ(DrivePart("GAMES").str(), "C:");
  EXPECT_EQ(DrivePart("").str(), "C:");
  EXPECT_EQ(DrivePart("d:").str(), "D:");
  // The part before the first colon counts, in capitals; a second colon is ignored. Without any
  // colon the answer is C:.
  EXPECT_EQ(DrivePart("ab:cd:").str(), "AB:");
}

TEST_F(Files, SettingFileValues) {
  // Two different halves show which end survives the cut: 90 characters are the 60 x's and the
  // first 30 y's.
  const std::string long120 = std::string(60, 'x') + std::string(60, 'y');
  struct Case {
    const char* what;
    // Keeps a missing file apart from an empty one, though both give the default.
    bool present;
    std::string bytes, value;
  } cases[] = {
      {"missing", false, "", "default"},
      {"empty", true, "", "default"},
      {"blank lines only", true, "\r\n   \r\n  ", "default"},
      {"blank lines first", true, "\r\n\r\n  FR  \r\nGR\r\n", "  FR"},
      {"trailing blanks", true, "VGA   \r\n", "VGA"},
      {"tab stays", true, "FR\t\r\n", "FR\t"},
      {"no line end", true, "GR", "GR"},
      {"only the first value", true, "ONE\r\nTWO", "ONE"},
      {"LF only", true, "GR\n", "GR"},
      {"LF only, blank lines first", true, "\n  \n  FR  \nGR\n", "  FR"},
      {"LF only, longer than 90", true, long120 + "\nNEXT\n", long120.substr(0, 90)},
      {"longer than 90", true, long120 + "\r\nNEXT\r\n", long120.substr(0, 90)},
      {"end-of-file byte", true,
       "\x1A"
       "FR\r\n",
       "default"},
      {"end-of-file byte after blanks", true,
       "  \r\n\x1A"
       "FR",
       "default"},
      {"end-of-file byte in the value", true, "FR\x1AGR", "FR"},
      {"binary", true, std::string("\0\1\2\3\r\n", 6) + "\xFF\xFE", std::string("\0\1\2\3", 4)},
  };
  for (const auto& c : cases) {
    // Takes away the file of the case before, so that a case marked as not present really finds
    // none.
    std::filesystem::remove(drive / "XJ.1FO");
    if (c.present) WriteFile("XJ.1FO", c.bytes);
    // The name is given without its extension; ReadSetting adds .1FO itself.
    EXPECT_EQ(ReadSetting("XJ", "default").str(), c.value) << c.what;
  }
}

TEST_F(Files, SettingFilePaths) {
  Boot("\\GAMES");
  TakeStartDirectory();
  WriteFile("XJ.1FO", "root\r\n");
  WriteFile("GAMES/XJ-S.1FO", "games\r\n");
  WriteFile("GAMES/XJ.1FO", "not this one\r\n");
  EXPECT_EQ(ReadSetting("\\XJ", "-").str(), "root");
  EXPECT_EQ(ReadSetting("XJ", "-").str(), "root");  // relative to the drive's root
  EXPECT_EQ(ReadSetting("C:\\GAMES\\XJ-S", "-").str(), "games");
  EXPECT_EQ(ReadSetting("c:\\games\\xj-s", "-").str(), "games");
  // XJ-S.1FO exists only in GAMES. The machine started there, yet a bare name is looked up in the
  // root, so the default comes back.
  EXPECT_EQ(ReadSetting("XJ-S", "-").str(), "-");
  EXPECT_EQ(ReadSetting("\\NOWHERE\\XJ", "-").str(), "-");
  // A name at the text's capacity still gets its extension.
  const std::string dir(84, 'D');
  std::filesystem::create_directories(drive / dir);
  WriteFile(dir + "/XJ.1FO", "deep\r\n");
  // The name is 1 + 84 + 3 = 88 characters and the extension makes it 92, past the 90 at which a
  // value is cut. A cut name would miss the file and give the default.
  EXPECT_EQ(ReadSetting("\\" + dir + "\\XJ", "-").str(), "deep");
}

TEST_F(Files, ReadTrimmedLineWalksAndClosesAtTheEnd) {
  WriteFile("LINES.TXT", "a  \r\n\r\n" + std::string(95, 'z') + "\r\nlast");
  rt::TextFile f;
  ASSERT_EQ(OpenTextFile(f, "lines.txt", "old"), 0);
  // Starts with text in it so that a call which leaves the line untouched is noticed.
  ShortText line = "junk";
  const std::string expected[] = {"a", "", std::string(90, 'z'), "last"};
  for (const auto& e : expected) {
    EXPECT_EQ(ReadTrimmedLine(f, line), 0);
    EXPECT_EQ(line.str(), e);
    // The file stays open even after "last", which has no line end; only the next call finds the
    // end and closes it.
    EXPECT_EQ(f.state, rt::FileState::Input);
  }
  // -1 means the end of the file and is not an error, so LastIOResult stays 0.
  EXPECT_EQ(ReadTrimmedLine(f, line), -1);
  EXPECT_EQ(line.str(), "");
  EXPECT_EQ(f.state, rt::FileState::Closed);
  EXPECT_EQ(LastIOResult, 0);
  // A closed file is an error, which is kept as the last result.
  line = "junk";
  int16_t r = ReadTrimmedLine(f, line);
  EXPECT_NE(r, 0);
  // Reading on after the end must not look like a second end of file, or a caller could not tell
  // the two apart.
  EXPECT_NE(r, -1);
  EXPECT_EQ(LastIOResult, r);
  EXPECT_EQ(line.str(), "");
}

TEST_F(Files, TextFileModes) {
  WriteFile("OLD.TXT", "x\r\n");
  struct Case {
    const char* name;
    const char* mode;
    bool ok;
    rt::FileState state;
    bool console;
    // The name the file variable ends up with: PRINTER: becomes the DOS device PRN and the console
    // has an empty name.
    const char* boundTo;
  } cases[] = {
      {"", "OLD", true, rt::FileState::Output, true, ""},
      {"console:", "old", true, rt::FileState::Output, true, ""},
      {"Console:", "", true, rt::FileState::Output, true, ""},
      {"PRINTER:", "old", true, rt::FileState::Output, false, "PRN"},
      {"NEW1.TXT", "", true, rt::FileState::Output, false, "NEW1.TXT"},
      {"NEW2.TXT", "New", true, rt::FileState::Output, false, "NEW2.TXT"},
      {"OLD.TXT", "Old", true, rt::FileState::Input, false, "OLD.TXT"},
      {"OLD.TXT", "new", true, rt::FileState::Output, false, "OLD.TXT"},  // emptied
      {"MISSING.TXT", "OLD", false, rt::FileState::Closed, false, "MISSING.TXT"},
      {"\\NODIR\\X.TXT", "NEW", false, rt::FileState::Closed, false, "\\NODIR\\X.TXT"},
      {"ODD.TXT", "APPEND", false, rt::FileState::Closed, false, "ODD.TXT"},
  };
  for (const auto& c : cases) {
    // A value no case expects, so that a successful open has to store its 0 and can't pass on an
    // old one.
    LastIOResult = 99;
    rt::TextFile f;
    int16_t r = OpenTextFile(f, c.name, c.mode);
    EXPECT_EQ(r == 0, c.ok) << c.name << " " << c.mode << " gave " << r;
    EXPECT_EQ(LastIOResult, r) << c.name;
    EXPECT_EQ(f.state, c.state) << c.name << " " << c.mode;
    EXPECT_EQ(f.console, c.console) << c.name;
    EXPECT_EQ(f.name, c.boundTo) << c.name;
    if (f.state != rt::FileState::Closed) rt::Close(f);
  }
  // The "new" row emptied the file that the "Old" row before it had opened for reading.
  EXPECT_EQ(ReadFile("OLD.TXT"), "");
  EXPECT_TRUE(Exists("NEW1.TXT"));
  // An unknown mode is refused before anything is created on disk.
  EXPECT_FALSE(Exists("ODD.TXT"));
  EXPECT_FALSE(Exists("MISSING.TXT"));
  rt::TextFile f;
  // 2 is the DOS error for a file not found.
  EXPECT_EQ(OpenTextFile(f, "MISSING.TXT", "OLD"), 2);
}

TEST_F(Files, DataFileModesAndTheReadOnlyBit) {
  rt::DataFile f;
  // Missing, OLD: an error and no file, no attribute touched.
  EXPECT_EQ(OpenDataFile(f, "GONE.DAT", "OLD"), 2);
  EXPECT_EQ(LastIOResult, 2);
  EXPECT_FALSE(Exists("GONE.DAT"));
  // Missing, NEW: created.
  EXPECT_EQ(OpenDataFile(f, "made.dat", "new"), 0);
  EXPECT_EQ(LastIOResult, 0);
  EXPECT_TRUE(Exists("made.dat"));
  rt::Close(f);

  // OLD: read and write.
  WriteFile("SCORES.DAT", "abc");
  ASSERT_EQ(OpenDataFile(f, "SCORES.DAT", "Old"), 0);
  uint8_t buf[3];
  uint16_t n = 0;
  EXPECT_EQ(rt::BlockRead(f, buf, n), 0);
  EXPECT_EQ(n, 3);
  const uint8_t more[] = {'d'};
  // Reading three bytes left the position at the end, so this one is appended and the file becomes
  // "abcd".
  EXPECT_EQ(rt::BlockWrite(f, more, n), 0);
  rt::Close(f);
  EXPECT_EQ(ReadFile("SCORES.DAT"), "abcd");

  // Read-only, NEW: emptied and writable now, read-only again on disk.
  WriteFile("LOCKED.DAT", "old contents");
  ASSERT_EQ(dos::SetAttributes("LOCKED.DAT", dos::kAttrReadOnly | dos::kAttrArchive), 0);
  ASSERT_TRUE(ReadOnlyOnDisk("LOCKED.DAT"));
  ASSERT_EQ(OpenDataFile(f, "LOCKED.DAT", "NEW"), 0);
  // Checked while the file is still open: the bit is back before Close, and the open handle can
  // write all the same.
  EXPECT_TRUE(ReadOnlyOnDisk("LOCKED.DAT"));
  const uint8_t data[] = {'n', 'e', 'w'};
  EXPECT_EQ(rt::BlockWrite(f, data, n), 0);
  rt::Close(f);
  EXPECT_EQ(ReadFile("LOCKED.DAT"), "new");
  EXPECT_TRUE(ReadOnlyOnDisk("LOCKED.DAT"));

  // Read-only, OLD: writable through the handle too.
  ASSERT_EQ(OpenDataFile(f, "LOCKED.DAT", "OLD"), 0);
  // Moves past the three bytes of "new" so that the second write adds to them instead of replacing
  // them.
  EXPECT_EQ(rt::Seek(f, 3), 0);
  EXPECT_EQ(rt::BlockWrite(f, data, n), 0);
  rt::Close(f);
  EXPECT_EQ(ReadFile("LOCKED.DAT"), "newnew");
  EXPECT_TRUE(ReadOnlyOnDisk("LOCKED.DAT"));

  // A mode the library does not know opens nothing, and still puts the bit back.
  EXPECT_EQ(OpenDataFile(f, "LOCKED.DAT", "APPEND"), kBadFileMode);
  EXPECT_EQ(f.state, rt::FileState::Closed);
  EXPECT_TRUE(ReadOnlyOnDisk("LOCKED.DAT"));
}

}  // namespace
}  // namespace quinta::library
