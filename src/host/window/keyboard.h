// Real keys into the BIOS keyboard buffer. Characters come from SDL's text
// input so that they follow the player's layout; everything else comes from
// the physical key, as a PC keyboard's scan codes would.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "machine/machine.h"

namespace quinta::host::window {

// One keystroke as the BIOS stores it, and how a script names it.
struct Keystroke {
  uint8_t scan = 0;
  uint8_t ch = 0;
  std::string token;  // "a", "enter", "ctrl+x"; empty when a script cannot name it
};

// Unicode code point to code page 437, or nullopt.
std::optional<uint8_t> ToCodePage437(char32_t c);

// What a key gives with no character from the text input: the BIOS key for
// the physical key with these modifiers, or nullopt (a character key with no
// Ctrl or Alt, a modifier, a lock, a key the BIOS does not store).
std::optional<Keystroke> NonTextKey(SDL_Scancode code, SDL_Keycode sym, uint16_t mod);
// The BIOS scan code of a physical key (set 1), 0 when it has none.
uint8_t ScanCode(SDL_Scancode code);
// The shift state bytes at 0040:0017 and 0040:0018 for these modifiers.
uint8_t ShiftStateByte(uint16_t mod, bool insertOn);
// The script line that gives a keystroke, empty when there is none.
std::string ScriptLine(const Keystroke& k);

class Keyboard {
 public:
  // When set, keystrokes and breaks go here instead of into the machine,
  // and the shift state is left alone (a recorded run feeds them later).
  std::function<void(const Keystroke&)> divertKey;
  std::function<void()> divertBreak;
  // Host keys the program never sees.
  std::function<void()> onFullscreen;  // Alt+Enter
  std::function<void()> onScreenshot;  // Ctrl+Alt+S
  std::function<void()> onMute;        // Ctrl+Alt+M
  // Alt+F12 went down (true), or one of the two came up (false).
  std::function<void(bool)> onFastForward;

  // Handles key and text events; returns false for any other event.
  bool Handle(machine::Machine& m, const SDL_Event& e);
  // Ends a batch of events: a key whose character never came (keypad with
  // Num Lock off, AltGr with nothing on the key) gives its own code now.
  void Flush(machine::Machine& m);

 private:
  void Push(machine::Machine& m, const Keystroke& k);
  void UpdateShift(machine::Machine& m, uint16_t mod);

  struct Pending {
    SDL_Scancode code;
    SDL_Keycode sym;
    uint16_t mod;
  };
  std::optional<Pending> pending_;  // a key down that may yet bring a character
  bool swallowText_ = false;        // the key down was taken whole (Ctrl, Alt)
  bool insertHeld_ = false;
  bool fastForward_ = false;
};

}  // namespace quinta::host::window
