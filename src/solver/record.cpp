#include "solver/record.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <vector>

#include "util/printable.h"

namespace quinta::solver {

using engine::Geo;
using engine::Line;
using engine::Move;
using engine::Position;

namespace {

std::string CellText(int cell) {
  return std::to_string(engine::ColOf(cell)) + "," + std::to_string(engine::RowOf(cell));
}

// "C,R" with both on the board.
bool ParseCell(const std::string& word, int& cell) {
  const size_t comma = word.find(',');
  if (comma == std::string::npos) return false;
  int c = -1, r = -1;
  const char* b = word.data();
  const char* e = word.data() + word.size();
  auto [p1, e1] = std::from_chars(b, b + comma, c);
  auto [p2, e2] = std::from_chars(b + comma + 1, e, r);
  if (e1 != std::errc() || e2 != std::errc() || p1 != b + comma || p2 != e) return false;
  if (!engine::Inside(c, r)) return false;
  cell = engine::CellIndex(c, r);
  return true;
}

// The reason a line move at cell breaks the rules in p, or "".
std::string LineFault(const Position& p, int cell, int line) {
  const Line& l = Geo().lines[line];
  for (uint16_t c : l.cells) {
    if (c != cell && !p.Occupied(c)) return "the line's point " + CellText(c) + " is free";
  }
  for (int k = 0; k < 4; ++k) {
    if (p.LinkUsed(l.cells[k], l.dir))
      return "the line shares the link from " + CellText(l.cells[k]) +
             " with an earlier line of its direction";
  }
  return "";
}

}  // namespace

std::string WriteRecord(const engine::Game& game) {
  std::ostringstream out;
  out << "# QUINTA game record, score " << game.score << "\n"
      << "# One move a line: COL,ROW DIR STARTCOL,STARTROW for a line (direction 0 down,\n"
      << "# 1 down and right, 2 right, 3 up and right, from its start), COL,ROW spare for a\n"
      << "# spare token. Columns and rows run 0..17 from the top left.\n";
  for (Move m : game.moves) {
    out << CellText(m.cell());
    if (m.spare()) {
      out << " spare\n";
    } else {
      const Line& l = Geo().lines[m.line()];
      out << " " << static_cast<int>(l.dir) << " " << CellText(l.cells[0]) << "\n";
    }
  }
  return out.str();
}

ReadResult ReadRecord(const std::string& text) {
  ReadResult result;
  Position p = Position::Start();
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  auto fail = [&](const std::string& reason) {
    result.error = RecordError{number, reason};
    return result;
  };
  while (std::getline(in, raw)) {
    ++number;
    if (const size_t hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    int cell = 0;
    if (!ParseCell(w[0], cell))
      return fail("\"" + quinta::util::Printable(w[0], 40) +
                  "\" is not a cell COL,ROW of the board");
    if (p.Occupied(cell)) return fail("the cell " + CellText(cell) + " is taken");
    if (w.size() == 2 && w[1] == "spare") {
      if (p.SpareTokens() == 0) return fail("no spare token is held");
      const Move m = Move::OfSpare(cell);
      p.Play(m);
      result.game.moves.push_back(m);
      continue;
    }
    int dir = -1, start = 0;
    if (w.size() != 3 || w[1].size() != 1 || w[1][0] < '0' || w[1][0] > '3' ||
        !ParseCell(w[2], start)) {
      return fail("expected COL,ROW DIR STARTCOL,STARTROW or COL,ROW spare");
    }
    dir = w[1][0] - '0';
    const int line = Geo().lineAt[dir][start];
    if (line < 0)
      return fail("a line from " + CellText(start) + " in direction " + w[1] + " leaves the board");
    const Line& l = Geo().lines[line];
    const auto at = std::find(l.cells.begin(), l.cells.end(), cell);
    if (at == l.cells.end())
      return fail("the line from " + CellText(start) + " does not pass through " + CellText(cell));
    if (const std::string fault = LineFault(p, cell, line); !fault.empty()) return fail(fault);
    const Move m = Move::OfLine(line, static_cast<int>(at - l.cells.begin()));
    if (!p.IsLegal(m)) return fail("the line cannot be made");  // covered above
    p.Play(m);
    result.game.moves.push_back(m);
  }
  result.game.score = p.Score();
  return result;
}

std::string_view AnswerLetters(Language language) {
  return language == Language::English ? "YNyn" : "ONon";
}

std::string WriteScript(const engine::Game& game, const std::string& name, Language language) {
  const bool english = language == Language::English;
  // Cell centres and the tray as the game screen has them.
  auto click = [](int cell) {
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
    p.Play(m);
  }
  // End at the pause prompt; Esc keeps the typed name, or, when the score
  // did not enter the table, answers the question for another game with "no".
  out << "key esc\nkey " << (english ? 'e' : 'f') << "\ntype " << name
      << "\nkey esc\nkey n\nkey enter\n";
  return out.str();
}

}  // namespace quinta::solver
