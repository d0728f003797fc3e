#include "game/viewer.h"

#include <string>
#include <vector>

#include "game/board.h"
#include "game/hint.h"
#include "game/lines.h"
#include "game/playloop.h"
#include "game/practice.h"
#include "game/screen.h"
#include "game/turn.h"
#include "library/keyboard.h"
#include "mouse/cursor.h"
#include "mouse/driver.h"
#include "platform/crt/crt.h"
#include "platform/dos/dos.h"
#include "platform/runtime/runtime.h"
#include "settings/texts.h"

namespace quinta::game {

namespace {

constexpr int16_t kSlowest = 4000, kFastest = 50, kFirstPace = 500;
constexpr int16_t kPollMs = 20;  // a key cuts the wait between moves short
constexpr library::KeyCode kKeyHome = 128 + 71, kKeyEnd = 128 + 79;

std::vector<rt::GameMove> moves;
int16_t paceMs = kFirstPace;
bool playing = true;
// The move the viewer stopped at (1-based) and why, once it has.
int16_t stopAt = 0;
std::string stopLine;

int32_t Hundredths() {
  uint8_t h = 0, m = 0, s = 0, c = 0;
  dos::GetTime(h, m, s, c);
  return ((int32_t{h} * 60 + m) * 60 + s) * 100 + c;
}

// Hundredths of a second since `start`, across midnight too.
int32_t Since(int32_t start) {
  constexpr int32_t kDay = 24 * 60 * 60 * 100;
  return (Hundredths() - start + kDay) % kDay;
}

int16_t Shown() {
  return static_cast<int16_t>(PlayedMoveCount());
}

void Tell() {
  const bool stopped = stopAt != 0 && Shown() == stopAt - 1;
  rt::ReplayAt(Shown(), static_cast<int16_t>(moves.size()), playing,
               stopped ? std::string_view(stopLine) : std::string_view{});
}

// The next move by the rules, drawn as the turn draws it; false, with the
// line said on the panel, where the rules refuse it.
bool StepForward() {
  const int16_t n = Shown();
  if (n >= static_cast<int16_t>(moves.size())) return false;
  if (stopAt != 0 && n == stopAt - 1) return false;
  const rt::GameMove& m = moves[static_cast<size_t>(n)];
  bool legal = occupied[m.col][m.row] == 0;
  if (legal && m.spare) {
    legal = spareTokens > 0;
    if (legal) {
      PlaySpareToken(m.col, m.row);
      RememberSpare(m.col, m.row);
    }
  } else if (legal) {
    int16_t chosen = 0;
    if (FindLinesThrough(m.col, m.row)) {
      for (int16_t k = 1; k <= candidateCount && chosen == 0; ++k) {
        if (direction[k] == m.dir && startCol[k] == m.startCol && startRow[k] == m.startRow)
          chosen = k;
      }
      if (chosen == 0) occupied[m.col][m.row] = 0;
    }
    legal = chosen != 0;
    if (legal) {
      ShowCandidates(m.col, m.row);
      CompleteLine(m.col, m.row, chosen, nullptr);
      ShowScore();
      RememberLine(m.col, m.row, chosen);
    }
  }
  if (!legal) {
    stopAt = static_cast<int16_t>(n + 1);
    stopLine = std::string(settings::Say(settings::Msg::IllegalMove)) + std::to_string(stopAt) +
               std::string(settings::Say(settings::Msg::IllegalMoveEnd));
    ShowPanelLine(stopLine, 12);
    playing = false;
  }
  return legal;
}

// After the last move: the line of a link that stopped short, if any.
void AtTheEnd() {
  playing = false;
  if (stopAt != 0 || rt::ReplayFault() == 0) return;
  stopAt = static_cast<int16_t>(moves.size() + 1);
  stopLine = rt::ReplayFault() == 2
                 ? std::string(settings::Say(settings::Msg::LinkVersion))
                 : std::string(settings::Say(settings::Msg::LinkDamaged)) + std::to_string(stopAt);
  ShowPanelLine(stopLine, 12);
}

void Act(library::KeyCode key) {
  mouse::EraseMouseCursor();
  if (key == ' ') {
    playing = !playing;
  } else if (key == library::kKeyRight) {
    playing = false;
    StepForward();
  } else if (key == library::kKeyLeft) {
    playing = false;
    TakeBackMoves(1);
  } else if (key == kKeyHome) {
    playing = false;
    TakeBackMoves(Shown());
  } else if (key == kKeyEnd) {
    playing = false;
    while (StepForward()) {
    }
  } else if (key == '+') {
    paceMs = static_cast<int16_t>(paceMs / 2 < kFastest ? kFastest : paceMs / 2);
  } else if (key == '-') {
    paceMs = static_cast<int16_t>(paceMs * 2 > kSlowest ? kSlowest : paceMs * 2);
  } else if (key == library::kKeyEsc || library::IsQuitKey(key)) {
    rt::Halt(0);
  }
  if (Shown() == static_cast<int16_t>(moves.size()) || (stopAt != 0 && Shown() == stopAt - 1))
    AtTheEnd();
  mouse::DrawMouseCursor();
}

// The hand follows the mouse as in play.
void FollowMouse() {
  uint16_t buttons = 0, x = 0, y = 0;
  mouse::GetMouseState(buttons, x, y);
  mouse::MoveMouseCursor(static_cast<int16_t>(x), static_cast<int16_t>(y));
}

}  // namespace

void ShowReplay() {
  moves = rt::ReplayMoves();
  helpShown = false;
  helpWanted = false;
  StartMoveList();
  practiceGame = false;
  ForgetHintPlan();
  ClearGameScreen();
  StartNewGame();
  mouse::PrepareMouseCursor(15, 0);
  // The hand first drawn where the mouse is, so that no picture of the
  // viewer shows it anywhere else.
  uint16_t buttons = 0, x = 0, y = 0;
  mouse::GetMouseState(buttons, x, y);
  mouse::CursorX = static_cast<int16_t>(x);
  mouse::CursorY = static_cast<int16_t>(y);
  mouse::DrawMouseCursor();
  if (moves.empty()) AtTheEnd();
  for (;;) {
    Tell();
    // The hand where the mouse is, however fast the keys come.
    FollowMouse();
    // The pace by the time of day, whose ticks bound a wait that nothing
    // answers.
    const int32_t start = Hundredths();
    while (!crt::KeyPressed() && (!playing || Since(start) * 10 < paceMs)) {
      FollowMouse();
      crt::Delay(kPollMs);
    }
    if (crt::KeyPressed()) {
      Act(library::GetKey());
    } else {
      mouse::EraseMouseCursor();
      if (!StepForward() || Shown() == static_cast<int16_t>(moves.size())) AtTheEnd();
      mouse::DrawMouseCursor();
    }
  }
}

}  // namespace quinta::game
