/*
 * Runs a program as a child through posix_spawn and reads back what it left: an environment built
 * from this process's own, output and errors sent to one log file, the next child to end reaped
 * with its status and processor time, and the tail of that log read back.
 */
#include "PlaceChild.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <fstream>
#include <string_view>

#include "os/Files.h"

extern char** environ;

namespace lum::looks {
namespace {

// A setting without '=' is all name: find gives npos, and substr keeps the whole text.
std::string_view nameOf(std::string_view setting) { return setting.substr(0, setting.find('=')); }

// A variable a person sets to tune or log a place, or the software device's thread count: none of them may
// change a kept look.
bool tunesPlaces(std::string_view setting) { return setting.rfind("LUM_", 0) == 0 || setting.rfind("LP_", 0) == 0; }

bool setHere(const std::vector<std::string>& settings, std::string_view name) {
  for (const std::string& setting : settings) {
    if (nameOf(setting) == name) return true;
  }
  return false;
}

// The pointers borrow each word's buffer, so they stay valid only while `words` lives unchanged;
// the closing nullptr ends the list as posix_spawn expects.
std::vector<char*> pointersTo(const std::vector<std::string>& words) {
  std::vector<char*> pointers;
  pointers.reserve(words.size() + 1);
  for (const std::string& word : words) pointers.push_back(const_cast<char*>(word.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::vector<std::string> childEnvironment(const std::vector<std::string>& settings) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view setting(*entry);
    // Example: inherited PATH=/bin, LUM_X=1 and HOME=/h with settings {"HOME=/x"} give PATH=/bin
    // then HOME=/x; the LUM_ entry and the replaced HOME are dropped, and the settings go last.
    if (!tunesPlaces(setting) && !setHere(settings, nameOf(setting))) environment.emplace_back(setting);
  }
  environment.insert(environment.end(), settings.begin(), settings.end());
  return environment;
}

pid_t startChild(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const std::string& logPath, std::string& why) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in the child in the order added, so stderr is duplicated from the log already
  // open on stdout, and both share one file offset.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<char*> argv = pointersTo(arguments);
  std::vector<char*> envp = pointersTo(environment);
  pid_t pid = -1;
  // posix_spawn returns its error number instead of setting errno; the program is taken as a path,
  // with no PATH search.
  const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    why = program + " could not be started: " + os::errorText(failed);
    return -1;
  }
  return pid;
}

ChildEnd waitForAChild() {
  ChildEnd end;
  int status = 0;
  rusage usage{};
  do {
    // The wait is retried when a signal interrupts it; any other failure, such as having no
    // children, returns a ChildEnd with a negative pid.
    end.pid = wait4(-1, &status, 0, &usage);
  } while (end.pid < 0 && errno == EINTR);
  if (end.pid < 0) return end;
  if (WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  const auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
  end.processorSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  return end;
}

std::vector<std::string> lastLines(const std::string& path, std::size_t count) {
  std::ifstream file(path);
  std::deque<std::string> kept;
  for (std::string line; std::getline(file, line);) {
    kept.push_back(line + "\n");
    if (kept.size() > count) kept.pop_front();
  }
  return {kept.begin(), kept.end()};
}

}  // namespace lum::looks
