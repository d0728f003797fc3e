// The capture signal lives apart from the rule engine so that the engine
// links without the speaker.
#include "game/lines.h"
#include "library/keyboard.h"
#include "presentation/settings.h"

namespace quinta::game {

void SignalCapture() {
  if (presentation::soundOn) library::Buzz(100, 100, 100, 3);
}

}  // namespace quinta::game
