// PollKey on any stream of (character, scan code) pairs, typed between polls
// in any grouping, and on any redirected standard input: every poll gives
// what the key table says and takes exactly the keys it should.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "byte_streams.h"
#include "fuzz_input.h"
#include "services/console.h"
#include "services/key_string.h"
#include "services/keyboard.h"

namespace ripple::fuzz {
namespace {

// A keyboard buffer without a size limit, so the reference and the poll
// see the same keys.
class ScriptedKeys : public KeySource {
 public:
  bool KeyAvailable() override {
    ++looks;
    return !waiting.empty();
  }
  KeyPair ReadKey() override {
    FUZZ_CHECK(!waiting.empty());
    const KeyPair key = waiting.front();
    waiting.pop_front();
    return key;
  }
  bool InputEnded() override { return ended; }

  std::deque<KeyPair> waiting;
  bool ended = false;
  long looks = 0;
};

// The scan codes that give a two-byte key string, row by row of the key
// table: Ctrl+2, Shift+Tab, the Alt letters, F1..F10, the cursor block,
// Shift/Ctrl/Alt+F1..F10, the Ctrl cursor keys, Alt+digits, Ctrl+PgUp, F11
// and F12 in all their forms.
bool ReferenceAccepted(int scan) {
  const auto in = [scan](int first, int last) { return scan >= first && scan <= last; };
  return scan == 0x03 || scan == 0x0F || in(0x10, 0x19) || in(0x1E, 0x26) || in(0x2C, 0x32) ||
         in(0x3B, 0x44) || in(0x47, 0x49) || scan == 0x4B || scan == 0x4D || in(0x4F, 0x53) ||
         in(0x54, 0x5D) || in(0x5E, 0x67) || in(0x68, 0x71) || in(0x72, 0x77) || in(0x78, 0x83) ||
         scan == 0x84 || in(0x85, 0x8C);
}

// One poll of the reference on its own copy of the buffer.
std::string ReferencePoll(std::deque<KeyPair>& waiting) {
  while (!waiting.empty()) {
    const KeyPair key = waiting.front();
    waiting.pop_front();
    const bool marker = key.character == 0 || key.character == 0xE0 || key.character == 0xF0;
    if (key.character == 0xFD) return "";
    if (!marker) return std::string(1, static_cast<char>(key.character));
    if (key.scan_code == 0) continue;  // the break key: look again
    if (ReferenceAccepted(key.scan_code)) {
      return std::string{'\0', static_cast<char>(key.scan_code)};
    }
    return "";
  }
  return "";
}

void FuzzKeyboard(FuzzInput& in) {
  ScriptedKeys keys;
  std::deque<KeyPair> reference;
  while (!in.Empty()) {
    const std::uint8_t op = in.Byte();
    if (op < 0x60) {
      // Type a few keys, as a burst between two polls.
      for (int k = 0; k <= op % 4; ++k) {
        const KeyPair key{in.Byte(), in.Byte()};
        keys.waiting.push_back(key);
        reference.push_back(key);
      }
    } else if (op < 0xF8) {
      const std::string expected = ReferencePoll(reference);
      const long looks_before = keys.looks;
      const ByteString got = PollKey(keys, nullptr);
      FUZZ_CHECK(got == expected);
      FUZZ_CHECK(keys.waiting.size() == reference.size());
      FUZZ_CHECK(keys.looks > looks_before);  // it looked without waiting
      FUZZ_CHECK(UpperCase(got).size() == got.size());
      FUZZ_CHECK(StringLength(got) == static_cast<std::int16_t>(got.size()));
    } else {
      // The keyboard goes away (a closed window): the next poll ends the
      // program, whatever is still waiting.
      keys.ended = true;
      bool ended = false;
      try {
        PollKey(keys, nullptr);
      } catch (const EndOfInput&) {
        ended = true;
      }
      FUZZ_CHECK(ended);
      return;
    }
  }
}

// Redirected input: one byte per poll, whatever it is, the keyboard left
// alone, and the end of the input ends the program.
void FuzzRedirected(FuzzInput& in) {
  ScriptedKeys keys;
  keys.waiting.push_back(KeyPair{'A', 0x1E});
  const std::string_view bytes = in.Bytes(in.Remaining());
  testing::BytesInput input(bytes);
  for (const char byte : bytes) {
    FUZZ_CHECK(PollKey(keys, &input) == std::string(1, byte));
  }
  bool ended = false;
  try {
    PollKey(keys, &input);
  } catch (const EndOfInput&) {
    ended = true;
  }
  FUZZ_CHECK(ended);
  FUZZ_CHECK(keys.looks == 0 && keys.waiting.size() == 1);
}

}  // namespace
}  // namespace ripple::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ripple::fuzz::FuzzInput in(data, size);
  if ((in.Byte() & 1) != 0) {
    ripple::fuzz::FuzzRedirected(in);
  } else {
    ripple::fuzz::FuzzKeyboard(in);
  }
  return 0;
}
