/*
 * Spawns and tracks a child process: the constructor builds argv and envp from owned strings and
 * records the pid only when posix_spawnp succeeds. waitForExit reaps the child and sets ended_.
 * After that, signal and peakMemory do nothing and the destructor kills nothing, so a reaped pid
 * is never touched again. The free functions run shell commands, find this program's path and poll
 * a file for text.
 */
#include "testing/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "testing/TempFolder.h"

// POSIX does not guarantee that a header declares environ, so it is declared here.
extern char** environ;

namespace lum::testing {
namespace {

std::vector<std::string> environmentWith(const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    // The name is the text before the first '='. An entry without '=' is matched as a whole.
    const std::string name = text.substr(0, text.find('='));
    // Every name listed in `changes` is dropped from the inherited set, then re-added only when it
    // has a value. So {"HOME": nothing, "LANG": "C"} removes HOME and replaces LANG.
    if (changes.count(name) == 0) result.push_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (value) result.push_back(name + "=" + *value);
  }
  return result;
}

// The pointers point into `texts`, which must outlive them and stay unresized. The trailing null
// ends the list, as exec expects.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::optional<std::string>>& changes,
                           const std::string& errorsTo) {
  // The program name also becomes argv[0].
  std::vector<std::string> argumentTexts{program};
  argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environmentTexts = environmentWith(changes);
  std::vector<char*> argv = pointersTo(argumentTexts);
  std::vector<char*> envp = pointersTo(environmentTexts);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  // The child opens this file as its standard error before the program starts, creating it or
  // emptying it, with mode 0644.
  if (!errorsTo.empty()) {
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  pid_t pid = -1;
  // posix_spawnp searches PATH for a name without a slash. If the spawn fails, pid_ stays -1 and
  // every later call does nothing.
  if (::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
  ::posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
  // The killed child is reaped at once, so it does not stay a zombie.
  if (pid_ > 0 && !ended_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::uint64_t ChildProcess::peakMemory() const {
  if (pid_ <= 0 || ended_) return 0;
  // Reads the VmHWM line, which is in kB. The offset 6 skips "VmHWM:", and strtoull skips the
  // spaces, so "VmHWM:   2048 kB" gives 2097152 bytes.
  const std::string status = readFile("/proc/" + std::to_string(pid_) + "/status");
  const std::size_t at = status.find("VmHWM:");
  return at == std::string::npos ? 0 : std::strtoull(status.c_str() + at + 6, nullptr, 10) * 1024;
}

void ChildProcess::signal(int number) const {
  if (pid_ > 0 && !ended_) ::kill(pid_, number);
}

std::optional<int> ChildProcess::waitForExit(double seconds) {
  if (pid_ <= 0) return std::nullopt;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // Polls without blocking every 20 ms. Once the child is reaped, ended_ is set, so a later call
  // skips the loop and returns nothing.
  while (!ended_) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      ended_ = true;
      // A child killed by SIGKILL yields -9.
      return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() > end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

std::string commandOutput(const std::string& command, int* exitStatus) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    if (exitStatus != nullptr) *exitStatus = -1;
    return output;
  }
  char buffer[4096];
  while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
  const int status = ::pclose(pipe);
  // pclose returns a wait status. A command ended by a signal also reports -1.
  if (exitStatus != nullptr) *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

std::string thisProgram() {
  char path[4096];
  // readlink writes no terminator, so the length is used directly. A path longer than the buffer
  // comes back cut short.
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

std::string waitForText(const std::string& path, const std::string& text, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::string contents = readFile(path);
  // Checks before sleeping, so text already present returns at once. On timeout the contents lack
  // `text`, and the caller must check for it.
  while (contents.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    contents = readFile(path);
  }
  return contents;
}

}  // namespace lum::testing
