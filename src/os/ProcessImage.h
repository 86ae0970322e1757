#pragma once
// Which program a process runs, for telling whether a process id still names a running copy of this program.
#include <cstdint>
#include <string>

namespace lum::os {

// The full path of the program file process `processId` runs; empty when no such process runs (an ended
// process that was not yet collected counts as not running) or the system does not tell.
std::string runningImage(std::uint32_t processId);

// This process's id.
std::uint32_t ownProcessId();

}  // namespace lum::os
