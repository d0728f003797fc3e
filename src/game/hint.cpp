/*
 * Turns the live board into an engine position, asks a kept plan for one move and paints that move
 * over the game screen. ShowHint runs the whole path: it copies the board, searches, waits, then
 * draws, and each mark first stores the pixels beneath it in hintSaved. HideHint puts those images
 * back and empties the list. The plan outlives a single hint, so ForgetHintPlan has to be called
 * when the board no longer follows from it.
 */
#include "game/hint.h"

#include <functional>
#include <span>
#include <vector>

#include "engine/position.h"
#include "engine/search.h"
#include "game/board.h"
#include "library/keyboard.h"
#include "platform/crt/crt.h"
#include "platform/graphics/graph.h"
#include "platform/runtime/runtime.h"
#include "settings/settings.h"

namespace quinta::game {

bool hintShown = false;

namespace {

engine::PlannedHint hintPlan(kHintBudget);

struct SavedBlock {
  int16_t left, top;
  std::vector<uint8_t> image;
};
std::vector<SavedBlock> hintSaved;

// Has to run before the mark is drawn, and the rectangle must cover every pixel the mark touches,
// since HideHint has no other record of the screen.
void Save(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  SavedBlock b{left, top, std::vector<uint8_t>(graph::imagesize(left, top, right, bottom))};
  graph::getimage(left, top, right, bottom, b.image);
  hintSaved.push_back(std::move(b));
}

void MarkCell(int cell) {
  const int16_t x = CellX(static_cast<int16_t>(engine::ColOf(cell)));
  const int16_t y = CellY(static_cast<int16_t>(engine::RowOf(cell)));
  Save(x - 6, y - 4, x + 6, y + 4);
  graph::setcolor(kHintColour);
  graph::setfillstyle(graph::SOLID_FILL, kHintColour);
  graph::fillellipse(x, y, 6, 4);
}

// A frame just inside the cell's grid lines.
void FrameCell(int cell) {
  const int16_t x = CellX(static_cast<int16_t>(engine::ColOf(cell)));
  const int16_t y = CellY(static_cast<int16_t>(engine::RowOf(cell)));
  Save(x - 10, y - 7, x + 10, y + 7);
  graph::setcolor(kHintColour);
  graph::rectangle(x - 10, y - 7, x + 10, y + 7);
}

engine::Position BoardAsItStands() {
  engine::Board b;
  for (int16_t c = 0; c < kBoardSize; ++c) {
    for (int16_t r = 0; r < kBoardSize; ++r) {
      b.occupied[c][r] = occupied[c][r] == 1;
      b.pinkPawn[c][r] = pinkPawn[c][r] == 1;
      // One bit per direction: links used in directions 0 and 2 give 1 + 4 = 5.
      for (Direction d = 0; d < 4; ++d)
        b.linksUsed[c][r] |= static_cast<uint8_t>((linkUsed[c][r][d] == 1) << d);
    }
  }
  b.score = score;
  b.spareTokens = spareTokens;
  return engine::Position::FromBoard(b);
}

}  // namespace

void ShowHint() {
  // A mark still on the screen would otherwise be stored as background by the new one.
  if (hintShown) HideHint();
  const engine::Position p = BoardAsItStands();
  // The count of playouts makes the hint the same on every run. A host that
  // a player waits on in real time also cuts the search short on a slow
  // machine; elsewhere there is no wall clock, and nothing cuts it.
  std::function<bool()> outOfTime;
  if (const auto start = rt::WallClockUs()) {
    // A clock that stops answering counts as no time passed, so it does not cut the search.
    outOfTime = [start] { return rt::WallClockUs().value_or(*start) - *start >= kHintWallUs; };
  }
  const auto move = hintPlan.Hint(p, 1, outOfTime);
  crt::Delay(kHintCostMs);
  if (!move) {
    if (settings::soundOn) library::Buzz(50, 60, 0, 1);
    return;
  }
  const uint16_t colour = graph::getcolor();
  graph::setlinestyle(graph::SOLID_LINE, 0, graph::NORM_WIDTH);
  const int cell = move->cell();
  if (move->spare()) {
    Save(trayLeft - 3, trayTop - 3, trayLeft + trayWidth + 3, trayTop + trayHeight + 3);
    graph::setcolor(kHintColour);
    graph::rectangle(trayLeft - 2, trayTop - 2, trayLeft + trayWidth + 2, trayTop + trayHeight + 2);
  } else if (p.Candidates(cell).size() > 1) {
    const engine::Line& line = engine::Geo().lines[move->line()];
    FrameCell(line.cells[0]);
    FrameCell(line.cells[4]);
  }
  MarkCell(cell);
  graph::setcolor(colour);
  hintShown = true;
}

void ForgetHintPlan() {
  hintPlan.Forget();
}

void HideHint() {
  // Newest first: where the disc's block lies inside an end frame's block, the image taken before
  // either mark is put back last.
  for (auto b = hintSaved.rbegin(); b != hintSaved.rend(); ++b)
    graph::putimage(b->left, b->top, std::span<const uint8_t>(b->image), graph::COPY_PUT);
  hintSaved.clear();
  hintShown = false;
}

}  // namespace quinta::game
