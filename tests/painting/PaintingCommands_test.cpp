// The keys a painting answers and the figures it reports: the l key only where a lamp group is a room light,
// the x key's round of maps, and the statistics' lines with their whole decimal megabytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "painting/PaintingCommands.h"
#include "painting/PaintingFigures.h"
#include "painting/PaintingRows.h"

namespace lum::testing {
namespace {

// The switchable mark is set even when the group lies past groupCount, so a row can hold a room
// light that does not count.
FramingRow roomLightAt(int group, int groupCount) {
  FramingRow row;
  row.groupCount = groupCount;
  row.groups[static_cast<std::size_t>(group)].switchable = 1;
  return row;
}

// lightsCommand handles the key only when a switchable group lies within groupCount; otherwise it
// leaves lights alone and returns no message.
TEST(PaintingCommands, TheLKeySwitchesOnlyWhereALampGroupIsARoomLight) {
  const FramingRow within = roomLightAt(2, 3);
  const FramingRow beyond = roomLightAt(3, 3);
  const FramingRow noGroups = roomLightAt(0, 0);
  struct Case {
    const char* what;
    const FramingRow* row;
    bool handled;
  };
  const Case cases[] = {
      {"no framing row", nullptr, false},
      {"a plain row", framingRowByName("delftroom"), false},
      {"a room light among its groups", &within, true},
      {"a room light past its groups", &beyond, false},
      {"a row of no groups", &noGroups, false},
  };
  for (const Case& c : cases) {
    bool lights = true;
    // lights starts on, so a handled first call turns it off and the second call turns it back on,
    // with value 1.
    const CommandResult off = lightsCommand(c.row, lights);
    EXPECT_EQ(off.handled, c.handled) << c.what;
    EXPECT_EQ(lights, !c.handled) << c.what;
    if (!c.handled) {
      EXPECT_TRUE(off.message.empty()) << c.what;
      continue;
    }
    EXPECT_EQ(off.message, "the room's lights off (l: on)");
    EXPECT_FALSE(off.on);
    const CommandResult on = lightsCommand(c.row, lights);
    EXPECT_TRUE(lights);
    EXPECT_TRUE(on.on);
    EXPECT_EQ(on.value, 1);
    EXPECT_EQ(on.message, "the room's lights on (l: off)");
  }
}

// For every case the new mode is (from + 1) mod 3, so the modes 3 and 4, which lie outside the
// round, join it at 1 and 2.
TEST(PaintingCommands, TheXKeyGoesRoundTheGrainMapTheImportanceMapAndNone) {
  struct Case {
    std::int32_t from, to;
    const char* starts;
  };
  const Case cases[] = {
      {0, 1, "the grain map: grain left"},
      {1, 2, "the importance map, as an order"},
      {2, 0, "the maps hidden"},
      {3, 1, "the grain map"},       // LUM_PAINTING_GRAIN_MAP=3 starts beyond the round
      {4, 2, "the importance map"},
  };
  for (const Case& c : cases) {
    std::int32_t mode = c.from;
    const CommandResult result = mapCommand(mode);
    EXPECT_EQ(mode, c.to) << c.from;
    EXPECT_TRUE(result.handled);
    EXPECT_EQ(result.value, c.to);
    // on is true for any mode but 0; rfind with a start of 0 checks that the message begins with
    // the expected text.
    EXPECT_EQ(result.on, c.to != 0);
    EXPECT_EQ(result.message.rfind(c.starts, 0), 0u) << result.message;
  }
}

// Returns the first line with the given name, or nullptr when there is none.
const StatLine* lineNamed(const std::vector<StatLine>& lines, const std::string& name) {
  const auto it = std::find_if(lines.begin(), lines.end(), [&](const StatLine& l) { return l.name == name; });
  return it != lines.end() ? &*it : nullptr;
}

// Megabytes kept are bytes divided by 1,000,000 and rounded down: 999,999 gives 0, 2,500,000 gives
// 2, and 2^20 = 1,048,576 gives 1.
TEST(PaintingFigures, MegabytesKeptAreWholeDecimalMegabytes) {
  struct Case {
    std::uint64_t bytes, megabytes;
  };
  for (const Case& c : {Case{0, 0}, Case{999'999, 0}, Case{1'000'000, 1}, Case{2'500'000, 2}, Case{1ull << 20, 1}}) {
    PaintingFigures figures;
    figures.bytesKept = c.bytes;
    std::vector<StatLine> lines;
    addPaintingStatistics(lines, figures);
    const StatLine* kept = lineNamed(lines, "megabytes kept this run");
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->isCount);
    EXPECT_EQ(kept->count, c.megabytes) << c.bytes;
  }
}

// Setting hasBakes adds exactly two lines, among them the traced width and height; "groups of
// lamps" stays first and "weight of the second group" last.
TEST(PaintingFigures, TheTracedSizeTheCameraAndGroupsTracedTogetherAreReportedOnlyWhereThereAreSome) {
  PaintingFigures figures;
  figures.tracedWidth = 480, figures.tracedHeight = 300;
  figures.firstWeight = 1.25f;
  figures.pictureBytes = 3u << 20;
  std::vector<StatLine> without;
  addPaintingStatistics(without, figures);
  EXPECT_EQ(lineNamed(without, "traced width"), nullptr);
  figures.hasBakes = true;
  std::vector<StatLine> with;
  addPaintingStatistics(with, figures);
  ASSERT_EQ(with.size(), without.size() + 2);
  ASSERT_NE(lineNamed(with, "traced width"), nullptr);
  EXPECT_EQ(lineNamed(with, "traced width")->count, 480u);
  EXPECT_EQ(lineNamed(with, "traced height")->count, 300u);
  EXPECT_FLOAT_EQ(static_cast<float>(lineNamed(with, "weight of the first group")->real), 1.25f);
  // Unlike megabytes kept, the pictures' bytes are divided by 2^20: 3 << 20 bytes reports 3.0.
  EXPECT_DOUBLE_EQ(lineNamed(with, "megabytes the groups' pictures hold")->real, 3.0) << "binary megabytes";
  EXPECT_EQ(with.front().name, "groups of lamps");
  EXPECT_EQ(with.back().name, "weight of the second group");
  EXPECT_EQ(lineNamed(with, "camera shown"), nullptr) << "a painting without cameras";
  // Setting cameraShown adds a single line at index 1, right after "groups of lamps", and it
  // reports the camera counted from 1, so 0 shows as 1.
  figures.cameraShown = 0;
  std::vector<StatLine> cameras;
  addPaintingStatistics(cameras, figures);
  ASSERT_EQ(cameras.size(), with.size() + 1);
  EXPECT_EQ(cameras[1].name, "camera shown") << "right after the groups";
  EXPECT_EQ(cameras[1].count, 1u) << "counted from 1";
  EXPECT_EQ(lineNamed(with, "passes of groups traced together"), nullptr) << "its groups are traced in turn";
  // Traced together, two lines are added at indices 3 and 4, for the passes and for the pictures
  // they held.
  figures.groupsTogether = true;
  figures.groupPasses = 5, figures.picturesInGroupPasses = 35;
  std::vector<StatLine> together;
  addPaintingStatistics(together, figures);
  ASSERT_EQ(together.size(), cameras.size() + 2);
  EXPECT_EQ(together[3].name, "passes of groups traced together") << "right after the paths traced";
  EXPECT_EQ(together[3].count, 5u);
  EXPECT_EQ(together[4].count, 35u);
}

// Only rows given figures report lines; the first row's lines come before the second's, and the
// second row's names carry "second row's".
TEST(PaintingFigures, ALiveRowReportsItsValuesAndPartsOnlyWhereItHasThem) {
  PaintingFigures figures;
  figures.pathsTraced = 7'680'000;
  std::vector<StatLine> none;
  addPaintingStatistics(none, figures);
  ASSERT_NE(lineNamed(none, "paths traced"), nullptr);
  EXPECT_EQ(lineNamed(none, "paths traced")->count, 7'680'000u);
  EXPECT_EQ(lineNamed(none, "its live values"), nullptr) << "no row to report";
  LiveRowFigures& second = figures.rows[1];
  // The second row, without gatherings, adds five lines; a value below rest (-0.5) reports its
  // furthest-from-rest figure as 0.
  second = {true, false, 13, true, 0, 640, -0.5, 0};
  std::vector<StatLine> ungathered;
  addPaintingStatistics(ungathered, figures);
  ASSERT_EQ(ungathered.size(), none.size() + 5) << "a row drawn without gatherings has no gathering's rays";
  EXPECT_EQ(ungathered[none.size()].name, "its second row's live values");
  EXPECT_EQ(ungathered[none.size()].count, 13u);
  EXPECT_EQ(lineNamed(ungathered, "the part the second row's draw reaches, pixels")->count, 640u);
  EXPECT_DOUBLE_EQ(lineNamed(ungathered, "its second row's live values, the furthest from rest")->real, 0.0)
      << "values below rest report 0";
  // The first row has gatherings and adds six lines, among them the gathered part's pixels and its
  // fewest rays a pixel.
  figures.rows[0] = {true, true, 4, false, 300, 900, 0.75, 3};
  std::vector<StatLine> both;
  addPaintingStatistics(both, figures);
  ASSERT_EQ(both.size(), ungathered.size() + 6);
  EXPECT_EQ(both[none.size()].name, "its live values") << "the first row before the second";
  EXPECT_EQ(lineNamed(both, "its live things can be drawn")->count, 0u);
  EXPECT_EQ(lineNamed(both, "the part they are gathered away in, pixels")->count, 300u);
  EXPECT_EQ(lineNamed(both, "rays a pixel, its live things' gathering with fewest")->count, 3u);
  EXPECT_EQ(both.back().name, "its second row's live values, the furthest from rest");
}

}  // namespace
}  // namespace lum::testing
