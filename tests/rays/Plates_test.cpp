// Baked-lighting plates without graphics: layer types and files, plate.txt's lines and refusals, the lamp list,
// the probe grid, a whole plate written by hand and read back with its lamps' light worked out, the shadow test,
// and where a plate may be removed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "rays/BakedPlate.h"
#include "rays/PlateExport.h"
#include "rays/PlateFormat.h"
#include "testing/TempFolder.h"

namespace lum::testing {
namespace {

namespace fs = std::filesystem;

TEST(PlateLayerTest, TheEndingFollowsTheName) {
  for (const char* half : {"kind", "object", "normal", "albedo", "beauty_g1", "direct_g12", "truthy", "probes_g3",
                           "reflect_light_g2", "reflect_share", "glass_through_direct"}) {
    // These names are stored as half floats. The next list shows that "beauty_" with no group
    // number, "reflect_lights" and "shadow_7" are stored as 32-bit floats.
    EXPECT_TRUE(plateLayerIsHalf(half)) << half;
  }
  for (const char* full : {"depth", "position", "reflect_ray", "through_ray", "shadow_7", "reflect_lights", "beauty_"}) {
    EXPECT_FALSE(plateLayerIsHalf(full)) << full;
  }
  EXPECT_EQ(plateLayerPath("/p", "shadow_1"), "/p/shadow_1.f32");
  // Group index 0 is written as g1, so group suffixes count from one.
  EXPECT_EQ(plateLayerPath("/p", plateGroupLayerName("beauty", 0)), "/p/beauty_g1.f16");
}

TEST(PlateLayerTest, FilesHoldTheElementsAlone) {
  TempFolder folder;
  struct Case {
    const char* name;
    std::vector<float> values;
    std::uintmax_t bytes;
  } cases[] = {{"object", {2, 3}, 4}, {"kind", {2, 2}, 4}, {"depth", {1.5f, -1}, 8}, {"reflect_ray", std::vector<float>(14, -1.0f), 56}};
  // Files carry no header. object and kind spend 2 bytes a value (4 bytes for 2), depth 4 bytes (8
  // for 2), and reflect_ray 56 bytes for 14 values.
  for (const Case& c : cases) {
    ASSERT_TRUE(writePlateLayer(folder.path(), c.name, c.values)) << c.name;
    EXPECT_EQ(fs::file_size(plateLayerPath(folder.path(), c.name)), c.bytes) << c.name;
    std::vector<float> back(c.values.size());
    ASSERT_TRUE(readPlateLayer(folder.path(), c.name, back.data(), back.size()));
    EXPECT_EQ(back, c.values) << c.name;
    // Asking for one element more than the file holds fails.
    EXPECT_FALSE(readPlateLayer(folder.path(), c.name, back.data(), back.size() + 1)) << "one element short";
  }
  // The object layer refuses both 2049 and a fraction.
  for (const std::vector<float>& refused : {std::vector<float>{2049}, std::vector<float>{2.5f}}) {
    EXPECT_FALSE(writePlateLayer(folder.path(), "object", refused));
  }
  // 70000 is past the largest finite half float (65504) and is refused, while infinity converts to
  // the half infinity.
  EXPECT_FALSE(writePlateLayer(folder.path(), "normal", std::vector<float>{70000}));
  EXPECT_TRUE(writePlateLayer(folder.path(), "normal", std::vector<float>{INFINITY})) << "infinity is its own half";
}

// The picture is six faces side by side, so 6 × face wide by face high.
std::string shadowCube(int number, int face = 512) {
  RaysPlateShadow shadow;
  shadow.width = 6 * static_cast<unsigned>(face);
  shadow.height = static_cast<unsigned>(face);
  return plateShadowLine(number, RaysPlateLamp{0, 0, 1, 0}, shadow);
}

std::string probesLine() {
  // A 2×2×2 grid of probes over the cube from (-1,-1,-1) to (1,1,1).
  RaysPlateProbeGrid grid{{-1, -1, -1}, {1, 1, 1}, 2, 2, 2};
  return plateProbesText(grid, 1);
}

TEST(PlateIndexTest, RefusalsNameWhatIsMissing) {
  const std::string head = plateHeadText("skating", 1280, 720, 1);
  struct Case {
    const char* what;
    std::string text;
    std::string why;
  } cases[] = {
      {"a name with a space", plateHeadText("ska ting", 4, 4, 1) + probesLine() + shadowCube(1), "plate.txt names no size"},
      {"no probes line", head + shadowCube(1), "plate.txt names no light probes"},
      {"a grid that does not read", head + "probes_g1 to probes_g1 27 a probe, grid 2x2 from (0 0 0)\r\n" + shadowCube(1),
       "plate.txt names no light probes"},
      {"no lamps", head + probesLine(), "plate.txt names no lamps"},
      {"numbered 1, 2, 4", head + probesLine() + shadowCube(1) + shadowCube(2) + shadowCube(4),
       "plate.txt's shadow pictures are not numbered in order: " + shadowCube(4).substr(0, shadowCube(4).size() - 2)},
      {"a cube of 3000x512",
       head + probesLine() + "shadow_1 3000x512 a cube of distances round the lamp's point (0 1 0): six faces of 512\r\n",
       "plate.txt names a shadow picture it does not describe: shadow_1 3000x512 a cube of distances round the lamp's "
       "point (0 1 0): six faces of 512"},
  };
  // The why text must match exactly. A space in the name leaves the head's size unread. A cube of
  // 3000 wide is not 6 × 512 = 3072. The out-of-order message quotes the offending line without
  // its last two characters, the CRLF.
  for (const Case& c : cases) {
    BakedPlate plate;
    std::string why;
    EXPECT_FALSE(BakedPlate::parseIndex(c.text, plate, why)) << c.what;
    EXPECT_EQ(why, c.why) << c.what;
  }
  std::string lamps64 = head + probesLine(), lamps65;
  // 64 lamps with faces of 4 parse; a 65th is refused with its own reason.
  for (int l = 1; l <= 64; ++l) lamps64 += shadowCube(l, 4);
  lamps65 = lamps64 + shadowCube(65, 4);
  BakedPlate plate;
  std::string why;
  EXPECT_TRUE(BakedPlate::parseIndex(lamps64, plate, why)) << why;
  EXPECT_EQ(plate.plateWidth, 1280);
  EXPECT_EQ(plate.plateLamps.size(), 64u);
  // The cubes lie end to end in one distance array, so lamp 1 starts after lamp 0's 6 × 4 × 4 = 96
  // floats.
  EXPECT_EQ(plate.plateLamps[1].firstDistance, 6u * 4 * 4);
  EXPECT_FALSE(BakedPlate::parseIndex(lamps65, plate, why));
  EXPECT_EQ(why, "plate.txt names more lamps than a block holds");
}

TEST(PlateLampsTest, TheListEndsWithANegativeKind) {
  struct Case {
    const char* what;
    std::vector<float> values;
    std::size_t lamps;
    bool wrong;
  } cases[] = {{"one point lamp", {0, 1, 0, 0, 0, 0, 0, -1}, 1, false},
               {"no lamps", {0, 0, 0, -1}, 0, false},
               {"kind 2", {0, 1, 0, 2, 0, 0, 0, -1}, 0, true},
               {"a far lamp with no way", {0, 0, 0, 1, 0, 0, 0, -1}, 0, true},
               {"no end", {0, 1, 0, 0}, 0, true}};
  // Each entry is four floats, with kind in the fourth. A kind of -1 ends the list. A missing end,
  // kind 2, or a far lamp with a zero way marks the list wrong and yields no lamps.
  for (const Case& c : cases) {
    bool wrong = false;
    EXPECT_EQ(parsePlateLamps(c.values, wrong).size(), c.lamps) << c.what;
    EXPECT_EQ(wrong, c.wrong) << c.what;
  }
  bool wrong = false;
  // The far lamp's way (0,3,4) is normalised to (0,0.6,0.8).
  const std::vector<RaysPlateLamp> far = parsePlateLamps(std::vector<float>{0, 3, 4, 1, 0, 0, 0, -1}, wrong);
  ASSERT_EQ(far.size(), 1u);
  EXPECT_FLOAT_EQ(far[0].z, 0.8f);
}

TEST(PlateGridTest, PercentilesOfTheSurfaceOrNone) {
  RaysPlateSurface surface;
  // 100 pixels at positions (i, 0, −i), all with object 2.
  for (int i = 0; i < 100; ++i) {
    surface.depth.push_back(1);
    surface.object.push_back(2);
    surface.position.insert(surface.position.end(), {static_cast<float>(i), 0, -static_cast<float>(i)});
  }
  // Of the 100 sorted values, low is the one at index 2 and high the one at index 98. So x runs
  // from 2 to 98, and z, sorted from −99, starts at −97.
  const RaysPlateProbeGrid grid = plateProbeGrid(surface, 16, 8, 16);
  EXPECT_EQ(grid.countX, 16);
  EXPECT_EQ(grid.low[0], 2.0f);
  EXPECT_EQ(grid.high[0], 98.0f);
  EXPECT_EQ(grid.low[2], -97.0f);
  // With one pixel's object set to 1, 99 positions remain and no grid is made.
  surface.object[0] = 1;
  EXPECT_EQ(plateProbeGrid(surface, 16, 8, 16).countX, 0) << "99 positions off the sky";
}

// A 4 by 4 plate of a floor lit by one point lamp above it, its direct light exactly 2 x albedo x the lamp's term.
class HandPlateTest : public ::testing::Test {
 protected:
  static constexpr int kSide = 4;
  void SetUp() override {
    RaysPlateShadow shadow;
    // A cube of six faces of 8, 384 distances in all.
    shadow.width = 6 * 8;
    shadow.height = 8;
    const std::string text = plateHeadText("hand", kSide, kSide, 1) +
                             plateProbesText(RaysPlateProbeGrid{{0, 0, 0}, {1, 1, 1}, 2, 2, 2}, 1) +
                             plateShadowLine(1, RaysPlateLamp{0, 0, 2, 0}, shadow);
    std::ofstream(folder_.file("plate.txt"), std::ios::binary) << text;
    std::vector<float> position, normal, albedo, direct;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        // Floor points on y = 0, with x and z from −1 to 0.5 in steps of 0.5.
        const float p[3] = {x * 0.5f - 1, 0, y * 0.5f - 1};
        const float a[3] = {0.8f, 0.5f, 0.2f};
        const float d[3] = {-p[0], 2 - p[1], -p[2]};
        const float r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // The term is cos/r² for an upward normal. For example, at (−1,0,−1), d = (1,2,1), r = √6
        // ≈ 2.449, so the term ≈ (2/2.449)/6 ≈ 0.136.
        const float term = (d[1] / r) / (r * r);
        position.insert(position.end(), p, p + 3);
        normal.insert(normal.end(), {0, 1, 0});
        albedo.insert(albedo.end(), a, a + 3);
        // Direct light is 2 × albedo × term per channel, so the lamp's worked-out light should
        // come back as 2.
        for (float c : a) direct.push_back(2 * c * term);
      }
    }
    write("position", position);
    write("normal", normal);
    write("albedo", albedo);
    // Kind 2 on every pixel; ReadRefusals sets 4 to leave no plain surface.
    write("kind", std::vector<float>(kSide * kSide, 2));
    write("direct_g1", direct);
    // 2×2×2 = 8 probes of 27 floats each.
    write("probes_g1", std::vector<float>(8 * 27, 0.5f));
    // −1 everywhere means nothing recorded, which litByLamp treats as lit.
    write("shadow_1", std::vector<float>(6 * 8 * 8, -1));
  }
  void write(const char* name, const std::vector<float>& values) {
    // ASSERT inside this helper returns only from the helper, so the test goes on after a failed
    // write.
    ASSERT_TRUE(writePlateLayer(folder_.path(), name, values)) << name;
  }
  TempFolder folder_;
};

TEST_F(HandPlateTest, TheLampsLightIsWorkedOutFromTheDirectLight) {
  BakedPlate plate;
  std::string why;
  ASSERT_TRUE(BakedPlate::read(folder_.path(), plate, why)) << why;
  ASSERT_EQ(plate.lampLight.size(), 3u);
  // Each of the three channels comes back near 2, matching the factor of 2 in the direct light
  // above.
  for (float light : plate.lampLight) EXPECT_NEAR(light, 2.0f, 0.01f);
  EXPECT_NEAR(plate.directShare[0], 1.0f, 1e-3f);
  EXPECT_EQ(plate.probeTerms.size(), 8u * 27);
  EXPECT_FLOAT_EQ(plate.lampFactor[0], 0.05f);
  EXPECT_EQ(plate.reflectBox[2], 0) << "no reflect line, no reflections";
}

TEST_F(HandPlateTest, ReadRefusals) {
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::string why;
  } cases[] = {
      {"a shadow one float short", [&] { write("shadow_1", std::vector<float>(6 * 8 * 8 - 1, -1)); },
       "its shadow_1 cannot be read whole"},
      {"no probes", [&] { fs::remove(plateLayerPath(folder_.path(), "probes_g1")); }, "its probes_g1 cannot be read whole"},
      {"no direct light", [&] { fs::remove(plateLayerPath(folder_.path(), "direct_g1")); },
       "its first surface or its direct light cannot be read whole"},
      {"no matte pixel", [&] { write("kind", std::vector<float>(kSide * kSide, 4)); },
       "its lamps' light could not be worked out: no plain surface it sees"},
      {"no plate.txt", [&] { fs::remove(folder_.file("plate.txt")); }, folder_.path() + "/plate.txt cannot be read"},
  };
  for (const Case& c : cases) {
    // SetUp runs again before each case to rewrite the whole plate the previous case spoiled.
    SetUp();
    c.spoil();
    BakedPlate plate;
    std::string why;
    EXPECT_FALSE(BakedPlate::read(folder_.path(), plate, why)) << c.what;
    EXPECT_EQ(why, c.why) << c.what;
  }
  SetUp();
  // Five floats more than the cube needs still read.
  write("shadow_1", std::vector<float>(6 * 8 * 8 + 5, -1));
  BakedPlate plate;
  std::string why;
  EXPECT_TRUE(BakedPlate::read(folder_.path(), plate, why)) << "a longer file is accepted: " << why;
}

TEST(LitByLampTest, CubeAndMapLookups) {
  BakedPlate plate;
  BakedPlate::Lamp cube;
  cube.lampKind = 0;
  cube.side = 64;
  // A cube lamp two metres above the origin, with 64-pixel faces.
  cube.pointOrWay[1] = cube.centre[1] = 2;
  plate.plateLamps.push_back(cube);
  plate.shadowDistances.assign(6 * 64 * 64, -1.0f);
  const std::array<float, 4> below{0, 0, 0, 0}, up{0, 1, 0, 0};
  EXPECT_EQ(plate.litByLamp(0, below, up), 1.0f) << "nothing recorded: lit";
  plate.shadowDistances.assign(6 * 64 * 64, 0.5f);
  // The origin is 2 m from the lamp, beyond the 0.5 m it met, so it is shadowed.
  EXPECT_EQ(plate.litByLamp(0, below, up), 0.0f) << "met half a metre from the lamp, two metres above";
  // A point at 1.6 is 0.4 m from the lamp, nearer than 0.5, so it is lit.
  EXPECT_EQ(plate.litByLamp(0, {0, 1.6f, 0, 0}, up), 1.0f) << "nearer the lamp than what it meets";
  // A lamp index outside the list gives 0.
  EXPECT_EQ(plate.litByLamp(-1, below, up), 0.0f);
  EXPECT_EQ(plate.litByLamp(1, below, up), 0.0f);
  // Fewer distances than a whole cube count as lit.
  plate.shadowDistances.resize(10);
  EXPECT_EQ(plate.litByLamp(0, below, up), 1.0f) << "no whole picture: lit";

  BakedPlate farPlate;
  BakedPlate::Lamp far;
  // A far lamp pointing straight up, with a 4×4 map (16 distances) of half width 1, centred at y =
  // 3.
  far.lampKind = 1;
  far.side = 4;
  far.halfWidth = 1;
  far.pointOrWay[1] = 1;
  far.centre[1] = 3;
  farPlate.plateLamps.push_back(far);
  farPlate.shadowDistances.assign(16, 1.0f);
  EXPECT_EQ(farPlate.litByLamp(0, below, up), 0.0f) << "the up axis is z when the way is straight up";
  // x = 5 lies beyond the half width of 1, off the map, so it counts as lit.
  EXPECT_EQ(farPlate.litByLamp(0, {5, 0, 0, 0}, up), 1.0f) << "off the map";
}

TEST(PlateFolderTest, OnlyPlainPlateFoldersBelowTheRootGo) {
  TempFolder root;
  const std::string plate = root.file("plates/test/box");
  fs::create_directories(plate);
  std::ofstream(plate + "/plate.txt") << "x";
  std::ofstream(plate + "/depth.f32") << "x";
  // A folder holding only plate.txt and a layer file may be removed.
  EXPECT_TRUE(plateFolderRemovable(plate));
  // Empty, the filesystem root and /tmp are refused.
  for (const char* refused : {"", "/", "/tmp"}) EXPECT_FALSE(plateFolderRemovable(refused)) << refused;
  std::ofstream(plate + "/notes.txt") << "x";
  EXPECT_FALSE(plateFolderRemovable(plate));
  // While notes.txt is there, placing fails and nothing is removed.
  EXPECT_FALSE(placePlateFolder(plate, false));
  EXPECT_TRUE(fs::exists(plate + "/notes.txt")) << "a folder holding anything else is never removed";
  fs::remove(plate + "/notes.txt");
  // The new plate is built in a ".making" folder beside the old one.
  fs::create_directories(plate + ".making");
  std::ofstream(plate + ".making/kind.f16") << "xx";
  // Passing true puts the .making folder in the plate's place, replacing the old plate.
  EXPECT_TRUE(placePlateFolder(plate, true));
  EXPECT_TRUE(fs::exists(plate + "/kind.f16"));
  EXPECT_FALSE(fs::exists(plate + "/plate.txt")) << "the old plate went";
  // Passing false removes the plate and returns false.
  EXPECT_FALSE(placePlateFolder(plate, false));
  EXPECT_FALSE(fs::exists(plate)) << "a failed export leaves no plate";
}

}  // namespace
}  // namespace lum::testing
