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
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = &Sound::Callback;
  want.userdata = this;
  SDL_AudioSpec got{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) return fail();
  synth_ = new SquareSynth(got.freq);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void Sound::Feed(const std::vector<machine::SpeakerEvent>& log, int64_t offsetUs) {
  offset_.store(offsetUs, std::memory_order_relaxed);
  if (synth_ == nullptr) {
    fed_ = log.size();
    return;
  }
  for (; fed_ < log.size(); ++fed_) synth_->Add(log[fed_]);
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
  if (next_ < 0 || std::fabs(next_ - target) > 20000) next_ = target;
  synth_->Render(out, n, next_);
  next_ += n * 1e6 / synth_->rate();
  if (quiet_.load(std::memory_order_relaxed)) std::fill(out, out + n, 0.0f);
}

}  // namespace quinta::host::window
