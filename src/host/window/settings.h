// What the window remembers from one start to the next, in a small text
// file of "name = value" lines under the player's configuration folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace quinta::host::window {

// How the picture fills the window: the largest 4:3 picture by nearest
// pixels, whole blocks, or the 4:3 picture smoothed from a whole multiple.
enum class Scaling { Fit, Integer, Sharp };

struct WindowSettings {
  int width = 0, height = 0;  // the window's last size; 0: none yet
  bool fullscreen = false;
  bool mute = false;
  Scaling scaling = Scaling::Sharp;
  bool accelerated = false;  // the renderer
  std::string language;      // "fr", "en", or empty: never chosen
  bool operator==(const WindowSettings&) const = default;
};

// $XDG_CONFIG_HOME/quinta/quinta.conf, else ~/.config/quinta/quinta.conf;
// empty when neither variable names a folder.
std::filesystem::path SettingsPath();

// The settings in a file's text. Lines that are not understood are skipped;
// `warning` then says which, in one line (empty when all were good).
WindowSettings ParseSettings(const std::string& text, std::string* warning);
std::string FormatSettings(const WindowSettings& s);
// "fit", "integer" or "sharp"; false for another name.
bool ScalingNamed(const std::string& name, Scaling& s);
const char* ScalingName(Scaling s);

// A settings file is a few lines; anything larger is not one.
inline constexpr size_t kMaxSettingsBytes = 64 * 1024;

// Reads the file: a missing file gives the defaults and no warning; one that
// is no regular file (a FIFO, a device) or too large gives the defaults and
// a warning naming it.
WindowSettings ReadSettings(const std::filesystem::path& file, std::string* warning);
// Writes by the safe write, so that a crash or a full disk never leaves half
// a file and nothing planted at the name is written through; makes the
// folder. False with `error` set.
bool WriteSettings(const std::filesystem::path& file, const WindowSettings& s, std::string* error);

}  // namespace quinta::host::window
