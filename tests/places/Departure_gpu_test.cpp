// The Zurevadiv Uzazi on the software graphics at 320×240 (its own size is traced): from its first frame the hall,
// soft while the shown eye's film is only being built (each eye asking two soft looks at most, as its sweeps are
// cut into many bands), with its board through the live frame, drawn last over the bakes, the still hall and the
// figures; the tree made once for every eye, its size counted; the board turning with the beat; with only the eyes
// baking, no live frame but a presentable eye's grain looked at and counted; pinned with an eye asked for, the
// board's fixed facts and the eye kept whatever the music does; the working figure drawn where its pose sets it
// and mirrored in the floor; and the maps' packed normals coming back as they went in.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "places/TracedJourneyTest.h"
#include "places/vol5/DepartureEffect.h"
#include "places/vol5/DepartureFigureDrawing.h"
#include "render/ComputeFixture.h"
#include "render/DeviceFixture.h"
#include "render/FloatProbe.h"
#include "testing/LinearPicture.h"
#include "testing/NamingPasses.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

std::ptrdiff_t placeOf(const std::vector<std::string>& names, std::string_view name) {
  const auto found = std::find(names.begin(), names.end(), name);
  return found == names.end() ? -1 : found - names.begin();
}

class DepartureGpuTest : public testing::TracedJourneyTest<DepartureEffect, testing::ComputeDeviceTest> {
 protected:
  std::uint64_t stat(std::string_view name) { return std::uint64_t(this->statistic(*place_, name)); }

  // One more frame heard and encoded through passes that note their names; the names in order.
  std::vector<std::string> notedFrame(PixelSize size) {
    Hearing hearing = screenHearing();
    hearing.dt = 1.0 / 60;
    hearing.aspect = float(size.width) / float(size.height);
    hearing.width = size.width;
    hearing.height = size.height;
    place_->hear(hearing);
    std::vector<std::string> names;
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      testing::NamingPasses noted(passes);
      place_->encode(FrameEncoder{nullptr, size, &noted});
      names = noted.names;
    }));
    return names;
  }
};

TEST_F(DepartureGpuTest, TheHallFromItsFirstFrameWithItsBoardTurningOnTheBeat) {
  const testing::LinearPicture first = frames(1, 0.0f);
  ASSERT_EQ(place_->bake().state(), 0) << "the shown eye's film does not show yet";
  ASSERT_NE(place_->liveFrame(), nullptr) << "the picture being built is shown through the live frame";
  for (int eye = 0; eye < DepartureEffect::kEyes; ++eye) {
    EXPECT_TRUE(place_->eye(eye).softLooksAtMostTwo) << "eye " << eye + 1 << ": its sweeps are cut into many bands";
  }
  EXPECT_GT(testing::lumaSpread(first), 0.1) << "lamps and stone, soft, from the first frame";
  const testing::LinearPicture hall = frames(8, 0.3f);
  EXPECT_GT(testing::lumaSpread(hall), 0.2) << "lamps, stone, the board";
  for (float value : hall) ASSERT_TRUE(std::isfinite(value));
  EXPECT_EQ(stat("triangles in the hall"), place_->faces());
  EXPECT_GT(stat("depth of the hall's tree"), 0u);
  EXPECT_LE(stat("depth of the hall's tree"), 31u);
  EXPECT_GT(stat("bytes of the hall's tree"), 0u);
  EXPECT_EQ(stat("eye"), 1u);
  ASSERT_NE(place_->liveFrame(), nullptr) << "the hall shows through the live frame";
  // A frame's bake work comes first, then the still hall and the figures, and the live frame over all of it.
  const std::vector<std::string> names = notedFrame(kScreen);
  const std::ptrdiff_t frame = placeOf(names, "the Zurevadiv Uzazi's frame");
  EXPECT_EQ(frame, std::ptrdiff_t(names.size()) - 1);
  EXPECT_LT(placeOf(names, "rays: a pass of rays"), placeOf(names, "the Zurevadiv Uzazi's figures"));
  EXPECT_LT(placeOf(names, "the Zurevadiv Uzazi's figures, mirrored"), frame);
  const DepartureBoard::Cells before = place_->flaps().cells.shown;
  Hearing hearing = screenHearing();
  for (int frame = 0; frame < 20; ++frame) {  // two beats a second for four seconds: two bars
    beats_ += 0.4;
    hearing.beats = beats_;
    hearing.dt = 0.2;
    place_->hear(hearing);
  }
  EXPECT_NE(place_->flaps().cells.shown, before) << "a new bar turns the board";
  EXPECT_GT(stat("paths traced"), 0u);
}

// The environment is read when the place is made ready, so it is set before the fixture's create.
struct PinnedEnvironment {
  PinnedEnvironment() {
    environment.set("LUM_DEPARTURE_PINNED", "0");
    environment.set("LUM_DEPARTURE_EYE", "2");
  }
  testing::ScopedEnvironment environment;
};

class DeparturePinnedGpuTest : public PinnedEnvironment, public DepartureGpuTest {};

TEST_F(DeparturePinnedGpuTest, TheBoardShowsTheFixedFactsAndTheAskedEyeStays) {
  Hearing hearing = screenHearing();
  hearing.dt = 0.5;
  hearing.clock = 1.7e9;
  for (int frame = 0; frame < 160; ++frame) {  // 80 bars, a section change every ten
    hearing.beats = 2.0 * frame;
    hearing.section = frame % 10 == 0 ? 1 : 0;
    place_->hear(hearing);
  }
  EXPECT_EQ(place_->shownEye(), 2);
  const DepartureBoard& board = place_->flaps().record;
  EXPECT_EQ(board.minuteOfDay, 10 * 60 + 10) << "10:10 whatever the clock";
  EXPECT_EQ(board.memoryGigabytes, 64);
  EXPECT_EQ(board.machineName, "LLVMPIPE");
  EXPECT_EQ(board.facts.computerName, "PINNED");
  EXPECT_EQ(board.facts.cores, 12);
}

struct BakingEnvironment {
  BakingEnvironment() { environment.set("LUM_DEPARTURE_BAKING", ""); }
  testing::ScopedEnvironment environment;
};

class DepartureBakingGpuTest : public BakingEnvironment, public DepartureGpuTest {};

TEST_F(DepartureBakingGpuTest, TheEyesBakeButNoLiveFrameIsDrawn) {
  constexpr PixelSize kSmall{160, 120};
  const testing::LinearPicture picture = frames(6, 0.3f, kSmall);
  const std::vector<std::string> names = notedFrame(kSmall);
  EXPECT_GE(placeOf(names, "rays: a pass of rays"), 0) << "the eyes still bake";
  EXPECT_EQ(placeOf(names, "rays: a round of the smoothing"), -1);
  EXPECT_EQ(placeOf(names, "the Zurevadiv Uzazi's frame"), -1);
  EXPECT_EQ(place_->liveFrame(), nullptr);
  EXPECT_LT(testing::lumaSpread(picture), 1e-3) << "the dark picture while nothing live was drawn";
  EXPECT_GT(stat("paths traced"), 0u);
}

// The looks need no live frame, so they are watched with the eyes only baking.
TEST_F(DepartureBakingGpuTest, APresentableEyeHasItsGrainLookedAtAndCounted) {
  constexpr PixelSize kSmall{80, 60};
  frames(2, 0.3f, kSmall, 0.9);
  EXPECT_EQ(stat("pixels showing grain, eye 1"), 80u * 60u) << "never looked at: the whole film";
  EXPECT_EQ(stat("most grain (level/1000), eye 1"), 0u);
  frames(24, 0.3f, kSmall, 8.0);  // the shown eye past a minute of building: presentable, still refining
  std::uint64_t looked = 0;
  for (const char* name : {"pixels showing grain, eye 1", "pixels showing grain, eye 2", "pixels showing grain, eye 3"}) {
    looked += stat(name) > 0 && stat(name) < 80u * 60u ? 1 : 0;
  }
  EXPECT_GT(looked, 0u) << "an eye's look came back: some pixels still grainy, not all";
  EXPECT_GE(stat("pixels over 1 level"), stat("pixels over 8 levels"));
}

// The maps carry each surface's normal packed into one float; the live frame darkens the hall under the figures
// by it, so a floor that came back facing down would never be shaded.
class DepartureMapsShaderTest : public testing::DeviceTest {};

TEST_F(DepartureMapsShaderTest, NormalsComeBackAsTheyWereGiven) {
  const std::array<std::array<float, 4>, 8> normals = {{{0, 1, 0, 0},
                                                        {0, -1, 0, 0},
                                                        {1, 0, 0, 0},
                                                        {-1, 0, 0, 0},
                                                        {0, 0, 1, 0},
                                                        {0, 0, -1, 0},
                                                        {0.6f, 0.8f, 0, 0},
                                                        {-0.48f, 0.6f, -0.64f, 0}}};
  const std::vector<float> got =
      testing::drawFloats(device(), "departureMapsProbeFragment", 8, 1, &normals, sizeof normals);
  ASSERT_EQ(got.size(), 8u * 4u);
  for (std::size_t i = 0; i < normals.size(); ++i) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(got[4 * i + axis], normals[i][axis], 2e-3f) << "normal " << i << " axis " << axis;
    }
  }
}

// Where a point of the hall falls in the shown picture as the eye sees it: from -1 to 1, x rightwards, y upwards.
std::array<float, 2> seenAt(const DepartureEffect::EyeRecord& eye, float aspect, const std::array<float, 3>& point) {
  const std::array<float, 3> toLook{eye[4] - eye[0], eye[5] - eye[1], eye[6] - eye[2]};
  const float length = std::hypot(toLook[0], toLook[1], toLook[2]);
  const std::array<float, 3> forward{toLook[0] / length, toLook[1] / length, toLook[2] / length};
  const float across = std::hypot(forward[0], forward[2]);
  const std::array<float, 3> right{-forward[2] / across, 0, forward[0] / across};
  const std::array<float, 3> up{-right[2] * forward[1], right[2] * forward[0] - right[0] * forward[2],
                                right[0] * forward[1]};
  const std::array<float, 3> d{point[0] - eye[0], point[1] - eye[1], point[2] - eye[2]};
  const auto dot = [&](const std::array<float, 3>& a) { return a[0] * d[0] + a[1] * d[1] + a[2] * d[2]; };
  const float depth = dot(forward);
  return {dot(right) / (depth * eye[7] * aspect), dot(up) / (depth * eye[7])};
}

TEST_F(DepartureGpuTest, TheWorkingFigureStandsWhereItsPoseSetsIt) {
  constexpr PixelSize kSmall{160, 120};  // not 16:9, so traced at its own size
  const testing::LinearPicture picture = frames(8, 0.3f, kSmall);
  ASSERT_NE(place_->figures(), nullptr);
  const DepartureLiveRecord& record = place_->figures()->record();
  // Figure one's chest, in its blue work clothes, against the warm stone and lamplight of the hall beside it.
  const std::array<float, 8>& chest = record.capsules[2];
  const std::array<float, 3> middle{(chest[0] + chest[4]) / 2, (chest[1] + chest[5]) / 2, (chest[2] + chest[6]) / 2};
  const DepartureEffect::EyeRecord& eye = DepartureEffect::kEyeRecords[0];
  const float aspect = float(kSmall.width) / float(kSmall.height);
  const std::array<float, 2> at = seenAt(eye, aspect, middle);
  ASSERT_LT(std::abs(at[0]), 1.0f);
  ASSERT_LT(std::abs(at[1]), 1.0f);
  const testing::LinearPixel figure = testing::pixelAtClip(picture, kScreen.width, kScreen.height, at[0], at[1]);
  EXPECT_GT(figure.b, figure.r) << "the clothes at " << at[0] << ", " << at[1];
  const std::array<float, 2> beside = seenAt(eye, aspect, {middle[0] - 1.5f, middle[1], middle[2]});
  const testing::LinearPixel hall = testing::pixelAtClip(picture, kScreen.width, kScreen.height, beside[0], beside[1]);
  EXPECT_GT(hall.r, hall.b) << "the hall a step to the side";
  // In the polished floor the legs show mirrored, bluer than the warm floor a step aside.
  const auto blueness = [&](const std::array<float, 3>& point) {
    const std::array<float, 2> seen = seenAt(eye, aspect, point);
    const testing::LinearPixel pixel = testing::pixelAtClip(picture, kScreen.width, kScreen.height, seen[0], seen[1]);
    return pixel.b / std::max(pixel.r, 1e-4f);
  };
  const float mirrored = blueness({middle[0], -0.6f, middle[2]});
  EXPECT_GT(mirrored, 1.3f * blueness({middle[0] - 1.5f, -0.6f, middle[2]})) << mirrored;
}

// The floor is polished stone: seen this low along it, the working figure's legs stand in it as a mirror image
// that reads, most of the way from the floor's own colour to the clothes' (a floor that kept back all but a sixth
// or so of its mirror image showed them as a faint smudge).
TEST_F(DepartureGpuTest, TheFiguresMirrorImageReadsInThePolishedFloor) {
  constexpr PixelSize kSmall{160, 120};
  const testing::LinearPicture picture = frames(8, 0.3f, kSmall);
  ASSERT_NE(place_->figures(), nullptr);
  const std::array<float, 8>& chest = place_->figures()->record().capsules[2];
  const float x = (chest[0] + chest[4]) / 2, z = (chest[2] + chest[6]) / 2;
  const DepartureEffect::EyeRecord& eye = DepartureEffect::kEyeRecords[0];
  const float aspect = float(kSmall.width) / float(kSmall.height);
  // How blue a point of the hall shows: the clothes are blue, the lit floor and stone warm.
  const auto blueOverRed = [&](const std::array<float, 3>& point) {
    const std::array<float, 2> seen = seenAt(eye, aspect, point);
    const testing::LinearPixel pixel = testing::pixelAtClip(picture, kScreen.width, kScreen.height, seen[0], seen[1]);
    return pixel.b - pixel.r;
  };
  const float legs = blueOverRed({x, 0.6f, z});
  const float floor = blueOverRed({x - 1.5f, -0.6f, z});
  const float mirrored = blueOverRed({x, -0.6f, z});
  ASSERT_GT(legs - floor, 0.02f) << "the clothes against the floor";
  EXPECT_GT((mirrored - floor) / (legs - floor), 0.4f) << "legs " << legs << ", floor " << floor << ", mirrored "
                                                        << mirrored;
}

// On a device that draws with the processor the hall is traced at the live frame's size a few thousand pixels a
// frame and the figures are drawn coarser, one sample a pixel, mirrored in the floor alone: still the hall with
// the working figure in its blue clothes, standing mirrored in the floor.
TEST_F(DepartureGpuTest, OnTheProcessorTheFigureStillStandsMirroredInTheHall) {
  context_.tier.processor = true;
  place_ = std::make_unique<DepartureEffect>();
  ASSERT_TRUE(place_->create(context_));
  constexpr PixelSize kSmall{160, 120};
  const testing::LinearPicture picture = frames(16, 0.3f, kSmall);
  EXPECT_EQ(place_->bake().width, 80u) << "the live frame's size";
  EXPECT_GT(testing::lumaSpread(picture), 0.2) << "lamps, stone, the board";
  ASSERT_NE(place_->figures(), nullptr);
  const std::array<float, 8>& chest = place_->figures()->record().capsules[2];
  const float x = (chest[0] + chest[4]) / 2, y = (chest[1] + chest[5]) / 2, z = (chest[2] + chest[6]) / 2;
  const DepartureEffect::EyeRecord& eye = DepartureEffect::kEyeRecords[0];
  const float aspect = float(kSmall.width) / float(kSmall.height);
  const auto blueness = [&](const std::array<float, 3>& point) {
    const std::array<float, 2> seen = seenAt(eye, aspect, point);
    const testing::LinearPixel pixel = testing::pixelAtClip(picture, kScreen.width, kScreen.height, seen[0], seen[1]);
    return pixel.b / std::max(pixel.r, 1e-4f);
  };
  EXPECT_GT(blueness({x, y, z}), 1.0f) << "the clothes";
  EXPECT_GT(blueness({x, -0.6f, z}), 1.3f * blueness({x - 1.5f, -0.6f, z})) << "the legs mirrored in the floor";
}

}  // namespace
}  // namespace lum
