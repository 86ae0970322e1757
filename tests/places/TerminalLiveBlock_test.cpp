// Terminal B's boards fitted to their pictures' aspects, and the live frame's size for a share of the sides.
#include <gtest/gtest.h>

#include <limits>

#include "places/vol5/TerminalLiveBlock.h"

namespace lum::testing {
namespace {

TEST(TerminalLiveBlockTest, ABoardFitsItsPicturesAspectWithinItsBounds) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double aspect;
    float halfWidth, halfHeight;
  } cases[] = {
      {4.0, 3.25f, 0.8125f},   // a panorama, held at 6.5 wide
      {6.0, 3.25f, 0.65f},     // wider than 5:1 is shown as 5:1
      {1.0, 3.2f, 3.2f},
      {0.5, 1.6f, 3.2f},       // a portrait
      {0.1, 0.64f, 3.2f},      // narrower than 1:5 is shown as 1:5
      {0.0, 0.0f, 0.0f},       // no picture's aspect: no board
      {-2.0, 0.0f, 0.0f},
      {kNaN, 0.0f, 0.0f},
      {std::numeric_limits<double>::infinity(), 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    const std::array<float, 2> board = terminalBoard(c.aspect);
    EXPECT_NEAR(board[0], c.halfWidth, 1e-5) << c.aspect;
    EXPECT_NEAR(board[1], c.halfHeight, 1e-5) << c.aspect;
  }
}

TEST(TerminalLiveBlockTest, TheLiveFrameIsASharePerSideRoundedToEvenAndNeverEmpty) {
  const struct {
    std::uint32_t width, height;
    double share;
    PixelSize size;
  } cases[] = {
      {1920, 1080, 0.5, {960, 540}},
      {1920, 1080, 1.0, {1920, 1080}},
      {5, 3, 0.5, {2, 2}},          // 2.5 and 1.5 round to even
      {7, 3, 0.5, {4, 2}},          // 3.5 to 4
      {400, 300, 0.0, {1, 1}},      // never empty
      {400, 300, 3.0, {400, 300}},  // the share is held within 0..1
      {400, 300, -1.0, {1, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scaledSize(c.width, c.height, c.share), c.size) << c.width << "x" << c.height << " at " << c.share;
  }
}

}  // namespace
}  // namespace lum::testing
