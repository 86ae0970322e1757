// A painting's models sent to the software graphics: refused where rays are not traced, the filler of an empty
// list, generated models with their maps and sky, and the line of a failed reading.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "os/Log.h"
#include "painting/PaintingModels.h"
#include "render/ComputeFixture.h"
#include "render/vulkan/TracedScene.h"
#include "testing/ModelFixtures.h"
#include "testing/TempFolder.h"
#include "win/PictureDecoding.h"
#include "win/RadianceReader.h"

namespace lum::testing {
namespace {

// Sends ".hdr" paths to the Radiance reader and every other path to the picture decoder, without
// keeping the reason a read failed.
DecodedImage decodeAny(const std::string& path) {
  std::string reason;
  if (path.ends_with(".hdr")) return readRadianceFile(path, reason);
  return win::decodePictureHalf(path, reason);
}

// One thing, in the painting by its fourth value of 1, at (0, 0, -2), in a unit box and unturned.
PaintingParameters oneThing() {
  PaintingParameters view;
  view.rows[kThingPlaceRow] = {0.0f, 0.0f, -2.0f, 1.0f};
  view.rows[kThingSizeRow] = {1.0f, 1.0f, 1.0f, 0.0f};
  view.rows[kThingTurnRow] = {1.0f, 0.0f, 0.0f, 0.0f};
  return view;
}

// Rays and kernels attached as the program attaches them.
class PaintingModelsTest : public ComputeDeviceTest {
 protected:
  void SetUp() override {
    ComputeDeviceTest::SetUp();
    // The device is given the structure maker the rays are traced with. A test can detach it to
    // stand for graphics that trace no rays.
    maker_ = vulkan::makeStructureMaker(device());
    device().attachStructures(maker_.get());
    setVerbose(true);
  }
  void TearDown() override {
    setVerbose(false);
    // The device is detached before the maker is reset, because the device was handed only a raw
    // pointer to it.
    device().attachStructures(nullptr);
    maker_.reset();
    ComputeDeviceTest::TearDown();
  }

  // Makes the models, answering them and what the log got.
  std::unique_ptr<PaintingModels> make(const PlaceAssetList& assets, std::string& log) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    std::unique_ptr<PaintingModels> models =
        PaintingModels::make(device(), resources_.path(), decodeAny, assets, oneThing());
    // Standard output comes first, then errors, so a test that compares the whole log sees both in
    // that order.
    log = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    return models;
  }

  TempFolder resources_;
  std::unique_ptr<vulkan::StructureMaker> maker_;
};

TEST_F(PaintingModelsTest, ModelsOnTheGraphicsWithTheirMapsAndSky) {
  std::string log;
  // An empty list still makes models: one filler triangle, a maps texture one texel wide with two
  // layers, and a sky texture two wide.
  std::unique_ptr<PaintingModels> empty = make(PlaceAssetList{}, log);
  ASSERT_TRUE(empty) << log;
  EXPECT_NE(log.find("PaintingModels v1.0: 1 triangles in 0 models, 1 materials, 0 map layers, sky none.\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("PaintingModels v1.0: its models made in "), std::string::npos) << log;
  EXPECT_EQ(empty->triangleCount, 1u);
  EXPECT_EQ(empty->sceneHash, kFingerprintBasis);
  ASSERT_TRUE(empty->mapsTexture);
  EXPECT_EQ(empty->mapsTexture->description().width, 1u);
  EXPECT_EQ(empty->mapsTexture->description().layers, 2u);
  EXPECT_EQ(empty->skyTexture->description().width, 2u);

  PaintingModel chest = boxModel({1, 1, 1}, 2);
  chest.materials[0].firstMap = "lid.png";
  ASSERT_TRUE(writeModelFixture(resources_.path(), "chest", chest));
  ASSERT_TRUE(writeMapFixture(resources_.file("models/chest/lid.png"), 8, {0.6f, 0.2f, 0.1f}));
  std::filesystem::create_directories(resources_.file("skies"));
  ASSERT_TRUE(writeSkyFixture(resources_.file("skies/noon.hdr"), 8, 4));
  PlaceAssetEntry entry;
  entry.name = "chest";
  // The list names the sky and points at the single entry.
  const PlaceAssetList list{"noon.hdr", &entry, 1};
  std::unique_ptr<PaintingModels> models = make(list, log);
  ASSERT_TRUE(models) << log;
  EXPECT_NE(log.find("PaintingModels v1.0: 12 triangles in 1 models, 2 materials, 1 map layers, sky yes.\n"),
            std::string::npos)
      << log;
  // One map still fills a 1024-wide layer.
  EXPECT_EQ(models->mapsTexture->description().width, 1024u);
  EXPECT_EQ(models->mapsTexture->description().layers, 2u) << "one map and a second layer of zeros";
  EXPECT_EQ(models->skyTexture->description().width, 8u);
  EXPECT_NE(models->sceneHash, kFingerprintBasis);
  EXPECT_TRUE(models->structure);
  EXPECT_TRUE(refusals().empty()) << said();

  // Renaming the entry to a model with no folder refuses, and the log then holds this one line
  // alone.
  entry.name = "wardrobe";
  EXPECT_FALSE(make(list, log));
  EXPECT_EQ(log, "PaintingModels v1.0: the model wardrobe: its file could not be read.\n");
}

TEST_F(PaintingModelsTest, GraphicsThatTraceNoRaysGetNoModels) {
  // With the structures detached, even an empty list is refused.
  device().attachStructures(nullptr);
  std::string log;
  EXPECT_FALSE(make(PlaceAssetList{}, log));
  EXPECT_EQ(log,
            "PaintingModels v1.0: its models are met by rays, and these graphics trace none; the place is not shown "
            "here.  A graphics card that traces rays shows it.\n");
}

}  // namespace
}  // namespace lum::testing
