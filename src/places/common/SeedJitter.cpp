/*
 * Turns the launch's seed for a tag into a fraction of the range, taken from the top 24 bits of a
 * scrambled product.
 */
#include "places/common/SeedJitter.h"

#include "os/LaunchSeed.h"

namespace lum {

double seedJitter(std::uint32_t launch, std::uint32_t tag, double range) {
  if (seedsFixed()) return 0.0;
  const std::uint32_t spread = seedFor(launch, tag) * 0x9E3779B1u;
  return static_cast<double>(spread >> 8) * 0x1.0p-24 * range;
}

}  // namespace lum
