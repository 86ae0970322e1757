/*
 * Names the calling thread through pthreads, cutting the name to 15 bytes because longer names are
 * refused.
 */
#include "os/ThreadName.h"

#include <pthread.h>

#include <string>

namespace lum::os {

void nameThisThread(const char* name) {
  constexpr std::size_t longest = 15;
  const std::string cut = std::string(name).substr(0, longest);
  pthread_setname_np(pthread_self(), cut.c_str());
}

}  // namespace lum::os
