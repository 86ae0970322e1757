#pragma once
// What the painting effect's files share: the bytes of a lamp group's block and whether a setting is given.
#include <cstddef>
#include <cstdlib>

#include "painting/PaintingParameters.h"

namespace lum::painting_detail {

inline constexpr std::size_t kBlockBytes = sizeof(PaintingParameters);

inline bool isSet(const char* name) { return std::getenv(name) != nullptr; }

}  // namespace lum::painting_detail
