/*
 * Checks the library's frames, message box, colours and windows by reading characters and
 * attributes back from the emulated text screen. MessageBox blocks until it gets a key, so those
 * tests hang their checks on host.onLook: the machine calls it while the box polls the keyboard,
 * the hook looks at the screen and then pushes the key that lets the box return. InitLibrary has
 * to follow Boot, because the start colours it records are the ones later restored.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "library/boxes.h"
#include "library/keyboard.h"
#include "library/startup.h"
#include "library/window.h"
#include "platform/crt/crt.h"

namespace quinta::library {
namespace {

using testing::LibraryTest;

class Screen : public LibraryTest {};

TEST_F(Screen, DrawFrameCellsAndShadow) {
  crt::TextColor(7);
  crt::TextBackground(1);
  crt::ClrScr();
  // The arguments give the inner area, columns 10 to 69 and rows 11 to 15. The box grows from it
  // by two columns on either side and one row above and below, to columns 8 to 71 and rows 10 to
  // 16.
  DrawFrame(10, 11, 69, 15, 14, 4, 0);
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const bool box = col >= 8 && col <= 71 && row >= 10 && row <= 16;
      // The shadow is two columns wide and one row high, shifted down and right: it starts one row
      // below the top of the box and two columns in from its left edge.
      const bool shadow = (col >= 72 && col <= 73 && row >= 11 && row <= 16) ||
                          (row == 17 && col >= 10 && col <= 73);
      uint8_t ch = ' ', attr = 0x17;
      if (box) {
        attr = 0x4E;
        const bool edgeRow = row == 10 || row == 16;
        // The double line runs in columns 9 and 70; columns 8 and 71 stay blank but carry the
        // box's colours.
        if (col == 9) ch = row == 10 ? 201 : row == 16 ? 200 : 186;
        if (col == 70) ch = row == 10 ? 187 : row == 16 ? 188 : 186;
        if (edgeRow && col >= 10 && col <= 69) ch = 205;
      } else if (shadow) {
        attr = 0x0E;  // the text colour stays, on the shadow's background
      }
      ASSERT_EQ(Char(col, row), ch) << "column " << col << " row " << row;
      ASSERT_EQ(Attr(col, row), attr) << "column " << col << " row " << row;
    }
  }
  EXPECT_EQ(crt::TextAttr, 0x4E);  // text written next takes the box's colours
}

TEST_F(Screen, DrawFrameInsideAWindowAndReversed) {
  crt::ClrScr();
  crt::Window(21, 6, 60, 20);
  // Coordinates count from the window's corner at (21, 6), so inner column 3 is screen column 23.
  // The line is then at 22, the margin at 21 and the first shadow column at 27.
  DrawFrame(3, 2, 4, 2, 15, 1, 6);
  EXPECT_EQ(Char(22, 6), 201);
  EXPECT_EQ(Char(25, 6), 187);
  EXPECT_EQ(Char(22, 7), 186);
  EXPECT_EQ(Attr(21, 7), 0x1F);
  EXPECT_EQ(Attr(27, 7), 0x6F);
  EXPECT_EQ(Attr(26, 9), 0x6F);
  // A reversed inner area draws a closed frame of no width; nothing else.
  crt::Window(1, 1, 80, 25);
  crt::ClrScr();
  // The left side comes from 40 and the right side from 30, yet the right corners land at column
  // 40, directly beside the left ones at 39.
  DrawFrame(40, 5, 30, 6, 15, 1, 0);
  EXPECT_EQ(Char(39, 4), 201);
  EXPECT_EQ(Char(40, 4), 187);
  EXPECT_EQ(Char(39, 7), 200);
  EXPECT_EQ(Char(40, 7), 188);
}

struct MessageCase {
  int16_t code;
  std::string text;
  // Screen column, counted from 1, where the text starts: 40 less half the text's length, rounded
  // down, and 5 less again when a code is shown. 31 characters give 40 - 15 = 25; 30 characters
  // with a code give 40 - 15 - 5 = 20.
  int column;
  std::string shown;
};

TEST_F(Screen, MessageBoxShowsTheMessageAndWaitsForEnterOrEsc) {
  const MessageCase cases[] = {
      {0, "Graphic Card must be EGA or VGA", 25, "Graphic Card must be EGA or VGA"},
      {0, "QUINTA a besoin de la souris pour fonctionner...", 16,
       "QUINTA a besoin de la souris pour fonctionner..."},
      {-2, "Graphics hardware not detected", 20, "Graphics hardware not detected : -2"},
      {-2, std::string(29, 'e'), 21, std::string(29, 'e') + " : -2"},
      {0, "", 40, ""},
  };
  for (const auto& c : cases) {
    Boot("\\", true, 0x1E);
    InitLibrary();
    // Colours unlike the start ones, so that finding 0x1E at the end proves a restore.
    SetColours("", 2, 3);
    int looks = 0;
    std::array<std::string, 25> seen;
    std::vector<uint8_t> attrs;
    bool hidden = false;
    int cursorCol = -1, cursorRow = -1;
    host.onLook = [&](machine::Machine& m, machine::Look look) {
      // Acts only when the box has used up the earlier keys, so each look is one more step of the
      // script below.
      if (look != machine::Look::Keyboard || m.KeysWaiting() > 0) return;
      ++looks;
      if (looks == 1) {
        seen = m.TextRows();
        // Bit 0x20 in the cursor's start line switches the cursor off.
        hidden = (m.CursorStart() & 0x20) != 0;
        m.PushKey(0x1E, 'a');  // ignored
      } else if (looks == 2) {
        EXPECT_EQ(m.TextRows(), seen) << "the message stays after other keys";
        cursorCol = m.CursorCol();
        cursorRow = m.CursorRow();
        m.PushKey(72, 0);  // ignored too
      } else if (looks == 3) {
        // The code picks the closing key, so the table covers both Enter and Esc.
        m.PushKey(c.code == 0 ? 0x1C : 0x01, c.code == 0 ? 13 : 27);
        m.PushKey(0x2C, 'z');  // typed ahead: flushed
      }
    };
    MessageBox(c.code, c.text);
    // A fourth look would mean that the box went on waiting after the closing key.
    EXPECT_EQ(looks, 3);
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(hidden);
    // Counted from 0: the hidden cursor is parked at column 1 of row 24, below the box and its
    // shadow.
    EXPECT_EQ(cursorCol, 0);
    EXPECT_EQ(cursorRow, 23);
    if (!c.shown.empty()) {
      // Index 12 is screen row 13, the middle of the box; substr counts from 0, hence column - 1.
      EXPECT_EQ(seen[12].substr(c.column - 1, c.shown.size()), c.shown);
    }
    EXPECT_EQ(seen[12].substr(0, 7), std::string(7, ' '));
    EXPECT_EQ(static_cast<uint8_t>(seen[9][8]), 201);
    EXPECT_EQ(static_cast<uint8_t>(seen[15][69]), 188);
    // Afterwards: cleared in the start colours, whole window, cursor hidden,
    // no key waiting.
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        ASSERT_EQ(Char(col, row), ' ');
        ASSERT_EQ(Attr(col, row), 0x1E);
      }
    }
    EXPECT_EQ(crt::WindMin, 0x0000);
    EXPECT_EQ(crt::WindMax, 0x184F);
    EXPECT_EQ(LibraryWindow.right, 80);
    EXPECT_EQ(M().CursorStart() & 0x20, 0x20);
    EXPECT_FALSE(CursorVisible);
    EXPECT_EQ(M().KeysWaiting(), 0);
  }
}

TEST_F(Screen, MessageBoxColoursWhileShown) {
  InitLibrary();
  host.onLook = [&](machine::Machine& m, machine::Look look) {
    if (look != machine::Look::Keyboard || m.KeysWaiting() > 0) return;
    EXPECT_EQ(Attr(1, 1), 0x77);    // cleared in light grey, start text colour
    EXPECT_EQ(Attr(25, 13), 0x4E);  // yellow on red
    EXPECT_EQ(Attr(72, 11), 0x0E);  // black shadow
    EXPECT_EQ(Attr(74, 17), 0x77);  // beyond the shadow
    m.PushKey(0x1C, 13);
  };
  MessageBox(0, "Graphic Card must be EGA or VGA");
}

TEST_F(Screen, MessageBoxWithALongTextStaysOnTheScreen) {
  InitLibrary();
  const std::string text(90, 'w');
  // Without this flag the test would pass even if the hook never reached its checks.
  bool checked = false;
  host.onLook = [&](machine::Machine& m, machine::Look look) {
    if (look != machine::Look::Keyboard || m.KeysWaiting() > 0) return;
    auto rows = m.TextRows();
    // From the left edge, wrapped by the console onto the next row.
    EXPECT_EQ(rows[12], std::string(80, 'w'));
    EXPECT_EQ(rows[13].substr(0, 10), std::string(10, 'w'));
    checked = true;
    m.PushKey(0x1C, 13);
  };
  MessageBox(0, text);
  EXPECT_TRUE(checked);
}

TEST_F(Screen, ResetTextScreenAndVideoMode) {
  Boot("\\", true, 0x2F);
  InitLibrary();
  // Mode, window and colours are all changed first, so that each check after ResetTextScreen has
  // something to detect.
  SetVideoMode(0x12);
  EXPECT_EQ(M().VideoMode(), 0x12);
  SetWindow(3, 3, 9, 9);
  SetColours("", 1, 4);
  ResetTextScreen();
  EXPECT_EQ(M().VideoMode(), 0x03);
  EXPECT_EQ(LibraryWindow.left, 1);
  EXPECT_EQ(LibraryWindow.bottom, 25);
  // The high byte is the row and the low byte the column, both from 0: 0x18 is row 25 and 0x4F is
  // column 80.
  EXPECT_EQ(crt::WindMax, 0x184F);
  EXPECT_EQ(crt::TextAttr, 0x2F);
  EXPECT_EQ(Attr(80, 25), 0x2F);
}

TEST_F(Screen, SetColoursCommands) {
  Boot("\\", true, 0x1E);
  InitLibrary();
  // The steps share the colour state, so their order matters. Saving keeps the colours passed with
  // the command, commands ignore case, and INVERSE leaves the saved pair alone: the "restore"
  // after it still gives 0x1E.
  struct Step {
    const char* command;
    uint8_t foreground, background, attr;
  } steps[] = {
      {"RESTORE", 0, 0, 0x1E},  // before any SAVE of the program: the start colours
      {"Save", 14, 1, 0x1E},
      {"INVERSE", 0, 0, 0x61},  // 14 keeps its low three bits as a background
      {"restore", 9, 9, 0x1E},
      {"", 1, 7, 0x71},
      {"save ", 3, 5, 0x53},  // not a command: only the colours
      {"RESTORE", 0, 0, 0x1E},
      {"sauve", 2, 3, 0x32},
      {"Inverse", 0, 0, 0x23},
      {"INITIAL", 5, 5, 0x1E},
      {"Anything", 15, 0, 0x0F},
  };
  for (const auto& s : steps) {
    SetColours(s.command, s.foreground, s.background);
    EXPECT_EQ(crt::TextAttr, s.attr) << s.command;
  }
  // The pair from "sauve", which therefore saves just as "Save" does; "Inverse" and "INITIAL"
  // after it did not touch the record.
  EXPECT_EQ(SavedColours.foreground, 2);
  EXPECT_EQ(InitialColours.foreground, 14);
  EXPECT_EQ(InitialColours.background, 1);
}

TEST_F(Screen, SetWindowKeepsTheRecord) {
  SetWindow(2, 3, 40, 20);
  EXPECT_EQ(LibraryWindow.left, 2);
  EXPECT_EQ(LibraryWindow.top, 3);
  EXPECT_EQ(LibraryWindow.right, 40);
  EXPECT_EQ(LibraryWindow.bottom, 20);
  EXPECT_EQ(crt::WindMin, 0x0201);
  EXPECT_EQ(crt::WindMax, 0x1327);
}

}  // namespace
}  // namespace quinta::library
