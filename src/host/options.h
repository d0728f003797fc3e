// The host's options (everything on the command line that starts with --)
// and the program arguments that pass through to the program.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"

namespace quinta::host {

// A headless run that is not told otherwise ends after an hour of machine
// time, whatever its script waits.
inline constexpr long kHeadlessTimeLimitMs = 3'600'000;

struct Options {
  bool headless = false;
  std::optional<std::filesystem::path> script;
  std::filesystem::path shots = ".";
  std::optional<std::filesystem::path> soundLog;
  std::optional<std::filesystem::path> screenDump;
  std::optional<std::filesystem::path> finalShot;
  std::optional<std::filesystem::path> record;
  machine::Adapter adapter = machine::Adapter::Vga;
  bool mouse = true;
  std::filesystem::path drive = ".";
  bool driveGiven = false;
  // Read-only folders where the pictures are found when the drive lacks them.
  std::vector<std::filesystem::path> dataFolders;
  std::string cwd = "\\";
  long idleLimitMs = 10000;
  long inputGapMs = 100;
  // Machine time after which the run ends with 124; none when not set.
  std::optional<long> timeLimitMs;
  double speed = 1.0;
  bool practice = false;
  std::optional<machine::Replay> replay;  // --replay: a game to watch
  bool steadyHint = false;  // the hint's whole count of games, even where the clock is real
  bool fullscreen = false;
  int scale = 0;  // 0: the host chooses
  bool mute = false;
  // Empty when not given: the remembered choice, else software and fit.
  std::string renderer;                  // "software" or "accelerated"
  std::string scaling;                   // "fit", "integer" or "sharp"
  std::string language;                  // "fr", "en", or empty: the program's choice
  std::vector<std::string> programArgs;  // "/VGA", "/S"...
};

// Parses the command line. Returns -1 when the run goes on, else the exit
// status (0 after --help or --version, 64 after a message on standard error).
// --version names the game's own version too when one is given.
// pictures: files of the program that the data folders stand in for; one
// line on standard error when none of them is found anywhere.
int ParseOptions(int argc, char** argv, Options& options, std::string_view gameVersion = {},
                 const std::vector<std::string>& pictures = {});

// The machine that the options describe. live: a player at it in real time,
// neither a script nor a recording; the machine then takes the time of day
// and a wall clock from the host.
machine::Config MachineConfig(const Options& options, bool live);

}  // namespace quinta::host
