// The state of a PC of the period: clock, memory, video adapter, keyboard,
// speaker, mouse hardware and interrupt vectors. No global state: a test may
// hold several machines. The platform libraries drive it; a host feeds it
// input and reads its screen and speaker.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "util/game_record.h"
#include "util/picture.h"

namespace quinta::machine {

enum class Adapter : uint8_t { Vga, Ega, Cga, Hercules, Mcga, None };

// BIOS video mode numbers the machine knows.
inline constexpr uint8_t kModeText = 0x03;    // 80 x 25 colour text
inline constexpr uint8_t kModeCga4 = 0x04;    // 320 x 200, 4 colours, B800h
inline constexpr uint8_t kModeEga16 = 0x10;   // 640 x 350, 16 colours
inline constexpr uint8_t kModeVga16 = 0x12;   // 640 x 480, 16 colours
inline constexpr uint8_t kModeVga256 = 0x13;  // 320 x 200, 256 colours, A000h

// The screen as a byte a pixel that picks one of 256 colours: what video
// memory holds apart from what the palette makes of it, so that a host can
// tell a change of colours from a change of pixels.
struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> index;                         // rows top to bottom
  std::array<std::array<uint8_t, 3>, 256> colours{};  // RGB of each index
};

// Why the program looks at the machine; the host is called at every look.
enum class Look : uint8_t { Keyboard, Mouse, Clock, Screen };

// Operations of the period PC that cost machine time (see Costs).
enum class Cost : uint8_t {
  BiosCall,   // one INT 10h / INT 16h service
  DosCall,    // one INT 21h service
  DosByte,    // one byte moved by a DOS read or write
  MouseCall,  // one INT 33h service
  GraphCall,  // the fixed part of one graphics library call
  Pixel,      // one pixel written or read by the graphics library
  TextCell,   // one character cell written by the text console
  LoopStep,   // one pass of a short loop of the program's own (a test, an index, a jump)
  Count_
};

// Machine-time costs in microseconds of a 486 at 66 MHz with a local-bus VGA.
struct Costs {
  std::array<double, static_cast<size_t>(Cost::Count_)> us{};
  static Costs Period486();
};

struct SpeakerEvent {
  uint64_t us = 0;  // machine time
  bool on = false;
  uint32_t hz = 0;
};

// An interrupt handler installed in the vector table. nullptr stands for the
// BIOS's own handler (for 1Bh: do nothing).
using Vector = void (*)();

class Machine;

// What a host does at every look of the program (pump events, pace against
// the wall clock, feed script input, take pictures). May throw HostStop.
class Host {
 public:
  virtual ~Host() = default;
  virtual void OnLook(Machine& m, Look look) = 0;
  // The earliest machine time at which OnLook(look) would do anything, the
  // machine staying as it is now (kNever: not for this kind of look). The
  // machine passes over the looks of a program that polls before that time
  // at once, charged as the polls would have been. A host that cannot tell,
  // or paces the run by the wall clock, keeps the default: every look runs.
  static constexpr uint64_t kNever = UINT64_MAX;
  virtual uint64_t QuietUntil(const Machine& m, Look look) const {
    (void)m;
    (void)look;
    return 0;
  }
  // True for a host whose QuietUntil may answer more than 0: the machine
  // keeps its ledger of the program's laps for such a host only.
  virtual bool TellsQuiet() const { return false; }
};

// Thrown by a host to end the run at once (window closed, `quit`, idle
// limit): no exit handler runs. Program code never catches it.
struct HostStop {
  int status = 0;
};

// A game as the program tells it at its end, for the host to keep.
struct GameReport {
  std::vector<util::RecordMove> moves;
  int score = 0;
  bool practice = false;
  bool ranked = false;   // the game went into the high-score table
  std::string name;      // as entered for the table, else empty
  std::string language;  // "fr"
  // The table after the game, best first: which kept games it still holds.
  std::vector<std::pair<std::string, int>> table;
};

// A game for the program to show move by move instead of play.
struct Replay {
  std::vector<util::RecordMove> moves;
  // Why the moves stop short of the game, as the link's reader found it.
  util::DecodedLink::Fault fault = util::DecodedLink::Fault::None;
};

// Where the program's viewer stands: move `shown` of `total` (-1: no viewer
// yet), and the line that stops it at an illegal move or a damaged link.
struct ReplayState {
  int shown = -1;
  int total = 0;
  bool playing = false;
  std::string fault;
  uint64_t at = 0;  // machine time of its last change
};

struct Config {
  Adapter adapter = Adapter::Vga;
  bool mouse = true;
  std::filesystem::path drive = ".";  // host folder that is drive C:
  // Folders, read only, where a file that the root of C: lacks is found
  // (the installed pictures beside a per-user drive).
  std::vector<std::filesystem::path> dataFolders;
  std::string cwd = "\\";   // DOS directory at start, on C:
  double speed = 1.0;       // scales the cost table
  std::string commandLine;  // the program's own arguments, DOS style
  bool realClock = false;   // time of day from the host clock
  // The host's wall clock in microseconds where a player waits on the run
  // (the window, the page), so that work may stop short rather than keep
  // them waiting; empty where a run must repeat exactly.
  std::function<int64_t()> wallClockUs;
  bool practice = false;  // every game a practice game from its start
  // Polling that the host says nothing answers is passed over at once (off
  // only to compare a run with the one that makes every look).
  bool passQuietPolls = true;
  // How long, in wall-clock ms, a wait for another game's hold on a file
  // goes on before it gives up (the file is then not saved); 0: until the
  // hold ends, where a player may close the run.
  uint64_t lockWaitMs = 0;
  std::optional<Replay> replay;
  // Called with every game that ends; the host keeps it (may be empty).
  std::function<void(const GameReport&)> onGameEnd;
};

class Machine {
 public:
  explicit Machine(Config config = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const Config& config() const { return config_; }
  // Back to the state after power-on, keeping the host: the same as a new
  // machine of that configuration, and cheaper where many runs follow.
  void Reset(Config config);

  // --- time -------------------------------------------------------------
  uint64_t Now() const { return now_; }      // microseconds since start
  void Advance(uint64_t us) { now_ += us; }  // delays and sleeps
  // A service's period cost. Kept in whole picoseconds, so that a sum of
  // costs does not depend on the order it was charged in.
  void Charge(Cost what, uint32_t count = 1) {
    const uint64_t ps = subUs_ + costPs_[static_cast<size_t>(what)] * count;
    if (ps < kPsPerUs) {
      subUs_ = ps;
      return;
    }
    now_ += ps / kPsPerUs;
    subUs_ = ps % kPsPerUs;
  }
  // How many of the next `most` steps of a wait of the platform's own
  // (`stepUs` of machine time, then a look) the host would pass over: the
  // caller advances by as many steps at once. These looks never count as the
  // program's polling.
  uint64_t QuietSteps(Look look, uint64_t stepUs, uint64_t most);
  // The program has read the time, and what it read stays until machine
  // time `us`: polling is passed over only up to there.
  void TimeReadUntil(uint64_t us) { readUntil_ = std::min(readUntil_, us); }
  // Time of day at machine start, in hundredths of a second after midnight.
  uint32_t StartTimeOfDay() const { return startTimeOfDay_; }

  // --- host ---------------------------------------------------------------
  void SetHost(Host* host) {
    host_ = host;
    ChooseLedger();
    polls_.Clear();
  }
  Host* host() const { return host_; }
  // Every look at the keyboard, the mouse or the clock comes here: the host
  // runs, then a pending Ctrl-Break is delivered through vector 1Bh.
  void LookAt(Look look);

  // --- memory -------------------------------------------------------------
  // 1 MB of real-mode memory: BIOS data area at 0040:0000, text and CGA
  // memory at B800:0000, mode 13h memory at A000:0000.
  // A writable pointer into video memory (A000h-BFFFh) counts as a change of
  // the screen, so that hosts can tell a still screen without comparing it.
  uint8_t* Mem(uint16_t seg, uint16_t off) {
    const uint32_t at = Linear(seg, off);
    if (InVideoMemory(at)) MarkVideoChanged();
    return &ram_[at];
  }
  const uint8_t* Mem(uint16_t seg, uint16_t off) const { return &ram_[Linear(seg, off)]; }
  uint8_t Peek(uint16_t seg, uint16_t off) const { return ram_[Linear(seg, off)]; }
  void Poke(uint16_t seg, uint16_t off, uint8_t v) {
    const uint32_t at = Linear(seg, off);
    if (InVideoMemory(at)) {
      MarkVideoChanged();
    } else if (ram_[at] != v) {
      Changed();
    }
    ram_[at] = v;
  }
  static uint32_t Linear(uint16_t seg, uint16_t off) {
    return ((uint32_t{seg} << 4) + off) & 0xFFFFF;
  }
  static bool InVideoMemory(uint32_t linear) { return linear >= 0xA0000 && linear < 0xC0000; }

  // --- video --------------------------------------------------------------
  uint8_t VideoMode() const { return mode_; }
  // BIOS service 00h: clears the screen's memory and resets the palette
  // registers, the DAC, the CGA palette and the cursor for the mode. A mode
  // that the adapter does not have is ignored (returns false).
  bool SetVideoMode(uint8_t mode);
  bool HasMode(uint8_t mode) const;
  int ScreenWidth() const;   // pixels of the mode (text: 720)
  int ScreenHeight() const;  // (text: 400)

  // Everything that changes what the screen shows marks it: the mode, the
  // machine's own setters, and a writable pointer into video memory (Mem,
  // Poke, WritablePlanes). Hosts skip a frame whose serial they have seen;
  // only the blink phases of text mode change the picture without it.
  void MarkVideoChanged() { ++videoSerial_; }
  uint64_t VideoSerial() const { return videoSerial_; }

  // Text mode: cell (col, row), 0-based, is at B800:(row*80+col)*2.
  int CursorCol() const { return cursorCol_; }  // 0-based
  int CursorRow() const { return cursorRow_; }
  void SetCursor(int col, int row);
  // Scan lines of the cursor; bit 5 of start hides it.
  uint8_t CursorStart() const { return cursorStart_; }
  uint8_t CursorEnd() const { return cursorEnd_; }
  void SetCursorShape(uint8_t start, uint8_t end);
  // Attribute bit 7 blinks (else it brightens the background).
  bool Blink() const { return blink_; }
  void SetBlink(bool on);
  // Character generator loaded by 1103h/1111h-style services: 16 or 14 lines.
  int CharGenHeight() const { return charGenHeight_; }
  void SetCharGenHeight(int lines);
  // Character height byte kept at 0040:0085 (read by programs).
  uint8_t CharHeight() const { return ram_[0x485]; }
  void SetCharHeight(uint8_t h) {
    if (ram_[0x485] != h) Changed();
    ram_[0x485] = h;
  }

  // 16-colour modes (EGA 640x350, VGA 640x480): one byte a pixel, values 0-15.
  const std::vector<uint8_t>& Planes() const { return planes_; }
  std::span<uint8_t> WritablePlanes() {
    MarkVideoChanged();
    return planes_;
  }
  // Palette registers 0-15 (6-bit rgbRGB EGA colour values) and the border.
  const std::array<uint8_t, 16>& PaletteRegs() const { return paletteRegs_; }
  uint8_t Border() const { return border_; }
  void SetPaletteRegister(int index, uint8_t value);
  void SetBorder(uint8_t value);
  // DAC: 256 entries of 6-bit r, g, b.
  const std::array<std::array<uint8_t, 3>, 256>& Dac() const { return dac_; }
  void SetDacColour(int index, const std::array<uint8_t, 3>& rgb);
  // Mode 4: palette 0 (green, red, brown) or 1 (cyan, magenta, white) and the
  // background colour 0-15 (BIOS 0Bh).
  uint8_t CgaPalette() const { return cgaPalette_; }
  uint8_t CgaBackground() const { return cgaBackground_; }
  void SetCgaPalette(uint8_t palette);
  void SetCgaBackground(uint8_t colour);

  // The screen as the adapter shows it now, at the mode's own size.
  util::RgbPicture Frame() const;
  // The same screen by index and colours, into `out` (its buffer reused).
  void IndexedFrame(IndexedPicture& out) const;
  // The text screen as 25 lines of 80 code page 437 bytes (no line ends).
  std::array<std::string, 25> TextRows() const;

  // --- keyboard -----------------------------------------------------------
  // BIOS type-ahead buffer of 16 slots (holds 15 keys, as the BIOS does).
  // A key is (scan << 8) | character. PushKey drops the key when full.
  bool PushKey(uint8_t scan, uint8_t ch);
  bool KeyWaiting() const;
  uint16_t PeekKey() const;  // 0 when empty
  uint16_t PopKey();         // 0 when empty
  void FlushKeys();
  int KeysWaiting() const;
  // A key typed on the keyboard, as the BIOS's keyboard handler stores it:
  // Insert (52h with no character) also flips the Insert toggle, stored or not.
  bool TypeKey(uint8_t scan, uint8_t ch);
  // Shift state byte at 0040:0017 (bit 7 Insert toggle, 2 Ctrl, 3 Alt...).
  uint8_t ShiftState() const { return ram_[0x417]; }
  void SetShiftState(uint8_t s) {
    if (ram_[0x417] != s) Changed();
    ram_[0x417] = s;
  }
  // Machine time when the program last took a key out of the buffer (or
  // flushed it, or its wait for a key ended).
  uint64_t LastKeyTaken() const { return lastKeyTaken_; }
  void KeyTaken() {
    lastKeyTaken_ = now_;
    Changed();
  }

  // --- Ctrl-Break -----------------------------------------------------------
  void PressBreak() {
    breakPending_ = true;
    Changed();
  }
  bool BreakPending() const { return breakPending_; }
  Vector GetVector(uint8_t n) const { return vectors_[n]; }
  void SetVector(uint8_t n, Vector v) {
    if (vectors_[n] != v) Changed();
    vectors_[n] = v;
  }

  // --- speaker --------------------------------------------------------------
  void Speaker(bool on, uint32_t hz);
  bool speakerOn() const { return speakerOn_; }
  uint32_t speakerHz() const { return speakerHz_; }
  const std::vector<SpeakerEvent>& SpeakerLog() const { return speakerLog_; }

  // --- mouse hardware -------------------------------------------------------
  // Position in the mouse driver's coordinates and button bits (0 left,
  // 1 right) as the host sets them, and the range the driver reports, which
  // the driver sets so that hosts can map window pixels onto it.
  struct MouseRange {
    int minX = 0, maxX = 639, minY = 0, maxY = 199;
  };
  int MouseX() const { return mouseX_; }
  int MouseY() const { return mouseY_; }
  void MoveMouse(int x, int y);
  const MouseRange& MouseLimits() const { return mouseRange_; }
  void SetMouseLimits(const MouseRange& range) {
    if (range.minX != mouseRange_.minX || range.maxX != mouseRange_.maxX ||
        range.minY != mouseRange_.minY || range.maxY != mouseRange_.maxY) {
      Changed();
    }
    mouseRange_ = range;
  }
  // Buttons go down at once. A release waits until the driver has read them
  // down once, so that a click shorter than the program's polling still
  // counts; `holdUs` of machine time from the press ends the wait for a
  // program that never reads them.
  static constexpr uint64_t kHoldUntilRead = UINT64_MAX;
  void PressButtons(uint8_t bits);
  void ReleaseButtons(uint8_t bits, uint64_t holdUs = kHoldUntilRead);
  // The buttons as the driver reads them now, and its read of them.
  uint8_t Buttons() const { return buttons_; }
  uint8_t ReadButtons();
  uint64_t ButtonReads() const { return buttonReads_; }
  // A button went down and the driver has not read it yet.
  bool PressUnread() const;
  // A release still waits for the driver's read.
  bool ReleasePending() const;

  // --- waits outside the machine -----------------------------------------
  // What the program is kept waiting for by the world (another game's hold
  // on a file), for a host to show while it goes on looking; nullptr when
  // nothing. The text lives as long as the program.
  const char* WaitingFor() const { return waitingFor_; }
  void SetWaitingFor(const char* what) { waitingFor_ = what; }

  // What the program asks of the player while it waits for a key: the keys
  // that answer (BIOS key words, to type) and their meanings, for a host to
  // offer as buttons. Only a notice: setting it is no change the program
  // could see, so no wait or picture moves. The texts live as long as the
  // program; the serial grows at every change.
  struct Answer {
    uint16_t key = 0;  // scan << 8 | character
    const char* meaning = "";
    bool operator==(const Answer&) const = default;
  };
  std::span<const Answer> Asking() const { return asking_; }
  uint64_t AskingSerial() const { return askingSerial_; }
  void SetAsking(std::span<const Answer> answers) {
    if (std::equal(answers.begin(), answers.end(), asking_.begin(), asking_.end())) return;
    asking_.assign(answers.begin(), answers.end());
    ++askingSerial_;
  }

  // --- games ------------------------------------------------------------
  void ReportGame(const GameReport& game) {
    if (config_.onGameEnd) config_.onGameEnd(game);
  }
  void SetReplayState(ReplayState state) {
    state.at = state.shown == replayState_.shown && state.playing == replayState_.playing &&
                       state.fault == replayState_.fault
                   ? replayState_.at
                   : now_;
    replayState_ = std::move(state);
  }
  const ReplayState& replayState() const { return replayState_; }

 private:
  ReplayState replayState_;
  void PowerOn();     // what the power-on self test sets up
  void StartClock();  // the costs at the configured speed, the time of day at power-on

  static constexpr uint64_t kPsPerUs = 1'000'000;
  uint64_t NowPs() const { return now_ * kPsPerUs + subUs_; }
  // What the program could notice of the machine and the host's input: any
  // change ends a stretch of polling.
  uint64_t Changes() const { return changes_ + videoSerial_; }
  void Changed() { ++changes_; }

  // The program's looks since the last change, one entry a look, to find the
  // lap of a polling loop that repeats without anything changing.
  struct Poll {
    uint64_t ps = 0;         // machine time since the look before
    uint64_t changes = 0;    // Changes() at the look
    uint64_t reads = 0;      // button reads since the look before
    uint64_t readUntil = 0;  // what the program read of the time stays until then
    uint8_t looks = 0;       // bits of every kind of look since the look before
    bool operator==(const Poll&) const = default;
  };
  struct Polls {
    static constexpr size_t kSize = 32;    // a power of two
    static constexpr size_t kLongest = 8;  // longest lap, in looks
    std::array<Poll, kSize> ring{};
    std::array<uint32_t, kLongest + 1> same{};  // looks in a row equal to the one a lap before
    uint64_t count = 0;
    uint64_t lastPs = 0;
    uint64_t lastReads = 0;
    uint8_t looks = 0;  // of the platform's own waits since the last look
    void Clear() {
      count = 0;
      same.fill(0);
    }
  };
  void NotePoll(Look look);
  void PassQuietLaps(size_t lap);
  // When the machine itself next changes what the program or host sees (a
  // button's release), or kNever; `reads`: the looks to pass read the buttons.
  uint64_t MachineDue(bool reads) const;

  Config config_;
  Costs costs_;
  std::array<uint64_t, static_cast<size_t>(Cost::Count_)> costPs_{};
  uint64_t now_ = 0;
  uint64_t subUs_ = 0;  // picoseconds charged past now_
  uint64_t changes_ = 0;
  uint64_t readUntil_ = Host::kNever;
  Polls polls_;
  uint32_t startTimeOfDay_ = 0;
  Host* host_ = nullptr;
  bool ledger_ = false;  // the looks are noted, and quiet laps passed over
  void ChooseLedger() {
    ledger_ = host_ != nullptr && config_.passQuietPolls && host_->TellsQuiet();
  }
  // calloc's fresh pages are zero already: a page the program never uses is
  // never written, so a machine costs little to make and to end.
  struct FreeRam {
    void operator()(uint8_t* p) const;
  };
  std::unique_ptr<uint8_t[], FreeRam> ram_;
  uint8_t mode_ = kModeText;
  bool breakPending_ = false;
  std::array<Vector, 256> vectors_{};
  bool speakerOn_ = false;
  uint32_t speakerHz_ = 0;
  std::vector<SpeakerEvent> speakerLog_;
  uint64_t lastKeyTaken_ = 0;
  const char* waitingFor_ = nullptr;
  std::vector<Answer> asking_;
  uint64_t askingSerial_ = 0;

  uint64_t videoSerial_ = 0;
  int cursorCol_ = 0, cursorRow_ = 0;
  uint8_t cursorStart_ = 13, cursorEnd_ = 14;
  bool blink_ = true;
  int charGenHeight_ = 16;
  std::vector<uint8_t> planes_;
  std::array<uint8_t, 16> paletteRegs_{};
  uint8_t border_ = 0;
  std::array<std::array<uint8_t, 3>, 256> dac_{};
  uint8_t cgaPalette_ = 1;
  uint8_t cgaBackground_ = 0;

  int mouseX_ = 0, mouseY_ = 0;
  MouseRange mouseRange_;
  uint8_t buttons_ = 0;
  uint64_t buttonReads_ = 0;
  struct ButtonPress {
    uint64_t readsAt = 0;  // the driver's reads when it went down
    uint64_t at = 0;       // machine time
    bool releasing = false;
    uint64_t holdUs = kHoldUntilRead;
  };
  std::array<ButtonPress, 2> presses_{};
  void ApplyReleases();
};

// The usual 16 colours of the 16-colour modes, as RGB.
extern const std::array<std::array<uint8_t, 3>, 16> kStandardColours;

// An EGA colour value (bits rgbRGB: primary RGB in bits 2-0, secondary in
// bits 5-3) as the RGB the monitor shows.
std::array<uint8_t, 3> EgaColour(uint8_t value);
// The palette registers after a mode set: 0 1 2 3 4 5 20 7 56 .. 63.
extern const std::array<uint8_t, 16> kDefaultPaletteRegs;
// The DAC after a mode set to 13h (6-bit components).
std::array<std::array<uint8_t, 3>, 256> DefaultDac();

// Blink phases of the VGA text mode at 70 Hz: characters 16 frames on and 16
// off, the cursor 8 and 8.
inline constexpr uint64_t kTextBlinkUs = 228571;
inline constexpr uint64_t kCursorBlinkUs = 114286;

}  // namespace quinta::machine
