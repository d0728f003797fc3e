/*
 * Keeps the moves of the current game in two stacks and does undo and redo by replaying. A newly
 * played move goes onto playedMoves and empties takenBack; taking back shifts moves from the first
 * stack to the second, and redo shifts one the other way. Both end in ReplayMoves, which resets
 * the board and plays the remaining list from the opening. The same list feeds the end-of-game
 * report, and an undo through UndoMove turns the game into practice.
 */
#include "game/practice.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/highscores.h"
#include "game/hint.h"
#include "game/lines.h"
#include "game/playloop.h"
#include "game/screen.h"
#include "game/turn.h"
#include "platform/bios/bios.h"
#include "platform/graphics/graph.h"
#include "platform/runtime/runtime.h"
#include "settings/answers.h"
#include "settings/texts.h"

namespace quinta::game {

bool practiceGame = false;

namespace {

struct PlayedMove {
  int16_t column, row;
  int16_t chosen;  // 0: a spare token
  // The chosen line as a record names it.
  int16_t dir = 0, fromCol = 0, fromRow = 0;
};
std::vector<PlayedMove> playedMoves;
std::vector<PlayedMove> takenBack;  // the last one taken back at the end

// Below the score, clear of the picture above and the tray below.
constexpr int16_t kMarkTop = 160, kMarkBottom = 182, kMarkY = 170;

}  // namespace

bool ShiftHeld() {
  bios::Regs r;
  // BIOS keyboard service 2 returns the shift state in AL, where bits 0 and 1 are the right and
  // left Shift keys.
  r.ax = 0x0200;
  bios::Int16(r);
  return (r.ax & 0x03) != 0;
}

bool IsUndoKey(library::KeyCode key) {
  // The key code of Ctrl+Z does not tell whether Shift is down, so its state at the moment of the
  // call separates undo from redo; 8 is Backspace.
  return (key == library::CtrlKeyCode('Z') && !ShiftHeld()) || key == 8;
}

bool IsRedoKey(library::KeyCode key) {
  return key == library::CtrlKeyCode('Y') || (key == library::CtrlKeyCode('Z') && ShiftHeld());
}

void StartMoveList() {
  playedMoves.clear();
  takenBack.clear();
  practiceGame = rt::PracticeWanted();
}

void RememberLine(int16_t column, int16_t row, int16_t chosen) {
  // Call while the candidate arrays still describe this turn: chosen is an index from 1 into them,
  // and the next search overwrites the list.
  playedMoves.push_back(
      {column, row, chosen, direction[chosen], startCol[chosen], startRow[chosen]});
  // The moves taken back followed from the old position and may not fit after a different move.
  takenBack.clear();
}

void RememberSpare(int16_t column, int16_t row) {
  playedMoves.push_back({column, row, 0});
  takenBack.clear();
}

bool CanUndo() {
  return !playedMoves.empty();
}

bool CanRedo() {
  return !takenBack.empty();
}

int PlayedMoveCount() {
  return static_cast<int>(playedMoves.size());
}

std::vector<rt::GameMove> PlayedMoves() {
  std::vector<rt::GameMove> moves;
  for (const PlayedMove& m : playedMoves) {
    moves.push_back({m.column, m.row, m.chosen == 0, m.dir, m.fromCol, m.fromRow});
  }
  return moves;
}

void ReportGameEnd(bool ranked, std::string_view name) {
  rt::GameSummary game;
  game.moves = PlayedMoves();
  game.score = score;
  game.practice = practiceGame;
  game.ranked = ranked;
  game.name = std::string(name);
  game.language = settings::CurrentLanguage == settings::Language::English ? "en" : "fr";
  for (int k = 1; k <= kHighScoreCount; ++k) {
    game.table.emplace_back(std::string(highScores[k].playerName()), highScores[k].points);
  }
  rt::GameEnded(game);
}

namespace {

// The board, tray and score played again from the opening without a sound.
void ReplayMoves() {
  ForgetHintPlan();

  // The board's part of the screen as StartNewGame left it.
  helpShown = false;
  ResetBoard();
  graph::setwritemode(graph::COPY_PUT);
  graph::setlinestyle(graph::SOLID_LINE, 0, graph::NORM_WIDTH);
  graph::setfillstyle(graph::SOLID_FILL, static_cast<uint16_t>(backgroundColour));
  graph::bar(18, 13, 450, 337);
  graph::bar(trayLeft + 1, trayTop + 1, trayLeft + trayWidth - 1, trayTop + trayHeight - 1);
  graph::setcolor(11);
  for (int16_t i = 0; i <= kBoardSize; ++i) graph::line(18 + 24 * i, 13, 18 + 24 * i, 337);
  for (int16_t j = 0; j <= kBoardSize; ++j) graph::line(18, 13 + 18 * j, 450, 13 + 18 * j);
  LayStartingPosition();

  for (const PlayedMove& m : playedMoves) {
    if (m.chosen == 0) {
      PlaySpareToken(m.column, m.row);
    } else {
      // Rebuilds the candidate list on the board as it stood before this move, in the same fixed
      // order, so the stored index picks the same line again.
      FindLinesThrough(m.column, m.row);
      ShowCandidates(m.column, m.row);
      CompleteLine(m.column, m.row, m.chosen, nullptr);
    }
  }
  ShowScore();
}

}  // namespace

void TakeBackMoves(int count) {
  if (playedMoves.empty() || count <= 0) return;
  // Taking back moves 5 and then 4 leaves 4 on top of takenBack, so redo returns them in playing
  // order. A count above the list's length stops at the opening.
  for (; count > 0 && !playedMoves.empty(); --count) {
    takenBack.push_back(playedMoves.back());
    playedMoves.pop_back();
  }
  ReplayMoves();
}

void UndoMove() {
  if (playedMoves.empty()) return;
  practiceGame = true;
  TakeBackMoves(1);
}

void RedoMove() {
  if (takenBack.empty()) return;
  // Pushed directly, as RememberLine and RememberSpare would empty takenBack and lose the further
  // redos.
  playedMoves.push_back(takenBack.back());
  takenBack.pop_back();
  ReplayMoves();
}

bool UndoAllowed() {
  if (practiceGame) return true;
  const rt::AskingScope asking(settings::AnswersFor(settings::Asked::Undo));
  // Esc comes back as 27 and so counts as a refusal.
  return AskInBand(settings::Say(settings::Msg::UndoQuestion), settings::Prompt::Undo) == 'O';
}

void ShowPracticeMark() {
  ShowPanelLine(settings::Say(settings::Msg::PracticeMark), 12);
}

void ShowPanelLine(std::string_view text, int16_t colour) {
  graph::setfillstyle(graph::SOLID_FILL, 1);
  graph::bar(455, kMarkTop, graph::getmaxx() - 1, kMarkBottom);
  graph::setcolor(colour);
  graph::setusercharsize(1, 2, 1, 2);
  graph::settextjustify(graph::CENTER_TEXT, graph::CENTER_TEXT);
  graph::outtextxy(PanelCentre(), kMarkY, text);
}

}  // namespace quinta::game
