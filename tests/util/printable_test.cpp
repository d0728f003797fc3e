/*
 * Pins the text Printable gives for bytes outside printable ASCII, a backslash, x and two
 * lower-case hex digits each, and where it cuts long input.
 */
#include "util/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace quinta::util {
namespace {

TEST(Printable, EveryByteOutsidePrintableAsciiIsEscaped) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain text ~!", "plain text ~!"},
      {"\x1b[2J", "\\x1b[2J"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x7f", "\\x7f"},
      {"\xc2\x9b"
       "31m",
       "\\xc2\\x9b31m"},  // C1 CSI in UTF-8
      {"\x9b", "\\x9b"},  // C1 CSI as one byte
      {"caf\xc3\xa9", "caf\\xc3\\xa9"},
      {"\xff\xfe", "\\xff\\xfe"},
  };
  for (const auto& c : cases) EXPECT_EQ(Printable(c.in, 100), c.out) << c.out;
}

TEST(Printable, CutsLongInputAndSaysSo) {
  EXPECT_EQ(Printable("abcdef", 4), "abcd...");
  EXPECT_EQ(Printable("abcd", 4), "abcd");
  // The limit counts input bytes, not output: three bytes give six characters here, four of them
  // the escape, before the dots.
  EXPECT_EQ(Printable("ab\ncd", 3), "ab\\x0a...");
}

}  // namespace
}  // namespace quinta::util
