// The program's main: prepares what every other part assumes (the program's folder, the log behind the
// standard streams, the verbose flag) and runs the application.
#include <cstdlib>

#include "app/Folders.h"
#include "app/Run.h"
#include "os/Log.h"
#include "os/LogFile.h"
#include "os/Files.h"
#include "places/BuiltPlaces.h"

int main() {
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
