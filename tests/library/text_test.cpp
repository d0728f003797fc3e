/*
 * Checks the library's text functions on strings of limited length: ShortText holds 90 characters,
 * LongText 255, and whatever is beyond is dropped without an error. Positions count from 1 and
 * numbers are 16 bits wide, so the tables include both ends of that range. Most tests send rows of
 * inputs through one function and compare the result's str() with the expected text.
 */
#include "library/text.h"

#include <gtest/gtest.h>

#include <string>

namespace quinta::library {
namespace {

TEST(Text, CapacityCutsSilently) {
  std::string long120(120, 'x');
  EXPECT_EQ(ShortText(long120).size(), 90u);
  EXPECT_EQ(LongText(std::string(300, 'y')).size(), 255u);
  ShortText t(std::string(89, 'a'));
  // Room for one more character: 'b' lands at position 90, while 'c' and 'd' are lost.
  t += "bcd";
  EXPECT_EQ(t.size(), 90u);
  EXPECT_EQ(t.at(90), 'b');
  // Positions outside the text, 0 included, read as 0 instead of failing.
  EXPECT_EQ(t.at(91), 0);
  EXPECT_EQ(t.at(0), 0);
}

TEST(Text, UpperCaseOnlyLatinLetters) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"pilote \x82", "PILOTE \x82"},  // é stays
      {"", ""},
      {"aZz09{`@", "AZZ09{`@"},
      {"\x81\xA4\xFF", "\x81\xA4\xFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(UpperCase(c.in).str(), c.out) << c.in;
  // Past the capacity only the first 90 characters take part.
  EXPECT_EQ(UpperCase(std::string(100, 'q')).str(), std::string(90, 'Q'));
}

TEST(Text, TrimRightRemovesOnlySpaces) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""}, {"    ", ""}, {"abc  ", "abc"}, {"abc\t", "abc\t"}, {"  a b ", "  a b"}, {"x", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimRight(c.in).str(), c.out) << '"' << c.in << '"';
  // 93 characters are cut to 90 letters, so no space is left to trim.
  EXPECT_EQ(TrimRight(std::string(90, 'a') + "   ").size(), 90u);
  EXPECT_EQ(TrimRight(std::string(90, ' ')).size(), 0u);
}

TEST(Text, CopyRange) {
  struct Case {
    std::string in;
    // Both ends are inclusive: 3 to 4 of "abcdef" is "cd". An end beyond the text is clipped, and
    // a reversed range gives an empty text.
    int16_t first, last;
    std::string out;
  } cases[] = {
      {"abcdef", 3, 4, "cd"},     {"abcdef", 5, 2, ""},
      {"abcdef", 5, 10, "ef"},    {"abc", 7, 9, ""},
      {"abc", 4, 4, ""},          {"abc", 3, 3, "c"},
      {"abc", 1, 0, ""},          {"abc", 0, 2, "ab"},  // positions before the text take no part
      {"abc", -5, 1, "a"},        {"abc", -32768, 32767, "abc"},  // the count overflows 16 bits
      {"abc", 32767, -32768, ""}, {"", 1, 1, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CopyRange(c.in, c.first, c.last).str(), c.out)
        << c.in << " " << c.first << ".." << c.last;
  }
  std::string full(255, 'z');
  full[254] = 'e';
  // Only positions 251 to 255 exist, which makes five characters, the last being the 'e' at index
  // 254.
  EXPECT_EQ(CopyRange(full, 251, 300).str(), "zzzze");
}

TEST(Text, PadLeft) {
  struct Case {
    std::string in;
    // Zero, negative or too small widths leave the text as it is. Spaces go in front and the
    // result is then cut at 90: width 91 for "abc" needs 88 spaces, so 'c' falls off.
    int16_t width;
    std::string out;
  } cases[] = {
      {"7", 4, "   7"},
      {"12345", 4, "12345"},  // never shortened
      {"", 0, ""},
      {"ab", -3, "ab"},
      {"ab", -32768, "ab"},
      {"abc", 91, std::string(88, ' ') + "ab"},
      {"abc", 32767, std::string(90, ' ')},
      {"", 90, std::string(90, ' ')},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PadLeft(c.in, c.width).str(), c.out) << c.in << " " << c.width;
}

TEST(Text, IntToText) {
  struct Case {
    // -32768 is the case to watch, since its positive counterpart does not fit in 16 bits.
    int16_t value;
    std::string out;
  } cases[] = {{0, "0"},   {-32768, "-32768"}, {32767, "32767"},
               {-1, "-1"}, {7, "7"},           {1000, "1000"}};
  for (const auto& c : cases) EXPECT_EQ(IntToText(c.value).str(), c.out);
  EXPECT_EQ(PadLeft(IntToText(42), 4).str(), "  42");
}

}  // namespace
}  // namespace quinta::library
