// The command line of quinta-solve, read by hand so that every refusal says
// what the option takes in plain words and numbers.
#pragma once

#include <string>

#include "solver/record.h"
#include "solver/run.h"

namespace quinta::solver {

struct CommandLine {
  enum class Action { Search, Verify, Link, Help, Version };
  Action action = Action::Search;
  RunOptions run;
  std::string output = "best", from, verify, name = "SEARCH";
  Language language = Language::French;
  std::string base;  // the page's address, for --link
};

// False, with one line of why, for a command line to refuse.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string& error);

std::string HelpText(int defaultThreads);

}  // namespace quinta::solver
