// The PC speaker as a square wave. The synthesiser is plain code so that it
// can be heard in tests as numbers; Sound plays it through SDL audio.
#pragma once

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace quinta::host::window {

class SquareSynth {
 public:
  explicit SquareSynth(int rate) : rate_(rate) {}
  void Add(const machine::SpeakerEvent& e);
  // Fills n samples, the first at machine time `us`, the next ones following
  // at the sample rate. Events up to each sample's time take effect there.
  void Render(float* out, int n, double us);
  int rate() const { return rate_; }

  static constexpr float kLevel = 0.2f;
  static constexpr double kRampUs = 500;  // start and stop edges, against clicks

 private:
  int rate_;
  std::mutex lock_;
  std::deque<machine::SpeakerEvent> events_;
  bool on_ = false;
  uint32_t hz_ = 0;
  double phase_ = 0;
  float gain_ = 0;
};

// Speaker output through the default audio device; silent when there is
// none. Machine time maps to the wall clock as the host paces it
// (wall = machine + offset), plus a little latency.
class Sound {
 public:
  ~Sound();
  // False: no device (not an error); `why` then says what the system said.
  bool Open(std::string* why = nullptr);
  bool open() const { return device_ != 0; }
  // Plays silence while set; the speaker's events still pass.
  void SetQuiet(bool quiet) { quiet_.store(quiet, std::memory_order_relaxed); }
  // New speaker events since the last call, and the pacing offset in us.
  // The offset refers to the hosts' WallUs().
  void Feed(const std::vector<machine::SpeakerEvent>& log, int64_t offsetUs);

 private:
  static void Callback(void* self, Uint8* stream, int len);
  void Fill(float* out, int n);

  static constexpr double kLatencyUs = 50000;
  SDL_AudioDeviceID device_ = 0;
  SquareSynth* synth_ = nullptr;
  size_t fed_ = 0;
  std::atomic<int64_t> offset_{0};
  std::atomic<bool> quiet_{false};
  double next_ = -1;  // machine time of the next sample to play
};

}  // namespace quinta::host::window
