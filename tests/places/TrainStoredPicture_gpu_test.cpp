// The Express's stored compartment: taken only as a whole 4×4-block ASTC picture the device can hold and kept as
// half floats for later runs; a missing file says so when verbose, and any other file is refused with one line,
// so that the place traces the compartment instead.
#include "places/vol4/TrainStoredPicture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/Log.h"
#include "render/DeviceFixture.h"
#include "render/Resources.h"
#include "render/TextureDescription.h"
#include "testing/AstcFixture.h"
#include "testing/TempFolder.h"

namespace lum {
namespace {

using testing::TempFolder;

class TrainStoredPictureTest : public testing::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    wasVerbose_ = verbose();
    setVerbose(true);
  }
  void TearDown() override {
    setVerbose(wasVerbose_);
    DeviceTest::TearDown();
  }

  std::string storedPath() const { return resources_.file(kTrainStoredName); }
  void store(const std::vector<std::uint8_t>& file) {
    testing::writeFile(storedPath(), std::string(file.begin(), file.end()));
  }

  // What the loader wrote to the log: standard output and standard error, in that order.
  std::shared_ptr<Texture> load(std::string& said) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    std::shared_ptr<Texture> texture = loadTrainStoredPicture(device(), resources_.path(), caches_.path());
    said = ::testing::internal::GetCapturedStdout();
    said += ::testing::internal::GetCapturedStderr();
    return texture;
  }

  TempFolder resources_, caches_;
  bool wasVerbose_ = false;
};

// A file header of `block`×`block` blocks with the given 24-bit sides, followed by `blockBytes` bytes.
std::vector<std::uint8_t> astcHeaderWith(std::uint8_t block, std::uint32_t width, std::uint32_t height,
                                         std::size_t blockBytes) {
  std::vector<std::uint8_t> file = {0x13, 0xAB, 0xA1, 0x5C, block, block, 1};
  for (const std::uint32_t side : {width, height, 1u}) {
    for (int i = 0; i < 3; ++i) file.push_back(static_cast<std::uint8_t>(side >> (8 * i)));
  }
  file.resize(file.size() + blockBytes, 0);
  return file;
}

TEST_F(TrainStoredPictureTest, WithoutAFileTheCompartmentIsTraced) {
  std::string said;
  EXPECT_FALSE(load(said));
  EXPECT_EQ(said, "TrainEffect 1.0: no stored picture of the compartment at " + storedPath() + ": it is traced.\n");
}

TEST_F(TrainStoredPictureTest, AFileThatIsNotAFourByFourPictureTheDeviceHoldsIsRefused) {
  const std::uint32_t largest = device().limits().largestPictureSide;
  ASSERT_GT(largest, 0u);
  std::vector<std::uint8_t> short8x8 = testing::astcFile(8, 8, testing::hdrGradient(8, 8));
  short8x8.pop_back();
  const struct {
    const char* what;
    std::vector<std::uint8_t> file;
  } cases[] = {
      {"6x6 blocks", astcHeaderWith(6, 12, 12, 4 * 16)},
      {"a byte short of its blocks", short8x8},
      // All its blocks are there, but its half is two texels wider than the device's largest picture.
      {"wider than the device", astcHeaderWith(4, 2 * largest + 4, 8, std::size_t{(2 * largest + 4) / 4} * 2 * 16)},
      // The blocks' bytes overflow 32 bits: they must be computed in 64 and refused before anything is sized.
      {"enormous sides", astcHeaderWith(4, 0xFFFFFC, 0xFFFFFC, 64)},
  };
  for (const auto& c : cases) {
    store(c.file);
    std::string said;
    EXPECT_FALSE(load(said)) << c.what;
    EXPECT_EQ(said, "TrainEffect 1.0: " + storedPath() + " is not a 4 by 4 ASTC picture; the compartment is traced.\n")
        << c.what;
    EXPECT_FALSE(testing::exists(caches_.file("express-compartment.astc.halves"))) << c.what;
  }
}

TEST_F(TrainStoredPictureTest, AFourByFourPictureIsMadeAHalfSizeTextureAndItsHalvesKept) {
  store(testing::astcFile(16, 8, testing::hdrGradient(16, 8)));
  for (const char* state : {"converted now and kept", "as kept"}) {
    std::string said;
    const std::shared_ptr<Texture> texture = load(said);
    ASSERT_TRUE(texture) << said;
    EXPECT_EQ(texture->description().width, 8u);
    EXPECT_EQ(texture->description().height, 4u);
    EXPECT_EQ(texture->description().format, PixelFormat::RGBA16Float);
    EXPECT_NE(said.find(std::string("express-compartment.astc at 8x4 in half floats, ") + state), std::string::npos)
        << said;
  }
  EXPECT_EQ(testing::readFile(caches_.file("express-compartment.astc.halves")).size(), 24u + 8 * 4 * 8);
}

}  // namespace
}  // namespace lum
