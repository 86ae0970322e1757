#pragma once
// Runs a program of the build as a child process with its own environment, for tests of the whole program.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lum::testing {

class ChildProcess {
 public:
  // Starts `program` with `arguments`; the environment is this process's, with `changes` applied (an entry
  // whose value is nothing removes the variable). With `errorsTo`, the child's standard error goes to that file.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::map<std::string, std::optional<std::string>>& changes, const std::string& errorsTo = {});
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();  // kills a child still running

  bool started() const { return pid_ > 0; }
  void signal(int number) const;
  // The most memory the running child has held at once (its peak resident size), in bytes; 0 once it has ended.
  std::uint64_t peakMemory() const;
  // The exit code, or nothing when the child did not end within the time (or ended by a signal: -signal).
  std::optional<int> waitForExit(double seconds);

 private:
  int pid_ = -1;
  bool ended_ = false;
};

// Runs a shell command line and answers what it printed on standard output; `exitStatus` gets its exit code
// (-1 when it could not be run or did not exit normally).
std::string commandOutput(const std::string& command, int* exitStatus = nullptr);

// The path of the running program, for a test that runs its own program again as a child; empty when unknown.
std::string thisProgram();

// Waits until the file holds `text` or the time is up; answers the file's last contents.
std::string waitForText(const std::string& path, const std::string& text, double seconds);

}  // namespace lum::testing
