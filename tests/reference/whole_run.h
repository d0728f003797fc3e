// A whole headless run of quinta in a folder of the running test's own, with
// the pictures, and the script's helpers for the board.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/files.h"
#include "support/headless_run.h"
#include "support/reference.h"

namespace quinta::testing {

namespace fs = std::filesystem;

class WholeRun : public HeadlessRun {
 protected:
  WholeRun() : HeadlessRun("quinta_reference_") {}

  int Quinta(const std::string& script, const std::string& args = {}) {
    const int status = RunQuinta(script, args);
    EXPECT_EQ(Slurp(dir / "err.txt"), "");
    return status;
  }
  // The shot NAME of the run is the screen SCREEN.
  void Pin(const std::string& shot, const std::string& screen, const std::string& docs = {}) {
    const fs::path p = shot == "final" ? dir / "final.png" : dir / "shots" / (shot + ".png");
    ExpectPictureMatchesReference(p, screen, docs);
  }
  // A text screen: its picture (colours, cursor) and its characters.
  void PinText(const std::string& shot, const std::string& screen, const std::string& docs = {}) {
    Pin(shot, screen, docs);
    const fs::path t = shot == "final" ? dir / "screen.txt" : dir / "shots" / (shot + ".txt");
    ExpectTextMatchesReference(t, screen);
  }

  util::RgbPicture Picture(const std::string& shot) { return ShotPicture(shot); }
};

// Cell centres of the board in the mouse driver's coordinates.
inline std::string ClickCell(int col, int row) {
  return "click " + std::to_string(24 * col + 30) + " " + std::to_string(18 * row + 22) + "\n";
}
inline std::string ClickCells(const std::vector<std::pair<int, int>>& cells) {
  std::string s;
  for (auto [c, r] : cells) s += ClickCell(c, r);
  return s;
}
inline constexpr const char* kPark = "move 610 200\n";  // the hand away from the board
inline constexpr const char* kTray = "click 544 280\n";

inline constexpr const char* kToGame = "key enter\nkey enter\nkey enter\nkey enter\nkey enter\n";

}  // namespace quinta::testing
