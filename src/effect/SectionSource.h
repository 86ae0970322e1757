#pragma once
// An optional source of the music's section for a place that wants to know when the song or its section
// changes. The live place and a place drawn inside another leave it absent; a place then uses section 0.
#include <cstdint>

namespace lum {

class SectionSource {
 public:
  virtual ~SectionSource() = default;
  // A number that changes whenever the music's section or track changes.
  virtual std::uint64_t section() = 0;
};

}  // namespace lum
