// Key scripts: what each token types, and the message for a bad one.
#include "input/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ripple {
namespace {

constexpr std::int32_t kWaiting = ScriptToken::kWhenWaiting;

// A whole script read token by token, as the headless display reads it.
struct KeyScript {
  std::vector<ScriptToken> tokens;
  std::string error;
  bool ok() const { return error.empty(); }
};

KeyScript ParseKeyScript(const std::string& script) {
  KeyScript parsed;
  KeyScriptReader reader(script);
  while (auto token = reader.Next(&parsed.error)) parsed.tokens.push_back(std::move(*token));
  if (!parsed.ok()) parsed.tokens.clear();
  return parsed;
}

struct Expected {
  std::int32_t column;
  std::vector<KeyPair> keys;
};

struct GoodCase {
  const char* script;
  std::vector<Expected> tokens;
};

TEST(ParseKeyScript, TypesEachTokenAsTheUsKeyboardWould) {
  const GoodCase cases[] = {
      {"a", {{kWaiting, {{'a', 0x1E}}}}},
      {"A", {{kWaiting, {{'A', 0x1E}}}}},
      {"1", {{kWaiting, {{'1', 0x02}}}}},
      {"B", {{kWaiting, {{'B', 0x30}}}}},
      {"<", {{kWaiting, {{'<', 0x33}}}}},
      {"@", {{kWaiting, {{'@', 0x03}}}}},
      {"<Esc>", {{kWaiting, {{27, 0x01}}}}},
      {"<esc>", {{kWaiting, {{27, 0x01}}}}},
      {"<Enter>", {{kWaiting, {{13, 0x1C}}}}},
      {"<Space>", {{kWaiting, {{' ', 0x39}}}}},
      {"<Tab>", {{kWaiting, {{9, 0x0F}}}}},
      {"<Backspace>", {{kWaiting, {{8, 0x0E}}}}},
      {"<Up>", {{kWaiting, {{0xE0, 0x48}}}}},
      {"<PgDn>", {{kWaiting, {{0xE0, 0x51}}}}},
      {"<Ins>", {{kWaiting, {{0xE0, 0x52}}}}},
      {"<F1>", {{kWaiting, {{0, 0x3B}}}}},
      {"<F10>", {{kWaiting, {{0, 0x44}}}}},
      {"<F12>", {{kWaiting, {{0, 0x86}}}}},
      {"<Ctrl+A>", {{kWaiting, {{1, 0x1E}}}}},
      {"<Ctrl+a>", {{kWaiting, {{1, 0x1E}}}}},
      {"<Alt+A>", {{kWaiting, {{0, 0x1E}}}}},
      {"<Shift+a>", {{kWaiting, {{'A', 0x1E}}}}},
      {"<Shift+Tab>", {{kWaiting, {{0, 0x0F}}}}},
      {"<Ctrl+Left>", {{kWaiting, {{0xE0, 0x73}}}}},
      {"<Alt+Enter>", {{kWaiting, {{0, 0x1C}}}}},
      {"<Ctrl+Break>", {{kWaiting, {{0, 0}}}}},
      {"<Ctrl+C>", {{kWaiting, {{3, 0x2E}}}}},
      {"<Ctrl+Up>", {{kWaiting, {{0xE0, 0x8D}}}}},
      {"<Alt+Home>", {{kWaiting, {{0, 0x97}}}}},
      {"<Shift+F1>", {{kWaiting, {{0, 0x54}}}}},
      {"<Alt+1>", {{kWaiting, {{0, 0x78}}}}},
      {"<Ctrl+2>", {{kWaiting, {{0, 0x03}}}}},
      {"<Alt++>", {{kWaiting, {{0, 0x83}}}}},
      {"é", {{kWaiting, {{0x82, 0}}}}},
      {"@0:A", {{0, {{'A', 0x1E}}}}},
      {"@639:<Esc>", {{639, {{27, 0x01}}}}},
      {"@100:<Alt+A>,<Alt+Enter>,A", {{100, {{0, 0x1E}, {0, 0x1C}, {'A', 0x1E}}}}},
      {"@5:,,a", {{5, {{',', 0x33}, {'a', 0x1E}}}}},
      {"@7:<Shift+.>,>", {{7, {{'>', 0x34}, {'>', 0x34}}}}},
      {"A @5:<Esc>", {{kWaiting, {{'A', 0x1E}}}, {5, {{27, 0x01}}}}},
      {"  a\tb\n<Esc>  ",
       {{kWaiting, {{'a', 0x1E}}}, {kWaiting, {{'b', 0x30}}}, {kWaiting, {{27, 0x01}}}}},
      {"", {}},
  };
  for (const GoodCase& c : cases) {
    const KeyScript parsed = ParseKeyScript(c.script);
    ASSERT_TRUE(parsed.ok()) << c.script << ": " << parsed.error;
    ASSERT_EQ(parsed.tokens.size(), c.tokens.size()) << c.script;
    for (std::size_t k = 0; k < c.tokens.size(); ++k) {
      EXPECT_EQ(parsed.tokens[k].column, c.tokens[k].column) << c.script << " token " << k;
      EXPECT_EQ(parsed.tokens[k].keys, c.tokens[k].keys) << c.script << " token " << k;
    }
  }
}

struct BadCase {
  const char* script;
  const char* token;   // named in the message
  const char* reason;  // part of the message
};

TEST(ParseKeyScript, NamesTheBadTokenAndSaysWhatIsWrong) {
  const BadCase cases[] = {
      {"A ab <Esc>", "\"ab\"", "not a key"},
      {"<Foo>", "\"<Foo>\"", "unknown key name"},
      {"<Ctrl+>", "\"<Ctrl+>\"", "unknown key name"},
      {"<Ctrl+1>", "\"<Ctrl+1>\"", "gives no key"},
      {"<Ctrl++>", "\"<Ctrl++>\"", "gives no key"},
      {"<PrtSc>", "\"<PrtSc>\"", "gives no key"},
      {"<F13>", "\"<F13>\"", "unknown key name"},
      {"<Alt+é>", "\"<Alt+é>\"", "gives no key"},
      {"€", "\"€\"", "code page 437"},
      {"@640:A", "\"@640:A\"", "0 to 639"},
      {"@-1:A", "\"@-1:A\"", "0 to 639"},
      {"@x:A", "\"@x:A\"", "@N:"},
      {"@5", "\"@5\"", "@N:"},
      {"@5:", "\"@5:\"", "no key"},
      {"@5:A,", "\"@5:A,\"", "missing"},
      {"@5:AB", "\"@5:AB\"", "commas"},
      {"@5:<Foo>", "\"@5:<Foo>\"", "\"<Foo>\" unknown key name"},
  };
  for (const BadCase& c : cases) {
    const KeyScript parsed = ParseKeyScript(c.script);
    EXPECT_FALSE(parsed.ok()) << c.script;
    EXPECT_TRUE(parsed.tokens.empty()) << c.script;
    EXPECT_NE(parsed.error.find(c.token), std::string::npos) << c.script << ": " << parsed.error;
    EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << c.script << ": " << parsed.error;
    // The check made before a run, which keeps no token, says the same.
    EXPECT_EQ(CheckKeyScript(c.script), parsed.error) << c.script;
  }
}

TEST(CheckKeyScript, AcceptsEveryGoodScriptAndFindsABadTokenAnywhere) {
  EXPECT_EQ(CheckKeyScript(""), std::nullopt);
  EXPECT_EQ(CheckKeyScript("A a @5:<Esc>,A <Ctrl+Break>  \t<Esc>"), std::nullopt);
  std::string long_script;
  for (int k = 0; k < 5000; ++k) long_script += "A @7:b ";
  EXPECT_EQ(CheckKeyScript(long_script), std::nullopt);
  const auto problem = CheckKeyScript(long_script + "<Nope> A");
  ASSERT_TRUE(problem.has_value());
  EXPECT_NE(problem->find("\"<Nope>\""), std::string::npos) << *problem;
}

TEST(KeyScriptReader, GivesTheTokensOneAtATimeWhateverSpaceIsBetween) {
  KeyScriptReader reader(" A  @3:<Esc>,a\n<F1>\t ");
  const Expected expected[] = {
      {kWaiting, {{'A', 0x1E}}}, {3, {{27, 0x01}, {'a', 0x1E}}}, {kWaiting, {{0, 0x3B}}}};
  std::string error;
  for (const Expected& want : expected) {
    const auto token = reader.Next(&error);
    ASSERT_TRUE(token.has_value()) << error;
    EXPECT_EQ(token->column, want.column);
    EXPECT_EQ(token->keys, want.keys);
  }
  EXPECT_FALSE(reader.Next(&error).has_value());
  EXPECT_FALSE(reader.Next(&error).has_value()) << "the end stays the end";
  EXPECT_TRUE(error.empty()) << error;
}

}  // namespace
}  // namespace ripple
