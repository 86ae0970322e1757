// The backhoe's block: the view's fit and pixel size, the toys' places and codes, and the sand columns where
// the fragment function reads them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "places/vol7/BackhoeBlock.h"
#include "places/vol7/BackhoeState.h"

namespace lum {
namespace {

using Block = std::array<float, BackhoeBlock::kFloats>;

// The block is groups of four floats, so at(block, 53, 2) reads block[214].
float at(const Block& block, std::size_t group, std::size_t i) { return block[group * 4 + i]; }

TEST(BackhoeBlock, FitsTheSandpitToThePicture) {
  struct Case {
    float aspect;
    std::uint32_t height;
    float shown;
    float fit;
    float pixel;
  };
  // A wide aspect is shown as given with fit 1. Aspect 1, NaN or a negative aspect is shown as 1
  // with fit 1/1.42. The pixel is 2 / (height × fit), and a height of 0 gives 2 × 1.42.
  const Case cases[] = {
      {1920.0f / 1080.0f, 1080, 1920.0f / 1080.0f, 1.0f, 2.0f / 1080.0f},
      {1.0f, 500, 1.0f, 1.0f / 1.42f, 2.0f / (500.0f / 1.42f)},
      {std::numeric_limits<float>::quiet_NaN(), 0, 1.0f, 1.0f / 1.42f, 2.0f * 1.42f},
      {-2.0f, 180, 1.0f, 1.0f / 1.42f, 2.0f / (180.0f / 1.42f)},
  };
  BackhoeState state;
  state.resetArm(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aspect);
    Block block{};
    BackhoeBlock::fill(state, c.aspect, c.height, block);
    EXPECT_FLOAT_EQ(at(block, 0, 0), c.shown);
    EXPECT_FLOAT_EQ(at(block, 0, 1), c.pixel);
    EXPECT_FLOAT_EQ(at(block, 0, 3), c.fit);
    // Without pictures: no fade, aspects 1, nothing incoming.
    EXPECT_EQ(at(block, 2, 0), 0.0f);
    EXPECT_EQ(at(block, 2, 1), 1.0f);
    EXPECT_EQ(at(block, 2, 2), 1.0f);
    EXPECT_EQ(at(block, 2, 3), 0.0f);
  }
}

TEST(BackhoeBlock, PlacesTheToysByWhereTheyAre) {
  BackhoeState state;
  state.resetArm(0);
  // The builder sets only the fields the block reads; the rest keep their defaults.
  const auto toy = [](ToyPlace where, int kind, int colour, int seat, double x) {
    BackhoeToy t;
    t.state = where;
    t.kind = kind;
    t.colour = colour;
    t.seat = seat;
    t.x = x;
    return t;
  };
  state.toys[0] = toy(ToyPlace::heap, 1, 2, 0, -1.5);
  state.toys[1] = toy(ToyPlace::truck, 2, 0, 1, -0.7);
  state.toys[3] = toy(ToyPlace::bucket, 3, 4, 0, 0.1);
  state.toys[4] = toy(ToyPlace::falling, 0, 1, 0, -0.6);
  state.toys[9] = toy(ToyPlace::heap, 3, 3, 0, -1.2);
  Block block{};
  BackhoeBlock::fill(state, 16.0f / 9.0f, 720, block);
  struct Place {
    std::size_t place;
    float x;
    float code;
  };
  // The expected codes fit kind + 4 × colour, plus 64 for a heap toy: heap kind 1, colour 2 gives
  // 1 + 8 + 64. Slots do not follow toy indices (toy 0 lands in slot 3), and an empty slot holds
  // -1.
  const Place places[] = {
      {0, 0.1f, 3 + 16}, {1, 0, -1}, {2, -0.7f, 2}, {3, -1.5f, 1 + 8 + 64}, {4, -0.6f, 4}, {5, -1.2f, 3 + 12 + 64},
      {6, 0, -1},        {9, 0, -1},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.place);
    EXPECT_FLOAT_EQ(at(block, 14 + p.place, 0), p.x);
    EXPECT_EQ(at(block, 14 + p.place, 2), p.code);
  }
}

TEST(BackhoeBlock, CarriesTheSandColumnsFromTheLeft) {
  BackhoeState state;
  state.resetArm(0);
  Block block{};
  BackhoeBlock::fill(state, 16.0f / 9.0f, 720, block);
  for (std::size_t k = 0; k < BackhoeState::kColumns; ++k) EXPECT_EQ(at(block, 48 + k / 4, k % 4), float(state.profile[k]));
  EXPECT_NEAR(at(block, 53, 2), 0.090977, 1e-6);
}

}  // namespace
}  // namespace lum
