#include "host/window/window_host.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "host/clock.h"
#include "host/png.h"
#include "host/window/icon.h"

namespace quinta::host::window {

namespace {

// How far machine time may fall behind the wall clock before the debt is
// dropped: past it the program would race to catch up, which a player sees.
constexpr int64_t kMaxLagUs = 100000;
// Sleeping a little past the machine's lead means fewer, longer sleeps: the
// machine then runs that much behind, which no player notices.
constexpr int64_t kSlackUs = 8000;
constexpr uint64_t kPaceEveryUs = 1000;  // of machine time
constexpr int64_t kPumpEveryUs = 4000;   // of wall time
// A button released before the program read it stays down until read, or
// this long in machine time for a program that never reads it.
constexpr uint64_t kHoldPressUs = 500000;

}  // namespace

WindowHost::WindowHost(const Options& options, std::vector<script::Command> commands)
    : options_(options) {
  keyboard_.onFullscreen = [this] { ToggleFullscreen(); };
  if (!commands.empty() || options.record) {
    script::Pacing pacing;
    pacing.inputGapUs = static_cast<uint64_t>(options.inputGapMs) * 1000;
    // A window waits for its player as long as it takes.
    pacing.idleLimitUs = uint64_t{1} << 60;
    pacing.shots = options.shots;
    engine_ = std::make_unique<script::ScriptEngine>(std::move(commands), pacing);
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
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool WindowHost::Open() {
  SDL_Rect desktop{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &desktop);
  const Size size = StartSize(options_.scale, desktop.w, desktop.h);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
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

  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) return false;

  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 &&
      mode.refresh_rate > 0)
    presentEvery_ = 1000000 / mode.refresh_rate;

  SDL_StartTextInput();
  if (!options_.mute) sound_.Open();
  return true;
}

void WindowHost::OnLook(machine::Machine& m, machine::Look look) {
  if (recorder_) {
    recorder_->OnLook(m, look, static_cast<uint64_t>(WallUs()));
  } else if (engine_) {
    engine_->OnLook(m, look);
  }
  if (releaseLater_ != 0) ReleaseReadButtons(m);
  // Most looks come from tight polling loops: the clock is read only every
  // millisecond of machine time.
  const uint64_t now = m.Now();
  if (started_ && now >= lastPaced_ && now - lastPaced_ < kPaceEveryUs) return;
  Pace(m);
}

void WindowHost::Pace(machine::Machine& m) {
  const int64_t now = static_cast<int64_t>(m.Now());
  const int64_t wall = WallUs();
  if (!started_) {
    started_ = true;
    offset_ = wall - now;
    lastPump_ = lastPresent_ = wall - presentEvery_;
  }
  lastPaced_ = static_cast<uint64_t>(now);
  if (quitBy_ != 0 && wall > quitBy_) {
    // The program took no input since the close: end without its replay.
    forcedQuit_ = true;
    throw machine::HostStop{0};
  }
  if (wall - (now + offset_) > kMaxLagUs) offset_ = wall - now - kMaxLagUs;
  sound_.Feed(m.SpeakerLog(), offset_);

  if (now + offset_ > wall) {
    SleepUntil(m, now + offset_ + kSlackUs);
    return;
  }
  if (wall - lastPump_ >= kPumpEveryUs) Pump(m);
  if (wall - lastPresent_ >= presentEvery_) Present(m, false);
}

void WindowHost::SleepUntil(machine::Machine& m, int64_t until) {
  for (;;) {
    int64_t wall = WallUs();
    if (wall - lastPresent_ >= presentEvery_ || exposed_) {
      Present(m, false);
      wall = WallUs();
    }
    if (wall >= until) return;
    SDL_Event e;
    const int ms = static_cast<int>((until - wall + 999) / 1000);
    if (SDL_WaitEventTimeout(&e, ms) != 0) {
      Handle(m, e);
      Pump(m);
    }
  }
}

void WindowHost::Pump(machine::Machine& m) {
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) Handle(m, e);
  keyboard_.Flush(m);
  lastPump_ = WallUs();
}

void WindowHost::Handle(machine::Machine& m, const SDL_Event& e) {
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
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        exposed_ = true;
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
  if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_s && (e.key.keysym.mod & KMOD_CTRL) &&
      (e.key.keysym.mod & KMOD_ALT)) {
    if (!e.key.repeat) Screenshot(m);
  }
  keyboard_.Handle(m, e);
}

void WindowHost::Present(machine::Machine& m, bool force) {
  lastPresent_ = WallUs();
  const bool changed = watch_.Changed(m);
  if (!changed && !exposed_ && !force) return;
  if (changed || shown_.width == 0) {
    machine::Picture p = m.Frame();
    const bool same = p.width == shown_.width && p.height == shown_.height && p.rgb == shown_.rgb;
    if (same && !exposed_ && !force) return;
    shown_ = std::move(p);
    if (texture_ == nullptr || textureW_ != shown_.width || textureH_ != shown_.height) {
      if (texture_ != nullptr) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                   shown_.width, shown_.height);
      textureW_ = shown_.width;
      textureH_ = shown_.height;
    }
    if (texture_ != nullptr)
      SDL_UpdateTexture(texture_, nullptr, shown_.rgb.data(), shown_.width * 3);
  }
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const Rect r = FitPicture(w, h);
  const SDL_Rect dst{r.x, r.y, r.w, r.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture_ != nullptr) SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
  exposed_ = false;
}

void WindowHost::MouseMoved(machine::Machine& m, int wx, int wy) {
  lastWx_ = wx;
  lastWy_ = wy;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const Rect r = FitPicture(w, h);
  const DriverPoint p = ToDriver(r, wx, wy, m.VideoMode(), m.mouse);
  pointer_ = p;
  if (recorder_) {
    recorder_->Move(p.x, p.y);
  } else {
    m.mouse.x = p.x;
    m.mouse.y = p.y;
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
    held_ |= bit;
    releaseLater_ &= static_cast<uint8_t>(~bit);
    m.mouse.buttons |= bit;
    readsAtPress_[i] = m.mouse.reads;
    pressedAt_[i] = m.Now();
    return;
  }
  held_ &= static_cast<uint8_t>(~bit);
  releaseLater_ |= bit;
  ReleaseReadButtons(m);
}

void WindowHost::ReleaseReadButtons(machine::Machine& m) {
  for (int i = 0; i < 2; ++i) {
    const uint8_t bit = static_cast<uint8_t>(1 << i);
    if ((releaseLater_ & bit) == 0) continue;
    // A click shorter than the program's polling would be lost otherwise.
    if (m.mouse.reads != readsAtPress_[i] || m.Now() - pressedAt_[i] >= kHoldPressUs) {
      m.mouse.buttons &= static_cast<uint8_t>(~bit);
      releaseLater_ &= static_cast<uint8_t>(~bit);
    }
  }
}

void WindowHost::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  exposed_ = true;
}

void WindowHost::Screenshot(machine::Machine& m) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (int n = 1; n < 10000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "quinta-%03d.png", n);
    if (fs::exists(name, ec)) continue;
    std::string error;
    if (!WritePng(name, m.Frame(), &error))
      std::fprintf(stderr, "quinta: screenshot not written: %s\n", error.c_str());
    return;
  }
}

std::string WindowHost::Recording() {
  if (!recorder_) return {};
  std::string script = recorder_->Script();
  if (forcedQuit_) script += "quit\n";
  return script;
}

}  // namespace quinta::host::window
