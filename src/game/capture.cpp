// The capture signal lives apart from the rule engine so that the engine
// links without the speaker.
#include "game/lines.h"
#include "game/practice.h"
#include "library/keyboard.h"
#include "settings/settings.h"

namespace quinta::game {

namespace {

// The port's own keys outlast the beep, which drops the game's.
bool KeptThroughBeep(library::KeyCode key) {
  return key == kHintKey || IsUndoKey(key) || key == library::CtrlKeyCode('Y');
}

}  // namespace

void SignalCapture() {
  if (settings::soundOn) library::Buzz(100, 100, 100, 3, &KeptThroughBeep);
}

}  // namespace quinta::game
