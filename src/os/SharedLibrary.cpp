/*
 * Holds a dlopen handle for its owner's lifetime.
 */
#include "os/SharedLibrary.h"

#include <dlfcn.h>

namespace lum::os {

// RTLD_NOW resolves every symbol at open; RTLD_LOCAL keeps them from later-loaded libraries.
SharedLibrary::SharedLibrary(const char* name) : handle_(::dlopen(name, RTLD_NOW | RTLD_LOCAL)) {}

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr) ::dlclose(handle_);
}

void* SharedLibrary::find(const char* symbol) const { return handle_ != nullptr ? ::dlsym(handle_, symbol) : nullptr; }

}  // namespace lum::os
