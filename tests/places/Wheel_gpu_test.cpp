// The Potter's Wheel on the software graphics at 320×240: the studio as it is traced from the first frame, then
// the studio with the lump on the wheel; music throws the pot up into the wall behind it, and the light probe
// stays 64 by 64. On the processor the smoothing of the small traced picture keeps its edges soft, the wall meets
// the floor in a straight line without dots, the wheel's outlines on the screen follow the screen's own pixels, and
// the turning head keeps the lump's shadow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "places/TracedJourneyTest.h"
#include "places/vol4/WheelEffect.h"
#include "render/vulkan/VulkanDevice.h"
#include "testing/LinearPicture.h"

namespace lum {
namespace {

class WheelGpuTest : public testing::TracedJourneyTest<WheelEffect> {
 protected:
  // The mean difference of two pictures' red, green and blue over a box of pixels.
  static double boxDifference(const testing::LinearPicture& a, const testing::LinearPicture& b, int x0, int y0, int x1,
                              int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const std::size_t at = (std::size_t(y) * kScreen.width + std::size_t(x)) * 4;
        for (int c = 0; c < 3; ++c) sum += std::fabs(a[at + c] - b[at + c]);
      }
    }
    return sum / (3.0 * (x1 - x0) * (y1 - y0));
  }

  static double brightness(const testing::LinearPicture& screen, int x, int y) {
    const std::size_t at = (std::size_t(y) * kScreen.width + std::size_t(x)) * 4;
    return double(screen[at] + screen[at + 1] + screen[at + 2]) / 3;
  }

  // A traced picture's light at a pixel, much as the eye weighs it.
  static double lightness(const testing::LinearPicture& film, int width, int x, int y) {
    const std::size_t at = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    return std::sqrt(std::max(0.0, double(film[at] + film[at + 1] + film[at + 2]) / 3));
  }

  // Down column x of a traced picture 120 rows high, the pixels where the brightness first falls from the wall's to
  // the floor's below the shelves: how far the one that stands out most from both its neighbours along its row does,
  // as a share of the fall from the wall to the floor (0 where none does).
  static double dotAtTheWallsFoot(const testing::LinearPicture& film, int width, int x) {
    int fall = 55;
    while (fall < 90 && lightness(film, width, x, fall) - lightness(film, width, x, fall + 2) < 0.05) ++fall;
    const double wallToFloor = lightness(film, width, x, fall - 3) - lightness(film, width, x, fall + 4);
    double most = 0;
    for (int y = fall - 1; y <= fall + 2 && wallToFloor > 0.05; ++y) {
      const double here = lightness(film, width, x, y);
      const double left = here - lightness(film, width, x - 1, y), right = here - lightness(film, width, x + 1, y);
      if (left * right > 0) most = std::max(most, std::min(std::fabs(left), std::fabs(right)) / wallToFloor);
    }
    return most;
  }

  // Down column x, where the back wall's foot lies on the screen: the row where the brightness falls most between
  // rows 135 and 175, moved by how much of the rows about it is still as pale as the wall above. `dash` grows to the
  // most that a pixel there is paler than that wall or darker than the floor below.
  static double wallFootRow(const testing::LinearPicture& screen, int x, double& dash) {
    constexpr int kReach = 4;  // rows each side of the fall that the line's softening may span
    int fall = 0;
    double steepest = -1;
    for (int y = 135; y < 175; ++y) {
      const double drop = brightness(screen, x, y) - brightness(screen, x, y + 1);
      if (drop > steepest) std::tie(steepest, fall) = std::pair{drop, y};
    }
    const double wall = (brightness(screen, x, fall - kReach - 2) + brightness(screen, x, fall - kReach - 1)) / 2;
    const double floor = (brightness(screen, x, fall + kReach + 2) + brightness(screen, x, fall + kReach + 3)) / 2;
    EXPECT_GT(wall - floor, 0.05) << "the wall is paler than the floor";
    double row = fall - kReach;
    for (int y = fall - kReach; y <= fall + kReach + 1; ++y) {
      const double share = (wall - brightness(screen, x, y)) / (wall - floor);
      row += 1 - std::clamp(share, 0.0, 1.0);
      dash = std::max({dash, -share * (wall - floor), (share - 1) * (wall - floor)});
    }
    return row;
  }

  // The slope of the straight line nearest `rows` (one a column), and how far they lie from it as a root mean square.
  static std::pair<double, double> nearestLine(const std::vector<double>& rows) {
    const double n = double(rows.size()), middle = (n - 1) / 2;
    double mean = 0, slope = 0, spread = 0;
    for (double row : rows) mean += row / n;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      slope += (double(i) - middle) * (rows[i] - mean);
      spread += (double(i) - middle) * (double(i) - middle);
    }
    slope /= spread;
    double off = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      off += std::pow(rows[i] - (mean + slope * (double(i) - middle)), 2) / n;
    }
    return {slope, std::sqrt(off)};
  }
};

TEST_F(WheelGpuTest, BuiltFromTheFirstFrameThenMusicThrowsThePotUpAgainstTheWall) {
  EXPECT_GT(testing::lumaSpread(frames(1, 0.0f)), 0.05) << "the picture being built, coarse: never a dark window";
  const testing::LinearPicture silent = frames(10, 0.0f, kScreen, 0.1);
  EXPECT_GT(testing::lumaSpread(silent), 0.2);
  for (float value : silent) ASSERT_TRUE(std::isfinite(value));
  const float lump = place_->clay().record(false)[0];
  const testing::LinearPicture music = frames(15, 0.6f, kScreen, 0.1);
  EXPECT_GT(place_->clay().record(false)[0], lump + 0.1f) << "the pot rises with the music";
  // Above the lump's rim, where the silent picture shows the wall, the grown pot now stands; the shelves' wall
  // far from it changes only by the trace's grain.
  const double overPot = boxDifference(silent, music, 72, 112, 84, 126);
  const double wall = boxDifference(silent, music, 280, 150, 300, 170);
  EXPECT_GT(overPot, 0.05);
  EXPECT_GT(overPot, 4 * wall);
  EXPECT_EQ(place_->probe().width, WheelEffect::kProbeSide);
  EXPECT_EQ(place_->probe().height, WheelEffect::kProbeSide);
}

// On the processor the studio is traced at a third of the screen each way and smoothed before it is stretched over
// the screen. Where an edge crosses a traced pixel, the smoothing keeps that pixel partway between the edge's two
// sides, as the trace softened it, rather than handing it whole to one side: cut back to the pixel grid, the edges
// of the wheel, the shelves and their pots would stand on the screen as steps three pixels high.
TEST_F(WheelGpuTest, OnTheProcessorTheSmoothingKeepsTheTracedEdgesSoft) {
  place_ = std::make_unique<WheelEffect>();
  context_.tier.processor = true;
  ASSERT_TRUE(place_->create(context_));
  frames(30, 0.0f, kScreen, 0.1);
  const RenderTarget* traced = place_->bake().shownPicture();
  ASSERT_NE(traced, nullptr);
  const std::uint32_t width = traced->description().width, height = traced->description().height;
  EXPECT_LT(width, kScreen.width / 2) << "traced at a third of the screen each way";
  const testing::LinearPicture picture = readHalves(*traced);
  ASSERT_EQ(picture.size(), std::size_t{width} * height * 4);
  // Brightness much as the eye weighs it, so that an edge in the shadows counts as one in the light.
  const auto brightness = [&](std::uint32_t x, std::uint32_t y) {
    const std::size_t at = (std::size_t{y} * width + x) * 4;
    return std::sqrt(std::max(0.0f, (picture[at] + picture[at + 1] + picture[at + 2]) / 3));
  };
  // Every run of three pixels, across or down, over which the brightness clearly changes: soft where its middle
  // pixel lies partway between its ends.
  int edges = 0, soft = 0;
  for (std::uint32_t y = 1; y + 1 < height; ++y) {
    for (std::uint32_t x = 1; x + 1 < width; ++x) {
      for (const auto& [dx, dy] : {std::pair{1u, 0u}, std::pair{0u, 1u}}) {
        const float first = brightness(x - dx, y - dy), middle = brightness(x, y), last = brightness(x + dx, y + dy);
        if (std::fabs(last - first) < 0.12f) continue;
        ++edges;
        const float share = (middle - first) / (last - first);
        soft += share > 0.2f && share < 0.8f ? 1 : 0;
      }
    }
  }
  EXPECT_GT(edges, 200) << "the studio's edges";
  EXPECT_GT(soft, edges / 7) << "edges through the traced pixels, not along their sides";
}

// On the processor the studio is traced at a third of the screen each way, but the wheel's outlines on the screen
// follow the screen's own pixels: down each column across the wheel's splash pan and head, the row where the
// brightness changes most moves by single rows from one column to the next, not in risers of two to four rows
// every few columns as the traced pixels' steps would, and most of the change across the outline falls in that
// one row rather than in a ramp three rows wide, in hardly any column less than half of it.
TEST_F(WheelGpuTest, OnTheProcessorTheWheelsOutlinesFollowTheScreensPixels) {
  place_ = std::make_unique<WheelEffect>();
  context_.tier.processor = true;
  ASSERT_TRUE(place_->create(context_));
  const testing::LinearPicture screen = frames(30, 0.0f, kScreen, 0.1);
  const auto brightness = [&](int x, int y) {
    const std::size_t at = (std::size_t(y) * kScreen.width + std::size_t(x)) * 4;
    return (screen[at] + screen[at + 1] + screen[at + 2]) / 3;
  };
  std::vector<int> edgeRows;
  // How much of the change across five rows about each column's outline happens in its one sharpest row, and the
  // columns where less than half of it does: there the outline ramps over a traced pixel's rows, as it does
  // wherever the search for it is skipped.
  double sharpness = 0;
  int ramps = 0;
  for (int x = 10; x < 150; ++x) {
    float sharpest = 0;
    int row = 0;
    for (int y = 142; y < 222; ++y) {
      const float change = std::fabs(brightness(x, y + 1) - brightness(x, y));
      if (change > sharpest) std::tie(sharpest, row) = std::pair{change, y};
    }
    edgeRows.push_back(row);
    const double share = sharpest / std::max(std::fabs(brightness(x, row + 3) - brightness(x, row - 2)), sharpest);
    sharpness += share;
    ramps += share < 0.5 ? 1 : 0;
  }
  sharpness /= double(edgeRows.size());
  int singles = 0, risers = 0;
  for (std::size_t i = 0; i + 1 < edgeRows.size(); ++i) {
    const int jump = std::abs(edgeRows[i + 1] - edgeRows[i]);
    singles += jump == 1 ? 1 : 0;
    risers += jump >= 2 && jump <= 4 ? 1 : 0;
  }
  EXPECT_GT(singles, 10) << "the outlines slope down the screen's rows";
  EXPECT_GT(singles, 3 * risers) << "single-row steps, not the traced pixels' risers";
  EXPECT_GT(sharpness, 0.75) << "each outline crosses one screen row, not a traced pixel's three";
  EXPECT_LT(ramps, int(edgeRows.size()) / 20) << "hardly a column where the outline ramps over three rows";
}

// On the processor the studio is traced at a third of the screen each way, and the traced pixels that the back wall's
// foot crosses hold both the wall and the floor. Smoothed, each short run of them once kept one mean of its own and
// the grain of its few rays: the line stepped every few columns, with pale and dark dashes along it. Column by
// column right of the wheel, where the brightness falls from the wall's to the floor's lies on one straight line,
// moves by less than a row from a column to the next, and no pixel at the line is paler than the wall above it or
// darker than the floor below it by more than a trace of grain.
TEST_F(WheelGpuTest, OnTheProcessorTheWallMeetsTheFloorInAStraightLine) {
  place_ = std::make_unique<WheelEffect>();
  context_.tier.processor = true;
  ASSERT_TRUE(place_->create(context_));
  const testing::LinearPicture screen = frames(30, 0.0f, kScreen, 0.1);
  std::vector<double> rows;
  double dash = 0, jump = 0;
  for (int x = 170; x < 315; ++x) {
    rows.push_back(wallFootRow(screen, x, dash));
    ASSERT_FALSE(HasFailure()) << "at column " << x;
    if (rows.size() > 1) jump = std::max(jump, std::fabs(rows.back() - rows[rows.size() - 2]));
  }
  const auto [slope, offLine] = nearestLine(rows);
  EXPECT_GT(slope, 0.02) << "the wall's foot falls to the right";
  EXPECT_LT(offLine, 0.6) << "rows off the straight line, as a root mean square";
  EXPECT_LT(jump, 1.0) << "the line's largest step from a column to the next, in rows";
  EXPECT_LT(dash, 0.08) << "a dash paler than the wall or darker than the floor";
}

// The traced studio of a 640 by 360 window (on the processor 214 by 120), along the wall's foot from one side to the
// other: where a floorboard's seam meets the wall, a traced pixel may hold the wall and two boards, one of them only
// as a sliver whose whole pixels lie three pixels aside. Drawn from its sides like the rest, no pixel at the line
// stands out from both its neighbours along its row as a dot, paler or darker than either by more than a quarter of
// the fall from the wall to the floor.
TEST_F(WheelGpuTest, OnTheProcessorNoDotStandsAlongTheWallsFoot) {
  place_ = std::make_unique<WheelEffect>();
  context_.tier.processor = true;
  ASSERT_TRUE(place_->create(context_));
  frames(30, 0.0f, PixelSize{640, 360}, 0.1);
  const RenderTarget* traced = place_->bake().shownPicture();
  ASSERT_NE(traced, nullptr);
  const int width = int(traced->description().width);
  ASSERT_EQ(traced->description().height, 120u) << "traced at a third of the window each way";
  const testing::LinearPicture film = readHalves(*traced);
  double worst = 0;
  int worstColumn = 0;
  // Left of the bucket, which stands before the wall's foot at the right.
  for (int x = 1; x < 185; ++x) {
    const double dot = dotAtTheWallsFoot(film, width, x);
    if (dot > worst) std::tie(worst, worstColumn) = std::pair{dot, x};
  }
  EXPECT_LT(worst, 0.25) << "a dot at column " << worstColumn << ", as a share of the fall from wall to floor";
}

// On the processor the screen pass shades the turning head only where the wheel can show, and the head must keep
// that shading: beside the lump the head lies in the lump's shadow, darker than toward its rim, on either side.
TEST_F(WheelGpuTest, OnTheProcessorTheHeadLiesInTheLumpsShadowBesideItsFoot) {
  place_ = std::make_unique<WheelEffect>();
  context_.tier.processor = true;
  ASSERT_TRUE(place_->create(context_));
  const testing::LinearPicture screen = frames(30, 0.0f, kScreen, 0.1);
  const auto mean = [&](int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const std::size_t at = (std::size_t(y) * kScreen.width + std::size_t(x)) * 4;
        sum += (screen[at] + screen[at + 1] + screen[at + 2]) / 3;
      }
    }
    return sum / ((x1 - x0) * (y1 - y0));
  };
  // Rows across the head's widest, left and right of the lump: just beside its foot, and toward the head's rim.
  const double leftFoot = mean(59, 159, 63, 163), leftRim = mean(47, 159, 53, 163);
  const double rightFoot = mean(93, 159, 97, 163), rightRim = mean(103, 159, 109, 163);
  EXPECT_GT(leftRim, 0.3) << "the head's lit clay";
  EXPECT_LT(leftFoot, 0.9 * leftRim) << "the lump's shadow left of its foot";
  EXPECT_LT(rightFoot, 0.9 * rightRim) << "the lump's shadow right of its foot";
}

// Drawn as the program draws it, the studio and its light probe are both read by the screen pass, so no draw
// is refused in its first frames nor after a new size's film is begun behind the picture set aside.
TEST_F(WheelGpuTest, DrawnAsTheProgramDrawsItNoDrawIsRefused) {
  const std::uint64_t refusedBefore = vulkan::drawsRefused(device());
  framesAsShown(12);
  framesAsShown(2, PixelSize{240, 240});
  EXPECT_EQ(vulkan::drawsRefused(device()) - refusedBefore, 0u);
}

}  // namespace
}  // namespace lum
