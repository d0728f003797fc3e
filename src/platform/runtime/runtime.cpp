/*
 * Carries a program from start to exit code and gives it data and text files over DOS handles.
 * Halt and RunError leave by throwing ProgramEnd, which RunProgram catches before it runs the exit
 * handlers, flushes the screen, prints a pending error and closes files. File calls return 0 or an
 * error code instead of throwing; the caller passes that code to IOCheck to turn it into a stop.
 * Text files go through one buffer per file, filled by Fill and emptied by FlushText, while data
 * files go straight to DOS. Calls that talk to the host do nothing, or give an empty answer, when
 * no machine is bound.
 */
#include "platform/runtime/runtime.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "machine/machine.h"
#include "platform/crt/crt.h"
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace quinta::rt {

// Head of the exit chain. RunProgram clears it before calling a handler, so a handler that wants
// the earlier ones to run must put the head it saved back here.
ExitProcedure ExitProc = nullptr;
int16_t ExitCode = 0;
bool ErrorPending = false;
RunStop FirstStop;
uint8_t FileMode = dos::kAccessReadWrite;

void Halt(int16_t code) {
  ExitCode = code;
  ErrorPending = false;
  throw ProgramEnd{code};
}

// An error raised later, say in an exit handler, replaces ExitCode but not FirstStop, which keeps
// the cause that began the shutdown. Code 0 marks FirstStop as still empty.
void RunError(int16_t code, std::string_view doing) {
  ExitCode = code;
  ErrorPending = true;
  if (FirstStop.code == 0) FirstStop = {code, std::string(doing)};
  throw ProgramEnd{code};
}

void IOCheck(int16_t result, std::string_view doing) {
  if (result != 0) RunError(result, doing);
}

// Code 2 with doing "reading scores" gives "run-time error 2 (file not found) reading scores"; a
// code without a name leaves out the brackets.
std::string DescribeStop(const RunStop& stop) {
  static const std::map<int16_t, const char*> kNames = {
      {2, "file not found"},
      {3, "path not found"},
      {4, "too many open files"},
      {5, "access denied"},
      {6, "invalid handle"},
      {12, "invalid access code"},
      {15, "invalid drive"},
      {25, "seek error"},
      {kReadError, "read error"},
      {kWriteError, "write error"},
      {kNotAssigned, "file not assigned"},
      {kNotOpen, "file not open"},
      {kNotInput, "file not open for input"},
      {kNotOutput, "file not open for output"},
  };
  std::string text = "run-time error " + std::to_string(stop.code);
  if (const auto it = kNames.find(stop.code); it != kNames.end()) {
    text += " (" + std::string(it->second) + ")";
  }
  if (!stop.doing.empty()) text += " " + stop.doing;
  return text;
}

void Work(uint32_t steps) {
  if (platform::Bound()) platform::M().Charge(machine::Cost::LoopStep, steps);
}

std::optional<int64_t> WallClockUs() {
  if (!platform::Bound() || !platform::M().config().wallClockUs) return std::nullopt;
  return platform::M().config().wallClockUs();
}

namespace {

// The key word a host types for an answer: letters as small letters.
uint16_t KeyWordOf(uint8_t key) {
  static constexpr uint8_t kLetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                               0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                               0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  uint8_t scan = 0;
  // Capitals are folded first, so both cases of a letter give the same word. The scan code goes in
  // the high byte and the character in the low one: Enter, 13, gives 0x1C0D. A key not handled
  // here keeps scan 0.
  if (key >= 'A' && key <= 'Z') key = static_cast<uint8_t>(key + 32);
  if (key >= 'a' && key <= 'z') scan = kLetterScans[key - 'a'];
  if (key == 13) scan = 0x1C;
  if (key == 27) scan = 0x01;
  if (key == 8) scan = 0x0E;
  if (key == ' ') scan = 0x39;
  return static_cast<uint16_t>(scan << 8 | key);
}

}  // namespace

void Asking(std::span<const Answer> answers) {
  if (!platform::Bound()) return;
  std::array<machine::Machine::Answer, 8> told{};
  // Answers past the eighth are dropped, not reported as an error.
  const size_t n = std::min(answers.size(), told.size());
  for (size_t i = 0; i < n; ++i) told[i] = {KeyWordOf(answers[i].key), answers[i].meaning};
  platform::M().SetAsking(std::span(told.data(), n));
}

bool PracticeWanted() {
  return platform::Bound() && platform::M().config().practice;
}

namespace {

// Record fields are narrowed to the 16 bits the program's own moves use; ToRecord is the way back.
GameMove FromRecord(const util::RecordMove& r) {
  GameMove m;
  m.col = static_cast<int16_t>(r.col);
  m.row = static_cast<int16_t>(r.row);
  m.spare = r.spare;
  m.dir = static_cast<int16_t>(r.dir);
  m.startCol = static_cast<int16_t>(r.startCol);
  m.startRow = static_cast<int16_t>(r.startRow);
  return m;
}

util::RecordMove ToRecord(const GameMove& m) {
  util::RecordMove r;
  r.col = m.col;
  r.row = m.row;
  r.spare = m.spare;
  r.dir = m.dir;
  r.startCol = m.startCol;
  r.startRow = m.startRow;
  return r;
}

}  // namespace

// Guards the replay calls below: only when this is true may config().replay be dereferenced.
bool ReplayWanted() {
  return platform::Bound() && platform::M().config().replay.has_value();
}

std::vector<GameMove> ReplayMoves() {
  std::vector<GameMove> moves;
  if (!ReplayWanted()) return moves;
  for (const auto& r : platform::M().config().replay->moves) moves.push_back(FromRecord(r));
  return moves;
}

int16_t ReplayFault() {
  if (!ReplayWanted()) return 0;
  return static_cast<int16_t>(platform::M().config().replay->fault);
}

void ReplayAt(int16_t shown, int16_t total, bool playing, std::string_view fault) {
  if (!platform::Bound()) return;
  platform::M().SetReplayState({shown, total, playing, std::string(fault)});
}

void GameEnded(const GameSummary& game) {
  if (!platform::Bound()) return;
  machine::GameReport r;
  for (const GameMove& m : game.moves) r.moves.push_back(ToRecord(m));
  r.score = game.score;
  r.practice = game.practice;
  r.ranked = game.ranked;
  r.name = game.name;
  r.language = game.language;
  for (const auto& [name, points] : game.table) r.table.emplace_back(name, points);
  platform::M().ReportGame(r);
}

// A body that returns normally ends with code 0. Handlers run after that and may still change the
// outcome, since a Halt or RunError inside one sets ExitCode and ErrorPending anew.
int RunProgram(void (*body)()) {
  FirstStop = {};
  try {
    body();
    ExitCode = 0;
    ErrorPending = false;
  } catch (const ProgramEnd&) {
    // ExitCode and ErrorPending were set by Halt or RunError.
  }
  // Each handler is taken off the chain before it runs, so one that ends the
  // program again never runs twice; the chain goes on with the head it left.
  while (ExitProc != nullptr) {
    const ExitProcedure handler = ExitProc;
    ExitProc = nullptr;
    try {
      handler();
    } catch (const ProgramEnd&) {
    }
  }
  crt::Flush();
  if (ErrorPending) {
    dos::WriteStdOut("Runtime error " + std::to_string(ExitCode) + "\r\n");
  }
  // Files are closed only now because exit handlers may still be writing to them. This works on
  // DOS handles, so text still held in a TextFile's buffer must have been written by Close before.
  dos::CloseAll();
  // Only the low byte reaches the caller: 256 comes back as 0 and -1 as 255.
  return ExitCode & 0xFF;
}

void ResetRuntime() {
  ExitProc = nullptr;
  ExitCode = 0;
  ErrorPending = false;
  FirstStop = {};
  FileMode = dos::kAccessReadWrite;
}

// --- data files ------------------------------------------------------------------

namespace {

int16_t Result(uint16_t dosError) {
  return static_cast<int16_t>(dosError);
}

std::span<const uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace

// The whole record is replaced, so a handle still open in f is forgotten rather than closed; call
// Close first.
void Assign(DataFile& f, std::string_view name) {
  f = DataFile{};
  f.name = std::string(name);
}

int16_t Reset(DataFile& f) {
  if (f.state != FileState::Closed) Close(f);
  // Only the low three bits of FileMode choose the access, so 0x42 opens with access 2. Text files
  // ignore FileMode.
  const uint8_t access = FileMode & 0x07;
  uint16_t h = 0;
  const uint16_t e = dos::Open(f.name, access, h);
  if (e != 0) return Result(e);
  f.handle = h;
  f.state = access == dos::kAccessRead    ? FileState::Input
            : access == dos::kAccessWrite ? FileState::Output
                                          : FileState::InOut;
  return 0;
}

int16_t Rewrite(DataFile& f) {
  if (f.state != FileState::Closed) Close(f);
  uint16_t h = 0;
  const uint16_t e = dos::Create(f.name, 0, h);
  if (e != 0) return Result(e);
  f.handle = h;
  f.state = FileState::InOut;
  return 0;
}

int16_t Close(DataFile& f) {
  if (f.state == FileState::Closed) return kNotOpen;
  // Marked closed before DOS is asked, so even a failing close leaves the record closed and a
  // second Close returns kNotOpen.
  f.state = FileState::Closed;
  return Result(dos::Close(f.handle));
}

// A short read is not an error here: the result is 0 and got tells how many bytes came, so the
// caller has to compare.
int16_t BlockRead(DataFile& f, std::span<uint8_t> buffer, uint16_t& got) {
  got = 0;
  if (f.state == FileState::Closed) return kNotOpen;
  return Result(dos::Read(f.handle, buffer, got));
}

int16_t BlockWrite(DataFile& f, std::span<const uint8_t> data, uint16_t& put) {
  put = 0;
  if (f.state == FileState::Closed) return kNotOpen;
  // An empty block writes nothing (a DOS write of 0 bytes would cut the file).
  if (data.empty()) return 0;
  return Result(dos::Write(f.handle, data, put));
}

int16_t Seek(DataFile& f, uint32_t pos) {
  if (f.state == FileState::Closed) return kNotOpen;
  // The DOS offset is signed; 0x80000000 would turn negative in the cast below.
  if (pos > 0x7FFFFFFF) return Result(dos::kErrorSeek);
  uint32_t at = 0;
  return Result(dos::Seek(f.handle, static_cast<int32_t>(pos), dos::kSeekSet, at));
}

int16_t FileSize(DataFile& f, uint32_t& size) {
  size = 0;
  if (f.state == FileState::Closed) return kNotOpen;
  uint32_t here = 0, end = 0, back = 0;
  // The size is found by moving: note the position, seek to the end, then go back. With the
  // position at 100 in a 512-byte file, here is 100, end is 512, and the file stands at 100 again.
  // If a seek fails, size stays 0.
  if (uint16_t e = dos::Seek(f.handle, 0, dos::kSeekCur, here)) return Result(e);
  if (uint16_t e = dos::Seek(f.handle, 0, dos::kSeekEnd, end)) return Result(e);
  if (uint16_t e = dos::Seek(f.handle, static_cast<int32_t>(here), dos::kSeekSet, back)) {
    return Result(e);
  }
  size = end;
  return 0;
}

// --- text files --------------------------------------------------------------------

namespace {

constexpr uint8_t kEofByte = 26;

// Writes out what an output file holds in its buffer.
int16_t FlushText(TextFile& f) {
  if (f.buffer.empty()) return 0;
  std::string out;
  // The buffer is emptied before the write, so after a failure the same text is not sent a second
  // time by a later Write or Close.
  out.swap(f.buffer);
  if (f.console) {
    crt::Write(out);
    return 0;
  }
  uint16_t put = 0;
  if (uint16_t e = dos::Write(f.handle, Bytes(out), put)) return Result(e);
  // DOS can accept fewer bytes than asked without an error, as on a full disk; that counts as a
  // write error.
  return put == out.size() ? 0 : kWriteError;
}

// Makes sure a character is there to look at, unless the file has ended.
int16_t Fill(TextFile& f) {
  // Once a read has returned nothing, eofSeen stops further reads until the file is Reset.
  if (f.pos < f.buffer.size() || f.eofSeen) return 0;
  f.buffer.assign(kTextBufferSize, '\0');
  uint16_t got = 0;
  const uint16_t e =
      dos::Read(f.handle, {reinterpret_cast<uint8_t*>(f.buffer.data()), f.buffer.size()}, got);
  f.buffer.resize(got);
  f.pos = 0;
  if (e != 0) return Result(e);
  if (got == 0) f.eofSeen = true;
  return 0;
}

// The next character, or none at the end (the physical end or a byte 26).
int16_t PeekChar(TextFile& f, int& ch) {
  ch = -1;
  if (int16_t e = Fill(f)) return e;
  if (f.pos >= f.buffer.size()) return 0;
  const auto c = static_cast<uint8_t>(f.buffer[f.pos]);
  // Byte 26 is reported as the end but not stepped over, so each later look finds the end again
  // even if more bytes follow.
  if (c != kEofByte) ch = c;
  return 0;
}

int16_t CheckInput(const TextFile& f) {
  if (f.state == FileState::Closed) return kNotOpen;
  if (f.state != FileState::Input) return kNotInput;
  return 0;
}

int16_t CheckOutput(const TextFile& f) {
  if (f.state == FileState::Closed) return kNotOpen;
  if (f.state != FileState::Output) return kNotOutput;
  return 0;
}

}  // namespace

void Assign(TextFile& f, std::string_view name) {
  f = TextFile{};
  f.name = std::string(name);
  // An empty name means the console: Reset and Rewrite then use the standard handles, and Close
  // leaves those open.
  f.console = name.empty();
}

int16_t Reset(TextFile& f) {
  if (f.state != FileState::Closed) Close(f);
  f.buffer.clear();
  f.pos = 0;
  f.eofSeen = false;
  if (f.console) {
    f.handle = 0;
  } else {
    uint16_t h = 0;
    if (uint16_t e = dos::Open(f.name, dos::kAccessRead, h)) return Result(e);
    f.handle = h;
  }
  f.state = FileState::Input;
  return 0;
}

int16_t Rewrite(TextFile& f) {
  if (f.state != FileState::Closed) Close(f);
  f.buffer.clear();
  f.pos = 0;
  f.eofSeen = false;
  if (f.console) {
    f.handle = dos::kStdOut;
  } else {
    uint16_t h = 0;
    if (uint16_t e = dos::Create(f.name, 0, h)) return Result(e);
    f.handle = h;
  }
  f.state = FileState::Output;
  return 0;
}

int16_t Close(TextFile& f) {
  if (f.state == FileState::Closed) return kNotOpen;
  int16_t result = 0;
  // What is left in the buffer goes out here, before the handle is closed. If both steps fail, the
  // flush error is the one returned.
  if (f.state == FileState::Output) result = FlushText(f);
  f.state = FileState::Closed;
  f.buffer.clear();
  f.pos = 0;
  if (!f.console) {
    const uint16_t e = dos::Close(f.handle);
    if (result == 0) result = Result(e);
  }
  return result;
}

int16_t Eof(TextFile& f, bool& atEnd) {
  // Set before the checks so that a loop reading until the end also stops when an error is
  // returned.
  atEnd = true;
  if (int16_t e = CheckInput(f)) return e;
  int ch = 0;
  if (int16_t e = PeekChar(f, ch)) return e;
  atEnd = ch < 0;
  return 0;
}

// Characters beyond maxLength are read and dropped: with a limit of 3, "abcdef" gives "abc" and
// the next call starts on the following line. At the end of the file the result is an empty line
// and 0, so only Eof tells that apart from a blank line.
int16_t ReadLn(TextFile& f, std::string& line, size_t maxLength) {
  line.clear();
  if (int16_t e = CheckInput(f)) return e;
  for (;;) {
    int ch = 0;
    if (int16_t e = PeekChar(f, ch)) return e;
    if (ch < 0) return 0;  // a last line without CR
    ++f.pos;
    if (ch == '\n') return 0;  // as editors here end their lines
    if (ch == '\r') break;
    if (line.size() < maxLength) line.push_back(static_cast<char>(ch));
  }
  int ch = 0;
  // The LF of a CR LF pair may lie in the next block, so it is looked at through PeekChar, which
  // refills the buffer. A CR alone also ends the line, and the character after it stays unread.
  if (int16_t e = PeekChar(f, ch)) return e;
  if (ch == '\n') ++f.pos;
  return 0;
}

int16_t Write(TextFile& f, std::string_view text) {
  if (int16_t e = CheckOutput(f)) return e;
  f.buffer.append(text);
  // Console text appears at once; file text waits until the buffer reaches kTextBufferSize and
  // then goes out whole, so an error may surface on a later Write or on Close.
  if (f.console || f.buffer.size() >= kTextBufferSize) return FlushText(f);
  return 0;
}

int16_t WriteLn(TextFile& f, std::string_view text) {
  if (int16_t e = CheckOutput(f)) return e;
  f.buffer.append(text);
  f.buffer.append("\r\n");
  if (f.console || f.buffer.size() >= kTextBufferSize) return FlushText(f);
  return 0;
}

}  // namespace quinta::rt
