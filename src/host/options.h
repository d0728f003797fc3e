// The host's options (everything on the command line that starts with --)
// and the program arguments that pass through to the program.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/headless/script.h"
#include "host/host.h"
#include "machine/machine.h"

namespace quinta::host {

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
  double speed = 1.0;
  bool fullscreen = false;
  int scale = 0;  // 0: the host chooses
  bool mute = false;
  std::vector<std::string> programArgs;  // "/VGA", "/S"...
};

// Parses the command line. Returns -1 when the run goes on, else the exit
// status (0 after --help or --version, 64 after a message on standard error).
int ParseOptions(int argc, char** argv, Options& options);

// The machine that the options describe (realClock: time of day from the host).
machine::Config MachineConfig(const Options& options, bool realClock);

// What every host writes when the run is over: the sound log, the screen
// dump, the final shot, and the text screen's rows on standard output.
// False when a file could not be written (a message is on standard error).
bool WriteRunOutputs(const Options& options, const machine::Machine& m);

// Reads and parses --script into `script` (nothing without one). 0, or 64
// after a message on standard error naming the file and the bad line.
int LoadScript(const Options& options, std::vector<headless::Command>& script);

// Runs the program on the machine under the host: binds the platform, runs
// the program and its exit chain, and returns the exit status (a host's stop
// gives its own).
int RunProgramOn(machine::Machine& m, machine::Host& host, ProgramBody program);

// The run's end for every host: its outputs, then the --record script. The
// exit status, or 74 when a file could not be written after a normal end.
int FinishRun(const Options& options, const machine::Machine& m, int status,
              const std::string& recording);

// The headless host: runs the program under the script. Returns the exit status.
int RunHeadless(const Options& options, ProgramBody program);

// The windowed host: runs the program in an SDL window. Returns the exit
// status; 69 when no display can be opened.
int RunWindowed(const Options& options, ProgramBody program);

}  // namespace quinta::host
