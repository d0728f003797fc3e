/*
 * Turns the window's settings into "name = value" text and back, and finds, reads and writes the
 * file that holds them. ReadSettings passes the file's text to ParseSettings, which hands each
 * line's name and value to Apply; WriteSettings saves what FormatSettings builds. A refused line
 * costs only itself, and whatever no line sets keeps its WindowSettings default. Apply and
 * FormatSettings must agree on names and spellings, so a new setting goes into both.
 */
#include "host/window/settings.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "util/safe_file.h"

namespace quinta::host::window {

namespace {

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

bool Flag(const std::string& v, bool& out) {
  if (v == "yes") {
    out = true;
  } else if (v == "no") {
    out = false;
  } else {
    return false;
  }
  return true;
}

// "W x H" with both in a range a window can have.
bool ParseSize(const std::string& v, int& w, int& h) {
  int a = 0, b = 0;
  char x = 0, extra = 0;
  // The last %c catches trailing text: "640x480" converts three fields and passes, "640x480p"
  // converts four and "640x" two, so both are refused.
  if (std::sscanf(v.c_str(), "%d %c %d %c", &a, &x, &b, &extra) != 3 || x != 'x') return false;
  if (a < 320 || b < 240 || a > 16384 || b > 16384) return false;
  w = a;
  h = b;
  return true;
}

bool Apply(const std::string& name, const std::string& v, WindowSettings& s) {
  if (name == "size") return ParseSize(v, s.width, s.height);
  if (name == "fullscreen") return Flag(v, s.fullscreen);
  if (name == "mute") return Flag(v, s.mute);
  if (name == "scaling") return ScalingNamed(v, s.scaling);
  if (name == "language") {
    if (v != "fr" && v != "en") return false;
    s.language = v;
    return true;
  }
  if (name == "renderer") {
    if (v != "software" && v != "accelerated") return false;
    s.accelerated = v == "accelerated";
    return true;
  }
  return false;
}

}  // namespace

std::filesystem::path SettingsPath() {
  // A relative XDG_CONFIG_HOME counts as unset, and HOME is tried next.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "quinta" / "quinta.conf";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0')
    return std::filesystem::path(home) / ".config" / "quinta" / "quinta.conf";
  return {};
}

WindowSettings ParseSettings(const std::string& text, std::string* warning) {
  WindowSettings s;
  std::istringstream in(text);
  std::string line;
  int number = 0, bad = 0, firstBad = 0;
  while (std::getline(in, line)) {
    ++number;
    // Trimming also drops the "\r" of a file with CRLF line ends.
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    const size_t eq = line.find('=');
    // Apply works on a copy, so s changes only by lines accepted whole; of two good lines with one
    // name, the later wins.
    WindowSettings next = s;
    if (eq != std::string::npos &&
        Apply(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), next)) {
      s = next;
      continue;
    }
    if (bad++ == 0) firstBad = number;
  }
  if (warning != nullptr) {
    warning->clear();
    if (bad > 0) {
      *warning = "line " + std::to_string(firstBad) + " is not a setting";
      if (bad > 1) *warning += " (and " + std::to_string(bad - 1) + " more)";
      *warning += ", ignored";
    }
  }
  return s;
}

bool ScalingNamed(const std::string& name, Scaling& s) {
  // Compares against ScalingName, so each spelling stands in one place; a new Scaling needs an
  // entry in this list and a case there, or it is written as "sharp".
  for (const Scaling k : {Scaling::Fit, Scaling::Integer, Scaling::Sharp})
    if (name == ScalingName(k)) {
      s = k;
      return true;
    }
  return false;
}

const char* ScalingName(Scaling s) {
  switch (s) {
    case Scaling::Fit:
      return "fit";
    case Scaling::Integer:
      return "integer";
    default:
      return "sharp";
  }
}

std::string FormatSettings(const WindowSettings& s) {
  std::string out = "# The window's settings, written by quinta when they change.\n";
  // An unset size is left out, since ParseSize would refuse "0x0" at the next start and cause a
  // warning.
  if (s.width > 0 && s.height > 0)
    out += "size = " + std::to_string(s.width) + "x" + std::to_string(s.height) + "\n";
  out += std::string("fullscreen = ") + (s.fullscreen ? "yes" : "no") + "\n";
  out += std::string("mute = ") + (s.mute ? "yes" : "no") + "\n";
  out += std::string("scaling = ") + ScalingName(s.scaling) + "\n";
  out += std::string("renderer = ") + (s.accelerated ? "accelerated" : "software") + "\n";
  if (!s.language.empty()) out += "language = " + s.language + "\n";
  return out;
}

WindowSettings ReadSettings(const std::filesystem::path& file, std::string* warning) {
  if (warning != nullptr) warning->clear();
  // A link is followed (settings kept elsewhere), but only to a regular file.
  const util::ReadResult r = util::ReadFileSafely(file, kMaxSettingsBytes, util::Links::Follow);
  if (r.status == util::ReadStatus::Missing) return {};
  if (!r.ok()) {
    // The reason alone: the caller names the file.
    if (warning != nullptr)
      *warning = r.error.substr(r.error.rfind(": ") + 2) + "; the defaults hold";
    return {};
  }
  return ParseSettings(r.bytes, warning);
}

bool WriteSettings(const std::filesystem::path& file, const WindowSettings& s, std::string* error) {
  std::error_code ec;
  // ec only keeps this call from throwing; the result and error come from the write alone.
  std::filesystem::create_directories(file.parent_path(), ec);
  return util::WriteFileSafely(file, FormatSettings(s), error);
}

}  // namespace quinta::host::window
