#include "machine/machine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

#include "machine/textfont.h"

namespace quinta::machine {

namespace {

constexpr uint32_t kRamSize = 1u << 20;

// BIOS data area (linear addresses).
constexpr uint32_t kBdaMode = 0x449;
constexpr uint32_t kBdaColumns = 0x44A;
constexpr uint32_t kBdaRows = 0x484;  // rows - 1
constexpr uint32_t kBdaCursorPos = 0x450;
constexpr uint32_t kBdaKbdHead = 0x41A;  // offsets relative to segment 0040h
constexpr uint32_t kBdaKbdTail = 0x41C;
constexpr uint16_t kKbdStart = 0x1E;
constexpr uint16_t kKbdEnd = 0x3E;  // one past the 16th slot
constexpr uint32_t kBdaKbdStartPtr = 0x480;
constexpr uint32_t kBdaKbdEndPtr = 0x482;
constexpr uint32_t kBdaEquipment = 0x410;

constexpr uint32_t kTextMem = 0xB8000;
constexpr uint32_t kVga256Mem = 0xA0000;

uint16_t NextSlot(uint16_t off) {
  off += 2;
  return off >= kKbdEnd ? kKbdStart : off;
}

uint32_t LocalTimeOfDay() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  return static_cast<uint32_t>(((tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec) * 100 + ms / 10);
}

}  // namespace

const std::array<std::array<uint8_t, 3>, 16> kStandardColours = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

const std::array<uint8_t, 16> kDefaultPaletteRegs = {0,  1,  2,  3,  4,  5,  20, 7,
                                                     56, 57, 58, 59, 60, 61, 62, 63};

std::array<uint8_t, 3> EgaColour(uint8_t v) {
  auto comp = [v](int primary, int secondary) -> uint8_t {
    return static_cast<uint8_t>(((v >> primary) & 1) * 0xAA + ((v >> secondary) & 1) * 0x55);
  };
  return {comp(2, 5), comp(1, 4), comp(0, 3)};
}

std::array<std::array<uint8_t, 3>, 256> DefaultDac() {
  std::array<std::array<uint8_t, 3>, 256> dac{};
  for (int i = 0; i < 16; ++i) {
    for (int c = 0; c < 3; ++c) dac[i][c] = kStandardColours[i][c] >> 2;
  }
  static constexpr uint8_t kGreys[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                         28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) dac[16 + i] = {kGreys[i], kGreys[i], kGreys[i]};
  // Three intensities, each with three saturations of a 24-step hue circle
  // (blue, magenta, red, yellow, green, cyan, back to blue).
  static constexpr uint8_t kLevels[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
  };
  int n = 32;
  for (const auto& v : kLevels) {
    for (int i = 0; i < 24; ++i) {
      uint8_t r, g, b;
      if (i < 5) {
        r = v[i], g = v[0], b = v[4];
      } else if (i < 8) {
        r = v[4], g = v[0], b = v[8 - i];
      } else if (i < 13) {
        r = v[4], g = v[i - 8], b = v[0];
      } else if (i < 16) {
        r = v[16 - i], g = v[4], b = v[0];
      } else if (i < 21) {
        r = v[0], g = v[4], b = v[i - 16];
      } else {
        r = v[0], g = v[24 - i], b = v[4];
      }
      dac[n++] = {r, g, b};
    }
  }
  return dac;  // 248-255 stay black
}

Costs Costs::Period486() {
  Costs c;
  auto set = [&c](Cost what, double cost) { c.us[static_cast<size_t>(what)] = cost; };
  set(Cost::BiosCall, 10.0);  // INT 10h / 16h entry, dispatch and return through the ROM
  set(Cost::DosCall, 50.0);   // INT 21h: a mode switch into the kernel and its checks
  set(Cost::DosByte, 0.5);    // cached disk data, about 2 MB/s
  set(Cost::MouseCall, 20.0);
  set(Cost::GraphCall, 1.5);  // far call, viewport clipping and colour set-up
  set(Cost::Pixel, 0.2);      // one local-bus video memory access with plane set-up
  set(Cost::TextCell, 1.0);   // a cell through direct video writes
  // About 80 cycles: 16-bit code that keeps its variables in memory.
  set(Cost::LoopStep, 1.2);
  return c;
}

Machine::Machine(Config config) : config_(std::move(config)), ram_(kRamSize, 0) {
  PowerOn();
}

void Machine::Reset(Config config) {
  config_ = std::move(config);
  ChooseLedger();
  std::fill(ram_.begin(), ram_.end(), uint8_t{0});
  now_ = 0;
  subUs_ = 0;
  changes_ = 0;
  readUntil_ = Host::kNever;
  polls_ = {};
  breakPending_ = false;
  vectors_.fill(nullptr);
  speakerOn_ = false;
  speakerHz_ = 0;
  speakerLog_.clear();
  cursorCol_ = cursorRow_ = 0;
  cursorStart_ = 13, cursorEnd_ = 14;
  charGenHeight_ = 16;
  dac_ = {};
  videoSerial_ = 0;
  lastKeyTaken_ = 0;
  waitingFor_ = nullptr;
  mouseX_ = mouseY_ = 0;
  mouseRange_ = {};
  buttons_ = 0;
  buttonReads_ = 0;
  presses_ = {};
  PowerOn();
}

void Machine::PowerOn() {
  costs_ = Costs::Period486();
  if (config_.speed > 0 && config_.speed != 1.0) {
    for (auto& us : costs_.us) us /= config_.speed;
  }
  for (size_t i = 0; i < costPs_.size(); ++i) {
    costPs_[i] = static_cast<uint64_t>(std::llround(costs_.us[i] * kPsPerUs));
  }
  startTimeOfDay_ = config_.realClock ? LocalTimeOfDay() : 12u * 60 * 60 * 100;
  ram_[kBdaKbdHead] = ram_[kBdaKbdTail] = kKbdStart;
  ram_[kBdaKbdStartPtr] = kKbdStart;
  ram_[kBdaKbdEndPtr] = kKbdEnd;
  // Equipment word: 80-column colour, or monochrome for the Hercules card.
  ram_[kBdaEquipment] = config_.adapter == Adapter::Hercules ? 0x30 : 0x20;
  SetVideoMode(kModeText);
}

Machine::~Machine() = default;

void Machine::LookAt(Look look) {
  ApplyReleases();
  if (host_ != nullptr) host_->OnLook(*this, look);
  if (breakPending_) {
    breakPending_ = false;
    // The BIOS stores Ctrl-Break as the 0000h word before it calls 1Bh.
    PushKey(0, 0);
    if (Vector v = vectors_[0x1B]) v();
  }
  // A wait for another game is on the wall clock: never a quiet poll.
  if (ledger_ && waitingFor_ == nullptr) NotePoll(look);
}

uint64_t Machine::MachineDue(bool reads) const {
  uint64_t due = breakPending_ ? 0 : Host::kNever;
  for (const ButtonPress& p : presses_) {
    if (!p.releasing) continue;
    // A release waits for the driver's read of the buttons, or its hold.
    if (reads || buttonReads_ != p.readsAt) return 0;
    if (p.holdUs != kHoldUntilRead) due = std::min(due, p.at + p.holdUs);
  }
  return due;
}

uint64_t Machine::QuietSteps(Look look, uint64_t stepUs, uint64_t most) {
  polls_.looks |= static_cast<uint8_t>(1u << static_cast<unsigned>(look));
  if (!ledger_ || stepUs == 0) return 0;
  const uint64_t due = std::min(host_->QuietUntil(*this, look), MachineDue(false));
  // Step k looks at now + k * step; it is quiet while that is before `due`.
  if (due <= now_ + stepUs) return 0;
  return std::min(most, (due - now_ - 1) / stepUs);
}

// A program that polls the keyboard, the mouse or the clock repeats a lap of
// looks. Once the last laps were the same and nothing changed in them, the
// laps to come are the same too until the host or the machine does
// something: they are passed over at once, each charged as it would have
// been. The lap must have repeated for a while first, so that a loop that
// changes something only every few laps (a palette cycle) is never taken
// for one that waits.
void Machine::NotePoll(Look look) {
  Polls& p = polls_;
  const uint64_t nowPs = NowPs();
  Poll poll;
  poll.ps = nowPs - p.lastPs;
  poll.changes = Changes();
  poll.reads = buttonReads_ - p.lastReads;
  poll.readUntil = readUntil_;
  poll.looks = static_cast<uint8_t>(p.looks | (1u << static_cast<unsigned>(look)));
  p.lastPs = nowPs;
  p.lastReads = buttonReads_;
  p.looks = 0;
  readUntil_ = Host::kNever;

  const uint64_t at = p.count++;
  p.ring[at % Polls::kSize] = poll;
  for (size_t lap = 1; lap <= Polls::kLongest; ++lap) {
    p.same[lap] = at >= lap && p.ring[(at - lap) % Polls::kSize] == poll ? p.same[lap] + 1 : 0;
  }
  for (size_t lap = 1; lap <= Polls::kLongest; ++lap) {
    // At least 16 looks and four laps the same.
    if (p.same[lap] + lap < std::max<size_t>(16, 4 * lap)) continue;
    PassQuietLaps(lap);
    return;
  }
}

void Machine::PassQuietLaps(size_t lap) {
  Polls& p = polls_;
  const uint64_t last = p.count - 1;
  uint64_t lapPs = 0, reads = 0;
  for (size_t i = 0; i < lap; ++i) reads += p.ring[(last - i) % Polls::kSize].reads;
  const uint64_t machineDue = MachineDue(reads > 0);
  std::array<uint64_t, Polls::kLongest> dueAt{};  // of each look of the lap, in ps
  std::array<uint64_t, Polls::kLongest> endPs{};  // each look's offset in the lap
  for (size_t i = 0; i < lap; ++i) {
    // The looks to come, in order: those of the last lap again.
    const Poll& poll = p.ring[(last - lap + 1 + i) % Polls::kSize];
    lapPs += poll.ps;
    endPs[i] = lapPs;
    uint64_t due = std::min(machineDue, poll.readUntil);
    for (unsigned kind = 0; kind < 4; ++kind) {
      if (poll.looks & (1u << kind)) {
        due = std::min(due, host_->QuietUntil(*this, static_cast<Look>(kind)));
      }
    }
    dueAt[i] = due >= Host::kNever / kPsPerUs ? Host::kNever : due * kPsPerUs;
  }
  if (lapPs == 0) return;
  // No more than an hour at once: a lap that nothing ever answers goes on
  // from there.
  const uint64_t nowPs = NowPs();
  uint64_t laps = 3'600'000'000ull * kPsPerUs / lapPs;
  for (size_t i = 0; i < lap; ++i) {
    // Look i of lap k (from 0) comes at now + k * lapPs + endPs[i]; it
    // must come before its due time.
    if (dueAt[i] <= nowPs + endPs[i]) return;
    laps = std::min(laps, (dueAt[i] - nowPs - endPs[i] - 1) / lapPs + 1);
  }
  const uint64_t ps = subUs_ + laps * lapPs;
  now_ += ps / kPsPerUs;
  subUs_ = ps % kPsPerUs;
  buttonReads_ += laps * reads;
  p.lastPs = NowPs();
  p.lastReads = buttonReads_;
}

// --- video -------------------------------------------------------------------

bool Machine::HasMode(uint8_t mode) const {
  switch (config_.adapter) {
    case Adapter::Vga:
      return mode == kModeText || mode == kModeCga4 || mode == kModeEga16 || mode == kModeVga16 ||
             mode == kModeVga256;
    case Adapter::Ega:
      return mode == kModeText || mode == kModeCga4 || mode == kModeEga16;
    case Adapter::Cga:
      return mode == kModeText || mode == kModeCga4;
    case Adapter::Mcga:
      return mode == kModeText || mode == kModeCga4 || mode == kModeVga256;
    case Adapter::Hercules:
    case Adapter::None:
      return mode == kModeText;
  }
  return false;
}

bool Machine::SetVideoMode(uint8_t mode) {
  if (!HasMode(mode)) return false;
  mode_ = mode;
  paletteRegs_ = kDefaultPaletteRegs;
  border_ = 0;
  cgaPalette_ = 1;
  cgaBackground_ = 0;
  if (config_.adapter == Adapter::Vga || config_.adapter == Adapter::Mcga) dac_ = DefaultDac();
  planes_.clear();
  cursorCol_ = cursorRow_ = 0;
  std::memset(&ram_[kBdaCursorPos], 0, 16);
  blink_ = true;
  ram_[kBdaMode] = mode;
  ram_[kBdaColumns] = mode == kModeText ? 80 : mode == kModeCga4 || mode == kModeVga256 ? 40 : 80;
  ram_[kBdaColumns + 1] = 0;

  switch (mode) {
    case kModeText: {
      for (uint32_t i = 0; i < 0x8000; i += 2) {
        ram_[kTextMem + i] = ' ';
        ram_[kTextMem + i + 1] = 0x07;
      }
      const bool ega = config_.adapter == Adapter::Ega || config_.adapter == Adapter::Hercules;
      const bool cga = config_.adapter == Adapter::Cga;
      const uint8_t height = cga ? 8 : ega ? 14 : 16;
      charGenHeight_ = ega ? 14 : 16;
      cursorStart_ = static_cast<uint8_t>(height - 3);
      cursorEnd_ = static_cast<uint8_t>(height - 2);
      SetCharHeight(height);
      ram_[kBdaRows] = 24;
      break;
    }
    case kModeCga4:
      std::memset(&ram_[kTextMem], 0, 0x4000);
      SetCharHeight(8);
      break;
    case kModeEga16:
    case kModeVga16:
      planes_.assign(static_cast<size_t>(ScreenWidth()) * ScreenHeight(), 0);
      SetCharHeight(mode == kModeEga16 ? 14 : 16);
      ram_[kBdaRows] = mode == kModeEga16 ? 24 : 29;
      break;
    case kModeVga256:
      std::memset(&ram_[kVga256Mem], 0, 320 * 200);
      SetCharHeight(8);
      break;
    default:
      break;
  }
  MarkVideoChanged();
  return true;
}

void Machine::SetCursor(int col, int row) {
  cursorCol_ = col;
  cursorRow_ = row;
  MarkVideoChanged();
}

void Machine::SetCursorShape(uint8_t start, uint8_t end) {
  cursorStart_ = start;
  cursorEnd_ = end;
  MarkVideoChanged();
}

void Machine::SetBlink(bool on) {
  blink_ = on;
  MarkVideoChanged();
}

void Machine::SetCharGenHeight(int lines) {
  charGenHeight_ = lines;
  MarkVideoChanged();
}

void Machine::SetPaletteRegister(int index, uint8_t value) {
  paletteRegs_[static_cast<size_t>(index & 15)] = value & 0x3F;
  MarkVideoChanged();
}

void Machine::SetBorder(uint8_t value) {
  border_ = value & 0x3F;
  MarkVideoChanged();
}

void Machine::SetDacColour(int index, const std::array<uint8_t, 3>& rgb) {
  auto& entry = dac_[static_cast<size_t>(index & 255)];
  for (size_t c = 0; c < 3; ++c) entry[c] = rgb[c] & 0x3F;
  MarkVideoChanged();
}

void Machine::SetCgaPalette(uint8_t palette) {
  cgaPalette_ = palette & 1;
  MarkVideoChanged();
}

void Machine::SetCgaBackground(uint8_t colour) {
  cgaBackground_ = colour & 0x0F;
  MarkVideoChanged();
}

int Machine::ScreenWidth() const {
  switch (mode_) {
    case kModeCga4:
    case kModeVga256:
      return 320;
    case kModeEga16:
    case kModeVga16:
      return 640;
    default:
      return 720;
  }
}

int Machine::ScreenHeight() const {
  switch (mode_) {
    case kModeCga4:
    case kModeVga256:
      return 200;
    case kModeEga16:
      return 350;
    case kModeVga16:
      return 480;
    default:
      return 400;
  }
}

Picture Machine::Frame() const {
  IndexedPicture ip;
  IndexedFrame(ip);
  Picture p;
  p.width = ip.width;
  p.height = ip.height;
  p.rgb.resize(ip.index.size() * 3);
  uint8_t* out = p.rgb.data();
  for (const uint8_t i : ip.index) {
    std::memcpy(out, ip.colours[i].data(), 3);
    out += 3;
  }
  return p;
}

void Machine::IndexedFrame(IndexedPicture& p) const {
  p.width = ScreenWidth();
  p.height = ScreenHeight();
  // Every mode below writes every pixel.
  p.index.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
  p.colours = {};
  uint8_t* index = p.index.data();

  switch (mode_) {
    case kModeCga4: {
      // Index = the pixel's two bits, so that a new background changes one
      // colour and no pixel.
      static constexpr uint8_t kPalettes[2][3] = {{2, 4, 6}, {3, 5, 7}};
      const auto& pal = kPalettes[cgaPalette_ & 1];
      p.colours[0] = kStandardColours[cgaBackground_ & 15];
      for (size_t v = 1; v < 4; ++v) p.colours[v] = kStandardColours[pal[v - 1]];
      for (uint32_t y = 0; y < 200; ++y) {
        const uint8_t* row = &ram_[kTextMem + (y & 1) * 0x2000 + (y >> 1) * 80];
        for (int b = 0; b < 80; ++b) {
          const uint8_t bits = row[b];
          for (int k = 0; k < 4; ++k) *index++ = static_cast<uint8_t>((bits >> (6 - 2 * k)) & 3);
        }
      }
      return;
    }
    case kModeEga16:
    case kModeVga16: {
      for (size_t i = 0; i < 16; ++i) p.colours[i] = EgaColour(paletteRegs_[i] & 63);
      // Pixels the planes do not hold show black, whatever colour 0 is.
      std::fill(p.index.begin(), p.index.end(), uint8_t{16});
      const size_t n = std::min(planes_.size(), p.index.size());
      for (size_t i = 0; i < n; ++i) index[i] = planes_[i] & 15;
      return;
    }
    case kModeVga256: {
      for (size_t i = 0; i < 256; ++i) {
        for (size_t c = 0; c < 3; ++c) {
          const uint8_t v = dac_[i][c] & 63;
          p.colours[i][c] = static_cast<uint8_t>((v << 2) | (v >> 4));
        }
      }
      std::memcpy(index, &ram_[kVga256Mem], 320 * 200);
      return;
    }
    default:
      break;
  }

  // Text mode: 80 x 25 cells of 9 x 16 pixels, colours through the palette
  // registers as a VGA does.
  for (size_t i = 0; i < 16; ++i) p.colours[i] = EgaColour(paletteRegs_[i] & 63);
  const bool blinkOff = blink_ && (now_ / kTextBlinkUs) % 2 == 1;
  const bool cursorShown = (cursorStart_ & 0x20) == 0 && (now_ / kCursorBlinkUs) % 2 == 0;
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      const uint32_t cell = kTextMem + static_cast<uint32_t>(row * 80 + col) * 2;
      const uint8_t ch = ram_[cell];
      const uint8_t attr = ram_[cell + 1];
      const uint8_t fg = attr & 15;
      const uint8_t bg = blink_ ? (attr >> 4) & 7 : attr >> 4;
      const bool hidden = blinkOff && (attr & 0x80);
      const bool lineGraphics = ch >= 0xC0 && ch <= 0xDF;
      const bool cursorHere = cursorShown && row == cursorRow_ && col == cursorCol_;
      for (int y = 0; y < 16; ++y) {
        const uint8_t bits = hidden ? 0 : kTextFont8x16[ch][y];
        const bool cursorLine =
            cursorHere && y >= (cursorStart_ & 0x1F) && y <= (cursorEnd_ & 0x1F);
        uint8_t* out =
            index + static_cast<size_t>(row * 16 + y) * 720 + static_cast<size_t>(col) * 9;
        for (int x = 0; x < 9; ++x) {
          const int bit = x < 8 ? x : (lineGraphics ? 7 : -1);
          const bool on = cursorLine || (bit >= 0 && (bits & (0x80 >> bit)));
          *out++ = on ? fg : bg;
        }
      }
    }
  }
}

std::array<std::string, 25> Machine::TextRows() const {
  std::array<std::string, 25> rows;
  for (int r = 0; r < 25; ++r) {
    rows[r].resize(80);
    for (int c = 0; c < 80; ++c) rows[r][c] = static_cast<char>(ram_[kTextMem + (r * 80 + c) * 2]);
  }
  return rows;
}

// --- keyboard ----------------------------------------------------------------

bool Machine::PushKey(uint8_t scan, uint8_t ch) {
  const uint16_t tail = ram_[kBdaKbdTail];
  const uint16_t next = NextSlot(tail);
  if (next == ram_[kBdaKbdHead]) return false;  // full: the key is lost
  ram_[0x400 + tail] = ch;
  ram_[0x400 + tail + 1] = scan;
  ram_[kBdaKbdTail] = static_cast<uint8_t>(next);
  Changed();
  return true;
}

bool Machine::KeyWaiting() const {
  return ram_[kBdaKbdHead] != ram_[kBdaKbdTail];
}

uint16_t Machine::PeekKey() const {
  if (!KeyWaiting()) return 0;
  const uint32_t at = 0x400 + ram_[kBdaKbdHead];
  return static_cast<uint16_t>(ram_[at] | (ram_[at + 1] << 8));
}

uint16_t Machine::PopKey() {
  if (!KeyWaiting()) return 0;
  const uint16_t key = PeekKey();
  ram_[kBdaKbdHead] = static_cast<uint8_t>(NextSlot(ram_[kBdaKbdHead]));
  lastKeyTaken_ = now_;
  Changed();
  return key;
}

void Machine::FlushKeys() {
  // Thrown-away keys count as taken: the host paces the next input from here.
  if (KeyWaiting()) {
    lastKeyTaken_ = now_;
    Changed();
  }
  ram_[kBdaKbdHead] = ram_[kBdaKbdTail];
}

bool Machine::TypeKey(uint8_t scan, uint8_t ch) {
  if (scan == 0x52 && ch == 0) SetShiftState(ShiftState() ^ 0x80);
  return PushKey(scan, ch);
}

int Machine::KeysWaiting() const {
  const int head = ram_[kBdaKbdHead], tail = ram_[kBdaKbdTail];
  return ((tail - head + (kKbdEnd - kKbdStart)) % (kKbdEnd - kKbdStart)) / 2;
}

// --- mouse -------------------------------------------------------------------

void Machine::MoveMouse(int x, int y) {
  if (x != mouseX_ || y != mouseY_) Changed();
  mouseX_ = x;
  mouseY_ = y;
}

void Machine::PressButtons(uint8_t bits) {
  for (size_t i = 0; i < presses_.size(); ++i) {
    if ((bits & (1u << i)) == 0) continue;
    presses_[i] = {buttonReads_, now_, false, kHoldUntilRead};
  }
  buttons_ |= bits & 0x03;
  Changed();
}

void Machine::ReleaseButtons(uint8_t bits, uint64_t holdUs) {
  for (size_t i = 0; i < presses_.size(); ++i) {
    if ((bits & buttons_ & (1u << i)) == 0) continue;
    presses_[i].releasing = true;
    presses_[i].holdUs = holdUs;
    Changed();
  }
  ApplyReleases();
}

void Machine::ApplyReleases() {
  for (size_t i = 0; i < presses_.size(); ++i) {
    ButtonPress& p = presses_[i];
    if (!p.releasing) continue;
    if (buttonReads_ != p.readsAt || now_ - p.at >= p.holdUs) {
      buttons_ &= static_cast<uint8_t>(~(1u << i));
      p.releasing = false;
      Changed();
    }
  }
}

uint8_t Machine::ReadButtons() {
  ++buttonReads_;
  return buttons_;
}

bool Machine::ReleasePending() const {
  return std::any_of(presses_.begin(), presses_.end(),
                     [](const ButtonPress& p) { return p.releasing; });
}

bool Machine::PressUnread() const {
  for (size_t i = 0; i < presses_.size(); ++i) {
    if ((buttons_ & (1u << i)) != 0 && presses_[i].readsAt == buttonReads_) return true;
  }
  return false;
}

// --- speaker -----------------------------------------------------------------

void Machine::Speaker(bool on, uint32_t hz) {
  if (on != speakerOn_ || (on && hz != speakerHz_)) Changed();
  if (on) {
    if (!speakerOn_ || hz != speakerHz_) speakerLog_.push_back({now_, true, hz});
    speakerHz_ = hz;
  } else if (speakerOn_) {
    speakerLog_.push_back({now_, false, speakerHz_});
  }
  speakerOn_ = on;
}

}  // namespace quinta::machine
