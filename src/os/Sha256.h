#pragma once
// SHA-256 (FIPS 180-4) fed piece by piece, over the system's cryptography library.
#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>

namespace lum::os {

class Sha256 {
 public:
  Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  ~Sha256();

  void add(std::span<const std::byte> bytes);
  // The digest of everything added; the object starts afresh afterwards.
  std::array<unsigned char, 32> finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A digest as lower-case hexadecimal digits, two a byte.
std::string hexDigest(const std::array<unsigned char, 32>& digest);

}  // namespace lum::os
