// bench_headless [OTHER_QUINTA...]: the solver's committed record played as
// a script by `quinta --headless`, from the start of the process to its end.
// Prints machine time / wall time for this build's quinta, for the same with
// QUINTA_EVERY_POLL=1 (every poll run at the machine's pace), and for each
// OTHER_QUINTA given; each run's sound log, screen dump and final shot must
// be byte for byte this build's, else the status is 1.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "machine/machine.h"
#include "platform/platform.h"
#include "platform/runtime/runtime.h"
#include "presentation/program.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 9;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs argv with `extraEnv` added; returns its status, or -1.
int Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
          bool quiet) {
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
  for (const auto& e : extraEnv) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

uint64_t endUs = 0;
void AtEnd() {
  endUs = quinta::platform::M().Now();
}
void Body() {
  quinta::rt::ExitProc = &AtEnd;
  quinta::presentation::ProgramMain();
}

// The machine time the whole game takes, from a run in this process.
uint64_t MachineTimeUs(const fs::path& script, const fs::path& drive) {
  fs::create_directories(drive);
  std::fflush(stdout);
  const int saved = dup(1);
  if (std::FILE* null = std::freopen("/dev/null", "w", stdout); null == nullptr) return 0;
  std::vector<std::string> args = {"quinta",        "--headless", "--script",
                                   script.string(), "--drive",    drive.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int status = quinta::app::Main(static_cast<int>(args.size()), argv.data(), &Body);
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  return status == 0 ? endUs : 0;
}

struct Figures {
  double bestMs = 0, medianMs = 0;
  std::string outputs;  // sound log, screen dump and final shot of the first run
  bool ok = true;
};

Figures Measure(const std::string& quinta, const std::vector<std::string>& env,
                const fs::path& script, const fs::path& dir) {
  Figures f;
  std::vector<double> ms;
  // The first run writes the outputs and is not timed: the timed ones are
  // the replay alone, a fresh drive each.
  for (int i = -1; i < kRuns; ++i) {
    const fs::path run = dir / ("run" + std::to_string(i + 1));
    fs::remove_all(run);
    fs::create_directories(run / "drive");
    std::vector<std::string> args = {quinta,          "--headless", "--script",
                                     script.string(), "--drive",    (run / "drive").string()};
    if (i < 0) {
      for (const char* o : {"--sound-log", "sound", "--screen-dump", "screen", "--final-shot"}) {
        args.emplace_back(o[0] == '-' ? std::string(o) : (run / o).string());
      }
      args.push_back((run / "final.png").string());
    }
    const auto t0 = std::chrono::steady_clock::now();
    const int status = Spawn(args, env, true);
    const auto t1 = std::chrono::steady_clock::now();
    if (status != 0) f.ok = false;
    if (i < 0) {
      f.outputs = Read(run / "sound") + Read(run / "screen") + Read(run / "final.png");
    } else {
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    fs::remove_all(run);
  }
  std::sort(ms.begin(), ms.end());
  f.bestMs = ms.front();
  f.medianMs = ms[ms.size() / 2];
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path dir =
      fs::temp_directory_path() / ("quinta_bench_headless_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path record = fs::path(QUINTA_SOURCE_DIR) / "docs" / "record-256.game";
  if (Spawn({QUINTA_SOLVE, "--from", record.string(), "--level", "1", "--iterations", "1",
             "--threads", "1", "--quiet", "--output", (dir / "record").string()},
            {}, true) != 0) {
    std::fprintf(stderr, "bench_headless: the solver could not write the record's script\n");
    return 1;
  }
  const fs::path script = dir / "record.script";
  const uint64_t machineUs = MachineTimeUs(script, dir / "inprocess");
  if (machineUs == 0) {
    std::fprintf(stderr, "bench_headless: the record's game did not end normally\n");
    return 1;
  }

  struct Row {
    std::string name, quinta;
    std::vector<std::string> env;
  };
  std::vector<Row> rows = {{"this build", QUINTA_GAME, {}},
                           {"this build, every poll run", QUINTA_GAME, {"QUINTA_EVERY_POLL=1"}}};
  for (int i = 1; i < argc; ++i) rows.push_back({argv[i], argv[i], {}});

  std::printf(
      "The solver's record (docs/record-256.game) played headless: %.1f s of machine time\n",
      static_cast<double>(machineUs) / 1e6);
  std::printf("%-40s %10s %10s %12s  %s\n", "quinta", "best ms", "median ms", "ratio (best)",
              "outputs");
  bool ok = true;
  std::string reference;
  for (const Row& row : rows) {
    const Figures f = Measure(row.quinta, row.env, script, dir);
    if (reference.empty()) reference = f.outputs;
    const bool same = f.ok && f.outputs == reference;
    ok = ok && same;
    std::printf("%-40s %10.2f %10.2f %11.0fx  %s\n", row.name.c_str(), f.bestMs, f.medianMs,
                static_cast<double>(machineUs) / 1000.0 / f.bestMs,
                !f.ok  ? "FAILED"
                : same ? "same"
                       : "DIFFERENT");
  }
  fs::remove_all(dir);
  return ok ? 0 : 1;
}
