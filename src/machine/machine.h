// The state of a PC of the period: clock, memory, video adapter, keyboard,
// speaker, mouse hardware and interrupt vectors. No global state: a test may
// hold several machines. The platform libraries drive it; a host feeds it
// input and reads its screen and speaker.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quinta::machine {

enum class Adapter : uint8_t { Vga, Ega, Cga, Hercules, Mcga, None };

// BIOS video mode numbers the machine knows.
inline constexpr uint8_t kModeText = 0x03;    // 80 x 25 colour text
inline constexpr uint8_t kModeCga4 = 0x04;    // 320 x 200, 4 colours, B800h
inline constexpr uint8_t kModeEga16 = 0x10;   // 640 x 350, 16 colours
inline constexpr uint8_t kModeVga16 = 0x12;   // 640 x 480, 16 colours
inline constexpr uint8_t kModeVga256 = 0x13;  // 320 x 200, 256 colours, A000h

// An RGB picture, rows top to bottom, 3 bytes a pixel.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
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
};

// Thrown by a host to end the run at once (window closed, `quit`, idle
// limit): no exit handler runs. Program code never catches it.
struct HostStop {
  int status = 0;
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
  uint64_t Now() const { return now_; }        // microseconds since start
  void Advance(uint64_t us) { now_ += us; }    // delays and sleeps
  void Charge(Cost what, uint32_t count = 1);  // a service's period cost
  // Time of day at machine start, in hundredths of a second after midnight.
  uint32_t StartTimeOfDay() const { return startTimeOfDay_; }

  // --- host ---------------------------------------------------------------
  void SetHost(Host* host) { host_ = host; }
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
    if (InVideoMemory(at)) Touch();
    return &ram_[at];
  }
  const uint8_t* Mem(uint16_t seg, uint16_t off) const { return &ram_[Linear(seg, off)]; }
  uint8_t Peek(uint16_t seg, uint16_t off) const { return ram_[Linear(seg, off)]; }
  void Poke(uint16_t seg, uint16_t off, uint8_t v) {
    const uint32_t at = Linear(seg, off);
    if (InVideoMemory(at)) Touch();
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

  // Text mode: cell (col, row), 0-based, is at B800:(row*80+col)*2.
  int cursorCol = 0, cursorRow = 0;          // 0-based
  uint8_t cursorStart = 13, cursorEnd = 14;  // scan lines; bit 5 of start hides it
  bool blink = true;                         // attribute bit 7 blinks (else bright bg)
  // Character generator loaded by 1103h/1111h-style services: 16 or 14 lines.
  int charGenHeight = 16;
  // Character height byte kept at 0040:0085 (read by programs).
  uint8_t CharHeight() const { return ram_[0x485]; }
  void SetCharHeight(uint8_t h) { ram_[0x485] = h; }

  // 16-colour modes (EGA 640x350, VGA 640x480): one byte a pixel, values 0-15.
  std::vector<uint8_t> planes;
  // Palette registers 0-15 (6-bit rgbRGB EGA colour values) and the border.
  std::array<uint8_t, 16> paletteRegs{};
  uint8_t border = 0;
  // DAC: 256 entries of 6-bit r, g, b.
  std::array<std::array<uint8_t, 3>, 256> dac{};
  // Mode 4: palette 0 (green, red, brown) or 1 (cyan, magenta, white) and the
  // background colour 0-15 (BIOS 0Bh).
  uint8_t cgaPalette = 1;
  uint8_t cgaBackground = 0;

  // Bumped by everything that changes what the screen shows: the mode, video
  // memory taken through Mem() or Poke(), and (through Touch) the palette
  // registers, the DAC, the CGA palette and the cursor, which the BIOS and
  // the graphics library set. Only the blink phases of text mode change the
  // picture without it.
  uint64_t videoSerial = 0;
  void Touch() { ++videoSerial; }

  // The screen as the adapter shows it now, at the mode's own size.
  Picture Frame() const;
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
  // Shift state byte at 0040:0017 (bit 7 Insert toggle, 2 Ctrl, 3 Alt...).
  uint8_t ShiftState() const { return ram_[0x417]; }
  void SetShiftState(uint8_t s) { ram_[0x417] = s; }
  // Machine time when the program last took a key out of the buffer (or
  // flushed it).
  uint64_t lastKeyTaken = 0;

  // --- Ctrl-Break -----------------------------------------------------------
  void PressBreak() { breakPending_ = true; }
  bool BreakPending() const { return breakPending_; }
  Vector GetVector(uint8_t n) const { return vectors_[n]; }
  void SetVector(uint8_t n, Vector v) { vectors_[n] = v; }

  // --- speaker --------------------------------------------------------------
  void Speaker(bool on, uint32_t hz);
  bool speakerOn() const { return speakerOn_; }
  uint32_t speakerHz() const { return speakerHz_; }
  const std::vector<SpeakerEvent>& SpeakerLog() const { return speakerLog_; }

  // --- mouse hardware -------------------------------------------------------
  // Position in the mouse driver's coordinates and button bits (0 left,
  // 1 right) as the host sets them; the driver (platform) keeps its own state
  // in `mouseDriver` so that the host can map window pixels to its range.
  struct MouseHardware {
    int x = 0, y = 0;
    uint8_t buttons = 0;
    // Set by the driver: the range it reports, so hosts can map to it.
    int minX = 0, maxX = 639, minY = 0, maxY = 199;
    // Bumped by the driver each time the program reads the buttons.
    uint64_t reads = 0;
  } mouse;

 private:
  void PowerOn();  // what the power-on self test sets up

  Config config_;
  Costs costs_;
  uint64_t now_ = 0;
  double carry_ = 0;  // sub-microsecond remainder of charged costs
  uint32_t startTimeOfDay_ = 0;
  Host* host_ = nullptr;
  std::vector<uint8_t> ram_;
  uint8_t mode_ = kModeText;
  bool breakPending_ = false;
  std::array<Vector, 256> vectors_{};
  bool speakerOn_ = false;
  uint32_t speakerHz_ = 0;
  std::vector<SpeakerEvent> speakerLog_;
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
