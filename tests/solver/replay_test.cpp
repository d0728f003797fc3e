// Games kept by the program, watched again by its viewer, and shared as
// links: the replay of a record or a link ends on the game's own picture,
// and a link that cannot be played stops at its move with one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "solver/record.h"
#include "support/files.h"
#include "util/game_record.h"
#include "util/png.h"

namespace fs = std::filesystem;

namespace {

using quinta::testing::FreshTestFolder;
using quinta::testing::RunShell;
using quinta::testing::Slurp;
using quinta::testing::Spit;
using quinta::util::RecordMove;

const fs::path kSource = QUINTA_SOURCE_DIR;

std::vector<std::string> GameFiles(const fs::path& drive) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(drive / "games", ec))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = FreshTestFolder("replay-"); }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  fs::path Drive(const std::string& name) {
    const fs::path d = dir / name;
    fs::create_directories(d);
    for (const char* f : {"QUINTA.PCZ", "QUINTA.PFT"}) fs::copy_file(kSource / "data" / f, d / f);
    return d;
  }
  // quinta on `drive` with `args`; standard error in dir/err.txt.
  int Quinta(const fs::path& drive, const std::string& args) {
    return RunShell(std::string(QUINTA_EXE) + " --headless --idle-limit 5000 --drive '" +
                    drive.string() + "' " + args + " > '" + (dir / "out.txt").string() + "' 2> '" +
                    (dir / "err.txt").string() + "'");
  }
  std::string Err() { return Slurp(dir / "err.txt"); }
  fs::path dir;
};

// The 255 game of the solver's tests, with its choice clicks: the program
// keeps it as the record it played, and the viewer, from that record and
// from its link, ends on the picture the game showed after its last move.
TEST_F(ReplayTest, AKeptGameAndItsLinkReplayToTheGamesOwnPicture) {
  const quinta::solver::ReadResult game =
      quinta::solver::ReadRecord(Slurp(kSource / "tests" / "solver" / "choice-255.game"));
  ASSERT_FALSE(game.error);
  std::string script = quinta::solver::WriteScript(game.game, "PICK");
  // Before F: the help rings off, then the board as the player sees it.
  const size_t end = script.rfind("key esc\nkey f\n");
  ASSERT_NE(end, std::string::npos);
  script.insert(end, "key esc\nkey s\nshot board\n");
  const size_t lastClick = script.rfind("click ", end);
  const std::string click =
      script.substr(lastClick + 6, script.find('\n', lastClick) - lastClick - 6);
  Spit(dir / "game.txt", script);
  const fs::path played = Drive("played");
  ASSERT_EQ(Quinta(played,
                   "--shots '" + dir.string() + "' --script '" + (dir / "game.txt").string() + "'"),
            0)
      << Err();

  const std::vector<std::string> kept = GameFiles(played);
  ASSERT_EQ(kept.size(), 1u);
  const fs::path record = played / "games" / kept[0];
  const quinta::util::ParsedRecord r = quinta::util::ParseRecord(Slurp(record));
  EXPECT_FALSE(r.errorLine) << r.error;
  EXPECT_EQ(r.moves, quinta::solver::ToRecordMoves(game.game));
  EXPECT_EQ(r.info.format, quinta::util::kRecordFormat);
  EXPECT_EQ(r.info.score, 255);
  EXPECT_EQ(r.info.name, "PICK");
  EXPECT_EQ(r.info.language, "fr");
  EXPECT_EQ(r.info.date.size(), 19u);
  EXPECT_FALSE(r.info.practice);
  // The solver reads it as the same game.
  EXPECT_EQ(quinta::solver::ReadRecord(Slurp(record)).game.moves, game.game.moves);

  const auto board = quinta::util::ReadPng(dir / "board.png");
  ASSERT_TRUE(board);
  // The hand where the game's last click left it.
  Spit(dir / "watch.txt", "move " + click + "\n");
  RunShell(std::string(SOLVE_EXE) + " --link '" + record.string() +
           "' --base https://x.example/q/ > '" + (dir / "link.txt").string() + "'");
  std::string link = Slurp(dir / "link.txt");
  ASSERT_EQ(link.rfind("https://x.example/q/#g=", 0), 0u) << link;
  link.pop_back();
  EXPECT_LT(link.size(), 700u);
  for (const std::string& what : {record.string(), link}) {
    const fs::path watched = Drive("watched");
    ASSERT_EQ(Quinta(watched, "--replay '" + what + "' --script '" + (dir / "watch.txt").string() +
                                  "' --final-shot '" + (dir / "final.png").string() + "'"),
              0)
        << what << Err();
    const auto final = quinta::util::ReadPng(dir / "final.png");
    ASSERT_TRUE(final);
    EXPECT_TRUE(final->rgb == board->rgb) << what;
    // Watching keeps nothing.
    EXPECT_FALSE(fs::exists(watched / "games")) << what;
    EXPECT_FALSE(fs::exists(watched / "QUINTA.HSC")) << what;
    fs::remove_all(watched);
  }
}

// A link that cannot be played stops where it must, with one line naming
// the move, and status 65.
TEST_F(ReplayTest, ALinkThatCannotBePlayedStopsAtItsMove) {
  const quinta::solver::ReadResult best =
      quinta::solver::ReadRecord(Slurp(kSource / "docs" / "record-256.game"));
  ASSERT_FALSE(best.error);
  const std::vector<RecordMove> moves = quinta::solver::ToRecordMoves(best.game);
  const std::string whole = quinta::util::EncodeLink(moves);
  std::vector<RecordMove> illegal(moves.begin(), moves.begin() + 20);
  illegal.insert(illegal.begin() + 11, moves[3]);  // its cell is taken by then
  std::string damaged = whole;
  damaged[1 + 14 * 4 + 3] = damaged[1 + 14 * 4 + 3] == 'A' ? 'B' : 'A';  // in the fifth block

  struct Case {
    const char* what;
    std::string code;
    int stop;  // the move it stops at
    const char* line;
    const char* lang = "fr";
  };
  const Case cases[] = {
      {"illegal", quinta::util::EncodeLink(illegal), 12, "coup 12 interdit"},
      {"damaged", damaged, 25, "lien rompu au coup 25"},
      {"version", "2" + whole.substr(1), 1, "lien d'une autre version"},
      {"cut", whole.substr(0, whole.size() - 3), 259, "lien rompu au coup 259"},
      {"illegal-en", quinta::util::EncodeLink(illegal), 12, "move 12 not allowed", "en"},
      {"damaged-en", damaged, 25, "link broken at move 25", "en"},
      {"version-en", "2" + whole.substr(1), 1, "link of another version", "en"},
  };
  for (const Case& c : cases) {
    const fs::path d = Drive(c.what);
    EXPECT_EQ(Quinta(d, std::string("--lang ") + c.lang + " --replay g=" + c.code), 65) << c.what;
    const std::string err = Err();
    EXPECT_NE(err.find("stops at move " + std::to_string(c.stop) + ": "), std::string::npos)
        << c.what << ": " << err;
    EXPECT_NE(err.find(c.line), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(fs::exists(d / "games")) << c.what;
  }
  // The whole link plays to 256 and ends well; it is the one the page and
  // the README give, and the solver's --link prints.
  const fs::path d = Drive("whole");
  EXPECT_EQ(Quinta(d, "--replay 'https://x.example/#g=" + whole + "' --final-shot '" +
                          (dir / "best.png").string() + "'"),
            0)
      << Err();
  // The page's link, its code in lines.
  const std::string viewer = Slurp(kSource / "src" / "host" / "web" / "viewer.js");
  const size_t from = viewer.find("kBestGame = ["), to = viewer.find("].join");
  ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
  std::string pageCode;
  for (char c : viewer.substr(from + 13, to - from - 13))
    if (c != '\'' && c != ',' && c != ' ' && c != '\n') pageCode += c;
  EXPECT_EQ(pageCode, whole);
  EXPECT_NE(Slurp(kSource / "README.md").find("#g=" + whole), std::string::npos);
  RunShell(std::string(SOLVE_EXE) + " --link '" + (kSource / "docs" / "record-256.game").string() +
           "' > '" + (dir / "link.txt").string() + "'");
  EXPECT_EQ(Slurp(dir / "link.txt"), whole + "\n");
}

// The viewer's keys: End and Home jump, Right and Left step (Left redraws
// as undo does), and each stands where a replay of that many moves ends.
TEST_F(ReplayTest, TheViewersKeysStandWhereAShorterGameEnds) {
  const quinta::solver::ReadResult best =
      quinta::solver::ReadRecord(Slurp(kSource / "docs" / "record-256.game"));
  const std::vector<RecordMove> moves = quinta::solver::ToRecordMoves(best.game);
  auto ending = [&](size_t n, const std::string& name) {
    const fs::path d = Drive("end-" + name);
    const std::vector<RecordMove> part(moves.begin(), moves.begin() + static_cast<long>(n));
    EXPECT_EQ(Quinta(d, "--replay g=" + quinta::util::EncodeLink(part) + " --final-shot '" +
                            (dir / (name + ".png")).string() + "'"),
              0)
        << Err();
    return quinta::util::ReadPng(dir / (name + ".png")).value_or(quinta::util::RgbPicture{});
  };
  Spit(dir / "keys.txt",
       "key space\nkey end\nshot at-end\nkey home\nshot at-start\nkey right\nkey right\n"
       "key right\nkey left\nshot at-two\nkey + + + + + + -\nkey space\n");
  const fs::path d = Drive("keys");
  ASSERT_EQ(Quinta(d, "--replay g=" + quinta::util::EncodeLink(moves) + " --shots '" +
                          dir.string() + "' --script '" + (dir / "keys.txt").string() +
                          "' --final-shot '" + (dir / "keys-final.png").string() + "'"),
            0)
      << Err();
  const auto shot = [&](const std::string& name) {
    return quinta::util::ReadPng(dir / (name + ".png")).value_or(quinta::util::RgbPicture{});
  };
  const auto whole = ending(moves.size(), "whole");
  EXPECT_EQ(shot("at-end").rgb, whole.rgb);
  EXPECT_EQ(shot("at-start").rgb, ending(0, "none").rgb);
  EXPECT_EQ(shot("at-two").rgb, ending(2, "two").rgb);
  // Played on from there at its fastest, it ends where the whole game does.
  EXPECT_EQ(shot("keys-final").rgb, whole.rgb);
}

TEST(GameLink, MovesRoundTripCompactlyAndDamageIsFoundInItsBlock) {
  const quinta::solver::ReadResult best =
      quinta::solver::ReadRecord(Slurp(kSource / "docs" / "record-256.game"));
  const std::vector<RecordMove> moves = quinta::solver::ToRecordMoves(best.game);
  for (size_t n : {size_t{0}, size_t{1}, size_t{5}, size_t{6}, size_t{7}, moves.size()}) {
    const std::vector<RecordMove> part(moves.begin(), moves.begin() + n);
    const std::string code = quinta::util::EncodeLink(part);
    EXPECT_EQ(
        code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
        std::string::npos);
    const quinta::util::DecodedLink back = quinta::util::DecodeLink(code);
    EXPECT_EQ(back.fault, quinta::util::DecodedLink::Fault::None) << n;
    EXPECT_EQ(back.moves, part) << n;
  }
  EXPECT_LT(quinta::util::EncodeLink(moves).size(), 1000u);
  // Every character of a block, changed, is found there: the moves before
  // it stand, none of it is played.
  const std::string code = quinta::util::EncodeLink(moves);
  for (size_t at = 1; at < 1 + 14 * 3; ++at) {
    std::string bad = code;
    bad[at] = bad[at] == 'z' ? 'y' : 'z';
    const quinta::util::DecodedLink back = quinta::util::DecodeLink(bad);
    EXPECT_EQ(back.fault, quinta::util::DecodedLink::Fault::Damaged) << at;
    EXPECT_EQ(back.moves.size(), (at - 1) / 14 * 6) << at;
  }
  // Two blocks swapped.
  std::string swapped = code;
  std::swap_ranges(swapped.begin() + 1, swapped.begin() + 15, swapped.begin() + 15);
  EXPECT_EQ(quinta::util::DecodeLink(swapped).moves.size(), 0u);
  EXPECT_EQ(quinta::util::DecodeLink("").fault, quinta::util::DecodedLink::Fault::Damaged);
  EXPECT_EQ(quinta::util::DecodeLink("9").fault, quinta::util::DecodedLink::Fault::Version);
}

// A name as the table holds it, in code page 437 and with the bytes a damaged
// table gives, is written as one printable comment: no move comes of it.
TEST(GameRecord, ANameOfAnyBytesStaysOnePrintableComment) {
  quinta::util::RecordInfo info;
  info.score = 7;
  info.name = "\x90T\xC9\n1,1 spare\r\x01";
  const std::string text = quinta::util::FormatRecord({}, info);
  for (char c : text) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << static_cast<int>(c);
  const quinta::util::ParsedRecord back = quinta::util::ParseRecord(text);
  EXPECT_FALSE(back.errorLine) << back.error;
  EXPECT_TRUE(back.moves.empty());
  EXPECT_EQ(back.info.name, "?T??1,1 spare??");
  EXPECT_EQ(back.info.score, 7);
}

// Fifty ordinary games are kept beside the games of the table: the oldest
// ordinary one goes, a game the table holds stays however old.
TEST_F(ReplayTest, TheGamesFolderKeepsTheTablesGamesAndTheLastFiftyOthers) {
  const fs::path drive = Drive("drive");
  // A full table of 300s: a game of 0 enters nowhere.
  std::string table;
  for (int k = 0; k < 20; ++k) {
    std::string entry(18, '\0');
    entry[0] = 4;
    entry.replace(1, 4, k == 7 ? "BEST" : "HIGH");
    entry[16] = static_cast<char>(300 & 0xFF);
    entry[17] = static_cast<char>(300 >> 8);
    table += entry;
  }
  Spit(drive / "QUINTA.HSC", table);
  fs::create_directories(drive / "games");
  Spit(drive / "games" / "20000101-000000-00.game", "# score 3\n# name OLD\n");
  Spit(drive / "games" / "20000101-000000-01.game", "# score 300\n# name BEST\n");
  // A name of the table with another score is not its game.
  Spit(drive / "games" / "20000101-000000-02.game", "# score 299\n# name BEST\n");
  std::string script = "key enter\nkey enter\nkey enter\nkey enter\nkey enter\n";
  for (int g = 1; g <= 50; ++g)
    script += std::string("key esc\nkey f\n") + (g < 50 ? "key o\n" : "key n\nkey enter\n");
  Spit(dir / "games.txt", script);
  ASSERT_EQ(Quinta(drive, "--script '" + (dir / "games.txt").string() + "'"), 0) << Err();
  const std::vector<std::string> kept = GameFiles(drive);
  EXPECT_EQ(kept.size(), 51u);
  EXPECT_EQ(kept[0], "20000101-000000-01.game");
  EXPECT_FALSE(fs::exists(drive / "games" / "20000101-000000-00.game"));
  EXPECT_FALSE(fs::exists(drive / "games" / "20000101-000000-02.game"));
  EXPECT_EQ(Slurp(drive / "QUINTA.HSC"), table);
  const quinta::util::ParsedRecord last =
      quinta::util::ParseRecord(Slurp(drive / "games" / kept.back()));
  EXPECT_EQ(last.info.score, 0);
  EXPECT_TRUE(last.moves.empty());
  EXPECT_TRUE(last.info.name.empty());
}

}  // namespace
