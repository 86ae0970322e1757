// The computer's facts read from files: processor cores counted once per package and core, screens by the
// connectors that report one attached, and the desktop's dark look from its toolkit settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "os/HostReadings.h"

namespace lum::os {
namespace {

class HostReadingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random seed and the test name keep separate tests and runs out of each other's files;
    // clearing the root first drops anything an earlier run left.
    root_ = std::filesystem::temp_directory_path() /
            ("host-readings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories((root_ / file).parent_path());
    // The unnamed stream writes the text and closes the file at the end of this statement.
    std::ofstream(root_ / file) << text;
  }

  std::filesystem::path root_;
};

TEST_F(HostReadingsTest, CoresAndScreensAreCountedFromTheKernelsFolders) {
  // Four processors give 3 cores: cpu0 and cpu1 share package 0 and core 0, while cpu2 (0, 1) and
  // cpu3 (1, 0) are distinct.
  const char* processors[][3] = {{"cpu0", "0", "0"}, {"cpu1", "0", "0"}, {"cpu2", "0", "1"}, {"cpu3", "1", "0"}};
  for (const auto& [name, package, core] : processors) {
    write(std::filesystem::path("cpu") / name / "topology" / "physical_package_id", package);
    write(std::filesystem::path("cpu") / name / "topology" / "core_id", core);
  }
  write("cpu/cpufreq/topology/core_id", "7");    // not a processor
  write("cpu/cpu9/topology/core_id", "3");       // no package: not counted
  EXPECT_EQ(physicalCores((root_ / "cpu").string()), 3);
  // An absent folder counts 0 cores.
  EXPECT_EQ(physicalCores((root_ / "none").string()), 0);

  write("drm/card0-HDMI-A-1/status", "connected\n");
  write("drm/card0-DP-1/status", "disconnected\n");
  write("drm/card1-eDP-1/status", "connected\n");
  write("drm/card0/dev", "226:0\n");
  // Only the two connectors whose status reads "connected" count. DP-1 reads disconnected, and
  // card0 has no status file at all.
  EXPECT_EQ(connectedScreens((root_ / "drm").string()), 2);
}

TEST_F(HostReadingsTest, TheDarkLookComesFromTheToolkitSettings) {
  struct Case {
    const char* settings;
    bool dark;
  };
  // Dark comes from the prefer-dark setting given as 1 or true (spaces around "=" allowed), or
  // from a theme name such as Adwaita-dark. An explicit 0 with a plain theme, and an empty file,
  // both read light.
  const Case cases[] = {{"[Settings]\ngtk-application-prefer-dark-theme=1\n", true},
                        {"[Settings]\ngtk-application-prefer-dark-theme = true\n", true},
                        {"[Settings]\ngtk-theme-name=Adwaita-dark\n", true},
                        {"[Settings]\ngtk-theme-name=Adwaita\ngtk-application-prefer-dark-theme=0\n", false},
                        {"", false}};
  for (const Case& test : cases) {
    // The same settings file is rewritten for each case, so no case inherits an earlier one's
    // lines.
    write("config/gtk-3.0/settings.ini", test.settings);
    EXPECT_EQ(desktopPrefersDark((root_ / "config").string()), test.dark) << test.settings;
  }
  // A missing folder and an empty path both read as light rather than failing.
  EXPECT_FALSE(desktopPrefersDark((root_ / "nowhere").string()));
  EXPECT_FALSE(desktopPrefersDark(""));
}

}  // namespace
}  // namespace lum::os
