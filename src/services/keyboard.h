#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "services/key_string.h"

namespace ripple {

class ByteInput;

// One key as the PC keyboard service reports it. A character of 0 marks a
// key without character; (0, 0) is what Ctrl+Break leaves in the buffer.
struct KeyPair {
  std::uint8_t character = 0;
  std::uint8_t scan_code = 0;
  friend bool operator==(const KeyPair&, const KeyPair&) = default;
};

// The platform's keyboard: a window's event queue, a terminal, a script.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // True when a key is waiting; never waits and never removes it.
  virtual bool KeyAvailable() = 0;
  // The next waiting key, removed from the buffer. Only called after
  // KeyAvailable said yes.
  virtual KeyPair ReadKey() = 0;
  // True once no key can come any more (the window was closed, a script
  // ran out): the program then ends as on Esc.
  virtual bool InputEnded() { return false; }
  // The display loop found no key and will look again; a source may block
  // here for a short while on its event queue, so that waiting costs no
  // processor time, but never while its own buffer still holds keys (keys
  // behind one that the poll dropped).
  virtual void WaitForKey() {}
};

// Thrown when the input has ended; the top level ends the program exactly
// as Esc does.
struct EndOfInput {};

// The PC's type-ahead buffer: 16 keys in the order typed. A key typed
// while it is full is lost.
class KeyBuffer {
 public:
  static constexpr std::size_t kCapacity = 16;

  bool Push(KeyPair key);
  bool Empty() const { return count_ == 0; }
  bool Full() const { return count_ == kCapacity; }
  std::size_t Size() const { return count_; }
  KeyPair Pop();

 private:
  std::array<KeyPair, kCapacity> keys_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

// True for the scan codes a key without character may deliver as a
// two-byte key string; every other such key is dropped.
bool IsAcceptedScanCode(std::uint8_t scan_code);

// One look at the keyboard, never waiting: empty when no key is waiting.
// With standard input redirected, one byte of it instead, waiting for it.
// Throws EndOfInput when the input has ended.
ByteString PollKey(KeySource& keys, ByteInput* redirected);

// The same look, with the key's one or two bytes kept in place, for a
// caller that only asks whether a key came: no string is made, which
// showed in an image that looks once a column.
struct PolledKey {
  std::array<char, 2> bytes{};
  std::size_t size = 0;  // 0 when no key is waiting
};
PolledKey PollKeyBytes(KeySource& keys, ByteInput* redirected);

}  // namespace ripple
