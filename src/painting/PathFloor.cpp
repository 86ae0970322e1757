/*
 * A frame traces at least a tenth of width times height, a quarter on the processor, and never
 * less than the budget's default 2,000 pixels.
 */
#include "painting/PathFloor.h"

#include <algorithm>

#include "painting/PathBudget.h"

namespace lum {

double pathFloor(std::uint32_t width, std::uint32_t height, bool processor) {
  const double pixels = static_cast<double>(width) * height;
  return std::max(PathBudget{}.floor, pixels / (processor ? 4.0 : 10.0));
}

}  // namespace lum
