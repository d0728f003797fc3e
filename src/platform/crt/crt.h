// The text-console library: 80 x 25 colour text, window, cursor, colours,
// writing, keys, speaker, delays and the random generator.
#pragma once

#include <cstdint>
#include <string_view>

namespace quinta::crt {

inline constexpr int kCO80 = 3;

extern uint8_t TextAttr;  // current attribute: foreground | background << 4
// Window corners, 0-based (x in the low byte, y in the high byte).
extern uint16_t WindMin, WindMax;

void TextMode(int mode);  // BIOS mode set; window to the whole screen; colours back to start
void Window(int x1, int y1, int x2, int y2);  // 1-based screen corners
void GotoXY(int x, int y);                    // 1-based, inside the window
int WhereX();
int WhereY();
void TextColor(uint8_t colour);       // 0-15, + 128 blinks
void TextBackground(uint8_t colour);  // 0-7
void ClrScr();
void ClrEol();
void Write(std::string_view text);  // code page 437 bytes; CR, LF, BS, BEL handled
void WriteLn(std::string_view text = {});
void Flush();  // writes out what is still buffered
bool KeyPressed();
uint8_t ReadKey();  // waits; an extended key gives 0 then its scan code
void Sound(uint16_t hz);
void NoSound();
void Delay(uint16_t ms);
void Randomize();                 // seeds from the time of day
uint16_t Random(uint16_t range);  // 0 .. range - 1
extern uint32_t RandSeed;

// The attribute found under the cursor when the console started (blink off).
uint8_t StartAttr();
// Start state from the bound machine's screen (done by platform::Bind).
void ResetState();

}  // namespace quinta::crt
