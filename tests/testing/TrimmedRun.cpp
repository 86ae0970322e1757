/*
 * Reports whether this run asks for trimmed checks, by reading one environment variable.
 */
#include "testing/TrimmedRun.h"

#include <cstdlib>
#include <cstring>

namespace lum::testing {

bool trimmedRun() {
  const char* trimmed = std::getenv("LUM_TRIMMED_CHECKS");
  // Only the exact text "1" counts; unset, empty or any other value means a whole run.
  return trimmed != nullptr && std::strcmp(trimmed, "1") == 0;
}

}  // namespace lum::testing
