// The ray check tool on the software graphics: its ray-query kernel meets the triangle with 2080 of the grid's
// 4096 rays, and its traced scene's moving mesh takes the three frame slots in turn over six frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "DeviceFixture.h"
#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"

namespace lum::testing {
namespace {

TEST(RayCheck, TheGridMeetsTheTriangleAndTheMovingMeshCyclesItsSlots) {
  useSoftwareGraphics();
  int status = -1;
  const std::string output = commandOutput(buildFolder() + "/tools/lum-ray-check 2>&1", &status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("2080 of 4096 rays met\n"), std::string::npos) << output;
  EXPECT_NE(output.find("frame 6: its rays met the moved triangle\n"), std::string::npos) << output;
  EXPECT_NE(output.find("slots taken: 0 1 2 0 1 2\n"), std::string::npos) << output;
  EXPECT_NE(output.find("rays as expected\n"), std::string::npos) << output;
}

}  // namespace
}  // namespace lum::testing
