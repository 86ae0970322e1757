// The device check tool on the software graphics: it prints the device's facts, makes its pipelines at once and
// writes the triangle it drew, whose centre is the triangle's colour (the tool checks the pixel itself).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "DeviceFixture.h"
#include "os/Files.h"
#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"

namespace lum::testing {
namespace {

TEST(DeviceCheck, PrintsTheFactsMakesItsPipelinesAndDrawsTheTriangle) {
  useSoftwareGraphics();
  TempFolder folder;
  const std::string picture = folder.file("triangle.png");
  int status = -1;
  const std::string output =
      commandOutput(buildFolder() + "/tools/lum-device-check " + picture + " 2>&1", &status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("Vulkan: 1."), std::string::npos) << output;
  EXPECT_NE(output.find("local read: "), std::string::npos) << output;
  EXPECT_NE(output.find("ray query: yes\n"), std::string::npos) << output;
  EXPECT_NE(output.find("samplers: 16 made\n"), std::string::npos) << output;
  EXPECT_NE(output.find("pipelines: 5 of 5 made\n"), std::string::npos) << output;
  EXPECT_NE(output.find("centre pixel: 255 128 64 255\n"), std::string::npos) << output;
  const std::optional<std::string> start = os::readUpTo(picture, 8);
  ASSERT_TRUE(start);
  EXPECT_EQ(*start, std::string("\x89PNG\r\n\x1a\n", 8));
}

}  // namespace
}  // namespace lum::testing
