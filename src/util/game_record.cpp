/*
 * Turns a list of moves into record text or a link code, and back. ParseRecord goes line by line,
 * gives what follows a '#' to ReadComment, checks the rest as a move and stops at the first bad
 * line. EncodeLink numbers moves with CodeOf and packs them into checked blocks; DecodeLink undoes
 * this through MoveOf. The two must stay exact inverses, and both sides share the block constants,
 * so changing either alters what existing links mean.
 */
#include "util/game_record.h"

#include <array>
#include <charconv>
#include <sstream>

#include "util/printable.h"

namespace quinta::util {

namespace {

// Steps from one point of a line to the next, indexed by dir, which must already be 0 to 3. Rows
// grow downwards, so direction 3 lowers the row.
constexpr int kStepCol[4] = {0, 1, 1, 1};
constexpr int kStepRow[4] = {1, 1, 0, -1};
constexpr int kCells = kBoardCells * kBoardCells;

bool Inside(int c, int r) {
  return c >= 0 && c < kBoardCells && r >= 0 && r < kBoardCells;
}

std::string CellText(int c, int r) {
  return std::to_string(c) + "," + std::to_string(r);
}

// Which of the line's five points (col, row) is, or -1.
int PointOf(const RecordMove& m) {
  for (int k = 0; k < 5; ++k) {
    if (m.startCol + k * kStepCol[m.dir] == m.col && m.startRow + k * kStepRow[m.dir] == m.row)
      return k;
  }
  return -1;
}

// A straight line stays inside the square board when both its ends do. Direction 3 from row 3 ends
// at row -1 and fails.
bool LineOnBoard(const RecordMove& m) {
  return Inside(m.startCol, m.startRow) &&
         Inside(m.startCol + 4 * kStepCol[m.dir], m.startRow + 4 * kStepRow[m.dir]);
}

bool ParseCell(const std::string& word, int& c, int& r) {
  const size_t comma = word.find(',');
  if (comma == std::string::npos) return false;
  const char* b = word.data();
  const char* e = word.data() + word.size();
  auto [p1, e1] = std::from_chars(b, b + comma, c);
  auto [p2, e2] = std::from_chars(b + comma + 1, e, r);
  // Both numbers must use up their side of the comma, so "4,7x" and "4," fail. from_chars accepts
  // a minus sign, which leaves Inside to refuse "-1,7".
  return e1 == std::errc() && e2 == std::errc() && p1 == b + comma && p2 == e && Inside(c, r);
}

}  // namespace

std::string CommentText(std::string_view s, size_t most) {
  std::string out;
  for (char c : s.substr(0, most)) out += c >= 0x20 && c < 0x7F ? c : '?';
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

namespace {

// A comment "# KEY VALUE" that the record names; others are for people.
void ReadComment(std::string_view comment, RecordInfo& info) {
  std::istringstream in{std::string(comment)};
  std::string key;
  in >> key;
  std::string value;
  std::getline(in >> std::ws, value);
  while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
  int n = 0;
  // The whole value must be a number of 0 or more: "12 points" leaves the field as it was.
  const auto number = [&] {
    auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    return ec == std::errc() && p == value.data() + value.size() && n >= 0;
  };
  if (key == "format" && number()) {
    info.format = n;
  } else if (key == "score" && number()) {
    info.score = n;
  } else if (key == "date") {
    info.date = CommentText(value, 40);
  } else if (key == "name") {
    info.name = CommentText(value, 40);
  } else if (key == "language") {
    info.language = CommentText(value, 8);
  } else if (key == "practice" && value.empty()) {
    info.practice = true;
  }
}

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr char kLinkVersion = '1';
constexpr int kMoveBits = 13;
// Six moves make 78 bits, exactly 13 characters, so a full block needs no padding and takes 14
// with its check.
constexpr int kBlockMoves = 6;
// 4 directions, 324 starts and 5 points give 6480 codes; with the 324 for spares that is 6804,
// within the 8192 that 13 bits hold.
constexpr int kLineCodes = 4 * kCells * 5;

int DigitOf(char ch) {
  const size_t at = kAlphabet.find(ch);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Characters that k moves take (without the check).
constexpr int DataChars(int k) {
  return (kMoveBits * k + 5) / 6;
}

// The block's number goes in, so that blocks swapped or left out show too.
char CheckOf(size_t block, std::string_view data) {
  uint32_t h = 2166136261u ^ static_cast<uint32_t>(block);
  for (char ch : data) h = (h ^ static_cast<uint8_t>(ch)) * 16777619u;
  return kAlphabet[h >> 26];
}

// Spares take codes 0 to 323, lines those after. "4,7 spare" gives 7 * 18 + 4 = 130; "11,11 3
// 9,13" has start 243 and point 2, so 324 + (3 * 324 + 243) * 5 + 2 = 6401. The token must lie on
// its line, since a point of -1 would yield a neighbouring code.
int CodeOf(const RecordMove& m) {
  if (m.spare) return m.row * kBoardCells + m.col;
  return kCells + ((m.dir * kCells + m.startRow * kBoardCells + m.startCol) * 5 + PointOf(m));
}

std::optional<RecordMove> MoveOf(int code) {
  RecordMove m;
  if (code < kCells) {
    m.spare = true;
    m.col = code % kBoardCells;
    m.row = code / kBoardCells;
    return m;
  }
  code -= kCells;
  if (code >= kLineCodes) return std::nullopt;
  const int point = code % 5, start = code / 5 % kCells;
  m.dir = code / 5 / kCells;
  m.startCol = start % kBoardCells;
  m.startRow = start / kBoardCells;
  m.col = m.startCol + point * kStepCol[m.dir];
  m.row = m.startRow + point * kStepRow[m.dir];
  // Codes exist for starts too near the edge as well; those are refused here.
  if (!LineOnBoard(m)) return std::nullopt;
  return m;
}

}  // namespace

std::string MoveText(const RecordMove& m) {
  if (m.spare) return CellText(m.col, m.row) + " spare";
  return CellText(m.col, m.row) + " " + std::to_string(m.dir) + " " +
         CellText(m.startCol, m.startRow);
}

ParsedRecord ParseRecord(std::string_view text) {
  ParsedRecord result;
  // 0 until a comment names a format; the end of the function turns a remaining 0 into 1.
  result.info.format = 0;
  std::istringstream in{std::string(text)};
  std::string raw;
  int number = 0;
  auto fail = [&](const std::string& reason) {
    result.errorLine = number;
    result.error = reason;
  };
  while (std::getline(in, raw)) {
    ++number;
    if (const size_t hash = raw.find('#'); hash != std::string::npos) {
      ReadComment(std::string_view(raw).substr(hash + 1), result.info);
      raw.erase(hash);
    }
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    RecordMove m;
    if (!ParseCell(w[0], m.col, m.row)) {
      fail("\"" + Printable(w[0], 40) + "\" is not a cell COL,ROW of the board");
      break;
    }
    if (w.size() == 2 && w[1] == "spare") {
      m.spare = true;
    } else {
      // The direction must be one digit from 0 to 3 before LineOnBoard and PointOf use it as a
      // table index.
      if (w.size() != 3 || w[1].size() != 1 || w[1][0] < '0' || w[1][0] > '3' ||
          !ParseCell(w[2], m.startCol, m.startRow)) {
        fail("expected COL,ROW DIR STARTCOL,STARTROW or COL,ROW spare");
        break;
      }
      m.dir = w[1][0] - '0';
      if (!LineOnBoard(m)) {
        fail("a line from " + CellText(m.startCol, m.startRow) + " in direction " + w[1] +
             " leaves the board");
        break;
      }
      if (PointOf(m) < 0) {
        fail("the line from " + CellText(m.startCol, m.startRow) + " does not pass through " +
             CellText(m.col, m.row));
        break;
      }
    }
    result.moves.push_back(m);
    result.lineOf.push_back(number);
  }
  // The solver's records named no format: they are the first.
  if (result.info.format == 0) result.info.format = 1;
  return result;
}

std::string FormatRecord(const std::vector<RecordMove>& moves, const RecordInfo& info) {
  std::ostringstream out;
  out << "# QUINTA game record";
  if (info.score) out << ", score " << *info.score;
  out << "\n# format " << info.format << "\n";
  if (info.score) out << "# score " << *info.score << "\n";
  // CommentText turns a newline into '?', so a name cannot spill onto a line that would be parsed
  // as a move.
  const std::string date = CommentText(info.date, 40), name = CommentText(info.name, 40),
                    language = CommentText(info.language, 8);
  if (!date.empty()) out << "# date " << date << "\n";
  if (!name.empty()) out << "# name " << name << "\n";
  if (!language.empty()) out << "# language " << language << "\n";
  if (info.practice) out << "# practice\n";
  out << "# One move a line: COL,ROW DIR STARTCOL,STARTROW for a line (direction 0 down,\n"
      << "# 1 down and right, 2 right, 3 up and right, from its start), COL,ROW spare for a\n"
      << "# spare token. Columns and rows run 0..17 from the top left.\n";
  for (const RecordMove& m : moves) out << MoveText(m) << "\n";
  return out.str();
}

std::string EncodeLink(const std::vector<RecordMove>& moves) {
  std::string code(1, kLinkVersion);
  for (size_t first = 0, block = 0; first < moves.size(); first += kBlockMoves, ++block) {
    const size_t k = std::min<size_t>(kBlockMoves, moves.size() - first);
    std::string data;
    uint32_t acc = 0;
    int bits = 0;
    for (size_t i = first; i < first + k; ++i) {
      acc = (acc << kMoveBits) | static_cast<uint32_t>(CodeOf(moves[i]));
      bits += kMoveBits;
      // Fewer than 6 bits wait between moves, so at most 18 are in use here; what shifts out of
      // acc was already written.
      while (bits >= 6) {
        bits -= 6;
        data += kAlphabet[(acc >> bits) & 63];
      }
    }
    // A short last block is filled up with zero bits: a single move leaves 1 bit over after two
    // characters and takes a third with 5 zeros.
    if (bits > 0) data += kAlphabet[(acc << (6 - bits)) & 63];
    code += data;
    code += CheckOf(block, data);
  }
  return code;
}

DecodedLink DecodeLink(std::string_view code) {
  DecodedLink result;
  // No moves encode as the version character alone, so an empty string is damaged, not an empty
  // game.
  if (code.empty()) {
    result.fault = DecodedLink::Fault::Damaged;
    return result;
  }
  if (code[0] != kLinkVersion) {
    result.fault = DecodedLink::Fault::Version;
    return result;
  }
  std::string_view body = code.substr(1);
  for (size_t block = 0; !body.empty(); ++block) {
    const size_t take = std::min<size_t>(body.size(), DataChars(kBlockMoves) + 1);
    const std::string_view data = body.substr(0, take - 1);
    // The length alone tells the number of moves: 3, 5, 7, 9, 11 or 13 characters mean 1 to 6.
    // Other lengths, and a check character by itself, are refused below.
    int k = 0;
    while (k < kBlockMoves && DataChars(k) < static_cast<int>(data.size())) ++k;
    bool sound = DataChars(k) == static_cast<int>(data.size()) && k > 0 &&
                 CheckOf(block, data) == body[take - 1];
    std::vector<RecordMove> got;
    uint32_t acc = 0;
    int bits = 0;
    for (size_t i = 0; sound && i < data.size(); ++i) {
      const int d = DigitOf(data[i]);
      if (d < 0) {
        sound = false;
        break;
      }
      acc = ((acc << 6) | static_cast<uint32_t>(d)) & 0xFFFFFF;
      bits += 6;
      if (bits >= kMoveBits) {
        bits -= kMoveBits;
        const auto m = MoveOf(static_cast<int>((acc >> bits) & ((1u << kMoveBits) - 1)));
        if (!m) sound = false;
        if (m) got.push_back(*m);
      }
    }
    // What is left over pads the block with zero bits.
    if (!sound || static_cast<int>(got.size()) != k || (acc & ((1u << bits) - 1)) != 0) {
      result.fault = DecodedLink::Fault::Damaged;
      return result;
    }
    // Moves join the result only once their whole block has passed, so a damaged one adds none
    // while earlier blocks stay.
    result.moves.insert(result.moves.end(), got.begin(), got.end());
    body.remove_prefix(take);
  }
  return result;
}

}  // namespace quinta::util
