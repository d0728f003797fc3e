#include "bound.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/position.h"
#include "engine/start.h"
#include "solver/record.h"

namespace quinta::bound {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Certificate Committed() {
  const ParseResult r =
      ParseCertificate(Slurp(QUINTA_SOURCE_DIR "/tools/bound/certificate-256.txt"));
  EXPECT_FALSE(r.error) << *r.error;
  return r.certificate;
}

TEST(Bound, CommittedCertificateProves256) {
  const Proof p = Check(Committed());
  EXPECT_TRUE(p.holds) << p.failure;
  EXPECT_EQ(p.total, 256);
  EXPECT_EQ(p.bound, 256);
  // The bound a timed search stops at is the one proved here.
  EXPECT_EQ(p.bound, engine::kBestScore);
  // The 896 lines' 4480 places, less the 1000 that hold a start token.
  EXPECT_EQ(p.pairs, 3480);
}

// The fixture is the certificate less one link: the checker names a line
// that nothing weighs any more.
TEST(Bound, AlteredCertificateProvesNothing) {
  const ParseResult r = ParseCertificate(Slurp(QUINTA_SOURCE_DIR "/tests/bound/altered-256.txt"));
  ASSERT_FALSE(r.error) << *r.error;
  const Proof p = Check(r.certificate);
  EXPECT_FALSE(p.holds);
  EXPECT_NE(p.failure.find("direction 2 from ("), std::string::npos) << p.failure;
  EXPECT_NE(p.failure.find("weighs 0, less than the scale 1"), std::string::npos) << p.failure;
}

// 256 is what the lines can reach (the record game), so no weight of the
// certificate is to spare: taking any one away breaks it.
TEST(Bound, EveryWeightIsNeeded) {
  const Certificate full = Committed();
  int entries = 0;
  for (int cell = 0; cell < engine::kCells; ++cell) {
    for (int d = -1; d < 4; ++d) {
      Certificate c = full;
      int64_t& w = d < 0 ? c.cell[cell] : c.link[cell][d];
      if (w == 0) continue;
      ++entries;
      w = 0;
      EXPECT_FALSE(Check(c).holds) << "cell " << cell << " dir " << d;
    }
  }
  EXPECT_EQ(entries, 256);
}

TEST(Bound, ScaledWeightsRoundTheBoundDown) {
  Certificate c = Committed();
  c.scale = 2;
  for (int cell = 0; cell < engine::kCells; ++cell) {
    c.cell[cell] *= 2;
    for (int64_t& w : c.link[cell]) w *= 2;
  }
  c.link[0][0] += 1;  // 513 over 2
  const Proof p = Check(c);
  EXPECT_TRUE(p.holds) << p.failure;
  EXPECT_EQ(p.total, 513);
  EXPECT_EQ(p.bound, 256);
}

TEST(Bound, MalformedCertificatesAreRefused) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"cell 0 0 1\n", "line 0: no scale"},
      {"scale 1\ncell 0 0 -1\n", "line 2: a weight is a whole number from 0"},
      {"scale 0\n", "line 1: the scale is a whole number from 1"},
      {"scale 1\nscale 2\n", "line 2: a second scale"},
      {"scale 1\ncell 7 4 1\n", "line 2: (7,4) is not free at the start"},
      {"scale 1\ncell 1 1 1\n", "line 2: (1,1) is not free at the start"},  // a pink pawn
      {"scale 1\ncell 0 0 1\n# again\ncell 0 0 1\n", "line 4: (0,0) named twice"},
      {"scale 1\ncell 18 0 1\n", "line 2: a cell of the board is named by column and row 0..17"},
      {"scale 1\nlink 17 3 2 1\n", "line 2: the link leaves the board"},
      {"scale 1\nlink 5 0 3 1\n", "line 2: the link leaves the board"},
      {"scale 1\nlink 3 3 4 1\n",
       "line 2: a link is named by column, row 0..17 and direction 0..3"},
      {"scale 1\nlink 3 3 0 1\nlink 3 3 0 2\n", "line 3: the link from (3,3) named twice"},
      {"scale 1\ncell 0 0 1x\n", "line 2: a weight is a whole number from 0"},
      {"scale 1\ncells 0 0 1\n", "line 2: not"},
  };
  for (const auto& t : cases) {
    const ParseResult r = ParseCertificate(t.text);
    ASSERT_TRUE(r.error) << t.text;
    EXPECT_TRUE(r.error->starts_with(t.error)) << t.text << " gave " << *r.error;
  }
  const ParseResult ok = ParseCertificate("# none\r\nscale 3 # three\r\n\r\nlink 0 17 3 2\r\n");
  ASSERT_FALSE(ok.error) << *ok.error;
  EXPECT_EQ(ok.certificate.scale, 3);
  EXPECT_EQ(ok.certificate.link[engine::CellIndex(0, 17)][3], 2);
}

// The record game keeps to the model at every move and reaches the bound:
// its 256 lines take every weight of the certificate once.
TEST(Bound, RecordGameReachesTheBound) {
  const solver::ReadResult read =
      solver::ReadRecord(Slurp(QUINTA_SOURCE_DIR "/docs/record-256.game"));
  ASSERT_FALSE(read.error);
  const Certificate c = Committed();
  const GameCheck g = FollowGame(read.game.moves, &c);
  ASSERT_FALSE(g.broken) << *g.broken;
  EXPECT_EQ(g.score, 256);
  EXPECT_EQ(g.weight, 256);
}

TEST(Bound, RandomGamesKeepToTheModel) {
  const Certificate c = Committed();
  const auto broken = CheckRules(40, 7, &c);
  EXPECT_FALSE(broken) << *broken;
}

TEST(Bound, AMoveTheEngineRefusesIsNamed) {
  // A line whose cells are not there yet.
  const GameCheck g = FollowGame({engine::Move::OfLine(0, 0)}, nullptr);
  ASSERT_TRUE(g.broken);
  EXPECT_EQ(*g.broken, "move 1: not a move of the game");
}

// An engine whose start lacks a token of the cross would let a line take a
// cell the model counts as filled.
TEST(Bound, AnEngineStartingOtherwiseBreaksTheModel) {
  engine::Board board;
  for (const engine::StartCell& c : engine::kStartCells) {
    board.occupied[c.col][c.row] = true;
    board.pinkPawn[c.col][c.row] = c.pinkPawn;
  }
  board.occupied[7][4] = false;
  const GameCheck g = FollowGame({}, nullptr, engine::Position::FromBoard(board));
  ASSERT_TRUE(g.broken);
  EXPECT_EQ(*g.broken, "move 1: the engine starts otherwise at (7,4)");
}

}  // namespace
}  // namespace quinta::bound
