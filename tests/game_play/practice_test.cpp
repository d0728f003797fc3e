// Undo and the practice game, through whole headless runs: a game that took
// moves back shows exactly the screen of a practice game that never made
// them, and a practice score stays out of the high-score table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/search.h"
#include "whole_game.h"

namespace quinta::testing {
namespace {

namespace fs = std::filesystem;

// Lines up to and past the first capture, a spare token from it, then a line:
// the three kinds of move that undo takes back.
struct Opening {
  std::vector<engine::Move> moves;
  std::vector<std::string> clicks;
  size_t capture = 0, spare = 0;  // their places in moves
};

Opening MakeOpening() {
  Opening o;
  engine::Position p = engine::Position::Start();
  engine::Rng rng(11);
  auto play = [&](engine::Move m) {
    o.clicks.push_back(Clicks(p, m));
    o.moves.push_back(m);
    p.Play(m);
  };
  auto line = [&] {
    play(p.NthLineMove(static_cast<int>(rng.Below(static_cast<uint32_t>(p.LineMoveCount())))));
  };
  while (p.SpareTokens() == 0) line();
  o.capture = o.moves.size() - 1;
  line();
  line();
  o.spare = o.moves.size();
  play(engine::Move::OfSpare(p.NthFreeCell(p.FreeCells() / 2)));
  line();
  return o;
}

class PracticeTest : public WholeGame {
 protected:
  PracticeTest() : WholeGame("quinta_practice_") {}
};

// Taken back one at a time down to the opening, with Ctrl+Z and Backspace:
// after the line that follows a spare token, after the spare token, after the
// capture, at the opening. Compared with a practice game played forward.
TEST_F(PracticeTest, EachUndoShowsTheScreenOfAGameThatNeverMadeTheMove) {
  const Opening o = MakeOpening();
  const size_t n = o.moves.size();
  const std::vector<size_t> marks = {0, o.capture, o.spare, n - 1};

  std::string back = "key ctrl+z\nkey backspace\nshot untouched\n";  // the hand where it was
  for (const std::string& c : o.clicks) back += c;
  for (size_t t = n; t-- > 0;) {
    back += t % 2 == 0 ? "key ctrl+z\n" : "key backspace\n";
    if (t == n - 1) back += "key o\n";  // the first asks; the later ones do not
    if (std::find(marks.begin(), marks.end(), t) != marks.end())
      back += Shot("at" + std::to_string(t));
  }
  back += "key backspace\n" + Shot("past");  // nothing left to take back
  Play(back + kFinish + kNoMore);
  Keep("back-");

  std::string forward;
  for (size_t t = 0; t < n; ++t) {
    if (std::find(marks.begin(), marks.end(), t) != marks.end())
      forward += Shot("at" + std::to_string(t));
    forward += o.clicks[t];
  }
  Play(forward + kFinish + kNoMore, "--practice");
  Keep("forward-");

  for (size_t t : marks)
    ExpectSame("back-at" + std::to_string(t), "forward-at" + std::to_string(t));
  ExpectSame("back-past", "forward-at0");
  // Before the first undo the game is no practice game and its keys change nothing.
  ExpectPictureMatchesReference(dir / "back-untouched.png", "game-opening");
  EXPECT_FALSE(fs::exists(drive / "QUINTA.HSC"));
}

// A table of twenty entries of one point each: any score of a real game
// enters it, none of a practice game does. Its screen is the table as it
// stands, and the question comes as after a game that did not enter.
TEST_F(PracticeTest, APracticeScoreNeverEntersTheTable) {
  const Opening o = MakeOpening();
  std::string table(360, '\0');
  for (int k = 0; k < 20; ++k) {
    table[18 * k] = 1;
    table[18 * k + 1] = 'P';
    table[18 * k + 16] = 1;
  }
  std::string threeLines = o.clicks[0] + o.clicks[1] + o.clicks[2];

  Spit(drive / "QUINTA.HSC", table);
  Play(threeLines + "key ctrl+z\nkey o\n" + kFinish + Shot("table") + "key o\n" + Shot("next") +
       kFinish + kNoMore);
  Keep("undone-");
  EXPECT_EQ(Slurp(drive / "QUINTA.HSC"), table);

  Play(threeLines + kFinish + Shot("table") + kNoMore, "--practice");
  Keep("practice-");
  EXPECT_EQ(Slurp(drive / "QUINTA.HSC"), table);

  Play(Shot("open") + kFinish + Shot("table") + kNoMore);  // no point: below every entry
  Keep("none-");
  ExpectSame("undone-next", "none-open");  // the next game is a game like any other
  // The table as it stands, with the word why the score is not in it.
  ExpectSame("undone-table", "practice-table");
  ExpectPictureMatchesReference(dir / "practice-table.png", "scores-practice");

  // Without a table a practice game makes none.
  fs::remove(drive / "QUINTA.HSC");
  Play(threeLines + kFinish + kNoMore, "--practice");
  EXPECT_FALSE(fs::exists(drive / "QUINTA.HSC"));
}

// The first take-back of a ranked game asks over the board. N and Esc keep
// the move and the ranking: the screen is the game's as before, and its
// score enters the table. O takes it back.
TEST_F(PracticeTest, TheFirstUndoOfARankedGameAsks) {
  const Opening o = MakeOpening();
  const std::string threeLines = o.clicks[0] + o.clicks[1] + o.clicks[2];
  for (const char* keep : {"key n\n", "key esc\n"}) {
    fs::remove(drive / "QUINTA.HSC");
    Play(threeLines + Shot("before") + "key backspace\n" + Shot("question") + keep + Shot("kept") +
         kFinish + "key enter\n" + kNoMore);  // the name: Enter
    Keep(std::string("keep-") + keep[4] + "-");
    ExpectSame(std::string("keep-") + keep[4] + "-before",
               std::string("keep-") + keep[4] + "-kept");
    EXPECT_TRUE(fs::exists(drive / "QUINTA.HSC")) << keep;  // ranked: the score entered
  }
  ExpectPictureMatchesReference(dir / "keep-n-question.png", "game-undo-question");

  fs::remove(drive / "QUINTA.HSC");
  Play(o.clicks[0] + o.clicks[1] + Shot("two") + o.clicks[2] + "key ctrl+z\nkey o\n" +
       Shot("undone") + kFinish + kNoMore);
  Keep("yes-");
  EXPECT_FALSE(fs::exists(drive / "QUINTA.HSC"));
  Play(o.clicks[0] + o.clicks[1] + Shot("two") + kFinish + kNoMore, "--practice");
  Keep("practice-");
  ExpectSame("yes-undone", "practice-two");
}

// Redo plays the moves taken back again, one at a time, each giving back the
// screen before its undo, until a new move is played.
TEST_F(PracticeTest, RedoGivesBackEachScreenBeforeItsUndo) {
  const Opening o = MakeOpening();
  const size_t n = o.moves.size();
  std::string s;
  // Each shot after the capture's beep.
  for (size_t t = 0; t < n; ++t) s += "wait 1000\n" + Shot("at" + std::to_string(t)) + o.clicks[t];
  s += "wait 1000\n" + Shot("end");
  for (size_t t = 0; t < n; ++t) s += "key ctrl+z\n";
  // Back to the end; a redo past it changes nothing.
  for (size_t t = 1; t <= n; ++t) s += "key ctrl+y\n" + Shot("redo" + std::to_string(t));
  s += "key ctrl+y\n" + Shot("redo-past");
  // A new move ends the redo.
  s += "key ctrl+z\nkey ctrl+z\n" + o.clicks[n - 2] + "wait 1000\nkey ctrl+y\n" + Shot("after-new");
  Play(s + kFinish + kNoMore, "--practice");
  Keep("");
  for (size_t t = 1; t < n; ++t) ExpectSame("redo" + std::to_string(t), "at" + std::to_string(t));
  ExpectSame("redo" + std::to_string(n), "end");
  ExpectSame("redo-past", "end");
  ExpectSame("after-new", "at" + std::to_string(n - 1));
}

// In the spare token's hand a take-back only drops the hand: the game is as
// before the tray was clicked, still ranked.
TEST_F(PracticeTest, UndoInTheSpareTokensHandOnlyDropsTheHand) {
  const Opening o = MakeOpening();
  std::string s;
  for (size_t t = 0; t < o.spare; ++t) s += o.clicks[t];
  Play(s + Shot("before") + "click 544 280\nwait 500\nkey ctrl+z\n" + Shot("after") + kFinish +
       "key enter\n" + kNoMore);
  Keep("");
  ExpectSame("after", "before");
  EXPECT_TRUE(fs::exists(drive / "QUINTA.HSC"));  // no question, no practice
}

// F1 typed during a capture's beep is kept for after it: the hint comes as
// when F1 is typed once the beep is over.
TEST_F(PracticeTest, AHintAskedDuringACapturesBeepIsAnswered) {
  const Opening o = MakeOpening();
  std::string s;
  for (size_t t = 0; t <= o.capture; ++t) s += o.clicks[t];
  Play(s + "key f1\nwait 1000\n" + Shot("during") + kFinish + kNoMore, "--practice");
  Keep("");
  Play(s + "wait 2000\nkey f1\n" + Shot("after") + kFinish + kNoMore, "--practice");
  Keep("");
  ExpectSame("during", "after");
}

}  // namespace
}  // namespace quinta::testing
