/*
 * Holds the texts in both languages and looks them up by CurrentLanguage. Say and SayLines index
 * constant tables by enum value, so the order of the entries must follow the enums in the header.
 * AnswerMeaning and AnswerKey translate between the typed letter and the French letter that stands
 * for its meaning, using two strings matched by position.
 */
#include "settings/texts.h"

#include <array>

namespace quinta::settings {

// Read afresh on each lookup, so a change acts on the next call; views already handed out keep the
// old language.
Language CurrentLanguage = Language::French;

namespace {

constexpr std::size_t kLanguages = 2;
// Count must stay the last enumerator for this to be the number of texts.
constexpr std::size_t kMsgs = static_cast<std::size_t>(Msg::Count);
using Table = std::array<std::string_view, kMsgs>;

// Code page 437: \x82 e acute, \x88 e circumflex, \x85 a grave, \x97 u grave.
constexpr Table kFrench = {
    "              Pour obtenir l'ensemble des jeux",
    "      d'\x82veil, de r\x82"
    "flexion  et de logique de la collection,",
    "      adressez-vous \x85 l'association O.R.V.E. de TOURVAL !",
    "Bon divertissement avec ",
    " !!!",
    " point",
    " points",
    "S)ans AIDE,  F)in  ou  R)eprise ? ",
    "A)vec AIDE,  F)in  ou  R)eprise ? ",
    "Une autre partie (O/N) ? ",
    "High Scores",
    "partie d'essai",
    " a besoin de la souris pour fonctionner...",
    "Graphic Card must be EGA or VGA",
    "Pilote ",
    " inconnu",
    "Unknow Graphic Card : CGA, EGA or VGA expected\r\n",
    "Thanks for playing ",
    "Partie d'essai : score non class\x82. Annuler (O/N) ? ",
    "Partie d'essai : score non class\x82",
    "Continuer",
    "Termin\x82",
    "Effacer",
    "Oui",
    "Non",
    "Reprise",
    "Fin",
    "Sans aide",
    "Avec aide",
    "coup ",
    " interdit",
    "lien rompu au coup ",
    "lien d'une autre version",
};

// Same order as Msg. An entry left out would shift the later ones and leave an empty text at the
// end, with no compile error. The empty text here is deliberate: English puts "Unknown" before the
// driver's name and needs nothing after it.
constexpr Table kEnglish = {
    "              To obtain every game of thinking,",
    "      of discovery and of logic in the collection,",
    "      write to the association O.R.V.E. of TOURVAL !",
    "Have fun with ",
    " !!!",
    " point",
    " points",
    "N)o HELP,  E)nd  or  R)esume ? ",
    "W)ith HELP,  E)nd  or  R)esume ? ",
    "Another game (Y/N) ? ",
    "High Scores",
    "practice game",
    " needs a mouse to work...",
    "Graphic Card must be EGA or VGA",
    "Unknown driver ",
    "",
    "Unknown graphic card: CGA, EGA or VGA expected\r\n",
    "Thanks for playing ",
    "Practice game: score not ranked. Undo (Y/N) ? ",
    "Practice game: score not ranked",
    "Continue",
    "Done",
    "Erase",
    "Yes",
    "No",
    "Resume",
    "End",
    "Hints off",
    "Hints on",
    "move ",
    " not allowed",
    "link broken at move ",
    "link of another version",
};

// In the order of Language, whose value is the index.
constexpr std::array<const Table*, kLanguages> kTables = {&kFrench, &kEnglish};

// The literal is split after \x82 because the next letter, c, is a hexadecimal digit and would be
// read as part of the escape.
constexpr std::string_view kFrenchRulesOne[] = {
    "Le but du jeu est de former le",
    "maximum d'alignements de",
    "5 jetons !",
    "",
    "On pose un jeton en cliquant",
    "sur une case.",
    "Lorsque plusieurs alignements",
    "sont possibles, il faut",
    "cliquer sur un des jetons",
    "bleus pour pr\x82"
    "ciser lequel",
    "doit \x88tre retenu.",
};

constexpr std::string_view kFrenchRulesTwo[] = {
    "Lorsqu'un pion rose est pris, on",
    "gagne un pion que l'on pourra",
    "poser sur n'importe quelle case !",
    "",
    "Pour poser un pion gagn\x82, cliquer",
    "sur le carr\x82 des pions gagn\x82s.",
    "La souris change de couleur.",
    "On pose alors le pion o\x97 on veut.",
    "",
    "CTRL+X  pour QUITTER le programme",
};

// Pages are handed out as spans that carry their own length, so a translation may have more or
// fewer lines than the French.
constexpr std::string_view kEnglishRulesOne[] = {
    "The aim of the game is to make",
    "as many lines of",
    "5 counters as you can !",
    "",
    "Place a counter by clicking",
    "on a square.",
    "When several lines",
    "are possible, click",
    "on one of the blue",
    "counters to say which",
    "one is to be kept.",
};

constexpr std::string_view kEnglishRulesTwo[] = {
    "When a pink piece is taken, you",
    "win a piece that you may put",
    "down on any square at all !",
    "",
    "To put down a piece you won,",
    "click the square of won pieces.",
    "The mouse changes colour.",
    "Then put it down where you like.",
    "",
    "CTRL+X  to QUIT the program",
};

// Indexed by Page, RulesOne first.
constexpr std::array<std::span<const std::string_view>, 2> kFrenchPages = {kFrenchRulesOne,
                                                                           kFrenchRulesTwo};
constexpr std::array<std::span<const std::string_view>, 2> kEnglishPages = {kEnglishRulesOne,
                                                                            kEnglishRulesTwo};

// Per prompt: the meanings, then each language's keys in the same order.
struct Answers {
  // Position links the two fields: the letter at index i of a language's keys gives the meaning at
  // index i, so the strings must have equal length.
  std::string_view meanings;
  std::array<std::string_view, kLanguages> keys;
};
// One row per Prompt, in its order. The keys must agree with the letters shown in the prompt
// texts, such as "N)o HELP,  E)nd  or  R)esume ? ".
constexpr std::array<Answers, static_cast<std::size_t>(Prompt::Count)> kAnswers = {{
    {"ASFR", {"ASFR", "WNER"}},
    {"ON", {"ON", "YN"}},
    {"ON", {"ON", "YN"}},
}};

std::size_t LanguageIndex() {
  return static_cast<std::size_t>(CurrentLanguage);
}

}  // namespace

// id must be a real text, not Count, as the index is not checked. The view points into a literal
// and stays valid for the whole run.
std::string_view Say(Msg id) {
  return (*kTables[LanguageIndex()])[static_cast<std::size_t>(id)];
}

// Any language other than English gets the French pages.
std::span<const std::string_view> SayLines(Page id) {
  const auto& pages = CurrentLanguage == Language::English ? kEnglishPages : kFrenchPages;
  return pages[static_cast<std::size_t>(id)];
}

// The prompt matters: in English, 'N' means 'S' for Pause but 'N' for Undo. The search is
// case-sensitive, so a lower-case letter answers nothing.
char AnswerMeaning(Prompt prompt, char typed) {
  const Answers& a = kAnswers[static_cast<std::size_t>(prompt)];
  const std::string_view keys = a.keys[LanguageIndex()];
  const std::size_t at = keys.find(typed);
  return at == std::string_view::npos || typed == '\0' ? '\0' : a.meanings[at];
}

// The reverse of AnswerMeaning: in English, Pause with 'A' finds index 0 and gives 'W'. A meaning
// the prompt does not have gives NUL.
char AnswerKey(Prompt prompt, char meaning) {
  const Answers& a = kAnswers[static_cast<std::size_t>(prompt)];
  const std::size_t at = a.meanings.find(meaning);
  return at == std::string_view::npos || meaning == '\0' ? '\0' : a.keys[LanguageIndex()][at];
}

}  // namespace quinta::settings
