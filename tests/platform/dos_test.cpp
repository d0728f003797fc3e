/*
 * Drives the DOS call layer against a host folder that serves as drive C:, and checks the DOS
 * error numbers, file contents, attributes and clock values it hands back. Put and Get touch the
 * host folder directly, so a file prepared by one side is checked from the other. Results arrive
 * in reference arguments, while the return value is the error number, 0 for success. Each test
 * starts on a booted machine; a later Boot inside a test brings in a changed configuration or
 * restarts the clock, and the files already on the drive stay.
 */
#include "platform/dos/dos.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "fixture.h"

namespace quinta::testing {
namespace {

using namespace quinta::dos;

// The span borrows the text's bytes, so the text must outlive the call it is passed to. A literal
// given here ends at its first zero byte.
std::span<const uint8_t> B(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

class DosTest : public PlatformTest {
 protected:
  // Reads from the handle's current pointer, not from the start, so a caller that has just written
  // must seek back first. One read of at most 1000 bytes is made and got trims the buffer to what
  // arrived; longer files would come back cut.
  std::string ReadAll(uint16_t h) {
    std::vector<uint8_t> buf(1000);
    uint16_t got = 0;
    EXPECT_EQ(Read(h, buf, got), 0);
    return {buf.begin(), buf.begin() + got};
  }
  // A failed open is reported but does not stop the test. The caller has to close the handle.
  uint16_t OpenOk(std::string_view path, uint8_t access) {
    uint16_t h = 0;
    EXPECT_EQ(Open(path, access, h), 0) << path;
    return h;
  }
};

TEST_F(DosTest, CreateWriteSeekReadSize) {
  uint16_t h = 0, put = 0;
  uint32_t pos = 0;
  ASSERT_EQ(Create("C:\\SCORES.DAT", 0, h), 0);
  EXPECT_GE(h, kFirstFileHandle);
  ASSERT_EQ(Write(h, B("hello"), put), 0);
  EXPECT_EQ(put, 5);
  // Past the end: the gap reads back as zeros.
  ASSERT_EQ(Seek(h, 10, kSeekSet, pos), 0);
  // "hello" fills offsets 0 to 4 and this byte lands at 10, so the size becomes 11 and offsets 5
  // to 9 are the gap.
  ASSERT_EQ(Write(h, B("!"), put), 0);
  ASSERT_EQ(Seek(h, 0, kSeekEnd, pos), 0);
  EXPECT_EQ(pos, 11u);
  ASSERT_EQ(Seek(h, -6, kSeekCur, pos), 0);
  EXPECT_EQ(pos, 5u);
  // From 5, six back would be -1: a position before the start is refused.
  EXPECT_EQ(Seek(h, -6, kSeekCur, pos), kErrorSeek);
  ASSERT_EQ(Seek(h, 0, kSeekSet, pos), 0);
  // The length is given because the text holds zero bytes, at which a plain literal would end.
  EXPECT_EQ(ReadAll(h), std::string("hello\0\0\0\0\0!", 11));
  ASSERT_EQ(Close(h), 0);
  // The first close gave the number up, so it is now an invalid handle, error 6.
  EXPECT_EQ(Close(h), 6);
  EXPECT_EQ(Get("SCORES.DAT").size(), 11u);

  // A write of nothing cuts the file at the pointer.
  h = OpenOk("scores.dat", kAccessReadWrite);
  ASSERT_EQ(Seek(h, 3, kSeekSet, pos), 0);
  ASSERT_EQ(Write(h, {}, put), 0);
  Close(h);
  EXPECT_EQ(Get("SCORES.DAT"), "hel");

  // Create empties an existing file.
  ASSERT_EQ(Create("scores.dat", 0, h), 0);
  Close(h);
  EXPECT_EQ(Get("SCORES.DAT"), "");
}

// Needs a host file system that tells upper from lower case: the last check looks for a second
// file that differs from the first in case alone.
TEST_F(DosTest, NamesMatchWithoutRegardToCase) {
  Put("quinta.hsc", "table");
  Put("Jeux/Puzzle/data.1fo", "VGA");
  uint16_t h = OpenOk("QUINTA.HSC", kAccessRead);
  EXPECT_EQ(ReadAll(h), "table");
  Close(h);
  h = OpenOk("c:\\JEUX\\puzzle\\DATA.1FO", kAccessRead);
  EXPECT_EQ(ReadAll(h), "VGA");
  Close(h);
  // A new file keeps the case given, in the folder as the host spells it.
  ASSERT_EQ(Create("\\JEUX\\New.Txt", 0, h), 0);
  Close(h);
  EXPECT_TRUE(std::filesystem::exists(drive / "Jeux" / "New.Txt"));
  // Writing through another spelling reaches the same file.
  ASSERT_EQ(Create("QUINTA.HSC", 0, h), 0);
  Close(h);
  EXPECT_EQ(Get("quinta.hsc"), "");
  EXPECT_FALSE(std::filesystem::exists(drive / "QUINTA.HSC"));
}

TEST_F(DosTest, SeveralSpellingsAndLongFolders) {
  Put("scores.DAT", "lower");
  Put("SCORES.DAT", "upper");
  Put("Scores.dat", "mixed");
  // An exact spelling wins; otherwise the least of them, whatever the
  // folder's order.
  struct Case {
    const char* name;
    const char* want;
  };
  // Capitals sort before small letters, so the order is SCORES.DAT, Scores.dat, scores.DAT.
  // SCORES.dat matches none of them exactly and therefore gets the first, "upper".
  for (const Case& c : {Case{"Scores.dat", "mixed"}, Case{"scores.DAT", "lower"},
                        Case{"SCORES.dat", "upper"}, Case{"sCoReS.dAt", "upper"}}) {
    const uint16_t h = OpenOk(c.name, kAccessRead);
    EXPECT_EQ(ReadAll(h), c.want) << c.name;
    Close(h);
  }
  // A folder longer than one read of its entries is searched to its end.
  for (int i = 0; i < 1500; ++i) Put("Big/entry-with-a-long-name-" + std::to_string(i), "");
  Put("Big/last.txt", "found");
  const uint16_t h = OpenOk("BIG\\LAST.TXT", kAccessRead);
  EXPECT_EQ(ReadAll(h), "found");
  Close(h);
  uint16_t none = 0;
  // The folder exists and only the file is missing, which is 2; a path that leads through a file,
  // as in the next check, is 3.
  EXPECT_EQ(Open("BIG\\MISSING.TXT", kAccessRead, none), 2);
  EXPECT_EQ(Open("BIG\\LAST.TXT\\X", kAccessRead, none), 3);
}
TEST_F(DosTest, ErrorNumbers) {
  Put("SUB/FILE.TXT", "x");
  uint16_t h = 0;
  struct Case {
    const char* what;
    uint16_t got;
    uint16_t want;
  };
  std::vector<uint8_t> buf(4);
  uint16_t n = 0;
  std::string dir;
  // The calls run in the order listed while the array is built, before any result is compared.
  // They share one drive and one current folder, so a call that wrongly succeeded could change the
  // results of those after it.
  const Case cases[] = {
      {"missing file", Open("NOFILE.TXT", kAccessRead, h), 2},
      {"missing folder", Open("\\NODIR\\FILE.TXT", kAccessRead, h), 3},
      {"file used as folder", Open("SUB\\FILE.TXT\\X", kAccessRead, h), 3},
      {"create in missing folder", Create("NODIR\\NEW.TXT", 0, h), 3},
      {"other drive", Open("D:\\FILE.TXT", kAccessRead, h), 3},
      {"wildcard", Open("SUB\\*.TXT", kAccessRead, h), 2},
      {"bad access code", Open("SUB\\FILE.TXT", 3, h), 12},
      {"folder opened", Open("SUB", kAccessRead, h), 5},
      {"delete missing", Delete("NOFILE.TXT"), 2},
      {"delete folder", Delete("SUB"), 5},
      {"chdir missing", ChangeDir("NODIR"), 3},
      {"chdir to a file", ChangeDir("SUB\\FILE.TXT"), 3},
      {"mkdir existing", MakeDir("SUB"), 5},
      {"attributes missing", GetAttributes("NOFILE", n), 2},
      {"rename missing", Rename("NOFILE", "X"), 2},
      {"read bad handle", Read(77, buf, n), 6},
      {"close unopened", Close(12), 6},
      {"bad whence",
       [] {
         // Seek takes the position by reference, so it needs a variable even when it is expected
         // to fail.
         uint32_t p = 0;
         return Seek(3, 0, 7, p);
       }(),
       1},
      {"dir of drive A:", GetCurrentDir(1, dir), 15},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST_F(DosTest, HandlesRunOut) {
  Put("A.TXT", "a");
  std::vector<uint16_t> open;
  uint16_t h = 0, e = 0;
  while ((e = Open("A.TXT", kAccessRead, h)) == 0) open.push_back(h);
  // The loop stops at the first error, which must be 4, too many open files.
  EXPECT_EQ(e, 4);
  EXPECT_EQ(open.size(), size_t{kMaxHandles - kFirstFileHandle});
  Close(open.front());
  EXPECT_EQ(Open("A.TXT", kAccessRead, h), 0);
  // With the table full, the number just closed is the only one free, so it must come back.
  EXPECT_EQ(h, open.front());
}

TEST_F(DosTest, ReadOnlyAttribute) {
  Put("HIGH.HSC", "0123");
  uint16_t attr = 0, h = 0, put = 0;
  ASSERT_EQ(GetAttributes("HIGH.HSC", attr), 0);
  EXPECT_EQ(attr & kAttrReadOnly, 0);
  ASSERT_EQ(SetAttributes("high.hsc", kAttrReadOnly | kAttrArchive), 0);
  ASSERT_EQ(GetAttributes("HIGH.HSC", attr), 0);
  EXPECT_EQ(attr & kAttrReadOnly, kAttrReadOnly);
  struct stat st {};
  ASSERT_EQ(::stat((drive / "HIGH.HSC").c_str(), &st), 0);
  // 0222 covers the write bits of owner, group and others; none may remain.
  EXPECT_EQ(st.st_mode & 0222, 0u) << "the host file lost its write permission";

  EXPECT_EQ(Open("HIGH.HSC", kAccessWrite, h), 5);
  EXPECT_EQ(Create("HIGH.HSC", 0, h), 5);
  EXPECT_EQ(Delete("HIGH.HSC"), 5);
  // Read and write: opens, reads, and the write fails with 5.
  h = OpenOk("HIGH.HSC", kAccessReadWrite);
  EXPECT_EQ(ReadAll(h), "0123");
  EXPECT_EQ(Write(h, B("x"), put), 5);
  EXPECT_EQ(put, 0);
  Close(h);
  EXPECT_EQ(Get("HIGH.HSC"), "0123");

  // A file created read-only keeps a writable handle.
  ASSERT_EQ(Create("RO.DAT", kAttrReadOnly, h), 0);
  EXPECT_EQ(Write(h, B("ok"), put), 0);
  Close(h);
  EXPECT_EQ(Get("RO.DAT"), "ok");
  ASSERT_EQ(GetAttributes("RO.DAT", attr), 0);
  EXPECT_TRUE(attr & kAttrReadOnly);
  ASSERT_EQ(GetAttributes("\\", attr), 0);
  EXPECT_EQ(attr, kAttrDirectory);

  // Lifted in the DOS view only: the host file stays read-only throughout.
  ASSERT_EQ(SetAttributes("HIGH.HSC", kAttrArchive), 0);
  ASSERT_EQ(GetAttributes("HIGH.HSC", attr), 0);
  EXPECT_EQ(attr & kAttrReadOnly, 0);
  ASSERT_EQ(::stat((drive / "HIGH.HSC").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u);
  // Root is commonly exempt from permission bits, while an ordinary user would be refused. The
  // checks above have already run and still count when the test is skipped here.
  if (::geteuid() != 0) GTEST_SKIP() << "the host refuses this user the write that follows";
  h = OpenOk("HIGH.HSC", kAccessReadWrite);
  EXPECT_EQ(Write(h, B("x"), put), 0);
  Close(h);
  // Opening does not empty the file: one byte at offset 0 turns "0123" into "x123".
  EXPECT_EQ(Get("HIGH.HSC"), "x123");
  ASSERT_EQ(SetAttributes("HIGH.HSC", kAttrReadOnly), 0);
  ASSERT_EQ(GetAttributes("HIGH.HSC", attr), 0);
  EXPECT_EQ(attr & kAttrReadOnly, kAttrReadOnly);
}

TEST_F(DosTest, PathsStayInsideTheDrive) {
  Put("SUB/IN.TXT", "in");
  std::string dir;
  // Going up from the root stays at the root, however many steps are asked for.
  ASSERT_EQ(ChangeDir("..\\..\\..\\.."), 0);
  ASSERT_EQ(GetCurrentDir(0, dir), 0);
  EXPECT_EQ(dir, "");
  uint16_t h = 0;
  ASSERT_EQ(Create("..\\..\\..\\ESCAPE.TXT", 0, h), 0);
  Close(h);
  EXPECT_TRUE(std::filesystem::exists(drive / "ESCAPE.TXT"));
  // Resolves to \etc\passwd on the drive, where there is no such folder, hence 3 and not the
  // host's file.
  EXPECT_EQ(Open("..\\..\\etc\\passwd", kAccessRead, h), 3);
  // Step by step: root, SUB, root, still root, then SUB\IN.TXT.
  EXPECT_EQ(Open("\\..\\SUB\\..\\..\\SUB\\IN.TXT", kAccessRead, h), 0);
  Close(h);
  EXPECT_EQ(Open("SUB/../SUB/./IN.TXT", kAccessRead, h), 0);
  Close(h);
}

TEST_F(DosTest, CurrentDirectoryAndRelativePaths) {
  Put("Games/Puzzle/X.1FO", "x");
  std::string dir;
  ASSERT_EQ(ChangeDir("C:\\GAMES"), 0);
  ASSERT_EQ(GetCurrentDir(0, dir), 0);
  // The folder comes back as the host spells it, without drive letter or leading backslash.
  EXPECT_EQ(dir, "Games");
  ASSERT_EQ(ChangeDir("puzzle"), 0);
  // Here drives count from 1, with 0 for the current one, so 3 is C:.
  ASSERT_EQ(GetCurrentDir(3, dir), 0);
  EXPECT_EQ(dir, "Games\\Puzzle");
  uint16_t h = 0;
  EXPECT_EQ(Open("x.1fo", kAccessRead, h), 0);
  Close(h);
  // No backslash follows the colon, so the name is relative to the current folder of C:.
  EXPECT_EQ(Open("C:x.1fo", kAccessRead, h), 0);
  Close(h);
  ASSERT_EQ(ChangeDir("..\\.."), 0);
  ASSERT_EQ(GetCurrentDir(0, dir), 0);
  EXPECT_EQ(dir, "");
  // These two calls count drives from 0, so 2 is C:. Choosing drive 0 returns the number of drives
  // and leaves C: current.
  EXPECT_EQ(GetCurrentDrive(), 2);
  EXPECT_EQ(SetCurrentDrive(0), kDrives);
  EXPECT_EQ(GetCurrentDrive(), 2);

  // The start directory comes from the configuration.
  Boot([](machine::Config& c) { c.cwd = "\\games\\PUZZLE"; });
  ASSERT_EQ(GetCurrentDir(0, dir), 0);
  EXPECT_EQ(dir, "Games\\Puzzle");
  EXPECT_EQ(ParamStr(0), "C:\\Games\\Puzzle\\QUINTA.EXE");
}

TEST_F(DosTest, RenameReplacesTarget) {
  Put("NEW.HSC", "new");
  Put("old.hsc", "old");
  // The existing target is replaced but its host spelling, old.hsc, stays.
  ASSERT_EQ(Rename("NEW.HSC", "OLD.HSC"), 0);
  EXPECT_EQ(Get("old.hsc"), "new");
  EXPECT_FALSE(std::filesystem::exists(drive / "NEW.HSC"));
  // Source and target are the same file here; it must survive and take the new spelling.
  ASSERT_EQ(Rename("old.hsc", "Old.Hsc"), 0);
  EXPECT_EQ(Get("Old.Hsc"), "new");
  ASSERT_EQ(MakeDir("BAK"), 0);
  ASSERT_EQ(Rename("OLD.HSC", "BAK\\OLD.HSC"), 0);
  EXPECT_EQ(Get("BAK/OLD.HSC"), "new");
}

TEST_F(DosTest, DataFoldersLendTheirFilesForReadingOnly) {
  const auto shared = drive / "share";
  std::filesystem::create_directories(shared);
  std::ofstream(shared / "quinta.pcz", std::ios::binary) << "picture";
  std::ofstream(shared / "QUINTA.PFT", std::ios::binary) << "shared record";
  Put("QUINTA.PFT", "own record");
  // The first folder does not exist and must be passed over without stopping the search.
  Boot([&](machine::Config& c) { c.dataFolders = {drive / "nowhere", shared}; });

  // Found in the data folder, as read only; a write to it is refused.
  uint16_t attr = 0;
  ASSERT_EQ(GetAttributes("QUINTA.PCZ", attr), 0);
  EXPECT_TRUE(attr & kAttrReadOnly);
  const uint16_t h = OpenOk("C:\\QUINTA.PCZ", kAccessReadWrite);
  EXPECT_EQ(ReadAll(h), "picture");
  uint16_t put = 0;
  EXPECT_EQ(Write(h, B("x"), put), 5);
  EXPECT_EQ(Close(h), 0);
  uint16_t w = 0;
  EXPECT_EQ(Open("QUINTA.PCZ", kAccessWrite, w), 5);

  // The drive's own file wins; new files and folders always go to the drive.
  EXPECT_EQ(ReadAll(OpenOk("QUINTA.PFT", kAccessRead)), "own record");
  uint16_t c = 0;
  ASSERT_EQ(Create("QUINTA.PCZ", 0, c), 0);
  EXPECT_EQ(Close(c), 0);
  EXPECT_EQ(Get("QUINTA.PCZ"), "");
  // The empty file just created on the drive now hides the borrowed picture, whose own bytes are
  // checked next.
  EXPECT_EQ(ReadAll(OpenOk("QUINTA.PCZ", kAccessRead)), "");
  std::ifstream again(shared / "quinta.pcz");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), "picture");

  // Only the root of the drive borrows.
  ASSERT_EQ(MakeDir("SUB"), 0);
  EXPECT_EQ(Open("SUB\\QUINTA.PFT", kAccessRead, w), 2);
}

TEST_F(DosTest, ADataFolderLendsTheEntryItsListWouldGive) {
  // The entry spelt as asked wins, a file or not; else the least spelling.
  const auto first = drive / "first", second = drive / "second";
  // The first data folder holds a folder QUINTA.1FO beside a file quinta.1fo.
  std::filesystem::create_directories(first / "QUINTA.1FO");
  std::filesystem::create_directories(second);
  std::ofstream(first / "quinta.1fo", std::ios::binary) << "first";
  std::ofstream(second / "QUINTA.1FO", std::ios::binary) << "second";
  Boot([&](machine::Config& c) { c.dataFolders = {first, second}; });
  // QUINTA.1FO names the folder exactly, and for Quinta.1fo the folder is the least spelling;
  // neither can be read as a file, so the second data folder serves both. Only quinta.1fo picks
  // the file in the first.
  for (const auto& [name, want] :
       {std::pair{"QUINTA.1FO", "second"}, std::pair{"Quinta.1fo", "second"},
        std::pair{"quinta.1fo", "first"}}) {
    const uint16_t h = OpenOk(name, kAccessRead);
    EXPECT_EQ(ReadAll(h), want) << name;
    Close(h);
  }
}

TEST_F(DosTest, DevicesAndStandardOutput) {
  uint16_t h = 0, put = 0;
  ASSERT_EQ(Open("PRN", kAccessWrite, h), 0);
  EXPECT_EQ(Write(h, B("to the printer\r\n"), put), 0);
  // 14 characters plus carriage return and line feed: the count covers all bytes handed over.
  EXPECT_EQ(put, 16);
  Close(h);
  ASSERT_EQ(Create("C:\\.\\prn.txt", 0, h), 0);  // still the device
  Close(h);
  // Neither the open nor the create may leave a file on the host, even with a path and an
  // extension around the device name.
  EXPECT_TRUE(std::filesystem::is_empty(drive));

  WriteStdOut("AB\r\nC");
  EXPECT_EQ(Row(0), "AB");
  EXPECT_EQ(Row(1), "C");
  // The carriage return and line feed lead to column 0 of row 1, and "C" moves the cursor on by
  // one.
  EXPECT_EQ(M().CursorCol(), 1);
  ASSERT_EQ(Write(4, B("x"), put), 0);  // PRN is open from the start
}

TEST_F(DosTest, EveryCallCostsMachineTime) {
  const uint64_t t0 = M().Now();
  uint16_t h = 0, put = 0;
  Create("A", 0, h);
  const uint64_t t1 = M().Now();
  Write(h, std::vector<uint8_t>(1000), put);
  const uint64_t t2 = M().Now();
  EXPECT_GT(t1, t0);
  // The Create carries no data and serves as the measure of a bare call.
  EXPECT_GT(t2 - t1, t1 - t0) << "1000 bytes cost more than a call";
}

TEST_F(DosTest, TimeOfDayFollowsMachineTimeInClockTicks) {
  struct Case {
    uint64_t us;
    uint8_t h, m, s, hs;
  };
  // 18.2 ticks a second; hundredths are whole ticks converted back.
  const Case cases[] = {
      {0, 12, 0, 0, 0},
      {54'000, 12, 0, 0, 0},        // not yet one tick
      {55'000, 12, 0, 0, 5},        // one tick: 5.49 hundredths
      {1'000'000, 12, 0, 0, 98},    // 18 ticks
      {60'000'000, 12, 0, 59, 97},  // 1092 ticks are 59.978 s
      {3'600'000'000ULL, 12, 59, 59, 98},
      {12ULL * 3'600'000'000ULL + 1'000'000, 0, 0, 0, 98},  // past midnight
  };
  // Each case boots again so that its time counts from 12:00:00. For 1,000,000 us, 18.2 ticks are
  // cut to 18, which make 98.9 hundredths, cut again to 98.
  for (const auto& c : cases) {
    Boot();
    M().Advance(c.us);
    uint8_t h = 0, mi = 0, s = 0, hs = 0;
    GetTime(h, mi, s, hs);
    // Widened to int so that a failure prints plain numbers.
    EXPECT_EQ((std::array<int, 4>{h, mi, s, hs}), (std::array<int, 4>{c.h, c.m, c.s, c.hs}))
        << c.us << " us";
  }
  // Over a second read every 10 ms, the hundredths move in steps of 5 or 6.
  Boot();
  int last = 0, changes = 0;
  for (int i = 0; i < 100; ++i) {
    M().Advance(10'000);
    uint8_t h = 0, mi = 0, s = 0, hs = 0;
    GetTime(h, mi, s, hs);
    const int now = s * 100 + hs;
    if (now != last) {
      // Ticks fall at 5.49, 10.98 and 16.48 hundredths, shown as 5, 10 and 16: steps of 5, 5 and
      // 6.
      EXPECT_TRUE(now - last == 5 || now - last == 6) << now - last;
      ++changes;
    }
    last = now;
  }
  // 100 reads of 10 ms span one second, which holds 18 whole ticks.
  EXPECT_EQ(changes, 18);
}

TEST_F(DosTest, CommandLineSplitsOnBlanks) {
  Boot([](machine::Config& c) { c.commandLine = "/VGA   /s\t/GR "; });
  // The tail gets one blank in front and keeps the given blanks and tab; only the parameters are
  // split.
  EXPECT_EQ(CommandTail(), " /VGA   /s\t/GR ");
  EXPECT_EQ(ParamCount(), 3);
  EXPECT_EQ(ParamStr(1), "/VGA");
  EXPECT_EQ(ParamStr(2), "/s");
  EXPECT_EQ(ParamStr(3), "/GR");
  EXPECT_EQ(ParamStr(4), "");
  EXPECT_EQ(ParamStr(0), "C:\\QUINTA.EXE");
  Boot([](machine::Config& c) { c.commandLine = std::string(200, 'x'); });
  // 200 characters exceed the limit, so the tail is cut to it.
  EXPECT_EQ(CommandTail().size(), kMaxTail);
  Boot();
  EXPECT_EQ(ParamCount(), 0);
}

// Only its address matters to the test below.
void Handler() {}

TEST_F(DosTest, VectorsGoThroughTheMachine) {
  EXPECT_EQ(GetVector(0x1B), nullptr);
  SetVector(0x1B, &Handler);
  // Set through DOS and read from the machine: both must see the same vector.
  EXPECT_EQ(M().GetVector(0x1B), &Handler);
  EXPECT_EQ(GetVector(0x1B), &Handler);
}

}  // namespace
}  // namespace quinta::testing
