// The terminal's key decoder on any bytes, read in any pieces at any
// times: printable ASCII typed on its own always arrives as its key,
// nothing is held back once the wait for a lone Esc is over, and no byte
// gives more than one key.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/terminal/terminal_keys.h"

namespace ripple::fuzz {
namespace {

// The pairs of every key decoded so far, as the keyboard types them.
void TakePairs(TerminalKeyDecoder& decoder, std::vector<KeyPair>& keys) {
  while (auto key = decoder.NextKey()) {
    for (const KeyPair& pair : PairsTypedBy(*key)) keys.push_back(pair);
  }
}

void FuzzDecoder(FuzzInput& in) {
  TerminalKeyDecoder decoder;
  std::vector<KeyPair> keys;
  std::string fed;
  std::int64_t now_ms = 0;
  std::int64_t last_fed_ms = 0;
  while (!in.Empty()) {
    // A piece of up to 15 bytes, arriving a few milliseconds after the last.
    const std::uint8_t shape = in.Byte();
    now_ms += shape >> 4;
    const std::string_view piece = in.Bytes(shape & 0x0F);
    decoder.Feed(piece, now_ms);
    fed.append(piece);
    if (!piece.empty()) last_fed_ms = now_ms;
    // Bytes held back wait from the last that came.
    if (const auto deadline = decoder.DeadlineMs()) {
      FUZZ_CHECK(*deadline == last_fed_ms + TerminalKeyDecoder::kLoneEscapeWaitMs);
    }
    if ((shape & 0x80) != 0) decoder.Expire(now_ms);
    TakePairs(decoder, keys);
  }
  // Whatever is still held back is settled once the wait is over.
  decoder.Expire(now_ms + TerminalKeyDecoder::kLoneEscapeWaitMs);
  FUZZ_CHECK(!decoder.DeadlineMs().has_value());
  TakePairs(decoder, keys);
  FUZZ_CHECK(keys.size() <= fed.size());
}

// Printable ASCII alone, in any pieces: exactly one key per byte, each
// with that character.
void FuzzPrintable(FuzzInput& in) {
  TerminalKeyDecoder decoder;
  std::string typed;
  std::int64_t now_ms = 0;
  while (!in.Empty()) {
    const std::uint8_t length = in.Byte() & 0x0F;
    std::string piece;
    for (std::uint8_t k = 0; k < length; ++k) piece += static_cast<char>(0x20 + in.Byte() % 0x5F);
    decoder.Feed(piece, ++now_ms);
    typed += piece;
  }
  std::vector<KeyPair> keys;
  TakePairs(decoder, keys);
  std::size_t at = 0;
  for (const KeyPair& key : keys) {
    FUZZ_CHECK(at < typed.size());
    FUZZ_CHECK(key.character == static_cast<std::uint8_t>(typed[at]));
    ++at;
  }
  FUZZ_CHECK(at == typed.size());
  FUZZ_CHECK(!decoder.DeadlineMs().has_value());
}

}  // namespace
}  // namespace ripple::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ripple::fuzz::FuzzInput in(data, size);
  if ((in.Byte() & 1) != 0) {
    ripple::fuzz::FuzzPrintable(in);
  } else {
    ripple::fuzz::FuzzDecoder(in);
  }
  return 0;
}
