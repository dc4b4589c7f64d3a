#include "input/key_script.h"

#include <cctype>
#include <charconv>

#include "input/pc_keyboard.h"
#include "input/typed_text.h"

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

ScriptKey Refused(std::string message) {
  return ScriptKey{std::nullopt, std::move(message)};
}

// A single character: a key of the US layout, or else a character of the
// code page that a keyboard of another country types.
ScriptKey CharacterKey(std::string_view written, KeyModifiers modifiers) {
  const auto code_points = DecodeUtf8(written);
  if (code_points.size() != 1) return Refused("not a key");
  const char32_t c = code_points[0];
  if (c < 0x80) {
    const auto typed = KeyForCharacter(static_cast<char>(c));
    if (!typed) return Refused("not a key");
    modifiers.shift = modifiers.shift || typed->shift;
    const auto pair = TranslatePcKey(typed->key, modifiers);
    if (!pair) return Refused("gives no key on a PC keyboard");
    return ScriptKey{pair, {}};
  }
  if (modifiers.ctrl || modifiers.alt || modifiers.shift)
    return Refused("gives no key on a PC keyboard");
  const auto code = TypedCharacter(c);
  if (!code) return Refused("has no character in code page 437");
  return ScriptKey{KeyPair{*code, 0}, {}};
}

// Whether the text is one character a key can stand for: one code point,
// and in ASCII one that the US layout has a key for.
bool IsOneCharacter(std::string_view written) {
  const auto code_points = DecodeUtf8(written);
  if (code_points.size() != 1) return false;
  return code_points[0] >= 0x80 || KeyForCharacter(static_cast<char>(code_points[0]));
}

ScriptKey NamedOrCharacter(std::string_view inner) {
  std::string_view rest = inner;
  const KeyModifiers modifiers = TakeModifiers(rest);
  if (const auto named = FindNamedKey(rest)) {
    const auto pair = TranslatePcKey(*named, modifiers);
    if (!pair) return Refused("gives no key on a PC keyboard");
    return ScriptKey{pair, {}};
  }
  // In brackets, what is neither a name nor a character is taken for a
  // misspelt name.
  if (!IsOneCharacter(rest)) return Refused("unknown key name");
  return CharacterKey(rest, modifiers);
}

}  // namespace

ScriptKey ParseScriptKey(std::string_view written) {
  if (written.size() >= 3 && written.front() == '<' && written.back() == '>') {
    return NamedOrCharacter(written.substr(1, written.size() - 2));
  }
  return CharacterKey(written, KeyModifiers{});
}

namespace {

// The length of the key written at the front of an `@N:` list: a named key
// up to the `>` that closes a valid name, or one character.
std::size_t KeyLength(std::string_view list) {
  if (list.front() == '<') {
    for (std::size_t end = list.find('>', 2); end != std::string_view::npos;
         end = list.find('>', end + 1)) {
      if (ParseScriptKey(list.substr(0, end + 1)).key) return end + 1;
    }
    const std::size_t first = list.find('>', 2);
    if (first != std::string_view::npos) return first + 1;
  }
  std::size_t length = 1;
  while (length < list.size() && (static_cast<unsigned char>(list[length]) & 0xC0) == 0x80)
    ++length;
  return length;
}

ScriptKey ParseAtKeys(std::string_view list, std::vector<KeyPair>& keys) {
  while (!list.empty()) {
    const std::size_t length = KeyLength(list);
    const std::string_view written = list.substr(0, length);
    ScriptKey key = ParseScriptKey(written);
    if (!key.key) {
      std::string message = "\"";
      message.append(written).append("\" ").append(key.error);
      return Refused(std::move(message));
    }
    keys.push_back(*key.key);
    list.remove_prefix(length);
    if (list.empty()) break;
    if (list.front() != ',') return Refused("keys after the column are separated by commas");
    list.remove_prefix(1);
    if (list.empty()) return Refused("a key is missing after the last comma");
  }
  return ScriptKey{KeyPair{}, {}};
}

std::string ParseToken(std::string_view text, ScriptToken& token) {
  token.text = std::string(text);
  if (text.size() > 1 && text.front() == '@') {
    const std::size_t colon = text.find(':');
    int column = 0;
    const char* first = text.data() + 1;
    const char* last = text.data() + (colon == std::string_view::npos ? text.size() : colon);
    const auto [end, ec] = std::from_chars(first, last, column);
    if (colon == std::string_view::npos || first == last || ec != std::errc() || end != last) {
      return "write a column as @N: followed by keys, as in @5:<Esc>";
    }
    if (column < 0 || column > 639) return "the column must be 0 to 639";
    if (colon + 1 == text.size()) return "no key after the column";
    token.column = column;
    const ScriptKey keys = ParseAtKeys(text.substr(colon + 1), token.keys);
    return keys.error;
  }
  const ScriptKey key = ParseScriptKey(text);
  if (!key.key) return key.error;
  token.keys.push_back(*key.key);
  return {};
}

bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

std::optional<ScriptToken> KeyScriptReader::Next(std::string* error) {
  while (at_ < script_.size() && IsSeparator(script_[at_])) ++at_;
  if (at_ == script_.size()) return std::nullopt;
  std::size_t end = at_;
  while (end < script_.size() && !IsSeparator(script_[end])) ++end;
  ScriptToken token;
  const std::string problem = ParseToken(std::string_view(script_).substr(at_, end - at_), token);
  at_ = end;
  if (!problem.empty()) {
    *error = "key script token \"" + token.text + "\": " + problem;
    return std::nullopt;
  }
  return token;
}

std::optional<std::string> CheckKeyScript(std::string_view script) {
  KeyScriptReader reader{std::string(script)};
  std::string error;
  while (reader.Next(&error)) {
  }
  if (!error.empty()) return error;
  return std::nullopt;
}

}  // namespace ripple
