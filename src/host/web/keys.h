// A browser's key events as the BIOS would store them: characters from the
// event's key (the player's layout), everything else from the key's place.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/script/script.h"

namespace quinta::host::web {

struct DomKey {
  std::string_view key;   // KeyboardEvent.key: "a", "é", "Enter", "Dead"...
  std::string_view code;  // KeyboardEvent.code: "KeyA", "Digit1", "F12"...
  bool shift = false, ctrl = false, alt = false, meta = false;
};

enum class KeyAction : uint8_t { None, Key, Break };

struct KeyResult {
  KeyAction action = KeyAction::None;
  script::Keystroke stroke;
};

// What a key going down gives: a BIOS key, Ctrl-Break, or nothing (a
// modifier, a dead key, a character code page 437 lacks).
KeyResult FromDom(const DomKey& k);

// The browser's own keys, which the page leaves to it and the game never
// sees: reload, zoom, full screen, the developer tools, the address bar,
// find, history, print, save, and Tab out of the picture.
bool BrowserKey(const DomKey& k);

// The shift state byte at 0040:0017 for these modifiers, keeping the
// Insert toggle of `old`.
uint8_t ShiftState(uint8_t old, bool shift, bool ctrl, bool alt);

}  // namespace quinta::host::web
