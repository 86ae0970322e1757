#pragma once
// One of the build's tools run as a whole program on the software graphics, for the tool tests.
#include <string>

namespace lum::testing {

struct ToolRun {
  int status = -1;
  std::string output;  // standard output and standard error together
};

// Runs build/tools/`tool` with `arguments` (a shell's words), after the shell's `environment` assignments.
ToolRun runTool(const std::string& environment, const std::string& tool, const std::string& arguments);
ToolRun runTool(const std::string& tool, const std::string& arguments);

// Whether the run's output holds `line` anywhere.
bool says(const ToolRun& run, const std::string& line);

// The value of the last "statistic: `name` = " line the run printed, or -1 when it printed none.
double statistic(const ToolRun& run, const std::string& name);

}  // namespace lum::testing
