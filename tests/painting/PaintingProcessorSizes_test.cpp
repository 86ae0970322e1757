// The sizes the paintings' live rows are drawn at on a device that draws with the processor, against their own: the
// divisor of the traced picture each way, the same elsewhere for every painting but Ze Zero, whose ships are drawn
// at half the size each way there. Kept apart from the places' table, whose headers name another screen box.
#include <gtest/gtest.h>

#include <cstdint>

#include "painting/MadeAhead.h"
#include "painting/PaintingCloth.h"
#include "painting/PaintingRows.h"

namespace lum {
namespace {

std::int32_t liveDivisorOf(const char* painting, bool processor) {
  PaintingDescription description;
  paintingDescription(description, painting);
  const bool variant = drawsRowVariants(description, false, processor);
  return liveDivisor(painting, description.liveThingRows, description.liveThingRowCount, variant).divisor;
}

TEST(PaintingProcessorSizes, OnlyZeZeroDrawsItsLiveRowsSmallerOnTheProcessor) {
  struct Row {
    const char* painting;
    std::int32_t own, processor;
  };
  const Row rows[] = {
      {"laboca", 1, 2}, {"dutchlace", 1, 1}, {"spanishlace", 2, 2}, {"parasol", 2, 2}, {"delftroom", 1, 1},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(liveDivisorOf(row.painting, false), row.own) << row.painting;
    EXPECT_EQ(liveDivisorOf(row.painting, true), row.processor) << row.painting;
  }
}

// The lacemaker's curtain, the one painting's cloth: in half its steps on the processor, its cover at half the sides.
TEST(PaintingProcessorSizes, TheCurtainTakesHalfItsStepsAndItsCoverHalfItsSidesOnTheProcessor) {
  PaintingDescription description;
  paintingDescription(description, "dutchlace");
  const LiveThingRow* row = paintingRow("dutchlace", 0, description.liveThingRows, description.liveThingRowCount);
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->cloth, nullptr);
  struct Row {
    bool processor;
    std::int32_t steps;
    std::uint32_t coverSide;
  };
  for (const Row& c : {Row{false, 32, 512}, Row{true, 16, 256}}) {
    const ClothShape shape = clothShape(*row->cloth, c.processor);
    EXPECT_EQ(shape.steps, c.steps) << c.processor;
    EXPECT_EQ(shape.coverWidth, c.coverSide) << c.processor;
    EXPECT_EQ(shape.coverHeight, c.coverSide) << c.processor;
  }
}

}  // namespace
}  // namespace lum
