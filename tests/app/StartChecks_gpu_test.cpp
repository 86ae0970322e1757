// The probe for real, through the system's Vulkan loader, on the software device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/StartChecks.h"

namespace lum::win {
namespace {

TEST(StartChecksOnLavapipe, FindsTheSoftwareDeviceAndRefusesItUnlessOverridden) {
  // VK_DRIVER_FILES gives the Vulkan loader the lavapipe manifest as its driver, so the probe
  // meets the software device; the third argument 1 replaces any value that is already set.
  setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.json", 1);
  const MachineProbe probe = probeMachine();
  ASSERT_TRUE(probe.loaderFound);
  ASSERT_TRUE(probe.instanceMade);
  EXPECT_EQ(probe.missingProcessorFeatures, 0u);
  const auto software = std::find_if(probe.adapters.begin(), probe.adapters.end(), [](const GraphicsAdapter& a) {
    // 4 is Vulkan's device type for a CPU, the same value the other tests call cpu.
    return a.deviceType == 4 && a.name.find("llvmpipe") != std::string::npos;
  });
  ASSERT_NE(software, probe.adapters.end());
  EXPECT_GT(software->memory, 0u);
  // Shifting right by 12 drops the patch bits and leaves major << 10 | minor, so Vulkan 1.3
  // compares as (1 << 10) | 3 = 1027.
  EXPECT_GE(software->vulkanVersion >> 12, (1u << 10) | 3u) << "lavapipe offers at least Vulkan 1.3";

  const MachineVerdict verdict = judgeMachine(probe);
  EXPECT_FALSE(verdict.ok);
  EXPECT_NE(shortcomings(verdict, probe).body.find("  \u2022  Graphics that Vulkan can draw with: none was found.\n"),
            std::string::npos);

  // Passing true accepts the software device despite its shortcomings, and chosenAdapter indexes
  // probe.adapters.
  const MachineVerdict accepted = judgeMachine(probe, true);
  ASSERT_TRUE(accepted.ok);
  EXPECT_EQ(probe.adapters[accepted.chosenAdapter].name, software->name);
  const std::string line = startLine(accepted, probe);
  // rfind starting at position 0 only matches a prefix, so the line must begin with the adapter's
  // name followed by ": Vulkan 1.".
  EXPECT_EQ(line.rfind(software->name + ": Vulkan 1.", 0), 0u) << line;
  EXPECT_NE(line.find("a software device drawing with the processor"), std::string::npos) << line;
}

}  // namespace
}  // namespace lum::win
