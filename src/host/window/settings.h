// What the window remembers from one start to the next, in a small text
// file of "name = value" lines under the player's configuration folder.
#pragma once

#include <filesystem>
#include <string>

namespace quinta::host::window {

struct WindowSettings {
  int width = 0, height = 0;  // the window's last size; 0: none yet
  bool fullscreen = false;
  bool mute = false;
  bool integerScaling = false;
  bool accelerated = false;  // the renderer
  bool operator==(const WindowSettings&) const = default;
};

// $XDG_CONFIG_HOME/quinta/quinta.conf, else ~/.config/quinta/quinta.conf;
// empty when neither variable names a folder.
std::filesystem::path SettingsPath();

// The settings in a file's text. Lines that are not understood are skipped;
// `warning` then says which, in one line (empty when all were good).
WindowSettings ParseSettings(const std::string& text, std::string* warning);
std::string FormatSettings(const WindowSettings& s);

// Reads the file: a missing file gives the defaults and no warning.
WindowSettings ReadSettings(const std::filesystem::path& file, std::string* warning);
// Writes through a temporary file beside it, so that a crash or a full disk
// never leaves half a file; makes the folder. False with `error` set.
bool WriteSettings(const std::filesystem::path& file, const WindowSettings& s, std::string* error);

}  // namespace quinta::host::window
