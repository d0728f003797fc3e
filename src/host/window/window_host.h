// The window's side of the machine: paces machine time against the wall
// clock, pumps events, presents the screen and plays the speaker.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/options.h"
#include "host/script/engine.h"
#include "host/window/keyboard.h"
#include "host/window/present.h"
#include "host/window/record.h"
#include "host/window/settings.h"
#include "host/window/sound.h"
#include "host/window/view.h"
#include "machine/machine.h"

namespace quinta::host::window {

// Machine time runs this many times faster than the wall clock while the
// fast-forward key is held.
inline constexpr int kFastForward = 8;
// The frame assumed when the window manager does not tell it.
inline constexpr Frame kGuessedFrame{4, 4, 32, 4};

class WindowHost : public machine::Host {
 public:
  // With a script, its commands are fed as the headless host feeds them.
  WindowHost(const Options& options, std::vector<script::Command> script);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Opens the window, the renderer and (when not muted) the sound.
  bool Open();
  void OnLook(machine::Machine& m, machine::Look look) override;
  // The script of what the player did (--record).
  std::string Recording();

  SDL_Window* window() const { return window_; }

 private:
  int64_t PaceClock();
  void Pace(machine::Machine& m);
  void SleepUntil(machine::Machine& m, int64_t until);
  bool Idle(const machine::Machine& m) const;
  void Chores(int64_t real);
  int64_t NextChore() const;
  void Pump(machine::Machine& m);
  void Handle(machine::Machine& m, const SDL_Event& e);
  void Present(machine::Machine& m);
  void LogFrame(const machine::Machine& m);
  Rect PictureIn(int w, int h, const machine::Machine& m) const;
  void MouseMoved(machine::Machine& m, int wx, int wy);
  void MouseButton(machine::Machine& m, uint8_t button, bool down);
  void FitFrame();
  void ToggleFullscreen();
  void AwaitFullscreen(bool remember);
  void CheckFullscreen(int64_t real);
  void OpenSound();
  void ToggleMute();
  void FastForward(bool on);
  void Screenshot(machine::Machine& m);
  void Remember();

  Options options_;
  std::unique_ptr<script::ScriptEngine> engine_;
  std::unique_ptr<LiveRecorder> recorder_;
  int64_t quitBy_ = 0;  // a recorded run's close request, ended at once past this
  bool forcedQuit_ = false;
  DriverPoint pointer_;
  SDL_Window* window_ = nullptr;
  Presenter presenter_;
  machine::IndexedPicture frame_;  // kept: its buffer serves every frame
  std::FILE* frameLog_ = nullptr;
  bool shownOnce_ = false;
  Keyboard keyboard_;
  Sound sound_;
  bool mute_ = false;
  bool soundTried_ = false;
  ScreenWatch watch_;
  machine::Machine* machine_ = nullptr;  // for the host keys' callbacks
  bool exposed_ = true;                  // the window needs drawing again whatever the screen
  Scaling scaling_ = Scaling::Sharp;
  Size usable_;             // the desktop's usable area at the start
  Size rememberedAtStart_;  // the size the settings gave
  bool framed_ = false;     // the start size was checked against the frame
  // Full screen asked for: till this wall time the window may still get it.
  int64_t fullscreenUntil_ = 0;
  bool rememberFullscreen_ = false;  // asked by the key, to be remembered once granted

  std::filesystem::path settingsFile_;
  WindowSettings settings_;             // what is remembered
  int64_t rememberAt_ = 0;              // wall time to write the settings; 0: nothing new
  int64_t titleUntil_ = 0;              // wall time to put the plain title back
  const char* waitingFor_ = nullptr;    // what the title says the program waits for
  std::string replayTitle_ = "QUINTA";  // the title without a wait: the viewer's move
  machine::ReplayState replaySeen_;     // what replayTitle_ was made from

  bool started_ = false;
  // Machine time is paced against a clock that runs as the wall clock, or
  // kFastForward times faster while the key is held.
  bool fastForward_ = false;
  int64_t paceClock_ = 0, lastReal_ = 0;
  int64_t offset_ = 0;     // pace clock = machine time + offset (us)
  bool sawClock_ = false;  // the program read the clock since the last sleep
  uint64_t lastPaced_ = 0;
  int64_t lastPump_ = 0;
  int64_t lastPresent_ = 0;
  int64_t presentEvery_ = 16667;

  bool cursorHidden_ = false;
  int lastWx_ = -1, lastWy_ = -1;
};

}  // namespace quinta::host::window
