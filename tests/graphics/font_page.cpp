// Draws every stroked font at the sizes the program writes with, and the
// program's own text layouts, as PNG pictures to check by eye.
//   graphics_font_page FONTS.png [LAYOUT.png]
#include <algorithm>
#include <cstdio>
#include <string>

#include "host/cp437.h"
#include "machine/machine.h"
#include "platform/graphics/graph.h"
#include "platform/platform.h"
#include "util/png.h"

namespace g = quinta::graph;

namespace {

// Turns UTF-8 source text into the one-byte characters the fonts are indexed by, so "é" shrinks
// from two bytes to one. A character without a code page 437 equivalent becomes '?'.
std::string Cp437(const char* utf8) {
  std::string out;
  for (char32_t c : quinta::host::DecodeUtf8(utf8)) {
    const int b = quinta::host::UnicodeToCp437(c);
    out += static_cast<char>(b < 0 ? '?' : b);
  }
  return out;
}

// Only the colour is set here. Font, size and justification are whatever the caller selected last.
void Text(int16_t x, int16_t y, uint16_t colour, const std::string& text) {
  g::setcolor(colour);
  g::outtextxy(x, y, text);
}

// Width is scaled by mx / dx and height by my / dy, so "4/10 x 1/2" is narrower than it is tall.
struct Size {
  const char* name;
  uint16_t mx, dx, my, dy;
};

// One font at every size the program writes with; returns the rows used.
int FontBlock(uint16_t font, const char* name) {
  const Size sizes[] = {{"1/1", 1, 1, 1, 1},
                        {"2/3", 2, 3, 2, 3},
                        {"1/2", 1, 2, 1, 2},
                        {"4/10 x 1/2", 4, 10, 1, 2},
                        {"5/2 x 2", 5, 2, 2, 1}};
  const std::string lines[] = {
      Cp437("Quinta: un jeu où l'on aligne cinq pions."),
      Cp437("Évitez les règles trop gênantes;"),
      Cp437("à bientôt, ça ira très bien! ÉÇ âêîôû ëïü"),
  };
  // Wipes the whole screen, because FontPage copies the frame after each font and would otherwise
  // pick up the one before.
  g::setfillstyle(g::SOLID_FILL, 1);
  g::bar(0, 0, g::getmaxx(), g::getmaxy());
  int y = 4;
  for (const Size& s : sizes) {
    // The label is in the 8 x 8 default font, which fits the 10 rows added below. This also
    // replaces the stroked font, so that has to be selected again for every size.
    g::settextstyle(g::DEFAULT_FONT, g::HORIZ_DIR, 1);
    g::settextjustify(g::LEFT_TEXT, g::TOP_TEXT);
    Text(4, static_cast<int16_t>(y), 14, std::string(name) + " " + s.name);
    y += 10;
    g::settextstyle(font, g::HORIZ_DIR, g::USER_CHAR_SIZE);
    g::setusercharsize(s.mx, s.dx, s.my, s.dy);
    const int h = g::textheight("H");
    // The largest size is used for a heading alone, so it gets one title instead of the wrapped
    // paragraph.
    if (s.mx == 5) {
      Text(12, static_cast<int16_t>(y + h / 4), 15, Cp437("High Scores É"));
      y += h + h / 4 + 4;
      continue;
    }
    y += h / 4;  // room for the accents of capitals
    // Kept outside the loop over the strings, so the three of them flow on as one paragraph.
    std::string text;
    for (const std::string& line : lines) {
      // Word by word, as many as fit on a line.
      size_t at = 0;
      while (at < line.size()) {
        size_t next = line.find(' ', at);
        if (next == std::string::npos) next = line.size();
        const std::string word = line.substr(at, next - at);
        at = next + 1;
        const std::string longer = text.empty() ? word : text + " " + word;
        // From x = 12 a row of 620 pixels ends at 632, inside the 640. An empty row takes its
        // first word whatever the width; otherwise an overlong word would first cause a blank row
        // to be written.
        if (g::textwidth(longer) <= 620 || text.empty()) {
          text = longer;
          continue;
        }
        Text(12, static_cast<int16_t>(y), 15, text);
        y += h + 2;
        text = word;
      }
    }
    // The loop writes a row only when the next word doesn't fit, so the last row is still pending
    // here.
    Text(12, static_cast<int16_t>(y), 15, text);
    y += h + 6;
  }
  return y;
}

// All four fonts, one above the other, as one picture.
quinta::util::RgbPicture FontPage(quinta::machine::Machine& m) {
  const struct {
    uint16_t font;
    const char* name;
  } fonts[] = {{g::SANS_SERIF_FONT, "SANS"},
               {g::SMALL_FONT, "LITT"},
               {g::TRIPLEX_FONT, "TRIP"},
               {g::SCRIPT_FONT, "TSCR"}};
  quinta::util::RgbPicture page;
  page.width = 640;
  for (const auto& f : fonts) {
    // A block taller than the screen is cut at 480 rows, since the frame has no more to copy.
    const int rows = std::min(FontBlock(f.font, f.name), 480);
    const quinta::util::RgbPicture frame = m.Frame();
    // Three bytes a pixel and 640 pixels a row: 200 rows are 384000 bytes. This holds only in a
    // mode 640 pixels wide.
    page.rgb.insert(page.rgb.end(), frame.rgb.begin(), frame.rgb.begin() + rows * 640 * 3);
    page.height += rows;
  }
  return page;
}

// The game screen's panel and pause band, and the high-score table.
void Layout() {
  g::setbkcolor(1);
  g::setfillstyle(g::SOLID_FILL, 1);
  g::bar(0, 0, 639, 349);
  g::setcolor(14);
  g::rectangle(0, 0, 639, 349);
  g::setcolor(11);
  // Nineteen lines each way enclose 18 x 18 cells; the last ones fall at 18 + 24 * 18 = 450 and 13
  // + 18 * 18 = 337.
  for (int i = 0; i <= 18; ++i)
    g::line(static_cast<int16_t>(18 + 24 * i), 13, static_cast<int16_t>(18 + 24 * i), 337);
  for (int j = 0; j <= 18; ++j)
    g::line(18, static_cast<int16_t>(13 + 18 * j), 450, static_cast<int16_t>(13 + 18 * j));
  g::setcolor(8);
  g::rectangle(499, 28, 590, 80);  // where the picture goes
  // Size 0 leaves the scale to setusercharsize. The font and the centring then hold for all the
  // text below, and only the scale changes.
  g::settextstyle(g::SCRIPT_FONT, g::HORIZ_DIR, 0);
  g::setusercharsize(1, 1, 1, 1);
  g::settextjustify(g::CENTER_TEXT, g::CENTER_TEXT);
  // The grey copy goes first, 3 pixels right and 2 down, so the green one covers it and leaves a
  // shadow.
  Text(547, 102, 8, "QUINTA");
  Text(544, 100, 10, "QUINTA");
  g::setfillstyle(g::SOLID_FILL, 1);
  g::bar(455, 125, 638, 155);
  g::setcolor(3);
  g::rectangle(455, 125, 638, 155);
  g::setusercharsize(2, 3, 2, 3);
  Text(544, 140, 11, "  12 points");
  g::setcolor(13);
  g::rectangle(468, 226, 621, 337);
  g::setfillstyle(g::SOLID_FILL, 13);
  // The second bar lies 3 pixels inside this one on every side, which leaves a frame 3 pixels
  // thick.
  g::bar(146, 146, 493, 203);
  g::setfillstyle(g::SOLID_FILL, 1);
  g::bar(149, 149, 490, 200);
  g::setusercharsize(1, 2, 1, 2);
  Text(320, 174, 10, "S)ans AIDE,  F)in  ou  R)eprise ? ");
}

void HighScores() {
  g::setbkcolor(1);
  g::setfillstyle(g::SOLID_FILL, 1);
  g::bar(0, 0, 639, 349);
  g::setcolor(14);
  g::rectangle(0, 0, 639, 349);
  g::settextstyle(g::SCRIPT_FONT, g::HORIZ_DIR, 0);
  g::setusercharsize(5, 2, 2, 1);
  g::settextjustify(g::CENTER_TEXT, g::CENTER_TEXT);
  const int h = g::textheight("High Scores");
  const int y = h / 2 + 4;
  Text(321, static_cast<int16_t>(y + 1), 8, "High Scores");
  Text(320, static_cast<int16_t>(y), 14, "High Scores");
  g::setusercharsize(1, 2, 1, 2);
  // Measured after the change to half size, so column width and row step follow the entries' text,
  // while h is still the title's height.
  const int y0 = y + h + 6, w = 24 * g::textwidth("_");
  const int step = 3 * g::textheight("High Scores") / 2;
  int x = 30, ly = y0;
  for (int p = 1; p <= 20; ++p) {
    const uint16_t colour = p == 3 ? 14 : 11;
    g::settextjustify(g::LEFT_TEXT, g::CENTER_TEXT);
    Text(static_cast<int16_t>(x), static_cast<int16_t>(ly), colour,
         p == 3   ? "_"
         : p == 1 ? Cp437("Jean-François G")
                  : "Joueur " + std::to_string(p));
    g::settextjustify(g::RIGHT_TEXT, g::CENTER_TEXT);
    Text(static_cast<int16_t>(x + w), static_cast<int16_t>(ly), colour,
         std::to_string(p == 1 ? 1234 : 60 - 3 * p));
    // The second column starts at 639 / 2 + 30 = 349, back at the first row.
    if (p == 10) {
      x = 639 / 2 + 30;
      ly = y0;
    } else {
      ly += step;
    }
  }
  g::settextjustify(g::CENTER_TEXT, g::CENTER_TEXT);
  const int t = g::textheight("Une autre partie (O/N) ? ");
  Text(320, static_cast<int16_t>(349 - 10 - t / 2), 10, "Une autre partie (O/N) ? ");
}

bool Write(const quinta::util::RgbPicture& picture, const char* path) {
  std::string error;
  if (!quinta::util::WritePng(path, picture, &error)) {
    std::fprintf(stderr, "%s: %s\n", path, error.c_str());
    return false;
  }
  return true;
}

}  // namespace

// The font page needs the 480 rows of VGA; the two game screens are laid out for the 350 rows of
// EGA.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FONTS.png [LAYOUT.png HIGHSCORES.png]\n", argv[0]);
    return 64;
  }
  quinta::machine::Machine m;
  // The graphics calls reach the machine through this binding. Declared after the machine, it is
  // undone before the machine goes.
  const quinta::platform::ScopedBinding bound(m);
  // initgraph gets no driver path, so driver and fonts must be registered before it.
  g::registerbgidriver(g::EgaVgaDriver);
  for (const uint8_t* f : {g::SansFont, g::LittFont, g::TriplexFont, g::ScriptFont})
    g::registerbgifont(f);
  int16_t driver = g::VGA, mode = g::VGAHI;
  g::initgraph(driver, mode, "");
  if (!Write(FontPage(m), argv[1])) return 1;
  if (argc >= 3) {
    driver = g::EGA, mode = g::EGAHI;
    g::initgraph(driver, mode, "");
    Layout();
    if (!Write(m.Frame(), argv[2])) return 1;
  }
  if (argc >= 4) {
    // Clears the layout and resets colours, font and justification, so the table starts from
    // defaults.
    g::setgraphmode(g::EGAHI);
    HighScores();
    if (!Write(m.Frame(), argv[3])) return 1;
  }
  return 0;
}
