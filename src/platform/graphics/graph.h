// A driver-based graphics library of the period: CGA (320 x 200), EGA (640 x 350) and VGA
// (640 x 480) drivers in 16 colours, four stroked fonts, drawing into the
// machine's video memory.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quinta::graph {

// Driver numbers.
inline constexpr int16_t DETECT = 0, CGA = 1, MCGA = 2, EGA = 3, EGA64 = 4, EGAMONO = 5, HIRES = 6,
                         HERCMONO = 7, MONO400 = 8, VGA = 9, TERMINAL = 10;
// Modes.
inline constexpr int16_t CGAC0 = 0, CGAC1 = 1, CGAC2 = 2, CGAC3 = 3, CGAHI = 4, EGALO = 0,
                         EGAHI = 1, VGALO = 0, VGAMED = 1, VGAHI = 2;
// Results.
inline constexpr int16_t grOk = 0, grNoInitGraph = -1, grNotDetected = -2, grFileNotFound = -3,
                         grInvalidDriver = -4, grNoLoadMem = -5, grNoScanMem = -6,
                         grNoFloodMem = -7, grFontNotFound = -8, grNoFontMem = -9,
                         grInvalidMode = -10, grError = -11, grIOerror = -12, grInvalidFont = -13,
                         grInvalidFontNum = -14, grInvalidVersion = -18;
// Fonts, styles, justification, write modes, putimage operations.
inline constexpr uint16_t DEFAULT_FONT = 0, TRIPLEX_FONT = 1, SMALL_FONT = 2, SANS_SERIF_FONT = 3,
                          GOTHIC_FONT = 4, SCRIPT_FONT = 5;
inline constexpr uint16_t HORIZ_DIR = 0, VERT_DIR = 1, USER_CHAR_SIZE = 0;
inline constexpr uint16_t LEFT_TEXT = 0, CENTER_TEXT = 1, RIGHT_TEXT = 2, BOTTOM_TEXT = 0,
                          TOP_TEXT = 2;
inline constexpr uint16_t EMPTY_FILL = 0, SOLID_FILL = 1;
inline constexpr uint16_t SOLID_LINE = 0, NORM_WIDTH = 1, THICK_WIDTH = 3;
inline constexpr int16_t COPY_PUT = 0, XOR_PUT = 1, OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4;

// Drivers and stroked fonts linked into the program, in the form that
// registerbgidriver and registerbgifont take.
extern const uint8_t CgaDriver[];
extern const uint8_t EgaVgaDriver[];
extern const uint8_t SansFont[];     // "SANS"
extern const uint8_t LittFont[];     // "LITT"
extern const uint8_t TriplexFont[];  // "TRIP"
extern const uint8_t ScriptFont[];   // "TSCR"

void detectgraph(int16_t& driver, int16_t& mode);
int16_t registerbgidriver(const void* driver);  // driver number, or negative
int16_t registerbgifont(const void* font);      // font number, or negative
void initgraph(int16_t& driver, int16_t& mode, std::string_view path);
void setgraphmode(int16_t mode);
void closegraph();
void restorecrtmode();
int16_t graphresult();  // and resets it to grOk
const char* grapherrormsg(int16_t code);

int16_t getmaxx();
int16_t getmaxy();
uint16_t getmaxcolor();  // 15, or 3 in the CGA modes
void setcolor(uint16_t colour);
uint16_t getcolor();
void setbkcolor(uint16_t colour);
uint16_t getbkcolor();
void setfillstyle(uint16_t pattern, uint16_t colour);
void setlinestyle(uint16_t style, uint16_t pattern, uint16_t thickness);
void setwritemode(int16_t mode);

void putpixel(int16_t x, int16_t y, uint16_t colour);
uint16_t getpixel(int16_t x, int16_t y);
// A width x height block of putpixel calls, row by row: the same pixels and
// the same cost as the calls one by one, in one pass. kNoPixel leaves the
// pixel under it as it was and is no call.
inline constexpr uint8_t kNoPixel = 0xFF;
void putpixels(int16_t left, int16_t top, int width, int height, std::span<const uint8_t> colours);
void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void rectangle(int16_t left, int16_t top, int16_t right, int16_t bottom);
void bar(int16_t left, int16_t top, int16_t right, int16_t bottom);
void fillellipse(int16_t x, int16_t y, int16_t rx, int16_t ry);

void settextstyle(uint16_t font, uint16_t direction, uint16_t size);
void setusercharsize(uint16_t multx, uint16_t divx, uint16_t multy, uint16_t divy);
void settextjustify(uint16_t horiz, uint16_t vert);
void outtextxy(int16_t x, int16_t y, std::string_view text);  // code page 437 bytes
uint16_t textwidth(std::string_view text);
uint16_t textheight(std::string_view text);

// Bytes needed to save a block; 0 when it would exceed 64 KB.
uint32_t imagesize(int16_t left, int16_t top, int16_t right, int16_t bottom);
void getimage(int16_t left, int16_t top, int16_t right, int16_t bottom, std::span<uint8_t> buffer);
void putimage(int16_t left, int16_t top, std::span<const uint8_t> image, int16_t op);

// Back to the state before any initgraph (tests run several programs).
void ResetGraphics();

}  // namespace quinta::graph
