// The script language that every host reads: one command a line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quinta::host::script {

enum class Op : uint8_t { Key, Break, Move, Click, Press, Release, Wait, Shot, Text, Quit };

inline constexpr uint8_t kLeftButton = 1, kRightButton = 2;

// One step of a script. `key` and `type` become one Key step a keystroke.
struct Command {
  Op op = Op::Quit;
  int line = 0;
  uint8_t scan = 0, ch = 0;  // Key
  int x = 0, y = 0;          // Move, Click
  uint8_t buttons = 0;       // Click, Press
  long ms = 0;               // Wait
  std::string file;          // Shot, Text: the file name in the shots folder
  std::string record;        // the script line that this step starts, for --record
};

struct Keystroke {
  uint8_t scan = 0;
  uint8_t ch = 0;
};

// A key of `key`: a printable character other than the space or a name,
// with any of the prefixes ctrl+, alt+, shift+. Nothing when the BIOS
// stores no such key.
std::optional<Keystroke> KeyFromName(std::string_view name);
// A character of `type` (Unicode): the key that gives it; characters of
// code page 437 beyond ASCII come as typed on the numeric pad (scan 0).
std::optional<Keystroke> KeyForCharacter(char32_t c);

struct ScriptError {
  int line = 0;
  std::string message;
};

// Parses a whole script. On a bad line, returns nothing and fills `error`.
std::optional<std::vector<Command>> ParseScript(std::string_view text, ScriptError& error);

}  // namespace quinta::host::script
