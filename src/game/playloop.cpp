/*
 * Runs games in an endless outer loop, with an inner loop that takes one turn action per pass. The
 * action lands in playKey and leads to a hint, an undo, a redo or the pause prompt, whose answer
 * then replaces it. F at that prompt is the one way out of the inner loop; the high-score step
 * follows, and its answer halts the program or lets the next game start. Both band questions share
 * AnswerInBand for the saved pixels and the wait.
 */
#include "game/playloop.h"

#include <algorithm>
#include <memory>
#include <new>
#include <span>
#include <string_view>

#include "game/board.h"
#include "game/highscores.h"
#include "game/hint.h"
#include "game/lines.h"
#include "game/practice.h"
#include "game/screen.h"
#include "game/turn.h"
#include "mouse/cursor.h"
#include "platform/crt/crt.h"
#include "platform/graphics/graph.h"
#include "platform/runtime/runtime.h"
#include "settings/answers.h"
#include "settings/texts.h"

namespace quinta::game {

bool helpWanted = true;
uint8_t playKey = 0;

namespace {

// Draws the band with its text, waits for one of `keys` in upper case and
// gives back what the band covered.
library::KeyCode AnswerInBand(int16_t left, int16_t top, int16_t right, int16_t bottom,
                              std::string_view text, settings::Prompt prompt) {
  // Without a buffer the band is left out rather than drawn over a board it
  // could not give back; the keys work the same.
  const uint32_t size = graph::imagesize(left, top, right, bottom);
  // Owned, so that an end of the program from inside the wait (Ctrl-Break)
  // gives it back too.
  std::unique_ptr<uint8_t[]> buffer(size == 0 ? nullptr : new (std::nothrow) uint8_t[size + 256]);
  if (buffer != nullptr) {
    const std::span<uint8_t> saved(buffer.get(), size + 256);
    graph::getimage(left, top, right, bottom, saved);
    graph::setfillstyle(graph::SOLID_FILL, 13);
    graph::bar(left, top, right, bottom);
    graph::setfillstyle(graph::SOLID_FILL, 1);
    graph::bar(left + 3, top + 3, right - 3, bottom - 3);
    graph::setusercharsize(1, 2, 1, 2);
    graph::setcolor(10);
    graph::settextjustify(graph::CENTER_TEXT, graph::CENTER_TEXT);
    graph::outtextxy(graph::getmaxx() / 2, graph::getmaxy() / 2, text);
  }

  library::KeyCode key;
  do {
    key = library::UpperKey(library::GetKey());
    // Esc skips the lookup and comes back as 27; another key is replaced by its meaning for this
    // prompt, and a meaning of 0 keeps the wait going.
    if (key != 27)
      key = static_cast<library::KeyCode>(settings::AnswerMeaning(prompt, static_cast<char>(key)));
  } while (key == 0);

  if (buffer != nullptr) {
    graph::putimage(left, top, std::span<const uint8_t>(buffer.get(), size + 256), graph::COPY_PUT);
  }
  return key;
}

// Where the pause prompt's closing frame stops.
int16_t BandTop(int16_t maxY) {
  // Takes the same steps as the frame loop in PausePrompt, so both bands get the same height: with
  // maxY 349 the limit is 174 - 30 = 144, and top stops at 146.
  int16_t top = 10;
  while (top <= maxY / 2 - 30) top += 2;
  return top;
}

}  // namespace

library::KeyCode AskInBand(std::string_view text, settings::Prompt prompt) {
  const int16_t maxX = graph::getmaxx(), maxY = graph::getmaxy();
  // Set before measuring, because textwidth depends on the current character scale.
  graph::setusercharsize(1, 2, 1, 2);
  // Twelve pixels of margin on either side, capped so that the band keeps 10 pixels from the left
  // edge: a text 200 wide with maxX 639 gives half 112 and a band from 207 to 431.
  const int16_t half =
      static_cast<int16_t>(std::min<int>(graph::textwidth(text) / 2 + 12, maxX / 2 - 10));
  const int16_t top = BandTop(maxY);
  return AnswerInBand(static_cast<int16_t>(maxX / 2 - half), top,
                      static_cast<int16_t>(maxX / 2 + half), static_cast<int16_t>(maxY - top), text,
                      prompt);
}

library::KeyCode PausePrompt() {
  const int16_t maxX = graph::getmaxx(), maxY = graph::getmaxy();
  int16_t left = 10, top = 10, right = maxX - 10, bottom = maxY - 10;
  graph::setcolor(12);
  graph::setlinestyle(graph::SOLID_LINE, 0, graph::THICK_WIDTH);
  // In XOR mode the second drawing of a rectangle cancels the first, so the shrinking frame leaves
  // the board intact without a saved image.
  graph::setwritemode(graph::XOR_PUT);
  do {
    graph::rectangle(left, top, right, bottom);
    crt::Delay(200);
    graph::rectangle(left, top, right, bottom);
    left += 2;
    right = maxX - left;
    top += 2;
    bottom = maxY - top;
  } while (top <= maxY / 2 - 30);
  graph::setlinestyle(graph::SOLID_LINE, 0, graph::NORM_WIDTH);
  graph::setwritemode(graph::COPY_PUT);

  const rt::AskingScope asking(settings::AnswersFor(
      helpWanted ? settings::Asked::PauseWithHelp : settings::Asked::PauseWithoutHelp));
  return AnswerInBand(
      left, top, right, bottom,
      settings::Say(helpWanted ? settings::Msg::PauseWithHelp : settings::Msg::PauseWithoutHelp),
      settings::Prompt::Pause);
}

void PlayLoop() {
  for (;;) {
    helpShown = false;
    helpWanted = true;
    StartMoveList();
    ForgetHintPlan();
    ClearGameScreen();
    StartNewGame();
    mouse::PrepareMouseCursor(15, 0);
    for (;;) {
      if (helpWanted) ShowHelp();
      playKey = PlayTurn();
      if (playKey == kActionHelp) ShowHint();
      if (playKey == kActionUndo && UndoAllowed()) UndoMove();
      if (playKey == kActionRedo) RedoMove();
      if (playKey != kActionPause) continue;
      playKey = PausePrompt();
      if (playKey == 'A') helpWanted = true;
      if (playKey == 'S') helpWanted = false;
      // Clears the rings whatever the answer was, so S leaves none; after Esc or R they are drawn
      // again if still wanted.
      HideHelp();
      if (helpWanted) ShowHelp();
      if (playKey == 'F') break;
    }
    playKey = RecordHighScore();
    if (playKey == 27 || playKey == 'N') rt::Halt(0);
  }
}

}  // namespace quinta::game
