/*
 * Checks how localDataFolder picks and creates the data folder from XDG_DATA_HOME and HOME, and
 * which error numbers makeFolders returns. An absolute XDG_DATA_HOME wins. A relative one is
 * passed over for HOME/.local/share, and with neither set the answer is empty. makeFolders answers
 * 0 on success, EINVAL for a relative path and ENOTDIR when a file stands where a folder must go.
 */
#include "os/Places.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "os/Files.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace {

// A fresh account, or a data folder named in the environment that is not there yet, must not leave the
// program without a place for its log and settings.
TEST(LocalDataFolder, IsMadeWhenMissing) {
  const lum::testing::TempFolder temp;
  struct Case {
    const char* label;
    std::optional<std::string> dataHome;
    std::optional<std::string> home;
    std::string expected;
  };
  const Case cases[] = {
      {"XDG_DATA_HOME two levels deep", temp.file("data/deeper"), temp.path(), temp.file("data/deeper")},
      {"HOME without .local", std::nullopt, temp.file("home"), temp.file("home/.local/share")},
      {"a relative XDG_DATA_HOME is passed over", std::string("relative"), temp.file("other"),
       temp.file("other/.local/share")},
      {"neither", std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    lum::testing::ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", c.dataHome);
    environment.set("HOME", c.home);
    EXPECT_EQ(lum::os::localDataFolder(), c.expected) << c.label;
    // An empty answer names no folder, so there is nothing to look for.
    if (!c.expected.empty()) {
      EXPECT_TRUE(lum::os::exists(c.expected)) << c.label;
    }
  }
}

TEST(MakeFolders, RefusesARelativePathAndReportsAFileInTheWay) {
  const lum::testing::TempFolder temp;
  EXPECT_EQ(lum::os::makeFolders("relative/path"), EINVAL);
  ASSERT_EQ(lum::os::replaceWhole(temp.file("plain"), "not a folder").error, 0);
  EXPECT_EQ(lum::os::makeFolders(temp.file("plain/below")), ENOTDIR);
  // A trailing slash is accepted, and all three missing levels are made.
  EXPECT_EQ(lum::os::makeFolders(temp.file("a/b/c/")), 0);
  EXPECT_TRUE(lum::os::exists(temp.file("a/b/c")));
}

}  // namespace
