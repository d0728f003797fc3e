/*
 * Carries out DOS calls on files, folders, the console, the clock and the command line, using host
 * system calls and the machine that M() returns. A file call looks up its handle in the shared
 * table through Get or Usable, then acts on the slot's device or host descriptor. Path calls go
 * through Resolve, and the current directory is kept as a list of components. Errors come back as
 * DOS numbers and results through reference parameters. ResetState must run first, since it sets
 * up the standard handles, the drive, the current directory and the program path.
 */
#include "platform/dos/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <vector>

#include "machine/machine.h"
#include "platform/bios/bios.h"
#include "platform/dos/drive.h"
#include "platform/platform.h"

namespace quinta::dos {

namespace fs = std::filesystem;
using machine::Cost;
using platform::M;
using namespace detail;

namespace detail {

// The index is the DOS handle number: 0 to 4 are the standard handles, 5 to 19 are for files.
std::array<Handle, kMaxHandles> handles;
// The current directory from the root down; empty means the root itself.
std::vector<std::string> cwd;

}  // namespace detail

namespace {
std::string programPath;
}  // namespace

namespace detail {

// Adds the fixed price of a call and, when data moved, a price for each byte.
void Charge(size_t bytes) {
  auto& m = M();
  m.Charge(Cost::DosCall);
  if (bytes > 0) m.Charge(Cost::DosByte, static_cast<uint32_t>(bytes));
}

#ifdef QUINTA_TEST_HOOKS
// Test builds only: before each call that changes the disk, a crash test may
// have the process killed (QUINTA_KILL_AT_CHANGE=N kills it at the N-th such
// call, from 1) or slowed down (QUINTA_CHANGE_DELAY_US).
void BeforeChange() {
  // The count is read from the environment once and then runs down over the life of the process; 0
  // or an unset variable turns the kill off.
  static long left = [] {
    const char* n = std::getenv("QUINTA_KILL_AT_CHANGE");
    return n != nullptr ? std::atol(n) : 0L;
  }();
  // Read every time, so that a test may set it in a process it forked.
  const char* d = std::getenv("QUINTA_CHANGE_DELAY_US");
  const long delayUs = d != nullptr ? std::atol(d) : 0L;
  if (left > 0 && --left == 0) ::raise(SIGKILL);
  if (delayUs > 0) ::usleep(static_cast<useconds_t>(delayUs));
}
#else
void BeforeChange() {}
#endif

// Folds the host's many errors into the few DOS numbers; anything not listed counts as access
// denied.
uint16_t FromErrno(int e) {
  switch (e) {
    case ENOENT:
      return 2;
    case ENOTDIR:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EEXIST:
    case ENOTEMPTY:
      return 5;
    default:
      return 5;
  }
}

// Gives the lowest free slot, as DOS does. The search starts at 5, so a closed standard handle is
// not reused for a file. Callers turn an empty result into error 4.
std::optional<uint16_t> FreeHandle() {
  for (uint16_t h = kFirstFileHandle; h < kMaxHandles; ++h) {
    if (!handles[h].open) return h;
  }
  return std::nullopt;
}

Handle* Get(uint16_t h) {
  if (h >= kMaxHandles || !handles[h].open) return nullptr;
  return &handles[h];
}

uint16_t OpenDevice(Device d, uint8_t access, uint16_t& handle) {
  auto h = FreeHandle();
  if (!h) return 4;
  // A device has no host descriptor, hence -1. Read/write access (2) differs from both constants,
  // so it allows both directions.
  handles[*h] = Handle{true, -1, d, access != kAccessWrite, access != kAccessRead};
  handle = *h;
  return 0;
}

void CloseHost(Handle& h) {
  if (h.fd >= 0) ::close(h.fd);
  // Clearing the slot is what frees it for FreeHandle, and it drops the old descriptor number so
  // that it cannot be closed twice.
  h = Handle{};
}

}  // namespace detail

namespace {

// Cooked input from the keyboard, as DOS reads the console: echoed, BS
// edits, Enter ends the line with CR LF.
std::string pendingConsole;

// Collects a whole line before handing out any of it. A buffer smaller than the line gets the
// first part, and later calls get the rest from pendingConsole without waiting for keys.
uint16_t ReadConsole(std::span<uint8_t> buffer, uint16_t& got) {
  if (pendingConsole.empty()) {
    std::string line;
    for (;;) {
      bios::Regs r;
      r.ax = 0x0000;
      bios::Int16(r);
      const auto ch = static_cast<uint8_t>(r.ax & 0xFF);
      if (ch == '\r') break;
      if (ch == '\b') {
        if (!line.empty()) {
          line.pop_back();
          // Backspace only moves the cursor, so the character is wiped by stepping back, writing a
          // space and stepping back again.
          for (uint8_t c : {uint8_t{'\b'}, uint8_t{' '}, uint8_t{'\b'}}) bios::Teletype(c);
        }
        continue;
      }
      if (ch == 0) continue;  // extended keys are not text
      // At most 126 characters are kept, 128 with CR LF. Further ones are neither stored nor
      // echoed, so the screen matches the line.
      if (line.size() < 126) {
        line.push_back(static_cast<char>(ch));
        bios::Teletype(ch);
      }
    }
    bios::Teletype('\r');
    bios::Teletype('\n');
    pendingConsole = line + "\r\n";
  }
  const size_t n = std::min(buffer.size(), pendingConsole.size());
  std::copy_n(pendingConsole.begin(), n, buffer.begin());
  pendingConsole.erase(0, n);
  got = static_cast<uint16_t>(n);
  return 0;
}

}  // namespace

void ResetState() {
  // Old descriptors are closed before the standard slots are filled in. The drive is held before
  // the start folder is resolved, because paths go through that hold, and cwd is emptied so that
  // the last run's folder plays no part. If the start folder cannot be used, the root remains.
  for (auto& h : handles) CloseHost(h);
  handles[0] = Handle{true, -1, Device::Console, true, false};
  handles[1] = Handle{true, -1, Device::Console, false, true};
  handles[2] = Handle{true, -1, Device::Console, false, true};
  handles[3] = Handle{true, -1, Device::Null, true, true};
  handles[4] = Handle{true, -1, Device::Printer, false, true};
  pendingConsole.clear();
  ForgetLiftedAttributes();
  HoldDrive();
  cwd.clear();
  const Resolved r = Resolve(M().config().cwd);
  if (r.error == 0 && r.exists && IsDir(r.host)) cwd = r.parts;
  programPath = "C:\\";
  // Components GAMES and Q give C:\GAMES\Q\QUINTA.EXE; at the root it is C:\QUINTA.EXE.
  for (const auto& p : cwd) programPath += p + "\\";
  programPath += "QUINTA.EXE";
}

void CloseAll() {
  // Starts at 5, so the standard handles stay open.
  for (uint16_t h = kFirstFileHandle; h < kMaxHandles; ++h) CloseHost(handles[h]);
}

uint16_t Close(uint16_t handle) {
  Charge();
  Handle* h = Get(handle);
  if (h == nullptr) return 6;
  CloseHost(*h);
  return 0;
}

// The open handle for a read or a write, or the error (a refused call still
// costs its time).
uint16_t Usable(uint16_t handle, bool write, Handle*& h) {
  h = Get(handle);
  // A closed or out-of-range handle gives 6, an open one used in the wrong direction 5. On success
  // nothing is charged here, because the caller charges once it knows the byte count.
  const uint16_t error = h == nullptr ? 6 : ((write ? h->canWrite : h->canRead) ? 0 : 5);
  if (error != 0) Charge();
  return error;
}

uint16_t Read(uint16_t handle, std::span<uint8_t> buffer, uint16_t& got) {
  got = 0;
  Handle* h = nullptr;
  if (const uint16_t error = Usable(handle, false, h); error != 0) return error;
  // The count returned is 16 bits wide, so one call moves at most 65535 bytes.
  if (buffer.size() > 0xFFFF) buffer = buffer.first(0xFFFF);
  switch (h->device) {
    case Device::Console: {
      const uint16_t e = ReadConsole(buffer, got);
      Charge(got);
      return e;
    }
    case Device::Printer:
    case Device::Null:
      // Success with a count of 0, which a reader takes as the end of the file.
      Charge();
      return 0;
    case Device::None:
      break;
  }
  size_t total = 0;
  // The host may return fewer bytes than asked, so reading goes on until the buffer is full or the
  // file ends. An interrupted call is simply repeated.
  while (total < buffer.size()) {
    const ssize_t n = ::read(h->fd, buffer.data() + total, buffer.size() - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      Charge(total);
      // Bytes read before the failure are still reported along with error 5.
      got = static_cast<uint16_t>(total);
      return 5;
    }
    if (n == 0) break;
    total += static_cast<size_t>(n);
  }
  got = static_cast<uint16_t>(total);
  Charge(total);
  return 0;
}

uint16_t Write(uint16_t handle, std::span<const uint8_t> data, uint16_t& put) {
  put = 0;
  Handle* h = nullptr;
  if (const uint16_t error = Usable(handle, true, h); error != 0) return error;
  if (data.size() > 0xFFFF) data = data.first(0xFFFF);
  switch (h->device) {
    case Device::Console:
      for (uint8_t c : data) {
        bios::Regs r;
        r.ax = static_cast<uint16_t>(0x0E00 | c);
        // Each character is its own teletype call and is charged as one, on top of the DOS charge
        // below.
        bios::Int10(r);
      }
      [[fallthrough]];
    case Device::Printer:  // the printer is not attached: its output goes nowhere
    case Device::Null:
      put = static_cast<uint16_t>(data.size());
      Charge(data.size());
      return 0;
    case Device::None:
      break;
  }
  BeforeChange();
  if (data.empty()) {
    // A write of nothing cuts or extends the file at the current position.
    const off_t pos = ::lseek(h->fd, 0, SEEK_CUR);
    Charge();
    if (pos < 0 || ::ftruncate(h->fd, pos) != 0) return 5;
    return 0;
  }
  size_t total = 0;
  while (total < data.size()) {
    const ssize_t n = ::write(h->fd, data.data() + total, data.size() - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;  // disk full or the like: a short count, as DOS reports it
    }
    total += static_cast<size_t>(n);
  }
  // A short write still returns 0, so a caller has to compare put with the size it asked for.
  put = static_cast<uint16_t>(total);
  Charge(total);
  return 0;
}

uint16_t Seek(uint16_t handle, int32_t offset, uint8_t whence, uint32_t& pos) {
  Charge();
  Handle* h = Get(handle);
  if (h == nullptr) return 6;
  if (whence > kSeekEnd) return 1;
  if (h->device != Device::None) {
    pos = 0;
    return 0;
  }
  const off_t base = whence == kSeekSet   ? 0
                     : whence == kSeekCur ? ::lseek(h->fd, 0, SEEK_CUR)
                                          : ::lseek(h->fd, 0, SEEK_END);
  if (base < 0) return 5;
  // Added in 64 bits so the sum cannot wrap: position 10 with offset -20 gives -10, which is
  // refused with 25.
  const int64_t target = static_cast<int64_t>(base) + offset;
  // DOS pointers are 32 bits; a position before the start is refused.
  if (target < 0 || target > 0xFFFFFFFFLL) return kErrorSeek;
  if (::lseek(h->fd, static_cast<off_t>(target), SEEK_SET) < 0) return kErrorSeek;
  pos = static_cast<uint32_t>(target);
  return 0;
}

uint16_t MakeDir(std::string_view path) {
  Charge();
  const Resolved r = Resolve(path);
  if (r.error != 0) return r.error;
  // An empty component list is the root, which cannot be created. An existing name gives 5 too.
  if (r.device != Device::None || r.exists || r.parts.empty()) return 5;
  if (::mkdir(r.host.c_str(), 0777) != 0) return FromErrno(errno);
  return 0;
}

uint16_t ChangeDir(std::string_view path) {
  Charge();
  if (path.empty()) return 3;
  const Resolved r = Resolve(path);
  // Whatever the reason, a folder that cannot be entered is reported as path not found, and cwd
  // stays unchanged.
  if (r.error != 0 || r.device != Device::None || !r.exists || !IsDir(r.host)) return 3;
  cwd = r.parts;
  return 0;
}

uint16_t GetCurrentDir(uint8_t drive, std::string& path) {
  Charge();
  if (drive != 0 && drive != 3) return 15;
  path.clear();
  // Separators go only between components, so GAMES and Q give GAMES\Q and the root gives an empty
  // string.
  for (size_t i = 0; i < cwd.size(); ++i) {
    if (i > 0) path += '\\';
    path += cwd[i];
  }
  return 0;
}

uint8_t GetCurrentDrive() {
  Charge();
  return 2;
}

uint8_t SetCurrentDrive(uint8_t) {
  Charge();
  return kDrives;
}

void FlushKeyboard() {
  Charge();
  M().FlushKeys();
  // The unread rest of a typed line is input as well, so it is dropped with the waiting keys.
  pendingConsole.clear();
}

namespace {
// Whole clock ticks (1193180 / 65536 a second) since the machine started.
uint64_t TicksElapsed() {
  const uint64_t us = M().Now();
  constexpr uint64_t kDen = 65536ULL * 1000000ULL;
  // Multiplying the full time by 1193180 would overflow 64 bits after about 179 days. Taking whole
  // multiples of kDen and the remainder apart gives the same result without that. One second gives
  // 18 ticks.
  return us / kDen * 1193180 + us % kDen * 1193180 / kDen;
}
constexpr uint64_t kHundredthsPerDay = 24ULL * 60 * 60 * 100;
}  // namespace

void GetTime(uint8_t& hour, uint8_t& minute, uint8_t& second, uint8_t& hundredths) {
  Charge();
  M().LookAt(machine::Look::Clock);
  // The clock moves only at whole ticks, about 5.5 hundredths apart.
  const uint64_t ticks = TicksElapsed();
  // Ticks become hundredths of a second: 100 ticks are 549. They are added to the start time, and
  // the remainder wraps the clock at midnight.
  const uint64_t h100 = (M().StartTimeOfDay() + ticks * 6553600 / 1193180) % kHundredthsPerDay;
  // What was read stays until the next tick: the first microsecond us with
  // us * 1193180 >= (ticks + 1) * 65536 * 10^6, where 65536 * 10^6 is
  // 54925 * 1193180 + 588500.
  const uint64_t next = ticks + 1;
  // The added 1193179 rounds the division up: for the first tick this gives 54925 + 1 = 54926
  // microseconds.
  M().TimeReadUntil(next * 54925 + (next * 588500 + 1193179) / 1193180);
  // For example, 4530099 hundredths split into 12:35:00.99.
  hour = static_cast<uint8_t>(h100 / 360000);
  minute = static_cast<uint8_t>(h100 / 6000 % 60);
  second = static_cast<uint8_t>(h100 / 100 % 60);
  hundredths = static_cast<uint8_t>(h100 % 100);
}

Vector GetVector(uint8_t n) {
  Charge();
  return M().GetVector(n);
}

void SetVector(uint8_t n, Vector v) {
  Charge();
  M().SetVector(n, v);
}

void WriteStdOut(std::string_view text) {
  uint16_t put = 0;
  // The count and the error are dropped, so output to a closed handle vanishes silently.
  Write(kStdOut, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, put);
}

std::string CommandTail() {
  std::string tail = M().config().commandLine;
  // The separating space goes in before the cut, so it counts towards the 126 characters.
  if (!tail.empty() && tail[0] != ' ') tail.insert(tail.begin(), ' ');
  if (tail.size() > kMaxTail) tail.resize(kMaxTail);
  return tail;
}

namespace {
// Splits the tail at runs of blanks and control characters; quotes have no special meaning.
// Comparing as unsigned keeps bytes from 80h up as text where char is signed.
std::vector<std::string> Params() {
  std::vector<std::string> out;
  const std::string tail = CommandTail();
  size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && static_cast<unsigned char>(tail[i]) <= ' ') ++i;
    const size_t start = i;
    while (i < tail.size() && static_cast<unsigned char>(tail[i]) > ' ') ++i;
    if (i > start) out.push_back(tail.substr(start, i - start));
  }
  return out;
}
}  // namespace

int ParamCount() {
  return static_cast<int>(Params().size());
}

std::string ParamStr(int i) {
  if (i == 0) return programPath;
  const auto p = Params();
  // Checked before the subtraction and cast below, so an index outside 1 to the count gives an
  // empty string.
  if (i < 0 || i > static_cast<int>(p.size())) return {};
  return p[static_cast<size_t>(i - 1)];
}

}  // namespace quinta::dos
