// The answers the program offers while it waits for a key, told to the host
// (rt::Asking), and the port's own texts on the game's screens. Code page
// 437 bytes.
#pragma once

#include <array>

#include "platform/runtime/runtime.h"

namespace quinta::library {

inline constexpr std::array<rt::Answer, 1> kContinueAnswers{{{13, "Continuer"}}};
inline constexpr std::array<rt::Answer, 1> kNameAnswers{{{13, "Termin\x82"}}};
inline constexpr std::array<rt::Answer, 2> kYesNoAnswers{{{'O', "Oui"}, {'N', "Non"}}};
inline constexpr std::array<rt::Answer, 3> kPauseAnswersWithHelp{
    {{'R', "Reprise"}, {'F', "Fin"}, {'S', "Sans aide"}}};
inline constexpr std::array<rt::Answer, 3> kPauseAnswersWithoutHelp{
    {{'R', "Reprise"}, {'F', "Fin"}, {'A', "Avec aide"}}};

// The first take-back of a ranked game asks first.
inline constexpr const char* kUndoQuestion = "Partie d'essai : score non class\x82. Annuler (O/N) ? ";
// Under the table after a practice game.
inline constexpr const char* kNotRanked = "Partie d'essai : score non class\x82";

}  // namespace quinta::library
