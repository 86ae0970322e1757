#pragma once
// Radiance RGBE pictures (".hdr"), read by our own code: rows top first and left to right, 32-bit RGBE, flat or in
// the newer run-length form; everything else is refused with a reason in words. The reader never looks past the
// bytes it is given.
#include <cstddef>
#include <span>
#include <string>

#include "win/DecodedImage.h"

namespace lum {

// The picture in the file's bytes, as linear half floats with alpha 1, rows bottom first; on failure an empty
// picture and `reason` replaced by why (on success `reason` is left as it was).
DecodedImage readRadiance(std::span<const std::byte> bytes, std::string& reason);

// The picture in the Radiance file at `path`, read whole first. Only a regular file is read, and only one no
// larger than the largest picture the reader takes could need (kMostRadianceFileBytes).
DecodedImage readRadianceFile(const std::string& path, std::string& reason);

inline constexpr std::size_t kMostRadianceFileBytes = (std::size_t{1} << 29) + (std::size_t{1} << 20);

}  // namespace lum
