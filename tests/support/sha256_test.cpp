#include "sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace ripple::testing {
namespace {

// The examples of FIPS 180-4: one block, the empty message, a message
// whose padding needs a second block, and one fed in uneven pieces.
TEST(Sha256, GivesTheStandardsDigests) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
  };
  for (const Case& c : cases) {
    Sha256 whole;
    whole.Add(c.message.data(), c.message.size());
    EXPECT_EQ(whole.FinishHex(), c.digest) << c.message;
    Sha256 pieces;
    for (std::size_t at = 0; at < c.message.size(); at += 5) {
      pieces.Add(c.message.data() + at, std::min<std::size_t>(5, c.message.size() - at));
    }
    EXPECT_EQ(pieces.FinishHex(), c.digest) << c.message;
  }
}

}  // namespace
}  // namespace ripple::testing
