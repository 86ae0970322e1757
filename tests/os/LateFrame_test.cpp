#include "os/LateFrame.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace lum::os {
namespace {

constexpr ScreenRect kept{320, 167, 1600, 912};
constexpr FrameInsets openbox{1, 20, 1, 5};  // left, top, right, bottom

struct ArrivalCase {
  const char* what;
  FrameInsets guess;
  std::vector<std::pair<std::int32_t, std::int32_t>> configured;  // sizes the display server reported, in order
  std::vector<FrameInsets> frames;                                 // frames published, in order
  std::optional<ScreenRect> lastAnswer;                            // what the last frame's arrival asks
};

void PrintTo(const ArrivalCase& c, std::ostream* out) { *out << c.what; }

// The window was asked to be 1280 by 745 inside a frame guessed as `guess`.
const ArrivalCase arrivals[] = {
    {"a frame late, the window untouched", {}, {}, {openbox}, kept},
    {"a frame late, the window at the size asked", {}, {{1280, 745}}, {openbox}, kept},
    {"a frame late after the window's first size, not yet the one asked", {}, {{200, 200}, {1280, 745}}, {openbox},
     kept},
    {"a frame late after a size the window never had before the one asked", {}, {{200, 200}}, {openbox}, kept},
    {"a frame late after a person resized the window", {}, {{1280, 745}, {1000, 600}}, {openbox}, std::nullopt},
    {"a frame late after a person resized it and made it the size asked again", {}, {{1280, 745}, {1000, 600},
     {1280, 745}}, {openbox}, std::nullopt},
    {"a frame late, the window only moved (the same size again)", {}, {{1280, 745}, {1280, 745}}, {openbox}, kept},
    {"a frame as guessed", openbox, {{1278, 720}}, {openbox}, std::nullopt},
    {"a frame of nothing first, then the real one", {}, {}, {FrameInsets{}, openbox}, kept},
    {"a second frame after the first was taken", {}, {}, {openbox, FrameInsets{2, 2, 2, 2}}, std::nullopt},
    {"a second frame after the first matched the guess", openbox, {}, {openbox, FrameInsets{2, 2, 2, 2}},
     std::nullopt},
};

class LateFrameArrival : public ::testing::TestWithParam<ArrivalCase> {};

TEST_P(LateFrameArrival, PlacesAgainOnlyAnUntouchedWindowWhoseFrameWasGuessedWrong) {
  const ArrivalCase& c = GetParam();
  LateFrame late;
  late.placedWithGuess(kept, c.guess, 1280, 745);
  for (const auto& [width, height] : c.configured) late.configured(width, height);
  for (std::size_t i = 0; i + 1 < c.frames.size(); ++i) late.frameArrived(c.frames[i]);
  EXPECT_EQ(late.frameArrived(c.frames.back()), c.lastAnswer) << c.what;
  EXPECT_FALSE(late.waiting()) << "the placing is made again once at most: " << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, LateFrameArrival, ::testing::ValuesIn(arrivals));

TEST(LateFrame, NothingWaitsWithoutAPlacingOrAfterOneMadeWithThePublishedFrame) {
  LateFrame never;
  EXPECT_EQ(never.frameArrived(openbox), std::nullopt);

  LateFrame forgotten;
  forgotten.placedWithGuess(kept, {}, 1280, 745);
  forgotten.forget();
  EXPECT_FALSE(forgotten.waiting());
  EXPECT_EQ(forgotten.frameArrived(openbox), std::nullopt);
}

// A new placing replaces the one waiting and watches for its own size: the old size, still reported while the
// new one is on its way, is nobody's resizing.
TEST(LateFrame, ANewPlacingIsTheOneMadeAgain) {
  LateFrame late;
  late.placedWithGuess(kept, {}, 1280, 745);
  late.configured(1280, 745);
  const ScreenRect smaller{100, 50, 1100, 650};
  late.placedWithGuess(smaller, {}, 1000, 600);
  late.configured(1280, 745);
  EXPECT_TRUE(late.waiting());
  EXPECT_EQ(late.frameArrived(openbox), smaller);
}

}  // namespace
}  // namespace lum::os
