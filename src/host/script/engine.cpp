/*
 * Feeds a parsed script to the machine as keys, mouse actions and captures, and ends the run by
 * throwing HostStop. OnLook drives it: at a look it works through the commands that are due, and
 * next_ marks the first one still to come. Every command but Wait needs an input look, the earlier
 * input taken and a gap since then; a Wait starts at any look and runs on machine time. QuietUntil
 * repeats these tests without acting, so a change to one belongs in the other too.
 */
#include "host/script/engine.h"

#include <algorithm>
#include <cstdio>

#include "host/cp437.h"
#include "host/outputs.h"
#include "util/png.h"

namespace quinta::host::script {

using machine::Look;
using machine::Machine;

ScriptEngine::ScriptEngine(std::vector<Command> script, Pacing pacing)
    : script_(std::move(script)), pacing_(std::move(pacing)) {}

bool ScriptEngine::AllTaken(const Machine& m) const {
  return !m.KeyWaiting() && !held_;
}

// The idle limit counts from the latest of these times. waitUntil_ may lie ahead: with a wait
// until 5 s and a limit of 10 s, the run is given up at 15 s, not earlier.
uint64_t ScriptEngine::LastProgress(const Machine& m) const {
  // A viewer that moves on is a run going on.
  const uint64_t replay = pacing_.endWithReplay ? m.replayState().at : 0;
  return std::max({takenAt_, m.LastKeyTaken(), waitUntil_, replay});
}

// Does not return; callers rely on the exception to leave them.
void ScriptEngine::Stop(int status, const std::string& message) {
  std::fprintf(stderr, "quinta: %s\n", message.c_str());
  throw machine::HostStop{status};
}

namespace {

// The time is in seconds with three decimals: 3045000 us gives "3.045 ask", the zeros filling up
// "45". The low byte of a key is its character.
std::string AskedLine(const Machine& m) {
  std::string line = std::to_string(m.Now() / 1000000) + "." + [&] {
    std::string ms = std::to_string(m.Now() / 1000 % 1000);
    return std::string(3 - ms.size(), '0') + ms;
  }() + " ask";
  if (m.Asking().empty()) return line + " nothing";
  for (const Machine::Answer& a : m.Asking()) {
    const auto ch = static_cast<uint8_t>(a.key & 0xFF);
    const std::string key = ch == 13    ? "enter"
                            : ch == 27  ? "esc"
                            : ch == 8   ? "backspace"
                            : ch == ' ' ? "space"
                                        : std::string(1, static_cast<char>(ch));
    line += " " + key + "=" + Cp437ToUtf8(a.meaning);
  }
  return line;
}

}  // namespace

void ScriptEngine::OnLook(Machine& m, Look look) {
  if (m.AskingSerial() != askingSerial_) {
    askingSerial_ = m.AskingSerial();
    asked_.push_back(AskedLine(m));
  }
  // A click or press is taken once the program has read its buttons.
  if (held_ && !m.PressUnread()) {
    held_ = false;
    takenAt_ = std::max(takenAt_, m.Now());
  }
  const bool inputLook = look == Look::Keyboard || look == Look::Mouse;
  if (m.Now() >= pacing_.timeLimitUs)
    Stop(124, "the run reached its --time-limit of " + std::to_string(pacing_.timeLimitUs / 1000) +
                  " ms of machine time");

  while (next_ < script_.size()) {
    const Command& c = script_[next_];
    if (m.Now() < waitUntil_) return;
    if (c.op == Op::Wait) {
      // Counted from this look, not from the end of an earlier wait, so a late look moves the
      // waits after it.
      waitUntil_ = m.Now() + static_cast<uint64_t>(c.ms) * 1000;
      recorded_.push_back(c.record);
      ++next_;
      continue;
    }
    if (!inputLook) return;
    if (!AllTaken(m)) {
      if (m.Now() >= LastProgress(m) + pacing_.idleLimitUs) {
        Stop(124, "script line " + std::to_string(c.line) +
                      ": the program has not taken the earlier input in " +
                      std::to_string(pacing_.idleLimitUs / 1000) + " ms");
      }
      return;
    }
    // With a gap of 100000 us and a key taken at 2000000, the next command goes in at the first
    // input look from 2100000 on.
    if (m.Now() < std::max(takenAt_, m.LastKeyTaken()) + pacing_.inputGapUs) return;
    if (!c.record.empty()) recorded_.push_back(c.record);
    // Recorded and counted before Feed, which may leave by an exception, as Quit does.
    ++next_;
    Feed(m, c);
    // The next input waits for this one to be taken and a gap after it; a
    // `wait` that follows starts now.
    if (c.op != Op::Shot && c.op != Op::Text) takenAt_ = m.Now();
  }

  if (inputLook && pacing_.endWithReplay && ReplayDone(m)) {
    const machine::ReplayState& r = m.replayState();
    // `shown` counts the moves already played, so with 12 shown the fault is at move 13.
    if (!r.fault.empty())
      Stop(65, "the replay stops at move " + std::to_string(r.shown + 1) + ": " + r.fault);
    throw machine::HostStop{0};
  }
  // A click the program never reads is input it does not take: it counts
  // towards the limit like any other wait.
  if (inputLook && m.Now() >= LastProgress(m) + pacing_.idleLimitUs) {
    Stop(124, "the program waited for input " + std::to_string(pacing_.idleLimitUs / 1000) +
                  " ms after the script ended");
  }
}

// OnLook's tests, in its order, asked when they would first pass.
uint64_t ScriptEngine::QuietUntil(const Machine& m, Look look) const {
  // 0 means that there is something to do now, kNever that no passing of time makes this look
  // matter to the script.
  if (held_ && !m.PressUnread()) return 0;
  const bool inputLook = look == Look::Keyboard || look == Look::Mouse;
  if (next_ < script_.size()) {
    if (m.Now() < waitUntil_) return waitUntil_;
    if (script_[next_].op == Op::Wait) return 0;
    if (!inputLook) return kNever;
    if (!AllTaken(m)) return LastProgress(m) + pacing_.idleLimitUs;
    // May already be past, which means the gap is over.
    return std::max(takenAt_, m.LastKeyTaken()) + pacing_.inputGapUs;
  }
  if (inputLook && pacing_.endWithReplay && ReplayDone(m)) return 0;
  return inputLook ? LastProgress(m) + pacing_.idleLimitUs : kNever;
}

// A fault ends a replay before its last move, but a negative `shown` is never done.
bool ReplayDone(const Machine& m) {
  const machine::ReplayState& r = m.replayState();
  return r.shown >= 0 && !r.playing && (r.shown == r.total || !r.fault.empty());
}

void ScriptEngine::Feed(Machine& m, const Command& c) {
  switch (c.op) {
    case Op::Key:
      m.TypeKey(c.scan, c.ch);
      break;
    case Op::Break:
      m.PressBreak();
      break;
    case Op::Move:
      m.MoveMouse(c.x, c.y);
      break;
    case Op::Click:
    case Op::Press:
      // The pointer has to be in place before the buttons go down. A click also lets go at once,
      // so held_ stands for a press not yet read, not for a button still down.
      if (c.op == Op::Click) m.MoveMouse(c.x, c.y);
      m.PressButtons(c.buttons);
      if (c.op == Op::Click) m.ReleaseButtons(c.buttons);
      held_ = true;
      break;
    case Op::Release:
      m.ReleaseButtons(m.Buttons());
      break;
    case Op::Shot:
    case Op::Text: {
      std::error_code ec;
      // The result is not looked at: without the folder, the write below fails and reports it.
      std::filesystem::create_directories(pacing_.shots, ec);
      const auto path = pacing_.shots / c.file;
      std::string error;
      const bool ok = c.op == Op::Shot ? WritePicture(path, m.Frame(), &error)
                                       : WriteTextFile(path, TextDump(m), &error);
      if (!ok) Stop(73, error);
      break;
    }
    case Op::Quit:
      throw machine::HostStop{0};
    case Op::Wait:
      break;
  }
}

}  // namespace quinta::host::script
