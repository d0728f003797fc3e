// The window's parts that need no display: where the picture goes, what a
// real key becomes, the speaker's wave, and when the screen is drawn again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/script/script.h"
#include "host/window/keyboard.h"
#include "host/window/present.h"
#include "host/window/settings.h"
#include "host/window/sound.h"
#include "host/window/view.h"
#include "machine/machine.h"
#include "platform/bios/bios.h"
#include "platform/graphics/graph.h"
#include "platform/platform.h"
#include "util/png.h"

namespace quinta::host::window {
namespace {

TEST(FitPicture, KeepsFourToThreeCentredWithBars) {
  struct Case {
    int w, h;
    Rect want;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},       {1280, 960, {0, 0, 1280, 960}},
      {1920, 1080, {240, 0, 1440, 1080}},  // bars left and right
      {800, 1000, {0, 200, 800, 600}},     // bars above and below
      {641, 480, {0, 0, 640, 480}},        // an odd pixel stays black
  };
  for (const Case& c : cases) {
    const Rect r = FitPicture(c.w, c.h);
    EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.w, c.want.w) << c.w << "x" << c.h;
    EXPECT_EQ(r.h, c.want.h) << c.w << "x" << c.h;
  }
  EXPECT_EQ(FitPicture(0, 0).w, 0);
}

TEST(ToDriver, MapsThroughScalingAndBarsOntoTheDriversScreen) {
  const Rect picture = FitPicture(1920, 1080);  // 240..1679 across
  machine::Machine::MouseRange range;
  range.minX = 0, range.maxX = 639, range.minY = 0, range.maxY = 199;
  struct Case {
    int px, py, x, y;
  } cases[] = {
      {240, 0, 0, 0},       {1679, 1079, 639, 199},  // the corners
      {960, 540, 320, 100},                          // the centre
      {0, 500, 0, 92},      {1919, -5, 639, 0},      // in the bars: the nearest edge
      {241, 5, 0, 0},       {243, 6, 1, 1},
  };
  for (const Case& c : cases) {
    const DriverPoint p = ToDriver(picture, c.px, c.py, machine::kModeText, range);
    EXPECT_EQ(p.x, c.x) << c.px << "," << c.py;
    EXPECT_EQ(p.y, c.y) << c.px << "," << c.py;
  }
  // 640 x 350 on a 640 x 480 window: the driver counts the mode's rows.
  range.maxY = 349;
  EXPECT_EQ(ToDriver(FitPicture(640, 480), 320, 479, machine::kModeEga16, range).y, 349);
  EXPECT_EQ(ToDriver(FitPicture(640, 480), 320, 203, machine::kModeEga16, range).y, 148);
  // Limits set by the program hold the pointer, as a real mouse stops there;
  // they do not stretch the screen onto the allowed box.
  range.minX = 100, range.maxX = 199, range.minY = 50, range.maxY = 59;
  const DriverPoint inside = ToDriver(FitPicture(640, 480), 150, 130, machine::kModeEga16, range);
  EXPECT_EQ(inside.x, 150);
  EXPECT_EQ(inside.y, 59);  // 130 of 480 is row 94: past the limit
  const DriverPoint corner = ToDriver(FitPicture(640, 480), 0, 0, machine::kModeEga16, range);
  EXPECT_EQ(corner.x, 100);
  EXPECT_EQ(corner.y, 50);
}

TEST(StartSize, TheLargestFourToThreeStepThatFitsTheDesktopWithTheFrame) {
  const Frame none{}, decorated{1, 1, 30, 1};
  struct Case {
    int scale;
    Size remembered, usable;
    Frame frame;
    Size want;
    bool held;
  } cases[] = {
      {0, {}, {1280, 1024}, none, {1280, 960}, false},      // right to the edge
      {0, {}, {1280, 1024}, decorated, {960, 720}, false},  // 1282 wide with its frame
      {0, {}, {1366, 768}, none, {960, 720}, false},        // a step between two scales
      {0, {}, {1366, 740}, decorated, {640, 480}, false},
      {0, {}, {1920, 1050}, decorated, {1280, 960}, false},
      {0, {}, {2560, 1440}, decorated, {1600, 1200}, false},
      {0, {}, {3840, 2160}, none, {2880, 2160}, false},
      {0, {}, {800, 600}, decorated, {640, 480}, false},  // never below 640 x 480
      {0, {}, {0, 0}, none, {640, 480}, false},           // a desktop of unknown size
      {5, {}, {1280, 1024}, none, {1280, 960}, true},
      {2, {}, {1280, 1024}, decorated, {640, 480}, true},
      {2, {}, {1280, 1024}, none, {1280, 960}, false},
      {3, {}, {0, 0}, none, {1920, 1440}, false},  // unknown: nothing held
      {0, {1000, 700}, {1280, 1024}, decorated, {1000, 700}, false},
      {0, {2000, 1000}, {1280, 1024}, none, {1280, 640}, false},      // shrunk whole
      {2, {1000, 700}, {1920, 1080}, decorated, {1280, 960}, false},  // the option wins
  };
  for (const Case& c : cases) {
    bool held = !c.held;
    const Size s = StartSize(c.scale, c.remembered, c.usable, c.frame, &held);
    const std::string what = std::to_string(c.scale) + " on " + std::to_string(c.usable.w) + "x" +
                             std::to_string(c.usable.h) + " frame " + std::to_string(c.frame.top);
    EXPECT_EQ(s.w, c.want.w) << what;
    EXPECT_EQ(s.h, c.want.h) << what;
    EXPECT_EQ(held, c.held) << what;
  }
}

TEST(IntegerPicture, WholeBlocksNearestToFourToThree) {
  struct Case {
    int areaW, areaH, w, h;
    Rect want;
  } cases[] = {
      {1280, 960, 640, 480, {0, 0, 1280, 960}},
      {1279, 960, 640, 480, {319, 240, 640, 480}},
      {1920, 1080, 640, 350, {320, 15, 1280, 1050}},  // 2 x 3 blocks: near 4:3
      // 2 x 3 would not fit, and 2 x 2 or 1 x 1 squash the picture to 1.83:1.
      {1280, 960, 640, 350, {0, 0, 1280, 960}},
      {960, 720, 640, 350, {0, 0, 960, 720}},
      {1366, 768, 640, 350, {171, 0, 1024, 768}},
      {1280, 960, 320, 200, {160, 80, 960, 800}},     // 3 x 4
      {1920, 1080, 320, 200, {320, 40, 1280, 1000}},  // 4 x 5
      {1280, 960, 720, 400, {0, 0, 1280, 960}},       // 1 x 1 is 1.8:1
      {2560, 1440, 640, 480, {320, 0, 1920, 1440}},
      {300, 200, 640, 480, {-170, -140, 640, 480}},  // too small a window: 1 x 1
  };
  for (const Case& c : cases) {
    const Rect r = IntegerPicture(c.areaW, c.areaH, c.w, c.h);
    EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h << " in " << c.areaW << "x" << c.areaH;
    EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h << " in " << c.areaW << "x" << c.areaH;
    EXPECT_EQ(r.w, c.want.w) << c.w << "x" << c.h << " in " << c.areaW << "x" << c.areaH;
    EXPECT_EQ(r.h, c.want.h) << c.w << "x" << c.h << " in " << c.areaW << "x" << c.areaH;
  }
}

// A screenshot is the picture as the window shows it: 4:3, each machine
// pixel whole.
TEST(AsSeen, StretchesEveryModeToFourToThree) {
  struct Case {
    int w, h, wantW, wantH;
  } cases[] = {
      {640, 350, 640, 480}, {320, 200, 640, 480}, {640, 480, 640, 480}, {720, 400, 720, 540}};
  for (const Case& c : cases) {
    util::RgbPicture p{c.w, c.h, {}};
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        p.rgb.insert(p.rgb.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                                   static_cast<uint8_t>(y >> 8)});
    const util::RgbPicture seen = AsSeen(p);
    ASSERT_EQ(seen.width, c.wantW) << c.w << "x" << c.h;
    ASSERT_EQ(seen.height, c.wantH) << c.w << "x" << c.h;
    ASSERT_EQ(seen.rgb.size(), size_t{3} * c.wantW * c.wantH);
    // The corners are the corners' pixels; every row is one of the source's.
    EXPECT_EQ(seen.rgb[0], 0);
    EXPECT_EQ(seen.rgb[seen.rgb.size() - 3], static_cast<uint8_t>(c.w - 1));
    EXPECT_EQ(seen.rgb[seen.rgb.size() - 2], static_cast<uint8_t>(c.h - 1));
    int rowsOfFirst = 0;
    for (int y = 0; y < seen.height; ++y)
      rowsOfFirst += seen.rgb[static_cast<size_t>(y) * seen.width * 3 + 1] == 0 &&
                     seen.rgb[static_cast<size_t>(y) * seen.width * 3 + 2] == 0;
    EXPECT_EQ(rowsOfFirst, (c.wantH + c.h - 1) / c.h) << c.w << "x" << c.h;
  }
}

// The pictures software centres show are reference screens as the window
// shows them; QUINTA_UPDATE_DOCS=1 makes them again.
TEST(AsSeen, TheAppStreamScreenshotsAreReferenceScreensAtFourToThree) {
  const std::filesystem::path source(QUINTA_SOURCE_DIR);
  for (const auto& [shown, reference] : {std::pair{"game.png", "game-rings-on.png"},
                                         std::pair{"blue-ends.png", "game-blue-ends.png"},
                                         std::pair{"title.png", "title-vga.png"}}) {
    const auto ref = util::ReadPng(source / "tests" / "reference" / "screens" / reference);
    ASSERT_TRUE(ref) << reference;
    const util::RgbPicture want = AsSeen(*ref);
    const auto file = source / "docs" / "appstream" / shown;
    if (std::getenv("QUINTA_UPDATE_DOCS") != nullptr) {
      ASSERT_TRUE(util::WritePng(file, want));
    }
    const auto got = util::ReadPng(file);
    ASSERT_TRUE(got) << file;
    EXPECT_EQ(got->width, 640) << shown;
    EXPECT_EQ(got->height, 480) << shown;
    EXPECT_TRUE(got->rgb == want.rgb) << shown << " is not " << reference << " at 4:3";
  }
}

// Against a pixel by pixel reference: rows copied where they repeat must
// be the rows the reference gives, through odd ratios and clipping.
TEST(ScreenImage, MatchesPixelByPixelScalingAndStaysInsideTheImage) {
  machine::IndexedPicture p;
  p.width = 7;
  p.height = 5;
  for (int i = 0; i < 35; ++i) p.index.push_back(static_cast<uint8_t>(i * 7));
  PixelTable table;
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint32_t>(i + 1) * 0x10101;
  const int areaW = 40, areaH = 30;
  for (const Rect to : {Rect{0, 0, 40, 30}, Rect{3, 2, 29, 17}, Rect{-5, -4, 50, 40},
                        Rect{10, 10, 7, 5}, Rect{35, 25, 20, 20}, Rect{5, 3, 42, 10},
                        Rect{-7, 0, 14, 30}, Rect{1, 1, 28, 20}, Rect{0, 0, 4, 3}}) {
    std::vector<uint32_t> image(areaW * areaH, 0xDEAD);
    ScreenImage screen;
    screen.Draw(&p, table, reinterpret_cast<uint8_t*>(image.data()), areaW * 4, areaW, areaH, to,
                false);
    for (int y = 0; y < areaH; ++y)
      for (int x = 0; x < areaW; ++x) {
        uint32_t want = 0xDEAD;
        if (to.Contains(x, y))
          want =
              table[p.index[(y - to.y) * p.height / to.h * p.width + (x - to.x) * p.width / to.w]];
        ASSERT_EQ(image[y * areaW + x], want)
            << x << "," << y << " of " << to.x << "," << to.y << " " << to.w << "x" << to.h;
      }
  }
}

// Smooth: each window pixel is its share of the one or two source pixels
// it covers in each direction, so that every source pixel weighs the same
// however the sizes divide; a picture shown smaller is by nearest pixels.
TEST(ScreenImage, SmoothMixesOnlyTheWindowPixelsAcrossAnEdge) {
  machine::IndexedPicture p;
  p.width = 3;
  p.height = 2;
  p.index = {0, 1, 0, 1, 0, 1};
  PixelTable table{};
  table[1] = 0xFFFFFF;
  // A source pixel's share of window pixel i of n over m source pixels.
  auto share = [](int i, int n, int m, int s) {
    const double from = double(i) * m / n, end = double(i + 1) * m / n;
    return std::max(0.0, std::min(end, s + 1.0) - std::max(from, double(s))) * n / m;
  };
  for (const Rect to : {Rect{0, 0, 8, 5}, Rect{1, 1, 7, 3}, Rect{0, 0, 9, 4}, Rect{0, 0, 2, 5}}) {
    const int areaW = 10, areaH = 6;
    std::vector<uint32_t> image(areaW * areaH, 0xDEAD);
    ScreenImage screen;
    screen.Draw(&p, table, reinterpret_cast<uint8_t*>(image.data()), areaW * 4, areaW, areaH, to,
                false, true);
    for (int y = 0; y < areaH; ++y)
      for (int x = 0; x < areaW; ++x) {
        const uint32_t got = image[y * areaW + x];
        if (!to.Contains(x, y)) {
          ASSERT_EQ(got, 0xDEADu) << x << "," << y;
          continue;
        }
        const int i = x - to.x, j = y - to.y;
        double white = 0;
        for (int sy = 0; sy < p.height; ++sy)
          for (int sx = 0; sx < p.width; ++sx) {
            const double wy = to.h >= p.height ? share(j, to.h, p.height, sy)
                                               : (sy == j * p.height / to.h ? 1 : 0);
            const double wx =
                to.w >= p.width ? share(i, to.w, p.width, sx) : (sx == i * p.width / to.w ? 1 : 0);
            white += wx * wy * p.index[sy * p.width + sx];
          }
        // One step of 256 lost to rounding per direction, at most.
        EXPECT_NEAR(got & 0xFF, white * 255, 2.5) << x << "," << y << " in " << to.w << "x" << to.h;
        EXPECT_EQ(got & 0xFF, (got >> 8) & 0xFF);
        EXPECT_EQ(got & 0xFF, (got >> 16) & 0xFF);
      }
  }
}

// What is kept from one picture to the next must never show: after every
// change of memory, colours or mode, the image drawn bit by bit is the one a
// fresh image draws whole, and every pixel that changed lies in a rectangle
// that was said to be drawn (only those go to the screen).
TEST(ScreenImage, DrawsOnlyWhatChangedAndEndsAsAWholeRedraw) {
  machine::Machine m;
  struct Place {
    int areaW, areaH;
    Rect to;
  };
  // Four pixels a pixel across, uneven rows, a picture shrunk (rows and
  // columns left out), clipped at the image's edges.
  const Place places[] = {
      {1280, 960, {0, 0, 1280, 960}}, {100, 90, {7, 3, 83, 71}}, {60, 50, {-3, -2, 66, 55}}};
  struct Step {
    const char* what;
    std::function<void()> change;
    int rects;  // rectangles drawn at 1280 x 960 (-1: any)
  };
  const auto colour = [&m](int i, uint8_t r, uint8_t g, uint8_t b) {
    m.SetDacColour(i, {r, g, b});
  };
  const Step steps[] = {
      {"text", [] {}, 1},
      {"a letter on row 3", [&] { m.Poke(0xB800, 3 * 160 + 20, 'A'); }, 1},
      {"nothing", [] {}, 0},
      {"a palette register", [&] { m.SetPaletteRegister(0, 1); }, 1},
      {"a blinking cell, then half a second",
       [&] {
         m.Poke(0xB800, 24 * 160 + 1, 0x9E);
         m.Poke(0xB800, 24 * 160, 0xDB);
         m.Advance(machine::kTextBlinkUs);
       },
       1},
      {"the four-colour mode", [&] { m.SetVideoMode(machine::kModeCga4); }, 1},
      {"pixels on rows 1 and 2 (their own memory banks)",
       [&] {
         m.Poke(0xB800, 0x2000 + 10, 0x1B);
         m.Poke(0xB800, 80 + 11, 0xE4);
       },
       1},
      {"the background", [&] { m.SetCgaBackground(9); }, 1},
      {"the other palette", [&] { m.SetCgaPalette(0); }, 1},
      {"a colour no pixel has", [&] { m.SetCgaBackground(9); }, 0},
      {"the 256-colour mode, the same size", [&] { m.SetVideoMode(machine::kModeVga256); }, 1},
      {"a colour of rows 50 and 52 only",
       [&] {
         m.Poke(0xA000, 50 * 320 + 7, 200);
         m.Poke(0xA000, 52 * 320 + 300, 200);
       },
       2},
      {"that colour changed", [&] { colour(200, 63, 0, 0); }, 2},
      {"a colour nobody uses", [&] { colour(201, 0, 63, 0); }, 0},
      {"the same pixel value again", [&] { m.Poke(0xA000, 50 * 320 + 7, 200); }, 0},
      {"colour 0, everywhere", [&] { colour(0, 10, 20, 30); }, 1},
      {"the 16-colour mode", [&] { m.SetVideoMode(machine::kModeEga16); }, 1},
      {"a pixel and a palette register",
       [&] {
         m.WritablePlanes()[349 * 640 + 639] = 5;
         m.SetPaletteRegister(5, 0x3F);
       },
       1},
      {"back to text", [&] { m.SetVideoMode(machine::kModeText); }, 1},
  };
  for (const bool smooth : {false, true})
    for (const Place& place : places) {
      m.SetVideoMode(machine::kModeText);
      m.SetCursorShape(0x20, 0);  // no cursor: the blinking cell alone changes with time
      const size_t size = static_cast<size_t>(place.areaW) * place.areaH;
      std::vector<uint32_t> kept(size, 0xDEAD);
      ScreenImage screen;
      for (const Step& step : steps) {
        step.change();
        machine::IndexedPicture p;
        m.IndexedFrame(p);
        PixelTable table;
        for (int i = 0; i < 256; ++i)
          table[i] = uint32_t{p.colours[i][0]} << 16 | p.colours[i][1] << 8 | p.colours[i][2];
        const std::vector<uint32_t> before = kept;
        const std::vector<Rect> drawn =
            screen.Draw(&p, table, reinterpret_cast<uint8_t*>(kept.data()), place.areaW * 4,
                        place.areaW, place.areaH, place.to, false, smooth);
        std::vector<uint32_t> fresh(size, 0xDEAD);
        ScreenImage whole;
        whole.Draw(&p, table, reinterpret_cast<uint8_t*>(fresh.data()), place.areaW * 4,
                   place.areaW, place.areaH, place.to, true, smooth);
        const std::string where = std::string(step.what) + " in " + std::to_string(place.areaW) +
                                  (smooth ? " smooth" : "");
        ASSERT_TRUE(kept == fresh) << where;
        for (size_t i = 0; i < size; ++i) {
          if (kept[i] == before[i]) continue;
          const int x = static_cast<int>(i % place.areaW), y = static_cast<int>(i / place.areaW);
          ASSERT_TRUE(std::any_of(drawn.begin(), drawn.end(),
                                  [&](const Rect& r) { return r.Contains(x, y); }))
              << x << "," << y << " changed outside what was drawn: " << where;
        }
        if (place.areaW == 1280 && step.rects >= 0) {
          EXPECT_EQ(drawn.size(), static_cast<size_t>(step.rects)) << where;
        }
      }
    }
}

// --- keyboard ----------------------------------------------------------------

SDL_Event KeyEvent(SDL_Scancode code, SDL_Keycode sym, uint16_t mod, bool down = true,
                   bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event TextEvent(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
  return e;
}

class KeyboardTest : public ::testing::Test {
 protected:
  // One batch of events, as one pump of the window delivers them.
  void Feed(std::initializer_list<SDL_Event> events) {
    for (const SDL_Event& e : events) kb.Handle(m, e);
    kb.Flush(m);
  }
  std::vector<uint16_t> Keys() {
    std::vector<uint16_t> keys;
    while (m.KeyWaiting()) keys.push_back(m.PopKey());
    return keys;
  }
  machine::Machine m;
  Keyboard kb;
};

using KeyList = std::vector<uint16_t>;

TEST_F(KeyboardTest, CharactersComeFromTheLayoutWithThePhysicalScanCode) {
  // The key a US keyboard calls Q gives 'a' on a French one.
  Feed({KeyEvent(SDL_SCANCODE_Q, SDLK_a, 0), TextEvent("a")});
  // A shifted digit and a French letter beyond ASCII (code page 437: 82h).
  Feed({KeyEvent(SDL_SCANCODE_2, SDLK_2, KMOD_LSHIFT), TextEvent("@")});
  Feed({KeyEvent(SDL_SCANCODE_2, SDLK_2, 0), TextEvent("\xC3\xA9")});
  // A character no code page 437 cell shows is dropped.
  Feed({KeyEvent(SDL_SCANCODE_E, SDLK_e, 0), TextEvent("\xE2\x82\xAC")});
  EXPECT_EQ(Keys(), (KeyList{0x1061, 0x0340, 0x0382}));
}

TEST_F(KeyboardTest, ChordsAndKeysWithoutCharacters) {
  // Ctrl and Alt follow the letter printed on the key; X11 also sends "a"
  // for Alt+A, which must not come through as a character.
  Feed({KeyEvent(SDL_SCANCODE_A, SDLK_q, KMOD_LALT), TextEvent("q")});
  Feed({KeyEvent(SDL_SCANCODE_X, SDLK_x, KMOD_LCTRL)});
  Feed({KeyEvent(SDL_SCANCODE_X, 0x3C7, KMOD_LCTRL)});  // a Greek layout's chi
  Feed({KeyEvent(SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT)});
  Feed({KeyEvent(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_RSHIFT)});
  Feed({KeyEvent(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL)});
  Feed({KeyEvent(SDL_SCANCODE_RETURN, SDLK_RETURN, 0)});
  Feed({KeyEvent(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0)});
  Feed({KeyEvent(SDL_SCANCODE_7, SDLK_7, KMOD_LALT)});
  // The keypad: with Num Lock on its digit, with it off the key it stands for.
  Feed({KeyEvent(SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM), TextEvent("7")});
  Feed({KeyEvent(SDL_SCANCODE_KP_7, SDLK_HOME, 0)});
  EXPECT_EQ(Keys(), (KeyList{0x1000, 0x2D18, 0x2D18, 0x5400, 0x0F00, 0x7300, 0x1C0D, 0x011B, 0x7E00,
                             0x4737, 0x4700}));
}

// Every key of the pad, as the PC's BIOS gives it: with Num Lock its digit
// under the pad's own scan code, without it the key it stands for, so that a
// recording names what the game took.
TEST_F(KeyboardTest, EveryKeypadKeyIsTheKeyItStandsFor) {
  struct Pad {
    SDL_Scancode code;
    SDL_Keycode without;
    const char* digit;
    uint16_t withNumLock, withoutNumLock;  // 0: no key
  };
  const Pad pads[] = {
      {SDL_SCANCODE_KP_7, SDLK_HOME, "7", 0x4737, 0x4700},
      {SDL_SCANCODE_KP_8, SDLK_UP, "8", 0x4838, 0x4800},
      {SDL_SCANCODE_KP_9, SDLK_PAGEUP, "9", 0x4939, 0x4900},
      {SDL_SCANCODE_KP_4, SDLK_LEFT, "4", 0x4B34, 0x4B00},
      {SDL_SCANCODE_KP_5, SDLK_KP_5, "5", 0x4C35, 0},
      {SDL_SCANCODE_KP_6, SDLK_RIGHT, "6", 0x4D36, 0x4D00},
      {SDL_SCANCODE_KP_1, SDLK_END, "1", 0x4F31, 0x4F00},
      {SDL_SCANCODE_KP_2, SDLK_DOWN, "2", 0x5032, 0x5000},
      {SDL_SCANCODE_KP_3, SDLK_PAGEDOWN, "3", 0x5133, 0x5100},
      {SDL_SCANCODE_KP_0, SDLK_INSERT, "0", 0x5230, 0x5200},
      {SDL_SCANCODE_KP_PERIOD, SDLK_DELETE, ".", 0x532E, 0x5300},
  };
  for (const Pad& p : pads) {
    Feed({KeyEvent(p.code, SDLK_KP_0, KMOD_NUM), TextEvent(p.digit)});
    Feed({KeyEvent(p.code, p.without, 0)});
    KeyList want{p.withNumLock};
    if (p.withoutNumLock != 0) want.push_back(p.withoutNumLock);
    EXPECT_EQ(Keys(), want) << "the pad's " << p.digit;
  }
  Feed({KeyEvent(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM)});
  Feed({KeyEvent(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0)});
  EXPECT_EQ(Keys(), (KeyList{0x1C0D, 0x1C0D})) << "the pad's Enter";
}

TEST_F(KeyboardTest, HostKeysAndBreakGiveNoKey) {
  int fullscreen = 0;
  kb.onFullscreen = [&] { ++fullscreen; };
  Feed({KeyEvent(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT)});
  Feed({KeyEvent(SDL_SCANCODE_S, SDLK_s, KMOD_LCTRL | KMOD_LALT)});
  EXPECT_EQ(fullscreen, 1);
  EXPECT_FALSE(m.BreakPending());
  for (SDL_Scancode c : {SDL_SCANCODE_C, SDL_SCANCODE_PAUSE, SDL_SCANCODE_SCROLLLOCK}) {
    machine::Machine fresh;
    Keyboard k;
    const SDL_Keycode sym = c == SDL_SCANCODE_C ? SDLK_c : SDLK_PAUSE;
    k.Handle(fresh, KeyEvent(c, sym, KMOD_LCTRL));
    k.Flush(fresh);
    EXPECT_TRUE(fresh.BreakPending()) << c;
    EXPECT_FALSE(fresh.KeyWaiting()) << c;
  }
  EXPECT_TRUE(Keys().empty());
}

TEST_F(KeyboardTest, ShiftStateAndTheInsertToggle) {
  kb.Handle(m, KeyEvent(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT | KMOD_CAPS));
  EXPECT_EQ(m.ShiftState(), 0x42);
  kb.Handle(m, KeyEvent(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL | KMOD_RALT | KMOD_NUM));
  EXPECT_EQ(m.ShiftState(), 0x2C);
  EXPECT_EQ(m.Peek(0x40, 0x18), 0x01);
  kb.Handle(m, KeyEvent(SDL_SCANCODE_LCTRL, SDLK_LCTRL, 0, false));
  EXPECT_EQ(m.ShiftState(), 0x00);
  // Insert flips bit 7 once however long it is held; the key is stored once.
  kb.Handle(m, KeyEvent(SDL_SCANCODE_INSERT, SDLK_INSERT, 0));
  kb.Handle(m, KeyEvent(SDL_SCANCODE_INSERT, SDLK_INSERT, 0, true, true));
  kb.Handle(m, KeyEvent(SDL_SCANCODE_INSERT, SDLK_INSERT, 0, true, true));
  EXPECT_EQ(m.ShiftState(), 0x80);
  EXPECT_EQ(m.Peek(0x40, 0x18), 0x80);
  kb.Handle(m, KeyEvent(SDL_SCANCODE_INSERT, SDLK_INSERT, 0, false));
  kb.Handle(m, KeyEvent(SDL_SCANCODE_INSERT, SDLK_INSERT, 0));
  EXPECT_EQ(m.ShiftState(), 0x00);
  EXPECT_EQ(Keys(), (KeyList{0x5200, 0x5200}));
}

TEST_F(KeyboardTest, RepeatsAreKeysAsTheKeyboardSendsThem) {
  Feed({KeyEvent(SDL_SCANCODE_DOWN, SDLK_DOWN, 0),
        KeyEvent(SDL_SCANCODE_DOWN, SDLK_DOWN, 0, true, true),
        KeyEvent(SDL_SCANCODE_DOWN, SDLK_DOWN, 0, true, true)});
  EXPECT_EQ(Keys(), (KeyList{0x5000, 0x5000, 0x5000}));
}

// A recorded run gives the keys as script lines; the script engine must
// store for each the very key the window would have stored.
TEST(ScriptLine, NamesEveryKeyAsTheScriptEngineReadsIt) {
  const SDL_Scancode plain[] = {
      SDL_SCANCODE_ESCAPE, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_TAB,    SDL_SCANCODE_RETURN,
      SDL_SCANCODE_F1,     SDL_SCANCODE_F10,       SDL_SCANCODE_F11,    SDL_SCANCODE_F12,
      SDL_SCANCODE_HOME,   SDL_SCANCODE_UP,        SDL_SCANCODE_PAGEUP, SDL_SCANCODE_LEFT,
      SDL_SCANCODE_RIGHT,  SDL_SCANCODE_END,       SDL_SCANCODE_DOWN,   SDL_SCANCODE_PAGEDOWN,
      SDL_SCANCODE_INSERT, SDL_SCANCODE_DELETE,
  };
  const uint16_t mods[] = {0, KMOD_LSHIFT, KMOD_LCTRL, KMOD_LALT};
  int checked = 0;
  for (SDL_Scancode c : plain) {
    for (uint16_t mod : mods) {
      if (c == SDL_SCANCODE_RETURN && mod == KMOD_LALT) continue;  // the host's full screen
      const auto k = NonTextKey(c, SDL_GetKeyFromScancode(c), mod);
      if (!k) continue;
      const std::string line = ScriptLine(*k);
      ASSERT_EQ(line.rfind("key ", 0), 0u) << c << " " << mod;
      const auto fed = script::KeyFromName(line.substr(4));
      ASSERT_TRUE(fed) << line;
      EXPECT_EQ(fed->scan, k->scan) << line;
      EXPECT_EQ(fed->ch, k->ch) << line;
      ++checked;
    }
  }
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    for (uint16_t mod : {KMOD_LCTRL, KMOD_LALT}) {
      if (mod == KMOD_LCTRL && letter == 'c') continue;  // Ctrl-Break
      const auto k = NonTextKey(SDL_SCANCODE_A, SDL_Keycode(letter), mod);
      ASSERT_TRUE(k);
      const auto fed = script::KeyFromName(ScriptLine(*k).substr(4));
      ASSERT_TRUE(fed) << ScriptLine(*k);
      EXPECT_EQ(fed->scan << 8 | fed->ch, k->scan << 8 | k->ch) << ScriptLine(*k);
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
  EXPECT_EQ(ScriptLine(Keystroke{0, 0x82, "\xC3\xA9"}), "type \xC3\xA9");
  EXPECT_EQ(ScriptLine(Keystroke{0x04, '#', "#"}), "key #");
  EXPECT_EQ(ScriptLine(Keystroke{0x39, ' ', "space"}), "key space");
  EXPECT_EQ(ScriptLine(Keystroke{0x4C, 0, ""}), "");
}

// --- sound -------------------------------------------------------------------

TEST(SquareSynth, PlaysTheToneBetweenItsEventsWithRampedEdges) {
  SquareSynth synth(48000);
  synth.Add({10000, true, 1000});   // 10 ms: 1 kHz
  synth.Add({30000, false, 1000});  // 30 ms: off
  std::vector<float> out(48 * 40);  // 40 ms from machine time 0
  synth.Render(out.data(), static_cast<int>(out.size()), 0);

  auto at = [&](double ms) { return out[static_cast<size_t>(ms * 48)]; };
  EXPECT_EQ(at(5), 0.0f);
  EXPECT_EQ(at(35), 0.0f);
  // 20 ms of 1 kHz: 40 edges; and the level between edges is the full one.
  int edges = 0;
  float loudest = 0;
  for (size_t i = 1; i < out.size(); ++i) {
    if ((out[i] > 0) != (out[i - 1] > 0) && out[i] != 0 && out[i - 1] != 0) ++edges;
    loudest = std::max(loudest, std::fabs(out[i]));
  }
  EXPECT_NEAR(edges, 40, 2);
  EXPECT_FLOAT_EQ(loudest, SquareSynth::kLevel);
  // No click: the first and last samples of the tone are quiet and rise or
  // fall no faster than the ramp allows.
  const float step = SquareSynth::kLevel / (48000 * SquareSynth::kRampUs / 1e6f);
  for (size_t i = 1; i < out.size(); ++i) {
    const bool edgeOfWave = (out[i] > 0) != (out[i - 1] > 0) && out[i] != 0 && out[i - 1] != 0;
    if (!edgeOfWave) {
      EXPECT_LE(std::fabs(std::fabs(out[i]) - std::fabs(out[i - 1])), step * 1.01f) << i;
    }
  }
}

TEST(SquareSynth, ChangesFrequencyAndIgnoresToneAboveNyquist) {
  SquareSynth synth(8000);
  synth.Add({0, true, 5000});  // above 4 kHz: not playable at this rate
  synth.Add({100000, true, 100});
  std::vector<float> out(8000 / 10 * 2);  // 200 ms
  synth.Render(out.data(), static_cast<int>(out.size()), 0);
  for (int i = 0; i < 8000 / 10; ++i) ASSERT_EQ(out[i], 0.0f) << i;
  int edges = 0;
  for (size_t i = 801; i < out.size(); ++i)
    if ((out[i] > 0) != (out[i - 1] > 0) && out[i] != 0 && out[i - 1] != 0) ++edges;
  EXPECT_NEAR(edges, 20, 1);  // 100 ms of 100 Hz
}

// --- redrawing -----------------------------------------------------------------

// The watch reads the machine's marks: every way the platform changes the
// screen must leave one, and time alone changes only what blinks.
TEST(ScreenWatch, SeesWhatTheMachineMarksAndTheBlink) {
  machine::Machine m;
  ScreenWatch watch;
  EXPECT_TRUE(watch.Changed(m));
  EXPECT_FALSE(watch.Changed(m));
  m.Poke(0xB800, 2 * 80 * 24 + 1, 0x1E);  // an attribute of the last row
  EXPECT_TRUE(watch.Changed(m));
  EXPECT_FALSE(watch.Changed(m));
  m.Mem(0xB800, 4)[0] = 'x';  // through a pointer into video memory
  EXPECT_TRUE(watch.Changed(m));
  m.Poke(0x40, 0x17, 0x08);  // the BIOS data area is not the screen
  m.Mem(0x9000, 0)[0] = 1;
  EXPECT_FALSE(watch.Changed(m));

  // The cursor blinks: the picture changes with time alone, and the watch
  // knows when.
  const uint64_t next = ScreenWatch::NextBlink(m);
  EXPECT_EQ(next, machine::kCursorBlinkUs);
  m.Advance(next - 1);
  EXPECT_FALSE(watch.Changed(m));
  m.Advance(1);
  EXPECT_TRUE(watch.Changed(m));
  // A hidden cursor (through the BIOS) and no blinking cell: time alone
  // changes nothing.
  bios::Regs r;
  r.ax = 0x0100;
  r.cx = 0x2000;
  std::optional<platform::ScopedBinding> bound(std::in_place, m);
  bios::Int10(r);
  EXPECT_TRUE(watch.Changed(m));
  EXPECT_EQ(ScreenWatch::NextBlink(m), UINT64_MAX);
  m.Advance(machine::kTextBlinkUs * 3);
  EXPECT_FALSE(watch.Changed(m));
  m.Poke(0xB800, 1, 0x87);  // a blinking cell
  EXPECT_TRUE(watch.Changed(m));
  EXPECT_EQ(ScreenWatch::NextBlink(m),
            (m.Now() / machine::kTextBlinkUs + 1) * machine::kTextBlinkUs);

  m.SetVideoMode(machine::kModeVga16);
  EXPECT_TRUE(watch.Changed(m));
  EXPECT_EQ(ScreenWatch::NextBlink(m), UINT64_MAX);
  m.Advance(machine::kTextBlinkUs);
  EXPECT_FALSE(watch.Changed(m));
  {
    // Drawing and the palette through the platform.
    ASSERT_GE(graph::registerbgidriver(graph::EgaVgaDriver), 0);
    int16_t driver = graph::VGA, mode = graph::VGAHI;
    graph::initgraph(driver, mode, "");
    ASSERT_EQ(graph::graphresult(), graph::grOk);
    watch.Changed(m);
    graph::putpixel(639, 479, 4);
    EXPECT_TRUE(watch.Changed(m));
    graph::setbkcolor(9);
    EXPECT_TRUE(watch.Changed(m));
    EXPECT_FALSE(watch.Changed(m));
    graph::closegraph();
  }
  bound.reset();  // the machine alone from here
  m.SetVideoMode(machine::kModeVga256);
  watch.Changed(m);
  m.Poke(0xA000, 63999, 9);
  EXPECT_TRUE(watch.Changed(m));
  EXPECT_FALSE(watch.Changed(m));
}

// --- remembered settings --------------------------------------------------------

TEST(Settings, ReadWhatIsUnderstoodAndSayOnceWhatIsNot) {
  struct Case {
    const char* text;
    WindowSettings want;
    const char* warning;
  } cases[] = {
      {"", {}, ""},
      {"size = 1280x960\nfullscreen = yes\nmute = yes\nscaling = integer\n"
       "renderer = accelerated\nlanguage = en\n",
       {1280, 960, true, true, Scaling::Integer, true, "en"},
       ""},
      {"scaling = fit\n", {0, 0, false, false, Scaling::Fit, false, ""}, ""},
      {"scaling = sharp\nscaling = crisp\n", {}, "line 2 is not a setting, ignored"},
      {"# a comment\n\n  size=800 x 600  \r\n",
       {800, 600, false, false, Scaling::Sharp, false, ""},
       ""},
      {"language = de\nlanguage = fr\n",
       {0, 0, false, false, Scaling::Sharp, false, "fr"},
       "line 1"},
      {"size = 1280x960\nvolume = 11\n",
       {1280, 960, false, false, Scaling::Sharp, false, ""},
       "line 2 is not a setting, ignored"},
      {"size = 10x10\nmute = maybe\n\x01\x02\nmute = yes\n",
       {0, 0, false, true, Scaling::Sharp, false, ""},
       "line 1 is not a setting (and 2 more), ignored"},
      {"fullscreen\nrenderer = opengl\nsize = 1280x960x3\n", {}, "line 1"},
  };
  for (const Case& c : cases) {
    std::string warning = "?";
    const WindowSettings s = ParseSettings(c.text, &warning);
    EXPECT_EQ(s, c.want) << c.text;
    EXPECT_EQ(warning.rfind(c.warning, 0), 0u) << c.text << ": " << warning;
    if (*c.warning == 0) {
      EXPECT_EQ(warning, "") << c.text;
    }
  }
}

TEST(Settings, WrittenThroughATemporaryFileAndReadBack) {
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / ("quinta_settings_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  const auto file = dir / "quinta" / "quinta.conf";
  const WindowSettings s{1000, 750, true, false, Scaling::Integer, false, "en"};
  std::string error;
  ASSERT_TRUE(WriteSettings(file, s, &error)) << error;
  std::string warning;
  EXPECT_EQ(ReadSettings(file, &warning), s);
  EXPECT_EQ(warning, "");
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".new"));
  // A file in the way of the folder: an error that names the file.
  ASSERT_TRUE(WriteSettings(dir / "blocker", s, &error));
  EXPECT_FALSE(WriteSettings(dir / "blocker" / "quinta.conf", s, &error));
  EXPECT_NE(error.find("blocker"), std::string::npos) << error;
  // A missing file is the defaults, with nothing to say.
  EXPECT_EQ(ReadSettings(dir / "none.conf", &warning), WindowSettings{});
  EXPECT_EQ(warning, "");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quinta::host::window
