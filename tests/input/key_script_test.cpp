// Key scripts: what each token types, and the message for a bad one.
#include "input/key_script.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "failing_text.h"
#include "failure_of.h"

namespace ripple {
namespace {

// The column expected of a token that names none, as in "a". "@0:A" has to give column 0 itself,
// so 0 cannot stand for a missing column.
constexpr std::int32_t kWaiting = ScriptToken::kWhenWaiting;

// A whole script read token by token, as the headless display reads it.
struct KeyScript {
  std::vector<ScriptToken> tokens;
  std::string error;
  bool ok() const { return error.empty(); }
};

// Next answers in two layers: a Result that may hold a failure, and inside it an optional that is
// empty at the end of the script. The loop tests the failure first, since the optional may be
// looked at only when there is none.
KeyScript ParseKeyScript(const std::string& script) {
  KeyScript parsed;
  KeyScriptReader reader(script);
  for (;;) {
    auto token = reader.Next();
    if (!token) {
      parsed.error = token.failure().message;
      // The tokens before the bad one were read already, as the A of "A ab <Esc>"; dropping them
      // makes a failed script give nothing at all, which the bad cases check.
      parsed.tokens.clear();
      return parsed;
    }
    if (!*token) return parsed;
    parsed.tokens.push_back(std::move(**token));
  }
}

struct Expected {
  std::int32_t column;
  std::vector<KeyPair> keys;
};

struct GoodCase {
  const char* script;
  // A count is written out copy by copy here: "@5:a,<F1>*2" stands as two tokens with both pairs
  // in each, since the count repeats the whole list and not its last key.
  std::vector<Expected> tokens;
};

TEST(ParseKeyScript, TypesEachTokenAsTheUsKeyboardWould) {
  // Each pair is the character first, then the scan code. "a" and "A" share the scan code 0x1E and
  // differ only in the character, while keys such as <F1> and <Up> give 0 or 0xE0 there. In
  // "@5:,,a" the first comma is the key (0x33) and the second separates it from the a, so two
  // pairs come out.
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
      // A count after the token types it that many times.
      {"A*3", {{kWaiting, {{'A', 0x1E}}}, {kWaiting, {{'A', 0x1E}}}, {kWaiting, {{'A', 0x1E}}}}},
      {"<Esc>*1", {{kWaiting, {{27, 0x01}}}}},
      {"@320:x*2", {{320, {{'x', 0x2D}}}, {320, {{'x', 0x2D}}}}},
      {"@5:a,<F1>*2 b",
       {{5, {{'a', 0x1E}, {0, 0x3B}}}, {5, {{'a', 0x1E}, {0, 0x3B}}}, {kWaiting, {{'b', 0x30}}}}},
      {"**2", {{kWaiting, {{'*', 0x09}}}, {kWaiting, {{'*', 0x09}}}}},
      {"<Shift+8>*2", {{kWaiting, {{'*', 0x09}}}, {kWaiting, {{'*', 0x09}}}}},
      // An asterisk with no count after it is the asterisk key.
      {"*", {{kWaiting, {{'*', 0x09}}}}},
      {"@5:a,*", {{5, {{'a', 0x1E}, {'*', 0x09}}}}},
      {"@5:*,a", {{5, {{'*', 0x09}, {'a', 0x1E}}}}},
      // The > key inside brackets closes at the bracket behind it.
      {"@5:<>>,<Shift+>>,<Esc>", {{5, {{'>', 0x34}, {'>', 0x34}, {27, 0x01}}}}},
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
  // After the A, an asterisk with a number behind it is taken as a count, even a signed or far too
  // large one, and refused as such; "A*x" has no number there and is simply not a key. In a list
  // the message quotes the whole token and then the one key at fault, as for "@5:<Foo>,<Esc>".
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
      {"@5:<Foo>,<Esc>", "\"@5:<Foo>,<Esc>\"", "\"<Foo>\" unknown key name"},
      {"A*0", "\"A*0\"", "TOKEN*N"},
      {"A*-1", "\"A*-1\"", "TOKEN*N"},
      {"A*+2", "\"A*+2\"", "TOKEN*N"},
      {"A*99999999999999999999999", "\"A*99999999999999999999999\"", "TOKEN*N"},
      {"A*x", "\"A*x\"", "not a key"},
      {"*3", "\"*3\"", "not a key"},
      {"ab*2", "\"ab*2\"", "not a key"},
      {"@640:A*2", "\"@640:A*2\"", "0 to 639"},
  };
  for (const BadCase& c : cases) {
    const KeyScript parsed = ParseKeyScript(c.script);
    EXPECT_FALSE(parsed.ok()) << c.script;
    EXPECT_TRUE(parsed.tokens.empty()) << c.script;
    EXPECT_NE(parsed.error.find(c.token), std::string::npos) << c.script << ": " << parsed.error;
    EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << c.script << ": " << parsed.error;
    // The check made before a run, which keeps no token, says the same.
    EXPECT_EQ(FailureOf(CheckKeyScript(c.script)), parsed.error) << c.script;
  }
}

TEST(CheckKeyScript, AcceptsEveryGoodScriptAndFindsABadTokenAnywhere) {
  EXPECT_EQ(FailureOf(CheckKeyScript("")), std::nullopt);
  EXPECT_EQ(FailureOf(CheckKeyScript("A a @5:<Esc>,A <Ctrl+Break>  \t<Esc>")), std::nullopt);
  std::string long_script;
  for (int k = 0; k < 5000; ++k) long_script += "A @7:b ";
  EXPECT_EQ(FailureOf(CheckKeyScript(long_script)), std::nullopt);
  const auto problem = FailureOf(CheckKeyScript(long_script + "<Nope> A"));
  ASSERT_TRUE(problem.has_value());
  EXPECT_NE(problem->find("\"<Nope>\""), std::string::npos) << *problem;
}

// The pieces one after the other.
std::string Join(std::initializer_list<std::string_view> pieces) {
  std::string joined;
  for (const std::string_view piece : pieces) joined.append(piece);
  return joined;
}

TEST(CheckKeyScript, QuotesAtMostFortyCharactersOfAToken) {
  const std::string xs(500, 'x');
  const std::string long_name = Join({"<", xs, ">"});
  // Forty characters, the multi-byte one counted once.
  const std::string forty = Join({"@1:", std::string(36, 'y'), "\xC3\xA9"});
  const std::string_view commas = "keys after the column are separated by commas";
  const std::string_view x39 = std::string_view(xs).substr(0, 39);
  // The prefix "@1:a,<" takes 6 of the 40 characters, which leaves 34 for the x's. Like x39 this
  // is a view into xs, so xs must stay unchanged while it is used.
  const std::string_view x34 = std::string_view(xs).substr(0, 34);
  // With "@1:" in front these make exactly 40 characters, so that token is quoted whole, without
  // the dots.
  const std::string y37(37, 'y');
  // The string forty is 41 bytes but 40 characters, as é takes two bytes. With the z behind it
  // there are 41 characters, and the cut has to fall after the whole é, not between its bytes.
  const std::pair<std::string, std::string> cases[] = {
      {long_name, Join({"key script token \"<", x39, "...\": unknown key name"})},
      {Join({"@1:a,", long_name}),
       Join({"key script token \"@1:a,<", x34, "...\": \"<", x39, "...\" unknown key name"})},
      {Join({forty, "z"}), Join({"key script token \"", forty, "...\": ", commas})},
      {Join({"@1:", y37}), Join({"key script token \"@1:", y37, "\": ", commas})},
  };
  for (const auto& [script, message] : cases) EXPECT_EQ(FailureOf(CheckKeyScript(script)), message);
}

// Runs `check` and says whether it ended within `seconds`: a check that
// takes milliseconds passes with room to spare under any sanitizer or
// emulator, and one that would take hours is stopped by the test's time
// limit, failing either way.
bool EndsWithin(int seconds, void (*check)()) {
  // The steady clock does not jump when the system time is set, so the difference is the time
  // truly spent.
  const auto start = std::chrono::steady_clock::now();
  // A plain function pointer: only a lambda without captures fits, which is why the callers keep
  // their texts in static variables.
  check();
  return std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds);
}

TEST(CheckKeyScript, AMegabyteOfMalformedKeysIsRejectedInLinearTime) {
  // A key list whose every > might close a key: checked by trying each
  // closing bracket in turn, this took hours.
  // As long as a token may be.
  static const std::string brackets = [] {
    // The prefix is 4 characters, each round adds 3, and the loop stops before the limit would be
    // passed: for 65,536 bytes that is 4 + 21,844 * 3 = 65,536. A longer token would be refused
    // for its length, and the brackets would go untested.
    std::string text = "@1:<";
    while (text.size() + 3 <= kLongestToken) text += "xx>";
    return text;
  }();
  // And one long token of a million characters after many short ones.
  static const std::string long_token = [] {
    std::string text;
    for (int k = 0; k < 100000; ++k) text += "A ";
    return text.append(1000000, 'q');
  }();
  ASSERT_TRUE(EndsWithin(20, [] { (void)CheckKeyScript(brackets); }));
  ASSERT_TRUE(EndsWithin(20, [] { (void)CheckKeyScript(long_token); }));
  const auto problem = FailureOf(CheckKeyScript(brackets));
  ASSERT_TRUE(problem.has_value());
  EXPECT_LT(problem->size(), 160u) << *problem;
  // The first > closes the key, so the message names <xx> and not some longer name that ends at a
  // later bracket.
  EXPECT_NE(problem->find("\"<xx>\" unknown key name"), std::string::npos) << *problem;
}

TEST(KeyScriptReader, GivesTheTokensOneAtATimeWhateverSpaceIsBetween) {
  KeyScriptReader reader(" A  @3:<Esc>,a\n<F1>\t ");
  const Expected expected[] = {
      {kWaiting, {{'A', 0x1E}}}, {3, {{27, 0x01}, {'a', 0x1E}}}, {kWaiting, {{0, 0x3B}}}};
  for (const Expected& want : expected) {
    const auto token = reader.Next();
    ASSERT_TRUE(token) << token.failure().message;
    ASSERT_TRUE(token->has_value());
    EXPECT_EQ((*token)->column, want.column);
    EXPECT_EQ((*token)->keys, want.keys);
  }
  for (const char* why : {"the end", "the end stays the end"}) {
    const auto end = reader.Next();
    ASSERT_TRUE(end) << end.failure().message;
    EXPECT_FALSE(end->has_value()) << why;
  }
}

// A text handed over in pieces of a given size, as a file is read.
class PiecewiseText : public ScriptText {
 public:
  PiecewiseText(std::string text, std::size_t piece) : text_(std::move(text)), piece_(piece) {}
  Result<std::size_t> Read(char* into, std::size_t size) override {
    // The least of the caller's room, the piece and what is left: ten bytes in pieces of 2 give
    // five reads of 2, and then 0 from there on, as nothing is left.
    const std::size_t count = std::min({size, piece_, text_.size() - at_});
    text_.copy(into, count, at_);
    at_ += count;
    return count;
  }

 private:
  std::string text_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

TEST(KeyScriptReader, ReadsATextInPiecesAsItReadsAWholeScript) {
  const std::string script = " A  @3:<Esc>,a\n<F1>*2\t<Ctrl+Left>    x ";
  const KeyScript whole = ParseKeyScript(script);
  ASSERT_TRUE(whole.ok()) << whole.error;
  // A, the list at column 3, F1 twice for its count, Ctrl+Left and x.
  ASSERT_EQ(whole.tokens.size(), 6u);
  // Pieces that end inside a token, inside the space, and at every byte.
  for (const std::size_t piece : {1u, 2u, 3u, 7u, 1000u}) {
    KeyScriptReader reader(std::make_unique<PiecewiseText>(script, piece));
    for (const ScriptToken& want : whole.tokens) {
      const auto token = reader.Next();
      ASSERT_TRUE(token && token->has_value()) << "pieces of " << piece;
      EXPECT_EQ((*token)->column, want.column) << "pieces of " << piece;
      EXPECT_EQ((*token)->keys, want.keys) << "pieces of " << piece;
    }
    const auto end = reader.Next();
    ASSERT_TRUE(end) << end.failure().message;
    EXPECT_FALSE(end->has_value());
  }
  // The pieces are "A ", "A ", "<N", "op" and "e>", so the bad token is put together from three of
  // them and must still be quoted whole.
  KeyScriptReader bad(std::make_unique<PiecewiseText>("A A <Nope>", 2));
  EXPECT_EQ(FailureOf(CheckKeyScript(bad)), FailureOf(CheckKeyScript("A A <Nope>")));
}

TEST(KeyScriptReader, ATextThatCannotBeReadFailsWithItsCauseAfterTheTokensBefore) {
  KeyScriptReader reader(std::make_unique<FailingText>("A <Esc> "));
  for (const KeyPair want : {KeyPair{'A', 0x1E}, KeyPair{27, 0x01}}) {
    const auto token = reader.Next();
    ASSERT_TRUE(token && token->has_value());
    EXPECT_EQ((*token)->keys, std::vector<KeyPair>{want});
  }
  const auto failed = reader.Next();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.failure().cause, EIO);
  EXPECT_EQ(failed.failure().message, FailingText::kMessage);
  // Here the text fails right behind the second A, where the token could still go on: the check
  // must report the failed read and not take the A as the end of a good script.
  KeyScriptReader check(std::make_unique<FailingText>("A A"));
  EXPECT_EQ(FailureOf(CheckKeyScript(check)), FailingText::kMessage);
}

// A text that is one endless token, counting what is read of it.
class EndlessToken : public ScriptText {
 public:
  // The counter belongs to the test, since the reader takes ownership of this object; it must
  // outlive the reader, so the test declares it first.
  explicit EndlessToken(std::size_t* read) : read_(read) {}
  Result<std::size_t> Read(char* into, std::size_t size) override {
    // Fills all the room it is given and never returns 0, so a reader that waited for the end of
    // the token would go on for ever.
    std::fill(into, into + size, 'q');
    *read_ += size;
    return size;
  }

 private:
  std::size_t* read_;
};

TEST(CheckKeyScript, RefusesATokenLongerThan64KiBWithoutReadingTheRestOfIt) {
  std::size_t read = 0;
  KeyScriptReader endless(std::make_unique<EndlessToken>(&read));
  EXPECT_EQ(FailureOf(CheckKeyScript(endless)),
            "key script token \"" + std::string(40, 'q') + "...\": longer than 64 KiB");
  // Leaves room for reading in blocks ahead of the limit, but not for going on with the token once
  // it is too long.
  EXPECT_LE(read, 4 * kLongestToken);
  // The longest token is read whole, and said to be what it is.
  const std::string longest(kLongestToken, 'q');
  // Exactly at the limit the token passes the length check and is judged as a key; with one letter
  // more, below, only its length is named.
  EXPECT_EQ(FailureOf(CheckKeyScript(longest)),
            "key script token \"" + std::string(40, 'q') + "...\": not a key");
  EXPECT_EQ(FailureOf(CheckKeyScript(longest + "q")),
            "key script token \"" + std::string(40, 'q') + "...\": longer than 64 KiB");
}

TEST(CheckKeyScript, EscapesTheControlBytesOfATokenItQuotes) {
  // The second case gives its length, 5, because a string built from the bare literal would end at
  // the zero byte, after the A. In the third the byte appears in the token and again in the key at
  // fault, and both must be escaped.
  const std::pair<std::string, std::string> cases[] = {
      {"\x1B]0;PWNED\x07", "key script token \"\\x1B]0;PWNED\\x07\": not a key"},
      {std::string("A\0<x>", 5), "key script token \"A\\x00<x>\": not a key"},
      {"@1:\x9B", "key script token \"@1:\\x9B\": \"\\x9B\" has no character in code page 437"},
  };
  for (const auto& [script, message] : cases) EXPECT_EQ(FailureOf(CheckKeyScript(script)), message);
}

TEST(CheckKeyScript, ChecksARepeatedTokenOnceWhateverItsCount) {
  // Checked copy by copy, this would take minutes.
  ASSERT_TRUE(EndsWithin(20, [] { (void)CheckKeyScript("A*18000000000000000000 <Esc>"); }));
  // The count is below 2 to the 64th, about 18.4 * 10^18, so it fits in 64 unsigned bits, while
  // the row of nines among the bad cases does not.
  EXPECT_EQ(FailureOf(CheckKeyScript("A*18000000000000000000 <Esc>")), std::nullopt);
  const auto problem = FailureOf(CheckKeyScript("A*1000000000000 <Nope>"));
  ASSERT_TRUE(problem.has_value());
  EXPECT_NE(problem->find("<Nope>"), std::string::npos) << *problem;
}

}  // namespace
}  // namespace ripple
