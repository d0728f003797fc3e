// One-byte key codes from the keyboard (and the mouse standing in for keys),
// timed pauses that a key cuts short, the text cursor and the speaker.
#pragma once

#include <cstdint>

namespace quinta::library {

// Characters as typed; Up 11, Down 10, Left 0, Right 21, Ctrl+End 254,
// Ctrl+Home 255, any other extended key 128 + (scan mod 128).
using KeyCode = uint8_t;

inline constexpr KeyCode kKeyLeft = 0, kKeyDown = 10, kKeyUp = 11, kKeyRight = 21;
inline constexpr KeyCode kKeyEnter = 13, kKeyEsc = 27, kKeyInsert = 210;

extern bool InsertMode;     // the keyboard's Insert toggle, as last seen
extern bool CursorVisible;  // last set by SetCursorVisible
// Pause memory: the last duration asked for and the step learned for it.
extern int16_t PauseDuration;
extern int32_t PauseStep;  // milliseconds

// The key code of a BIOS key word (scan << 8 | character).
KeyCode KeyCodeOf(uint16_t biosKey);

// A small letter's capital; any other key as it is.
KeyCode UpperKey(KeyCode k);
KeyCode GetKey();
KeyCode GetKeyOrMouse();
KeyCode CtrlKeyCode(KeyCode key);
bool IsQuitKey(KeyCode key);
void Pause(int16_t hundredths);
void FlushKeyboard();
void SetCursorVisible(bool visible);
// Beeps `count` times; Enter or Esc ends it, a quit key quits, any other key
// is taken and dropped but those `keep` says, which wait again after it.
using KeepKey = bool (*)(KeyCode);
void Buzz(int16_t frequency, int16_t onMs, int16_t offMs, int16_t count, KeepKey keep = nullptr);

}  // namespace quinta::library
