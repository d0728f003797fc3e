#include "host/window/window_host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "host/clock.h"
#include "host/outputs.h"
#include "host/window/icon.h"
#include "util/printable.h"
#include "util/safe_file.h"

namespace quinta::host::window {

namespace {

// How far machine time may fall behind the wall clock before the debt is
// dropped: past it the program would race to catch up, which a player sees.
constexpr int64_t kMaxLagUs = 100000;
// Sleeping a little past the machine's lead means fewer, longer sleeps: the
// machine then runs that much behind, which no player notices.
constexpr int64_t kSlackUs = 8000;
constexpr uint64_t kPaceEveryUs = 1000;  // of machine time
// Machine time starts this far behind the wall clock, as if the machine had
// been switched on a moment before the window opened: the program's own
// start (its wait for a clock tick, loading the start picture) runs while
// the window comes up, and its first picture follows at once.
constexpr int64_t kHeadStartUs = kMaxLagUs;
constexpr int64_t kPumpEveryUs = 4000;  // of wall time
// A button released before the program read it stays down until read, or
// this long in machine time for a program that never reads it.
constexpr uint64_t kHoldPressUs = 500000;
// How long a window manager may take to make the window full screen, and
// how often the window is looked at meanwhile.
constexpr int64_t kFullscreenWaitUs = 1500000;
constexpr int64_t kFullscreenLookUs = 50000;

}  // namespace

WindowHost::WindowHost(const Options& options, std::vector<script::Command> script)
    : options_(options) {
  keyboard_.onFullscreen = [this] { ToggleFullscreen(); };
  keyboard_.onScreenshot = [this] {
    if (machine_ != nullptr) Screenshot(*machine_);
  };
  keyboard_.onMute = [this] { ToggleMute(); };
  keyboard_.onFastForward = [this](bool on) { FastForward(on); };
  if (!script.empty() || options.record) {
    script::Pacing pacing;
    pacing.inputGapUs = static_cast<uint64_t>(options.inputGapMs) * 1000;
    // A window waits for its player as long as it takes.
    pacing.idleLimitUs = uint64_t{1} << 60;
    pacing.shots = options.shots;
    engine_ = std::make_unique<script::ScriptEngine>(std::move(script), pacing);
  }
  if (options.record) {
    recorder_ = std::make_unique<LiveRecorder>(*engine_);
    keyboard_.divertKey = [this](const Keystroke& k) {
      const std::string line = ScriptLine(k);
      if (!line.empty()) recorder_->Input(line);
    };
    keyboard_.divertBreak = [this] { recorder_->Input("break"); };
  }
}

WindowHost::~WindowHost() {
  if (frameLog_ != nullptr) std::fclose(frameLog_);
  if (rememberAt_ != 0) Remember();
  presenter_.Close();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool WindowHost::Open() {
  // For the benchmark of the time to the first pictures.
  if (const char* log = std::getenv("QUINTA_FRAME_LOG"); log != nullptr && *log != '\0')
    frameLog_ = std::fopen(log, "w");
  settingsFile_ = SettingsPath();
  if (!settingsFile_.empty()) {
    std::string warning;
    settings_ = ReadSettings(settingsFile_, &warning);
    if (!warning.empty())
      std::fprintf(stderr, "quinta: %s: %s\n", util::Printable(settingsFile_.string(), 200).c_str(),
                   warning.c_str());
  }
  // The command line wins. A renderer, a scaling, a language or a scale chosen there is
  // remembered; --mute and --fullscreen hold for this run only, as nothing
  // on the command line would undo them.
  WindowSettings chosen = settings_;
  if (!options_.renderer.empty()) chosen.accelerated = options_.renderer == "accelerated";
  if (!options_.scaling.empty()) ScalingNamed(options_.scaling, chosen.scaling);
  if (!options_.language.empty()) chosen.language = options_.language;
  scaling_ = chosen.scaling;
  mute_ = options_.mute || settings_.mute;

  SDL_Rect desktop{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) desktop = {0, 0, 0, 0};
  bool held = false;
  usable_ = {desktop.w, desktop.h};
  rememberedAtStart_ = {settings_.width, settings_.height};
  const Size size =
      StartSize(options_.scale, {settings_.width, settings_.height}, usable_, {}, &held);
  if (held)
    std::fprintf(
        stderr,
        "quinta: --scale %d is larger than the desktop (%d x %d): the window opens at %d x %d\n",
        options_.scale, desktop.w, desktop.h, size.w, size.h);
  if (options_.scale > 0) {
    chosen.width = size.w;
    chosen.height = size.h;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen || settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("QUINTA", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                             size.h, flags);
  if (window_ == nullptr) return false;
  SDL_SetWindowMinimumSize(window_, 320, 240);

  std::vector<uint8_t> icon = IconPixels();
  if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), kIconSize, kIconSize, 32,
                                                          kIconSize * 4, SDL_PIXELFORMAT_RGBA32)) {
    SDL_SetWindowIcon(window_, s);
    SDL_FreeSurface(s);
  }

  if (!presenter_.Open(window_, chosen.accelerated)) return false;
  if ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) AwaitFullscreen(false);

  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 &&
      mode.refresh_rate > 0)
    presentEvery_ = 1000000 / mode.refresh_rate;

  SDL_StartTextInput();
  if (!mute_) OpenSound();
  if (!(chosen == settings_)) {
    settings_ = chosen;
    rememberAt_ = WallUs();
  }
  paceClock_ = lastReal_ = WallUs();
  return true;
}

namespace {

// "QUINTA", or while a game is watched the move it stands at.
std::string ReplayTitle(const machine::ReplayState& r) {
  if (r.shown < 0) return "QUINTA";
  std::string t = "QUINTA - move " + std::to_string(r.shown) + " of " + std::to_string(r.total);
  if (!r.fault.empty()) return t + ": " + r.fault;
  if (!r.playing && r.shown < r.total) t += ", paused";
  return t;
}

}  // namespace

void WindowHost::OnLook(machine::Machine& m, machine::Look look) {
  machine_ = &m;
  // Looked at on every look of a polling loop: the title is made again only
  // when what it says may have changed.
  const machine::ReplayState& r = m.replayState();
  if (m.WaitingFor() != waitingFor_ || r.shown != replaySeen_.shown ||
      r.total != replaySeen_.total || r.playing != replaySeen_.playing ||
      r.fault != replaySeen_.fault) {
    replaySeen_ = r;
    if (const std::string replay = ReplayTitle(r);
        m.WaitingFor() != waitingFor_ || replay != replayTitle_) {
      waitingFor_ = m.WaitingFor();
      replayTitle_ = replay;
      SDL_SetWindowTitle(window_, waitingFor_ != nullptr
                                      ? (std::string("QUINTA - ") + waitingFor_).c_str()
                                      : replayTitle_.c_str());
    }
  }
  if (look == machine::Look::Clock) sawClock_ = true;
  if (options_.timeLimitMs && m.Now() >= static_cast<uint64_t>(*options_.timeLimitMs) * 1000) {
    std::fprintf(stderr, "quinta: the run reached its --time-limit of %ld ms of machine time\n",
                 *options_.timeLimitMs);
    throw machine::HostStop{124};
  }
  if (recorder_) {
    recorder_->OnLook(m, look, static_cast<uint64_t>(WallUs()));
  } else if (engine_) {
    engine_->OnLook(m, look);
  }
  // Most looks come from tight polling loops: the clock is read only every
  // millisecond of machine time.
  const uint64_t now = m.Now();
  if (started_ && now >= lastPaced_ && now - lastPaced_ < kPaceEveryUs) return;
  Pace(m);
}

int64_t WindowHost::PaceClock() {
  const int64_t real = WallUs();
  paceClock_ += (real - lastReal_) * (fastForward_ ? kFastForward : 1);
  lastReal_ = real;
  return paceClock_;
}

void WindowHost::Pace(machine::Machine& m) {
  const int64_t now = static_cast<int64_t>(m.Now());
  const int64_t wall = PaceClock();
  const int64_t real = lastReal_;
  if (!started_) {
    started_ = true;
    offset_ = wall - now - kHeadStartUs;
    lastPump_ = lastPresent_ = real - presentEvery_;
  }
  lastPaced_ = static_cast<uint64_t>(now);
  if (quitBy_ != 0 && real > quitBy_) {
    // The program took no input since the close: end without its replay.
    forcedQuit_ = true;
    throw machine::HostStop{0};
  }
  if (wall - (now + offset_) > kMaxLagUs) offset_ = wall - now - kMaxLagUs;
  // The sound device keeps the wall clock: the pace clock's lead taken off.
  sound_.Feed(m.SpeakerLog(), offset_ - (paceClock_ - lastReal_));

  if (now + offset_ > wall) {
    SleepUntil(m, now + offset_ + kSlackUs);
    return;
  }
  if (real - lastPump_ >= kPumpEveryUs) Pump(m);
  if (real - lastPresent_ >= presentEvery_) Present(m);
  Chores(real);
}

// The program waits for nothing but input: no clock read, nothing new on
// the screen, no tone, no script line or recorded input to come.
bool WindowHost::Idle(const machine::Machine& m) const {
  if (sawClock_ || exposed_ || m.ReleasePending() || m.speakerOn() || watch_.Differs(m))
    return false;
  if (recorder_ && (!recorder_->Idle() || quitBy_ != 0)) return false;
  return !engine_ || engine_->ScriptOver();
}

void WindowHost::SleepUntil(machine::Machine& m, int64_t until) {
  const bool idle = Idle(m);
  sawClock_ = false;
  for (;;) {
    int64_t real = WallUs();
    if (real - lastPresent_ >= presentEvery_ || exposed_) {
      Present(m);
      real = WallUs();
    }
    Chores(real);
    const int64_t wall = PaceClock();
    int64_t waitUs = 0;
    bool forgive = false;
    if (idle) {
      // Until the next input, or the next blink of text mode (the machine
      // must get there), or a chore; at least once a second.
      waitUs = std::min<int64_t>(1000000, NextChore() - real);
      const uint64_t blink = ScreenWatch::NextBlink(m);
      const bool blinkFirst = blink != UINT64_MAX && (static_cast<int64_t>(blink) + offset_ -
                                                      wall) / (fastForward_ ? kFastForward : 1) <
                                                         waitUs;
      if (blinkFirst)
        waitUs = (static_cast<int64_t>(blink) + offset_ - wall) / (fastForward_ ? kFastForward : 1);
      forgive = !blinkFirst;
    } else {
      if (wall >= until) return;
      waitUs = (until - wall) / (fastForward_ ? kFastForward : 1);
      // What changed is shown at the display's next frame. The wait ends
      // there, even a little later than the machine needs (it then runs
      // at most a frame behind): a screen that changes all the time wakes
      // the host once a frame, not once a frame and once a slack. Not when
      // fast-forwarding, where a frame is more machine time than may lag.
      if (watch_.Differs(m)) {
        const int64_t frame = lastPresent_ + presentEvery_ - real;
        waitUs = fastForward_ ? std::min(waitUs, frame) : frame;
      }
      waitUs = std::min(waitUs, NextChore() - real);
    }
    SDL_Event e;
    const int ms = static_cast<int>(std::clamp<int64_t>((waitUs + 999) / 1000, 0, 1000));
    const bool event = SDL_WaitEventTimeout(&e, ms) != 0;
    if (event) {
      Handle(m, e);
      Pump(m);
    } else {
      lastPump_ = WallUs();  // the wait saw every event there was
    }
    if (idle) {
      // The wait cost the program nothing it could see: machine time goes
      // on from the wall clock's now, and the reply to the input comes at once.
      if (event || forgive) offset_ = PaceClock() - static_cast<int64_t>(m.Now());
      return;
    }
  }
}

// Writes the settings, and puts the plain title back, when their time comes.
void WindowHost::Chores(int64_t real) {
  if (fullscreenUntil_ != 0) CheckFullscreen(real);
  if (titleUntil_ != 0 && real >= titleUntil_) {
    if (waitingFor_ == nullptr) SDL_SetWindowTitle(window_, replayTitle_.c_str());
    titleUntil_ = 0;
  }
  if (rememberAt_ != 0 && real >= rememberAt_) Remember();
}

int64_t WindowHost::NextChore() const {
  int64_t next = INT64_MAX;
  if (titleUntil_ != 0) next = std::min(next, titleUntil_);
  if (rememberAt_ != 0) next = std::min(next, rememberAt_);
  if (fullscreenUntil_ != 0)
    next = std::min({next, fullscreenUntil_, WallUs() + kFullscreenLookUs});
  return next;
}

void WindowHost::Remember() {
  rememberAt_ = 0;
  if (settingsFile_.empty()) return;
  std::string error;
  if (!WriteSettings(settingsFile_, settings_, &error))
    std::fprintf(stderr, "quinta: settings not remembered: %s\n", error.c_str());
}

void WindowHost::Pump(machine::Machine& m) {
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) Handle(m, e);
  keyboard_.Flush(m);
  lastPump_ = WallUs();
}

void WindowHost::Handle(machine::Machine& m, const SDL_Event& e) {
  machine_ = &m;
  switch (e.type) {
    case SDL_QUIT:
      // A recorded run ends where its replay will: at the next input look.
      if (!recorder_) throw machine::HostStop{0};
      if (quitBy_ == 0) {
        recorder_->Input("quit");
        quitBy_ = WallUs() + 1000000;
      }
      return;
    case SDL_WINDOWEVENT:
      presenter_.Measure();
      if (e.window.event == SDL_WINDOWEVENT_SHOWN) FitFrame();
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        exposed_ = true;
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && fullscreenUntil_ == 0 &&
          (SDL_GetWindowFlags(window_) &
           (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) == 0) {
        // Only a size the window really has: SDL also says the sizes it
        // asked for.
        const int w = presenter_.Measured().pointsW, h = presenter_.Measured().pointsH;
        if (w == e.window.data1 && h == e.window.data2 &&
            (w != settings_.width || h != settings_.height)) {
          settings_.width = w;
          settings_.height = h;
          // A drag sends many sizes: the last one is written.
          rememberAt_ = WallUs() + 500000;
        }
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) FastForward(false);
      if (e.window.event == SDL_WINDOWEVENT_LEAVE && cursorHidden_) {
        SDL_ShowCursor(SDL_ENABLE);
        cursorHidden_ = false;
      }
      return;
    case SDL_MOUSEMOTION:
      MouseMoved(m, e.motion.x, e.motion.y);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      MouseMoved(m, e.button.x, e.button.y);
      MouseButton(m, e.button.button, e.type == SDL_MOUSEBUTTONDOWN);
      return;
    default:
      break;
  }
  keyboard_.Handle(m, e);
}

void WindowHost::Present(machine::Machine& m) {
  lastPresent_ = WallUs();
  const bool changed = watch_.Changed(m);
  if (!changed && !exposed_ && shownOnce_) return;
  int w = 0, h = 0;
  presenter_.Size(w, h);
  const Rect r = PictureIn(w, h, m);
  bool sent = false;
  // Integer scaling that could not keep the game's shape in whole blocks
  // draws as sharp does.
  const bool smooth = scaling_ == Scaling::Sharp ||
                      (scaling_ == Scaling::Integer && (r.w % std::max(1, m.ScreenWidth()) != 0 ||
                                                        r.h % std::max(1, m.ScreenHeight()) != 0));
  if (changed || !shownOnce_) {
    m.IndexedFrame(frame_);
    sent = presenter_.Show(&frame_, r, smooth);
  } else {
    sent = presenter_.Show(nullptr, r, smooth);
  }
  shownOnce_ = true;
  exposed_ = false;
  if (sent && frameLog_ != nullptr) LogFrame(m);
}

// A line per picture sent to the window: the wall clock (microseconds since
// 1970, as `date +%s%N` gives it in the benchmark), the video mode, a digest
// of the pixels' indices, which colour changes leave alone, and the machine
// time in microseconds.
void WindowHost::LogFrame(const machine::Machine& m) {
  uint32_t digest = 2166136261u;
  for (const uint8_t i : frame_.index) digest = (digest ^ i) * 16777619u;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::fprintf(
      frameLog_, "%lld %02x %08x %llu\n",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()),
      m.VideoMode(), digest, static_cast<unsigned long long>(m.Now()));
  std::fflush(frameLog_);
}

Rect WindowHost::PictureIn(int w, int h, const machine::Machine& m) const {
  return scaling_ == Scaling::Integer ? IntegerPicture(w, h, m.ScreenWidth(), m.ScreenHeight())
                                      : FitPicture(w, h);
}

void WindowHost::MouseMoved(machine::Machine& m, int wx, int wy) {
  lastWx_ = wx;
  lastWy_ = wy;
  // The picture is laid out in the renderer's pixels, which a high
  // resolution desktop makes more than the window's points.
  const int w = presenter_.Measured().pointsW, h = presenter_.Measured().pointsH;
  int pw = 0, ph = 0;
  presenter_.Size(pw, ph);
  if (w > 0 && h > 0 && pw > 0 && ph > 0) {
    wx = static_cast<int>(int64_t{wx} * pw / w);
    wy = static_cast<int>(int64_t{wy} * ph / h);
  }
  const Rect r = PictureIn(pw, ph, m);
  const DriverPoint p = ToDriver(r, wx, wy, m.VideoMode(), m.MouseLimits());
  pointer_ = p;
  if (recorder_) {
    recorder_->Move(p.x, p.y);
  } else {
    m.MoveMouse(p.x, p.y);
  }
  // The program draws its own pointer over the picture.
  const bool hide = m.config().mouse && r.Contains(wx, wy);
  if (hide != cursorHidden_) {
    SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
    cursorHidden_ = hide;
  }
}

void WindowHost::MouseButton(machine::Machine& m, uint8_t button, bool down) {
  const int i = button == SDL_BUTTON_LEFT ? 0 : button == SDL_BUTTON_RIGHT ? 1 : -1;
  if (i < 0) return;
  const uint8_t bit = static_cast<uint8_t>(1 << i);
  if (recorder_) {
    recorder_->Button(pointer_.x, pointer_.y, bit, down, static_cast<uint64_t>(WallUs()));
    return;
  }
  if (down) {
    m.PressButtons(bit);
  } else {
    m.ReleaseButtons(bit, kHoldPressUs);
  }
}

// The frame is known once the window is shown: a window that with its
// frame would pass the desktop's edge takes the next size that fits.
void WindowHost::FitFrame() {
  if (framed_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return;
  framed_ = true;
  Frame f;
  if (SDL_GetWindowBordersSize(window_, &f.top, &f.left, &f.bottom, &f.right) != 0) {
    // Not told: a title bar's worth of margin, and the sides'.
    f = {kGuessedFrame.left, kGuessedFrame.right, kGuessedFrame.top, kGuessedFrame.bottom};
  }
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (usable_.w <= 0 || (w + f.left + f.right <= usable_.w && h + f.top + f.bottom <= usable_.h))
    return;
  const Size s = StartSize(options_.scale, rememberedAtStart_, usable_, f);
  if (s.w >= w && s.h >= h) return;
  SDL_SetWindowSize(window_, s.w, s.h);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  exposed_ = true;
}

void WindowHost::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  presenter_.Measure();
  exposed_ = true;
  if (!full) return AwaitFullscreen(true);
  fullscreenUntil_ = 0;
  if (settings_.fullscreen) {
    settings_.fullscreen = false;
    rememberAt_ = WallUs();
  }
}

// Full screen is the window manager's to grant: SDL takes it as done at
// once. The window is looked at until it covers the display, and is put
// back as a window, which it still is, if it never does.
void WindowHost::AwaitFullscreen(bool remember) {
  fullscreenUntil_ = WallUs() + kFullscreenWaitUs;
  rememberFullscreen_ = remember;
}

void WindowHost::CheckFullscreen(int64_t real) {
  SDL_Rect display{0, 0, 0, 0};
  presenter_.Measure();
  const int w = presenter_.Measured().pointsW, h = presenter_.Measured().pointsH;
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &display) == 0 && w == display.w &&
      h == display.h) {
    fullscreenUntil_ = 0;
    exposed_ = true;
    if (rememberFullscreen_ && !settings_.fullscreen) {
      settings_.fullscreen = true;
      rememberAt_ = WallUs();
    }
    return;
  }
  if (real < fullscreenUntil_) return;
  fullscreenUntil_ = 0;
  std::fprintf(stderr,
               "quinta: the desktop did not make the window full screen; it stays as it is\n");
  SDL_SetWindowFullscreen(window_, 0);
  presenter_.Measure();
  exposed_ = true;
}

// Opened on the first need only: a muted run takes no device at all.
void WindowHost::OpenSound() {
  if (soundTried_) return;
  soundTried_ = true;
  std::string why;
  if (!sound_.Open(&why))
    std::fprintf(stderr, "quinta: no sound device (%s); the game goes on silent\n",
                 why.empty() ? "none found" : why.c_str());
}

void WindowHost::ToggleMute() {
  mute_ = !mute_;
  if (!mute_) OpenSound();
  sound_.SetQuiet(mute_ || fastForward_);
  settings_.mute = mute_;
  rememberAt_ = WallUs();
}

void WindowHost::FastForward(bool on) {
  if (on == fastForward_) return;
  PaceClock();  // the time so far at the old rate
  fastForward_ = on;
  // Sped-up tones are noise: the speaker is quiet meanwhile.
  sound_.SetQuiet(mute_ || fastForward_);
}

void WindowHost::Screenshot(machine::Machine& m) {
  std::string error, png;
  std::filesystem::path file;
  if (!PngBytes(AsSeen(m.Frame()), png, &error) ||
      !WriteScreenshot(options_.drive, png, file, &error)) {
    std::fprintf(stderr, "quinta: screenshot not written: %s\n", error.c_str());
    return;
  }
  std::fprintf(stderr, "quinta: screenshot %s\n", util::Printable(file.string(), 200).c_str());
  SDL_SetWindowTitle(window_, ("QUINTA - " + file.filename().string()).c_str());
  titleUntil_ = WallUs() + 2000000;
}

std::string WindowHost::Recording() {
  if (!recorder_) return {};
  std::string script = recorder_->Script();
  if (forcedQuit_) script += "quit\n";
  return script;
}

}  // namespace quinta::host::window
