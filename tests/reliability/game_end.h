// One game's end in a process of its own, for the tests of games that save
// their scores beside each other.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/highscores.h"
#include "machine/machine.h"
#include "platform/platform.h"
#include "platform/runtime/runtime.h"

namespace quinta::testing {

// The table read, then, once `go` opens (or is closed), the score ranked,
// named and saved; the process ends with 0 when the save went through. Test
// builds wait changeDelayUs before every change to the disk.
[[noreturn]] inline void GameEnd(const std::filesystem::path& drive, int go, int16_t score,
                                 const std::string& name, const char* changeDelayUs) {
  ::setenv("QUINTA_CHANGE_DELAY_US", changeDelayUs, 1);
  machine::Config config;
  config.drive = drive;
  machine::Machine m(config);
  const platform::ScopedBinding bound(m);
  rt::ResetRuntime();
  game::LoadHighScores();
  char c = 0;
  while (::read(go, &c, 1) < 0) {
  }
  const int16_t p = game::RankScore(score);
  game::highScores[p].SetPlayerName(name);
  ::_exit(game::SaveHighScores(p) ? 0 : 1);
}

}  // namespace quinta::testing
