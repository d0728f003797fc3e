/*
 * Converts games to and from their text forms. Writing maps each engine move to a record move by
 * its coordinates; reading replays the parsed moves on a Position and checks each one before it is
 * played, so an error can name the point or link at fault. WriteScript also replays the game,
 * because the clicks a move needs depend on the position it is played in.
 */
#include "solver/record.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "util/game_record.h"

namespace quinta::solver {

using engine::Geo;
using engine::Line;
using engine::Move;
using engine::Position;

namespace {

std::string CellText(int cell) {
  return std::to_string(engine::ColOf(cell)) + "," + std::to_string(engine::RowOf(cell));
}

// The reason a line move at cell breaks the rules in p, or "".
std::string LineFault(const Position& p, int cell, int line) {
  const Line& l = Geo().lines[line];
  // The cell of the new token is exempt, as the move itself fills it.
  for (uint16_t c : l.cells) {
    if (c != cell && !p.Occupied(c)) return "the line's point " + CellText(c) + " is free";
  }
  // Five points make four links, each named by its first cell and the line's direction. Lines of
  // different directions may therefore share points.
  for (int k = 0; k < 4; ++k) {
    if (p.LinkUsed(l.cells[k], l.dir))
      return "the line shares the link from " + CellText(l.cells[k]) +
             " with an earlier line of its direction";
  }
  return "";
}

}  // namespace

// The direction and start are filled in only for a line; a spare token is described by its cell
// alone.
util::RecordMove ToRecordMove(Move m) {
  util::RecordMove r;
  r.col = engine::ColOf(m.cell());
  r.row = engine::RowOf(m.cell());
  r.spare = m.spare();
  if (!r.spare) {
    const Line& l = Geo().lines[m.line()];
    r.dir = static_cast<int>(l.dir);
    r.startCol = engine::ColOf(l.cells[0]);
    r.startRow = engine::RowOf(l.cells[0]);
  }
  return r;
}

std::vector<util::RecordMove> ToRecordMoves(const engine::Game& game) {
  std::vector<util::RecordMove> moves;
  for (Move m : game.moves) moves.push_back(ToRecordMove(m));
  return moves;
}

std::string WriteRecord(const engine::Game& game) {
  util::RecordInfo info;
  info.score = game.score;
  return util::FormatRecord(ToRecordMoves(game), info);
}

// Stops at the first move that breaks a rule. The result then holds the moves before it, but no
// computed score, since that is taken after the last move.
ReadResult ReadRecord(const std::string& text) {
  ReadResult result;
  const util::ParsedRecord parsed = util::ParseRecord(text);
  Position p = Position::Start();
  for (size_t i = 0; i < parsed.moves.size(); ++i) {
    const util::RecordMove& r = parsed.moves[i];
    auto fail = [&](const std::string& reason) {
      result.error = RecordError{parsed.lineOf[i], reason};
      return result;
    };
    const int cell = engine::CellIndex(r.col, r.row);
    if (p.Occupied(cell)) return fail("the cell " + CellText(cell) + " is taken");
    if (r.spare) {
      if (p.SpareTokens() == 0) return fail("no spare token is held");
      const Move m = Move::OfSpare(cell);
      p.Play(m);
      result.game.moves.push_back(m);
      continue;
    }
    const int line = Geo().lineAt[r.dir][engine::CellIndex(r.startCol, r.startRow)];
    const Line& l = Geo().lines[line];
    const auto at = std::find(l.cells.begin(), l.cells.end(), cell);
    // Asked before IsLegal, which gives only a yes or no, so that the message can say what is
    // wrong.
    if (const std::string fault = LineFault(p, cell, line); !fault.empty()) return fail(fault);
    // A line move is coded by its line and the new token's place on it, 0 for the first cell up to
    // 4 for the last.
    const Move m = Move::OfLine(line, static_cast<int>(at - l.cells.begin()));
    if (!p.IsLegal(m)) return fail("the line cannot be made");  // covered above
    p.Play(m);
    result.game.moves.push_back(m);
  }
  // Reported only once the parsed moves have passed, so a broken rule among them takes precedence
  // over the parser's own error.
  if (parsed.errorLine) result.error = RecordError{*parsed.errorLine, parsed.error};
  result.game.score = p.Score();
  return result;
}

std::string_view AnswerLetters(Language language) {
  // The capitals come first because ParseCommandLine prints the first two letters in its message.
  return language == Language::English ? "YNyn" : "ONon";
}

std::string WriteScript(const engine::Game& game, const std::string& name, Language language) {
  const bool english = language == Language::English;
  // Cell centres and the tray as the game screen has them.
  auto click = [](int cell) {
    // The same centres as in the picture: column 3, row 2 is clicked at 102 58.
    return "click " + std::to_string(24 * engine::ColOf(cell) + 30) + " " +
           std::to_string(18 * engine::RowOf(cell) + 22) + "\n";
  };
  std::ostringstream out;
  out << "# Plays a game of score " << game.score << " through the program:\n"
      << (english ? "#   quinta --headless --lang en --script FILE\n"
                  : "#   quinta --headless --script FILE\n")
      << "# The score enters the high scores (QUINTA.HSC) if the table has room for it.\n"
      << "key enter\nkey enter\nkey enter\nkey enter\nkey enter\n";
  Position p = Position::Start();
  for (Move m : game.moves) {
    const int cell = m.cell();
    if (m.spare()) {
      out << "click 544 280  # the tray\n" << click(cell);
    } else {
      const Line& l = Geo().lines[m.line()];
      out << click(cell);
      // With several lines the token's ends turn blue: the end that is not
      // the new token names the line alone.
      if (p.Candidates(cell).size() > 1) out << click(l.cells[0] == cell ? l.cells[4] : l.cells[0]);
    }
    // Played only after the clicks are written, since Candidates must count the lines open before
    // this move.
    p.Play(m);
  }
  // End at the pause prompt; Esc keeps the typed name, or, when the score
  // did not enter the table, answers the question for another game with "no".
  out << "key esc\nkey " << (english ? 'e' : 'f') << "\ntype " << name
      << "\nkey esc\nkey n\nkey enter\n";
  return out.str();
}

}  // namespace quinta::solver
