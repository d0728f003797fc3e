// The run time: the chain of exit handlers, program end from anywhere, the
// I/O-error stop, and the language's typed and text files over DOS.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quinta::rt {

// Head of the exit chain. A handler saves the head it replaces when it
// installs itself, and puts it back before it ends, so that it runs next.
// Before a handler runs it is taken off the chain (ExitProc = nullptr).
using ExitProcedure = void (*)();
extern ExitProcedure ExitProc;
extern int16_t ExitCode;
extern bool ErrorPending;  // a run-time stop; any later Halt clears it

// Thrown by Halt and RunError to unwind to RunProgram; never caught by the
// program.
struct ProgramEnd {
  int16_t code;
};

// The first run-time stop of the run (code 0: none). The exit handlers may
// end normally after it; it is kept for the host to report all the same.
struct RunStop {
  int16_t code = 0;
  std::string doing;  // "reading QUINTA.PFT", "changing to the directory C:\DEVKIT"
};
extern RunStop FirstStop;

[[noreturn]] void Halt(int16_t code = 0);
[[noreturn]] void RunError(int16_t code, std::string_view doing = {});
// Ends through RunError when result is not 0 (an I/O result the program does
// not test).
void IOCheck(int16_t result, std::string_view doing = {});
// "run-time error 3 (path not found) changing to the directory C:\DEVKIT"
std::string DescribeStop(const RunStop& stop);

// The program's own work between service calls, which no service sees:
// `steps` passes of a short loop body on the machine's processor.
void Work(uint32_t steps);

// Microseconds of the wall clock, where the host runs in real time for a
// player; nothing where a run must repeat exactly (headless, a script).
std::optional<int64_t> WallClockUs();
// What the program asks while it waits for a key: the keys that answer
// (a character, 13 for Enter, 27 for Esc, 8 for Backspace) and what each
// means, told to the host beside the wait; nothing asked when empty. The
// texts must outlive the wait. It changes nothing the program could see.
struct Answer {
  uint8_t key;
  const char* meaning;
};
void Asking(std::span<const Answer> answers);
// The same for the span of one scope: nothing asked again at its end.
class AskingScope {
 public:
  explicit AskingScope(std::span<const Answer> answers) { Asking(answers); }
  ~AskingScope() { Asking({}); }
  AskingScope(const AskingScope&) = delete;
  AskingScope& operator=(const AskingScope&) = delete;
};
// The host asked for practice games, whose moves may be taken back.
bool PracticeWanted();

// A move as a game record names it: a spare token on (col, row), or the line
// of direction dir from (startCol, startRow) that the token there completes.
struct GameMove {
  int16_t col = 0, row = 0;
  bool spare = false;
  int16_t dir = 0, startCol = 0, startRow = 0;
};
// The game the host gives the program to show instead of play, if any, and
// why its moves stop short: 0 they do not, 1 a damaged link, 2 a link of a
// version this program does not know.
bool ReplayWanted();
std::vector<GameMove> ReplayMoves();
int16_t ReplayFault();
// The viewer's place for the host to show: move `shown` of `total`, and the
// line that stopped it, if any.
void ReplayAt(int16_t shown, int16_t total, bool playing, std::string_view fault = {});

// A game at its end, for the host to keep.
struct GameSummary {
  std::vector<GameMove> moves;
  int16_t score = 0;
  bool practice = false, ranked = false;
  std::string name, language;
  std::vector<std::pair<std::string, int16_t>> table;
};
void GameEnded(const GameSummary& game);

// Runs the program body, then every exit handler, newest first, each once.
// Returns the process's exit status (ExitCode & 0xFF). A run-time stop that
// no handler cleared writes "Runtime error N" on the text screen.
int RunProgram(void (*body)());
// Back to the state before any program ran (tests run several programs).
void ResetRuntime();

// --- files -------------------------------------------------------------------
// Results are the platform's I/O results: 0 or a DOS error number, or
// 100 read error, 101 write error, 102 not assigned, 103 not open,
// 104 not open for input, 105 not open for output.

inline constexpr int16_t kReadError = 100, kWriteError = 101, kNotAssigned = 102, kNotOpen = 103,
                         kNotInput = 104, kNotOutput = 105;
// Bytes a text file moves to or from DOS at a time.
inline constexpr size_t kTextBufferSize = 128;

enum class FileState : uint8_t { Closed, Input, Output, InOut };

struct DataFile {  // unstructured, records of 1 byte
  std::string name;
  uint16_t handle = 0;
  FileState state = FileState::Closed;
};

struct TextFile {    // buffered, line oriented
  std::string name;  // empty: the text console; "PRN": the printer
  uint16_t handle = 0;
  FileState state = FileState::Closed;
  bool console = false;
  std::string buffer;
  size_t pos = 0;
  bool eofSeen = false;
};

// Access mode used by Reset on data files: 0 read, 1 write, 2 both (default).
extern uint8_t FileMode;

void Assign(DataFile& f, std::string_view name);
int16_t Reset(DataFile& f);    // opens an existing file with FileMode
int16_t Rewrite(DataFile& f);  // creates or empties, opens for reading and writing
int16_t Close(DataFile& f);
int16_t BlockRead(DataFile& f, std::span<uint8_t> buffer, uint16_t& got);
int16_t BlockWrite(DataFile& f, std::span<const uint8_t> data, uint16_t& put);
int16_t Seek(DataFile& f, uint32_t pos);
int16_t FileSize(DataFile& f, uint32_t& size);

void Assign(TextFile& f, std::string_view name);
int16_t Reset(TextFile& f);    // for input
int16_t Rewrite(TextFile& f);  // for output
int16_t Close(TextFile& f);
// End of file: at the physical end or at a byte 26.
int16_t Eof(TextFile& f, bool& atEnd);
// Reads up to maxLength characters of one line (CR LF or a lone CR or LF
// ends it, the rest of a longer line is skipped).
int16_t ReadLn(TextFile& f, std::string& line, size_t maxLength);
int16_t Write(TextFile& f, std::string_view text);
int16_t WriteLn(TextFile& f, std::string_view text = {});

}  // namespace quinta::rt
