// Every text the program shows, one table per language. French is the
// game's own (code page 437 bytes); English is this port's translation.
// Screens ask for a text by its name and never spell one themselves.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quinta::settings {

enum class Language : uint8_t { French, English };

// The language of every text; French unless /EN or QUINTA.1FO say English.
extern Language CurrentLanguage;

enum class Msg : uint8_t {
  AboutLine1,  // about screen, left-justified lines (spaces place them)
  AboutLine2,
  AboutLine3,
  AboutGreeting,  // followed by the display name and AboutGreetingEnd
  AboutGreetingEnd,
  ScoreOne,       // after the number: " point"
  ScoreMany,      // " points"
  PauseWithHelp,  // the pause prompt while the hint is shown
  PauseWithoutHelp,
  AnotherGame,    // the question after the high scores
  HighScores,     // the high-score screen's heading
  PracticeMark,   // the panel's label of a practice game
  NeedsMouse,     // after the program name
  CardRefused,    // the CGA start-up box
  UnknownDriver,  // "Pilote " name " inconnu"
  UnknownDriverEnd,
  UnknownCard,     // the start-up's line when no card is found
  Farewell,        // followed by the display name
  UndoQuestion,    // before the first take-back of a ranked game
  NotRanked,       // under the table after a practice game
  AnswerContinue,  // the meanings of the answers, told to the host
  AnswerDone,
  AnswerErase,
  AnswerYes,
  AnswerNo,
  AnswerResume,
  AnswerEnd,
  AnswerHelpOff,
  AnswerHelpOn,
  IllegalMove,  // the viewer's stop: before the move's number, then IllegalMoveEnd
  IllegalMoveEnd,
  LinkDamaged,  // before the number of the first move a damaged link loses
  LinkVersion,  // a link of a version this program does not know
  Count
};

enum class Page : uint8_t { RulesOne, RulesTwo, Count };

// The text of a name in the current language.
std::string_view Say(Msg id);
// The lines of a page in the current language.
std::span<const std::string_view> SayLines(Page id);

// The prompts that take answer keys. A meaning is the French key (the key
// the game's routines test); in English other letters type the same
// meanings.
enum class Prompt : uint8_t { Pause, AnotherGame, Undo, Count };
// The meaning of an upper-case typed key, or 0 when it answers nothing.
char AnswerMeaning(Prompt prompt, char typed);
// The key of the current language that gives a meaning.
char AnswerKey(Prompt prompt, char meaning);

}  // namespace quinta::settings
