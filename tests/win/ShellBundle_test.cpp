// The app bundle: which reader a path goes to, how a Radiance file is read, and failures logged once a path.
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/TempFolder.h"
#include "win/ShellBundle.h"

namespace lum::win {
namespace {

// 0x3C00 is 1.0 as an IEEE half, so this is one white, opaque pixel.
DecodedImage onePixel() { return DecodedImage{1, 1, {0x3C00, 0x3C00, 0x3C00, 0x3C00}}; }

// A bundle whose two readers note what reached them.
class ShellBundleTest : public ::testing::Test {
 protected:
  // The first reader is the general decoder and the second the Radiance one. Each logs the path it
  // gets, succeeds only when the name contains its keyword, and otherwise sets a reason the log
  // must quote.
  ShellBundle bundle{"/opt/sonorelume/Resources", "/home/ann/.local/share/Sonorelume/Caches",
                     [this](const std::string& path, std::string& reason) {
                       decoded.push_back(path);
                       if (path.find("good") != std::string::npos) return onePixel();
                       reason = "the decoder could not";
                       return DecodedImage{};
                     },
                     [this](const std::string& path, std::string& reason) {
                       radiance.push_back(path);
                       if (path.find("sky") != std::string::npos) return onePixel();
                       reason = "the Radiance reader could not";
                       return DecodedImage{};
                     }};
  std::vector<std::string> decoded;
  std::vector<std::string> radiance;
  testing::TempFolder folder;
};

TEST_F(ShellBundleTest, OnlyExactlyLowerOrUpperHdrGoesToTheRadianceReader) {
  const std::pair<const char*, bool> cases[] = {
      {"sky.hdr", true}, {"SKY.HDR", true}, {".hdr", true},      {"sky.Hdr", false},
      {"hdr", false},    {"sky.png", false}, {"sky.hdr.png", false}, {"", false},
  };
  // Only a name ending in ".hdr" or ".HDR" counts as Radiance, even a bare ".hdr". Mixed case, a
  // missing dot or a later extension does not.
  for (const auto& [path, radiance] : cases) EXPECT_EQ(isRadiancePath(path), radiance) << path;
}

TEST_F(ShellBundleTest, FoldersAreAnsweredAsGivenAndNothingIsKept) {
  EXPECT_EQ(bundle.resourcesFolder(), "/opt/sonorelume/Resources");
  EXPECT_EQ(bundle.cachesFolder(), "/home/ann/.local/share/Sonorelume/Caches");
  // The kept folder is always empty, even though both other folders were given.
  EXPECT_EQ(bundle.keptFolder(), "");
  EXPECT_EQ(ShellBundle("", "", nullptr, nullptr).resourcesFolder(), "");
}

TEST_F(ShellBundleTest, ARadiancePathGoesToItsReaderAndEveryOtherToTheDecoder) {
  EXPECT_FALSE(bundle.decodePicture(folder.file("sky.HDR")).empty());
  // empty.hdr goes to the Radiance reader by its extension, and fails there because its name lacks
  // "sky".
  EXPECT_TRUE(bundle.decodePicture(folder.file("empty.hdr")).empty());
  EXPECT_FALSE(bundle.decodePicture(folder.file("good.Hdr")).empty());
  EXPECT_EQ(radiance, (std::vector<std::string>{folder.file("sky.HDR"), folder.file("empty.hdr")}));
  EXPECT_EQ(decoded, (std::vector<std::string>{folder.file("good.Hdr")}));
}

// Each path is read twice, but each failing path must appear in the log only once.
TEST_F(ShellBundleTest, EachFailingPathIsLoggedOnceWithItsReason) {
  const std::string missing = folder.file("missing.hdr");
  const std::string bad = folder.file("bad.png");
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(bundle.decodePicture(missing).empty());
  EXPECT_TRUE(bundle.decodePicture(missing).empty());
  EXPECT_TRUE(bundle.decodePicture(bad).empty());
  EXPECT_TRUE(bundle.decodePicture(bad).empty());
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log, "Sonorelume: " + missing +
                     " is not read: the Radiance reader could not, so the place goes without it (and says what that "
                     "costs it).\n"
                     "Sonorelume: " + bad +
                     " is not read: the decoder could not, so the place goes without it (and says what that costs "
                     "it).\n");
}

TEST_F(ShellBundleTest, ABundleWithoutReadersSaysItHasNone) {
  ShellBundle bare("", "", nullptr, nullptr);
  // Writing sky.hdr makes it exist, so its log line must come from having no reader, not from a
  // missing file.
  testing::writeFile(folder.file("sky.hdr"), "#?RADIANCE\n");
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(bare.decodePicture(folder.file("photo.jpg")).empty());
  EXPECT_TRUE(bare.decodePicture(folder.file("sky.hdr")).empty());
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("photo.jpg is not read: this program has no reader for such pictures"), std::string::npos);
  EXPECT_NE(log.find("sky.hdr is not read: this program has no reader for such pictures"), std::string::npos);
}

TEST_F(ShellBundleTest, AReaderThatGivesNoReasonIsLoggedAsSuch) {
  // A reader that fails without setting a reason is logged with the words "no reason given".
  ShellBundle silent("", "", [](const std::string&, std::string&) { return DecodedImage{}; }, nullptr);
  ::testing::internal::CaptureStderr();
  silent.decodePicture("/nowhere/x.png");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Sonorelume: /nowhere/x.png is not read: no reason given, so the place goes without it (and says what "
            "that costs it).\n");
}

}  // namespace
}  // namespace lum::win
