// A game as its moves: the record's text (one move a line, with a few named
// comments) and the link code that carries the moves alone. Only the form is
// checked here; whether a move is allowed is for the rules that replay it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quinta::util {

inline constexpr int kBoardCells = 18;

// A spare token on (col, row), or the line of direction dir (0 down, 1 down
// and right, 2 right, 3 up and right) from (startCol, startRow) that the new
// token on (col, row) completes.
struct RecordMove {
  int col = 0, row = 0;
  bool spare = false;
  int dir = 0, startCol = 0, startRow = 0;
  bool operator==(const RecordMove&) const = default;
};

// The record's own format, named in its comments; a record without it is of
// the first, the solver's.
inline constexpr int kRecordFormat = 1;

// What the comments say. The score is for people: a replay counts its own.
struct RecordInfo {
  int format = kRecordFormat;
  std::optional<int> score;
  std::string date;      // "YYYY-MM-DD HH:MM:SS"
  std::string name;      // as entered for the high scores, else empty
  std::string language;  // "fr", "en"
  bool practice = false;
};

struct ParsedRecord {
  std::vector<RecordMove> moves;
  std::vector<int> lineOf;  // the text's line number of each move
  RecordInfo info;
  // The first line that is not a move, with why; the moves before it stand.
  std::optional<int> errorLine;
  std::string error;
};
ParsedRecord ParseRecord(std::string_view text);
std::string FormatRecord(const std::vector<RecordMove>& moves, const RecordInfo& info);
std::string MoveText(const RecordMove& m);  // "11,11 3 9,13", "4,7 spare"
// A comment's value as the record keeps it: printable ASCII ('?' for any
// other byte), at most `most` bytes, no spaces around.
std::string CommentText(std::string_view s, size_t most);

// The link code: a version character, then the moves 13 bits each in blocks
// of six, each block closed by a check character, in the URL-safe base-64
// alphabet. About 616 characters for a game of 264 moves.
std::string EncodeLink(const std::vector<RecordMove>& moves);
struct DecodedLink {
  std::vector<RecordMove> moves;  // every move before a fault
  enum class Fault : uint8_t { None, Damaged, Version } fault = Fault::None;
};
DecodedLink DecodeLink(std::string_view code);

}  // namespace quinta::util
