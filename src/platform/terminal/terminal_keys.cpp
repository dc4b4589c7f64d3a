#include "platform/terminal/terminal_keys.h"

#include <utility>
#include <vector>

#include "input/pc_keyboard.h"
#include "input/utf8.h"

namespace ripple {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
// A sequence longer than this is not one any key sends; it is dropped so
// that the decoder finds its feet again.
constexpr std::size_t kLongestSequence = 32;

// A key a sequence names, with the modifiers it says; the sequence types
// no text of its own.
KeyStroke Stroke(PcKey key, KeyModifiers modifiers = {}) {
  return KeyStroke{key, modifiers, std::string()};
}

// What one look at the front of the pending bytes found.
struct Step {
  bool complete = false;  // false: wait for more bytes
  std::size_t length = 0;
  std::optional<KeyStroke> key;  // nothing: the bytes are dropped
};

Step Incomplete() {
  return Step{};
}
Step Done(std::size_t length, std::optional<KeyStroke> key = std::nullopt) {
  return Step{true, length, std::move(key)};
}

// xterm sends the modifiers as one parameter, 1 + a bit set of Shift (1),
// Alt (2), Ctrl (4) and Meta (8); Meta counts as Alt.
KeyModifiers FromParameter(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  KeyModifiers modifiers;
  modifiers.shift = (bits & 1) != 0;
  modifiers.alt = (bits & 2) != 0 || (bits & 8) != 0;
  modifiers.ctrl = (bits & 4) != 0;
  return modifiers;
}

// An ASCII byte typed on its own, or with Alt when an ESC came before it.
// A printable byte is also the text its key types.
std::optional<KeyStroke> ForAsciiByte(std::uint8_t byte, bool alt) {
  const auto typed = KeyForAsciiByte(byte);
  if (!typed) return std::nullopt;
  KeyStroke stroke = Stroke(typed->key, typed->modifiers);
  stroke.modifiers.alt = alt;
  if (byte >= 0x20 && byte < 0x7F) stroke.text = std::string(1, static_cast<char>(byte));
  return stroke;
}

// F1..F12 by number.
std::optional<KeyStroke> ForFunctionKey(int number, KeyModifiers modifiers) {
  if (number < 1 || number > 12) return std::nullopt;
  const PcKey key = number <= 10
                        ? PcKey{static_cast<std::uint8_t>(pc_keys::kF1.scan_code + number - 1)}
                    : number == 11 ? pc_keys::kF11
                                   : pc_keys::kF12;
  return Stroke(key, modifiers);
}

// The final letter of a cursor key or of F1..F4, in CSI and SS3 forms alike.
std::optional<KeyStroke> ForFinalLetter(char final, KeyModifiers modifiers) {
  switch (final) {
    case 'A':
      return Stroke(pc_keys::kUp, modifiers);
    case 'B':
      return Stroke(pc_keys::kDown, modifiers);
    case 'C':
      return Stroke(pc_keys::kRight, modifiers);
    case 'D':
      return Stroke(pc_keys::kLeft, modifiers);
    case 'H':
      return Stroke(pc_keys::kHome, modifiers);
    case 'F':
      return Stroke(pc_keys::kEnd, modifiers);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return ForFunctionKey(final - 'P' + 1, modifiers);
    default:
      return std::nullopt;
  }
}

// CSI n ~ : the editing keys and the function keys of the VT220 numbering,
// in which 16 and 22 are skipped.
std::optional<KeyStroke> ForTildeCode(int code, KeyModifiers modifiers) {
  // 1 and 4 are Home and End on the VT220 (Find and Select), 7 and 8 in rxvt.
  static constexpr PcKey kEditByCode[] = {pc_keys::kHome, pc_keys::kInsert, pc_keys::kDelete,
                                          pc_keys::kEnd,  pc_keys::kPageUp, pc_keys::kPageDown,
                                          pc_keys::kHome, pc_keys::kEnd};
  if (code >= 1 && code <= 8) return Stroke(kEditByCode[code - 1], modifiers);
  if (code >= 11 && code <= 15) return ForFunctionKey(code - 10, modifiers);
  if (code >= 17 && code <= 21) return ForFunctionKey(code - 11, modifiers);
  if (code == 23 || code == 24) return ForFunctionKey(code - 12, modifiers);
  return std::nullopt;
}

std::vector<int> Parameters(std::string_view text) {
  std::vector<int> values(1, 0);
  for (char c : text) {
    if (c == ';') {
      values.push_back(0);
    } else if (c >= '0' && c <= '9' && values.back() < 10000) {
      values.back() = values.back() * 10 + (c - '0');
    }
  }
  return values;
}

// ESC [ parameters final. Private sequences (ESC [ < for the mouse, ESC [ ?
// for replies) and finals no key sends are dropped whole.
Step DecodeCsi(std::string_view bytes) {
  if (bytes.size() < 3) return Incomplete();
  // The Linux console's F1..F5: ESC [ [ A .. E.
  if (bytes[2] == '[') {
    if (bytes.size() < 4) return Incomplete();
    const char letter = bytes[3];
    if (letter >= 'A' && letter <= 'E') {
      return Done(4, ForFunctionKey(letter - 'A' + 1, KeyModifiers{}));
    }
    return Done(4);
  }
  std::size_t end = 2;
  while (end < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[end]);
    if (c >= 0x40 && c <= 0x7E) break;
    // A byte that cannot be inside a sequence ends the broken one before it.
    if (c < 0x20 || c > 0x3F) return Done(end);
    ++end;
  }
  if (end == bytes.size()) return bytes.size() > kLongestSequence ? Done(end) : Incomplete();
  const std::string_view inside = bytes.substr(2, end - 2);
  const char final = bytes[end];
  const std::size_t length = end + 1;
  if (!inside.empty() && inside.find_first_of("<=>?") == 0) return Done(length);
  const std::vector<int> parameters = Parameters(inside);
  const KeyModifiers modifiers = FromParameter(parameters.size() > 1 ? parameters[1] : 1);
  if (final == 'Z') return Done(length, Stroke(pc_keys::kTab, KeyModifiers{.shift = true}));
  if (final == '~') return Done(length, ForTildeCode(parameters[0], modifiers));
  return Done(length, ForFinalLetter(final, modifiers));
}

// ESC O final: the cursor keys in application mode and F1..F4; some
// terminals put a modifier digit between (ESC O 5 P).
Step DecodeSs3(std::string_view bytes) {
  std::size_t end = 2;
  while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
  if (end == bytes.size()) return Incomplete();
  const auto final = static_cast<unsigned char>(bytes[end]);
  if (final < 0x40 || final > 0x7E) return Done(end);
  const std::vector<int> parameters = Parameters(bytes.substr(2, end - 2));
  return Done(end + 1, ForFinalLetter(bytes[end], FromParameter(parameters[0])));
}

Step DecodeEscape(std::string_view bytes) {
  if (bytes.size() < 2) return Incomplete();
  const auto second = static_cast<std::uint8_t>(bytes[1]);
  if (second == '[') return DecodeCsi(bytes);
  if (second == 'O') return DecodeSs3(bytes);
  // A second ESC starts its own key: the first was Esc pressed alone.
  if (second == kEsc) return Done(1, Stroke(pc_keys::kEscape));
  // Alt has no meaning for a character beyond ASCII; the character stays.
  if (second >= 0x80) return Done(1);
  return Done(2, ForAsciiByte(second, true));
}

// One UTF-8 character, typed as text without a key of the PC.
Step DecodeCharacter(std::string_view bytes) {
  const Utf8Character decoded = DecodeUtf8Character(bytes);
  if (decoded.incomplete) return Incomplete();
  if (!decoded.code_point) return Done(decoded.length);
  return Done(decoded.length,
              KeyStroke{std::nullopt, {}, std::string(bytes.substr(0, decoded.length))});
}

Step DecodeOne(std::string_view bytes) {
  const auto first = static_cast<std::uint8_t>(bytes[0]);
  if (first == kEsc) return DecodeEscape(bytes);
  if (first >= 0x80) return DecodeCharacter(bytes);
  return Done(1, ForAsciiByte(first, false));
}

}  // namespace

void TerminalKeyDecoder::Feed(std::string_view bytes, std::int64_t now_ms) {
  if (bytes.empty()) return;
  pending_.append(bytes);
  last_byte_ms_ = now_ms;
  Decode();
}

void TerminalKeyDecoder::Decode() {
  std::size_t at = 0;
  while (at < pending_.size()) {
    const Step step = DecodeOne(std::string_view(pending_).substr(at));
    if (!step.complete) break;
    if (step.key) keys_.push_back(*step.key);
    at += step.length;
  }
  pending_.erase(0, at);
}

void TerminalKeyDecoder::Expire(std::int64_t now_ms) {
  if (pending_.empty() || now_ms - last_byte_ms_ < kLoneEscapeWaitMs) return;
  // Only an ESC, perhaps with the [ or O that begins a sequence, can stand
  // on its own: Esc, or Alt with that key.
  if (pending_ == "\x1B") {
    keys_.push_back(Stroke(pc_keys::kEscape));
  } else if (pending_ == "\x1B[" || pending_ == "\x1BO") {
    if (auto key = ForAsciiByte(static_cast<std::uint8_t>(pending_[1]), true)) {
      keys_.push_back(*key);
    }
  }
  pending_.clear();
}

std::optional<std::int64_t> TerminalKeyDecoder::DeadlineMs() const {
  if (pending_.empty()) return std::nullopt;
  return last_byte_ms_ + kLoneEscapeWaitMs;
}

std::optional<KeyStroke> TerminalKeyDecoder::NextKey() {
  if (keys_.empty()) return std::nullopt;
  KeyStroke key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

}  // namespace ripple
