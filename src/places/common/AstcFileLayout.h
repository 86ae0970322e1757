#pragma once
// The header of a stored ASTC picture, checked before anything is sized from it. The blocks' byte count is
// computed in 64 bits from the 24-bit sides, and the half-size picture the stored-picture service makes must fit
// the device's largest side, so a damaged or hostile file is refused rather than asking for an enormous buffer.
#include <cstdint>
#include <optional>
#include <span>

#include "places/common/StoredHdrPicture.h"

namespace lum {

// The largest block payload a stored picture may hold.
inline constexpr std::uint64_t kLargestAstcPayload = 2147483647;

// The layout of an ASTC file with 4×4×1 blocks, one slice deep, holding all its blocks, whose half-size
// picture fits the device's largest side; nothing otherwise.
std::optional<AstcLayout> fourByFourAstcLayout(std::span<const std::uint8_t> file, std::uint32_t largestSide);

}  // namespace lum
