// The start's repair on the real display: a marker left by a copy of the program killed outright (a copy of
// `sleep` named like the program stands for it) is repaired with its line; a running copy's is left alone.
// Skipped without a display.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/WallpaperRepair.h"
#include "testing/TempFolder.h"
#include "win/BackdropMarker.h"

namespace lum::win {
namespace {

TEST(WallpaperRepair, RepairsTheMarkerOfACopyKilledOutrightAndLeavesARunningOnesAlone) {
  if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0') GTEST_SKIP() << "no display";
  testing::TempFolder temp;
  const std::string program = temp.file("sonorelume");
  std::filesystem::copy_file("/bin/sleep", program);
  const pid_t copy = ::fork();
  if (copy == 0) {
    ::execl(program.c_str(), "sonorelume", "60", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(copy, 0);
  const auto id = static_cast<std::uint32_t>(copy);
  for (int tries = 0; tries < 200 && !isOurProcess(id); ++tries) ::usleep(10000);
  testing::writeFile(backdropMarkerPath(temp.path()), backdropMarkerText(id));

  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(repairEarlierBackdrop(temp.path()));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(testing::exists(backdropMarkerPath(temp.path())));

  ::kill(copy, SIGKILL);
  ::waitpid(copy, nullptr, 0);
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(repairEarlierBackdrop(temp.path()));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "backdrop: an earlier run ended as the desktop's background; the desktop drawn again\n");
  EXPECT_FALSE(testing::exists(backdropMarkerPath(temp.path())));
  EXPECT_FALSE(repairEarlierBackdrop(temp.path())) << "nothing left to repair";
}

}  // namespace
}  // namespace lum::win
