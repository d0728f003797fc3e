// Checks a certificate of an upper bound on the score and prints the bound:
//   quinta-bound CERTIFICATE [--games N] [--record GAME] [--expect BOUND]
// It also plays N random games through the engine (20 unless told) and, with
// a record, that game, checking that every move the engine allows on the way
// keeps to the conditions the bound rests on. Exit status 0 only when all holds.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "bound.h"
#include "solver/record.h"
#include "util/safe_file.h"

namespace {

// Certificates and records are small text files; either may be a link.
constexpr size_t kMostBytes = 1 << 20;

std::optional<std::string> ReadFile(const char* path) {
  quinta::util::ReadResult file =
      quinta::util::ReadFileSafely(path, kMostBytes, quinta::util::Links::Follow);
  if (!file.ok()) {
    std::fprintf(stderr, "quinta-bound: %s\n", file.error.c_str());
    return std::nullopt;
  }
  return std::move(file.bytes);
}

int Usage() {
  std::fprintf(stderr,
               "usage: quinta-bound CERTIFICATE [--games N] [--record GAME] [--expect BOUND]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quinta;
  const char* certPath = nullptr;
  const char* recordPath = nullptr;
  int games = 20;
  std::optional<long> expect;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if ((a == "--games" || a == "--record" || a == "--expect") && i + 1 < argc) {
      const char* v = argv[++i];
      char* end = nullptr;
      if (a == "--record") {
        recordPath = v;
        continue;
      }
      const long n = std::strtol(v, &end, 10);
      if (*v == '\0' || *end != '\0' || n < 0 || n > 1000000) return Usage();
      if (a == "--games")
        games = static_cast<int>(n);
      else
        expect = n;
    } else if (!certPath && !a.starts_with("-")) {
      certPath = argv[i];
    } else {
      return Usage();
    }
  }
  if (!certPath) return Usage();

  const auto text = ReadFile(certPath);
  if (!text) return 1;
  const bound::ParseResult parsed = bound::ParseCertificate(*text);
  if (parsed.error) {
    std::fprintf(stderr, "quinta-bound: %s: %s\n", certPath, parsed.error->c_str());
    return 1;
  }
  const bound::Certificate& cert = parsed.certificate;
  const bound::Proof proof = bound::Check(cert);
  if (!proof.holds) {
    std::fprintf(stderr, "quinta-bound: %s proves nothing: %s\n", certPath, proof.failure.c_str());
    return 1;
  }
  std::printf(
      "bound %d: no game scores more (weights %lld over scale %lld, %d pairs of a line "
      "and a free cell of it)\n",
      proof.bound, static_cast<long long>(proof.total), static_cast<long long>(cert.scale),
      proof.pairs);

  if (const auto broken = bound::CheckRules(games, 1, &cert)) {
    std::fprintf(stderr, "quinta-bound: the engine breaks the model: %s\n", broken->c_str());
    return 1;
  }
  std::printf("rules: %d random games keep to the model at every move the engine allows\n", games);

  if (recordPath) {
    const auto record = ReadFile(recordPath);
    if (!record) return 1;
    const solver::ReadResult read = solver::ReadRecord(*record);
    if (read.error) {
      std::fprintf(stderr, "quinta-bound: %s:%d: %s\n", recordPath, read.error->line,
                   read.error->reason.c_str());
      return 1;
    }
    const bound::GameCheck g = bound::FollowGame(read.game.moves, &cert);
    if (g.broken) {
      std::fprintf(stderr, "quinta-bound: %s breaks the model: %s\n", recordPath,
                   g.broken->c_str());
      return 1;
    }
    std::printf("record: score %d, its lines weigh %lld of %lld\n", g.score,
                static_cast<long long>(g.weight), static_cast<long long>(proof.total));
  }

  if (expect && proof.bound != *expect) {
    std::fprintf(stderr, "quinta-bound: proves %d, not %ld\n", proof.bound, *expect);
    return 1;
  }
  return 0;
}
