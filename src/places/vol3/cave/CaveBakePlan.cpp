/*
 * Spreads the baking of the cave wall over frames, taking one piece of pixels per call.
 * caveBakeDivisor and caveBakeBudget turn setting strings into numbers. start resets the walk for
 * a given size and pixel budget; next is then called until it returns nothing. Each piece is
 * either whole rows or part of an eight-row band, moving left to right and then down.
 */
#include "places/vol3/cave/CaveBakePlan.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace lum {
namespace {

constexpr std::uint32_t kBandRows = 8;
constexpr std::uint64_t kBakeFrames = 240;

// A decimal whole number with nothing after it; nothing for anything else.
std::optional<unsigned long long> wholeNumber(const char* value) {
  // Requiring a leading digit rejects signs and spaces that strtoull would otherwise accept, such
  // as "-1", which it would wrap to a huge value.
  if (value == nullptr || *value < '0' || *value > '9') return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const unsigned long long number = std::strtoull(value, &end, 10);
  if (errno != 0 || *end != '\0') return std::nullopt;
  return number;
}

}  // namespace

int caveBakeDivisor(const char* value) {
  const std::optional<unsigned long long> number = wholeNumber(value);
  return number && *number >= 1 && *number <= 8 ? static_cast<int>(*number) : 1;
}

std::uint64_t caveBakeBudget(std::uint32_t width, std::uint32_t height, const char* setting) {
  const std::optional<unsigned long long> number = wholeNumber(setting);
  if (number && *number > 0) return *number;
  // Ceiling division by 240 frames: 1920×1080 gives 2073600/240 = 8640 pixels a piece. A zero-size
  // wall still gets a budget of 1.
  return std::max<std::uint64_t>(1, (std::uint64_t{width} * height + kBakeFrames - 1) / kBakeFrames);
}

void CaveBakePlan::start(std::uint32_t width, std::uint32_t height, std::uint64_t budget) {
  width_ = width;
  height_ = height;
  budget_ = std::max<std::uint64_t>(1, budget);
  column_ = 0;
  row_ = 0;
  pieces_ = 0;
}

std::optional<CavePiece> CaveBakePlan::next() {
  if (done() || width_ == 0) return std::nullopt;
  // Whole rows are used only when the budget covers a row and no band is half done. column_ ≠ 0
  // keeps band pieces going until the band reaches its right edge.
  const CavePiece piece = budget_ < width_ || column_ != 0 ? bandPiece() : rowsPiece();
  ++pieces_;
  return piece;
}

// Part of a band: as many columns as the budget pays for over the band's rows, cut at the band's end.
CavePiece CaveBakePlan::bandPiece() {
  // The last band is shorter when the height is not a multiple of 8.
  const std::uint32_t band = std::min(kBandRows, height_ - row_);
  // The budget divided over the band's rows gives the columns, at least one. A budget of 8640
  // gives 1080 columns of 8 rows.
  const std::uint64_t columns = std::max<std::uint64_t>(1, budget_ / band);
  const std::uint32_t width = static_cast<std::uint32_t>(std::min<std::uint64_t>(columns, width_ - column_));
  const CavePiece piece{column_, row_, width, band};
  column_ += width;
  if (column_ >= width_) {
    column_ = 0;
    row_ += band;
  }
  return piece;
}

CavePiece CaveBakePlan::rowsPiece() {
  // The row count is rounded up, so a piece may go slightly over budget: 8640 over 1920 columns
  // gives 5 rows.
  const std::uint64_t rows = (budget_ + width_ - 1) / width_;
  const std::uint32_t height = static_cast<std::uint32_t>(std::min<std::uint64_t>(rows, height_ - row_));
  const CavePiece piece{0, row_, width_, height};
  row_ += height;
  return piece;
}

}  // namespace lum
