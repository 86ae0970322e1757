#pragma once
// Named pipes and folders put where a program expects a file, and a guard for code that might wait on them.
#include <functional>
#include <string>

namespace lum::testing {

// Makes a named pipe at the path; answers whether it was made.
bool makeNamedPipe(const std::string& path);

// Runs `work` and answers whether it ended within `seconds`. When it did not, it is waiting on the named pipe
// at `pipe`: the pipe is then opened from the other side until the work ends, so that a failing test still ends.
bool endsWithin(double seconds, const std::string& pipe, const std::function<void()>& work);

}  // namespace lum::testing
