#include "game/practice.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/highscores.h"
#include "game/hint.h"
#include "game/lines.h"
#include "game/screen.h"
#include "game/turn.h"
#include "platform/graphics/graph.h"
#include "platform/runtime/runtime.h"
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

// Below the score, clear of the picture above and the tray below.
constexpr int16_t kMarkTop = 160, kMarkBottom = 182, kMarkY = 170;

}  // namespace

bool IsUndoKey(library::KeyCode key) {
  return key == library::CtrlKeyCode('Z') || key == 8;
}

void StartMoveList() {
  playedMoves.clear();
  practiceGame = rt::PracticeWanted();
}

void RememberLine(int16_t column, int16_t row, int16_t chosen) {
  playedMoves.push_back(
      {column, row, chosen, direction[chosen], startCol[chosen], startRow[chosen]});
}

void RememberSpare(int16_t column, int16_t row) {
  playedMoves.push_back({column, row, 0});
}

bool CanUndo() {
  return !playedMoves.empty();
}

void UndoMove() {
  if (playedMoves.empty()) return;
  practiceGame = true;
  TakeBackMoves(1);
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

void TakeBackMoves(int count) {
  if (playedMoves.empty() || count <= 0) return;
  playedMoves.resize(playedMoves.size() - std::min<size_t>(playedMoves.size(), count));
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
      FindLinesThrough(m.column, m.row);
      ShowCandidates(m.column, m.row);
      CompleteLine(m.column, m.row, m.chosen, nullptr);
    }
  }
  ShowScore();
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
