/*
 * Turns SDL key and text events into BIOS keystrokes, each a scan code and a character. Handle is
 * the way in: it refreshes the shift state, takes the host's own chords, and sends keys that bring
 * no character through NonTextKey and Push at once. A key that may bring a character is held in
 * pending_ until a text event supplies it, the next key down arrives or the caller's Flush ends
 * the batch. Push hands the keystroke to divertKey if that is set, or else to the machine. The
 * tables supply the codes and the names scripts use.
 */
#include "host/window/keyboard.h"

#include <array>
#include <cstring>

#include "host/cp437.h"

namespace quinta::host::window {

namespace {

// Scan code in the high byte, character in the low: K(0x1C, 0x0D) is 0x1C0D.
constexpr uint16_t K(uint8_t scan, uint8_t ch = 0) {
  return uint16_t(scan << 8 | ch);
}

// A key that gives no character: its codes alone, with Shift, Ctrl, Alt.
struct Plain {
  SDL_Scancode code;
  uint16_t normal, shift, ctrl, alt;
  const char* name;
};

// A zero code or a null name makes NonTextKey give nothing. Where Shift changes no code, as with
// Home, the two columns must stay equal, since NonTextKey compares them to decide on the token's
// "shift+".
constexpr Plain kPlain[] = {
    {SDL_SCANCODE_ESCAPE, K(0x01, 0x1B), K(0x01, 0x1B), K(0x01, 0x1B), K(0x01), "esc"},
    {SDL_SCANCODE_BACKSPACE, K(0x0E, 0x08), K(0x0E, 0x08), K(0x0E, 0x7F), K(0x0E), "backspace"},
    {SDL_SCANCODE_TAB, K(0x0F, 0x09), K(0x0F), K(0x94), K(0xA5), "tab"},
    {SDL_SCANCODE_RETURN, K(0x1C, 0x0D), K(0x1C, 0x0D), K(0x1C, 0x0A), K(0x1C), "enter"},
    {SDL_SCANCODE_KP_ENTER, K(0x1C, 0x0D), K(0x1C, 0x0D), K(0x1C, 0x0A), K(0xA6), "enter"},
    {SDL_SCANCODE_F1, K(0x3B), K(0x54), K(0x5E), K(0x68), "f1"},
    {SDL_SCANCODE_F2, K(0x3C), K(0x55), K(0x5F), K(0x69), "f2"},
    {SDL_SCANCODE_F3, K(0x3D), K(0x56), K(0x60), K(0x6A), "f3"},
    {SDL_SCANCODE_F4, K(0x3E), K(0x57), K(0x61), K(0x6B), "f4"},
    {SDL_SCANCODE_F5, K(0x3F), K(0x58), K(0x62), K(0x6C), "f5"},
    {SDL_SCANCODE_F6, K(0x40), K(0x59), K(0x63), K(0x6D), "f6"},
    {SDL_SCANCODE_F7, K(0x41), K(0x5A), K(0x64), K(0x6E), "f7"},
    {SDL_SCANCODE_F8, K(0x42), K(0x5B), K(0x65), K(0x6F), "f8"},
    {SDL_SCANCODE_F9, K(0x43), K(0x5C), K(0x66), K(0x70), "f9"},
    {SDL_SCANCODE_F10, K(0x44), K(0x5D), K(0x67), K(0x71), "f10"},
    {SDL_SCANCODE_F11, K(0x85), K(0x87), K(0x89), K(0x8B), "f11"},
    {SDL_SCANCODE_F12, K(0x86), K(0x88), K(0x8A), K(0x8C), "f12"},
    {SDL_SCANCODE_HOME, K(0x47), K(0x47), K(0x77), K(0x97), "home"},
    {SDL_SCANCODE_UP, K(0x48), K(0x48), K(0x8D), K(0x98), "up"},
    {SDL_SCANCODE_PAGEUP, K(0x49), K(0x49), K(0x84), K(0x99), "pgup"},
    {SDL_SCANCODE_LEFT, K(0x4B), K(0x4B), K(0x73), K(0x9B), "left"},
    {SDL_SCANCODE_RIGHT, K(0x4D), K(0x4D), K(0x74), K(0x9D), "right"},
    {SDL_SCANCODE_END, K(0x4F), K(0x4F), K(0x75), K(0x9F), "end"},
    {SDL_SCANCODE_DOWN, K(0x50), K(0x50), K(0x91), K(0xA0), "down"},
    {SDL_SCANCODE_PAGEDOWN, K(0x51), K(0x51), K(0x76), K(0xA1), "pgdn"},
    {SDL_SCANCODE_INSERT, K(0x52), K(0x52), K(0x92), K(0xA2), "ins"},
    {SDL_SCANCODE_DELETE, K(0x53), K(0x53), K(0x93), K(0xA3), "del"},
    // The keypad with Num Lock off: the same keys, read from the pad.
    {SDL_SCANCODE_KP_7, K(0x47), K(0x47), K(0x77), 0, "home"},
    {SDL_SCANCODE_KP_8, K(0x48), K(0x48), K(0x8D), 0, "up"},
    {SDL_SCANCODE_KP_9, K(0x49), K(0x49), K(0x84), 0, "pgup"},
    {SDL_SCANCODE_KP_4, K(0x4B), K(0x4B), K(0x73), 0, "left"},
    {SDL_SCANCODE_KP_5, 0, 0, K(0x8F), 0, nullptr},
    {SDL_SCANCODE_KP_6, K(0x4D), K(0x4D), K(0x74), 0, "right"},
    {SDL_SCANCODE_KP_1, K(0x4F), K(0x4F), K(0x75), 0, "end"},
    {SDL_SCANCODE_KP_2, K(0x50), K(0x50), K(0x91), 0, "down"},
    {SDL_SCANCODE_KP_3, K(0x51), K(0x51), K(0x76), 0, "pgdn"},
    {SDL_SCANCODE_KP_0, K(0x52), K(0x52), K(0x92), 0, "ins"},
    {SDL_SCANCODE_KP_PERIOD, K(0x53), K(0x53), K(0x93), 0, "del"},
};

// A key that gives a character: its scan code, and its codes with Ctrl and
// with Alt (0: none). Letters are looked up by the layout's letter instead.
struct CharKey {
  SDL_Scancode code;
  uint8_t scan;
  uint16_t ctrl, alt;
  char us;  // the character a script names it by, with Ctrl or Alt
};

// Only a whole code of 0 means no key, so Ctrl+2 is still stored: its character is 0 but its code
// is 0x0300.
constexpr CharKey kCharKeys[] = {
    {SDL_SCANCODE_1, 0x02, 0, K(0x78), '1'},
    {SDL_SCANCODE_2, 0x03, K(0x03, 0x00), K(0x79), '2'},
    {SDL_SCANCODE_3, 0x04, 0, K(0x7A), '3'},
    {SDL_SCANCODE_4, 0x05, 0, K(0x7B), '4'},
    {SDL_SCANCODE_5, 0x06, 0, K(0x7C), '5'},
    {SDL_SCANCODE_6, 0x07, K(0x07, 0x1E), K(0x7D), '6'},
    {SDL_SCANCODE_7, 0x08, 0, K(0x7E), '7'},
    {SDL_SCANCODE_8, 0x09, 0, K(0x7F), '8'},
    {SDL_SCANCODE_9, 0x0A, 0, K(0x80), '9'},
    {SDL_SCANCODE_0, 0x0B, 0, K(0x81), '0'},
    {SDL_SCANCODE_MINUS, 0x0C, K(0x0C, 0x1F), K(0x82), '-'},
    {SDL_SCANCODE_EQUALS, 0x0D, 0, K(0x83), '='},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, K(0x1A, 0x1B), K(0x1A), '['},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, K(0x1B, 0x1D), K(0x1B), ']'},
    {SDL_SCANCODE_SEMICOLON, 0x27, 0, K(0x27), ';'},
    {SDL_SCANCODE_APOSTROPHE, 0x28, 0, K(0x28), '\''},
    {SDL_SCANCODE_GRAVE, 0x29, 0, K(0x29), '`'},
    {SDL_SCANCODE_BACKSLASH, 0x2B, K(0x2B, 0x1C), K(0x2B), '\\'},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, 0, 0, 0},
    {SDL_SCANCODE_COMMA, 0x33, 0, K(0x33), ','},
    {SDL_SCANCODE_PERIOD, 0x34, 0, K(0x34), '.'},
    {SDL_SCANCODE_SLASH, 0x35, 0, K(0x35), '/'},
    {SDL_SCANCODE_SPACE, 0x39, K(0x39, 0x20), K(0x39, 0x20), ' '},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, K(0x95), K(0xA4), 0},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, K(0x96), K(0x37), 0},
    {SDL_SCANCODE_KP_MINUS, 0x4A, K(0x8E), K(0x4A), 0},
    {SDL_SCANCODE_KP_PLUS, 0x4E, K(0x90), K(0x4E), 0},
};

// Scan codes of the letters a to z on the PC keyboard.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Keypad digits give their character through the text input with Num Lock
// on; the scan code is the pad's.
constexpr std::pair<SDL_Scancode, uint8_t> kPadScan[] = {
    {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48},     {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C},     {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50},     {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53}};

const Plain* FindPlain(SDL_Scancode code) {
  for (const Plain& p : kPlain)
    if (p.code == code) return &p;
  return nullptr;
}

const CharKey* FindCharKey(SDL_Scancode code) {
  for (const CharKey& c : kCharKeys)
    if (c.code == code) return &c;
  return nullptr;
}

// ScanCode and NonTextKey subtract SDL_SCANCODE_A to index the 26 letters, which works because SDL
// numbers A to Z without gaps.
bool IsLetterKey(SDL_Scancode code) {
  return code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z;
}

// Keys that may bring a character through the text input.
bool MayGiveText(SDL_Scancode code) {
  if (IsLetterKey(code) || FindCharKey(code) != nullptr) return true;
  for (const auto& [pad, scan] : kPadScan)
    if (pad == code) return true;
  return false;
}

bool Ctrl(uint16_t mod) {
  return (mod & KMOD_CTRL) != 0;
}
bool Alt(uint16_t mod) {
  return (mod & KMOD_ALT) != 0;
}
bool Shift(uint16_t mod) {
  return (mod & KMOD_SHIFT) != 0;
}

Keystroke Make(uint16_t code, std::string token) {
  return Keystroke{uint8_t(code >> 8), uint8_t(code & 0xFF), std::move(token)};
}

}  // namespace

std::optional<uint8_t> ToCodePage437(char32_t c) {
  // The glyphs of the control codes are no characters a key types.
  const int b = UnicodeToCp437(c);
  if (b < 0x20 || b == 0x7F) return std::nullopt;
  return static_cast<uint8_t>(b);
}

// The order of the lookups matters: keypad 5 has scan code 0x4C in kPadScan but a normal code of 0
// in kPlain, so kPlain must come last.
uint8_t ScanCode(SDL_Scancode code) {
  if (IsLetterKey(code)) return kLetterScan[code - SDL_SCANCODE_A];
  if (const CharKey* c = FindCharKey(code)) return c->scan;
  for (const auto& [pad, scan] : kPadScan)
    if (pad == code) return scan;
  if (const Plain* p = FindPlain(code)) return uint8_t(p->normal >> 8);
  return 0;
}

std::optional<Keystroke> NonTextKey(SDL_Scancode code, SDL_Keycode sym, uint16_t mod) {
  const bool ctrl = Ctrl(mod), alt = Alt(mod), shift = Shift(mod);
  if (const Plain* p = FindPlain(code)) {
    // Alt outranks Ctrl, which outranks Shift, and the token below follows the same order:
    // Ctrl+Alt+F1 gives 0x6800 and "alt+f1".
    uint16_t v = alt ? p->alt : ctrl ? p->ctrl : shift ? p->shift : p->normal;
    if (v == 0 || p->name == nullptr) return std::nullopt;
    std::string token = p->name;
    if (alt)
      token = "alt+" + token;
    else if (ctrl)
      token = "ctrl+" + token;
    else if (shift && v != p->normal)
      token = "shift+" + token;
    return Make(v, token);
  }
  // From here on only chords give a key; a plain or shifted character key must wait for its text
  // event.
  if (!ctrl && !alt) return std::nullopt;
  // Letters follow the layout: Alt with the key marked Q is Alt+Q.
  if (sym >= SDLK_a && sym <= SDLK_z) {
    // The control character is the letter's place in the alphabet: Ctrl+C is scan code 0x2E with
    // character 3, while Alt+C is 0x2E with character 0.
    const int i = sym - SDLK_a;
    const char letter = char('a' + i);
    if (alt) return Make(K(kLetterScan[i]), std::string("alt+") + letter);
    return Make(K(kLetterScan[i], uint8_t(i + 1)), std::string("ctrl+") + letter);
  }
  if (const CharKey* c = FindCharKey(code)) {
    uint16_t v = alt ? c->alt : c->ctrl;
    if (v == 0) return std::nullopt;
    std::string token;
    // The keypad's operators have no script name, so their token stays empty and ScriptLine gives
    // no line for them.
    if (c->us != 0)
      token =
          std::string(alt ? "alt+" : "ctrl+") + (c->us == ' ' ? "space" : std::string(1, c->us));
    return Make(v, token);
  }
  if (IsLetterKey(code)) {
    // A layout without Latin letters (Greek, Cyrillic): the key's place.
    const int i = code - SDL_SCANCODE_A;
    const std::string letter(1, char('a' + i));
    if (alt) return Make(K(kLetterScan[i]), "alt+" + letter);
    return Make(K(kLetterScan[i], uint8_t(i + 1)), "ctrl+" + letter);
  }
  return std::nullopt;
}

std::string ScriptLine(const Keystroke& k) {
  if (k.token.empty()) return {};
  const unsigned char first = static_cast<unsigned char>(k.token[0]);
  // A character beyond ASCII can only be typed.
  if (first >= 0x80) return "type " + k.token;
  return "key " + k.token;
}

// Bit 7 is Insert's toggle, which SDL's modifiers do not carry, so the caller passes it in. Left
// Shift with Caps Lock on gives 0x42.
uint8_t ShiftStateByte(uint16_t mod, bool insertOn) {
  uint8_t s = 0;
  if (mod & KMOD_RSHIFT) s |= 0x01;
  if (mod & KMOD_LSHIFT) s |= 0x02;
  if (mod & KMOD_CTRL) s |= 0x04;
  if (mod & KMOD_ALT) s |= 0x08;
  if (mod & KMOD_SCROLL) s |= 0x10;
  if (mod & KMOD_NUM) s |= 0x20;
  if (mod & KMOD_CAPS) s |= 0x40;
  if (insertOn) s |= 0x80;
  return s;
}

void Keyboard::UpdateShift(machine::Machine& m, uint16_t mod) {
  if (divertKey) return;
  // The Insert bit is read back from the machine and written unchanged, so that a modifier's event
  // does not flip it.
  m.SetShiftState(ShiftStateByte(mod, (m.ShiftState() & 0x80) != 0));
  // 0040:0018: left Ctrl, left Alt and Insert held down.
  uint8_t held = 0;
  if (mod & KMOD_LCTRL) held |= 0x01;
  if (mod & KMOD_LALT) held |= 0x02;
  if (insertHeld_) held |= 0x80;
  m.Poke(0x40, 0x18, held);
}

void Keyboard::Push(machine::Machine& m, const Keystroke& k) {
  if (divertKey) {
    divertKey(k);
    return;
  }
  m.TypeKey(k.scan, k.ch);
}

void Keyboard::Flush(machine::Machine& m) {
  if (!pending_) return;
  // Copied before the reset, which empties pending_ even when the key turns out to give nothing,
  // such as a letter whose text never came.
  const Pending p = *pending_;
  pending_.reset();
  if (auto k = NonTextKey(p.code, p.sym, p.mod)) {
    Push(m, *k);
  }
}

bool Keyboard::Handle(machine::Machine& m, const SDL_Event& e) {
  if (e.type == SDL_TEXTINPUT) {
    // Text that trails a chord already handled is dropped once; the flag then clears, so the next
    // text counts again.
    if (swallowText_) {
      swallowText_ = false;
      pending_.reset();
      return true;
    }
    // One event may hold several characters (an input method, a paste).
    uint8_t scan = pending_ ? ScanCode(pending_->code) : 0;
    pending_.reset();
    for (char32_t c : DecodeUtf8(e.text.text)) {
      if (c == 0xFFFD) break;  // a malformed rest is dropped
      auto ch = ToCodePage437(c);
      if (!ch) continue;
      std::string token = c == ' ' ? "space" : Utf8(c);
      Push(m, Keystroke{scan, *ch, token});
      // Only the first stored character gets the key's scan code: "ab" arriving on the A key
      // becomes 0x1E with "a", then 0 with "b". A character skipped above leaves the scan code for
      // the next one.
      scan = 0;
    }
    return true;
  }
  if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return false;

  const SDL_Keysym& ks = e.key.keysym;
  const uint16_t mod = ks.mod;
  const bool down = e.type == SDL_KEYDOWN;
  const bool isInsert = ks.scancode == SDL_SCANCODE_INSERT;
  // Set before UpdateShift, which writes it to 0040:0018.
  if (isInsert) insertHeld_ = down;
  UpdateShift(m, mod);
  // Ends when F12 comes up, or at a release with no Alt left in the modifiers. It stands ahead of
  // the return for releases, which would otherwise leave fast-forward on.
  if (fastForward_ && !down && (ks.scancode == SDL_SCANCODE_F12 || !Alt(mod))) {
    fastForward_ = false;
    if (onFastForward) onFastForward(false);
  }
  if (!down) return true;

  Flush(m);  // a key before this one whose character never came
  // A chord whose text never came must not cost this key its own.
  swallowText_ = false;
  const bool ctrl = Ctrl(mod);
  const bool leftAlt = (mod & KMOD_LALT) != 0;
  // Right Alt alone is AltGr on many layouts, so it must leave the way open for a character from
  // the text input.
  const bool rightAltOnly = (mod & KMOD_RALT) != 0 && !leftAlt;

  // Host chords are taken ahead of the program's keys and return early, so they do not reach Push.
  // Key repeats are taken too, but call nothing.
  if (ks.scancode == SDL_SCANCODE_RETURN && Alt(mod) && !ctrl) {
    if (!e.key.repeat && onFullscreen) onFullscreen();
    swallowText_ = true;
    return true;
  }
  if (ks.sym == SDLK_s && ctrl && Alt(mod)) {
    if (!e.key.repeat && onScreenshot) onScreenshot();
    swallowText_ = true;
    return true;
  }
  if (ks.sym == SDLK_m && ctrl && Alt(mod)) {
    if (!e.key.repeat && onMute) onMute();
    swallowText_ = true;
    return true;
  }
  if (ks.scancode == SDL_SCANCODE_F12 && Alt(mod) && !ctrl) {
    if (!fastForward_) {
      fastForward_ = true;
      if (onFastForward) onFastForward(true);
    }
    return true;
  }
  // Checked before the chord handling below, which would store Ctrl+C as 0x2E03. Holding Alt as
  // well turns this off, and the key goes on to the steps below.
  if (ctrl && !Alt(mod) &&
      (ks.scancode == SDL_SCANCODE_PAUSE || ks.scancode == SDL_SCANCODE_SCROLLLOCK ||
       ks.sym == SDLK_c)) {
    if (divertBreak)
      divertBreak();
    else
      m.PressBreak();
    swallowText_ = true;
    return true;
  }
  // The BIOS stores nothing for Insert's own repeats: it toggles once.
  if (isInsert && e.key.repeat) return true;

  if (MayGiveText(ks.scancode)) {
    // Ctrl with only right Alt is let through to wait for text, since some systems report AltGr as
    // those two together. Left Alt settles it as a chord, whatever else is held.
    if ((ctrl && !rightAltOnly) || leftAlt) {
      // Ctrl and Alt chords are keys of their own; the text that may follow
      // (X11 gives "a" for Alt+A) is not a character of the player's.
      if (auto k = NonTextKey(ks.scancode, ks.sym, mod)) Push(m, *k);
      swallowText_ = true;
      return true;
    }
    // No code is stored yet: the text branch above, the next key down or Flush decides what this
    // key gives. With Num Lock on, keypad 7 becomes "7" with scan code 0x47; with it off no text
    // comes, and Flush gives Home.
    pending_ = Pending{ks.scancode, ks.sym, mod};
    return true;
  }
  if (auto k = NonTextKey(ks.scancode, ks.sym, mod)) Push(m, *k);
  return true;
}

}  // namespace quinta::host::window
