// The station hall's frame record: the eye and the picture's shape in place, the page fading in over a beat and
// a half after it turns, the clock's hands, figure one's stroke, and the board's cells packed a byte each with
// their turns rounded to 255ths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "places/vol5/DepartureFrameRecord.h"
#include "places/vol5/DepartureTally.h"

namespace lum {
namespace {

float floatAt(const DepartureFrameRecord& record, std::size_t offset) {
  float value;
  std::memcpy(&value, record.data() + offset, sizeof value);
  return value;
}

TEST(DepartureFrameRecordTest, TheRecordHoldsTheEyeThePageTheClockAndTheBoard) {
  DepartureTally tally;
  tally.beats = 17.5;
  tally.bandLevels = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
  tally.meanLevel = 0.35f;
  DepartureBoardCells cells;
  cells.shown[0] = 12;
  cells.from[335] = 39;
  cells.phases[1] = 0.5f;
  cells.phases[2] = 0.0f;
  cells.phases[3] = 7.0f;
  DepartureFrameRecord record;
  const std::array<float, 8> eye{0, 1.7f, 3, 0, 0, 5, 60, 0.6f};
  fillFrameRecord(record, tally, cells, eye, 16.0f / 9, 640, 360, 36600 + 43200, {1, 8, 30});
  EXPECT_EQ(floatAt(record, 4), 1.7f);
  EXPECT_EQ(floatAt(record, 28), 0.6f);
  EXPECT_EQ(floatAt(record, 36), 640.0f);
  EXPECT_EQ(floatAt(record, 56), 0.3f);
  EXPECT_EQ(floatAt(record, 72), 0.35f);
  EXPECT_EQ(floatAt(record, 76), 0.0f) << "no page has turned yet";
  EXPECT_FLOAT_EQ(floatAt(record, 80), 36600.0f / 43200) << "22:10 shows as 10:10 on the hour hand";
  EXPECT_FLOAT_EQ(floatAt(record, 84), 600.0f / 3600);
  EXPECT_FLOAT_EQ(floatAt(record, 108), 0.4f * std::cos(1.5f * 3.14159265f / 2));
  EXPECT_EQ(floatAt(record, 132), 8.0f);
  EXPECT_EQ(floatAt(record, 140), 0.5f);
  EXPECT_EQ(record[144], 12);
  EXPECT_EQ(record[480 + 335], 39);
  EXPECT_EQ(record[816], 255);
  EXPECT_EQ(record[817], 128);
  EXPECT_EQ(record[818], 0);
  EXPECT_EQ(record[819], 255) << "a phase past 1 counts as 1";

  struct Fade {
    bool page;
    double beats;
    float fade;
  };
  // Page true fades in from its turn; page false fades out; beats that are not finite stand at the turn.
  for (const Fade& fade : {Fade{true, 16, 0}, Fade{true, 16.75, 0.5f}, Fade{true, 18, 1}, Fade{false, 16.75, 0.5f},
                           Fade{false, 20, 0}, Fade{false, 15, 1}, Fade{true, std::nan(""), 0}}) {
    tally.pageTurned = true;
    tally.pageTurnBeat = 16;
    tally.page = fade.page;
    tally.beats = fade.beats;
    fillFrameRecord(record, tally, cells, eye, 1, 1, 1, 0, {0, 0, 0});
    EXPECT_NEAR(floatAt(record, 76), fade.fade, 1e-6f) << fade.beats;
  }
}

}  // namespace
}  // namespace lum
