/*
 * Keeps a finished game as a text record in the drive's games folder, then thins the folder out.
 * KeepGame formats the record, finds a free name from the UTC time, writes it, and only then lists
 * the folder and removes the oldest records that the high-score table does not hold. Listing,
 * reading and removing all go through the opened folder rather than its path.
 */
#include "host/games.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

#include "util/safe_file.h"

namespace quinta::host {

namespace {

// Far more than a game of 324 moves takes.
constexpr size_t kMostRecordBytes = 64 * 1024;

bool IsRecordName(const std::string& name) {
  // More than 5 characters means that something stands before the ending: ".game" alone is no
  // record.
  return name.size() > 5 && name.compare(name.size() - 5, 5, ".game") == 0 && name[0] != '.';
}

std::vector<std::string> RecordNames(const util::Folder& folder) {
  std::vector<std::string> names;
  // A descriptor of its own, since closedir closes the one it was given and the folder's must stay
  // open.
  const int fd = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return names;
  }
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_type == DT_REG && IsRecordName(e->d_name)) names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  // Names start with the UTC time, so text order is age order, oldest first.
  std::sort(names.begin(), names.end());
  return names;
}

// Whether the kept record `name` is a game that the table holds.
bool InTable(const util::Folder& folder, const std::string& name,
             const std::vector<std::pair<std::string, int>>& table) {
  const util::ReadResult file = util::ReadFileIn(folder, name, kMostRecordBytes);
  // A record that cannot be read counts as outside the table, and so may be removed.
  if (!file.ok()) return false;
  const util::ParsedRecord r = util::ParseRecord(file.bytes);
  if (!r.info.score || r.info.name.empty()) return false;
  return std::any_of(table.begin(), table.end(), [&](const auto& e) {
    return util::CommentText(e.first, 40) == r.info.name && e.second == *r.info.score;
  });
}

std::string UtcNow(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  // The formats used here give at most 19 characters; a longer one must still fit in 32 with its
  // end.
  char text[32];
  std::strftime(text, sizeof text, format, &t);
  return text;
}

}  // namespace

std::string GameRecordText(const machine::GameReport& game, const std::string& date) {
  util::RecordInfo info;
  info.score = game.score;
  info.date = date;
  info.name = game.name;
  info.language = game.language;
  info.practice = game.practice;
  return util::FormatRecord(game.moves, info);
}

bool KeepGame(const std::filesystem::path& drive, const machine::GameReport& game,
              std::string* error) {
  util::Folder root, games;
  if (!root.Open(drive, error, true, false) || !root.OpenSub("games", games, error)) return false;
  const std::string text = GameRecordText(game, UtcNow("%Y-%m-%d %H:%M:%S"));
  const std::string stem = UtcNow("%Y%m%d-%H%M%S");
  // Two games in one second take the next number.
  bool kept = false;
  // Tries -00 to -99. A taken name moves on to the next number, but a failed write ends the search
  // at once.
  for (int n = 0; n < 100 && !kept; ++n) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "-%02d", n);
    const std::string name = stem + suffix + ".game";
    if (games.Has(name)) continue;
    kept = util::WriteFileIn(games, name, text, error, util::Replace::No, 0644);
    if (!kept) return false;
  }
  if (!kept) {
    if (error) *error = "no free name for the game in " + games.path().string();
    return false;
  }
  // Up to kKeptGames records, none can go: none is read.
  const std::vector<std::string> names = RecordNames(games);
  if (names.size() <= kKeptGames) return true;
  std::vector<std::string> others;
  for (const std::string& name : names) {
    if (!InTable(games, name, game.table)) others.push_back(name);
  }
  // With 53 records outside the table the first 3 go; those in the table do not count towards the
  // limit.
  const size_t extra = others.size() > kKeptGames ? others.size() - kKeptGames : 0;
  for (size_t i = 0; i < extra; ++i) ::unlinkat(games.fd(), others[i].c_str(), 0);
  return true;
}

}  // namespace quinta::host
