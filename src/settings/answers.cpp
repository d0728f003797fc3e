/*
 * Turns a question into the list of keys that answer it, each with its text in the current
 * language. The lists are built in one static array, so a call overwrites the previous result.
 */
#include "settings/answers.h"

#include <array>

#include "settings/texts.h"

namespace quinta::settings {

namespace {

// The texts of the table end in a NUL: they are literals.
rt::Answer Key(Prompt prompt, char meaning, Msg text) {
  // The prompt's key table does the translation: for Undo in English, meaning 'O' gives the key
  // 'Y'.
  return {static_cast<uint8_t>(AnswerKey(prompt, meaning)), Say(text).data()};
}

}  // namespace

std::span<const rt::Answer> AnswersFor(Asked asked) {
  static std::array<rt::Answer, 3> answers;
  switch (asked) {
    case Asked::Continue:
      // 13 is the Enter key and 8, below, is Backspace.
      answers[0] = {13, Say(Msg::AnswerContinue).data()};
      return std::span(answers.data(), 1);
    case Asked::Name:
      answers[0] = {13, Say(Msg::AnswerDone).data()};
      answers[1] = {8, Say(Msg::AnswerErase).data()};
      return std::span(answers.data(), 2);
    case Asked::AnotherGame:
    case Asked::Undo: {
      const Prompt p = asked == Asked::Undo ? Prompt::Undo : Prompt::AnotherGame;
      answers[0] = Key(p, 'O', Msg::AnswerYes);
      answers[1] = Key(p, 'N', Msg::AnswerNo);
      return std::span(answers.data(), 2);
    }
    case Asked::PauseWithHelp:
    case Asked::PauseWithoutHelp:
      answers[0] = Key(Prompt::Pause, 'R', Msg::AnswerResume);
      answers[1] = Key(Prompt::Pause, 'F', Msg::AnswerEnd);
      // The third answer offers the opposite of the current help state.
      answers[2] = asked == Asked::PauseWithHelp ? Key(Prompt::Pause, 'S', Msg::AnswerHelpOff)
                                                 : Key(Prompt::Pause, 'A', Msg::AnswerHelpOn);
      return std::span(answers.data(), 3);
  }
  return {};
}

}  // namespace quinta::settings
