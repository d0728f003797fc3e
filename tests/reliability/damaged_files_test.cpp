// Damaged, missing and odd data files, each through a whole run of the game
// from its start: every one is shown, skipped, or stops the run through the
// I/O-error stop with the exit handlers run, and never takes the program down
// in any other way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "util/png.h"

namespace fs = std::filesystem;

namespace {

using quinta::testing::FreshTestFolder;
using quinta::testing::RunShell;
using quinta::testing::Slurp;
using quinta::testing::Spit;

const fs::path kData = fs::path(QUINTA_SOURCE_DIR) / "data";
const std::string kPcz = Slurp(kData / "QUINTA.PCZ");
const std::string kPft = Slurp(kData / "QUINTA.PFT");

// One line made, ZOE typed into the table, "N", the closing picture left.
constexpr const char* kWholeGame =
    "shot first\n"
    "key enter\nkey enter\nkey enter\nkey enter\nkey enter\n"
    "shot board\n"
    "click 174 94\nkey esc\nkey f\ntype ZOE\nkey enter\nkey n\nkey enter\n";

enum class Outcome {
  Shown,    // the file was used
  Skipped,  // as if it were missing; the run goes on
  Stopped,  // the I/O-error stop: exit handlers ran, no farewell line, 70
};

struct Case {
  const char* name;
  const char* file;                           // which data file is damaged
  std::function<void(const fs::path&)> make;  // puts the damaged file into the drive
  Outcome outcome;
  bool unsaved = false;  // the score could not be saved: said, status 74
};

constexpr const char* kNotSaved = "quinta: the high scores were not saved: drive/QUINTA.HSC\n";

void File(const fs::path& drive, const char* name, const std::string& bytes) {
  Spit(drive / name, bytes);
}

std::string HighScores(const std::string& name, int16_t points) {
  std::string entry(18, '\0');
  entry[0] = static_cast<char>(name.size());
  entry.replace(1, name.size(), name);
  entry[16] = static_cast<char>(points & 0xFF);
  entry[17] = static_cast<char>((points >> 8) & 0xFF);
  std::string table = entry;
  table.resize(360, '\0');
  return table;
}

std::string WithHeaderWord(std::string pcz, size_t at, uint16_t value) {
  pcz[at] = static_cast<char>(value & 0xFF);
  pcz[at + 1] = static_cast<char>(value >> 8);
  return pcz;
}

class DamagedFiles : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    dir = FreshTestFolder("damaged-");
    fs::create_directories(dir / "drive");
    File(dir / "drive", "QUINTA.PCZ", kPcz);
    File(dir / "drive", "QUINTA.PFT", kPft);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    if (!HasFailure()) fs::remove_all(dir, ec);
  }

  int Run() {
    Spit(dir / "script.txt", kWholeGame);
    const std::string cmd =
        "cd '" + dir.string() +
        "' && '" QUINTA_BINARY_DIR
        "/quinta' --headless --drive drive --pictures . --shots shots --script script.txt"
        " --idle-limit 3000 --screen-dump dump.txt >out.txt 2>err.txt";
    return RunShell(cmd);
  }

  fs::path dir;
};

TEST_P(DamagedFiles, EndAsDescribed) {
  const Case& c = GetParam();
  const fs::path drive = dir / "drive";
  std::error_code ec;
  fs::remove(drive / c.file, ec);
  c.make(drive);
  const int status = Run();
  const std::string out = Slurp(dir / "out.txt"), err = Slurp(dir / "err.txt");
  SCOPED_TRACE("stdout:\n" + out + "\nstderr:\n" + err);

  // Every way ends through the exit handlers; a stop is named on standard
  // error and gives status 70.
  const bool stopped = c.outcome == Outcome::Stopped;
  EXPECT_EQ(status, stopped ? 70 : c.unsaved ? 74 : 0);
  EXPECT_EQ(out.find("Runtime error"), std::string::npos);
  EXPECT_EQ(err, stopped     ? "quinta: run-time error 100 (read error) reading QUINTA.PFT\n"
                 : c.unsaved ? kNotSaved
                             : "");
  const auto first = quinta::util::ReadPng(dir / "shots" / "first.png");
  ASSERT_TRUE(first.has_value());
  const bool farewell = out.find("Thanks for playing QUINTA") != std::string::npos;

  if (std::string(c.file) == "QUINTA.PCZ") {
    // The start picture shows in 320 x 200; without it the title comes first.
    EXPECT_EQ(first->width == 320, c.outcome == Outcome::Shown) << first->width;
    EXPECT_TRUE(farewell);
  } else if (std::string(c.file) == "QUINTA.PFT") {
    EXPECT_EQ(farewell, c.outcome != Outcome::Stopped);
    const bool board = fs::exists(dir / "shots" / "board.png");
    EXPECT_EQ(board, c.outcome != Outcome::Stopped);
    if (c.outcome == Outcome::Stopped) {
      // The exit handlers still put back a cleared text screen.
      const std::string dump = Slurp(dir / "dump.txt");
      EXPECT_EQ(dump.size(), 25u * 81u);
      EXPECT_EQ(dump.find_first_not_of(" \n"), std::string::npos);
    }
  } else {
    EXPECT_TRUE(farewell);
  }
}

std::string Pcz(size_t keep) {
  return kPcz.substr(0, keep);
}
std::string Pft(size_t keep) {
  return kPft.substr(0, keep);
}

auto Put(const char* name, std::string bytes) {
  return [name, bytes](const fs::path& d) { File(d, name, bytes); };
}
auto Folder(const char* name) {
  return [name](const fs::path& d) { fs::create_directories(d / name / "inside"); };
}
auto ReadOnly(const char* name, std::string bytes) {
  return [name, bytes](const fs::path& d) {
    File(d, name, bytes);
    fs::permissions(d / name,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  };
}

const Case kCases[] = {
    // The start picture.
    {"PczMissing", "QUINTA.PCZ", [](const fs::path&) {}, Outcome::Skipped},
    {"PczEmpty", "QUINTA.PCZ", Put("QUINTA.PCZ", ""), Outcome::Skipped},
    {"PczHeaderOnly", "QUINTA.PCZ", Put("QUINTA.PCZ", Pcz(128)), Outcome::Skipped},
    {"PczNoRoomForPalette", "QUINTA.PCZ", Put("QUINTA.PCZ", Pcz(896)), Outcome::Skipped},
    {"PczShortPixels", "QUINTA.PCZ", Put("QUINTA.PCZ", Pcz(2000) + kPcz.substr(kPcz.size() - 769)),
     Outcome::Shown},
    {"PczHuge", "QUINTA.PCZ", Put("QUINTA.PCZ", kPcz + std::string(4 << 20, '\x55')),
     Outcome::Shown},
    {"PczWideLineHeader", "QUINTA.PCZ", Put("QUINTA.PCZ", WithHeaderWord(kPcz, 66, 65535)),
     Outcome::Shown},  // the four-colour way skips the header
    {"PczFolder", "QUINTA.PCZ", Folder("QUINTA.PCZ"), Outcome::Skipped},
    {"PczReadOnly", "QUINTA.PCZ", ReadOnly("QUINTA.PCZ", kPcz), Outcome::Shown},
    {"PczOddCase", "QUINTA.PCZ", Put("quinta.Pcz", kPcz), Outcome::Shown},
    // The title picture record.
    {"PftMissing", "QUINTA.PFT", [](const fs::path&) {}, Outcome::Skipped},
    {"PftEmpty", "QUINTA.PFT", Put("QUINTA.PFT", ""), Outcome::Stopped},
    {"PftOneByteShort", "QUINTA.PFT", Put("QUINTA.PFT", Pft(1643)), Outcome::Stopped},
    {"PftPictureRowsOnly", "QUINTA.PFT", Put("QUINTA.PFT", Pft(1453)), Outcome::Stopped},
    {"PftExactRecord", "QUINTA.PFT", Put("QUINTA.PFT", Pft(1644)), Outcome::Shown},
    {"PftHuge", "QUINTA.PFT", Put("QUINTA.PFT", kPft + std::string(1 << 20, '\xFF')),
     Outcome::Shown},
    {"PftFolder", "QUINTA.PFT", Folder("QUINTA.PFT"), Outcome::Skipped},
    {"PftReadOnly", "QUINTA.PFT", ReadOnly("QUINTA.PFT", kPft), Outcome::Shown},
    {"PftOddCase", "QUINTA.PFT", Put("Quinta.pft", kPft), Outcome::Shown},
    // The high-score table: every kind of file still gives a game that ends.
    {"HscEmpty", "QUINTA.HSC", Put("QUINTA.HSC", ""), Outcome::Shown},
    {"HscOneEntryShort", "QUINTA.HSC", Put("QUINTA.HSC", HighScores("ANN", 9).substr(0, 17)),
     Outcome::Shown},
    {"HscOneEntry", "QUINTA.HSC", Put("QUINTA.HSC", HighScores("ANN", 9).substr(0, 18)),
     Outcome::Shown},
    {"HscOneByteShort", "QUINTA.HSC", Put("QUINTA.HSC", HighScores("ANN", 9).substr(0, 359)),
     Outcome::Shown},
    {"HscHuge", "QUINTA.HSC", Put("QUINTA.HSC", HighScores("ANN", 9) + std::string(1 << 20, 'x')),
     Outcome::Shown},
    {"HscNameTooLong", "QUINTA.HSC",
     Put("QUINTA.HSC", std::string(1, '\xFF') + HighScores("ANN", 9).substr(1)), Outcome::Shown},
    {"HscFolder", "QUINTA.HSC", Folder("QUINTA.HSC"), Outcome::Skipped, true},
    {"HscReadOnly", "QUINTA.HSC", ReadOnly("QUINTA.HSC", HighScores("ANN", 9)), Outcome::Shown,
     true},
    {"HscOddCase", "QUINTA.HSC", Put("quinta.hsc", HighScores("ANN", 9)), Outcome::Shown},
};

INSTANTIATE_TEST_SUITE_P(Table, DamagedFiles, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

// What each high-score case leaves on disk: the new table, or the old file
// untouched where it could not be replaced.
TEST(DamagedHighScores, WhatIsLeftOnDisk) {
  struct Expect {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* fileAfter;  // where the table is afterwards
    bool saved;             // ZOE entered
  };
  const Expect cases[] = {
      {"Empty", Put("QUINTA.HSC", ""), "QUINTA.HSC", true},
      {"Short", Put("QUINTA.HSC", HighScores("ANN", 9).substr(0, 100)), "QUINTA.HSC", true},
      {"ReadOnly", ReadOnly("QUINTA.HSC", HighScores("ANN", 9)), "QUINTA.HSC", false},
      {"OddCase", Put("quinta.hsc", HighScores("ANN", 9)), "quinta.hsc", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = FreshTestFolder("hsc-") / c.name;
    fs::create_directories(dir / "drive");
    File(dir / "drive", "QUINTA.PFT", kPft);
    c.make(dir / "drive");
    const std::string before = Slurp(dir / "drive" / c.fileAfter);
    Spit(dir / "script.txt", kWholeGame);
    const std::string cmd = "cd '" + dir.string() +
                            "' && '" QUINTA_BINARY_DIR
                            "/quinta' --headless --drive drive --script script.txt"
                            " --idle-limit 3000 >out.txt 2>err.txt";
    EXPECT_EQ(RunShell(cmd), c.saved ? 0 : 74);
    EXPECT_EQ(Slurp(dir / "err.txt"), c.saved ? "" : kNotSaved);
    const std::string after = Slurp(dir / "drive" / c.fileAfter);
    ASSERT_EQ(after.size(), c.saved ? 360u : before.size());
    EXPECT_EQ(after.find("ZOE") != std::string::npos, c.saved);
    if (!c.saved) {
      EXPECT_EQ(after, before);
    }
    // Only the one table file is left (and the kept games): no second
    // spelling, no temporary file.
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir / "drive")) {
      if (e.path().extension() != ".PFT" && e.path().filename() != "games") ++files;
    }
    EXPECT_EQ(files, 1);
    std::error_code ec;
    fs::permissions(dir / "drive" / c.fileAfter, fs::perms::owner_all, fs::perm_options::add, ec);
    if (!::testing::Test::HasFailure()) fs::remove_all(dir, ec);
  }
}

// Every file the program touches, as every kind of entry of the host: the
// run ends normally and at once (no FIFO or device is waited on or read), a
// file is used only where it leads to a regular file, and nothing outside
// the table is ever written.
struct FileType {
  std::string file, kind;
};

void PrintTo(const FileType& t, std::ostream* os) {
  *os << t.file << " as " << t.kind;
}

class FileTypes : public ::testing::TestWithParam<FileType> {};

std::string Content(const std::string& file) {
  if (file == "QUINTA.PCZ") return kPcz;
  if (file == "QUINTA.PFT") return kPft;
  if (file == "QUINTA.HSC") return HighScores("ANN", 9);
  if (file == "QUINTA.1FO") return "FR\r\n";
  if (file == "XJ-S.1FO") return "Buzz\r\n";
  return "VGA\r\n";  // GRPILOTE.1FO
}

TEST_P(FileTypes, EndNormallyAndWriteNothingElse) {
  const auto& [file, kind] = GetParam();
  const fs::path dir = FreshTestFolder("types-");
  std::error_code ec;
  const fs::path drive = dir / "drive", other = dir / ("other-" + file);
  fs::create_directories(drive);
  if (file != "QUINTA.PCZ") File(drive, "QUINTA.PCZ", kPcz);
  if (file != "QUINTA.PFT") File(drive, "QUINTA.PFT", kPft);
  const std::string bytes = Content(file);
  const fs::path entry = drive / file;
  if (kind == "regular") {
    Spit(entry, bytes);
  } else if (kind == "folder") {
    fs::create_directories(entry / "inside");
  } else if (kind == "link-inside") {
    Spit(drive / "real.dat", bytes);
    fs::create_symlink("real.dat", entry);
  } else if (kind == "link-outside") {
    Spit(other, bytes);
    ::chmod(other.c_str(), 0664);
    fs::create_symlink(other, entry);
  } else if (kind == "dangling") {
    fs::create_symlink("missing.dat", entry);
  } else if (kind == "loop") {
    fs::create_symlink("loop.dat", entry);
    fs::create_symlink(file, drive / "loop.dat");
  } else if (kind == "hard-link") {
    Spit(other, bytes);
    ::chmod(other.c_str(), 0664);
    fs::create_hard_link(other, entry);
  } else if (kind == "fifo") {
    ASSERT_EQ(::mkfifo(entry.c_str(), 0644), 0);
  } else if (kind == "device") {
    // A device node of the test's own: only root may make one.
    if (::geteuid() != 0) GTEST_SKIP() << "only root makes a device node";
    ASSERT_EQ(::mknod(other.c_str(), S_IFCHR | 0666, makedev(1, 5)), 0);
    ::chmod(other.c_str(), 0666);
    fs::create_symlink(other, entry);
  } else if (kind == "unreadable") {
    Spit(entry, bytes);
    fs::permissions(entry, fs::perms::none);
  }
  // What the test planted outside the drive keeps its mode and owner.
  struct stat otherStat {};
  const bool planted = ::stat(other.c_str(), &otherStat) == 0;
  const std::string otherBefore = kind == "device" ? "" : Slurp(other);
  Spit(dir / "script.txt", kWholeGame);
  const std::string cmd =
      "cd '" + dir.string() +
      "' && timeout 60 '" QUINTA_BINARY_DIR
      "/quinta' --headless --drive drive --pictures . --shots shots --script script.txt"
      " --idle-limit 3000 >out.txt 2>err.txt";
  const int status = RunShell(cmd);
  const std::string out = Slurp(dir / "out.txt"), err = Slurp(dir / "err.txt");
  SCOPED_TRACE("stdout:\n" + out + "\nstderr:\n" + err);
  // A table that cannot be saved is said, and the status says it.
  const bool unsaved =
      file == "QUINTA.HSC" && (kind == "folder" || kind == "dangling" || kind == "loop" ||
                               kind == "device" || kind == "unreadable");
  EXPECT_EQ(status, unsaved ? 74 : 0);
  EXPECT_EQ(err, unsaved ? kNotSaved : "");
  EXPECT_NE(out.find("Thanks for playing QUINTA"), std::string::npos);
  const bool leadsToAFile = kind == "regular" || kind == "link-inside" || kind == "link-outside" ||
                            kind == "hard-link" || (kind == "unreadable" && ::geteuid() == 0);
  if (file == "QUINTA.PCZ") {
    const auto first = quinta::util::ReadPng(dir / "shots" / "first.png");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->width == 320, leadsToAFile);
  }
  EXPECT_EQ(fs::exists(dir / "shots" / "board.png"), true);
  if (file == "QUINTA.HSC") {
    // Saved where the name leads to a file or to nothing the program may
    // follow; a hard link's other name keeps the old table, and a table
    // without write bits counts as read-only.
    const bool savedAtName = kind == "regular" || kind == "fifo" || kind == "hard-link";
    const auto has = [](const fs::path& p) { return Slurp(p).find("ZOE") != std::string::npos; };
    if (savedAtName) {
      EXPECT_TRUE(has(entry));
    }
    if (kind == "link-inside") {
      EXPECT_TRUE(has(drive / "real.dat"));
    }
    if (kind == "link-outside") {
      EXPECT_TRUE(has(other));
    }
    if (kind == "dangling" || kind == "loop" || kind == "device") {
      EXPECT_TRUE(fs::is_symlink(entry));
      EXPECT_FALSE(fs::exists(drive / "missing.dat"));
    }
    if (kind == "unreadable") {
      fs::permissions(entry, fs::perms::owner_read);
      EXPECT_EQ(Slurp(entry), bytes);
    }
  }
  if (kind == "hard-link" || (file != "QUINTA.HSC" && kind != "device")) {
    EXPECT_EQ(Slurp(other), otherBefore);
  }
  if (planted) {
    struct stat now {};
    ASSERT_EQ(::stat(other.c_str(), &now), 0);
    EXPECT_EQ(now.st_mode, otherStat.st_mode) << "mode changed";
    EXPECT_EQ(now.st_uid, otherStat.st_uid) << "owner changed";
  }
  for (const auto& e : fs::directory_iterator(drive)) {
    EXPECT_NE(e.path().filename().string().rfind(".quinta-", 0), 0u) << "left behind";
    EXPECT_NE(e.path().filename(), "QUINTA.HS$") << "left behind";
  }
  fs::permissions(entry, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow,
                  ec);
  if (!HasFailure()) fs::remove_all(dir, ec);
}

std::vector<FileType> AllFileTypes() {
  std::vector<FileType> all;
  for (const char* file :
       {"QUINTA.PCZ", "QUINTA.PFT", "QUINTA.HSC", "QUINTA.1FO", "XJ-S.1FO", "GRPILOTE.1FO"}) {
    for (const char* kind : {"regular", "folder", "link-inside", "link-outside", "dangling", "loop",
                             "hard-link", "fifo", "device", "unreadable"}) {
      all.push_back({file, kind});
    }
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Table, FileTypes, ::testing::ValuesIn(AllFileTypes()),
                         [](const auto& test) {
                           std::string n = test.param.file + "_" + test.param.kind;
                           for (char& c : n) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return n;
                         });

}  // namespace
