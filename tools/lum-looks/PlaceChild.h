#pragma once
// One lum-place run as a child process: started from an argument vector (no shell reads its words) in an
// environment made for it, its standard output and error both into a log file, and waited for.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lum::looks {

// What a child left when it ended.
struct ChildEnd {
  pid_t pid = -1;
  int exitCode = -1;            // its exit status, or -1 when a signal ended it
  int signal = 0;               // the signal that ended it, or 0
  double processorSeconds = 0;  // the time it ran on the processor, its own and the system's for it
};

// The environment a place is drawn in: this process's own, without the LUM_ and LP_ variables a person may have
// set to tune places, and with `settings` ("NAME=VALUE" each) in their place.
std::vector<std::string> childEnvironment(const std::vector<std::string>& settings);

// Starts `program` with `arguments` (the program's own name first); -1, with the reason in `why`, when it cannot.
pid_t startChild(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const std::string& logPath, std::string& why);

// Waits for any child of this process to end.
ChildEnd waitForAChild();

// The last `count` lines of a file, each ending with a new line.
std::vector<std::string> lastLines(const std::string& path, std::size_t count);

}  // namespace lum::looks
