// The capture signal lives apart from the rule engine so that the engine
// links without the speaker.
#include "game/lines.h"
#include "library/keyboard.h"
#include "settings/settings.h"

namespace quinta::game {

void SignalCapture() {
  if (settings::soundOn) library::Buzz(100, 100, 100, 3);
}

}  // namespace quinta::game
