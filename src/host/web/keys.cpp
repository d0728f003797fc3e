#include "host/web/keys.h"

#include <optional>
#include <string>
#include <utility>

#include "host/cp437.h"

namespace quinta::host::web {

namespace {

// Keys that give no character, by KeyboardEvent.key (the keypad with Num
// Lock off says "Home" there too), then by code, as the script names them.
constexpr std::pair<std::string_view, std::string_view> kNamedByKey[] = {
    {"Enter", "enter"}, {"Escape", "esc"},     {"Backspace", "backspace"}, {"Tab", "tab"},
    {"ArrowUp", "up"},  {"ArrowDown", "down"}, {"ArrowLeft", "left"},      {"ArrowRight", "right"},
    {"Home", "home"},   {"End", "end"},        {"PageUp", "pgup"},         {"PageDown", "pgdn"},
    {"Insert", "ins"},  {"Delete", "del"},
};

// The main block by place, as the character a US keyboard prints there.
constexpr std::pair<std::string_view, char> kPlaces[] = {
    {"Backquote", '`'},      {"Minus", '-'},      {"Equal", '='},     {"BracketLeft", '['},
    {"BracketRight", ']'},   {"Backslash", '\\'}, {"Semicolon", ';'}, {"Quote", '\''},
    {"Comma", ','},          {"Period", '.'},     {"Slash", '/'},     {"Space", ' '},
    {"IntlBackslash", '\\'},
};

// The keypad's scan codes: its characters come from the key, its place here.
constexpr std::pair<std::string_view, uint8_t> kPad[] = {
    {"Numpad7", 0x47},        {"Numpad8", 0x48},        {"Numpad9", 0x49},
    {"NumpadSubtract", 0x4A}, {"Numpad4", 0x4B},        {"Numpad5", 0x4C},
    {"Numpad6", 0x4D},        {"NumpadAdd", 0x4E},      {"Numpad1", 0x4F},
    {"Numpad2", 0x50},        {"Numpad3", 0x51},        {"Numpad0", 0x52},
    {"NumpadDecimal", 0x53},  {"NumpadMultiply", 0x37}, {"NumpadDivide", 0x35},
};

// The US character of a key's place, 0 when it has none.
char PlaceCharacter(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<char>(code[3] - 'A' + 'a');
  if (code.size() == 6 && code.substr(0, 5) == "Digit") return code[5];
  for (const auto& [name, c] : kPlaces)
    if (name == code) return c;
  return 0;
}

uint8_t PlaceScan(std::string_view code) {
  for (const auto& [name, scan] : kPad)
    if (name == code) return scan;
  const char c = PlaceCharacter(code);
  if (c == 0) return 0;
  const auto k = script::KeyFromName(c == ' ' ? "space" : std::string(1, c));
  return k ? k->scan : 0;
}

// The script's name of a key with no character, or of a chord's key.
std::string BaseName(const DomKey& k) {
  for (const auto& [key, name] : kNamedByKey)
    if (key == k.key) return std::string(name);
  if (k.code == "NumpadEnter") return "enter";
  if (k.code.size() >= 2 && k.code[0] == 'F' && k.code.size() <= 3) {
    const std::string_view n = k.code.substr(1);
    if (n.find_first_not_of("0123456789") == std::string_view::npos) return "f" + std::string(n);
  }
  // Letters follow the layout (Ctrl with the key marked Q is Ctrl+Q); a
  // layout without Latin letters goes by the place.
  if (k.key.size() == 1) {
    const char c = k.key[0];
    if (c >= 'a' && c <= 'z') return std::string(1, c);
    if (c >= 'A' && c <= 'Z') return std::string(1, static_cast<char>(c - 'A' + 'a'));
  }
  const char c = PlaceCharacter(k.code);
  if (c == ' ') return "space";
  if (c != 0) return std::string(1, c);
  return {};
}

// The one character that the key types, if its key is a single one.
std::optional<char32_t> Character(std::string_view key) {
  const auto cps = DecodeUtf8(key);
  if (cps.size() != 1 || cps[0] < 0x20 || cps[0] == 0x7F || cps[0] == 0xFFFD) return std::nullopt;
  return cps[0];
}

}  // namespace

KeyResult FromDom(const DomKey& k) {
  const std::string base = BaseName(k);
  if (k.ctrl && !k.alt && (k.code == "Pause" || k.code == "ScrollLock" || base == "c"))
    return {KeyAction::Break, {}};

  // AltGr comes as Ctrl and Alt together, with the character it makes.
  const auto c = Character(k.key);
  if (c && (k.ctrl == k.alt)) {
    const int b = UnicodeToCp437(*c);
    if (b < 0x20 || b == 0x7F) return {};
    return {KeyAction::Key, {PlaceScan(k.code), static_cast<uint8_t>(b)}};
  }
  if (base.empty()) return {};
  const std::string prefix = k.alt ? "alt+" : k.ctrl ? "ctrl+" : k.shift ? "shift+" : "";
  const auto stroke = script::KeyFromName(prefix + base);
  if (!stroke) return {};
  return {KeyAction::Key, *stroke};
}

bool BrowserKey(const DomKey& k) {
  const std::string_view c = k.code;
  if (k.meta) return true;
  if (c == "Tab" && !k.alt) return true;
  if (!k.ctrl && !k.alt && (c == "F3" || c == "F5" || c == "F6" || c == "F7" || c == "F11"))
    return true;
  // F12 alone is the developer tools; Alt+F12 is the page's fast-forward.
  if (c == "F12" && !k.alt) return true;
  if (k.alt && !k.ctrl && (c == "ArrowLeft" || c == "ArrowRight" || c == "Home" || c == "KeyD"))
    return true;
  if (k.ctrl && !k.alt) {
    // Zoom by place and by character, so that any layout keeps it.
    if (c == "Equal" || c == "Minus" || c == "Digit0" || c == "NumpadAdd" ||
        c == "NumpadSubtract" || c == "Numpad0" || k.key == "+" || k.key == "=" || k.key == "-")
      return true;
    if (c == "PageUp" || c == "PageDown" || c == "F5") return true;
    if (k.shift && (c == "KeyI" || c == "KeyJ" || c == "KeyC" || c == "Delete")) return true;
    // Reload, address bar, find, print, save, open, history, downloads,
    // bookmark, view source, new tab and window.
    const std::string base = BaseName(k);
    for (const char* b : {"r", "l", "f", "g", "p", "s", "o", "h", "j", "d", "u", "t", "w", "n"})
      if (base == b) return true;
  }
  return false;
}

uint8_t ShiftState(uint8_t old, bool shift, bool ctrl, bool alt) {
  uint8_t s = old & 0xF0;  // the toggles
  if (shift) s |= 0x02;
  if (ctrl) s |= 0x04;
  if (alt) s |= 0x08;
  return s;
}

}  // namespace quinta::host::web
