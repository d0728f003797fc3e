/*
 * Waits for input, turns it into one action code and plays the move that follows from it. PlayTurn
 * takes a cell click through the line search, the choice among several candidates, the drawing and
 * the move list; a tray click leads to a second wait for the spare token's cell. The drawing steps
 * wait for nothing, so a replay can run them too, but they rely on the candidate arrays, counted
 * from 1, of the latest FindLinesThrough.
 */
#include "game/turn.h"

#include "game/board.h"
#include "game/hint.h"
#include "game/lines.h"
#include "game/practice.h"
#include "game/screen.h"
#include "library/keyboard.h"
#include "mouse/cursor.h"
#include "mouse/driver.h"
#include "platform/crt/crt.h"
#include "settings/settings.h"

namespace quinta::game {

namespace {

void Beep() {
  if (settings::soundOn) library::Buzz(100, 100, 100, 1);
}

}  // namespace

void ShowCandidates(int16_t column, int16_t row) {
  PutToken(column, row);
  for (int16_t n = 1; n <= candidateCount; ++n) {
    HighlightEnd(startCol[n], startRow[n]);
    HighlightEnd(endCol[n], endRow[n]);
  }
}

void CompleteLine(int16_t column, int16_t row, int16_t chosen, CaptureSignal captureSignal) {
  // The highlighted ends become plain tokens again before the line is committed over them.
  for (int16_t n = 1; n <= candidateCount; ++n) {
    PutToken(startCol[n], startRow[n]);
    PutToken(endCol[n], endRow[n]);
  }
  PutToken(column, row);
  CommitLine(chosen, captureSignal);
  ++score;
}

void PlaySpareToken(int16_t column, int16_t row) {
  PutSpareToken(column, row);
  RemoveSpareToken();
}

uint8_t WaitForAction(int16_t& column, int16_t& row) {
  uint8_t action = 0;
  mouse::DrawMouseCursor();
  while (action == 0) {
    uint16_t buttons = 0, ux = 0, uy = 0;
    mouse::GetMouseState(buttons, ux, uy);
    mouse::MoveMouseCursor(static_cast<int16_t>(ux), static_cast<int16_t>(uy));
    if (buttons == 1) {
      // The click counts where the button state changed.
      while (buttons == 1) mouse::GetMouseState(buttons, ux, uy);
      const auto x = static_cast<int16_t>(ux), y = static_cast<int16_t>(uy);
      // The strict bounds leave the outer grid lines out and keep both results within 0 to 17: x =
      // 449 gives 431 / 24 = 17. A click at (100, 50) is column 82 / 24 = 3, row 37 / 18 = 2.
      if (x > 18 && x < 450) {
        if (y > 13 && y < 337) {
          column = static_cast<int16_t>((x - 18) / 24);
          row = static_cast<int16_t>((y - 13) / 18);
          action = kActionCell;
        }
      } else if (x > trayLeft && x < trayLeft + trayWidth && y > trayTop &&
                 y < trayTop + trayHeight) {
        action = kActionTray;
      }
    } else if (buttons == 2) {
      while (buttons == 2) mouse::GetMouseState(buttons, ux, uy);
    } else if (crt::KeyPressed()) {
      const library::KeyCode key = library::GetKey();
      if (key == library::CtrlKeyCode('B')) {
        settings::soundOn = !settings::soundOn;
        Beep();
        library::FlushKeyboard();
      } else if (library::IsQuitKey(key) || key == 27) {
        action = kActionPause;
      } else if (key == kHintKey) {
        action = kActionHelp;
      } else if (IsRedoKey(key) && CanRedo()) {
        // Asked before undo, because Ctrl+Z belongs to both keys and only Shift tells them apart.
        action = kActionRedo;
      } else if (IsUndoKey(key) && CanUndo()) {
        action = kActionUndo;
      } else {
        library::FlushKeyboard();
      }
    }
  }
  // Erased on the way out, so that callers draw on a screen without the hand.
  mouse::EraseMouseCursor();
  return action;
}

uint8_t PlayTurn() {
  int16_t column = 0, row = 0;
  uint8_t action = WaitForAction(column, row);
  // A hint's marks go at the next action, before anything of it is drawn.
  if (hintShown) HideHint();
  if (action == kActionCell) {
    if (occupied[column][row] != 0) return action;
    if (!FindLinesThrough(column, row)) return action;
    if (helpShown) HideHelp();
    ShowCandidates(column, row);
    int16_t chosen = 1;
    if (candidateCount > 1) {
      // No way out of the choice but a blue end.
      chosen = 0;
      while (chosen == 0) {
        int16_t c = 0, r = 0;
        // Every other action is dropped here, pause and undo included; a cell that gives 0 waits
        // again.
        if (WaitForAction(c, r) == kActionCell) chosen = FindCandidateByEnd(c, r);
      }
    }
    CompleteLine(column, row, chosen, &SignalCapture);
    ShowScore();
    RememberLine(column, row, chosen);
  } else if (action == kActionTray) {
    Beep();
    if (spareTokens > 0) {
      mouse::PrepareMouseCursor(13, 0);
      action = WaitForAction(column, row);
      // A spare token needs an empty cell but no line; any other action puts it down unused.
      if (action == kActionCell && occupied[column][row] == 0) {
        PlaySpareToken(column, row);
        RememberSpare(column, row);
      }
      mouse::PrepareMouseCursor(15, 0);
      // A take-back or a replay in the hand only puts the token down.
      if (action == kActionUndo || action == kActionRedo) action = 0;
    }
  }
  return action;
}

}  // namespace quinta::game
