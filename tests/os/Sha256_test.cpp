// SHA-256 against the published test vectors, fed whole and in uneven pieces.
#include "os/Sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace lum::os {
namespace {

// Two lower-case hex digits per byte, the high half first.
std::string hex(const std::array<unsigned char, 32>& digest) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (const unsigned char byte : digest) {
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

// substr shortens the last piece, and an empty message never calls add, so the empty vector checks
// the digest of nothing.
std::string digestInPieces(const std::string& message, std::size_t piece) {
  Sha256 sha;
  for (std::size_t at = 0; at < message.size(); at += piece) {
    const std::string part = message.substr(at, piece);
    sha.add(std::as_bytes(std::span(part.data(), part.size())));
  }
  return hex(sha.finish());
}

TEST(Sha256, MatchesThePublishedVectors) {
  struct Vector {
    std::string message;
    const char* digest;
  };
  const Vector vectors[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Vector& vector : vectors) {
    // A piece of 1 << 20 is longer than every message, so each is added whole. A piece of 7 splits
    // across the 64-byte blocks unevenly, and 64 lines up with them.
    for (const std::size_t piece : {std::size_t{1} << 20, std::size_t{7}, std::size_t{64}}) {
      EXPECT_EQ(digestInPieces(vector.message, piece), vector.digest) << vector.message.size() << " in " << piece;
    }
  }
}

// finish must leave the object ready for a new message, so the second digest of abc equals the
// first rather than covering both.
TEST(Sha256, StartsAfreshAfterEachDigest) {
  Sha256 sha;
  const std::string text = "abc";
  sha.add(std::as_bytes(std::span(text.data(), text.size())));
  sha.finish();
  sha.add(std::as_bytes(std::span(text.data(), text.size())));
  EXPECT_EQ(hex(sha.finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace lum::os
