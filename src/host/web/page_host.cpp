#include "host/web/page_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/clock.h"
#include "host/cp437.h"
#include "shapes/hand.h"

namespace quinta::host::web {

namespace {

// As in the window: how far machine time may fall behind before the debt is
// dropped, how far past its lead a sleep goes, how often the clock is read.
constexpr double kMaxLagUs = 100000;
constexpr double kSlackUs = 8000;
constexpr uint64_t kPaceEveryUs = 1000;  // of machine time
// A program that waits for input alone sleeps until the input, a blink or
// this long.
constexpr double kIdleWaitUs = 1000000;
// The page must stay responsive while the program computes: it gets the
// browser back at least once a frame.
constexpr double kFrameUs = 16667;
constexpr double kFastForward = 8;
constexpr uint64_t kHoldPressUs = 500000;

PageHost* g_host = nullptr;

// clang-format off
// Rows [from, to) to draw again with the 256 RGB colours; of them, rows
// [indexFrom, indexTo) have new indices (none when only colours changed).
EM_JS(void, page_present, (const uint8_t* index, const uint8_t* colours, int w, int h, int from,
                           int to, int indexFrom, int indexTo), {
  Module.page.present(HEAPU8.subarray(index + indexFrom * w, index + Math.max(indexFrom, indexTo) * w),
                      HEAPU8.subarray(colours, colours + 768), w, h, from, to, indexFrom);
});
EM_JS(void, page_pointer, (int hidden), {
  Module.page.pointer(hidden !== 0);
});
EM_JS(void, page_speaker, (double atMs, int on, int hz), {
  Module.page.speaker(atMs, on, hz);
});
EM_JS(void, page_replay_at, (int shown, int total, int playing, const char* fault), {
  Module.page.replayAt(shown, total, playing !== 0, UTF8ToString(fault));
});
EM_JS(void, page_shot, (const char* name), {
  Module.page.shot(UTF8ToString(name));
});
// 1 when input ended the sleep, 0 when its time ran out.
EM_ASYNC_JS(int, page_sleep, (int ms), {
  return await new Promise((wake) => Module.page.sleep(ms, wake));
});
// What the program asks: key characters and meanings, one "c\tmeaning" a
// line (UTF-8); empty when nothing.
EM_JS(void, page_asking, (const char* answers), {
  Module.page.asking(UTF8ToString(answers));
});
EM_JS(int, page_fast_forward, (), {
  return Module.page.fastForward() ? 1 : 0;
});
// clang-format on

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  if (g_host == nullptr) return EM_FALSE;
  PageEvent shift;
  shift.kind = PageEvent::Shift;
  shift.shift = e->shiftKey, shift.ctrl = e->ctrlKey, shift.alt = e->altKey;
  g_host->Queue(shift);
  const DomKey k{e->key,          e->code,        e->shiftKey != 0,
                 e->ctrlKey != 0, e->altKey != 0, e->metaKey != 0};
  // The browser keeps its own keys; the game never sees them.
  if (BrowserKey(k)) return EM_FALSE;
  const KeyResult r = FromDom(k);
  if (type != EMSCRIPTEN_EVENT_KEYDOWN) return r.action != KeyAction::None ? EM_TRUE : EM_FALSE;
  // The BIOS stores nothing for Insert's own repeats: it toggles once.
  if (e->repeat && k.code == "Insert") return EM_TRUE;
  if (r.action == KeyAction::Break) {
    PageEvent b;
    b.kind = PageEvent::Break;
    g_host->Queue(b);
  } else if (r.action == KeyAction::Key) {
    PageEvent key;
    key.kind = PageEvent::Key;
    key.stroke = r.stroke;
    g_host->Queue(key);
  } else {
    return EM_FALSE;
  }
  return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
  if (g_host == nullptr) return EM_FALSE;
  double w = 0, h = 0;
  emscripten_get_element_css_size("#screen", &w, &h);
  PageEvent move;
  move.kind = PageEvent::Move;
  move.x = static_cast<int>(e->targetX), move.y = static_cast<int>(e->targetY);
  move.w = static_cast<int>(w), move.h = static_cast<int>(h);
  if (type != EMSCRIPTEN_EVENT_MOUSEUP) g_host->Queue(move);
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN || type == EMSCRIPTEN_EVENT_MOUSEUP) {
    if (e->button != 0 && e->button != 2) return EM_TRUE;
    PageEvent b;
    b.kind = PageEvent::Button;
    b.button = e->button == 0 ? 1 : 2;
    b.down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    g_host->Queue(b);
  }
  return EM_TRUE;
}

}  // namespace

PageHost::PageHost(const Options& options, std::vector<script::Command> script) {
  if (!script.empty()) {
    script::Pacing pacing;
    pacing.inputGapUs = static_cast<uint64_t>(options.inputGapMs) * 1000;
    // A page waits for its player as long as it takes.
    pacing.idleLimitUs = uint64_t{1} << 60;
    pacing.shots = options.shots;
    engine_ = std::make_unique<script::ScriptEngine>(std::move(script), pacing);
  }
  g_host = this;
  const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_keydown_callback(window, nullptr, true, OnKey);
  emscripten_set_keyup_callback(window, nullptr, true, OnKey);
  emscripten_set_mousedown_callback("#screen", nullptr, true, OnMouse);
  emscripten_set_mousemove_callback("#screen", nullptr, true, OnMouse);
  // A button let go outside the picture is let go all the same.
  emscripten_set_mouseup_callback(window, nullptr, true, OnMouse);
}

PageHost::~PageHost() {
  const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_keydown_callback(window, nullptr, true, nullptr);
  emscripten_set_keyup_callback(window, nullptr, true, nullptr);
  emscripten_set_mousedown_callback("#screen", nullptr, true, nullptr);
  emscripten_set_mousemove_callback("#screen", nullptr, true, nullptr);
  emscripten_set_mouseup_callback(window, nullptr, true, nullptr);
  g_host = nullptr;
}

void PageHost::OnLook(machine::Machine& m, machine::Look look) {
  if (look == machine::Look::Clock) sawClock_ = true;
  if (m.AskingSerial() != askingSerial_) {
    askingSerial_ = m.AskingSerial();
    std::string answers;
    for (const machine::Machine::Answer& a : m.Asking()) {
      answers += static_cast<char>(a.key & 0xFF);
      answers += '\t' + Cp437ToUtf8(a.meaning) + '\n';
    }
    page_asking(answers.c_str());
  }
  // The viewer's place, for the page's line.
  if (const machine::ReplayState& r = m.replayState(); r.at != replayAt_ && r.shown >= 0) {
    replayAt_ = r.at;
    page_replay_at(r.shown, r.total, r.playing ? 1 : 0, r.fault.c_str());
  }
  if (engine_) {
    const size_t before = engine_->Recorded().size();
    engine_->OnLook(m, look);
    ShotsTaken(m, before);
  }
  // Most looks come from tight polling loops: the clock is read only every
  // millisecond of machine time.
  const uint64_t now = m.Now();
  if (started_ && now >= lastPaced_ && now - lastPaced_ < kPaceEveryUs) return;
  Pace(m);
}

void PageHost::Pace(machine::Machine& m) {
  const double now = static_cast<double>(m.Now());
  const double wall = static_cast<double>(host::WallUs());
  if (!started_) {
    started_ = true;
    clock_ = lastWall_ = wall;
    // As if the machine had been switched on a moment before: the
    // program's own start runs while the page comes up, and its first
    // picture follows at once.
    offset_ = clock_ - now - kMaxLagUs;
    lastPresent_ = lastYield_ = wall - kFrameUs;
  }
  const double factor = page_fast_forward() ? kFastForward : 1;
  clock_ += (wall - lastWall_) * factor;
  lastWall_ = wall;
  lastPaced_ = m.Now();
  if (clock_ - (now + offset_) > kMaxLagUs) offset_ = clock_ - now - kMaxLagUs;
  FeedSpeaker(m, wall / 1000 - (clock_ - offset_) / factor / 1000);

  const double ahead = now + offset_ - clock_;
  if (ahead > 0 && Idle(m)) {
    // Until the next input, or the next blink of text mode (the machine
    // must get there), at least once a second.
    double waitUs = kIdleWaitUs;
    const uint64_t blink = window::ScreenWatch::NextBlink(m);
    bool blinkFirst = false;
    if (blink != UINT64_MAX) {
      const double toBlink = (static_cast<double>(blink) + offset_ - clock_) / factor;
      if (toBlink < waitUs) waitUs = std::max(0.0, toBlink), blinkFirst = true;
    }
    const bool input = Yield(m, static_cast<int>(std::ceil(waitUs / 1000)));
    // The wait cost the program nothing it could see: machine time goes on
    // from the page's now, and the reply to the input comes at once.
    if (input || !blinkFirst) {
      const double after = static_cast<double>(host::WallUs());
      clock_ += (after - lastWall_) * factor;
      lastWall_ = after;
      offset_ = clock_ - static_cast<double>(m.Now());
    }
  } else if (ahead > 0) {
    // Nobody sees the machine between two frames: while it is silent, it
    // wakes once a frame and catches up then, not twice (each wake costs the
    // browser a task and the program an unwind).
    double sleepUs = (ahead + kSlackUs) / factor;
    if (!m.speakerOn() && factor == 1) {
      // The yield presents first when a frame is due.
      const double nextFrame =
          wall - lastPresent_ >= kFrameUs ? kFrameUs : lastPresent_ + kFrameUs - wall;
      sleepUs = std::max(sleepUs, nextFrame);
    }
    Yield(m, static_cast<int>(std::ceil(sleepUs / 1000)));
  } else if (wall - lastYield_ >= kFrameUs) {
    Yield(m, 0);
  }
}

// The program waits for nothing but input: no clock read, nothing new on
// the screen, no tone, no button held for it, no script line to come.
bool PageHost::Idle(const machine::Machine& m) const {
  if (sawClock_ || m.ReleasePending() || m.speakerOn() || watch_.Differs(m)) return false;
  return !engine_ || engine_->ScriptOver();
}

bool PageHost::Yield(machine::Machine& m, int ms) {
  if (static_cast<double>(host::WallUs()) - lastPresent_ >= kFrameUs) PresentIfChanged(m);
  sawClock_ = false;
  const bool input = page_sleep(ms) != 0;
  lastYield_ = static_cast<double>(host::WallUs());
  Drain(m);
  return input;
}

void PageHost::Drain(machine::Machine& m) {
  for (const PageEvent& e : events_) {
    switch (e.kind) {
      case PageEvent::Key:
        m.TypeKey(e.stroke.scan, e.stroke.ch);
        break;
      case PageEvent::Break:
        m.PressBreak();
        break;
      case PageEvent::Shift:
        m.SetShiftState(ShiftState(m.ShiftState(), e.shift, e.ctrl, e.alt));
        break;
      case PageEvent::Move: {
        const window::DriverPoint p = window::ToDriver(window::Rect{0, 0, e.w, e.h}, e.x, e.y,
                                                       m.VideoMode(), m.MouseLimits());
        m.MoveMouse(p.x, p.y);
        break;
      }
      case PageEvent::Button:
        if (e.down)
          m.PressButtons(e.button);
        else
          m.ReleaseButtons(e.button, kHoldPressUs);
        break;
    }
  }
  events_.clear();
}

void PageHost::PresentIfChanged(machine::Machine& m) {
  lastPresent_ = static_cast<double>(host::WallUs());
  if (!watch_.Changed(m) && canvas_.Width() != 0) return;
  m.IndexedFrame(frame_);
  Show(false);
  Point(m);
}

void PageHost::Present(machine::Machine& m) {
  watch_.Changed(m);
  lastPresent_ = static_cast<double>(host::WallUs());
  m.IndexedFrame(frame_);
  Show(true);
  Point(m);
}

void PageHost::Show(bool whole) {
  const CanvasImage::Rows rows = canvas_.Update(frame_, whole);
  if (rows.from < rows.to)
    page_present(canvas_.Indices(), canvas_.Colours(), canvas_.Width(), canvas_.Height(), rows.from,
                 rows.to, rows.indexFrom, rows.indexTo);
}

// The system pointer shows wherever the program draws no hand of its own.
void PageHost::Point(const machine::Machine& m) {
  bool hand = false;
  if (m.config().mouse && frame_.width == 640 &&
      window::DriverScreenHeight(m.VideoMode()) == frame_.height) {
    if (HandAt(frame_, m.MouseX(), m.MouseY())) {
      hand = true;
      handX_ = m.MouseX(), handY_ = m.MouseY();
    } else {
      // The hand follows the mouse at the program's next look.
      hand = HandAt(frame_, handX_, handY_);
    }
  }
  if (static_cast<int>(hand) != pointerHidden_) {
    pointerHidden_ = hand ? 1 : 0;
    page_pointer(pointerHidden_);
  }
}

void PageHost::FeedSpeaker(const machine::Machine& m, double wallMsAtZero) {
  // wallMsAtZero: the page's clock, in ms, where machine time 0 would fall
  // at the present pace.
  const auto& log = m.SpeakerLog();
  const double factor = page_fast_forward() ? kFastForward : 1;
  for (; speakerFed_ < log.size(); ++speakerFed_) {
    const auto& e = log[speakerFed_];
    page_speaker(wallMsAtZero + static_cast<double>(e.us) / factor / 1000, e.on ? 1 : 0,
                 static_cast<int>(e.hz));
  }
}

void PageHost::ShotsTaken(machine::Machine& m, size_t before) {
  const auto& lines = engine_->Recorded();
  for (size_t i = before; i < lines.size(); ++i) {
    if (lines[i].rfind("shot ", 0) != 0) continue;
    // The page takes the canvas as it shows the same frame as the file.
    Present(m);
    page_shot(lines[i].substr(5).c_str());
  }
}

CanvasImage::Rows CanvasImage::Update(const machine::IndexedPicture& p, bool whole) {
  const size_t n = static_cast<size_t>(p.width) * static_cast<size_t>(p.height);
  if (p.width <= 0 || p.height <= 0 || p.index.size() < n) return {};
  if (p.width != w_ || p.height != h_) {
    w_ = p.width, h_ = p.height;
    index_.assign(n, 0);
    used_.assign(static_cast<size_t>(h_), {});
    whole = true;
  }
  std::array<uint64_t, 4> changed{};
  for (int i = 0; i < 256; ++i)
    if (p.colours[i] != colours_[i]) changed[i >> 6] |= uint64_t{1} << (i & 63);
  colours_ = p.colours;
  Rows rows{h_, 0, h_, 0};
  const size_t w = static_cast<size_t>(w_);
  for (int y = 0; y < h_; ++y) {
    const size_t at = static_cast<size_t>(y) * w;
    auto& used = used_[static_cast<size_t>(y)];
    bool dirty = whole;
    if (whole || std::memcmp(&index_[at], &p.index[at], w) != 0) {
      std::memcpy(&index_[at], &p.index[at], w);
      used = {};
      for (size_t x = 0; x < w; ++x)
        used[index_[at + x] >> 6] |= uint64_t{1} << (index_[at + x] & 63);
      dirty = true;
      rows.indexFrom = std::min(rows.indexFrom, y);
      rows.indexTo = y + 1;
    }
    dirty = dirty || (used[0] & changed[0]) != 0 || (used[1] & changed[1]) != 0 ||
            (used[2] & changed[2]) != 0 || (used[3] & changed[3]) != 0;
    if (!dirty) continue;
    rows.from = std::min(rows.from, y);
    rows.to = y + 1;
  }
  return rows;
}

bool HandAt(const machine::IndexedPicture& p, int x, int y) {
  const int left = x - 4;
  if (left < 0 || y < 0 || left + 16 > p.width || y + 16 > p.height) return false;
  int outline = -1, inside = -1;
  for (int r = 0; r < 16; ++r) {
    const uint8_t* row = &p.index[static_cast<size_t>(y + r) * static_cast<size_t>(p.width)];
    for (int c = 0; c < 16; ++c) {
      const char want = shapes::kHand[r][c];
      if (want == ' ') continue;
      int& of = want == 'X' ? outline : inside;
      const int v = row[left + c];
      if (of == -1) of = v;
      if (of != v) return false;
    }
  }
  return outline != inside;
}

}  // namespace quinta::host::web
