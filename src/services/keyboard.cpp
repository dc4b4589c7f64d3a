#include "services/keyboard.h"

#include "services/console.h"

namespace ripple {

namespace {

// Keyboards with a separate cursor block mark those keys with 0xE0 (or
// 0xF0) in place of 0.
constexpr std::uint8_t kExtendedMarker = 0xE0;
constexpr std::uint8_t kAlternateMarker = 0xF0;
// A character the keyboard service drops as it drops unknown keys.
constexpr std::uint8_t kDroppedCharacter = 0xFD;

struct ScanRange {
  std::uint8_t first;
  std::uint8_t last;
};

// Ctrl+2; Shift+Tab; Alt+Q..P, Alt+A..L, Alt+Z..M; F1..F10; the cursor
// block (0x4A and 0x4C are the keypad's minus and centre, which have
// characters); then one run from Shift+F1 through Shift/Ctrl/Alt+F1..F10,
// the Ctrl cursor keys, Alt+1..0, -, =, Ctrl+PgUp, to F11, F12 and their
// Shift, Ctrl and Alt forms.
constexpr ScanRange kAcceptedScanCodes[] = {
    {0x03, 0x03}, {0x0F, 0x0F}, {0x10, 0x19}, {0x1E, 0x26}, {0x2C, 0x32}, {0x3B, 0x44},
    {0x47, 0x49}, {0x4B, 0x4B}, {0x4D, 0x4D}, {0x4F, 0x53}, {0x54, 0x8C},
};

}  // namespace

bool KeyBuffer::Push(KeyPair key) {
  if (count_ == kCapacity) return false;
  keys_[(head_ + count_) % kCapacity] = key;
  ++count_;
  return true;
}

KeyPair KeyBuffer::Pop() {
  const KeyPair key = keys_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return key;
}

bool IsAcceptedScanCode(std::uint8_t scan_code) {
  for (const ScanRange& range : kAcceptedScanCodes) {
    if (scan_code >= range.first && scan_code <= range.last) return true;
  }
  return false;
}

PolledKey PollKeyBytes(KeySource& keys, ByteInput* redirected) {
  const auto one = [](std::uint8_t byte) {
    PolledKey key;
    key.bytes[0] = static_cast<char>(byte);
    key.size = 1;
    return key;
  };
  if (redirected != nullptr) {
    const auto byte = redirected->ReadByte();
    if (!byte) throw EndOfInput{};
    return one(*byte);
  }
  if (keys.InputEnded()) throw EndOfInput{};
  while (keys.KeyAvailable()) {
    const KeyPair key = keys.ReadKey();
    std::uint8_t character = key.character;
    if (character == kExtendedMarker || character == kAlternateMarker) character = 0;
    if (character == kDroppedCharacter) return {};
    if (character != 0) return one(character);
    // The break key is dropped and the same poll looks again.
    if (key.scan_code == 0) continue;
    if (IsAcceptedScanCode(key.scan_code)) {
      PolledKey two;
      two.bytes = {'\0', static_cast<char>(key.scan_code)};
      two.size = 2;
      return two;
    }
    return {};
  }
  return {};
}

ByteString PollKey(KeySource& keys, ByteInput* redirected) {
  const PolledKey key = PollKeyBytes(keys, redirected);
  return ByteString(key.bytes.data(), key.size);
}

}  // namespace ripple
