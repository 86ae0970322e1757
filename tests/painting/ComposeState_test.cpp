// The record a painting's picture is composed from: which difference makes it compose again, what the plain draw's
// block carries, and the switch that leaves a part out.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "painting/ComposeState.h"

namespace lum {
namespace {

// The baseline each case alters: a 480 × 300 picture, two pictures of four values each, two live
// values in row 0 and weights in draw 0's row 1.
ComposeState twoGroups() {
  ComposeState state;
  state.width = 480, state.height = 300;
  state.pictures = {{{0x1000, 0, 4, 40}}, {{0x2000, 0, 2, 20}}};
  state.liveValues[0] = {0.5f, 0.25f};
  state.draws[0].uniforms.rows[1] = {1.1f, 0.9f, 0, 0};
  return state;
}

// composedAgainBy names the first differing part in the order size, pictures' count, each picture,
// each live row, each draw, or answers an empty string when none differs; sameCompose is true
// exactly when that name is empty. The cases that change two parts prove the order: width changed
// together with the pictures still names size.
TEST(ComposeState, TheFirstDifferenceIsNamedInItsOrder) {
  struct Case {
    const char* what;
    std::function<void(ComposeState&)> change;
    const char* named;
  };
  // Comparison goes by bytes: a NaN where 0.5 was names live row 0, yet two states holding the
  // same NaN compare equal although NaN != NaN as floats.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"nothing", [](ComposeState&) {}, ""},
      {"the height", [](ComposeState& s) { s.height = 299; }, "size"},
      {"the size before the pictures", [](ComposeState& s) { s.width = 1, s.pictures.clear(); }, "size"},
      {"a bake more", [](ComposeState& s) { s.pictures.push_back({}); }, "pictures' count"},
      {"the second bake traced a pass", [](ComposeState& s) { s.pictures[1].values[3] = 21; }, "picture 1"},
      {"a bake before the weights",
       [](ComposeState& s) { s.pictures[0].values[2] = 5, s.draws[0].uniforms.rows[1][0] = 2; }, "picture 0"},
      {"a live value", [](ComposeState& s) { s.liveValues[0][1] = 0.3f; }, "live row 0"},
      {"a live value more", [](ComposeState& s) { s.liveValues[1].push_back(0); }, "live row 1"},
      {"a weight", [](ComposeState& s) { s.draws[0].uniforms.rows[1][1] = 0.91f; }, "draw 0"},
      {"a draw turned on", [](ComposeState& s) { s.draws[3].on = 1; }, "draw 3"},
      {"a level", [](ComposeState& s) { s.draws[1].levelB = 1; }, "draw 1"},
      {"a value made NaN", [nan](ComposeState& s) { s.liveValues[0][0] = nan; }, "live row 0"},
  };
  for (const Case& c : cases) {
    const ComposeState last = twoGroups();
    ComposeState now = twoGroups();
    c.change(now);
    EXPECT_EQ(composedAgainBy(last, now), c.named) << c.what;
    EXPECT_EQ(sameCompose(last, now), std::string(c.named).empty()) << c.what;
  }
  ComposeState a = twoGroups(), b = twoGroups();
  a.liveValues[0][0] = b.liveValues[0][0] = nan;
  EXPECT_TRUE(sameCompose(a, b)) << "the same bytes compose alike, so paused music with a NaN does not recompose";
}

// Row 0 holds the exposure, a fixed 1.0, the named-group count and the group count; rows 1 to 4
// hold sixteen weights, four to a row; row 9 holds the far light's direction and strength. Stops 1
// gives 2 × 0.82 = 1.64, and angles 90 and 0 give the direction (1, 0, 0).
TEST(ComposeState, ThePlainDrawsBlockCarriesExposureGroupsWeightsAndTheFarLight) {
  Framing framing;
  framing.stops = 1;
  framing.light = {90, 0, 2};
  const float inf = std::numeric_limits<float>::infinity();
  const float weights[] = {1.5f, -0.5f, std::nanf(""), inf, 0.25f};
  ComposeUniforms block;
  fillComposeHead(block, framing, weights, 5, 3);
  EXPECT_FLOAT_EQ(block.rows[0][0], 2 * 0.82f);
  EXPECT_FLOAT_EQ(block.rows[0][1], 1.0f);
  EXPECT_FLOAT_EQ(block.rows[0][2], 3.0f) << "the named groups";
  EXPECT_FLOAT_EQ(block.rows[0][3], 5.0f);
  const std::array<float, 4> firstWeights{1.5f, 0, 0, 0};
  EXPECT_EQ(block.rows[1], firstWeights) << "a negative, NaN or infinite weight is 0";
  EXPECT_FLOAT_EQ(block.rows[2][0], 0.25f);
  EXPECT_FLOAT_EQ(block.rows[4][3], 0.0f) << "weights past those given are 0";
  EXPECT_NEAR(block.rows[9][0], 1.0f, 1e-6f) << "the far light from the east";
  EXPECT_NEAR(block.rows[9][1], 0.0f, 1e-6f);
  EXPECT_NEAR(block.rows[9][2], 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(block.rows[9][3], 2.0f);

  // Non-finite stops give exposure 0, while stops 0 gives 0.82. The group count is clamped to
  // 0..16, so 20 shows 16 and −2 shows 0. A negative or NaN strength shows 0.
  struct Case {
    float stops, strength;
    int groups;
    float exposure, strengthShown, groupsShown;
  };
  const Case cases[] = {
      {std::nanf(""), -1, 20, 0, 0, 16},
      {inf, std::nanf(""), -2, 0, 0, 0},
      {0, 1, 16, 0.82f, 1, 16},
  };
  for (const Case& c : cases) {
    framing.stops = c.stops;
    framing.light = {std::nanf(""), inf, c.strength};
    fillComposeHead(block, framing, weights, c.groups, 0);
    EXPECT_FLOAT_EQ(block.rows[0][0], c.exposure) << c.stops;
    EXPECT_FLOAT_EQ(block.rows[0][3], c.groupsShown) << c.groups;
    EXPECT_FLOAT_EQ(block.rows[9][3], c.strengthShown) << c.strength;
    EXPECT_NEAR(block.rows[9][2], -1.0f, 1e-6f) << "angles that are not finite count 0: the light from the north";
  }
}

// copyComposeHead copies rows 0 to 4 and row 9 from the first draw and keeps rows 5 to 8, which
// are the draw's own. Weight g sits at rows[1 + g / 4][g % 4], so g = 5 holds 5.5 at rows[2][1].
TEST(ComposeState, LaterDrawsCarryTheWholeHeadOfTheFirst) {
  Framing framing;
  framing.stops = 0.5f;
  framing.light = {30, 40, 1.5f};
  std::array<float, 16> weights{};
  for (std::size_t g = 0; g < weights.size(); ++g) weights[g] = 0.5f + static_cast<float>(g);
  ComposeUniforms first;
  fillComposeHead(first, framing, weights, 16, 4);
  ComposeUniforms later;
  // Sevens mark the draw's own rows, so the copy can be seen to leave them alone.
  for (std::size_t row = 5; row < 9; ++row) later.rows[row] = {7, 7, 7, 7};
  copyComposeHead(later, first);
  for (std::size_t g = 0; g < weights.size(); ++g) {
    EXPECT_EQ(later.rows[1 + g / 4][g % 4], weights[g]) << "lamp group " << g + 1 << "'s weight";
  }
  EXPECT_EQ(later.rows[0], first.rows[0]) << "exposure and group counts";
  EXPECT_EQ(later.rows[9], first.rows[9]) << "the far light";
  for (std::size_t row = 5; row < 9; ++row) {
    EXPECT_EQ(later.rows[row], (std::array<float, 4>{7, 7, 7, 7})) << "the draw's own row " << row << " is kept";
  }
}

// The cases fit near edges rounded down and clamped at 0, far edges rounded up, and at least one
// pixel each way. For example, x from 16.25 to 48.5 gives x 16 and width 49 − 16 = 33.
TEST(ComposeState, ABoxsScissorTakesEveryPixelItTouches) {
  struct Case {
    const char* what;
    std::array<float, 4> box;
    PixelRect expected;
  };
  const Case cases[] = {
      {"whole pixels", {16, 10, 48, 30}, {16, 10, 32, 20}},
      {"fractional right and lower edges keep their last column and row", {16.25f, 10.5f, 48.5f, 30.1f}, {16, 10, 33, 21}},
      {"a box past the left and top starts at the picture's corner", {-3.5f, -1, 4.2f, 2}, {0, 0, 5, 2}},
      {"an empty box still takes one pixel", {5, 6, 5, 6}, {5, 6, 1, 1}},
  };
  for (const Case& c : cases) {
    const PixelRect rect = scissorOfBox(c.box);
    EXPECT_EQ(rect.x, c.expected.x) << c.what;
    EXPECT_EQ(rect.y, c.expected.y) << c.what;
    EXPECT_EQ(rect.width, c.expected.width) << c.what;
    EXPECT_EQ(rect.height, c.expected.height) << c.what;
  }
}

// Only an exact whole-string match leaves a part out; a prefix, a longer word, an empty string or
// a null value all keep it in.
TEST(ComposeState, APartIsLeftOutOnlyWhenNamedExactly) {
  struct Case {
    const char* value;
    const char* part;
    bool off;
  };
  const Case cases[] = {
      {"cast", "cast", true}, {"cast", "plate", false}, {"casts", "cast", false}, {"cas", "cast", false},
      {"", "cast", false},    {nullptr, "cast", false}, {"live", "live", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(namesPart(c.value, c.part), c.off) << (c.value != nullptr ? c.value : "unset") << " / " << c.part;
  }
}

}  // namespace
}  // namespace lum
