#include "input/key_script.h"

#include <cctype>
#include <charconv>

#include "input/pc_keyboard.h"
#include "input/typed_text.h"
#include "services/printable_text.h"

namespace ripple {

namespace {

struct NamedKey {
  const char* name;
  PcKey key;
};

constexpr NamedKey kNamedKeys[] = {
    {"Esc", pc_keys::kEscape},
    {"Escape", pc_keys::kEscape},
    {"Enter", pc_keys::kEnter},
    {"Return", pc_keys::kEnter},
    {"Space", pc_keys::kSpace},
    {"Tab", pc_keys::kTab},
    {"Backspace", pc_keys::kBackspace},
    {"Up", pc_keys::kUp},
    {"Down", pc_keys::kDown},
    {"Left", pc_keys::kLeft},
    {"Right", pc_keys::kRight},
    {"Home", pc_keys::kHome},
    {"End", pc_keys::kEnd},
    {"PgUp", pc_keys::kPageUp},
    {"PageUp", pc_keys::kPageUp},
    {"PgDn", pc_keys::kPageDown},
    {"PageDown", pc_keys::kPageDown},
    {"Ins", pc_keys::kInsert},
    {"Insert", pc_keys::kInsert},
    {"Del", pc_keys::kDelete},
    {"Delete", pc_keys::kDelete},
    {"Break", pc_keys::kPause},
    {"Pause", pc_keys::kPause},
    {"PrtSc", pc_keys::kPrintScreen},
    {"PrintScreen", pc_keys::kPrintScreen},
    {"F11", pc_keys::kF11},
    {"F12", pc_keys::kF12},
};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (std::tolower(static_cast<unsigned char>(a[k])) !=
        std::tolower(static_cast<unsigned char>(b[k]))) {
      return false;
    }
  }
  return true;
}

std::optional<PcKey> FindNamedKey(std::string_view name) {
  for (const NamedKey& named : kNamedKeys) {
    if (SameName(name, named.name)) return named.key;
  }
  // F1..F10 follow one another.
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int n = 0;
    const auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
    if (ec == std::errc() && end == name.data() + name.size() && n >= 1 && n <= 10) {
      return PcKey{static_cast<std::uint8_t>(pc_keys::kF1.scan_code + n - 1)};
    }
  }
  return std::nullopt;
}

// Takes `Ctrl+`, `Alt+` and `Shift+` off the front while something follows.
KeyModifiers TakeModifiers(std::string_view& rest) {
  KeyModifiers modifiers;
  for (bool found = true; found;) {
    found = false;
    for (std::string_view name : {"Ctrl", "Control", "Alt", "Shift"}) {
      if (rest.size() > name.size() + 1 && rest[name.size()] == '+' &&
          SameName(rest.substr(0, name.size()), name)) {
        if (name[0] == 'A') modifiers.alt = true;
        if (name[0] == 'S') modifiers.shift = true;
        if (name[0] == 'C') modifiers.ctrl = true;
        rest.remove_prefix(name.size() + 1);
        found = true;
      }
    }
  }
  return modifiers;
}

Failure Refused(std::string message) {
  return Failure{std::move(message)};
}

// A single character: a key of the US layout, or else a character of the
// code page that a keyboard of another country types.
Result<KeyPair> CharacterKey(std::string_view written, KeyModifiers modifiers) {
  const auto code_points = DecodeUtf8(written);
  if (code_points.size() != 1) return Refused("not a key");
  const char32_t c = code_points[0];
  if (c < 0x80) {
    const auto typed = KeyForCharacter(static_cast<char>(c));
    if (!typed) return Refused("not a key");
    modifiers.shift = modifiers.shift || typed->shift;
    const auto pair = TranslatePcKey(typed->key, modifiers);
    if (!pair) return Refused("gives no key on a PC keyboard");
    return *pair;
  }
  if (modifiers.ctrl || modifiers.alt || modifiers.shift)
    return Refused("gives no key on a PC keyboard");
  const auto code = TypedCharacter(c);
  if (!code) return Refused("has no character in code page 437");
  return KeyPair{*code, 0};
}

// Whether the text is one character a key can stand for: one code point,
// and in ASCII one that the US layout has a key for.
bool IsOneCharacter(std::string_view written) {
  const auto code_points = DecodeUtf8(written);
  if (code_points.size() != 1) return false;
  return code_points[0] >= 0x80 || KeyForCharacter(static_cast<char>(code_points[0]));
}

Result<KeyPair> NamedOrCharacter(std::string_view inner) {
  std::string_view rest = inner;
  const KeyModifiers modifiers = TakeModifiers(rest);
  if (const auto named = FindNamedKey(rest)) {
    const auto pair = TranslatePcKey(*named, modifiers);
    if (!pair) return Refused("gives no key on a PC keyboard");
    return *pair;
  }
  // In brackets, what is neither a name nor a character is taken for a
  // misspelt name.
  if (!IsOneCharacter(rest)) return Refused("unknown key name");
  return CharacterKey(rest, modifiers);
}

}  // namespace

Result<KeyPair> ParseScriptKey(std::string_view written) {
  if (written.size() >= 3 && written.front() == '<' && written.back() == '>') {
    return NamedOrCharacter(written.substr(1, written.size() - 2));
  }
  return CharacterKey(written, KeyModifiers{});
}

namespace {

// The length of the key written at the front of an `@N:` list: a named key
// up to the `>` that closes it, or one character. Inside the brackets only
// the `>` key itself holds a `>`, and then as the last character, so the
// key closes at the first `>` after the opening or, for `<>>` and
// `<Shift+>>`, at the one right behind it.
std::size_t KeyLength(std::string_view list) {
  if (list.front() == '<') {
    const std::size_t first = list.find('>', 2);
    if (first != std::string_view::npos) {
      const std::size_t second = first + 1;
      if (second < list.size() && list[second] == '>' &&
          !ParseScriptKey(list.substr(0, first + 1)).ok() &&
          ParseScriptKey(list.substr(0, second + 1)).ok()) {
        return second + 1;
      }
      return first + 1;
    }
  }
  std::size_t length = 1;
  while (length < list.size() && (static_cast<unsigned char>(list[length]) & 0xC0) == 0x80)
    ++length;
  return length;
}

Result<std::vector<KeyPair>> ParseAtKeys(std::string_view list) {
  std::vector<KeyPair> keys;
  while (!list.empty()) {
    const std::size_t length = KeyLength(list);
    const std::string_view written = list.substr(0, length);
    const Result<KeyPair> key = ParseScriptKey(written);
    if (!key) {
      std::string message = "\"";
      message.append(QuotedText(written)).append("\" ").append(key.failure().message);
      return Refused(std::move(message));
    }
    keys.push_back(*key);
    list.remove_prefix(length);
    if (list.empty()) break;
    if (list.front() != ',') return Refused("keys after the column are separated by commas");
    list.remove_prefix(1);
    if (list.empty()) return Refused("a key is missing after the last comma");
  }
  return keys;
}

// `TOKEN*N`: the token and how many times it is typed; 1 for a token
// without a count. Only a count of digits (or signs, to say what is wrong
// with them) after a token of its own counts: `*` alone, `**2` and
// `@5:a,*` are the asterisk key.
struct Repetition {
  std::string_view token;
  std::uint64_t count = 1;
};

Result<Repetition> SplitRepetition(std::string_view text) {
  const std::size_t star = text.rfind('*');
  if (star == std::string_view::npos || star == 0 || star + 1 == text.size()) {
    return Repetition{text, 1};
  }
  const std::string_view count = text.substr(star + 1);
  if (count.find_first_not_of("0123456789+-") != std::string_view::npos) return Repetition{text, 1};
  Repetition repetition{text.substr(0, star), 1};
  const auto [end, ec] =
      std::from_chars(count.data(), count.data() + count.size(), repetition.count);
  if (ec != std::errc() || end != count.data() + count.size() || repetition.count == 0) {
    return Refused("repeat a token as TOKEN*N, N a whole number from 1 up, as in A*16");
  }
  return repetition;
}

Result<void> ParseToken(std::string_view text, ScriptToken& token) {
  if (text.size() > 1 && text.front() == '@') {
    const std::size_t colon = text.find(':');
    int column = 0;
    const char* first = text.data() + 1;
    const char* last = text.data() + (colon == std::string_view::npos ? text.size() : colon);
    const auto [end, ec] = std::from_chars(first, last, column);
    if (colon == std::string_view::npos || first == last || ec != std::errc() || end != last) {
      return Refused("write a column as @N: followed by keys, as in @5:<Esc>");
    }
    if (column < 0 || column > 639) return Refused("the column must be 0 to 639");
    if (colon + 1 == text.size()) return Refused("no key after the column");
    token.column = column;
    token.keys = TRY(ParseAtKeys(text.substr(colon + 1)));
    return Success();
  }
  token.keys.push_back(TRY(ParseScriptKey(text)));
  return Success();
}

bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

std::string QuotedText(std::string_view written) {
  constexpr std::size_t kQuotedCharacters = 40;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < written.size(); ++at) {
    // A character starts at every byte that does not continue a UTF-8
    // sequence.
    if ((static_cast<unsigned char>(written[at]) & 0xC0) == 0x80) continue;
    if (characters == kQuotedCharacters) return PrintableText(written.substr(0, at)) + "...";
    ++characters;
  }
  return PrintableText(written);
}

Result<bool> KeyScriptReader::ReadMore() {
  if (!text_) return false;
  constexpr std::size_t kPiece = 64 * 1024;
  // What was taken goes, once per piece, so that a long token costs no
  // more than its own length.
  pending_.erase(0, at_);
  at_ = 0;
  const std::size_t kept = pending_.size();
  pending_.resize(kept + kPiece);
  const Result<std::size_t> count = text_->Read(pending_.data() + kept, kPiece);
  pending_.resize(kept + (count ? *count : 0));
  if (!count) return count.failure();
  return *count != 0;
}

Result<std::optional<std::string_view>> KeyScriptReader::NextWritten() {
  for (;;) {
    while (at_ < pending_.size() && IsSeparator(pending_[at_])) ++at_;
    if (at_ < pending_.size()) break;
    if (!TRY(ReadMore())) return std::optional<std::string_view>();
  }
  std::size_t length = 0;
  for (;;) {
    while (at_ + length < pending_.size() && !IsSeparator(pending_[at_ + length])) ++length;
    // No token is that long: the rest of it is never read, so that a file
    // that is all one token costs no more memory than this.
    if (length > kLongestToken) {
      return Failure{"key script token \"" +
                     QuotedText(std::string_view(pending_).substr(at_, length)) +
                     "\": longer than 64 KiB"};
    }
    if (at_ + length < pending_.size() || !TRY(ReadMore())) break;
  }
  const std::string_view written = std::string_view(pending_).substr(at_, length);
  at_ += length;
  return std::optional<std::string_view>(written);
}

namespace {

Result<ScriptToken> ParseWrittenToken(std::string_view written, Repetition& repetition) {
  ScriptToken token;
  token.text = QuotedText(written);
  auto split = SplitRepetition(written);
  Result<void> parsed = split ? ParseToken(split->token, token) : Result<void>(split.failure());
  if (!parsed) {
    return Failure{"key script token \"" + token.text + "\": " + parsed.failure().message};
  }
  repetition = *split;
  return token;
}

}  // namespace

Result<std::optional<ScriptToken>> KeyScriptReader::Next() {
  if (repeats_left_ > 0) {
    --repeats_left_;
    return repeated_;
  }
  const std::optional<std::string_view> written = TRY(NextWritten());
  if (!written) return std::optional<ScriptToken>();
  Repetition repetition;
  ScriptToken token = TRY(ParseWrittenToken(*written, repetition));
  if (repetition.count > 1) {
    repeated_ = token;
    repeats_left_ = repetition.count - 1;
  }
  return std::optional<ScriptToken>(std::move(token));
}

Result<bool> KeyScriptReader::Skip() {
  repeats_left_ = 0;
  const Result<std::optional<ScriptToken>> token = Next();
  repeats_left_ = 0;
  if (!token) return token.failure();
  return token->has_value();
}

Result<void> CheckKeyScript(KeyScriptReader& script) {
  // A repeated token is checked once: its copies read the same.
  while (TRY(script.Skip())) {
  }
  return Success();
}

Result<void> CheckKeyScript(std::string_view script) {
  KeyScriptReader reader{std::string(script)};
  return CheckKeyScript(reader);
}

}  // namespace ripple
