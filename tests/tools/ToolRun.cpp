/*
 * Runs a built tool as a shell command under the software Vulkan driver named by VK_DRIVER_FILES.
 * It keeps the tool's combined output and exit status, then searches that text for lines and
 * printed statistics.
 */
#include "ToolRun.h"

#include <cstdlib>
#include <string>

#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"

namespace lum::testing {

ToolRun runTool(const std::string& environment, const std::string& tool, const std::string& arguments) {
  ToolRun run;
  // The environment words come first, so the shell applies them to this command alone. The tool
  // path is single-quoted, and the arguments are left for the shell to split.
  run.output = commandOutput(environment + " VK_DRIVER_FILES=/usr/share/vulkan/icd.d/lvp_icd.json '" + buildFolder() +
                                 "/tools/" + tool + "' " + arguments + " 2>&1",
                             &run.status);
  return run;
}

ToolRun runTool(const std::string& tool, const std::string& arguments) { return runTool("", tool, arguments); }

bool says(const ToolRun& run, const std::string& line) { return run.output.find(line) != std::string::npos; }

double statistic(const ToolRun& run, const std::string& name) {
  const std::string mark = "statistic: " + name + " = ";
  // rfind takes the last mark, so a statistic printed twice reports its final value; atof stops at
  // the first character that cannot continue the number.
  const std::size_t at = run.output.rfind(mark);
  return at == std::string::npos ? -1.0 : std::atof(run.output.c_str() + at + mark.size());
}

}  // namespace lum::testing
