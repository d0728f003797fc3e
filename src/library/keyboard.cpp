/*
 * Turns BIOS key words into one-byte codes, lets mouse movement and buttons answer as keys, and
 * times pauses and beeps that the keyboard can cut short. GetKey is the common way to take a key:
 * GetKeyOrMouse and the beep's key test both go through it. It widens the console window to the
 * whole screen while waiting and puts LibraryWindow back afterwards, so that record has to match
 * the window in use. InsertMode and CursorVisible together decide the cursor's shape, while
 * PauseDuration and PauseStep carry what one Pause learned to the next.
 */
#include "library/keyboard.h"

#include <algorithm>
#include <array>

#include "library/window.h"
#include "mouse/driver.h"
#include "platform/bios/bios.h"
#include "platform/crt/crt.h"
#include "platform/dos/dos.h"

namespace quinta::library {

bool InsertMode = false;
bool CursorVisible = true;
int16_t PauseDuration = 0;
int32_t PauseStep = 10;

namespace {

constexpr uint8_t kScanUp = 72, kScanDown = 80, kScanLeft = 75, kScanRight = 77;
constexpr uint8_t kScanCtrlEnd = 117, kScanCtrlHome = 119;
constexpr int32_t kLongestStep = 16384;
constexpr KeyCode kNoAnswer = 127;

bool InsertToggle() {
  return (bios::Peek(0x40, 0x17) & 0x80) != 0;
}

void WholeScreenKeepingCursor(int& col, int& row) {
  col = crt::WhereX();
  row = crt::WhereY();
  crt::Window(1, 1, 80, 25);
  // Setting a window moves the cursor to its corner, so the position read beforehand is turned
  // into screen coordinates: column 3 of a window whose left edge is 5 is screen column 7.
  crt::GotoXY(LibraryWindow.left + col - 1, LibraryWindow.top + row - 1);
}

void BackToLibraryWindow(int col, int row) {
  crt::Window(LibraryWindow.left, LibraryWindow.top, LibraryWindow.right, LibraryWindow.bottom);
  crt::GotoXY(col, row);
}

// One key test during a beep. Returns false when the beep must stop.
struct KeptKeys {
  KeepKey keep = nullptr;
  // Whole BIOS words, not key codes, because putting a key back needs both its scan code and its
  // character.
  std::array<uint16_t, 16> words{};
  size_t count = 0;
};

bool BuzzGoesOn(KeptKeys& kept) {
  if (!bios::KeyTyped()) return true;
  bios::Regs peek;
  // Service 01h looks without taking. It has to come before GetKey, which removes the key and
  // returns only the one-byte code.
  peek.ax = 0x0100;
  bios::Int16(peek);
  KeyCode k = GetKey();
  // Asked first, so a kept Enter, Esc or quit key does not end the beep. Once all 16 places are
  // taken, a key falls through to the tests below.
  if (kept.keep != nullptr && kept.keep(k) && kept.count < kept.words.size()) {
    kept.words[kept.count++] = peek.ax;
    return true;
  }
  if (IsQuitKey(k)) {
    crt::NoSound();
    QuitProgram(0);
  }
  if (k == kKeyEnter || k == kKeyEsc) {
    crt::NoSound();
    return false;
  }
  return true;
}

}  // namespace

KeyCode UpperKey(KeyCode k) {
  return k >= 'a' && k <= 'z' ? static_cast<KeyCode>(k - 32) : k;
}

KeyCode KeyCodeOf(uint16_t biosKey) {
  uint8_t ch = static_cast<uint8_t>(biosKey & 0xFF);
  uint8_t scan = static_cast<uint8_t>(biosKey >> 8);
  // A character wins over its scan code. Only extended keys go on, for instance scan 82, which
  // gives 128 + 82 = 210, kKeyInsert.
  if (ch != 0) return ch;
  switch (scan) {
    case kScanUp:
      return kKeyUp;
    case kScanDown:
      return kKeyDown;
    case kScanLeft:
      return kKeyLeft;
    case kScanRight:
      return kKeyRight;
    case kScanCtrlEnd:
      return 254;
    case kScanCtrlHome:
      return 255;
    default:
      return static_cast<KeyCode>(128 + scan % 128);
  }
}

KeyCode GetKey() {
  int col, row;
  WholeScreenKeepingCursor(col, row);
  // Service 00h waits by itself, letting machine time pass between looks.
  KeyCode k = KeyCodeOf(bios::ReadTypedKey());
  if (k == kKeyInsert) {
    InsertMode = InsertToggle();
    // The shape depends on InsertMode, so a visible cursor is redrawn; a hidden one stays hidden.
    if (CursorVisible) SetCursorVisible(true);
  }
  BackToLibraryWindow(col, row);
  return k;
}

KeyCode GetKeyOrMouse() {
  int col = crt::WhereX();
  int row = crt::WhereY();
  crt::Window(1, 1, 80, 25);
  if (mouse::MousePresent) {
    mouse::ShowDriverCursor(false);
    // Starts the mouse in the middle of the dead zone, x 79 to 119 and y 89 to 109. From 99 it
    // takes 21 units sideways, but only 11 up or down, to count as an arrow key.
    mouse::SetMousePosition(99, 99);
  }
  SetCursorVisible(false);
  KeyCode answer = kNoAnswer;
  while (answer == kNoAnswer) {
    if (mouse::MousePresent) {
      uint16_t buttons, ux, uy;
      mouse::GetMouseState(buttons, ux, uy);
      int16_t x = static_cast<int16_t>(ux), y = static_cast<int16_t>(uy);
      if (buttons == 1) {
        answer = kKeyEnter;
        Pause(10);
      } else if (buttons == 2) {
        answer = kKeyEsc;
        Pause(10);
      } else if (buttons != 0) {
        // both buttons: wait for one to be let go
      } else if (x < 79) {
        answer = kKeyLeft;
        Pause(10);
      } else if (x > 119) {
        answer = kKeyRight;
        Pause(10);
      } else if (y < 89) {
        answer = kKeyUp;
        Pause(4);
      } else if (y > 109) {
        answer = kKeyDown;
        Pause(4);
      } else if (bios::KeyTyped()) {
        answer = UpperKey(GetKey());
      }
    } else {
      answer = UpperKey(GetKey());
    }
  }
  BackToLibraryWindow(col, row);
  SetCursorVisible(true);
  return answer;
}

KeyCode CtrlKeyCode(KeyCode key) {
  KeyCode upper = UpperKey(key);
  // A letter gives its control character: 'q' becomes 'Q', 81, and 81 - 64 = 17.
  if (upper >= 'A' && upper <= 'Z') return static_cast<KeyCode>(upper - 64);
  switch (key) {
    case kKeyLeft:
      return 243;
    case kKeyRight:
      return 244;
    // 207 is 128 + 79 and 199 is 128 + 71. They need cases of their own to match the 254 and 255
    // that KeyCodeOf returns for the Ctrl forms.
    case 207:
      return 254;
    case 199:
      return 255;
    default:
      return static_cast<KeyCode>(128 + key % 128);
  }
}

bool IsQuitKey(KeyCode key) {
  // 144 is what KeyCodeOf makes of an extended key with scan code 16; the other two are 17 and 24.
  return key == 144 || key == CtrlKeyCode('Q') || key == CtrlKeyCode('X');
}

void Pause(int16_t hundredths) {
  int32_t step;
  // The same duration as last time starts with the step already learned; a new or negative one
  // starts again at 10 ms.
  if (hundredths >= 0 && hundredths == PauseDuration) {
    step = PauseStep;
  } else {
    step = 10;
    PauseDuration = hundredths;
  }
  auto reading = [] {
    uint8_t h, m, s, c;
    dos::GetTime(h, m, s, c);
    // The hour is left out, so the reading falls from 359999 to 0 on the hour. The loop below adds
    // 360000 to make up for that.
    return int32_t{m} * 6000 + int32_t{s} * 100 + c;
  };
  const int32_t start = reading();
  const int32_t end = start + hundredths;
  for (int pass = 1;; ++pass) {
    crt::Delay(static_cast<uint16_t>(step));
    int32_t now = reading();
    if (pass % 3 == 0) {
      // Every third pass makes the step four times as long, 10, 40, 160 and so on; 10240 would
      // pass the limit and becomes 16384.
      if (step < kLongestStep) {
        step *= 2;
        if (step < kLongestStep) step *= 2;
      }
      step = std::min(step, kLongestStep);
      PauseStep = step;
    }
    while (now < start) now += 360000;
    // The key that ends the pause is only tested for, so it stays in the buffer for the next
    // reader.
    if (now > end || bios::KeyTyped()) return;
  }
}

void FlushKeyboard() {
  dos::FlushKeyboard();
}

void SetCursorVisible(bool visible) {
  // A character height below 3 lines would make the shape wrap around.
  int h = std::max<int>(bios::Peek(0x40, 0x85), 3);
  int end = std::min(h - 2, 31);
  int startLine = visible ? (InsertMode ? std::min(h - 3, 31) : 0) : 0x20;
  bios::Regs r;
  r.ax = 0x0100;
  r.cx = static_cast<uint16_t>((startLine << 8) | end);
  bios::Int10(r);
  CursorVisible = visible;
}

namespace {

void BuzzKeeping(int16_t frequency, int16_t onMs, int16_t offMs, int16_t count, KeptKeys& kept) {
  for (int16_t beep = 0; beep < count; ++beep) {
    // The speaker cannot sound at 0 Hz or below; such a beep stays silent.
    if (frequency > 0) crt::Sound(static_cast<uint16_t>(frequency));
    // The tone is cut into slices of at most 100 ms, 250 becoming 100, 100 and 50, so that a key
    // is noticed while it sounds.
    for (int32_t left = onMs; left > 0; left -= 100) {
      crt::Delay(static_cast<uint16_t>(std::min<int32_t>(left, 100)));
      if (!BuzzGoesOn(kept)) return;
    }
    crt::NoSound();
    if (offMs > 0) crt::Delay(static_cast<uint16_t>(offMs));
    if (!BuzzGoesOn(kept)) return;
  }
}

}  // namespace

void Buzz(int16_t frequency, int16_t onMs, int16_t offMs, int16_t count, KeepKey keep) {
  KeptKeys kept;
  kept.keep = keep;
  BuzzKeeping(frequency, onMs, offMs, count, kept);
  // Back in the buffer, in the order typed, for the wait after the beep.
  for (size_t i = 0; i < kept.count; ++i) {
    bios::Regs r;
    // Service 05h takes the scan code in CH and the character in CL, the same layout as the word
    // peeked earlier.
    r.ax = 0x0500;
    r.cx = kept.words[i];
    bios::Int16(r);
  }
}

}  // namespace quinta::library
