/*
 * Reads the steady clock as seconds since its epoch.
 */
#include "os/SoundClock.h"

#include <chrono>

namespace lum::os {

double soundSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace lum::os
