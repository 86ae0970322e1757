/*
 * Keeps a process-wide list of descriptors and polls them, together with the quit-signal
 * descriptor, for readable input with a time-out.
 */
#include "os/InputWait.h"

#include <poll.h>

#include <vector>

#include "os/QuitSignals.h"

namespace lum::os {
namespace {
std::vector<int>& watched() {
  static std::vector<int> descriptors;
  return descriptors;
}
}  // namespace

void watchForInput(int descriptor) {
  if (descriptor >= 0) watched().push_back(descriptor);
}

void waitForInput(int milliseconds) {
  pollfd sources[8];
  nfds_t count = 0;
  if (quitSignalDescriptor() >= 0) sources[count++] = {quitSignalDescriptor(), POLLIN, 0};
  for (int descriptor : watched()) {
    if (count == sizeof(sources) / sizeof(sources[0])) break;
    sources[count++] = {descriptor, POLLIN, 0};
  }
  ::poll(sources, count, milliseconds < 0 ? 0 : milliseconds);
}

}  // namespace lum::os
