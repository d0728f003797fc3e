#include "host/window/sound.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/clock.h"

namespace quinta::host::window {

void SquareSynth::Add(const machine::SpeakerEvent& e) {
  std::lock_guard<std::mutex> hold(lock_);
  events_.push_back(e);
}

void SquareSynth::Render(float* out, int n, double us) {
  std::lock_guard<std::mutex> hold(lock_);
  const double step = 1e6 / rate_;
  const float ramp = static_cast<float>(step / kRampUs);
  for (int i = 0; i < n; ++i, us += step) {
    while (!events_.empty() && static_cast<double>(events_.front().us) <= us) {
      on_ = events_.front().on;
      hz_ = events_.front().hz;
      events_.pop_front();
    }
    // Above half the sample rate a square wave only aliases: keep it silent.
    const bool audible = on_ && hz_ > 0 && hz_ * 2 < static_cast<uint32_t>(rate_);
    if (audible) {
      gain_ = std::min(1.0f, gain_ + ramp);
    } else {
      gain_ = std::max(0.0f, gain_ - ramp);
    }
    if (gain_ == 0) {
      out[i] = 0;
      continue;
    }
    out[i] = gain_ * kLevel * (phase_ < 0.5 ? 1.0f : -1.0f);
    // The phase keeps running through a ramp down so that it stays smooth.
    if (hz_ > 0 && hz_ * 2 < static_cast<uint32_t>(rate_)) {
      phase_ += static_cast<double>(hz_) / rate_;
      phase_ -= std::floor(phase_);
    }
  }
}

bool SquareSynth::Silent() {
  std::lock_guard<std::mutex> hold(lock_);
  return !on_ && gain_ == 0;
}

Sound::~Sound() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  delete synth_;
}

namespace {

// Sound libraries write their complaints about a missing device on standard
// error; having no device is not worth a word.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 2);
      close(null);
    }
  }
  ~QuietStderr() {
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

bool Sound::Open(std::string* why) {
  QuietStderr quiet;
  auto fail = [why] {
    if (why != nullptr) *why = SDL_GetError();
    return false;
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail();
  want_.freq = 48000;
  want_.format = AUDIO_F32SYS;
  want_.channels = 1;
  want_.samples = 512;
  want_.callback = &Sound::Callback;
  want_.userdata = this;
  if (!OpenDevice()) return fail();
  lastTone_ = WallUs();
  return true;
}

bool Sound::OpenDevice() {
  SDL_AudioSpec got{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want_, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) return false;
  if (synth_ == nullptr) {
    synth_ = new SquareSynth(got.freq);
  } else if (synth_->rate() != got.freq) {
    // Another rate after a reopening: a fresh synthesiser, with what is
    // still to play.
    SDL_CloseAudioDevice(device_);
    want_.freq = synth_->rate();
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want_, &got, 0);
    if (device_ == 0) return false;
  }
  next_ = -1;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void Sound::CloseDevice() {
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void Sound::Feed(const std::vector<machine::SpeakerEvent>& log, int64_t offsetUs) {
  offset_.store(offsetUs, std::memory_order_relaxed);
  if (synth_ == nullptr) {
    fed_ = log.size();
    return;
  }
  const bool fresh = fed_ < log.size();
  for (; fed_ < log.size(); ++fed_) synth_->Add(log[fed_]);
  const int64_t now = WallUs();
  const bool sounding = !log.empty() && log.back().on;
  if (fresh || sounding) lastTone_ = now;
  if (device_ == 0 && sounding && !quiet_.load(std::memory_order_relaxed)) {
    // The tone plays from its start, a little later than it would have on
    // an open device; the lag goes in the next silence.
    startAt_ = static_cast<double>(log.back().us);
    QuietStderr quiet;
    if (!OpenDevice()) lastTone_ = now;  // tried again in a second
  } else if (device_ != 0 && !sounding && now - lastTone_ > kCloseAfterUs && synth_->Silent()) {
    CloseDevice();
  }
}

void Sound::Callback(void* self, Uint8* stream, int len) {
  static_cast<Sound*>(self)->Fill(reinterpret_cast<float*>(stream),
                                  len / static_cast<int>(sizeof(float)));
}

void Sound::Fill(float* out, int n) {
  // Where the machine clock is now on the wall, less the latency that lets
  // an event logged a little late still start on time.
  const double target =
      static_cast<double>(WallUs() - offset_.load(std::memory_order_relaxed)) - kLatencyUs;
  // Keep the samples continuous; follow the clock only when it moved away
  // (the host dropped a lag, the device stalled).
  if (next_ < 0) {
    next_ = startAt_ >= 0 && startAt_ < target && target - startAt_ < 250000 ? startAt_ : target;
    startAt_ = -1;
  } else if (std::fabs(next_ - target) > 20000 &&
             (next_ > target || target - next_ > 250000 || synth_->Silent())) {
    next_ = target;
  }
  synth_->Render(out, n, next_);
  next_ += n * 1e6 / synth_->rate();
  if (quiet_.load(std::memory_order_relaxed)) std::fill(out, out + n, 0.0f);
}

}  // namespace quinta::host::window
