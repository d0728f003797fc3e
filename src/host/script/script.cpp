/*
 * Turns script text into a flat list of commands, and key names or characters into the scan code
 * and character pairs of the PC BIOS. ParseScript cuts the text into lines, and ParseLine picks
 * the parser for the first word; `type` and `key` may give many commands, the others one. Each
 * command carries its line number for messages and the text to record. The first bad line ends the
 * parsing, and no commands are returned.
 */
#include "host/script/script.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "host/cp437.h"

namespace quinta::host::script {

namespace {

// The keys of the main block of a US keyboard: unshifted, shifted, scan code.
struct MainKey {
  char plain, shifted;
  uint8_t scan;
};
// The digit row's scan codes, 0x02 to 0x0D, run without a gap; the Alt codes in WithModifiers are
// computed from that. The table covers every printable ASCII character, so KeyForCharacter finds a
// key for each of them.
constexpr MainKey kMainKeys[] = {
    {'`', '~', 0x29},  {'1', '!', 0x02},  {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05},
    {'5', '%', 0x06},  {'6', '^', 0x07},  {'7', '&', 0x08}, {'8', '*', 0x09}, {'9', '(', 0x0A},
    {'0', ')', 0x0B},  {'-', '_', 0x0C},  {'=', '+', 0x0D}, {'q', 'Q', 0x10}, {'w', 'W', 0x11},
    {'e', 'E', 0x12},  {'r', 'R', 0x13},  {'t', 'T', 0x14}, {'y', 'Y', 0x15}, {'u', 'U', 0x16},
    {'i', 'I', 0x17},  {'o', 'O', 0x18},  {'p', 'P', 0x19}, {'[', '{', 0x1A}, {']', '}', 0x1B},
    {'a', 'A', 0x1E},  {'s', 'S', 0x1F},  {'d', 'D', 0x20}, {'f', 'F', 0x21}, {'g', 'G', 0x22},
    {'h', 'H', 0x23},  {'j', 'J', 0x24},  {'k', 'K', 0x25}, {'l', 'L', 0x26}, {';', ':', 0x27},
    {'\'', '"', 0x28}, {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F},  {'b', 'B', 0x30},  {'n', 'N', 0x31}, {'m', 'M', 0x32}, {',', '<', 0x33},
    {'.', '>', 0x34},  {'/', '?', 0x35},  {' ', ' ', 0x39},
};

// Stands for a combination that gives no keystroke; KeyFromName answers it with nothing.
constexpr uint16_t kNone = 0xFFFF;

// An hour of machine time: more than any pause a script times on purpose.
constexpr long kMaxWaitMs = 3'600'000;

// Named keys as (scan << 8) | character, plain, with Shift, Ctrl, Alt.
struct NamedKey {
  std::string_view name;
  uint16_t plain, shift, ctrl, alt;
};
// The names must be in lower case, as KeyFromName lowers what it looks up. F1 to F10 are computed
// there instead, since their codes run in sequence.
constexpr NamedKey kNamedKeys[] = {
    {"enter", 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00}, {"esc", 0x011B, 0x011B, 0x011B, 0x0100},
    {"space", 0x3920, 0x3920, 0x3920, 0x3920}, {"backspace", 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {"tab", 0x0F09, 0x0F00, 0x9400, 0xA500},   {"up", 0x4800, 0x4800, 0x8D00, 0x9800},
    {"down", 0x5000, 0x5000, 0x9100, 0xA000},  {"left", 0x4B00, 0x4B00, 0x7300, 0x9B00},
    {"right", 0x4D00, 0x4D00, 0x7400, 0x9D00}, {"home", 0x4700, 0x4700, 0x7700, 0x9700},
    {"end", 0x4F00, 0x4F00, 0x7500, 0x9F00},   {"pgup", 0x4900, 0x4900, 0x8400, 0x9900},
    {"pgdn", 0x5100, 0x5100, 0x7600, 0xA100},  {"ins", 0x5200, 0x5200, 0x9200, 0xA200},
    {"del", 0x5300, 0x5300, 0x9300, 0xA300},   {"f11", 0x8500, 0x8700, 0x8900, 0x8B00},
    {"f12", 0x8600, 0x8800, 0x8A00, 0x8C00},
};

// The high byte is the scan code: 0x1C0A gives scan 0x1C and character 0x0A.
Keystroke FromWord(uint16_t w) {
  return {static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w & 0xFF)};
}

// Only `s` is lowered, so `prefix` must be given in lower case. The cast matters for bytes above
// 0x7F, which may be negative as char and are not valid for tolower.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

const MainKey* FindMainKey(char c, bool& shifted) {
  for (const auto& k : kMainKeys) {
    if (k.plain == c || k.shifted == c) {
      // Tells whether the character itself needs Shift: true for '!', found on the key of '1'. The
      // space bar has the same character twice and counts as unshifted.
      shifted = k.shifted == c && k.plain != c;
      return &k;
    }
  }
  return nullptr;
}

// The keystroke of a main-block key under the given modifiers. Alt is tested before Ctrl, and
// under either of them Shift makes no difference.
std::optional<Keystroke> WithModifiers(char c, bool shift, bool ctrl, bool alt) {
  bool shifted = false;
  const MainKey* k = FindMainKey(c, shifted);
  if (k == nullptr) return std::nullopt;
  if (alt) {
    if (k->scan >= 0x02 && k->scan <= 0x0D) {  // digit row: its own Alt codes
      // Alt+1 (scan 0x02) gives 0x78 and Alt+= (scan 0x0D) gives 0x83, both with character 0.
      return Keystroke{static_cast<uint8_t>(k->scan - 0x02 + 0x78), 0};
    }
    if (k->scan == 0x39) return Keystroke{0x39, ' '};
    return Keystroke{k->scan, 0};
  }
  if (ctrl) {
    if (std::isalpha(static_cast<unsigned char>(k->plain))) {
      // The low five bits of the letter make the control character: 'c' is 0x63, so Ctrl+C gives
      // 0x03. The key's plain letter is used, so ctrl+C and ctrl+c are the same.
      return Keystroke{k->scan, static_cast<uint8_t>(k->plain & 0x1F)};
    }
    // Chosen by the key, not by the character asked for: ctrl+_ is the same as ctrl+-, and ctrl+@
    // the same as ctrl+2.
    switch (k->plain) {
      case '[':
        return Keystroke{0x1A, 0x1B};
      case ']':
        return Keystroke{0x1B, 0x1D};
      case '\\':
        return Keystroke{0x2B, 0x1C};
      case '-':
        return Keystroke{0x0C, 0x1F};
      case '2':
        return Keystroke{0x03, 0x00};
      case '6':
        return Keystroke{0x07, 0x1E};
      case ' ':
        return Keystroke{0x39, ' '};
      default:
        return std::nullopt;  // the BIOS stores nothing for these
    }
  }
  // An upper-case letter brings its own Shift: "A", "shift+a" and "shift+A" all give 'A'.
  const bool upper = shift || shifted;
  return Keystroke{k->scan, static_cast<uint8_t>(upper ? k->shifted : k->plain)};
}

// A whole number from 0 to 1,000,000,000, with nothing before or after it: "12x", "+5" and an
// empty string are refused. The upper bound fits a long of 32 bits too.
std::optional<long> Number(std::string_view s) {
  long v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < 0 || v > 1'000'000'000) {
    return std::nullopt;
  }
  return v;
}

std::optional<uint8_t> Buttons(std::string_view s) {
  const std::string b = Lower(s);
  if (b == "left") return kLeftButton;
  if (b == "right") return kRightButton;
  if (b == "both") return kLeftButton | kRightButton;
  return std::nullopt;
}

// Names of pictures and dumps stay inside the shots folder.
bool SafeFileName(std::string_view s) {
  // Refusing a leading dot rules out "." and ".."; the character test below rules out path
  // separators.
  if (s.empty() || s.front() == '.') return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
  });
}

// Adds `ext`, which must be in lower case, unless the name ends in it in any case: "menu" becomes
// "menu.png", "Menu.PNG" stays, and "menu.txt" becomes "menu.txt.png".
std::string WithExtension(std::string_view name, std::string_view ext) {
  std::string n(name);
  if (n.size() < ext.size() || Lower(n.substr(n.size() - ext.size())) != ext) n += ext;
  return n;
}

// Splits at spaces and tabs. No word is empty, so callers may use front() freely. The words are
// views into `s` and must not outlive its text.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

}  // namespace

// Prefixes are taken off first, in any order and any case, then the rest is looked up as a single
// character, a table name or F1 to F10. The length tests leave at least one character behind, so
// "alt++" is Alt with the plus key.
std::optional<Keystroke> KeyFromName(std::string_view name) {
  bool shift = false, ctrl = false, alt = false;
  for (;;) {
    // A lone "+" after a prefix is the key itself ("ctrl++" is not a key).
    if (name.size() > 5 && StartsWithNoCase(name, "ctrl+")) {
      ctrl = true, name.remove_prefix(5);
    } else if (name.size() > 4 && StartsWithNoCase(name, "alt+")) {
      alt = true, name.remove_prefix(4);
    } else if (name.size() > 6 && StartsWithNoCase(name, "shift+")) {
      shift = true, name.remove_prefix(6);
    } else {
      break;
    }
  }
  if (ctrl && alt) return std::nullopt;
  if (name.size() == 1) {
    const char c = name[0];
    // A space cannot be written as itself here, only by the name "space". Bytes outside ASCII fail
    // this test whether char is signed or not.
    if (c <= ' ' || c > '~') return std::nullopt;
    return WithModifiers(c, shift, ctrl, alt);
  }
  const std::string n = Lower(name);
  auto pick = [&](const NamedKey& k) -> std::optional<Keystroke> {
    // Ctrl with Alt is already refused, so only Shift can be outranked: "ctrl+shift+home" is the
    // same as "ctrl+home".
    const uint16_t w = alt ? k.alt : ctrl ? k.ctrl : shift ? k.shift : k.plain;
    if (w == kNone) return std::nullopt;
    return FromWord(w);
  };
  for (const auto& k : kNamedKeys) {
    if (k.name == n) return pick(k);
  }
  if (n.size() >= 2 && n[0] == 'f') {
    const auto f = Number(std::string_view(n).substr(1));
    if (f && *f >= 1 && *f <= 10) {
      // Each of the four rows of codes goes up by one a key. For f5, i is 4: scan 0x3F plain, 0x58
      // with Shift, 0x62 with Ctrl and 0x6C with Alt, each with character 0.
      const auto i = static_cast<uint16_t>(*f - 1);
      return pick({n, static_cast<uint16_t>((0x3B + i) << 8),
                   static_cast<uint16_t>((0x54 + i) << 8), static_cast<uint16_t>((0x5E + i) << 8),
                   static_cast<uint16_t>((0x68 + i) << 8)});
    }
  }
  return std::nullopt;
}

// Printable ASCII goes through the key table and gets a real scan code. Other characters get scan
// code 0 with their code page 437 byte, as the BIOS reports a character entered with Alt and the
// keypad.
std::optional<Keystroke> KeyForCharacter(char32_t c) {
  if (c >= ' ' && c <= '~') return WithModifiers(static_cast<char>(c), false, false, false);
  const int b = UnicodeToCp437(c);
  if (b <= 0) return std::nullopt;
  return Keystroke{0, static_cast<uint8_t>(b)};
}

namespace {

// Each step below returns an empty string, or what is wrong with the line.
using Problem = std::string;

// `type`: the text runs to the end of the line, comment signs and spaces
// included; a step a keystroke.
Problem ParseType(std::string_view line, std::string_view word, const Command& c,
                  std::vector<Command>& out) {
  // The word is the first on the line, so the first match is the command itself. Just one
  // separator after it is skipped; with two spaces after `type`, the second is typed.
  const size_t at = line.find(word) + word.size();
  const std::string_view rest = at < line.size() ? line.substr(at + 1) : std::string_view{};
  if (rest.empty()) return "type needs the text to type";
  bool first = true;
  for (char32_t ch : DecodeUtf8(rest)) {
    const auto k = KeyForCharacter(ch);
    if (!k) return "type: a character that no key gives";
    Command step = c;
    step.op = Op::Key;
    step.scan = k->scan;
    step.ch = k->ch;
    // Only the first keystroke carries the record, and the engine skips empty ones, so the text is
    // recorded as one line, not once a character.
    if (first) step.record = "type " + std::string(rest);
    first = false;
    out.push_back(step);
  }
  return {};
}

// A word that starts with '#' begins a comment; for `key` a lone '#' as the
// last word is the key.
void CutComment(const std::string& cmd, std::vector<std::string_view>& words) {
  // The first word is left out, as ParseLine has already dealt with a line that starts with '#'.
  // "key a #" names two keys, while "key a # b" is cut to "key a".
  for (size_t i = 1; i < words.size(); ++i) {
    const bool hashKey = cmd == "key" && words[i] == "#" && i + 1 == words.size();
    if (words[i].front() == '#' && !hashKey) {
      words.resize(i);
      return;
    }
  }
}

// `key`: a step a key named.
Problem ParseKeys(const std::vector<std::string_view>& words, const Command& c,
                  std::vector<Command>& out) {
  if (words.size() < 2) return "key needs at least one key";
  for (size_t i = 1; i < words.size(); ++i) {
    const auto k = KeyFromName(words[i]);
    if (!k)
      return "no such key: " + std::string(words[i].substr(0, 40)) +
             " (keys: a character, or enter esc space backspace tab up down left right home "
             "end pgup pgdn ins del f1..f12, each with ctrl+ alt+ shift+ if wanted)";
    Command step = c;
    step.op = Op::Key;
    step.scan = k->scan;
    step.ch = k->ch;
    // Each key gets a record of its own: "key a b" is recorded as the two lines "key a" and "key
    // b".
    step.record = "key " + std::string(words[i]);
    out.push_back(step);
  }
  return {};
}

// The button word of `click` and `press`, when there is one.
Problem ParseButton(const std::string& cmd, const std::vector<std::string_view>& words, size_t at,
                    Command& c) {
  // The left button holds when no word stands at `at`. `move` also comes through here, but with no
  // third argument allowed it always keeps this default.
  c.buttons = kLeftButton;
  if (words.size() <= at) return {};
  const auto b = Buttons(words[at]);
  if (!b) return cmd + ": the button is left, right or both";
  c.buttons = *b;
  return {};
}

// Every other command: one step.
Problem ParseStep(const std::string& cmd, const std::vector<std::string_view>& words, Command& c) {
  // ParseLine passes at least the command word, so this cannot wrap below zero.
  const size_t args = words.size() - 1;
  if (cmd == "break" || cmd == "release" || cmd == "quit") {
    if (args != 0) return cmd + " takes no arguments";
    c.op = cmd == "break" ? Op::Break : cmd == "release" ? Op::Release : Op::Quit;
    return {};
  }
  if (cmd == "move" || cmd == "click") {
    const bool click = cmd == "click";
    if (args < 2 || args > (click ? 3u : 2u))
      return cmd + (click ? " needs X Y and a button at most" : " needs X Y");
    const auto x = Number(words[1]), y = Number(words[2]);
    // Number has already refused signs and fractions; the upper limit is the largest signed 16-bit
    // value.
    if (!x || !y || *x > 32767 || *y > 32767) return cmd + ": X and Y are whole numbers 0 to 32767";
    c.op = click ? Op::Click : Op::Move;
    c.x = static_cast<int>(*x);
    c.y = static_cast<int>(*y);
    return ParseButton(cmd, words, 3, c);
  }
  if (cmd == "press") {
    if (args > 1) return "press takes one button at most";
    c.op = Op::Press;
    return ParseButton(cmd, words, 1, c);
  }
  if (cmd == "wait") {
    if (args != 1) return "wait needs a time in milliseconds";
    const auto ms = Number(words[1]);
    if (!ms || *ms > kMaxWaitMs)
      return "wait: the time is a whole number of milliseconds, 0 to 3600000";
    c.op = Op::Wait;
    c.ms = *ms;
    return {};
  }
  if (cmd == "shot" || cmd == "text") {
    if (args != 1) return cmd + " needs a name";
    if (!SafeFileName(words[1]))
      return cmd + ": a name is letters, digits, '.', '_' and '-', not starting with '.'";
    c.op = cmd == "shot" ? Op::Shot : Op::Text;
    // The extension follows the command, so "shot a" and "text a" write two different files.
    c.file = WithExtension(words[1], cmd == "shot" ? ".png" : ".txt");
    return {};
  }
  return "unknown command: " + std::string(words[0]);
}

// The line as --record writes it: its words, one space apart.
std::string RecordOf(const std::vector<std::string_view>& words) {
  // Comments are cut off before this, so "wait   50  # pause" is recorded as "wait 50".
  std::string rec;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i) rec += ' ';
    rec += words[i];
  }
  return rec;
}

// One line's steps onto `out`.
Problem ParseLine(std::string_view line, int lineNo, std::vector<Command>& out) {
  std::vector<std::string_view> words = Words(line);
  if (words.empty() || words[0].front() == '#') return {};
  const std::string cmd = Lower(words[0]);
  Command c;
  c.line = lineNo;
  // Before CutComment, because a '#' in the text of `type` is there to be typed.
  if (cmd == "type") return ParseType(line, words[0], c, out);
  CutComment(cmd, words);
  if (cmd == "key") return ParseKeys(words, c, out);
  if (Problem p = ParseStep(cmd, words, c); !p.empty()) return p;
  c.record = RecordOf(words);
  out.push_back(c);
  return {};
}

}  // namespace

// Blank and comment lines count too, so the numbers in messages match an editor's. A bad line may
// leave some of its steps in `out`, which is harmless because the whole list is then dropped.
std::optional<std::vector<Command>> ParseScript(std::string_view text, ScriptError& error) {
  std::vector<Command> out;
  int lineNo = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // The last line needs no newline; `pos` then goes past the end and the loop stops.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    // Without this, a file with CRLF line ends would carry the carriage return into the last word
    // or the typed text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (Problem p = ParseLine(line, lineNo, out); !p.empty()) {
      error = {lineNo, std::move(p)};
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace quinta::host::script
