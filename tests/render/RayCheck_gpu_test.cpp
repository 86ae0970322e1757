// The ray check tool on the software graphics: its ray-query kernel meets the triangle with 2080 of the grid's
// 4096 rays, and its traced scene's moving mesh takes the three frame slots in turn over six frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "DeviceFixture.h"
#include "testing/TempFolder.h"

namespace lum::testing {
namespace {

std::string run(const std::string& command, int& status) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char chunk[256];
  while (std::fgets(chunk, sizeof chunk, pipe)) output += chunk;
  status = pclose(pipe);
  return output;
}

TEST(RayCheck, TheGridMeetsTheTriangleAndTheMovingMeshCyclesItsSlots) {
  useSoftwareGraphics();
  int status = -1;
  const std::string output = run(buildFolder() + "/tools/lum-ray-check 2>&1", status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("2080 of 4096 rays met\n"), std::string::npos) << output;
  EXPECT_NE(output.find("frame 6: its rays met the moved triangle\n"), std::string::npos) << output;
  EXPECT_NE(output.find("slots taken: 0 1 2 0 1 2\n"), std::string::npos) << output;
  EXPECT_NE(output.find("rays as expected\n"), std::string::npos) << output;
}

}  // namespace
}  // namespace lum::testing
