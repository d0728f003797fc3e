// The name typed into the high-score table, through whole runs: what the
// screen shows while typing and what the file keeps.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "whole_run.h"

namespace quinta::testing {
namespace {

// Straight to the pause prompt and the end of a game of no lines.
const std::string kFinish = std::string(kToGame) + "key esc\nkey f\n";

std::string Table(int entries, int best) {
  std::string t(360, '\0');
  for (int i = 0; i < entries; ++i) {
    t[18 * i] = 1;
    t[18 * i + 1] = 'P';
    t[18 * i + 16] = static_cast<char>(best - i);
  }
  return t;
}
std::string NameAt(const std::string& table, int place) {
  const size_t at = 18 * (place - 1);
  return table.substr(at + 1, static_cast<uint8_t>(table[at]));
}

using NameEntry = WholeRun;

long Changed(const util::RgbPicture& a, const util::RgbPicture& b) {
  long n = 0;
  DifferencePicture(a, b, n);
  return n;
}

TEST_F(NameEntry, EscKeepsTheTypedName) {
  ASSERT_EQ(Quinta(kFinish + "type ANA\nkey esc\nkey n\nkey enter\n"), 0);
  const std::string t = Slurp(drive / "QUINTA.HSC");
  ASSERT_EQ(t.size(), 360u);
  EXPECT_EQ(NameAt(t, 1), "ANA");
}

TEST_F(NameEntry, SixteenthCharacterIsRefusedOnTheScreenToo) {
  ASSERT_EQ(Quinta(kFinish + "type ABCDEFGHIJKLMNOP\nshot typed\nkey enter\nkey n\nkey enter\n"),
            0);
  Pin("typed", "scores-fifteen-characters");
  EXPECT_EQ(NameAt(Slurp(drive / "QUINTA.HSC"), 1), "ABCDEFGHIJKLMNO");
}

// Backspace on the empty name changes nothing: the screen after it is the
// one before it, and after a Z the same as in a run without it.
TEST_F(NameEntry, BackspaceAsTheFirstKeyDoesNothing) {
  ASSERT_EQ(Quinta(kFinish + "shot empty\nkey backspace\nshot after\nkey z\nshot z\nkey enter\n"
                             "key n\nkey enter\n"),
            0);
  EXPECT_EQ(Changed(Picture("after"), Picture("empty")), 0);
  const util::RgbPicture z = Picture("z");
  EXPECT_EQ(NameAt(Slurp(drive / "QUINTA.HSC"), 1), "z");
  fs::remove(drive / "QUINTA.HSC");
  ASSERT_EQ(Quinta(kFinish + "key z\nshot z\nkey enter\nkey n\nkey enter\n"), 0);
  EXPECT_EQ(Changed(Picture("z"), z), 0);
}

// At place 20 the entry is always written, even as the same name and score
// as the entry that fell off: the bytes stay, the file is written again.
TEST_F(NameEntry, PlaceTwentyIsAlwaysSaved) {
  const std::string before = Table(20, 19);  // 19 down to 0
  Spit(drive / "QUINTA.HSC", before);
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(drive / "QUINTA.HSC", old);
  ASSERT_EQ(Quinta(kFinish + "type P\nkey enter\nkey n\nkey enter\n"), 0);
  EXPECT_EQ(Slurp(drive / "QUINTA.HSC"), before);
  EXPECT_GT(fs::last_write_time(drive / "QUINTA.HSC"), old);
}

// The same repeat at place 19 is dropped: the file is not touched.
TEST_F(NameEntry, RepeatAboveTheLastPlaceIsNotWritten) {
  std::string before = Table(19, 19);  // 19 down to 1, place 20 empty
  before[18 * 18 + 16] = 0;            // place 19 holds P with 0
  Spit(drive / "QUINTA.HSC", before);
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(drive / "QUINTA.HSC", old);
  ASSERT_EQ(Quinta(kFinish + "type P\nkey enter\nkey n\nkey enter\n"), 0);
  EXPECT_EQ(Slurp(drive / "QUINTA.HSC"), before);
  EXPECT_EQ(fs::last_write_time(drive / "QUINTA.HSC"), old);
}

}  // namespace
}  // namespace quinta::testing
