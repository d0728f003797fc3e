// The tests' one host: inputs fed in order from a queue, each once the
// program has taken the one before and a gap of machine time has passed, a
// function run at every look, and the looks counted by kind. Every test that
// drives the program feeds it through this host.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "machine/machine.h"

namespace quinta::testing {

class TestHost : public machine::Host {
 public:
  using Check = std::function<void(machine::Machine&)>;
  using Condition = std::function<bool(machine::Machine&)>;

  TestHost& Click(int x, int y, uint8_t buttons = 1) { return Drag(x, y, x, y, buttons); }
  // Pressed at one place and released at another.
  TestHost& Drag(int x, int y, int toX, int toY, uint8_t buttons = 1) {
    Step s;
    s.kind = Kind::Click;
    s.x = x, s.y = y, s.buttons = buttons, s.toX = toX, s.toY = toY;
    return Push(std::move(s));
  }
  TestHost& Move(int x, int y) {
    Step s;
    s.kind = Kind::Move;
    s.x = x, s.y = y;
    return Push(std::move(s));
  }
  TestHost& Key(uint8_t scan, uint8_t ch) {
    Step s;
    s.kind = Kind::Key;
    s.scan = scan, s.ch = ch;
    return Push(std::move(s));
  }
  // Machine time that passes before the next step, as a person waits for a
  // beep to end (a beep takes the keys typed during it).
  TestHost& Wait(int ms) {
    Step s;
    s.kind = Kind::Wait;
    s.x = ms;
    return Push(std::move(s));
  }
  TestHost& Do(Check check) {
    Step s;
    s.kind = Kind::Do;
    s.check = std::move(check);
    return Push(std::move(s));
  }
  // Holds the steps after it back until the condition holds at a look.
  TestHost& Until(Condition condition) {
    Step s;
    s.kind = Kind::Until;
    s.until = std::move(condition);
    return Push(std::move(s));
  }
  // Letters, digits, Enter, Esc and Backspace with their usual scan codes.
  TestHost& Type(const std::string& text) {
    for (char c : text) Key(ScanOf(c), static_cast<uint8_t>(c));
    return *this;
  }
  TestHost& Esc() { return Key(0x01, 27); }
  TestHost& Enter() { return Key(0x1C, 13); }

  bool Done() const { return steps_.empty() && !held_; }
  int Looks(machine::Look look) const { return looks_[static_cast<size_t>(look)]; }
  int AllLooks() const { return looks_[0] + looks_[1] + looks_[2] + looks_[3]; }

  // Every look, before any input is fed.
  std::function<void(machine::Machine&, machine::Look)> onLook;
  // Machine time between one input taken and the next fed.
  uint64_t gapUs = 100'000;
  // With nothing left to feed, the run stops (status 124) after this much
  // machine time, or after this many looks at the keyboard or the mouse
  // (for programs that look without time passing); 0: no limit.
  uint64_t idleLimitUs = 0;
  int idleLookLimit = 0;
  // On: after a click, nothing more is fed until the program has read the
  // button up, for routines that read the mouse without time passing.
  bool awaitRelease = false;
  // Off: fed at the program's looks at the mouse only, as a routine that
  // reads the mouse and the keys in turn sees a click only where it reads it.
  bool feedAtKeyboard = true;
  // With nothing left to feed, called at each look that could feed; it may
  // queue more (the end of a line that a turn has only just shown).
  std::function<void()> more;

  void OnLook(machine::Machine& m, machine::Look look) override {
    ++looks_[static_cast<size_t>(look)];
    if (onLook) onLook(m, look);
    if (held_) {
      if (m.ButtonReads() > readsAtPress_) {
        m.ReleaseButtons(m.Buttons(), 0);
        m.MoveMouse(releaseX_, releaseY_);
        held_ = false;
        releasing_ = awaitRelease;
        readsAtRelease_ = m.ButtonReads();
        takenAt_ = m.Now();
      }
      return;
    }
    if (releasing_) {
      if (m.ButtonReads() <= readsAtRelease_) return;
      releasing_ = false;
    }
    if (keyFed_) {
      if (m.KeyWaiting()) return;
      keyFed_ = false;
      takenAt_ = m.LastKeyTaken();
    }
    if (look != machine::Look::Mouse && (look != machine::Look::Keyboard || !feedAtKeyboard)) {
      return;
    }
    if (steps_.empty() && more) more();
    if (steps_.empty()) {
      ++idleLooks_;
      if (idleLimitUs != 0 && m.Now() > takenAt_ + idleLimitUs) throw machine::HostStop{124};
      if (idleLookLimit != 0 && idleLooks_ > idleLookLimit) throw machine::HostStop{124};
      return;
    }
    idleLooks_ = 0;
    // A key the program has not taken yet, however it came, holds the queue.
    if (m.KeyWaiting()) return;
    if (m.Now() < takenAt_ + gapUs || m.Now() < waitUntil_) return;
    Step& s = steps_.front();
    switch (s.kind) {
      case Kind::Click:
        m.MoveMouse(s.x, s.y);
        m.PressButtons(s.buttons);
        readsAtPress_ = m.ButtonReads();
        releaseX_ = s.toX;
        releaseY_ = s.toY;
        held_ = true;
        break;
      case Kind::Move:
        m.MoveMouse(s.x, s.y);
        takenAt_ = m.Now();
        break;
      case Kind::Key:
        m.PushKey(s.scan, s.ch);
        keyFed_ = true;
        break;
      case Kind::Wait:
        waitUntil_ = m.Now() + 1000 * static_cast<uint64_t>(s.x);
        break;
      case Kind::Do:
        s.check(m);
        takenAt_ = m.Now() - gapUs;  // a check is no input: the next one may follow
        break;
      case Kind::Until:
        if (!s.until(m)) return;
        takenAt_ = m.Now() - gapUs;
        break;
    }
    steps_.pop_front();
  }

  static uint8_t ScanOf(char c) {
    static const char* rows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const uint8_t first[] = {0x02, 0x10, 0x1E, 0x2C};
    if (c == ' ') return 0x39;
    if (c == '\b') return 0x0E;
    if (c == '\r') return 0x1C;
    const char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    for (int r = 0; r < 4; ++r)
      for (int i = 0; rows[r][i] != 0; ++i)
        if (rows[r][i] == u) return static_cast<uint8_t>(first[r] + i);
    return 0;
  }

 private:
  enum class Kind { Click, Move, Key, Wait, Do, Until };
  struct Step {
    Kind kind = Kind::Do;
    int x = 0, y = 0;
    uint8_t buttons = 0, scan = 0, ch = 0;
    Check check;
    Condition until;
    int toX = 0, toY = 0;
  };
  TestHost& Push(Step s) {
    steps_.push_back(std::move(s));
    return *this;
  }
  std::deque<Step> steps_;
  std::array<int, 4> looks_{};
  bool held_ = false;
  bool keyFed_ = false;
  bool releasing_ = false;
  uint64_t readsAtPress_ = 0, readsAtRelease_ = 0;
  int releaseX_ = 0, releaseY_ = 0;
  uint64_t takenAt_ = 0;
  uint64_t waitUntil_ = 0;
  int idleLooks_ = 0;
};

}  // namespace quinta::testing
