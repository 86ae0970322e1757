// A painting's model file read whole from memory: every refusal with its sentence, in the order the checks
// run, the text fields at their full widths, and the fixtures the model tests stand on (the model files, maps
// and sky they write read back as written).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "painting/PaintingModelFile.h"
#include "testing/ModelFixtures.h"
#include "testing/TempFolder.h"
#include "win/RadianceReader.h"

namespace lum::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes a 32-bit word low byte first, as the file's header counts are laid out.
void setWord(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes[offset + k] = static_cast<std::uint8_t>(value >> (8 * k));
}

// A box of two materials: 24 vertices, 12 triangles, 44 + 2·272 + 24·48 + 12·16 bytes.
Bytes boxFile() { return modelFileBytes(boxModel({1.0f, 2.0f, 1.0f}, 2)); }
// 44 + 544 + 1152 + 192 = 1932 bytes: a 44-byte header, 272 per material, 48 per vertex, 16 per
// triangle.
constexpr std::size_t kBoxBytes = 44 + 2 * 272 + 24 * 48 + 12 * 16;
// Corners start at 1740, three 4-byte vertex numbers per triangle; the triangles' material words
// follow at 1740 + 144 = 1884.
constexpr std::size_t kCornersAt = 44 + 2 * 272 + 24 * 48;
constexpr std::size_t kMaterialsAt = kCornersAt + 12 * 12;

TEST(PaintingModelFile, RefusalsNameWhatIsWrongInTheOrderTheyAreChecked) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> change;
    std::string why;
  };
  // Offset 4 holds the version, 8 the vertex count and 16 the material count; each case makes one
  // check fail first.
  const Case cases[] = {
      {"43 bytes", [](Bytes& b) { b.resize(43); }, "not a model file"},
      {"another magic", [](Bytes& b) { b[3] = 'X'; }, "not a model file"},
      {"version 0", [](Bytes& b) { setWord(b, 4, 0); }, "a model file of version 0, not 1"},
      {"version 2 and cut short", [](Bytes& b) { setWord(b, 4, 2), b.resize(50); },
       "a model file of version 2, not 1"},
      {"a header alone with nothing in it",
       [](Bytes& b) { b.resize(44), setWord(b, 8, 0), setWord(b, 12, 0), setWord(b, 16, 0); },
       "a model file not whole (44 bytes, 44 wanted)"},
      {"97 materials, the length agreeing",
       [](Bytes& b) { setWord(b, 16, 97), b.resize(kBoxBytes + 95 * 272); },
       "a model file not whole (" + std::to_string(kBoxBytes + 95 * 272) + " bytes, " +
           std::to_string(kBoxBytes + 95 * 272) + " wanted)"},
      {"a byte more", [](Bytes& b) { b.push_back(0); },
       "a model file not whole (" + std::to_string(kBoxBytes + 1) + " bytes, " + std::to_string(kBoxBytes) +
           " wanted)"},
      {"a byte less", [](Bytes& b) { b.pop_back(); },
       "a model file not whole (" + std::to_string(kBoxBytes - 1) + " bytes, " + std::to_string(kBoxBytes) +
           " wanted)"},
      {"counts whose length overflows 32 bits", [](Bytes& b) { setWord(b, 8, 0xFFFFFFFFu); },
       "a model file not whole (" + std::to_string(kBoxBytes) + " bytes, " +
           std::to_string(44 + 2 * 272 + 48ull * 0xFFFFFFFFull + 12 * 16) + " wanted)"},
      {"a corner equal to the vertex count, a material out of range too",
       [](Bytes& b) { setWord(b, kCornersAt + 4 * 20, 24), setWord(b, kMaterialsAt, 7); },
       "a triangle names a vertex the file has not"},
      {"a material equal to the material count", [](Bytes& b) { setWord(b, kMaterialsAt + 4 * 11, 2); },
       "a triangle names a material the file has not"},
  };
  for (const Case& c : cases) {
    Bytes bytes = boxFile();
    ASSERT_EQ(bytes.size(), kBoxBytes);
    c.change(bytes);
    PaintingModel model;
    // Seeded so the test shows every refusal overwrites why instead of appending to it.
    std::string why = "left from before";
    EXPECT_FALSE(readPaintingModel(bytes, model, why)) << c.what;
    EXPECT_EQ(why, c.why) << c.what;
  }
}

TEST(PaintingModelFile, AWholeFileReadsBackAsWritten) {
  PaintingModel written = boxModel({1.0f, 2.0f, 3.0f}, 3);
  // A 48-character name and 64-character map fill their fields completely, with no room for a
  // terminator.
  written.materials[0].name = std::string(48, 'n');
  written.materials[0].firstMap = std::string(64, 'f');
  written.materials[1].secondMap = "bark.png";
  written.materials[2].thirdMap = "";
  written.materials[2].flags = 0xFFFFFFFFu;
  Bytes bytes = modelFileBytes(written);
  // The reserved bytes of a material record are ignored.
  std::memset(bytes.data() + 44 + 268, 0xAB, 4);
  PaintingModel model;
  std::string why;
  ASSERT_TRUE(readPaintingModel(bytes, model, why)) << why;
  EXPECT_EQ(model.boundsMin, written.boundsMin);
  EXPECT_EQ(model.boundsMax, written.boundsMax);
  ASSERT_EQ(model.materials.size(), 3u);
  EXPECT_EQ(model.materials[0].name.size(), 48u);
  EXPECT_EQ(model.materials[0].firstMap, std::string(64, 'f'));
  EXPECT_EQ(model.materials[0].secondMap, "");
  EXPECT_EQ(model.materials[1].name, "m1");
  EXPECT_EQ(model.materials[1].secondMap, "bark.png");
  EXPECT_EQ(model.materials[1].factors, written.materials[1].factors);
  EXPECT_EQ(model.materials[2].flags, 0xFFFFFFFFu);
  EXPECT_EQ(model.vertices, written.vertices);
  EXPECT_EQ(model.corners, written.corners);
  EXPECT_EQ(model.triangleMaterials, written.triangleMaterials);

  // 96 materials and no triangles at all are a whole file.
  PaintingModel crowded = boxModel({1, 1, 1}, 96);
  crowded.corners.clear();
  crowded.triangleMaterials.clear();
  ASSERT_TRUE(readPaintingModel(modelFileBytes(crowded), model, why)) << why;
  EXPECT_EQ(model.materials.size(), 96u);
  EXPECT_TRUE(model.corners.empty());
  EXPECT_TRUE(model.triangleMaterials.empty());
  EXPECT_EQ(model.vertices.size(), 24u * 12);
}

TEST(PaintingModelFile, FixturesLieWhereTheResourcesKeepThem) {
  TempFolder resources;
  // The fixture writes the model where resources keep it, under models/church/model.lumm, read
  // back here.
  ASSERT_TRUE(writeModelFixture(resources.path(), "church", boxModel({2, 3, 1}, 1)));
  const std::string file = readFile(resources.file("models/church/model.lumm"));
  PaintingModel model;
  std::string why;
  ASSERT_TRUE(readPaintingModel({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()}, model, why))
      << why;
  EXPECT_EQ(model.boundsMax[1], 3.0f);

  ASSERT_TRUE(writeMapFixture(resources.file("models/church/stone.png"), 16, {0.4f, 0.3f, 0.2f}));
  // More than 8 bytes shows the map file was written with content, not just created.
  EXPECT_GT(readFile(resources.file("models/church/stone.png")).size(), 8u);

  ASSERT_TRUE(std::filesystem::create_directories(resources.file("skies")));
  ASSERT_TRUE(writeSkyFixture(resources.file("skies/dusk.hdr"), 8, 4));
  std::string reason;
  // The sky fixture must read back as a Radiance file of the 8 by 4 size it was written at.
  const DecodedImage sky = readRadianceFile(resources.file("skies/dusk.hdr"), reason);
  EXPECT_EQ(sky.width, 8u) << reason;
  EXPECT_EQ(sky.height, 4u);
}

}  // namespace
}  // namespace lum::testing
