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
  // No tone, and none ramping down.
  bool Silent();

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
// (wall = machine + offset), plus a little latency. A second after the last
// tone the device is closed, so that a silent game keeps no audio thread
// (and no sound server) awake; the next tone opens it again and plays from
// its start.
class Sound {
 public:
  ~Sound();
  // False: no device (not an error); `why` then says what the system said.
  bool Open(std::string* why = nullptr);
  // A device is there, open now or when the next tone comes.
  bool available() const { return synth_ != nullptr; }
  bool playing() const { return device_ != 0; }
  // Plays silence while set; the speaker's events still pass.
  void SetQuiet(bool quiet) { quiet_.store(quiet, std::memory_order_relaxed); }
  // New speaker events since the last call, and the pacing offset in us.
  // The offset refers to the hosts' WallUs().
  void Feed(const std::vector<machine::SpeakerEvent>& log, int64_t offsetUs);

 private:
  static void Callback(void* self, Uint8* stream, int len);
  void Fill(float* out, int n);
  bool OpenDevice();
  void CloseDevice();

  static constexpr double kLatencyUs = 50000;
  static constexpr int64_t kCloseAfterUs = 1000000;  // of wall time without a tone
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec want_{};
  int64_t lastTone_ = 0;  // wall time the speaker was last heard
  double startAt_ = -1;   // machine time the first samples after an opening play
  SquareSynth* synth_ = nullptr;
  size_t fed_ = 0;
  std::atomic<int64_t> offset_{0};
  std::atomic<bool> quiet_{false};
  double next_ = -1;  // machine time of the next sample to play
};

}  // namespace quinta::host::window
