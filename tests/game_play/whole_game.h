// Whole headless runs of a game: the script's keys and clicks for the
// engine's moves, and the pictures the runs leave.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/position.h"
#include "support/headless_run.h"
#include "support/reference.h"

namespace quinta::testing {

inline constexpr const char* kToGame = "key enter\nkey enter\nkey enter\nkey enter\nkey enter\n";
inline constexpr const char* kPark = "move 610 200\n";
inline constexpr const char* kFinish = "key esc\nkey f\n";
inline constexpr const char* kNoMore = "key n\nkey enter\n";

inline int CellX(int cell) {
  return 24 * engine::ColOf(cell) + 30;
}
inline int CellY(int cell) {
  return 18 * engine::RowOf(cell) + 22;
}
inline std::string ClickCell(int cell) {
  return "click " + std::to_string(CellX(cell)) + " " + std::to_string(CellY(cell)) + "\n";
}

// The clicks of one move from p: the cell, and the far end of the line when
// the token completes several; a spare token from the tray.
inline std::string Clicks(const engine::Position& p, engine::Move m) {
  if (m.spare()) return "click 544 280\n" + ClickCell(m.cell());
  std::string s = ClickCell(m.cell());
  if (p.Candidates(m.cell()).size() > 1) {
    const engine::Line& line = engine::Geo().lines[m.line()];
    s += ClickCell(line.cells[0] == m.cell() ? line.cells[4] : line.cells[0]);
  }
  return s;
}

class WholeGame : public HeadlessRun {
 protected:
  explicit WholeGame(const std::string& prefix) : HeadlessRun(prefix) {}

  // A run from the game on; it must end, through the question, by itself.
  void Play(const std::string& script, const std::string& args = {}) {
    ASSERT_EQ(RunQuinta(std::string(kToGame) + script, args), 0) << Slurp(dir / "err.txt");
  }
  // The shots of the last run, kept under another name.
  void Keep(const std::string& prefix) {
    for (const auto& f : std::filesystem::directory_iterator(dir / "shots"))
      std::filesystem::rename(f.path(), dir / (prefix + f.path().filename().string()));
  }
  util::RgbPicture Kept(const std::string& name) {
    const auto pic = util::ReadPng(dir / (name + ".png"));
    EXPECT_TRUE(pic.has_value()) << name;
    return pic.value_or(util::RgbPicture{});
  }
  void ExpectSame(const std::string& a, const std::string& b) {
    const util::RgbPicture x = Kept(a), y = Kept(b);
    long changed = 0;
    if (x.rgb != y.rgb)
      util::WritePng(dir / (a + "-vs-" + b + ".png"), DifferencePicture(x, y, changed));
    EXPECT_TRUE(x.width == y.width && x.rgb == y.rgb)
        << a << " and " << b << " differ in " << changed << " pixels";
  }
  static std::string Shot(const std::string& name) {
    return std::string(kPark) + "shot " + name + "\n";
  }
};

}  // namespace quinta::testing
