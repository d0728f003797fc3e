// The life of a run, the same under every host: the script is read before
// the machine starts, the program runs on the machine with the host at its
// looks, and the run's outputs are written at its end.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/options.h"
#include "host/script/script.h"

namespace quinta::machine {
class Machine;
class Host;
}  // namespace quinta::machine

namespace quinta::host {

// The program as a host sees it: runs on the machine to its end and returns
// its exit status. Hosts never see the program or the platform behind it.
using Program = std::function<int(machine::Machine&)>;

// An output file or folder that cannot be written.
inline constexpr int kCannotWrite = 73;

// Reads and parses --script into `script` (nothing without one). 0, or 64
// after a message on standard error naming the file and the bad line.
int LoadScript(const Options& options, std::vector<script::Command>& script);

// Before the run starts, so that no run is played for nothing: every output
// file can be written by the safe write, and the shots folder, when the
// script takes shots, is made and takes files. 0, or 73 after one line on
// standard error naming what cannot be written.
int CheckOutputs(const Options& options, const std::vector<script::Command>& script);

// Runs the program with `host` at the machine's looks. A host's stop ends
// it at once with the stop's status.
int RunOn(machine::Machine& m, machine::Host& host, const Program& program);

// What every host writes when the run is over: the sound log, the screen
// dump, the final shot, and the text screen's rows on standard output.
// False when a file could not be written (a message is on standard error).
bool WriteRunOutputs(const Options& options, const machine::Machine& m);

// The run's end for every host: its outputs, then the --record script. The
// exit status, or 73 when a file could not be written after a normal end.
int FinishRun(const Options& options, const machine::Machine& m, int status,
              const std::string& recording);

}  // namespace quinta::host
