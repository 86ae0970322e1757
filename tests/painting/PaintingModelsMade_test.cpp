// A painting's models read from generated fixtures: how a model stands on its thing, the merge of placed models
// with shared materials and maps, the maps that cannot be read (or reach outside their folder), the refusals,
// and the fingerprint that follows every file and placement value.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "painting/MapLayers.h"
#include "painting/PaintingModelsMade.h"
#include "painting/ReadFileBytes.h"
#include "testing/ModelFixtures.h"
#include "testing/TempFolder.h"
#include "win/PictureDecoding.h"
#include "win/RadianceReader.h"

namespace lum::testing {
namespace {

// Picks the reader by the path's ending: a name ending ".hdr" goes to the Radiance reader and any
// other to the picture decoder. The reason either one writes is not kept, so the tests see a
// failure only through what the models code makes of the result.
DecodedImage decodeAny(const std::string& path) {
  std::string reason;
  if (path.ends_with(".hdr")) return readRadianceFile(path, reason);
  return win::decodePictureHalf(path, reason);
}

// A view whose things 0 to 3 stand at x = 10 × thing, in boxes of 2 × 2 × 2; thing 3 is not in the painting
// (its fourth place value 0.4), and thing 1 is turned a quarter round.
PaintingParameters view() {
  PaintingParameters v;
  for (int t = 0; t < 4; ++t) {
    // The first value puts thing 0 at x = 0 and thing 2 at x = 20. The fourth value decides
    // whether a thing is in the painting: 0.4 leaves thing 3 out and 1 keeps the others in.
    v.rows[kThingPlaceRow + t] = {10.0f * t, 1.0f, 0.0f, t == 3 ? 0.4f : 1.0f};
    v.rows[kThingSizeRow + t] = {2.0f, 2.0f, 2.0f, 0.0f};
    v.rows[kThingTurnRow + t] = {t == 1 ? 0.0f : 1.0f, t == 1 ? 1.0f : 0.0f, 0.0f, 0.0f};
  }
  return v;
}

PlaceAssetEntry entry(const char* name, std::int32_t thing) {
  PlaceAssetEntry e;
  // The tag copies the thing number, so each vertex record's tag tells which entry it came from: 0
  // for the church and 1 for the barn in the merge test.
  e.name = name, e.thing = thing, e.tag = thing;
  return e;
}

TEST(PaintingModelsMade, AModelStandsOnItsThingFittedToItsBox) {
  struct Case {
    const char* what;
    std::array<float, 3> size;  // the model's box
    PlaceAssetEntry entry;
    bool placed;
    float scale;
  };
  // Builds an entry named "m" on the given thing, with its own turn in degrees, the share of the
  // thing's box it fills, and asIs, which when nonzero keeps the model at its own size and origin.
  const auto with = [](std::int32_t thing, float turn, float fill, std::uint8_t asIs) {
    PlaceAssetEntry e = entry("m", thing);
    e.turnDegrees = turn, e.fillShare = fill, e.asIs = asIs;
    return e;
  };
  // The thing's box is 2 on each side, so the scale is 2 over the model's side that meets the box.
  // A 1 × 3 × 1 model gives 2/3, and at a share of 0.5 it gives 1/3. Turned 90 degrees, the 3 × 1
  // × 0.5 model's width of 3 lies along the box's depth and again gives 2/3. Models that are
  // refused keep a scale of 1, except the negative share, which leaves 0.
  const Case cases[] = {
      {"the height decides", {1, 3, 1}, with(0, 0, 1, 0), true, 2.0f / 3.0f},
      {"the width decides", {3, 1, 1}, with(0, 0, 1, 0), true, 2.0f / 3.0f},
      {"turned, its depth decides", {3, 1, 0.5f}, with(0, 90, 1, 0), true, 2.0f / 3.0f},
      {"half its box", {1, 3, 1}, with(0, 0, 0.5f, 0), true, 1.0f / 3.0f},
      {"a share above 1 is 1", {1, 3, 1}, with(0, 0, 2, 0), true, 2.0f / 3.0f},
      {"a negative share leaves it out", {1, 3, 1}, with(0, 0, -1, 0), false, 0.0f},
      {"thing 24", {1, 1, 1}, with(24, 0, 1, 0), false, 1.0f},
      {"thing -1", {1, 1, 1}, with(-1, 0, 1, 0), false, 1.0f},
      {"a thing not in the painting", {1, 1, 1}, with(3, 0, 1, 0), false, 1.0f},
      {"no height", {1, 0, 1}, with(0, 0, 1, 0), false, 1.0f},
      {"no height, as it is", {1, 0, 1}, with(0, 0, 1, 1), true, 1.0f},
  };
  const PaintingParameters v = view();
  for (const Case& c : cases) {
    // The second argument of boxModel is the model's count of materials. Every case is placed
    // against the same view.
    const ModelPlacement p = placeModel(boxModel(c.size, 1), c.entry, v);
    EXPECT_EQ(p.placed, c.placed) << c.what;
    EXPECT_NEAR(p.scale, c.scale, 1e-5f) << c.what;
  }
  // An as-is model on thing 2 turned 45 degrees: its anchor stays at its own origin, it sits at
  // thing 2's place (20, 1, 0), and a turnCos of 1 shows the entry's turn is not applied.
  const ModelPlacement asIs = placeModel(boxModel({1, 0, 1}, 1), with(2, 45, 1, 1), v);
  EXPECT_EQ(asIs.anchor, (std::array<float, 3>{0, 0, 0})) << "its own origin on the thing";
  EXPECT_EQ(asIs.thingPosition, (std::array<float, 3>{20, 1, 0}));
  EXPECT_EQ(asIs.turnCos, 1.0f) << "and no turn of its own";
}

class ModelsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The church gets three materials and the barn gets one. Only the church's materials carry map
    // names and flags.
    PaintingModel church = boxModel({1, 3, 1}, 3);
    church.materials[0].firstMap = "stone.png";
    church.materials[0].secondMap = "moss.png";  // the same bytes as the barn's wood
    // This name and "/etc/hostname" reach outside the church's folder. The test expects both to be
    // refused even though the barn's wood file exists, and missing.png is never written.
    church.materials[1].firstMap = "../barn/wood.png";
    church.materials[1].thirdMap = "missing.png";
    church.materials[2].firstMap = "/etc/hostname";
    church.materials[2].flags = 4;  // mode 2: its colour glows
    ASSERT_TRUE(writeModelFixture(resources.path(), "church", church));
    PaintingModel barn = boxModel({2, 1, 2}, 1);
    barn.materials[0].firstMap = "wood.png";
    ASSERT_TRUE(writeModelFixture(resources.path(), "barn", barn));
    ASSERT_TRUE(writeMapFixture(resources.file("models/church/stone.png"), 32, {0.5f, 0.45f, 0.4f}));
    ASSERT_TRUE(writeMapFixture(resources.file("models/church/moss.png"), 16, {0.2f, 0.4f, 0.1f}));
    // The copy makes the barn's wood byte for byte the church's moss, so the merge can give both
    // one shared layer.
    std::filesystem::copy_file(resources.file("models/church/moss.png"), resources.file("models/barn/wood.png"),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::create_directories(resources.file("skies"));
    ASSERT_TRUE(writeSkyFixture(resources.file("skies/dusk.hdr"), 16, 8));
    // A second church sits on thing 3, which is not in the painting. It adds no materials or
    // vertices but is still counted among the models read.
    entries = {entry("church", 0), entry("barn", 1), entry("church", 3)};
    // This glow belongs to the church on thing 0 and scales its mode-2 colour.
    entries[0].glow = 5.0f;
  }

  // The list is rebuilt from entries on each call, so a case can change the entries after SetUp
  // and then make the models again.
  PaintingModelsMade made(const char* sky = "dusk.hdr") {
    const PlaceAssetList list{sky, entries.data(), entries.size()};
    return paintingModelsMade(resources.path(), list, view(), decodeAny, readFileBytes);
  }

  TempFolder resources;
  std::vector<PlaceAssetEntry> entries;
};

TEST_F(ModelsFixture, PlacedModelsMergeWithSharedMapsAndMaterials) {
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  const PaintingModelsMade m = made();
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(m.made) << m.why;
  EXPECT_EQ(m.modelCount, 3u);
  // Stone, and moss and wood (one file's bytes twice); the missing map and the two names reaching outside the
  // church's folder are drawn by their factors.
  EXPECT_EQ(m.layerCount, 2u);
  EXPECT_EQ(m.layerSide, 1024u);
  EXPECT_EQ(m.layers.size(), 2 * kMapLayerBytes);
  const std::string church = resources.file("models/church/");
  // The logged path is the church's folder joined to the name exactly as written, with no "..",
  // root or missing-file step resolved.
  for (const std::string& path : {church + "missing.png", church + "../barn/wood.png", church + "/etc/hostname"}) {
    EXPECT_NE(err.find("PaintingModels v1.0: the map " + path +
                       " could not be read; its material is drawn by its factors alone.\n"),
              std::string::npos)
        << path << "\n" << err;
  }
  EXPECT_NE(out.find("PaintingModels v1.0: its models made in "), std::string::npos) << out;
  EXPECT_NE(out.find("3 models read"), std::string::npos) << out;
  // The six names counted are the church's five map names plus the barn's wood, including the
  // three that fail.
  EXPECT_NE(out.find("6 maps read and summed"), std::string::npos) << out;
  // The church's three materials and the barn's one: the thing 3 church is not placed.
  ASSERT_EQ(m.materials.size(), 4u);
  // Columns 8 to 10 of a material are its first, second and third map layers, with -1 meaning
  // none. Column 11 is its mode, and column 0 onward is its colour. Here stone is layer 0 and moss
  // is layer 1.
  EXPECT_EQ(m.materials[0][8], 0.0f);
  EXPECT_EQ(m.materials[0][9], 1.0f);
  EXPECT_EQ(m.materials[1][8], -1.0f) << "a name reaching outside its folder is never read";
  EXPECT_EQ(m.materials[1][10], -1.0f);
  EXPECT_EQ(m.materials[2][8], -1.0f);
  EXPECT_EQ(m.materials[2][11], 2.0f);
  // The fixture's colour of 0.8 is multiplied by the entry's glow of 5.
  EXPECT_NEAR(m.materials[2][0], 0.8f * 5.0f, 1e-5f) << "glow lights a mode 2 colour";
  EXPECT_EQ(m.materials[2][3], 1.0f) << "but not its fourth factor";
  EXPECT_EQ(m.materials[3][8], 1.0f) << "the barn's wood is the church's moss";
  // Two boxes of 24 vertices and 36 corners each. A highest index of 47 shows the barn's corners
  // were shifted past the church's 24 vertices.
  ASSERT_EQ(m.vertexRecords.size(), 48u);
  ASSERT_EQ(m.corners.size(), 72u);
  EXPECT_EQ(*std::max_element(m.corners.begin(), m.corners.end()), 47u);
  // The church (1 × 3 × 1 at 2/3) stands on thing 0 at (0, 1, 0), its lowest point there.
  float lowest = 1e9f, highest = -1e9f;
  // The first 24 points are the church's. A height of 3 at scale 2/3 spans 2, standing from the
  // thing's y of 1 up to 3.
  for (std::size_t v = 0; v < 24; ++v) {
    lowest = std::min(lowest, m.points[3 * v + 1]);
    highest = std::max(highest, m.points[3 * v + 1]);
  }
  EXPECT_NEAR(lowest, 1.0f, 1e-5f);
  EXPECT_NEAR(highest, 3.0f, 1e-5f);
  EXPECT_EQ(m.vertexRecords[0][9], 0.0f) << "the church's tag";
  EXPECT_EQ(m.vertexRecords[24][9], 1.0f) << "the barn's tag";
  EXPECT_EQ(m.sky.width, 16u);
}

TEST_F(ModelsFixture, RefusalsAndTheEmptyList) {
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* sky;
    std::string why;
  };
  const Case cases[] = {
      {"a missing model file", [&] { entries[1].name = "chapel"; }, "dusk.hdr",
       "the model chapel: its file could not be read"},
      {"a missing model file and a missing sky", [&] { entries[1].name = "chapel"; }, "dawn.hdr",
       "its sky photograph dawn.hdr could not be read"},
      {"a missing sky", [] {}, "dawn.hdr", "its sky photograph dawn.hdr could not be read"},
      {"a model file not whole",
       [&] {
         // Four bytes alone are too short to be a whole model file. No sky is named in this case,
         // so the only reason left is the barn's.
         writeFile(resources.file("models/barn/model.lumm"), "LUMM");
       },
       nullptr, "the model barn: not a model file"},
  };
  for (const Case& c : cases) {
    // Rerunning SetUp rewrites the fixture files and entries, undoing the previous case's change.
    SetUp();
    c.change();
    ::testing::internal::CaptureStderr();
    const PaintingModelsMade m = made(c.sky);
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(m.made) << c.what;
    EXPECT_EQ(m.why, c.why) << c.what;
  }
  // An empty resources path is refused before any file is read.
  const PaintingModelsMade none =
      paintingModelsMade("", PlaceAssetList{}, view(), decodeAny, readFileBytes);
  EXPECT_EQ(none.why, "its models need the app's resources, a decoder and a reader");

  // An empty list still succeeds. It makes one filler triangle far below the scene, one all-zero
  // material, a layer of side 1, no models, the fingerprint's basis and no sky.
  const PaintingModelsMade empty =
      paintingModelsMade(resources.path(), PlaceAssetList{}, view(), decodeAny, readFileBytes);
  ASSERT_TRUE(empty.made);
  EXPECT_EQ(empty.corners, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(empty.points[1], -1000000.0f);
  ASSERT_EQ(empty.materials.size(), 1u);
  EXPECT_EQ(empty.materials[0], (std::array<float, 12>{}));
  EXPECT_EQ(empty.layerSide, 1u);
  EXPECT_EQ(empty.layerCount, 0u);
  EXPECT_EQ(empty.modelCount, 0u);
  EXPECT_EQ(empty.sceneHash, kFingerprintBasis);
  EXPECT_TRUE(empty.sky.empty());
}

TEST_F(ModelsFixture, TheFingerprintFollowsEveryFileAndPlacement) {
  ::testing::internal::CaptureStderr();
  const std::uint64_t first = made().sceneHash;
  EXPECT_EQ(made().sceneHash, first) << "the same files give the same fingerprint";
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  // Flips the lowest bit of the file's last byte, so the file keeps its size but its bytes differ.
  const auto flipByte = [&](const std::string& file) {
    std::string bytes = readFile(resources.file(file));
    bytes[bytes.size() - 1] ^= 1;
    writeFile(resources.file(file), bytes);
  };
  const Case cases[] = {
      {"a model file's byte", [&] { flipByte("models/barn/model.lumm"); }},
      {"a map's byte", [&] { flipByte("models/church/stone.png"); }},
      {"the sky's byte", [&] { flipByte("skies/dusk.hdr"); }},
      {"one entry's glow", [&] { entries[1].glow = 2.0f; }},
      {"the entries' order", [&] { std::swap(entries[0], entries[1]); }},
  };
  for (const Case& c : cases) {
    // SetUp rewrites the files and entries, so each case differs from the first fingerprint only
    // by its own change.
    SetUp();
    c.change();
    EXPECT_NE(made().sceneHash, first) << c.what;
  }
  ::testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace lum::testing
