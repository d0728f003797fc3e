// What the program tells the host it asks while it waits for a key, as the
// headless host logs it: each wait's answers, and nothing between waits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "whole_game.h"

namespace quinta::testing {
namespace {

class AskingTest : public WholeGame {
 protected:
  AskingTest() : WholeGame("quinta_asking_") {}

  // The asks of a run, without their times, as a host polling at the
  // program's looks sees them: a change between two looks may pass unseen,
  // so the asks are kept once each, with no "nothing" between them.
  std::vector<std::string> Asked(const std::string& script, const std::string& args = {}) {
    const std::string log = (dir / "asked.txt").string();
    setenv("QUINTA_ANSWERS_LOG", log.c_str(), 1);
    Play(script, args);
    unsetenv("QUINTA_ANSWERS_LOG");
    std::vector<std::string> out;
    const std::string text = Slurp(dir / "asked.txt");
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find('\n', at);
      const std::string line = text.substr(at, end - at);
      const std::string ask = line.substr(line.find(" ask") + 1);
      if (ask != "ask nothing" && (out.empty() || out.back() != ask)) out.push_back(ask);
      at = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
  }
};

TEST_F(AskingTest, EachWaitForAnAnswerSaysItsKeys) {
  // A ranked game: the undo question, the pause prompt both ways, the name,
  // the question for another game.
  const std::string cell = ClickCell(engine::Position::Start().NthLineMove(0).cell());
  const std::vector<std::string> asked = Asked(cell +
                                               "key ctrl+z\nkey n\nkey esc\nkey s\nkey esc\nkey f\n"
                                               "key enter\nkey n\nkey enter\n");
  const std::vector<std::string> want = {
      "ask enter=Continuer",                  // the start picture and the pages after it
      "ask o=Oui n=Non",                      // the undo question
      "ask r=Reprise f=Fin s=Sans aide",      // the pause prompt, help on
      "ask r=Reprise f=Fin a=Avec aide",      // and off
      "ask enter=Terminé backspace=Effacer",  // the name
      "ask o=Oui n=Non",                      // another game?
      "ask enter=Continuer"};                 // the farewell picture
  EXPECT_EQ(asked, want);
  // Nothing is asked while the game waits for a move.
  const std::string log = Slurp(dir / "asked.txt");
  EXPECT_NE(log.find("ask nothing\n"), std::string::npos);
}

// In English the keys are the English ones: Y answers the undo question.
TEST_F(AskingTest, TheAnswersFollowTheLanguage) {
  const std::string cell = ClickCell(engine::Position::Start().NthLineMove(0).cell());
  const std::vector<std::string> asked =
      Asked(cell + "key ctrl+z\nkey y\nkey esc\nkey e\nkey n\nkey enter\n", "-- /EN");
  const std::vector<std::string> want = {"ask enter=Continue", "ask y=Yes n=No",
                                         "ask r=Resume e=End n=Hints off", "ask y=Yes n=No",
                                         "ask enter=Continue"};
  EXPECT_EQ(asked, want);
}

}  // namespace
}  // namespace quinta::testing
