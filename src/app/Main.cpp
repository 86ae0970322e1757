// The program's main: answers the command line, prepares what every other part assumes (the program's folder,
// the log behind the standard streams, the verbose flag) and runs the application.
#include <cstdio>
#include <cstdlib>
#include <span>

#include "app/CommandLine.h"
#include "app/Folders.h"
#include "app/Run.h"
#include "os/Log.h"
#include "os/LogFile.h"
#include "os/Files.h"
#include "places/BuiltPlaces.h"

int main(int argc, char** argv) {
  // Before the log takes the standard streams: the usage and a refusal are for the terminal that asked.
  const std::size_t count = argc > 1 ? static_cast<std::size_t>(argc - 1) : 0;
  const std::span<const char* const> arguments(argv + (argc > 0 ? 1 : 0), count);
  if (const std::optional<int> ended = lum::win::answerCommandLine(arguments, stdout, stderr)) return *ended;
  const std::string folder = lum::win::parentFolder(lum::win::settingsPath(lum::win::localDataFolder()));
  if (!folder.empty()) lum::os::makeFolder(folder);

  const char* logVariable = std::getenv("LUM_WINDOWS_LOG");
  std::string logPath;
  if (logVariable != nullptr && logVariable[0] != '\0') {
    logPath = logVariable;
  } else if (!folder.empty()) {
    logPath = folder + "/log.txt";
  }
  if (!logPath.empty()) lum::os::redirectLog(logPath);

  lum::setVerbose(lum::verboseWanted(std::getenv("LUM_VERBOSE")));
  // The places' code lives above the shell and its registry; it is handed over before anything reads the table.
  lum::providePlaceMakers(lum::builtPlaceMakers());
  return lum::win::run();
}
