// The language table: each prompt offers the keys that answer it, and every
// key of a language means what the French one does.
#include "settings/texts.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quinta::settings {
namespace {

class Texts : public ::testing::TestWithParam<Language> {
 protected:
  void SetUp() override { CurrentLanguage = GetParam(); }
  void TearDown() override { CurrentLanguage = Language::French; }
};

// "X)" in a prompt for every key that answers it, and no key twice.
TEST_P(Texts, EveryAnswerKeyIsOfferedByItsPrompt) {
  struct Case {
    Msg prompt;
    std::string_view meanings;
  };
  for (const Case c : {Case{Msg::PauseWithHelp, "SFR"}, Case{Msg::PauseWithoutHelp, "AFR"}}) {
    for (const char m : c.meanings) {
      const char k = AnswerKey(Prompt::Pause, m);
      ASSERT_NE(k, '\0') << m;
      EXPECT_NE(Say(c.prompt).find(std::string(1, k) + ")"), std::string_view::npos)
          << Say(c.prompt) << " lacks " << k;
      EXPECT_EQ(AnswerMeaning(Prompt::Pause, k), m);
    }
  }
  const char yes = AnswerKey(Prompt::AnotherGame, 'O'), no = AnswerKey(Prompt::AnotherGame, 'N');
  EXPECT_NE(yes, no);
  EXPECT_NE(Say(Msg::AnotherGame).find(std::string("(") + yes + "/" + no + ")"),
            std::string_view::npos);
  EXPECT_EQ(AnswerMeaning(Prompt::AnotherGame, yes), 'O');
  EXPECT_EQ(AnswerMeaning(Prompt::AnotherGame, no), 'N');
  for (const char nothing : {'\0', 'Q', 'Z', '1'}) {
    EXPECT_EQ(AnswerMeaning(Prompt::Pause, nothing), '\0') << nothing;
    EXPECT_EQ(AnswerMeaning(Prompt::AnotherGame, nothing), '\0') << nothing;
  }
}

// A rules line is centred on 38 columns from column 19 - length / 2.
TEST_P(Texts, RulesLinesFitTheirPage) {
  for (const Page p : {Page::RulesOne, Page::RulesTwo}) {
    EXPECT_LE(SayLines(p).size(), 11u);
    for (const std::string_view line : SayLines(p)) EXPECT_LE(line.size(), 36u) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, Texts, ::testing::Values(Language::French, Language::English),
                         [](const auto& test) {
                           return test.param == Language::French ? "French" : "English";
                         });

TEST(TextsEnglish, FrenchKeysAnswerNothing) {
  CurrentLanguage = Language::English;
  EXPECT_EQ(AnswerMeaning(Prompt::AnotherGame, 'O'), '\0');
  EXPECT_EQ(AnswerMeaning(Prompt::Pause, 'S'), '\0');
  EXPECT_EQ(AnswerMeaning(Prompt::Pause, 'F'), '\0');
  EXPECT_EQ(AnswerMeaning(Prompt::Pause, 'N'), 'S');
  CurrentLanguage = Language::French;
}

}  // namespace
}  // namespace quinta::settings
