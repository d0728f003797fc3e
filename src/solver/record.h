// A game as text: one move a line, read back move by move against the rules,
// and the same game as a script that plays it through the program.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/search.h"
#include "util/game_record.h"

namespace quinta::solver {

// Plain text: "COL,ROW DIR STARTCOL,STARTROW" for a line, "COL,ROW spare" for
// a spare token; '#' starts a comment.
std::string WriteRecord(const engine::Game& game);
// The moves as the record and the link name them.
util::RecordMove ToRecordMove(engine::Move m);
std::vector<util::RecordMove> ToRecordMoves(const engine::Game& game);

struct RecordError {
  int line = 0;  // 0: the text as a whole
  std::string reason;
};

// The game of a record played from the starting position; a move that
// breaks a rule is an error with its line number.
struct ReadResult {
  engine::Game game;
  std::optional<RecordError> error;
};
ReadResult ReadRecord(const std::string& text);

// The game's language, for the keys that answer its prompts.
enum class Language { French, English };
// The letters that answer the question for another game, which a name
// typed into it must not hold.
std::string_view AnswerLetters(Language language);

// A script for the headless host: through the start screens, every click of
// the game, then End at the pause prompt (F, or E in English), name for the
// high scores, and No.
std::string WriteScript(const engine::Game& game, const std::string& name,
                        Language language = Language::French);

}  // namespace quinta::solver
