#include "host/web/page_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "host/clock.h"

namespace quinta::host::web {

namespace {

// As in the window: how far machine time may fall behind before the debt is
// dropped, how far past its lead a sleep goes, how often the clock is read.
constexpr double kMaxLagUs = 100000;
constexpr double kSlackUs = 8000;
// While the screen stays as it is, the page sleeps longer: input wakes it
// at once, and nothing moves that a shorter sleep would show.
constexpr double kIdleSlackUs = 50000;
constexpr double kIdleAfterUs = 500000;
constexpr uint64_t kPaceEveryUs = 1000;  // of machine time
// The page must stay responsive while the program computes: it gets the
// browser back at least once a frame.
constexpr double kFrameUs = 16667;
constexpr double kFastForward = 8;
constexpr uint64_t kHoldPressUs = 500000;

PageHost* g_host = nullptr;

// clang-format off
EM_JS(void, page_present, (const uint8_t* rgb, int w, int h), {
  Module.page.present(HEAPU8.subarray(rgb, rgb + w * h * 3), w, h);
});
EM_JS(void, page_speaker, (double atMs, int on, int hz), {
  Module.page.speaker(atMs, on, hz);
});
EM_JS(void, page_shot, (const char* name), {
  Module.page.shot(UTF8ToString(name));
});
EM_ASYNC_JS(void, page_sleep, (int ms), {
  await new Promise((wake) => Module.page.sleep(ms, wake));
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
  if (type != EMSCRIPTEN_EVENT_KEYDOWN) return EM_TRUE;
  const std::string_view code = e->code;
  // The BIOS stores nothing for Insert's own repeats: it toggles once.
  if (e->repeat && code == "Insert") return EM_TRUE;
  // The browser keeps its reload key; every other key is the game's.
  if (code == "F5" && !e->shiftKey && !e->ctrlKey && !e->altKey) return EM_FALSE;
  const KeyResult r = FromDom({e->key, code, e->shiftKey != 0, e->ctrlKey != 0, e->altKey != 0});
  if (r.action == KeyAction::Break) {
    PageEvent b;
    b.kind = PageEvent::Break;
    g_host->Queue(b);
  } else if (r.action == KeyAction::Key) {
    PageEvent k;
    k.kind = PageEvent::Key;
    k.stroke = r.stroke;
    g_host->Queue(k);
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
    offset_ = clock_ - now;
    lastPresent_ = lastYield_ = wall - kFrameUs;
  }
  const double factor = page_fast_forward() ? kFastForward : 1;
  clock_ += (wall - lastWall_) * factor;
  lastWall_ = wall;
  lastPaced_ = m.Now();
  if (clock_ - (now + offset_) > kMaxLagUs) offset_ = clock_ - now - kMaxLagUs;
  FeedSpeaker(m, wall / 1000 - (clock_ - offset_) / factor / 1000);

  const double ahead = now + offset_ - clock_;
  if (ahead > 0) {
    const double slack = wall - lastChange_ > kIdleAfterUs ? kIdleSlackUs : kSlackUs;
    Yield(m, static_cast<int>(std::ceil((ahead + slack) / factor / 1000)));
  } else if (wall - lastYield_ >= kFrameUs) {
    Yield(m, 0);
  }
}

void PageHost::Yield(machine::Machine& m, int ms) {
  if (static_cast<double>(host::WallUs()) - lastPresent_ >= kFrameUs) PresentIfChanged(m);
  page_sleep(ms);
  lastYield_ = static_cast<double>(host::WallUs());
  Drain(m);
}

void PageHost::Drain(machine::Machine& m) {
  if (!events_.empty()) lastChange_ = static_cast<double>(host::WallUs());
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
  if (!watch_.Changed(m) && shown_.width != 0) return;
  machine::Picture p = m.Frame();
  if (p.width == shown_.width && p.height == shown_.height && p.rgb == shown_.rgb) return;
  shown_ = std::move(p);
  lastChange_ = lastPresent_;
  page_present(shown_.rgb.data(), shown_.width, shown_.height);
}

void PageHost::Present(machine::Machine& m) {
  watch_.Changed(m);
  shown_ = m.Frame();
  lastPresent_ = static_cast<double>(host::WallUs());
  page_present(shown_.rgb.data(), shown_.width, shown_.height);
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

}  // namespace quinta::host::web
