/*
 * Draws the fixed parts of the game's screen and redraws the score as it changes. ClearGameScreen
 * opens the graphics and paints background and frame, so it has to come before StartNewGame, which
 * lays grid, tokens, title, score, tray frame and picture on top. Colour, text size and
 * justification persist between graph calls, so the text routines set their own before writing.
 */
#include "game/screen.h"

#include "display/graphics.h"
#include "display/records.h"
#include "game/board.h"
#include "game/practice.h"
#include "library/files.h"
#include "library/text.h"
#include "platform/graphics/graph.h"
#include "settings/settings.h"
#include "settings/texts.h"

namespace quinta::game {

int16_t PanelCentre() {
  // On a screen 640 wide getmaxx is 639, which gives 1089 / 2 = 544.
  return static_cast<int16_t>((graph::getmaxx() + 450) / 2);
}

void ClearGameScreen() {
  using settings::GameScreenKind;
  display::OpenGraphics(GameScreenKind);
  if (GameScreenKind == 3 || GameScreenKind == 9) backgroundColour = 1;
  graph::setbkcolor(backgroundColour);
  graph::setfillstyle(graph::SOLID_FILL, backgroundColour);
  graph::bar(0, 0, graph::getmaxx(), graph::getmaxy());
  graph::setcolor(14);
  graph::rectangle(0, 0, graph::getmaxx(), graph::getmaxy());
}

void StartNewGame() {
  graph::setcolor(11);
  // Cells are 24 by 18 from (18, 13), so 18 of them end at 450 and 337. WaitForAction divides
  // clicks by the same numbers.
  for (int16_t i = 0; i <= kBoardSize; ++i) graph::line(18 + 24 * i, 13, 18 + 24 * i, 337);
  for (int16_t j = 0; j <= kBoardSize; ++j) graph::line(18, 13 + 18 * j, 450, 13 + 18 * j);

  ResetBoard();
  LayStartingPosition();

  const int16_t centre = PanelCentre();
  const std::string_view title = settings::ProgramName.view();
  graph::settextstyle(display::GameFont, graph::HORIZ_DIR, 1);
  graph::setusercharsize(1, 1, 1, 1);
  graph::settextjustify(graph::CENTER_TEXT, graph::CENTER_TEXT);
  graph::setcolor(8);
  // The dark copy goes first, 3 right and 2 down, so that the bright one covers it.
  graph::outtextxy(centre + 3, 102, title);
  graph::setcolor(10);
  graph::outtextxy(centre, 100, title);

  ShowScore();

  SetUpTray();
  graph::setcolor(13);
  graph::rectangle(trayLeft, trayTop, trayLeft + trayWidth, trayTop + trayHeight);

  // Without the picture file the panel simply has no picture.
  rt::DataFile pictures;
  if (library::OpenDataFile(pictures, settings::ProgramName + ".PFT", "Old") == 0) {
    display::DrawPictureRecord(pictures, 1, centre - 45 + 3, 30, 1, 1, 8);
    display::DrawPictureRecord(pictures, 1, centre - 45, 28, 1, 1, 14);
    rt::Close(pictures);
  }
}

void ShowScore() {
  graph::setfillstyle(graph::SOLID_FILL, 1);
  // Wipes the old score; stopping at getmaxx - 1 spares the frame.
  graph::bar(455, 125, graph::getmaxx() - 1, 155);
  graph::setcolor(11);
  graph::setusercharsize(2, 3, 2, 3);
  graph::settextjustify(graph::CENTER_TEXT, graph::CENTER_TEXT);
  library::ShortText text = library::PadLeft(library::IntToText(score), 4);
  text += settings::Say(score > 1 ? settings::Msg::ScoreMany : settings::Msg::ScoreOne);
  graph::outtextxy(PanelCentre(), 140, text.view());
  if (practiceGame) ShowPracticeMark();
}

}  // namespace quinta::game
