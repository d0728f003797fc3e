/*
 * Turns the player's live input into script lines and feeds them to the script engine, so that the
 * recorded text replays the run. Input, Move and Button only add to a queue; OnLook takes at most
 * one entry off its front at a look, and only while the engine has no script of its own left to
 * run. TakeFed copies what the engine recorded into lines_ and notes the time from which the next
 * `wait` counts. Script joins those lines.
 */
#include "host/window/record.h"

#include "host/script/script.h"

namespace quinta::host::window {

namespace {

// A press held this long is a press of its own, not the start of a click.
constexpr uint64_t kClickUs = 300000;

std::optional<std::vector<script::Command>> Parse(const std::string& line) {
  script::ScriptError error;
  return script::ParseScript(line, error);
}

}  // namespace

std::string LiveRecorder::ButtonName(uint8_t bit) {
  return bit == script::kRightButton ? "right" : "left";
}

bool LiveRecorder::Input(const std::string& line) {
  auto commands = Parse(line);
  if (!commands || commands->empty()) return false;
  queue_.push_back(Pending{line});
  return true;
}

void LiveRecorder::Move(int x, int y) {
  if (!queue_.empty() && queue_.back().move) {
    queue_.back().x = x;
    queue_.back().y = y;
    return;
  }
  Pending p;
  p.move = true;
  p.x = x;
  p.y = y;
  queue_.push_back(p);
}

void LiveRecorder::Button(int x, int y, uint8_t bit, bool down, uint64_t wallUs) {
  if (down) {
    Pending p;
    p.press = true;
    p.x = x;
    p.y = y;
    p.bit = bit;
    p.downWall = wallUs;
    queue_.push_back(p);
    return;
  }
  // The newest press of this button that is still undecided becomes a click at the place where it
  // went down. Without one, a `release` is queued, as after a press held too long for a click.
  for (auto it = queue_.rbegin(); it != queue_.rend(); ++it) {
    if (it->press && it->bit == bit) {
      it->press = false;
      it->line =
          "click " + std::to_string(it->x) + " " + std::to_string(it->y) + " " + ButtonName(bit);
      return;
    }
  }
  queue_.push_back(Pending{"release"});
}

void LiveRecorder::TakeFed(machine::Machine& m) {
  const auto& fed = engine_.Recorded();
  for (; seen_ < fed.size(); ++seen_) {
    const std::string& line = fed[seen_];
    lines_.push_back(line);
    if (line.rfind("wait ", 0) == 0) {
      // A script's own wait: the next one counts from its end.
      scriptWaitEnd_ = m.Now() + std::stoull(line.substr(5)) * 1000;
    } else {
      scriptWaitEnd_ = 0;
      waitStart_ = m.Now();  // a `wait` after an input starts at its look
    }
  }
}

void LiveRecorder::OnLook(machine::Machine& m, machine::Look look, uint64_t wallUs) {
  if (!started_) {
    started_ = true;
    waitStart_ = m.Now();
  }
  if (scriptWaitEnd_ != 0 && m.Now() >= scriptWaitEnd_) {
    scriptWaitEnd_ = 0;
    waitStart_ = m.Now();
  }
  engine_.OnLook(m, look);
  TakeFed(m);
  if (queue_.empty() || !engine_.ScriptOver() || scriptWaitEnd_ != 0) return;

  if (queue_.front().press) {
    // Until the button goes up or 300 ms have passed, the press stays at the front and holds back
    // what was queued after it.
    if (wallUs - queue_.front().downWall < kClickUs) return;
    Pending& p = queue_.front();
    p.press = false;
    p.line = "press " + ButtonName(p.bit);
    // A `press` line has no coordinates, so the pointer must be brought to its place first.
    if (p.x != lastX_ || p.y != lastY_) {
      Pending move;
      move.move = true;
      move.x = p.x;
      move.y = p.y;
      queue_.push_front(move);
    }
  }
  Pending& p = queue_.front();
  if (p.move) {
    // A click carries its own place.
    const bool clickHere = queue_.size() > 1 && !queue_[1].press && !queue_[1].move &&
                           queue_[1].line.rfind("click", 0) == 0 && queue_[1].x == p.x &&
                           queue_[1].y == p.y;
    if ((p.x == lastX_ && p.y == lastY_) || clickHere) {
      // What comes next decides its own wait: an earlier one could be due
      // before it came, and a replay would take it sooner than this run.
      queue_.pop_front();
      due_ = false;
      return;
    }
    p.line = "move " + std::to_string(p.x) + " " + std::to_string(p.y);
  }

  if (!due_) {
    // Rounded up to whole milliseconds, the unit of `wait`: 1500 us after waitStart_ gives 2 ms,
    // so the input is due at waitStart_ + 2000 us.
    const uint64_t ms = (m.Now() - waitStart_ + 999) / 1000;
    dueAt_ = waitStart_ + ms * 1000;
    dueMs_ = ms;
    due_ = true;
  }
  const bool inputLook = look == machine::Look::Keyboard || look == machine::Look::Mouse;
  if (!inputLook || m.Now() < dueAt_) return;

  // p refers to the front entry, so its line and place are read before the pop.
  auto commands = Parse(p.line);
  if (p.move || p.line.rfind("click", 0) == 0) lastX_ = p.x, lastY_ = p.y;
  queue_.pop_front();
  due_ = false;
  if (!commands) return;
  // The wait goes in ahead of the input, whose own line TakeFed adds after the engine has run
  // again at this look.
  if (dueMs_ > 0) lines_.push_back("wait " + std::to_string(dueMs_));
  engine_.Append(std::move(*commands));
  engine_.OnLook(m, look);
  TakeFed(m);
}

bool LiveRecorder::Idle() const {
  return queue_.empty() && engine_.ScriptOver();
}

std::string LiveRecorder::Script() {
  const auto& fed = engine_.Recorded();
  for (; seen_ < fed.size(); ++seen_) lines_.push_back(fed[seen_]);
  std::string s;
  for (const std::string& l : lines_) s += l + '\n';
  return s;
}

}  // namespace quinta::host::window
