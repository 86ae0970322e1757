#pragma once
// The order in which the cave's wall is baked when no stored picture serves: a pixel budget a frame, spent on
// whole rows while it covers at least one, else on pieces of bands eight rows high, left to right, top to
// bottom, so that the bake shader's cost is spread over a few seconds of frames.
#include <cstdint>
#include <optional>

namespace lum {

struct CavePiece {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The bake divisor from its setting: a decimal whole number 1 to 8; anything else gives 1.
int caveBakeDivisor(const char* value);

// Pixels a piece may cover: ceil(width × height / 240), or the setting when it is a decimal number above 0.
std::uint64_t caveBakeBudget(std::uint32_t width, std::uint32_t height, const char* setting);

class CaveBakePlan {
 public:
  void start(std::uint32_t width, std::uint32_t height, std::uint64_t budget);
  // The next piece, or nothing once the wall is done.
  std::optional<CavePiece> next();

  bool done() const { return row_ >= height_; }
  std::uint32_t pieces() const { return pieces_; }
  std::uint64_t budget() const { return budget_; }

 private:
  CavePiece bandPiece();
  CavePiece rowsPiece();

  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::uint64_t budget_ = 1;
  std::uint32_t column_ = 0;
  std::uint32_t row_ = 0;
  std::uint32_t pieces_ = 0;
};

}  // namespace lum
