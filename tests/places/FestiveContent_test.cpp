// The festive paintings' stand-in content as the build wrote it: every model their descriptions name reads back
// through the model reader, every sky through the Radiance reader, every framing text is accepted for its
// painting, and every live-thing row is one the engine takes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "painting/Framing.h"
#include "painting/PaintingModelFile.h"
#include "painting/PaintingRows.h"
#include "places/vol8/AdventEffect.h"
#include "places/vol8/BayWindowEffects.h"
#include "places/vol8/CabinEffect.h"
#include "places/vol8/KitchenEffect.h"
#include "places/vol8/SnowGlobeEffect.h"
#include "places/vol8/ToyShopEffect.h"
#include "places/vol8/VillageEffect.h"
#include "places/vol8/WindowSeatEffect.h"
#include "places/vol8/WorkshopEffect.h"
#include "testing/TempFolder.h"
#include "win/RadianceReader.h"

namespace lum {
namespace {

// A file that cannot be opened yields an empty vector.
std::vector<std::uint8_t> bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The test reads from the build's Resources folder, so it checks what the build wrote rather than
// any sources.
TEST(FestiveContent, ModelsSkiesFramingsAndRowsAreAllAccepted) {
  const std::string resources = testing::buildFolder() + "/Resources";
  const PaintingDescription descriptions[] = {adventDescription(),   bayTreeDescription(),    bayArizonaDescription(),
                                              cabinDescription(),    snowGlobeDescription(),  toyShopDescription(),
                                              villageDescription(),  workshopDescription(),   kitchenDescription(),
                                              windowSeatDescription()};
  int models = 0;
  for (const PaintingDescription& d : descriptions) {
    SCOPED_TRACE(d.name);
    for (std::uint64_t m = 0; m < d.assets.count; ++m) {
      // Each asset's model is read from `models/<asset name>/model.lumm`.
      const std::vector<std::uint8_t> bytes = bytesOf(resources + "/models/" + d.assets.entries[m].name + "/model.lumm");
      PaintingModel model;
      std::string why;
      EXPECT_TRUE(readPaintingModel(bytes, model, why)) << d.assets.entries[m].name << ": " << why;
      ++models;
    }
    // Paintings without a sky skip the Radiance check. For the others, a width above zero counts
    // as a successful read.
    if (d.assets.sky != nullptr) {
      std::string reason;
      EXPECT_GT(readRadianceFile(resources + "/skies/" + d.assets.sky, reason).width, 0u) << reason;
    }
    // Each painting's framing text is named after the painting and is checked against that same
    // name.
    std::ifstream in(resources + "/" + d.name + ".framing");
    std::stringstream text;
    text << in.rdbuf();
    Framing framing;
    std::string error;
    EXPECT_TRUE(framingText(text.str(), d.name, framing, error)) << error;
    // Only the kitchen is expected to have two live-thing rows; every other painting has one.
    const std::uint64_t rows = std::string(d.name) == "kitchen" ? 2 : 1;
    ASSERT_EQ(d.liveThingRowCount, rows);
    for (int k = 0; k < static_cast<int>(rows); ++k) {
      // A null from `paintingRow` means the row for that painting and index was not accepted.
      EXPECT_NE(paintingRow(d.name, k, d.liveThingRows, d.liveThingRowCount), nullptr) << "row " << k;
    }
  }
  // The model total must match exactly, so any description that gains or loses an asset fails
  // here.
  EXPECT_EQ(models, 2 + 6 + 13 + 9);
}

}  // namespace
}  // namespace lum
