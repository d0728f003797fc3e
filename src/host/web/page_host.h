// The page's side of the machine: paces machine time against the page's
// clock, yielding to the browser while the machine is ahead, draws its
// screen into the canvas and hands the speaker to Web Audio.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/options.h"
#include "host/script/engine.h"
#include "host/web/keys.h"
#include "host/window/view.h"
#include "machine/machine.h"

namespace quinta::host::web {

// The indexed picture the canvas shows, kept between frames so that a new
// frame hands over only the rows whose indices, or the colours those
// indices show, changed: the start picture's colour cycling changes
// colours, not pixels. The page turns indices into colours where it draws.
class CanvasImage {
 public:
  // The rows [from, to) that now differ from what the canvas shows, all of
  // them when `whole` or when the size changed; of them, [indexFrom,
  // indexTo) hold new indices (empty when only colours changed).
  struct Rows {
    int from = 0, to = 0;
    int indexFrom = 0, indexTo = 0;
  };
  Rows Update(const machine::IndexedPicture& p, bool whole);
  const uint8_t* Indices() const { return index_.data(); }
  const uint8_t* Colours() const { return colours_[0].data(); }
  int Width() const { return w_; }
  int Height() const { return h_; }

 private:
  int w_ = 0, h_ = 0;
  std::vector<uint8_t> index_;
  std::array<std::array<uint8_t, 3>, 256> colours_{};
  std::vector<std::array<uint64_t, 4>> used_;  // the indices in each row
};

// Whether the program's hand is drawn with its hot spot at (x, y) of the
// picture: every outline pixel of one index, every inside pixel of another.
bool HandAt(const machine::IndexedPicture& p, int x, int y);

// An input event as the browser gave it, kept until the program's next look.
struct PageEvent {
  enum Kind : uint8_t { Key, Break, Shift, Move, Button } kind = Key;
  script::Keystroke stroke;
  bool shift = false, ctrl = false, alt = false;
  int x = 0, y = 0, w = 0, h = 0;  // Move: the point and the picture's size on the page
  uint8_t button = 0;
  bool down = false;
};

class PageHost : public machine::Host {
 public:
  // With a script, its commands are fed as the headless host feeds them.
  PageHost(const Options& options, std::vector<script::Command> script);
  ~PageHost() override;
  PageHost(const PageHost&) = delete;
  PageHost& operator=(const PageHost&) = delete;

  void OnLook(machine::Machine& m, machine::Look look) override;
  // Draws what the screen shows now, whatever was drawn before.
  void Present(machine::Machine& m);
  // From the browser's event handlers, which run while the program sleeps.
  void Queue(const PageEvent& e) { events_.push_back(e); }

 private:
  void Pace(machine::Machine& m);
  bool Yield(machine::Machine& m, int ms);
  void Drain(machine::Machine& m);
  void PresentIfChanged(machine::Machine& m);
  void Show(bool whole);
  void Point(const machine::Machine& m);
  bool Idle(const machine::Machine& m) const;
  void FeedSpeaker(const machine::Machine& m, double wallMs);
  void ShotsTaken(machine::Machine& m, size_t before);

  std::unique_ptr<script::ScriptEngine> engine_;
  std::vector<PageEvent> events_;
  window::ScreenWatch watch_;
  machine::IndexedPicture frame_;
  CanvasImage canvas_;
  int handX_ = -1, handY_ = -1;  // where the hand was last seen
  int pointerHidden_ = -1;
  bool sawClock_ = false;
  uint64_t askingSerial_ = 0;
  uint64_t replayAt_ = UINT64_MAX;  // the viewer's change last told to the page

  bool started_ = false;
  double clock_ = 0;     // the page's clock run fast while fast-forward is held (us)
  double lastWall_ = 0;  // the page's own clock at the last pace (us)
  double offset_ = 0;    // clock_ = machine time + offset_
  uint64_t lastPaced_ = 0;
  double lastPresent_ = 0;
  double lastYield_ = 0;
  size_t speakerFed_ = 0;
};

}  // namespace quinta::host::web
