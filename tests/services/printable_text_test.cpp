// Text for messages: control bytes, C1 controls and broken UTF-8 escaped,
// everything else as it stands.
#include "services/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace ripple::testing {
namespace {

TEST(PrintableText, EscapesWhatATerminalWouldActOnAndKeepsTheRest) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"plain text, 100%", "plain text, 100%"},
      {"caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x8C\x8A", "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x8C\x8A"},
      {"a\\b", "a\\b"},
      {"\x1B]0;PWNED\x07", "\\x1B]0;PWNED\\x07"},
      {std::string("A\0B", 3), "A\\x00B"},
      {"one\ntwo\tthree\rfour", "one\\ntwo\\tthree\\rfour"},
      {"\x7F", "\\x7F"},
      {"\xC2\x9B"
       "31m",
       "\\xC2\\x9B31m"},  // CSI as a C1 character
      {"\x9B"
       "31m",
       "\\x9B31m"},                                  // CSI as a lone byte
      {"\xC3", "\\xC3"},                             // cut short
      {"\xC0\xAF", "\\xC0\\xAF"},                    // overlong
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // beyond Unicode
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrintableText(c.text), c.shown) << c.shown;
  }
}

}  // namespace
}  // namespace ripple::testing
