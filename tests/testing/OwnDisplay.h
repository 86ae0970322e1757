#pragma once
// An X server of the test's own, so that the screen's size is known and no other test's windows are on it. The
// server picks a free display number and writes it once it accepts clients. It does not reset when its last
// client leaves (a program ended, a look taken with a tool): a program started just then would be dropped with
// the clients of the old session and refused its window. On two starved cores the server took half a minute to
// start, so the wait ends only when it has written its number or has ended.
#include <memory>
#include <string>

#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"

namespace lum::testing {

class OwnDisplay {
 public:
  explicit OwnDisplay(const TempFolder& folder);
  ~OwnDisplay();  // ended so that it takes its lock and socket away
  OwnDisplay(const OwnDisplay&) = delete;
  OwnDisplay& operator=(const OwnDisplay&) = delete;

  bool running() const { return !name_.empty(); }
  const std::string& name() const { return name_; }
  // What a command line prints when run against this display.
  std::string run(const std::string& command) const { return commandOutput("DISPLAY=" + name_ + " " + command); }

 private:
  std::unique_ptr<ChildProcess> server_;
  std::string name_;
};

}  // namespace lum::testing
