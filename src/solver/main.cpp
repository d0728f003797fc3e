// quinta-solve: searches for the best game of QUINTA and writes it as a game
// record, a script that plays it through the program, and a picture.
#include <CLI/CLI.hpp>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "solver/picture.h"
#include "solver/record.h"
#include "solver/run.h"

namespace {

std::atomic<bool> interrupted{false};

extern "C" void OnInterrupt(int) {
  interrupted.store(true);
  std::signal(SIGINT, SIG_DFL);  // a second Ctrl+C ends at once
}

int Bad(const std::string& message) {
  std::fprintf(stderr, "quinta-solve: %s\n", message.c_str());
  return 64;
}

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  text = s.str();
  return !in.bad();
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

// 0 and the game, or the exit status after saying why.
int LoadRecord(const std::string& path, engine::Game& game) {
  std::string text;
  if (!ReadFile(path, text)) {
    std::fprintf(stderr, "quinta-solve: cannot read %s\n", path.c_str());
    return 66;
  }
  const solver::ReadResult r = solver::ReadRecord(text);
  if (r.error) {
    std::fprintf(stderr, "quinta-solve: %s:%d: %s\n", path.c_str(), r.error->line,
                 r.error->reason.c_str());
    return 65;
  }
  game = r.game;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Searches for the best game of QUINTA with Nested Rollout Policy Adaptation\n"
      "and writes it three ways: a game record, a script for quinta --headless that\n"
      "plays it through the program, and a picture of the final board.",
      "quinta-solve"};
  app.set_version_flag("--version", std::string("quinta-solve ") + "1.0.0");
  app.footer(
      "Without --time every thread makes one search of the level; the same seed and\n"
      "thread count then give the same game. Ctrl+C stops the search and keeps the best\n"
      "game found. Exit status: 0; 64 a wrong option; 65 a record that breaks a rule;\n"
      "66 a record that cannot be read; 73 an output that cannot be written.");
  solver::RunOptions o;
  o.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::string output = "best", from, verify, name = "SEARCH";
  double seconds = 0;
  bool quiet = false;
  app.add_option("-l,--level", o.level, "nesting level of the search (default 3)")
      ->check(CLI::Range(1, 6));
  app.add_option("-n,--iterations", o.iterations, "iterations of every level (default 100)")
      ->check(CLI::Range(1, 100000));
  app.add_option("-j,--threads", o.threads, "threads (default: every core)")
      ->check(CLI::Range(1, 1024));
  app.add_option("-s,--seed", o.seed, "seed of the random choices (default 1)");
  app.add_option("-t,--time", seconds, "stop after SECONDS, searching again until then")
      ->type_name("SECONDS")
      ->check(CLI::PositiveNumber);
  app.add_option("--from", from, "go on from the game of a record")
      ->type_name("RECORD")
      ->check(CLI::ExistingFile);
  app.add_option("--random", o.randomPlayouts, "no search: the best of COUNT uniform random games")
      ->type_name("COUNT")
      ->check(CLI::Range(1L, 1000000000L));
  app.add_flag("--rules-random", o.rulesRandom,
               "with --random: every move of the rules alike, a spare token on any free cell");
  app.add_option("--verify", verify, "check a record against the rules and print its score")
      ->type_name("RECORD");
  app.add_option("-o,--output", output, "write OUT.game, OUT.script and OUT.png (default best)")
      ->type_name("OUT");
  app.add_option("--name", name, "the name the script enters for the high scores")
      ->check(CLI::Validator(
          [](std::string& s) -> std::string {
            if (s.empty() || s.size() > 15) return "wants 1 to 15 characters";
            for (char c : s) {
              if (c < 32 || c > 126) return "wants printable ASCII";
              // Typed into the question for another game, O or N would answer it.
              if (c == 'O' || c == 'o' || c == 'N' || c == 'n')
                return "wants a name without O or N";
            }
            return {};
          },
          "NAME"));
  app.add_flag("-q,--quiet", quiet, "no progress line");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::Success& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::string what = e.what();
    if (const auto nl = what.find('\n'); nl != std::string::npos) what.resize(nl);
    return Bad(what);
  }

  if (!verify.empty()) {
    engine::Game game;
    if (const int status = LoadRecord(verify, game); status != 0) return status;
    engine::Position p = engine::Position::Start();
    for (engine::Move m : game.moves) p.Play(m);
    engine::MoveList left;
    p.Moves(left);
    std::printf("%s: a game of score %d, %zu moves%s\n", verify.c_str(), game.score,
                game.moves.size(), left.size == 0 ? ", to its end" : ", with lines still to make");
    return 0;
  }

  engine::Game start;
  if (!from.empty()) {
    if (const int status = LoadRecord(from, start); status != 0) return status;
    o.start = &start;
  }
  if (seconds > 0) o.seconds = seconds;
  o.progress = !quiet;
  std::signal(SIGINT, OnInterrupt);
  const solver::RunResult r = solver::Solve(o, interrupted);
  std::signal(SIGINT, SIG_DFL);

  const bool ok = WriteFile(output + ".game", solver::WriteRecord(r.best)) &&
                  WriteFile(output + ".script", solver::WriteScript(r.best, name)) &&
                  solver::WriteBoardPicture(r.best, output + ".png");
  std::printf("score %d after %.1f s, %llu playouts (%.0f a second)%s\n", r.best.score, r.seconds,
              static_cast<unsigned long long>(r.playouts),
              r.seconds > 0 ? static_cast<double>(r.playouts) / r.seconds : 0.0,
              interrupted.load() ? ", stopped" : "");
  if (!ok) {
    std::fprintf(stderr, "quinta-solve: cannot write %s.game, .script or .png\n", output.c_str());
    return 73;
  }
  std::printf("wrote %s.game, %s.script and %s.png\n", output.c_str(), output.c_str(),
              output.c_str());
  return 0;
}
