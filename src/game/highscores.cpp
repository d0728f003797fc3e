#include "game/highscores.h"

#include <algorithm>

#include "display/graphics.h"
#include "game/board.h"
#include "game/practice.h"
#include "game/screen.h"
#include "library/files.h"
#include "library/text.h"
#include "platform/dos/dos.h"
#include "platform/graphics/graph.h"
#include "platform/runtime/runtime.h"
#include "settings/answers.h"
#include "settings/settings.h"
#include "settings/texts.h"

namespace quinta::game {

std::array<HighScoreEntry, kHighScoreCount + 1> highScores;

namespace {

library::ShortText HighScoreFileName() {
  return settings::ProgramName + ".HSC";
}
// Same folder as the table, so that the rename replaces it in one step.
library::ShortText TemporaryFileName() {
  return settings::ProgramName + ".HS$";
}

}  // namespace

void HighScoreEntry::SetPlayerName(std::string_view name) {
  nameLength = static_cast<uint8_t>(std::min<size_t>(name.size(), kMaxNameLength));
  std::copy_n(name.data(), nameLength, nameChars.data());
}

std::array<uint8_t, kHighScoreFileSize> HighScoreBytes() {
  std::array<uint8_t, kHighScoreFileSize> bytes{};
  for (int k = 1; k <= kHighScoreCount; ++k) {
    uint8_t* e = &bytes[kHighScoreEntrySize * (k - 1)];
    const HighScoreEntry& entry = highScores[k];
    e[0] = entry.nameLength;
    std::copy(entry.nameChars.begin(), entry.nameChars.end(), e + 1);
    const auto points = static_cast<uint16_t>(entry.points);
    e[16] = static_cast<uint8_t>(points & 0xFF);
    e[17] = static_cast<uint8_t>(points >> 8);
  }
  return bytes;
}

void SetHighScoresFromBytes(std::span<const uint8_t> bytes) {
  for (int k = 1; k <= kHighScoreCount; ++k) {
    HighScoreEntry& entry = highScores[k];
    entry = HighScoreEntry{};
    const size_t at = static_cast<size_t>(kHighScoreEntrySize) * (k - 1);
    if (at + kHighScoreEntrySize > bytes.size()) continue;  // not held whole: empty
    const uint8_t* e = &bytes[at];
    entry.nameLength = std::min<uint8_t>(e[0], kMaxNameLength);
    std::copy(e + 1, e + 16, entry.nameChars.begin());
    entry.points = static_cast<int16_t>(e[16] | (e[17] << 8));
  }
}

void LoadHighScores() {
  rt::DataFile file;
  std::array<uint8_t, kHighScoreFileSize> bytes{};
  uint16_t got = 0;
  if (library::OpenDataFile(file, HighScoreFileName(), "OLD") == 0) {
    // A failed or short read keeps what came in whole; the rest is empty.
    if (rt::BlockRead(file, bytes, got) != 0) got = 0;
    rt::Close(file);
  }
  SetHighScoresFromBytes(std::span(bytes.data(), got));
}

int16_t RankScore(int16_t points) {
  int16_t p = kHighScoreCount;
  while (p > 0 && highScores[p].points <= points) {
    if (p < kHighScoreCount) highScores[p + 1] = highScores[p];
    --p;
  }
  ++p;
  if (p <= kHighScoreCount) {
    highScores[p].SetPlayerName("_");
    highScores[p].points = points;
  }
  return p;
}

bool TableChanged(int16_t p) {
  if (p == kHighScoreCount) return true;
  return highScores[p].playerName() != highScores[p + 1].playerName() ||
         highScores[p].points != highScores[p + 1].points;
}

namespace {

// Through a temporary file renamed over the table, so that a failure leaves
// the old table whole.
bool SaveThroughTemporary(std::span<const uint8_t> bytes) {
  const library::ShortText name = HighScoreFileName();
  const library::ShortText temporary = TemporaryFileName();
  rt::DataFile file;
  if (library::OpenDataFile(file, temporary, "NEW") != 0) return false;
  uint16_t put = 0;
  const bool written =
      rt::BlockWrite(file, bytes, put) == 0 && put == bytes.size() && dos::Commit(file.handle) == 0;
  const bool closed = rt::Close(file) == 0;
  if (!written || !closed || dos::Rename(temporary.view(), name.view()) != 0) {
    dos::Delete(temporary.view());
    return false;
  }
  return true;
}

// Where the folder takes no new file (a shared table, a folder made read
// only), the table is written over where it lies; never a file with another
// name, which would change under that name too.
bool RewriteInPlace(uint16_t table, std::span<const uint8_t> bytes) {
  if (!dos::WritableInPlace(table)) return false;
  uint32_t at = 0;
  uint16_t put = 0, none = 0;
  return dos::Seek(table, 0, dos::kSeekSet, at) == 0 && dos::Write(table, bytes, put) == 0 &&
         put == bytes.size() && dos::Write(table, {}, none) == 0 && dos::Commit(table) == 0;
}

}  // namespace

bool MergeWithFile(int16_t place, std::span<const uint8_t> onDisk) {
  const HighScoreEntry entry = highScores[place];
  SetHighScoresFromBytes(onDisk);
  const auto file = highScores;
  const int16_t p = RankScore(entry.points);
  if (p > kHighScoreCount) return false;
  highScores[p].SetPlayerName(entry.playerName());
  if (TableChanged(p)) return true;
  highScores = file;
  return false;
}

bool SaveHighScores(int16_t place) {
  const library::ShortText name = HighScoreFileName();
  uint16_t attributes = 0;
  if (dos::GetAttributes(name.view(), attributes) == 0 && (attributes & dos::kAttrReadOnly) != 0) {
    return false;  // a read-only table stays as it is
  }
  // Held with a deny mode, the table is ours alone until the save is done:
  // another game on the same drive waits for it, then merges with it.
  uint16_t table = 0;
  const uint16_t opened =
      dos::OpenOrCreate(name.view(), dos::kAccessReadWrite | dos::kDenyWrite, table);
  if (opened == dos::kErrorSharing) return false;  // never saved past another game's hold
  const bool held = opened == 0;
  if (held && place >= 1 && place <= kHighScoreCount) {
    std::array<uint8_t, kHighScoreFileSize> onDisk{};
    uint16_t got = 0;
    // An empty file is one that was missing: the table in memory stands.
    if (dos::Read(table, onDisk, got) == 0 && got > 0 &&
        !MergeWithFile(place, std::span(onDisk.data(), got))) {
      dos::Close(table);
      return true;
    }
  }
  const auto bytes = HighScoreBytes();
  bool saved = SaveThroughTemporary(bytes);
  if (!saved && held) saved = RewriteInPlace(table, bytes);
  if (held) dos::Close(table);
  return saved;
}

namespace {

// The typed name, drawn from the place where the list shows "_".
library::ShortText EnterName(int16_t placeX, int16_t placeY) {
  using library::KeyCode;
  graph::settextjustify(graph::LEFT_TEXT, graph::CENTER_TEXT);
  library::ShortText name;
  auto at = [&](std::string_view text) {
    return static_cast<int16_t>(placeX + graph::textwidth(text));
  };
  const rt::AskingScope asking(settings::AnswersFor(settings::Asked::Name));
  KeyCode key;
  do {
    key = library::GetKey();
  } while (key != 13 && key != 27 && (key < 32 || key > 127));
  while (key != 13 && key != 27) {
    graph::setcolor(backgroundColour);
    graph::outtextxy(at(name), placeY, "_");
    if (key == 8) {
      if (!name.empty()) {
        const std::string_view shorter = name.view().substr(0, name.size() - 1);
        graph::outtextxy(at(shorter), placeY, name.view().substr(name.size() - 1));
        name = shorter;
      }
    } else if (name.size() < kMaxNameLength) {
      graph::setcolor(14);
      const char c = static_cast<char>(key);
      graph::outtextxy(at(name), placeY, std::string_view(&c, 1));
      name += c;
    }
    graph::setcolor(14);
    graph::outtextxy(at(name), placeY, "_");
    do {
      key = library::GetKey();
    } while (key != 8 && key != 13 && key != 27 && (key < 32 || key > 127));
  }
  return name;
}

}  // namespace

library::KeyCode RecordHighScore() {
  const auto before = highScores;
  // A practice score is shown no place: the table stands as it is.
  const int16_t p = practiceGame ? static_cast<int16_t>(kHighScoreCount + 1) : RankScore(score);

  ClearGameScreen();
  const int16_t centre = graph::getmaxx() / 2;
  graph::settextstyle(display::GameFont, graph::HORIZ_DIR, 1);
  graph::setusercharsize(5, 2, 2, 1);
  graph::settextjustify(graph::CENTER_TEXT, graph::CENTER_TEXT);
  const std::string_view heading = settings::Say(settings::Msg::HighScores);
  const int16_t h = graph::textheight(heading);
  const int16_t y = h / 2 + 4;
  graph::setcolor(8);
  graph::outtextxy(centre + 1, y + 1, heading);
  graph::setcolor(14);
  graph::outtextxy(centre, y, heading);

  graph::setusercharsize(1, 2, 1, 2);
  int16_t x = 30;
  const int16_t y0 = y + h + 6;
  const int16_t w = 24 * graph::textwidth("_");
  const int16_t step = (3 * graph::textheight(heading)) / 2;
  int16_t lineY = y0;
  int16_t placeX = 0, placeY = 0;
  for (int16_t k = 1; k <= kHighScoreCount; ++k) {
    if (k == p) {
      graph::setcolor(14);
      placeX = x;
      placeY = lineY;
    } else {
      graph::setcolor(11);
    }
    graph::settextjustify(graph::LEFT_TEXT, graph::CENTER_TEXT);
    graph::outtextxy(x, lineY, highScores[k].playerName());
    graph::settextjustify(graph::RIGHT_TEXT, graph::CENTER_TEXT);
    graph::outtextxy(x + w, lineY, library::IntToText(highScores[k].points).view());
    if (k == kHighScoreCount / 2) {
      x = centre + 30;
      lineY = y0;
    } else {
      lineY = lineY + step;
    }
  }

  if (p <= kHighScoreCount) {
    highScores[p].SetPlayerName(EnterName(placeX, placeY).view());
    if (TableChanged(p)) {
      // Silent on the screen, as ever; the host tells the player at the end.
      if (!SaveHighScores(p)) dos::NoteNotSaved(HighScoreFileName().view());
    } else {
      highScores = before;  // a repeat is not stored twice
    }
  }
  ReportGameEnd(p <= kHighScoreCount,
                p <= kHighScoreCount ? highScores[p].playerName() : std::string_view{});

  graph::settextjustify(graph::CENTER_TEXT, graph::CENTER_TEXT);
  const std::string_view question = settings::Say(settings::Msg::AnotherGame);
  const int16_t t = graph::textheight(question);
  graph::setcolor(10);
  graph::outtextxy(centre, graph::getmaxy() - 10 - t / 2, question);
  if (practiceGame) {
    // Why the score is not in the table.
    graph::setcolor(12);
    const int16_t lastRowY = static_cast<int16_t>(y0 + (kHighScoreCount / 2 - 1) * step);
    graph::outtextxy(centre, (lastRowY + graph::getmaxy() - 10 - t / 2) / 2,
                     settings::Say(settings::Msg::NotRanked));
  }
  const rt::AskingScope asking(settings::AnswersFor(settings::Asked::AnotherGame));
  library::KeyCode key;
  do {
    key = library::UpperKey(library::GetKey());
    if (key != 13 && key != 27) {
      key = static_cast<library::KeyCode>(
          settings::AnswerMeaning(settings::Prompt::AnotherGame, static_cast<char>(key)));
    }
  } while (key == 0);
  return key;
}

}  // namespace quinta::game
