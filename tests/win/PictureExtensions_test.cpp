// Which files count as pictures: extensions of paths, and the loaders' lists tidied.
#include <gtest/gtest.h>

#include <algorithm>

#include "win/PictureExtensions.h"

namespace lum::win {
namespace {

// The extension is taken from the last path component only, so a dot in a folder name doesn't
// count. A trailing dot gives nothing, and a leading dot counts.
TEST(PictureExtensions, AnExtensionIsTheLoweredTextFromTheLastDotOfTheFileName) {
  const std::pair<const char*, const char*> cases[] = {
      {"/home/ann/Pictures/A.PNG", ".png"}, {"photo.Jpeg", ".jpeg"}, {"archive.tar.gz", ".gz"},
      {"README", ""},                       {"ends.in.dot.", ""},     {"/home/ann/my.pictures/scan", ""},
      {".hidden", ".hidden"},               {"", ""},                 {"/a.b/c.TIFF", ".tiff"},
  };
  for (const auto& [path, extension] : cases) EXPECT_EQ(extensionOf(path), extension) << path;
}

TEST(PictureExtensions, TidyingKeepsSingleDottedPictureExtensionsSortedOnce) {
  // Only .jpeg and .jpg come through from these lists. The case variants and repeats of .jpg
  // collapse into a single entry.
  const std::vector<std::string> tidy = tidyExtensions({"*.JPG, .Jpeg ,.tar.gz,*.ico", ".png;.gif", ".jpg,.JPG"});
  EXPECT_EQ(tidy, (std::vector<std::string>{".jpeg", ".jpg"}));
  // When none of the inputs survives, ten extensions come back, the same count as the list given
  // for empty input below.
  EXPECT_EQ(tidyExtensions({".cur,.icon,.dds,png,.toolongextension1,.a b"}).size(), 10u);
  EXPECT_EQ(tidyExtensions({}), (std::vector<std::string>{".bmp", ".dib", ".gif", ".jfif", ".jpe", ".jpeg", ".jpg",
                                                          ".png", ".tif", ".tiff"}));
}

// The result depends on the loaders installed, so it is checked only for a few members and for
// sorted order.
TEST(PictureExtensions, TheInstalledLoadersReadPngAndJpegButNoIcons) {
  const std::vector<std::string> extensions = pictureExtensions();
  const auto has = [&](const char* e) { return std::find(extensions.begin(), extensions.end(), e) != extensions.end(); };
  EXPECT_TRUE(has(".png"));
  EXPECT_TRUE(has(".jpg"));
  EXPECT_TRUE(has(".jpeg"));
  EXPECT_FALSE(has(".ico"));
  EXPECT_TRUE(std::is_sorted(extensions.begin(), extensions.end()));
}

}  // namespace
}  // namespace lum::win
