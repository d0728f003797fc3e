// A host that feeds clicks and keys in order, each once the program has
// taken the one before and a gap of machine time has passed, and runs checks
// at the program's looks in the same order.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>

#include "machine/machine.h"

namespace quinta::testing {

class ScriptedHost : public machine::Host {
 public:
  using Check = std::function<void(machine::Machine&)>;

  ScriptedHost& Click(int x, int y, uint8_t buttons = 1) { return Drag(x, y, x, y, buttons); }
  // Pressed at one place and released at another.
  ScriptedHost& Drag(int x, int y, int toX, int toY, uint8_t buttons = 1) {
    steps_.push_back({Kind::Click, x, y, buttons, 0, 0, {}, toX, toY});
    return *this;
  }
  ScriptedHost& Move(int x, int y) {
    steps_.push_back({Kind::Move, x, y, 0, 0, 0, {}});
    return *this;
  }
  ScriptedHost& Key(uint8_t scan, uint8_t ch) {
    steps_.push_back({Kind::Key, 0, 0, 0, scan, ch, {}});
    return *this;
  }
  // Machine time that passes before the next step, as a person waits for a
  // beep to end (a beep takes the keys typed during it).
  ScriptedHost& Wait(int ms) {
    steps_.push_back({Kind::Wait, ms, 0, 0, 0, 0, {}});
    return *this;
  }
  ScriptedHost& Do(Check check) {
    steps_.push_back({Kind::Do, 0, 0, 0, 0, 0, std::move(check)});
    return *this;
  }
  // Letters, digits, Enter, Esc and Backspace with their usual scan codes.
  ScriptedHost& Type(const std::string& text) {
    for (char c : text) Key(ScanOf(c), static_cast<uint8_t>(c));
    return *this;
  }
  ScriptedHost& Esc() { return Key(0x01, 27); }
  ScriptedHost& Enter() { return Key(0x1C, 13); }

  bool Done() const { return steps_.empty() && !held_; }
  uint64_t idleLimitUs = 60'000'000;
  uint64_t gapUs = 100'000;

  void OnLook(machine::Machine& m, machine::Look look) override {
    if (held_) {
      if (m.ButtonReads() > readsAtPress_) {
        m.ReleaseButtons(m.Buttons(), 0);
        m.MoveMouse(releaseX_, releaseY_);
        held_ = false;
        takenAt_ = m.Now();
      }
      return;
    }
    if (keyFed_) {
      if (m.KeyWaiting()) return;
      keyFed_ = false;
      takenAt_ = m.LastKeyTaken();
    }
    if (look != machine::Look::Keyboard && look != machine::Look::Mouse) return;
    if (steps_.empty()) {
      if (m.Now() > takenAt_ + idleLimitUs) throw machine::HostStop{124};
      return;
    }
    if (m.Now() < takenAt_ + gapUs || m.Now() < waitUntil_) return;
    Step s = std::move(steps_.front());
    steps_.pop_front();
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
    }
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
  enum class Kind { Click, Move, Key, Wait, Do };
  struct Step {
    Kind kind;
    int x, y;
    uint8_t buttons, scan, ch;
    Check check;
    int toX = 0, toY = 0;
  };
  std::deque<Step> steps_;
  bool held_ = false;
  bool keyFed_ = false;
  uint64_t readsAtPress_ = 0;
  int releaseX_ = 0, releaseY_ = 0;
  uint64_t takenAt_ = 0;
  uint64_t waitUntil_ = 0;
};

}  // namespace quinta::testing
