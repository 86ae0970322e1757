/*
 * Starts Xvfb through a shell that sends its display-number descriptor to a file, polls that file
 * until a whole line appears, and on destruction asks the server to stop.
 */
#include "testing/OwnDisplay.h"

#include <signal.h>

#include <map>
#include <optional>
#include <vector>

namespace lum::testing {

OwnDisplay::OwnDisplay(const TempFolder& folder) {
  const std::string numberFile = folder.file("display.txt");
  const std::string command = "exec Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>" + numberFile;
  server_ = std::make_unique<ChildProcess>("sh", std::vector<std::string>{"-c", command},
                                           std::map<std::string, std::optional<std::string>>{},
                                           folder.file("xvfb.txt"));
  std::string number;
  // Each try waits on the server for up to 0.1, so 1800 tries allow about three minutes; a server
  // that has already ended stops the wait at once.
  for (int tries = 0; tries < 1800 && number.find('\n') == std::string::npos; ++tries) {
    if (server_->waitForExit(0.1).has_value()) break;
    number = readFile(numberFile);
  }
  // Only a finished line counts: "7\n" gives ":7"; otherwise name_ stays empty and running()
  // answers false.
  if (!number.empty() && number.back() == '\n') name_ = ":" + number.substr(0, number.size() - 1);
}

OwnDisplay::~OwnDisplay() {
  server_->signal(SIGTERM);
  server_->waitForExit(10);
}

}  // namespace lum::testing
