// Ranking, the repeat rule, and the ".HSC" file read and written on drive C:.
#include "game/highscores.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"
#include "platform/dos/dos.h"

namespace quinta::testing {
namespace {

using game::highScores;

// One table entry as a test states it. The tables here are vectors of these, best entry first.
struct Row {
  const char* name;
  int16_t points;
};

// Places count from 1, so row i goes to highScores[i + 1]. Every entry is reset first, so places
// past the last row are empty whatever an earlier test left.
void SetTable(const std::vector<Row>& rows) {
  for (auto& e : highScores) e = game::HighScoreEntry{};
  for (size_t i = 0; i < rows.size(); ++i) {
    highScores[i + 1].SetPlayerName(rows[i].name);
    highScores[i + 1].points = rows[i].points;
  }
}

// The last entry is best - 19: Full(100) ends at 81, Full(19) at 0 and Full(18) at -1.
std::vector<Row> Full(int16_t best) {  // twenty entries best, best - 1, ...
  std::vector<Row> rows;
  for (int16_t i = 0; i < 20; ++i) rows.push_back({"P", static_cast<int16_t>(best - i)});
  return rows;
}

// `typed` is the name put in after ranking, and `changed` is what TableChanged must then answer.
// Neither is looked at when place is 21, because the test returns before that.
struct RankCase {
  const char* what;
  std::vector<Row> table;
  int16_t score;
  const char* typed;
  int16_t place;  // 21: does not enter
  bool changed;
};

class RankTest : public ::testing::TestWithParam<RankCase> {};

TEST_P(RankTest, PlaceAndSavingDecision) {
  const RankCase& c = GetParam();
  SetTable(c.table);
  // A copy, since RankScore shifts the entries of highScores itself.
  const auto before = highScores;
  const int16_t p = game::RankScore(c.score);
  ASSERT_EQ(p, c.place);
  if (p > 20) {
    for (int k = 1; k <= 20; ++k) {
      EXPECT_EQ(highScores[k].playerName(), before[k].playerName());
      EXPECT_EQ(highScores[k].points, before[k].points);
    }
    return;
  }
  // Ranking leaves "_" as the name of the new entry until the typed name replaces it.
  EXPECT_EQ(highScores[p].playerName(), "_");
  EXPECT_EQ(highScores[p].points, c.score);
  // The entries below moved down by one; the former 20th fell off.
  for (int k = p + 1; k <= 20; ++k) {
    EXPECT_EQ(highScores[k].playerName(), before[k - 1].playerName()) << k;
    EXPECT_EQ(highScores[k].points, before[k - 1].points) << k;
  }
  highScores[p].SetPlayerName(c.typed);
  // The typed name has to be in place before this question, because the answer depends on it: with
  // BOB 9 and CYD 5, a score of 5 takes place 2 and pushes CYD 5 to place 3. Typing CYD makes both
  // entries equal, a repeat; typing EVE does not.
  EXPECT_EQ(game::TableChanged(p), c.changed);
}

// An equal score goes above the old one, so 81 takes place 20 of Full(100) while 80 stays out. A
// score of 1 on Full(19) takes place 19 and moves the equal entry down to 20, where it shows up as
// a repeat. At place 20 the equal old entry has fallen off, so nothing is left below to repeat.
INSTANTIATE_TEST_SUITE_P(
    Cases, RankTest,
    ::testing::Values(
        RankCase{"EmptyTableScoreZero", {}, 0, "ANA", 1, true},
        RankCase{"EmptyNameOnEmptyTableIsARepeat", {}, 0, "", 1, false},
        RankCase{"EqualScoreGoesAbove", {{"BOB", 9}, {"CYD", 5}, {"DAN", 2}}, 5, "EVE", 2, true},
        RankCase{"SameNameOtherScore", {{"BOB", 9}, {"CYD", 5}}, 6, "CYD", 2, true},
        RankCase{"RepeatIsNotStored", {{"BOB", 9}, {"CYD", 5}}, 5, "CYD", 2, false},
        RankCase{"PlaceTwentyAlwaysSaved", Full(100), 81, "P", 20, true},
        RankCase{"PlaceTwentyAlwaysSavedWithZero", Full(19), 0, "P", 20, true},
        RankCase{"PlaceTwentyAlwaysSavedBelowZero", Full(18), -1, "P", 20, true},
        RankCase{"RepeatAtNineteenIsDropped", Full(19), 1, "P", 19, false},
        RankCase{"LowerThanAllDoesNotEnter", Full(100), 80, "", 21, false},
        RankCase{"NegativeNeverOnAFullTable", Full(19), -1, "", 21, false}),
    [](const auto& test) { return std::string(test.param.what); });

TEST(HighScoreName, CutAtFifteen) {
  game::HighScoreEntry e;
  e.SetPlayerName("ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(e.playerName(), "ABCDEFGHIJKLMNO");
}

class HighScoreFileTest : public GamePlayTest {
 protected:
  fs::path File() const { return drive / "QUINTA.HSC"; }
  // Builds one 18-byte record: a length byte, fifteen name bytes, then the points as 16 bits with
  // the low byte first. Points of 293 (0x0125) become 0x25, 0x01. The length is given apart from
  // the characters, so a record can hold more text than its length admits.
  static std::vector<uint8_t> Entry(uint8_t length, const std::string& chars, int16_t points) {
    std::vector<uint8_t> e(18, 0);
    e[0] = length;
    for (size_t i = 0; i < chars.size() && i < 15; ++i) e[1 + i] = static_cast<uint8_t>(chars[i]);
    e[16] = static_cast<uint8_t>(points & 0xFF);
    e[17] = static_cast<uint8_t>((points >> 8) & 0xFF);
    return e;
  }
  // Twenty records, 360 bytes in all. Lengths run 0, 1, 2, 3 and round again, and points fall by 7
  // from 300 to 167, so place 2 reads as "Z" with 293.
  std::vector<uint8_t> SampleFile() const {
    std::vector<uint8_t> bytes;
    // Left-overs of older names past each length must survive a save.
    for (int k = 0; k < 20; ++k) {
      auto e =
          Entry(static_cast<uint8_t>(k % 4), "ZYXWVUTSRQPONML", static_cast<int16_t>(300 - 7 * k));
      bytes.insert(bytes.end(), e.begin(), e.end());
    }
    return bytes;
  }
};

TEST_F(HighScoreFileTest, MissingFileGivesAnEmptyTable) {
  // Filled first, so that an empty table afterwards can only be the work of the load.
  SetTable(Full(50));
  game::LoadHighScores();
  for (int k = 1; k <= 20; ++k) {
    EXPECT_TRUE(highScores[k].playerName().empty());
    EXPECT_EQ(highScores[k].points, 0);
  }
  EXPECT_EQ(game::HighScoreBytes(), (std::array<uint8_t, 360>{}));
}

TEST_F(HighScoreFileTest, ReadsAndWritesTheSameBytes) {
  const auto bytes = SampleFile();
  WriteHostFile(File(), bytes);
  game::LoadHighScores();
  EXPECT_EQ(highScores[2].playerName(), "Z");
  EXPECT_EQ(highScores[2].points, 293);
  const auto image = game::HighScoreBytes();
  EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.end()), bytes);
  // With the file gone, the bytes compared below must come from the save.
  fs::remove(File());
  ASSERT_TRUE(game::SaveHighScores());
  EXPECT_EQ(ReadHostFile(File()), bytes);
  EXPECT_FALSE(fs::exists(drive / "QUINTA.HS$"));
}

TEST_F(HighScoreFileTest, NegativeAndLargeScoresKeepTheirBytes) {
  auto bytes = SampleFile();
  // -2 is stored as the bytes 0xFE, 0xFF and must come back signed.
  auto e = Entry(3, "MAX", -2);
  std::copy(e.begin(), e.end(), bytes.begin());
  WriteHostFile(File(), bytes);
  game::LoadHighScores();
  EXPECT_EQ(highScores[1].points, -2);
}

TEST_F(HighScoreFileTest, ShortFileKeepsTheEntriesItHoldsWhole) {
  auto bytes = SampleFile();
  bytes.resize(18 * 5 + 10);  // five whole entries and part of a sixth
  WriteHostFile(File(), bytes);
  game::LoadHighScores();
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(highScores[k].points, 300 - 7 * (k - 1)) << k;
  for (int k = 6; k <= 20; ++k) {
    EXPECT_EQ(highScores[k].points, 0) << k;
    EXPECT_TRUE(highScores[k].playerName().empty()) << k;
  }
}

TEST_F(HighScoreFileTest, NameLengthAboveFifteenReadsAsFifteen) {
  auto bytes = SampleFile();
  // Byte 18 is the length byte of the second record. The third must still read "ZY", so a bad
  // length must not shift where the next record starts.
  bytes[18] = 200;
  WriteHostFile(File(), bytes);
  game::LoadHighScores();
  EXPECT_EQ(highScores[2].playerName(), "ZYXWVUTSRQPONML");
  EXPECT_EQ(highScores[2].points, 293);
  EXPECT_EQ(highScores[3].playerName(), "ZY");
}

TEST_F(HighScoreFileTest, SaveReplacesTheOldTable) {
  WriteHostFile(File(), SampleFile());
  game::LoadHighScores();
  // 500 beats the best sample score of 300, so the new entry is the first record and the old ones
  // each move down by one.
  const int16_t p = game::RankScore(500);
  highScores[p].SetPlayerName("NEW");
  ASSERT_TRUE(game::SaveHighScores());
  const auto saved = ReadHostFile(File());
  ASSERT_EQ(saved.size(), 360u);
  EXPECT_EQ(saved[0], 3);
  EXPECT_EQ(std::string(saved.begin() + 1, saved.begin() + 4), "NEW");
  EXPECT_EQ(saved[16] | saved[17] << 8, 500);
  const auto old = SampleFile();
  // The first nineteen old records must follow byte for byte, left-overs included; only the last
  // is dropped.
  EXPECT_EQ(std::vector<uint8_t>(saved.begin() + 18, saved.end()),
            std::vector<uint8_t>(old.begin(), old.end() - 18));
}

// Whatever lies under the temporary name, the save changes nothing but the
// table, and the table holds the new entry (in place when no temporary file
// can be made).
TEST_F(HighScoreFileTest, WhatLiesUnderTheTemporaryNameIsNeverWrittenThrough) {
  // Kept beside the drive folder, not in it, so that emptying the drive on each round does not
  // delete it.
  const fs::path outside = drive.parent_path() / (TestName() + ".outside");
  const std::vector<uint8_t> precious = {'k', 'e', 'e', 'p'};
  const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> kinds = {
      {"folder", [](const fs::path& t) { fs::create_directory(t); }},
      {"symlink", [&](const fs::path& t) { fs::create_symlink(outside, t); }},
      {"hard link", [&](const fs::path& t) { fs::create_hard_link(outside, t); }},
      {"FIFO", [](const fs::path& t) { ASSERT_EQ(::mkfifo(t.c_str(), 0644), 0); }},
      {"dangling symlink", [](const fs::path& t) { fs::create_symlink("nowhere/at/all", t); }},
  };
  for (const auto& [what, make] : kinds) {
    SCOPED_TRACE(what);
    for (const auto& e : fs::directory_iterator(drive)) fs::remove_all(e.path());
    // Written before make runs, because a hard link needs an existing target.
    WriteHostFile(outside, precious);
    WriteHostFile(File(), SampleFile());
    make(drive / "QUINTA.HS$");
    game::LoadHighScores();
    const int16_t p = game::RankScore(999);
    highScores[p].SetPlayerName("NEW");
    EXPECT_TRUE(game::SaveHighScores(p));
    const auto saved = ReadHostFile(File());
    ASSERT_EQ(saved.size(), 360u);
    EXPECT_EQ(std::string(saved.begin() + 1, saved.begin() + 4), "NEW");
    EXPECT_EQ(ReadHostFile(outside), precious);
    // If the link under the temporary name were renamed onto the table, the table would itself be
    // a link.
    EXPECT_FALSE(fs::is_symlink(File()));
    for (const auto& e : fs::directory_iterator(drive)) {
      // rfind with position 0 matches only at the start of the name, so this tests for a prefix.
      EXPECT_NE(e.path().filename().string().rfind(".quinta-", 0), 0u) << "left behind";
    }
  }
  fs::remove(outside);
}

// A table that is a link is written at the file it leads to, the player's
// own, which keeps its mode and owner; a link that leads nowhere is not
// followed (another user's file at the far end is not written either).
TEST_F(HighScoreFileTest, ALinkedTableIsWrittenWhereItLeads) {
  const fs::path shared = drive.parent_path() / (TestName() + ".shared");
  WriteHostFile(shared, SampleFile());
  // Set outright, so the mode checked after the save does not depend on the umask.
  fs::permissions(shared, fs::perms(0640));
  ASSERT_EQ(::chown(shared.c_str(), ::geteuid(), ::getegid()), 0);
  fs::create_symlink(shared, File());
  game::LoadHighScores();
  EXPECT_EQ(highScores[1].points, 300);
  const int16_t p = game::RankScore(999);
  highScores[p].SetPlayerName("NEW");
  EXPECT_TRUE(game::SaveHighScores(p));
  // The save must not put a plain file in place of the link.
  EXPECT_TRUE(fs::is_symlink(File()));
  const auto saved = ReadHostFile(shared);
  ASSERT_EQ(saved.size(), 360u);
  EXPECT_EQ(std::string(saved.begin() + 1, saved.begin() + 4), "NEW");
  struct stat st {};
  ASSERT_EQ(::stat(shared.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  fs::remove(shared);

  // Removes only the link; its target was deleted just above.
  fs::remove(File());
  fs::create_symlink(drive / "nowhere" / "QUINTA.HSC", File());
  EXPECT_FALSE(game::SaveHighScores(p));
  EXPECT_FALSE(fs::exists(drive / "nowhere"));
  EXPECT_TRUE(fs::is_symlink(File()));
}

// Another game's save between this game's start and its save is kept: the
// new entry goes into the table as the file holds it then.
TEST_F(HighScoreFileTest, AnotherGamesSaveInBetweenIsKept) {
  WriteHostFile(File(), SampleFile());
  game::LoadHighScores();
  // Stands for the memory of a second game that read the file at the same moment.
  const auto ours = highScores;
  // The other game: 295 enters at place 2.
  int16_t p = game::RankScore(295);
  highScores[p].SetPlayerName("OTHER");
  ASSERT_TRUE(game::SaveHighScores(p));
  // This game still holds the table it read at its start.
  highScores = ours;
  // In this older table 250 ranks 9th, after 251. The file has OTHER at place 2 by now, so the
  // entry must be ranked again there and lands at 10.
  p = game::RankScore(250);
  highScores[p].SetPlayerName("MINE");
  ASSERT_TRUE(game::SaveHighScores(p));
  game::LoadHighScores();
  EXPECT_EQ(highScores[2].playerName(), "OTHER");
  EXPECT_EQ(highScores[10].playerName(), "MINE");
  EXPECT_EQ(highScores[10].points, 250);
  // Two entries came in above, so place 20 now holds what was 18th, 181 points.
  EXPECT_EQ(highScores[20].points, 300 - 7 * 17);

  // The same entry saved again by a game that read the table before it is a
  // repeat there: the file stays as it is.
  const auto before = ReadHostFile(File());
  highScores = ours;
  p = game::RankScore(250);
  highScores[p].SetPlayerName("MINE");
  // Nothing is written, yet the result is true: a repeat does not count as a failed save.
  EXPECT_TRUE(game::SaveHighScores(p));
  EXPECT_EQ(ReadHostFile(File()), before);
}

TEST_F(HighScoreFileTest, ReadOnlyTableIsLeftAsItIs) {
  const auto old = SampleFile();
  WriteHostFile(File(), old);
  ASSERT_EQ(dos::SetAttributes("QUINTA.HSC", dos::kAttrReadOnly), 0);
  game::LoadHighScores();
  // Changes the table in memory, so that a save that went through would show in the file's bytes.
  game::RankScore(999);
  EXPECT_FALSE(game::SaveHighScores());
  EXPECT_EQ(ReadHostFile(File()), old);
  EXPECT_FALSE(fs::exists(drive / "QUINTA.HS$"));
  dos::SetAttributes("QUINTA.HSC", 0);
}

}  // namespace
}  // namespace quinta::testing
