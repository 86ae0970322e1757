/*
 * Checks three things: how paths are built from a base folder, how a file's bytes are read, and
 * how keepFile replaces a file whole through a ".new" temporary beside it. The path cases give
 * settingsPath and cachesFolderPath a base with a trailing slash, a base without one, and an empty
 * base. The file cases work inside a TempFolder. The keepFile failures are caused by putting
 * folders in the way, and standard error is captured so the labelled line it writes can be matched
 * exactly.
 */
#include "app/Folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/TempFolder.h"

namespace lum::win {
namespace {

using lum::testing::readFile;
using lum::testing::TempFolder;
using lum::testing::writeFile;

// A base with or without a trailing slash gives the same single-separator path. An empty base
// gives an empty path, not a path relative to the working folder.
TEST(FolderPaths, ComposeWithOneSeparator) {
  struct Case {
    const char* base;
    std::string settings;
    std::string caches;
  } cases[] = {
      {"/home/a/.local/share", "/home/a/.local/share/Sonorelume/settings.txt", "/home/a/.local/share/Sonorelume/Caches"},
      {"/home/a/.local/share/", "/home/a/.local/share/Sonorelume/settings.txt", "/home/a/.local/share/Sonorelume/Caches"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(settingsPath(c.base), c.settings) << c.base;
    EXPECT_EQ(cachesFolderPath(c.base), c.caches) << c.base;
  }
  EXPECT_EQ(parentFolder("/a/b/settings.txt"), "/a/b");
  // A bare file name has no folder part, so its parent comes back empty.
  EXPECT_EQ(parentFolder("settings.txt"), "");
  EXPECT_EQ(resourcesFolderPath("/opt/sonorelume/"), "/opt/sonorelume/Resources");
  EXPECT_EQ(resourcesFolderPath(""), "");
}

// An empty file and a missing file give the same empty answer, so a caller cannot tell the two
// apart. The eight-byte file shows that a real read returns every byte.
TEST(ReadFileBytes, RefusesEmptyAndMissingFiles) {
  TempFolder folder;
  writeFile(folder.file("empty.bin"), "");
  writeFile(folder.file("cache.bin"), "SNRPCACH");
  EXPECT_TRUE(readFileBytes(folder.file("empty.bin")).empty());
  EXPECT_TRUE(readFileBytes(folder.file("missing.bin")).empty());
  EXPECT_EQ(readFileBytes(folder.file("cache.bin")).size(), 8u);
}

TEST(KeepFile, ReplacesWholeAndMakesAMissingFolder) {
  TempFolder folder;
  // The Sonorelume folder does not exist yet, so the first keepFile has to create it before
  // writing.
  const std::string path = folder.file("Sonorelume/settings.txt");
  EXPECT_TRUE(keepFile(path, "first\n", "settings"));
  EXPECT_EQ(readFile(path), "first\n");
  keepFile(path, "second\n", "settings");
  EXPECT_EQ(readFile(path), "second\n");
  struct stat facts {};
  // A nonzero stat result means no ".new" file exists any more once the replacement is done.
  EXPECT_NE(::stat((path + ".new").c_str(), &facts), 0) << "no temporary file is left after a replacement";
}

TEST(KeepFile, LeavesTheOldFileWholeWhenItCannotBeReplaced) {
  TempFolder folder;
  const std::string path = folder.file("kept.txt");
  keepFile(path, "old contents\n", "settings");
  // A folder in the way of the temporary name: nothing can be written, and the old file stays whole.
  ASSERT_EQ(::mkdir((path + ".new").c_str(), 0755), 0);
  ::testing::internal::CaptureStderr();
  // Opening a folder for writing fails with errno 21. The logged line carries the label, the
  // temporary's name and the system's text for that error.
  EXPECT_FALSE(keepFile(path, "new contents\n", "settings"));
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(readFile(path), "old contents\n");
  EXPECT_EQ(log, "settings: could not write " + path + ".new (error 21: Is a directory)\n");
}

TEST(KeepFile, ReportsAFailedMoveUnderItsLabel) {
  TempFolder folder;
  const std::string path = folder.file("target");
  // A non-empty folder at the path: the new file is written but cannot be moved over it.
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  // The file inside keeps the folder non-empty, so the rename over it must fail rather than
  // quietly replace an empty folder.
  writeFile(path + "/inside", "x");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(keepFile(path, "bytes", "pipelines"));
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log, "pipelines: could not keep " + path + " (error 21: Is a directory)\n");
  // After a failed move the temporary has already been written, so keepFile must remove it and not
  // leave it beside the target.
  EXPECT_FALSE(lum::testing::exists(path + ".new")) << "the written temporary is not left beside the old one";
}

}  // namespace
}  // namespace lum::win
