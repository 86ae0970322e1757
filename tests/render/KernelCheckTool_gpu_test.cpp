// The kernel check tool on the software graphics: the squares kernel's group and sum, the fault line of a pass
// that writes a buffer it did not declare (once, though two dispatches meet it), and an unknown kernel refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "DeviceFixture.h"
#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"

namespace lum::testing {
namespace {

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(KernelCheckTool, DispatchesTheSquaresAndReportsEachFaultOnce) {
  useSoftwareGraphics();
  int status = -1;
  const std::string output = commandOutput(buildFolder() + "/tools/lum-kernel-check 2>&1", &status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(occurrences(output, "group 64x1x1\n"), 1u) << output;
  EXPECT_EQ(occurrences(output, "sum 332833500\n"), 1u) << output;
  EXPECT_EQ(occurrences(output,
                        "Compute pass 'undeclared': 'kernelsSquaresKernel' reads [[buffer(0)]], which it may write, "
                        "and the pass did not declare buffer 'storage buffer 2, 4000 bytes' in buffersWritten.  This "
                        "is a fault in the program.\n"),
            1u)
      << output;
  EXPECT_EQ(occurrences(output, "The kernel 'kernelsNoSuchKernel' cannot be used: there is no compiled shader "), 1u)
      << output;
}

}  // namespace
}  // namespace lum::testing
