// The body of the program once started: games one after the other, the help
// rings, the pause prompt and the high-score step.
#pragma once

#include <cstdint>
#include <string_view>

#include "library/keyboard.h"
#include "settings/texts.h"

namespace quinta::game {

extern bool helpWanted;  // the player wants help rings
extern uint8_t playKey;  // the loop's key: turn action, pause key, answer

// Never returns: the program ends from inside, with exit code 0.
[[noreturn]] void PlayLoop();
// Shows the pause band, waits for Esc, A, F, R or S, puts the screen back and
// returns the key in upper case.
library::KeyCode PausePrompt();
// A question in the pause band's style, as wide as the text needs, over the
// middle of the board: waits for Esc (27) or a key of the prompt, puts the
// screen back and returns 27 or the key's meaning.
library::KeyCode AskInBand(std::string_view text, settings::Prompt prompt);

}  // namespace quinta::game
