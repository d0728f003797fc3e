// What a finished game leaves in QUINTA.HSC: the table's bytes as the
// program's routine writes them, and a table shared through a link written
// only where the link leads to a table of the player's own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/files.h"

namespace fs = std::filesystem;

namespace {

using quinta::testing::FreshTestFolder;
using quinta::testing::RunShell;
using quinta::testing::Slurp;
using quinta::testing::Spit;

const fs::path kData = fs::path(QUINTA_SOURCE_DIR) / "data";

std::string Entry(const std::string& name, int16_t points, char filler = '\0') {
  std::string e(18, filler);
  e[0] = static_cast<char>(name.size());
  e.replace(1, name.size(), name);
  e[16] = static_cast<char>(points & 0xFF);
  e[17] = static_cast<char>((points >> 8) & 0xFF);
  return e;
}

std::string Table(const std::string& first) {
  std::string t = first;
  t.resize(360, '\0');
  return t;
}

fs::path Drive(const fs::path& dir) {
  const fs::path drive = dir / "drive";
  fs::create_directories(drive);
  for (const char* f : {"QUINTA.PCZ", "QUINTA.PFT"}) fs::copy_file(kData / f, drive / f);
  return drive;
}

// A whole game of two lines, named MAX: the status, standard error in `err`.
int PlayMax(const fs::path& dir, std::string& err) {
  const int status =
      RunShell("cd '" + dir.string() +
               "' && timeout 60 '" QUINTA_BINARY_DIR
               "/quinta' --headless --drive drive --idle-limit 3000 --script '" +
               QUINTA_SOURCE_DIR "/tests/reliability/game_new.txt'" + " >out.txt 2>err.txt");
  err = Slurp(dir / "err.txt");
  return status;
}

TEST(TableFile, AShorterNameKeepsTheBytesOfTheLongerOneAfterItsEnd) {
  const fs::path dir = FreshTestFolder("table-");
  const fs::path drive = Drive(dir);
  const std::string longer = Entry("LONGERNAME", 1);
  Spit(drive / "QUINTA.HSC", Table(longer));
  std::string err;
  ASSERT_EQ(PlayMax(dir, err), 0) << err;
  // Place 1 takes the new score over a copy of the entry it held; the name
  // is written over the start of the old one, and the old entry moves down.
  std::string first = longer;
  first[0] = 3;
  first.replace(1, 3, "MAX");
  first[16] = 1;  // the game's one line
  EXPECT_EQ(Slurp(drive / "QUINTA.HSC"), Table(first + longer));
}

TEST(TableFile, ALinkIsWrittenThroughOnlyToATableOfThePlayersOwn) {
  struct Case {
    const char* name;
    std::string target;  // the bytes the link leads to
    bool another;        // owned by another user (under root only)
    bool saved;
  } cases[] = {
      {"table", Table(Entry("ANN", 1)), false, true},
      {"table-longest-name", Table(Entry("FIFTEENLETTERSX", 1)), false, true},
      {"text", "a text file of forty-four bytes, not a table", false, false},
      // Scores of -1, below any game's, so that the game's entry goes in.
      {"binary", std::string(4101, '\xFF'), false, false},
      {"table-sized", std::string(360, '\xFF'), false, false},  // name lengths of 255
      {"another-users-table", Table(Entry("ANN", 1)), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.another && ::geteuid() != 0) continue;  // needs root to give a file away
    const fs::path dir = FreshTestFolder("linked-") / c.name;
    const fs::path drive = Drive(dir), target = dir / "shared.hsc";
    Spit(target, c.target);
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::group_write | fs::perms::others_read |
                                fs::perms::others_write);
    if (c.another) {
      ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    }
    fs::create_symlink(target, drive / "QUINTA.HSC");
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    std::string err;
    const int status = PlayMax(dir, err);
    EXPECT_TRUE(fs::is_symlink(drive / "QUINTA.HSC"));
    // Written through or not, the file at the far end keeps its mode and owner.
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    if (c.saved) {
      EXPECT_EQ(status, 0) << err;
      const std::string table = Slurp(target);
      EXPECT_NE(table.find("MAX"), std::string::npos);
      EXPECT_NE(table.find(c.target.substr(0, 18)), std::string::npos) << "its entry moved down";
    } else {
      EXPECT_EQ(status, 74) << err;
      EXPECT_EQ(Slurp(target), c.target);
      EXPECT_EQ(err, "quinta: the high scores were not saved: drive/QUINTA.HSC\n");
    }
    for (const auto& e : fs::directory_iterator(drive)) {
      const std::string n = e.path().filename().string();
      EXPECT_TRUE(n == "QUINTA.HSC" || n == "QUINTA.PCZ" || n == "QUINTA.PFT" || n == "games") << n;
    }
  }
}

// Where no temporary can be made beside it, a table with another name is
// not written over where it lies: that name would change too.
TEST(TableFile, AHardLinkedTableIsNeverWrittenInPlace) {
  const fs::path dir = FreshTestFolder("hard-linked-");
  const fs::path drive = Drive(dir), other = dir / "other.hsc";
  const std::string table = Table(Entry("ANN", 1));
  Spit(other, table);
  fs::create_hard_link(other, drive / "QUINTA.HSC");
  fs::create_directory(drive / "QUINTA.HS$");
  std::string err;
  EXPECT_EQ(PlayMax(dir, err), 74);
  EXPECT_EQ(err, "quinta: the high scores were not saved: drive/QUINTA.HSC\n");
  EXPECT_EQ(Slurp(other), table);
  EXPECT_EQ(fs::hard_link_count(other), 2u);
  // The same table alone under its name is written in place.
  fs::remove(other);
  EXPECT_EQ(PlayMax(dir, err), 0) << err;
  EXPECT_NE(Slurp(drive / "QUINTA.HSC").find("MAX"), std::string::npos);
}

}  // namespace
