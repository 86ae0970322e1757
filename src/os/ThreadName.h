#pragma once
// Names the calling thread, so that it shows by name in debuggers and process lists.

namespace lum::os {

// The name is cut to the system's limit (15 bytes).
void nameThisThread(const char* name);

}  // namespace lum::os
