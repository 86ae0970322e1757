// The hearth on the software graphics, with tiny gas boxes so the warm-up costs little: the fire is shown after
// its warm-up, its flames stand out from the dark room, music changes the picture, a paused place runs no steps,
// and the statistics count what was made and heard; a new drawn size makes its pictures again; quick graphics
// are judged to burn the finer tier; tiers or pictures the graphics cannot make are refused with their lines; the
// logs are round, darker in the gaps between them and showing through the flames before them; and the flames fade
// before the lid and sides of their box; the front log shades round from its lit top to a dark underside, its
// sawn ends show their pale wood, and the cones burn with flames of their colours; the processor's stretch draws the
// kettle's outline and the seam where its spout enters its body, and the logs, their sawn ends and the pan, at the
// screen's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol8/WoodFireEffect.h"
#include "places/vol8/WoodFireHearth.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/TextureDescription.h"
#include "testing/LinearPicture.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320, kHeight = 180;
// The hearth composed small on the processor, a third of a large screen's size, for the stretch's tests.
constexpr std::uint32_t kSmallWidth = 104, kSmallHeight = 59;
// The lower tier's box spanned by a few cells: the same room, a fraction of the work.
constexpr std::array<WoodFireTierShape, 2> kTinyTiers{
    {{{12, 9, 8}, 0.7f / 12, 1024, 1'166'400}, kWoodFireTiers[1]}};

class WoodFireGpuTest : public testing::PlaceScreenTest<testing::ComputeDeviceTest> {
 protected:
  WoodFireGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  std::unique_ptr<WoodFireEffect> open(const std::array<WoodFireTierShape, 2>& tiers = kTinyTiers) {
    auto place = std::make_unique<WoodFireEffect>(tiers);
    ::testing::internal::CaptureStderr();
    const bool made = place->create(context_);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(made) << said;
    EXPECT_EQ(said.find("cannot"), std::string::npos) << said;
    return made ? std::move(place) : nullptr;
  }

  // One frame heard, without its passes: the tier is judged in the hearing.
  void hearOnly(WoodFireEffect& place, bool music, bool paused = false) {
    ++frames_;
    std::fill(std::begin(uniforms_.bands), std::end(uniforms_.bands), music ? 0.4f + 0.2f * float(frames_ % 3) : 0.0f);
    heard_.kickStrength = 0.9f;
    heard_.mid = music && frames_ % 4 == 1;
    heard_.midStrength = 0.8f;
    Hearing hearing = screenHearing();
    hearing.bands = uniforms_.bands;
    hearing.bandCount = FrameUniforms::bandCount;
    hearing.kick = music && frames_ % 3 == 0;
    hearing.dt = 0.2;
    hearing.paused = paused;
    hearing.gpuSeconds = gpuSeconds_;
    place.hear(hearing);
  }

  // One frame heard and drawn, its passes encoded at `encoded` (the screen's size when empty).
  testing::LinearPicture frame(WoodFireEffect& place, bool music, bool paused = false, PixelSize encoded = {}) {
    hearOnly(place, music, paused);
    // The live screen pass reads what the place kept for it; this one is told.
    testing::PlaceFrameOptions options;
    options.encoded = encoded;
    options.reads = [&place](std::vector<const RenderTarget*>& reads) {
      for (const RenderTarget* picture : place.composed()) {
        if (picture != nullptr) reads.push_back(picture);
      }
      if (place.shown() != nullptr) reads.push_back(place.shown());
    };
    EXPECT_TRUE(testing::drawPlaceFrame(device(), place, *screen_, size_, options));
    return readHalves(*screen_);
  }

  // The processor's stretch of the small pictures given (colour, the room's first and second pictures) onto the
  // screen, seen through `view`; empty when the device refuses.
  testing::LinearPicture stretched(const WoodFireView& view, const std::vector<float>& composed,
                                   const std::vector<float>& room, const std::vector<float>& second) {
    const auto picture = [&](const std::vector<float>& texels) {
      return device().createTexture(describePicture(kSmallWidth, kSmallHeight, PixelFormat::RGBA32Float),
                                    texels.data(), kSmallWidth * 16);
    };
    const std::shared_ptr<Texture> small = picture(composed), roomColour = picture(room), roomSecond = picture(second);
    const WoodFireScene scene{};
    const std::shared_ptr<Buffer> sceneBuffer = device().createStorageBuffer(&scene, sizeof scene);
    const std::shared_ptr<Pipeline> pipeline = device().createPipeline(
        "fullscreenVertex", "woodFireStretchFragment", PixelFormat::RGBA16Float, false, false, false, false, 1);
    if (!small || !roomColour || !roomSecond || !sceneBuffer || !pipeline) return {};
    bool recorded = false;
    const bool ran = device().runNow([&](FramePasses& passes) {
      PassDescription pass;
      pass.label = "the hearth stretched";
      ColorAttachment colour;
      colour.target = screen_.get();
      colour.load = LoadAction::Clear;
      pass.colorAttachments.push_back(colour);
      std::unique_ptr<PassScope> scope = passes.renderPass(pass);
      if (!scope) return;
      scope->setPipeline(pipeline);
      scope->setUniforms(&view, sizeof view);
      scope->setFragmentBuffer(sceneBuffer, 2);
      scope->setTexture(small->readView(), 0);
      scope->setTexture(roomColour->readView(), 1);
      scope->setTexture(roomSecond->readView(), 2);
      scope->drawFullscreenTriangle();
      recorded = true;
    });
    return ran && recorded ? readHalves(*screen_) : testing::LinearPicture{};
  }

  // The room's two pictures (its colour with its material, and its facing with its distance) drawn by the room
  // pass at `width` by `height` through `view`, read back; empty when the device refuses.
  std::pair<testing::LinearPicture, testing::LinearPicture> room(const WoodFireView& view, std::uint32_t width,
                                                                 std::uint32_t height) {
    const auto picture = [&] {
      TextureDescription description = describePicture(width, height, PixelFormat::RGBA16Float);
      description.read = 1;
      return device().createRenderTarget(description);
    };
    const std::shared_ptr<RenderTarget> colour = picture(), second = picture();
    const std::array<PixelFormat, 2> formats{PixelFormat::RGBA16Float, PixelFormat::RGBA16Float};
    const std::shared_ptr<Pipeline> pipeline =
        device().createMultiTargetPipeline("fullscreenVertex", "woodFireRoom", formats);
    if (!colour || !second || !pipeline) return {};
    bool recorded = false;
    const bool ran = device().runNow([&](FramePasses& passes) {
      PassDescription pass;
      pass.label = "the hearth's room";
      pass.colorAttachments = {{colour.get(), LoadAction::DontCare}, {second.get(), LoadAction::DontCare}};
      std::unique_ptr<PassScope> scope = passes.renderPass(pass);
      if (!scope) return;
      scope->setPipeline(pipeline);
      scope->setCullMode(EncodeScope::CullMode::None);
      scope->setUniforms(&view, sizeof view);
      scope->drawFullscreenTriangle();
      recorded = true;
    });
    if (!ran || !recorded) return {};
    return {readHalves(*colour), readHalves(*second)};
  }

  int frames_ = 0;
  double gpuSeconds_ = 0;  // the graphics' time of an earlier frame, as the hearing hands it on
};

PixelSize sizeOf(const RenderTarget* picture) {
  return picture != nullptr ? PixelSize{picture->description().width, picture->description().height} : PixelSize{};
}

double luma(const testing::LinearPicture& picture, std::uint32_t x, std::uint32_t y) {
  const float* p = &picture[(std::size_t{y} * kWidth + x) * 4];
  return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
}

// Where a point of the room shows on the picture, in pixels from the top left: the eye at (0, 0.42, 1.62) looks at
// (0, 0.273, 0) through a lens of 0.2752.
std::pair<double, double> pixelOf(double x, double y, double z) {
  const double eye[3] = {0.0, 0.42, 1.62}, forward[3] = {0.0, -0.09036, -0.99591}, upward[3] = {0.0, 0.99591, -0.09036};
  const double d[3] = {x - eye[0], y - eye[1], z - eye[2]};
  const double ahead = d[0] * forward[0] + d[1] * forward[1] + d[2] * forward[2];
  const double up = d[0] * upward[0] + d[1] * upward[1] + d[2] * upward[2];
  const double aspect = double(kWidth) / kHeight;
  return {(0.5 + 0.5 * d[0] / (ahead * 0.2752) / aspect) * kWidth, (0.5 - 0.5 * up / (ahead * 0.2752)) * kHeight};
}

// The brightest luma of the picture's middle third and the mean of its four corners.
std::pair<double, double> middleAndCorners(const testing::LinearPicture& picture) {
  double brightest = 0;
  for (std::uint32_t y = kHeight / 4; y < kHeight * 3 / 4; ++y) {
    for (std::uint32_t x = kWidth / 3; x < kWidth * 2 / 3; ++x) brightest = std::max(brightest, luma(picture, x, y));
  }
  const double corners = (luma(picture, 2, 2) + luma(picture, kWidth - 3, 2) + luma(picture, 2, kHeight - 3) +
                          luma(picture, kWidth - 3, kHeight - 3)) / 4;
  return {brightest, corners};
}

TEST_F(WoodFireGpuTest, TheFireWarmsThenBurnsBrighterThanTheRoomAndMusicChangesIt) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_WOODFIRE_TIER", "lower");
  std::unique_ptr<WoodFireEffect> withMusic = open(), inSilence = open();
  ASSERT_TRUE(withMusic && inSilence);
  testing::LinearPicture heard, quiet;
  for (int i = 0; i < 15; ++i) {
    heard = frame(*withMusic, true);
    quiet = frame(*inSilence, false);
  }
  EXPECT_TRUE(refusals().empty()) << said();
  ASSERT_TRUE(withMusic->judge().settled);
  EXPECT_EQ(withMusic->view().fade, 1.0f);
  ASSERT_EQ(heard.size(), std::size_t{kWidth} * kHeight * 4);
  EXPECT_GT(testing::lumaSpread(quiet), 0.02) << "a fire in a dark room is far from uniform";
  EXPECT_GT(testing::meanDifference(heard, quiet), 0.002) << "music breathes on the fire";

  const auto [brightest, corners] = middleAndCorners(quiet);
  EXPECT_GT(brightest, 4 * corners + 0.05) << "the flames outshine the room's corners";

  const double stepsBefore = statistic(*withMusic, "steps");
  EXPECT_GE(stepsBefore, 600.0) << "the warm-up's ten frames of sixty";
  frame(*withMusic, true, true);
  EXPECT_EQ(statistic(*withMusic, "steps"), stepsBefore) << "a paused, settled place runs no steps";
  EXPECT_EQ(statistic(*withMusic, "tier finer"), 0.0);
  EXPECT_GT(statistic(*withMusic, "kicks"), 0.0);
  EXPECT_EQ(statistic(*inSilence, "kicks"), 0.0);
  EXPECT_GT(statistic(*withMusic, "pops"), 0.0);
  EXPECT_DOUBLE_EQ(statistic(*withMusic, "gas MB"), double(WoodFireGasBox::bytesFor(12, 9, 8)) / (1024.0 * 1024.0));
}

// On the processor a frame of 1280 by 720 draws the room, the flames and their compose at 416 by 234 in the
// processor's coarser gas, and the screen shows that picture stretched: the flames still outshine the room.
TEST_F(WoodFireGpuTest, OnTheProcessorTheHearthIsComposedSmallerAndStretched) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_WOODFIRE_TIER", std::nullopt);
  context_.tier.processor = true;
  std::unique_ptr<WoodFireEffect> place = open();
  ASSERT_TRUE(place);
  testing::LinearPicture shown;
  for (int i = 0; i < 16; ++i) shown = frame(*place, false, false, {1280, 720});
  EXPECT_TRUE(refusals().empty()) << said();
  EXPECT_EQ(place->view().fade, 1.0f);
  EXPECT_EQ(sizeOf(place->composed()[0]), (PixelSize{416, 234}));
  EXPECT_EQ(sizeOf(place->composed()[2]), (PixelSize{416, 234})) << "the flames at the processor's budget";
  EXPECT_EQ(sizeOf(place->shown()), (PixelSize{416, 234}));
  const auto [brightest, corners] = middleAndCorners(shown);
  EXPECT_GT(brightest, 4 * corners + 0.05) << "the flames outshine the room's corners";
  context_.tier.processor = false;
  std::unique_ptr<WoodFireEffect> own = open();
  ASSERT_TRUE(own);
  frame(*own, false, false, {1280, 720});
  EXPECT_EQ(own->shown(), nullptr) << "a graphics card composes straight onto the screen";
  EXPECT_EQ(sizeOf(own->composed()[0]), (PixelSize{1280, 720}));
}

// The room, its second picture and the flames follow the drawn size: a new size makes all three again at once,
// at the tier's flame budget, and draws the room again; a size the graphics cannot hold draws nothing and runs
// none of the frame's steps, and the next frame of a size it can hold burns on.
TEST_F(WoodFireGpuTest, ChangingTheDrawnSizeRemakesAllThreePicturesAndDrawsTheRoomAgain) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_WOODFIRE_TIER", "lower");
  std::array<WoodFireTierShape, 2> tiers = kTinyTiers;
  tiers[0].flamePixels = 4'800;
  std::unique_ptr<WoodFireEffect> place = open(tiers);
  ASSERT_TRUE(place);
  frame(*place, false);
  struct Drawn {
    PixelSize size, flames;
  } const sizes[] = {{{200, 120}, {90, 54}}, {{96, 50}, {96, 50}}, {{kWidth, kHeight}, {93, 52}}};
  for (const Drawn& drawn : sizes) {
    SCOPED_TRACE(::testing::Message() << drawn.size.width << "x" << drawn.size.height);
    const std::array<const RenderTarget*, 6> before = place->composed();
    frame(*place, false, false, drawn.size);
    const std::array<const RenderTarget*, 6> after = place->composed();
    EXPECT_EQ(sizeOf(after[0]), drawn.size);
    EXPECT_EQ(sizeOf(after[1]), drawn.size);
    EXPECT_EQ(sizeOf(after[2]), drawn.flames) << "the flames at the tier's budget, never above the drawn size";
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NE(after[i], before[i]) << "picture " << i << " made again";
    ASSERT_NE(after[0], nullptr);
    EXPECT_GT(testing::lumaSpread(readHalves(*after[0])), 0.005) << "the room drawn again at the new size";
  }

  const std::uint64_t steps = place->steps();
  ::testing::internal::CaptureStderr();
  frame(*place, false, false, {20'000, 20});
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("its 20000x20 pictures could not be made, so this frame is not drawn."), std::string::npos)
      << said;
  EXPECT_EQ(place->steps(), steps) << "a frame without its pictures runs none of its steps";
  EXPECT_EQ(place->composed()[0], nullptr);
  forget();
  const testing::LinearPicture again = frame(*place, false);
  EXPECT_GT(place->steps(), steps);
  EXPECT_EQ(sizeOf(place->composed()[0]), (PixelSize{kWidth, kHeight}));
  EXPECT_GT(testing::lumaSpread(again), 0.02) << "the hearth drawn again";
}

// A tier whose gas the box refuses leaves the hearth unopened, with the box's line and the hearth's.
TEST_F(WoodFireGpuTest, ATierThatCannotBeMadeAtOpeningRefusesTheHearth) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_WOODFIRE_TIER", "finer");
  WoodFireEffect place({kTinyTiers[0], {{16, 1, 10}, 0.04f, 4096, 3'686'400}});
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(place.create(context_));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("a fire of 16x1x10 cells of 0.04 m was asked for.  This is a fault in the program."),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("its gas or its sparks for the finer tier could not be made (said above if the gas).  The "
                      "computer is short of graphics memory; quitting other apps frees some."),
            std::string::npos)
      << said;
}

// Graphics quick enough at the lower tier's warm-up are judged at frame 39 to burn the finer tier: its gas and
// sparks are made in that frame, its pictures made again at its flame budget, and it warms ten frames before it
// is shown. When the finer tier cannot be made the hearth says so and burns on at the lower one.
TEST_F(WoodFireGpuTest, GraphicsJudgedQuickBurnTheFinerTierOrTheLowerWhenTheFinerCannotBeMade) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_WOODFIRE_TIER", std::nullopt);
  const WoodFireTierShape lower{{12, 9, 8}, 0.7f / 12, 1024, 14'400};
  const struct {
    WoodFireTierShape finer;
    WoodFireTier burnt;
    PixelSize flames;
    int heardToSettle;  // frames heard after the judgement until the fire is shown
    const char* said;
  } cases[] = {
      {{{16, 12, 10}, 0.7f / 16, 4096, 3'686'400}, WoodFireTier::finer, {kWidth, kHeight}, 10, ""},
      {{{1, 12, 10}, 0.7f / 16, 4096, 3'686'400}, WoodFireTier::lower, {160, 90}, 1,
       "its gas or its sparks for the finer tier could not be made (said above if the gas)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.finer.grid[0] << "x" << c.finer.grid[1] << "x" << c.finer.grid[2]);
    std::unique_ptr<WoodFireEffect> place = open({lower, c.finer});
    ASSERT_TRUE(place);
    gpuSeconds_ = 0.002;
    frame(*place, true);
    EXPECT_EQ(sizeOf(place->composed()[2]), (PixelSize{160, 90})) << "the lower tier's flames while judged";
    for (int n = 1; n < 39; ++n) hearOnly(*place, true);
    ::testing::internal::CaptureStderr();
    frame(*place, true);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(place->judge().chosen, c.burnt);
    EXPECT_EQ(place->tierMade(), c.burnt);
    EXPECT_NEAR(place->judge().judgedGpu, 0.002, 1e-9);
    if (*c.said == '\0') {
      EXPECT_TRUE(said.empty()) << said;
    } else {
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
    forget();
    // The warm frames' steps are the judged tier's business; heard only, they still count down.
    int heard = 0;
    for (; heard < 12 && !place->judge().settled; ++heard) hearOnly(*place, false);
    ASSERT_TRUE(place->judge().settled);
    EXPECT_EQ(heard, c.heardToSettle);
    testing::LinearPicture shown;
    for (int n = 0; n < 6 && place->view().fade < 1.0f; ++n) shown = frame(*place, false);
    EXPECT_EQ(place->view().fade, 1.0f);
    EXPECT_EQ(statistic(*place, "tier finer"), c.burnt == WoodFireTier::finer ? 1.0 : 0.0);
    const WoodFireTierShape& burnt = c.burnt == WoodFireTier::finer ? c.finer : lower;
    EXPECT_DOUBLE_EQ(statistic(*place, "gas MB"),
                     double(WoodFireGasBox::bytesFor(burnt.grid[0], burnt.grid[1], burnt.grid[2])) / (1024.0 * 1024.0));
    EXPECT_EQ(sizeOf(place->composed()[2]), c.flames);
    EXPECT_GT(testing::lumaSpread(shown), 0.02) << "the fire burns in its room";
    for (float value : shown) ASSERT_TRUE(std::isfinite(value));
    gpuSeconds_ = 0;
  }
}

// The room's first picture keeps each pixel's material: the logs show as round wood, bark along their sides and
// only their small sawn ends as cut wood, not split faces turned to the eye like flat boards.
TEST_F(WoodFireGpuTest, TheLogsAreRoundWithBarkAllRound) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_WOODFIRE_TIER", "lower");
  std::unique_ptr<WoodFireEffect> place = open();
  ASSERT_TRUE(place);
  frame(*place, false);
  ASSERT_NE(place->composed()[0], nullptr);
  const testing::LinearPicture room = readHalves(*place->composed()[0]);
  int bark = 0, cut = 0;
  for (std::size_t i = 3; i < room.size(); i += 4) {
    const int material = int(room[i] * 16 + 0.5f);
    bark += material == 2;
    cut += material == 3;
  }
  EXPECT_GT(bark, int(kWidth * kHeight / 50)) << "the logs fill a good part of the firebox";
  EXPECT_LT(cut, bark / 8) << "sawn ends only";
}

// Each log's sawn ends are burnt round at their edges, so a log's outline curves into its ends rather than
// meeting them in square corners, which made the logs read as a stack of boards: in the room's second picture a
// band of wood round each end faces half along the log and half out of it, between the bark, which faces across
// the log, and the sawn face, which faces along it. The logs lie along x within a few degrees.
TEST_F(WoodFireGpuTest, TheLogsEndsCurveRoundIntoTheirBark) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_WOODFIRE_TIER", "lower");
  std::unique_ptr<WoodFireEffect> place = open();
  ASSERT_TRUE(place);
  frame(*place, false);
  const testing::LinearPicture colour = readHalves(*place->composed()[0]);
  const testing::LinearPicture facing = readHalves(*place->composed()[1]);
  int rounded = 0, bark = 0;
  for (std::size_t at = 0; at < colour.size(); at += 4) {
    const int material = int(colour[at + 3] * 16 + 0.5f);
    if (material != 2 && material != 3) continue;
    const float along = std::abs(facing[at]);
    bark += along < 0.25f;
    rounded += along > 0.4f && along < 0.85f;
  }
  ASSERT_GT(bark, 500) << "the logs show";
  EXPECT_GT(rounded, 60);
}

// The cones lie in the fire on the logs: where each shows, the flames still play over it, so the middle of a
// cone is not a dark hole in the fire, at least half as bright as the fire round it.
TEST_F(WoodFireGpuTest, TheConesLieInTheFireWithItsFlamesOverThem) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_WOODFIRE_TIER", "lower");
  std::unique_ptr<WoodFireEffect> place = open();
  ASSERT_TRUE(place);
  testing::LinearPicture shown;
  for (int i = 0; i < 15; ++i) shown = frame(*place, false);
  ASSERT_EQ(place->view().fade, 1.0f);
  // The eye at (0, 0.42, 1.62) looks at (0, 0.273, 0) through a lens of 0.2752; the cones' middles as drawn.
  const float eye[3] = {0.0f, 0.42f, 1.62f};
  const float forward[3] = {0.0f, -0.09036f, -0.99591f};
  const float upward[3] = {0.0f, 0.99591f, -0.09036f};
  const float aspect = float(kWidth) / float(kHeight);
  const float middles[3][3] = {{-0.06f, 0.2888f, -0.085f}, {0.02f, 0.2064f, 0.036f}, {-0.205f, 0.212f, -0.14f}};
  for (const auto& middle : middles) {
    const float d[3] = {middle[0] - eye[0], middle[1] - eye[1], middle[2] - eye[2]};
    const float ahead = d[0] * forward[0] + d[1] * forward[1] + d[2] * forward[2];
    const float up = d[0] * upward[0] + d[1] * upward[1] + d[2] * upward[2];
    const auto x = std::uint32_t((0.5f + 0.5f * d[0] / (ahead * 0.2752f) / aspect) * kWidth);
    const auto y = std::uint32_t((0.5f - 0.5f * up / (ahead * 0.2752f)) * kHeight);
    SCOPED_TRACE(::testing::Message() << x << "," << y);
    double ring = 0;
    int counted = 0;
    for (int dy = -12; dy <= 12; dy += 3) {
      for (int dx = -12; dx <= 12; dx += 3) {
        if (std::abs(dx) < 9 && std::abs(dy) < 9) continue;
        ring += luma(shown, std::uint32_t(int(x) + dx), std::uint32_t(int(y) + dy));
        ++counted;
      }
    }
    EXPECT_GT(luma(shown, x, y), 0.5 * ring / counted);
  }
}

// The flames thin out before the top and the sides of the box they burn in: in a box hardly taller than the logs,
// where the music's fire, fed hard, fills it to the lid, the rows just under the lid hold a small part of the light
// of the rows of the box's upper half, and the columns by the side walls a small part of the brightest column's,
// rather than a flat top and straight sides.
TEST_F(WoodFireGpuTest, TheFlamesFadeBeforeTheLidAndSidesOfTheirBox) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_WOODFIRE_TIER", "lower");
  const std::array<WoodFireTierShape, 2> lowBox{{{{12, 6, 8}, 0.7f / 12, 1024, 1'166'400}, kWoodFireTiers[1]}};
  std::unique_ptr<WoodFireEffect> place = open(lowBox);
  ASSERT_TRUE(place);
  for (int i = 0; i < 15; ++i) frame(*place, true);
  ASSERT_EQ(sizeOf(place->composed()[2]), (PixelSize{kWidth, kHeight}));
  const testing::LinearPicture flames = readHalves(*place->composed()[2]);
  // The box: 12 x 6 x 8 cells of 0.7 / 12 m from (-0.35, 0, -0.288).
  const double cell = 0.7 / 12, top = 6 * cell, front = -0.288 + 8 * cell;
  const auto [left, lid] = pixelOf(-0.35, top, front);
  const auto [right, floor] = pixelOf(0.35, 0.0, front);
  const auto rowFrom = [](double y) { return std::uint32_t(std::clamp(y, 0.0, double(kHeight - 1))); };
  const auto columnFrom = [](double x) { return std::uint32_t(std::clamp(x, 0.0, double(kWidth - 1))); };
  std::vector<double> rows(kHeight, 0.0), columns(kWidth, 0.0);
  for (std::uint32_t y = rowFrom(lid); y <= rowFrom(floor); ++y) {
    for (std::uint32_t x = columnFrom(left); x <= columnFrom(right); ++x) {
      rows[y] += luma(flames, x, y);
      columns[x] += luma(flames, x, y);
    }
  }
  const auto meanOfRows = [&](std::uint32_t from, std::uint32_t to) {
    double sum = 0;
    for (std::uint32_t y = from; y <= to; ++y) sum += rows[y];
    return sum / double(to - from + 1);
  };
  const double upperHalf = meanOfRows(rowFrom(lid), rowFrom((lid + floor) / 2));
  const double brightestColumn = *std::max_element(columns.begin(), columns.end());
  ASSERT_GT(upperHalf, 0.5) << "the fire burns up into the box";
  EXPECT_LT(meanOfRows(rowFrom(lid), rowFrom(lid + (floor - lid) / 10)), 0.12 * upperHalf) << "under the lid";
  const std::uint32_t side = std::uint32_t((right - left) / 40);
  for (std::uint32_t k = 0; k <= side; ++k) {
    EXPECT_LT(columns[columnFrom(left) + k], 0.2 * brightestColumn) << "column " << k << " from the left wall";
    EXPECT_LT(columns[columnFrom(right) - k], 0.2 * brightestColumn) << "column " << k << " from the right wall";
  }
}

// The logs lie on each other and on the coals as round logs, not one block of bark: the room's first picture
// darkens the gaps between them, so bark turned down into those gaps is far darker than bark turned up to the
// flames, where the bark's own colour is the same all round.
TEST_F(WoodFireGpuTest, TheGapsBetweenTheLogsAreDarkerThanTheirTops) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_WOODFIRE_TIER", "lower");
  std::unique_ptr<WoodFireEffect> place = open();
  ASSERT_TRUE(place);
  frame(*place, false);
  const testing::LinearPicture colour = readHalves(*place->composed()[0]);
  const testing::LinearPicture facing = readHalves(*place->composed()[1]);
  double up = 0, down = 0;
  int ups = 0, downs = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const std::size_t at = (std::size_t{y} * kWidth + x) * 4;
      if (int(colour[at + 3] * 16 + 0.5f) != 2) continue;
      const float normalY = facing[at + 1];
      if (normalY > 0.5f) up += luma(colour, x, y), ++ups;
      if (normalY < -0.3f) down += luma(colour, x, y), ++downs;
    }
  }
  ASSERT_GT(ups, 50);
  ASSERT_GT(downs, 10);
  EXPECT_LT(down / downs, 0.6 * up / ups);
}

// The flames before a log are a thin sheet licking up its bark, so the log shows through them: where bark lies
// behind burning gas, the picture holds well under the light those flames would give on their own, where a log
// washed out by its flames would show nothing but them.
TEST_F(WoodFireGpuTest, TheLogsShowThroughTheFlamesBeforeThem) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_WOODFIRE_TIER", "lower");
  std::unique_ptr<WoodFireEffect> place = open();
  ASSERT_TRUE(place);
  testing::LinearPicture shown;
  for (int i = 0; i < 15; ++i) shown = frame(*place, true);
  const testing::LinearPicture colour = readHalves(*place->composed()[0]);
  const testing::LinearPicture flames = readHalves(*place->composed()[2]);
  double picture = 0, ownLight = 0;
  int counted = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      if (int(colour[(std::size_t{y} * kWidth + x) * 4 + 3] * 16 + 0.5f) != 2 || luma(flames, x, y) < 0.05) continue;
      picture += luma(shown, x, y);
      ownLight += luma(flames, x, y);
      ++counted;
    }
  }
  ASSERT_GT(counted, 50) << "flames burn before the logs";
  EXPECT_LT(picture, 0.65 * ownLight);
}

// A picture's pixel (x, y) as red, green and blue.
std::array<double, 3> rgbAt(const testing::LinearPicture& picture, std::uint32_t x, std::uint32_t y) {
  const float* p = &picture[(std::size_t{y} * kWidth + x) * 4];
  return {p[0], p[1], p[2]};
}

// The front log is a cylinder lit by the flames over and behind it: across its face the picture falls from its
// top, turned up to the flames, to its middle, turned to the eye, and its underside, lit only by the glow of the
// bed under it; a log shaded flat, or lit as much from below as from above, reads as a plank. Its sawn ends,
// turned to the room, show pale wood, brighter than the middle of its bark. The processor's gas is small enough
// to burn here as it burns on screen, where a box of a few cells floods the bed under the log with flames.
TEST_F(WoodFireGpuTest, TheFrontLogShadesRoundAndShowsItsPaleSawnEnds) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_WOODFIRE_TIER", std::nullopt);
  context_.tier.processor = true;
  std::unique_ptr<WoodFireEffect> place = open();
  ASSERT_TRUE(place);
  testing::LinearPicture shown;
  for (int i = 0; i < 16; ++i) shown = frame(*place, false);
  ASSERT_EQ(sizeOf(place->shown()), (PixelSize{kWidth, kHeight}));
  ASSERT_EQ(place->view().fade, 1.0f);
  const testing::LinearPicture colour = readHalves(*place->composed()[0]);
  const testing::LinearPicture facing = readHalves(*place->composed()[1]);
  const testing::LinearPicture flames = readHalves(*place->composed()[2]);
  // The front log lies about 1.6 m from the eye, the logs behind it 1.75 m and more.
  constexpr float kFrontLog = 1.7f;
  struct Band {
    const char* name;
    int material;
    float lowest, highest;  // of the normal's height
    double sum = 0;
    int count = 0;
  } bands[] = {{"top", 2, 0.55f, 1.0f}, {"middle", 2, -0.15f, 0.15f}, {"underside", 2, -1.0f, -0.45f},
               {"sawn ends", 3, -0.3f, 0.3f}};
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const std::size_t at = (std::size_t{y} * kWidth + x) * 4;
      if (facing[at + 3] > kFrontLog || luma(flames, x, y) > 0.03) continue;
      for (Band& band : bands) {
        if (int(colour[at + 3] * 16 + 0.5f) != band.material) continue;
        if (facing[at + 1] < band.lowest || facing[at + 1] > band.highest) continue;
        band.sum += luma(shown, x, y);
        ++band.count;
      }
    }
  }
  for (const Band& band : bands) {
    ASSERT_GT(band.count, 8) << band.name;
  }
  const auto mean = [](const Band& band) { return band.sum / band.count; };
  EXPECT_GT(mean(bands[0]), 2.5 * mean(bands[1])) << "the top, lit by the flames, over the face";
  EXPECT_GT(mean(bands[0]), 1.5 * mean(bands[2])) << "the top over the underside, though the bed's glow lights it";
  EXPECT_GT(mean(bands[3]), 2.3 * mean(bands[1])) << "the pale sawn ends over the bark";
}

// The cones burn with flames of their colours, as cones soaked in salts do, rather than showing as flat blobs of
// those colours: in silence each keeps the colour of its first note, and over the top of the front log's cone,
// red, rises a tongue far redder than the fire beside it.
TEST_F(WoodFireGpuTest, TheConesBurnWithFlamesOfTheirColours) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_WOODFIRE_TIER", "lower");
  std::unique_ptr<WoodFireEffect> place = open();
  ASSERT_TRUE(place);
  testing::LinearPicture shown;
  for (int i = 0; i < 15; ++i) shown = frame(*place, false);
  ASSERT_EQ(place->view().fade, 1.0f);
  // The front log's cone (size 0.078) as drawn, 3 cm over its top.
  const auto [x, y] = pixelOf(0.02, 0.2064 + 0.3 * 0.078 + 0.03, 0.036);
  const std::array<double, 3> tongue = rgbAt(shown, std::uint32_t(x), std::uint32_t(y));
  const std::array<double, 3> beside = rgbAt(shown, std::uint32_t(x + 12), std::uint32_t(y));
  EXPECT_LT(tongue[1] / tongue[0], 0.7 * beside[1] / beside[0]) << "a red tongue over the red cone";
  EXPECT_GT(tongue[0], beside[0]) << "the tongue burns brighter than the fire beside it";
}

// The bed of coals glows as embers do, under white however hot the music makes the fire: a clipped bar of coals
// loses their cracks and lumps. Its glow still varies across the bed.
TEST_F(WoodFireGpuTest, TheBedOfCoalsGlowsUnderWhite) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_WOODFIRE_TIER", std::nullopt);
  context_.tier.processor = true;
  std::unique_ptr<WoodFireEffect> place = open();
  ASSERT_TRUE(place);
  testing::LinearPicture shown;
  for (int i = 0; i < 24; ++i) shown = frame(*place, true);
  ASSERT_EQ(sizeOf(place->shown()), (PixelSize{kWidth, kHeight}));
  const testing::LinearPicture colour = readHalves(*place->composed()[0]);
  int coals = 0;
  double reddest = 0, sum = 0, squares = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const std::size_t at = (std::size_t{y} * kWidth + x) * 4;
      if (int(colour[at + 3] * 16 + 0.5f) != 4) continue;
      ++coals;
      reddest = std::max(reddest, double(shown[at]));
      sum += shown[at], squares += double(shown[at]) * shown[at];
    }
  }
  ASSERT_GT(coals, 20) << "the bed is seen";
  EXPECT_LT(reddest, 0.8) << "under white";
  const double mean = sum / coals;
  EXPECT_GT(mean, 0.05) << "and aglow";
  EXPECT_GT(std::sqrt(std::max(squares / coals - mean * mean, 0.0)), 0.15 * mean) << "in lumps, not one flat bar";
}

// Where the hearth's view stands.
constexpr double kKettleEye[3] = {0.0, 0.42, 1.62};
// The kettle's round body, and its spout: a rod with rounded ends running out of the body.
constexpr double kBodyCentre[3] = {-0.3, 0.085, 0.45}, kBodyRadii[3] = {0.088, 0.085, 0.088};
constexpr double kSpoutStart[3] = {-0.235, 0.075, 0.458}, kSpoutEnd[3] = {-0.152, 0.186, 0.485}, kSpoutRadius = 0.01;

// The eye's way through the point (u, v) of a picture of `aspect`, as the hearth's view draws it.
std::array<double, 3> wayThrough(double u, double v, double aspect) {
  const double forward[3] = {0.0, -0.09036, -0.99591}, upward[3] = {0.0, 0.99591, -0.09036};
  const double across = (2 * u - 1) * aspect * 0.2752, up = (1 - 2 * v) * 0.2752;
  std::array<double, 3> way{};
  for (int k = 0; k < 3; ++k) way[k] = forward[k] + across * (k == 0 ? 1.0 : 0.0) + up * upward[k];
  const double length = std::sqrt(way[0] * way[0] + way[1] * way[1] + way[2] * way[2]);
  for (double& w : way) w /= length;
  return way;
}

// The way from `eye` against the kettle's round body: how far, in metres, it passes outside the body (less than 0
// through it), how far along the way it passes nearest, and how far along it meets the body.
struct PastKettleBody {
  double apart, along, met;
};

PastKettleBody pastKettleBody(const std::array<double, 3>& way, const double* eye = kKettleEye) {
  double o[3], d[3], od = 0, dd = 0, oo = 0;
  for (int k = 0; k < 3; ++k) {
    o[k] = (eye[k] - kBodyCentre[k]) / kBodyRadii[k], d[k] = way[k] / kBodyRadii[k];
    od += o[k] * d[k], dd += d[k] * d[k], oo += o[k] * o[k];
  }
  const double along = -od / dd;
  double closest = 0;
  for (int k = 0; k < 3; ++k) closest += (o[k] + d[k] * along) * (o[k] + d[k] * along);
  const double h = od * od - dd * (oo - 1);
  return {(std::sqrt(closest) - 1.0) * 0.087, along, h >= 0 ? (-od - std::sqrt(h)) / dd : 0.0};
}

// How many of the four composed pixels round the screen pixel (x, y) show the kettle's copper.
int copperAround(const std::vector<bool>& copper, std::uint32_t x, std::uint32_t y) {
  const double fx = (x + 0.5) * kSmallWidth / kWidth - 0.5, fy = (y + 0.5) * kSmallHeight / kHeight - 0.5;
  int onCopper = 0;
  for (int k = 0; k < 4; ++k) {
    const std::int64_t tx = std::clamp<std::int64_t>(std::int64_t(std::floor(fx)) + (k & 1), 0, kSmallWidth - 1);
    const std::int64_t ty = std::clamp<std::int64_t>(std::int64_t(std::floor(fy)) + (k >> 1), 0, kSmallHeight - 1);
    onCopper += copper[std::size_t(ty) * kSmallWidth + std::size_t(tx)] ? 1 : 0;
  }
  return onCopper;
}

// On the processor the hearth is composed at a third of a large screen's size and stretched; the stretch draws
// the kettle's round body at the screen's own pixels: over a composed picture bright where its pixel's centre
// sees the body and dark elsewhere, with the room's copper there, a screen pixel clearly inside or outside the
// body's outline, among composed pixels of both, shows its own side's light alone. A plain stretch would step
// the outline in the composed pixels.
TEST_F(WoodFireGpuTest, TheProcessorsStretchDrawsTheKettlesOutlineAtTheScreensPixels) {
  constexpr float kCopperLight = 0.6f, kRoomLight = 0.05f;
  const double aspect = double(kWidth) / kHeight;
  std::vector<float> composed(std::size_t{kSmallWidth} * kSmallHeight * 4, 1.0f), room(composed.size(), 0.0f),
      second(composed.size(), 0.0f);
  std::vector<bool> copper(std::size_t{kSmallWidth} * kSmallHeight);
  for (std::uint32_t y = 0; y < kSmallHeight; ++y) {
    for (std::uint32_t x = 0; x < kSmallWidth; ++x) {
      const std::size_t at = std::size_t{y} * kSmallWidth + x;
      const PastKettleBody past = pastKettleBody(wayThrough((x + 0.5) / kSmallWidth, (y + 0.5) / kSmallHeight, aspect));
      copper[at] = past.apart < 0;
      for (int c = 0; c < 3; ++c) composed[at * 4 + c] = copper[at] ? kCopperLight : kRoomLight;
      room[at * 4 + 3] = copper[at] ? 7.0f / 16.0f : 1.0f / 16.0f;
      second[at * 4 + 3] = copper[at] ? float(past.met) : 100.0f;
    }
  }
  WoodFireView view;
  view.aspect = float(aspect);
  view.width = kSmallWidth, view.height = kSmallHeight;
  const testing::LinearPicture screen = stretched(view, composed, room, second);
  ASSERT_FALSE(screen.empty()) << said();
  // The body's left side, from under its lid and handle down to over its foot; its spout stands on its right.
  const double left = pixelOf(-0.3 - 0.088, 0.085, 0.45).first, right = pixelOf(-0.3, 0.085, 0.45).first;
  const double top = pixelOf(-0.3, 0.125, 0.45).second, bottom = pixelOf(-0.3, 0.03, 0.45).second;
  const double pixel = 2 * 0.2752 / kHeight;
  std::size_t edge = 0, ownSide = 0;
  for (std::uint32_t y = std::uint32_t(top); y < std::uint32_t(bottom); ++y) {
    for (std::uint32_t x = std::uint32_t(std::max(left - 6, 0.0)); x < std::uint32_t(right); ++x) {
      const PastKettleBody past = pastKettleBody(wayThrough((x + 0.5) / kWidth, (y + 0.5) / kHeight, aspect));
      if (std::abs(past.apart / (past.along * pixel)) < 1.0) continue;
      const int onCopper = copperAround(copper, x, y);
      if (onCopper == 0 || onCopper == 4) continue;
      ++edge;
      const float expected = past.apart < 0 ? kCopperLight : kRoomLight;
      if (std::abs(screen[(std::size_t{y} * kWidth + x) * 4 + 1] - expected) < 0.005f) ++ownSide;
    }
  }
  ASSERT_GT(edge, 20u) << "the body's outline crosses the composed pixels";
  EXPECT_GT(ownSide * 10, edge * 9) << "screen pixels along the outline showing their own side alone: " << ownSide
                                    << " of " << edge;
  EXPECT_TRUE(refusals().empty()) << said();
}

// The eye close on the kettle's foot: the way through the point (u, v) of a picture of `aspect` seen with `lens`
// from `eye` toward `target`, as the hearth's view draws it.
std::array<double, 3> wayToward(const std::array<double, 3>& target, double lens, double u, double v, double aspect,
                                const double* eye = kKettleEye) {
  double forward[3], length = 0;
  for (int k = 0; k < 3; ++k) forward[k] = target[k] - eye[k], length += forward[k] * forward[k];
  for (double& f : forward) f /= std::sqrt(length);
  const double level = std::hypot(forward[0], forward[2]);
  const double right[3] = {-forward[2] / level, 0.0, forward[0] / level};
  const double up[3] = {right[1] * forward[2] - right[2] * forward[1], right[2] * forward[0] - right[0] * forward[2],
                        right[0] * forward[1] - right[1] * forward[0]};
  const double across = (2 * u - 1) * aspect * lens, upward = (1 - 2 * v) * lens;
  std::array<double, 3> way{};
  double wayLength = 0;
  for (int k = 0; k < 3; ++k) way[k] = forward[k] + across * right[k] + upward * up[k], wayLength += way[k] * way[k];
  for (double& w : way) w /= std::sqrt(wayLength);
  return way;
}

// Where the eye's way enters the kettle's foot, a box 10.8 cm square standing from 4 mm under the hearth stone's
// top to 16 mm over the stone, its rounding left out: how far along, or 0 when it misses.
double intoKettleFoot(const std::array<double, 3>& way, std::array<double, 3>& entry) {
  constexpr double kLow[3] = {-0.354, -0.004, 0.396}, kHigh[3] = {-0.246, 0.016, 0.504};
  double enter = 0, leave = 1e9;
  for (int k = 0; k < 3; ++k) {
    const double a = (kLow[k] - kKettleEye[k]) / way[k], b = (kHigh[k] - kKettleEye[k]) / way[k];
    enter = std::max(enter, std::min(a, b)), leave = std::min(leave, std::max(a, b));
  }
  if (enter >= leave) return 0;
  for (int k = 0; k < 3; ++k) entry[k] = kKettleEye[k] + way[k] * enter;
  return enter;
}

// On the processor the stretch draws the kettle's foot where the small picture shows it: the part of the foot sunk
// in the hearth stone, under the stone's top 4 mm up, is hidden by the stone, so a screen pixel whose line would
// meet only that part shows the stone beside the foot, not the foot's copper, even where the composed pixels it
// lies among are some of the foot; else the foot's edge there steps in the composed pixels.
TEST_F(WoodFireGpuTest, TheProcessorsStretchHidesTheKettlesFootInTheHearthStone) {
  constexpr float kCopperLight = 0.6f, kRoomLight = 0.05f, kLens = 0.06f;
  constexpr std::array<double, 3> kTarget{-0.25, 0.004, 0.5};
  const double aspect = double(kWidth) / kHeight;
  // What the small picture's pixel or the screen's pixel at (u, v) shows: the copper body or the foot over the
  // stone, at the distance met, or the room (0).
  const auto kettleMet = [&](double u, double v) {
    const std::array<double, 3> way = wayToward(kTarget, kLens, u, v, aspect);
    std::array<double, 3> entry{};
    const double foot = intoKettleFoot(way, entry);
    const PastKettleBody body = pastKettleBody(way);
    if (body.apart < 0 && (foot == 0 || body.met < foot)) return body.met;
    return foot > 0 && entry[1] >= 0.004 ? foot : 0.0;
  };
  std::vector<float> composed(std::size_t{kSmallWidth} * kSmallHeight * 4, 1.0f), room(composed.size(), 0.0f),
      second(composed.size(), 0.0f);
  std::vector<bool> copper(std::size_t{kSmallWidth} * kSmallHeight);
  for (std::uint32_t y = 0; y < kSmallHeight; ++y) {
    for (std::uint32_t x = 0; x < kSmallWidth; ++x) {
      const std::size_t at = std::size_t{y} * kSmallWidth + x;
      const double met = kettleMet((x + 0.5) / kSmallWidth, (y + 0.5) / kSmallHeight);
      copper[at] = met > 0;
      for (int c = 0; c < 3; ++c) composed[at * 4 + c] = copper[at] ? kCopperLight : kRoomLight;
      room[at * 4 + 3] = copper[at] ? 7.0f / 16.0f : 5.0f / 16.0f;
      second[at * 4 + 3] = copper[at] ? float(met) : 1.3f;
    }
  }
  WoodFireView view;
  view.aspect = float(aspect);
  view.lens = kLens;
  view.target = {float(kTarget[0]), float(kTarget[1]), float(kTarget[2])};
  view.width = kSmallWidth, view.height = kSmallHeight;
  const testing::LinearPicture screen = stretched(view, composed, room, second);
  ASSERT_FALSE(screen.empty()) << said();
  // Screen pixels whose line meets the foot 1.4 mm or more, over a pixel, under the stone's top (sunk) or over it
  // on its front (standing), away from the foot's rounded edges and its body, among composed pixels of the foot and
  // of the room.
  std::size_t sunk = 0, stone = 0, standing = 0, foot = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const std::array<double, 3> way = wayToward(kTarget, kLens, (x + 0.5) / kWidth, (y + 0.5) / kHeight, aspect);
      std::array<double, 3> entry{};
      if (intoKettleFoot(way, entry) == 0 || pastKettleBody(way).apart < 0.002) continue;
      if (std::min(std::abs(entry[0] + 0.3), std::abs(entry[2] - 0.45)) > 0.048) continue;
      const bool under = entry[1] <= 0.0026, over = entry[1] >= 0.0054 && entry[1] <= 0.0126 && entry[2] > 0.5039;
      if (!under && !over) continue;
      const int onCopper = copperAround(copper, x, y);
      if (onCopper == 0 || onCopper == 4) continue;
      const float light = screen[(std::size_t{y} * kWidth + x) * 4 + 1];
      if (under) ++sunk, stone += std::abs(light - kRoomLight) < 0.01f ? 1 : 0;
      if (over) ++standing, foot += std::abs(light - kCopperLight) < 0.01f ? 1 : 0;
    }
  }
  ASSERT_GT(sunk, 20u) << "the foot's sunk part lies among composed pixels of both";
  ASSERT_GT(standing, 20u) << "and its front over the stone";
  EXPECT_GT(stone * 10, sunk * 9) << "screen pixels over the foot's sunk part showing the stone: " << stone << " of "
                                  << sunk;
  EXPECT_GT(foot * 10, standing * 9) << "screen pixels on the foot's front showing its copper: " << foot << " of "
                                     << standing;
  EXPECT_TRUE(refusals().empty()) << said();
}

// The way from `eye` against the kettle's spout: how far along it meets the spout, or 0 when it misses.
double intoKettleSpout(const std::array<double, 3>& way, const double* eye) {
  const auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  double rod[3], fromStart[3], fromEnd[3];
  for (int k = 0; k < 3; ++k) {
    rod[k] = kSpoutEnd[k] - kSpoutStart[k], fromStart[k] = eye[k] - kSpoutStart[k], fromEnd[k] = eye[k] - kSpoutEnd[k];
  }
  const double rr = dot(rod, rod), rw = dot(rod, way.data()), rs = dot(rod, fromStart);
  const double a = rr - rw * rw, b = rr * dot(way.data(), fromStart) - rs * rw;
  const double c = rr * dot(fromStart, fromStart) - rs * rs - kSpoutRadius * kSpoutRadius * rr, h = b * b - a * c;
  if (h < 0) return 0;
  const double t = (-b - std::sqrt(h)) / a, along = rs + t * rw;
  if (along > 0 && along < rr) return t;
  const double* end = along <= 0 ? fromStart : fromEnd;
  const double endB = dot(way.data(), end), endH = endB * endB - dot(end, end) + kSpoutRadius * kSpoutRadius;
  return endH > 0 ? -endB - std::sqrt(endH) : 0;
}

// How much nearer a point lies to the kettle's body than to its spout, in metres, as the shaders measure both.
double bodyNearerThanSpout(const std::array<double, 3>& p) {
  double rod = 0, along = 0;
  for (int k = 0; k < 3; ++k) {
    rod += (kSpoutEnd[k] - kSpoutStart[k]) * (kSpoutEnd[k] - kSpoutStart[k]);
    along += (p[k] - kSpoutStart[k]) * (kSpoutEnd[k] - kSpoutStart[k]);
  }
  const double share = std::clamp(along / rod, 0.0, 1.0);
  double off = 0, inBody = 0;
  for (int k = 0; k < 3; ++k) {
    const double o = p[k] - kSpoutStart[k] - (kSpoutEnd[k] - kSpoutStart[k]) * share;
    off += o * o, inBody += (p[k] - kBodyCentre[k]) * (p[k] - kBodyCentre[k]) / (kBodyRadii[k] * kBodyRadii[k]);
  }
  return (std::sqrt(inBody) - 1.0) * 0.08 - (std::sqrt(off) - kSpoutRadius);
}

// On the processor the kettle's spout runs into its body along a smooth seam: the stretch, close on the joint,
// over a composed picture with the body bright, the spout darker and the small pixels on the seam darker still
// (the room's normals there are bent between the two), shows a screen pixel clear of the seam in its own side's
// light alone, a screen pixel the seam crosses in a blend of both by how much of it each covers, and none darker
// than the spout. A stretch that gives each screen pixel whole to one side steps the seam in the screen's pixels,
// and one that stretches the seam's small pixels over their neighbours leaves a dark notch. The blend is as wide
// as a screen pixel however far the eye stands: seen from the hearth's eye, and from three times as far through a
// lens a third as wide.
TEST_F(WoodFireGpuTest, TheProcessorsStretchJoinsTheSpoutToTheBodyAlongASmoothSeam) {
  constexpr float kBodyLight = 0.6f, kSpoutLight = 0.25f, kSeamLight = 0.05f, kRoomLight = 0.02f, kLens = 0.06f;
  constexpr std::array<double, 3> kTarget{-0.217, 0.108, 0.47};
  const double aspect = double(kWidth) / kHeight;
  enum Side { kRoom, kBody, kSpout };
  for (const double farther : {1.0, 3.0}) {
    SCOPED_TRACE("the eye " + std::to_string(farther) + " times as far");
    double eye[3];
    for (int k = 0; k < 3; ++k) eye[k] = kTarget[k] + (kKettleEye[k] - kTarget[k]) * farther;
    const double lens = kLens / farther;
    // What the line through the point (u, v) of the small picture or the screen meets first, how far along, and
    // where.
    const auto sideMet = [&](double u, double v, double& met, std::array<double, 3>& point) {
      const std::array<double, 3> way = wayToward(kTarget, lens, u, v, aspect, eye);
      const PastKettleBody body = pastKettleBody(way, eye);
      const double spout = intoKettleSpout(way, eye);
      met = body.apart < 0 && (spout <= 0 || body.met < spout) ? body.met : spout;
      for (int k = 0; k < 3; ++k) point[k] = eye[k] + way[k] * met;
      return met <= 0 ? kRoom : met == body.met ? kBody : kSpout;
    };
    std::vector<float> composed(std::size_t{kSmallWidth} * kSmallHeight * 4, 1.0f), room(composed.size(), 0.0f),
        second(composed.size(), 0.0f);
    std::vector<bool> bodyLit(std::size_t{kSmallWidth} * kSmallHeight), spoutLit(bodyLit.size()),
        seam(bodyLit.size());
    for (std::uint32_t y = 0; y < kSmallHeight; ++y) {
      for (std::uint32_t x = 0; x < kSmallWidth; ++x) {
        const std::size_t at = std::size_t{y} * kSmallWidth + x;
        double met = 0;
        std::array<double, 3> point{};
        const Side side = sideMet((x + 0.5) / kSmallWidth, (y + 0.5) / kSmallHeight, met, point);
        seam[at] = side != kRoom && std::abs(bodyNearerThanSpout(point)) < 0.001;
        bodyLit[at] = side == kBody && !seam[at], spoutLit[at] = side == kSpout && !seam[at];
        const float light = side == kRoom ? kRoomLight
                            : seam[at]    ? kSeamLight
                            : side == kBody ? kBodyLight
                                            : kSpoutLight;
        for (int c = 0; c < 3; ++c) composed[at * 4 + c] = light;
        room[at * 4 + 3] = side == kRoom ? 5.0f / 16.0f : 7.0f / 16.0f;
        second[at * 4 + 3] = side == kRoom ? float(1.3 * farther) : float(met);
      }
    }
    WoodFireView view;
    view.eye = {float(eye[0]), float(eye[1]), float(eye[2])};
    view.aspect = float(aspect);
    view.lens = float(lens);
    view.target = {float(kTarget[0]), float(kTarget[1]), float(kTarget[2])};
    view.width = kSmallWidth, view.height = kSmallHeight;
    const testing::LinearPicture screen = stretched(view, composed, room, second);
    ASSERT_FALSE(screen.empty()) << said();
    // The share of the body among 25 lines through the square `reach` pixels each way round the screen pixel's
    // middle, or -1 when one of them misses the kettle.
    const auto bodyShare = [&](std::uint32_t x, std::uint32_t y, double reach) {
      int onBody = 0;
      for (int i = 0; i < 25; ++i) {
        const double u = (x + 0.5 + reach * (i % 5 - 2) / 2.0) / kWidth;
        const double v = (y + 0.5 + reach * (i / 5 - 2) / 2.0) / kHeight;
        double met = 0;
        std::array<double, 3> point{};
        const Side side = sideMet(u, v, met, point);
        if (side == kRoom) return -1.0;
        onBody += side == kBody ? 1 : 0;
      }
      return onBody / 25.0;
    };
    // Screen pixels among composed pixels of both sides or of the seam, away from the kettle's outline: clear of
    // the seam by a pixel, or crossed by it near their middle.
    std::size_t clear = 0, ownSide = 0, crossed = 0, blended = 0, darker = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        const bool bothSides = copperAround(bodyLit, x, y) > 0 && copperAround(spoutLit, x, y) > 0;
        if (!bothSides && copperAround(seam, x, y) == 0) continue;
        const double around = bodyShare(x, y, 1.0), within = bodyShare(x, y, 0.5);
        if (around < 0) continue;
        const float light = screen[(std::size_t{y} * kWidth + x) * 4 + 1];
        darker += light < kSpoutLight - 0.01f ? 1 : 0;
        if (around == 0 || around == 1) {
          ++clear;
          ownSide += std::abs(light - (around == 1 ? kBodyLight : kSpoutLight)) < 0.01f ? 1 : 0;
        } else if (within >= 0.3 && within <= 0.7) {
          ++crossed;
          const double expected = within * kBodyLight + (1 - within) * kSpoutLight;
          blended += std::abs(light - expected) < 0.25 * (kBodyLight - kSpoutLight) ? 1 : 0;
        }
      }
    }
    ASSERT_GT(clear, 20u) << "the seam lies among composed pixels of both sides";
    ASSERT_GT(crossed, 10u) << "and crosses screen pixels";
    EXPECT_GT(ownSide * 10, clear * 9) << "screen pixels clear of the seam in their own side's light: " << ownSide
                                       << " of " << clear;
    EXPECT_GT(blended * 10, crossed * 9) << "screen pixels the seam crosses blending both sides: " << blended
                                         << " of " << crossed;
    EXPECT_EQ(darker, 0u) << "screen pixels by the seam darker than the spout";
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// What the room pass met at a pixel of its first picture, as the stretch tells the logs and the pan apart: a log's
// bark, a log's sawn end, the pan, the kettle, or the room behind them.
enum class RoomThing { kBehind, kBark, kSawnEnd, kPan, kKettle };

RoomThing roomThingAt(const testing::LinearPicture& colour, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
  switch (int(colour[(std::size_t{y} * width + x) * 4 + 3] * 16 + 0.5f)) {
    case 2: return RoomThing::kBark;
    case 3: return RoomThing::kSawnEnd;
    case 7: return RoomThing::kKettle;
    case 8: return RoomThing::kPan;
    default: return RoomThing::kBehind;
  }
}

// On the processor the stretch draws the logs, their sawn ends and the chestnut pan at the screen's own pixels:
// over a composed picture in one light for each of them and the room behind, a screen pixel whose own and
// neighbouring lines meet one of them, among composed pixels of several, shows that one's light alone, as the room
// drawn at the screen's size shows there. A plain stretch steps their outlines, the edges of the sawn ends and the
// pan's handle in the composed pixels, blending the lights of both sides over three screen pixels.
TEST_F(WoodFireGpuTest, TheProcessorsStretchDrawsTheLogsAndThePanAtTheScreensPixels) {
  const std::array<float, 4> kLights{0.9f, 0.3f, 0.6f, 0.05f};  // behind, bark, sawn end, pan
  WoodFireView view;
  view.aspect = float(kWidth) / kHeight;
  view.width = kSmallWidth, view.height = kSmallHeight;
  const auto [smallColour, smallSecond] = room(view, kSmallWidth, kSmallHeight);
  view.width = kWidth, view.height = kHeight;
  const auto [wholeColour, wholeSecond] = room(view, kWidth, kHeight);
  ASSERT_FALSE(smallColour.empty() || wholeColour.empty()) << said();
  std::vector<float> composed(smallColour.size(), 1.0f);
  for (std::uint32_t y = 0; y < kSmallHeight; ++y) {
    for (std::uint32_t x = 0; x < kSmallWidth; ++x) {
      const RoomThing thing = roomThingAt(smallColour, kSmallWidth, x, y);
      const float light = thing == RoomThing::kKettle ? kLights[0] : kLights[std::size_t(thing)];
      for (int c = 0; c < 3; ++c) composed[(std::size_t{y} * kSmallWidth + x) * 4 + c] = light;
    }
  }
  view.width = kSmallWidth, view.height = kSmallHeight;
  const testing::LinearPicture screen = stretched(view, composed, smallColour, smallSecond);
  ASSERT_FALSE(screen.empty()) << said();
  // What the four composed pixels a plain stretch blends at the screen pixel (x, y) show: whether they are of
  // more than one thing, and whether the kettle is among them.
  const auto smallAround = [&](std::uint32_t x, std::uint32_t y, bool& kettle) {
    const double fx = (x + 0.5) * kSmallWidth / kWidth - 0.5, fy = (y + 0.5) * kSmallHeight / kHeight - 0.5;
    std::array<RoomThing, 4> things{};
    for (int k = 0; k < 4; ++k) {
      const auto tx = std::uint32_t(std::clamp<std::int64_t>(std::int64_t(std::floor(fx)) + (k & 1), 0, kSmallWidth - 1));
      const auto ty = std::uint32_t(std::clamp<std::int64_t>(std::int64_t(std::floor(fy)) + (k >> 1), 0, kSmallHeight - 1));
      things[std::size_t(k)] = roomThingAt(smallColour, kSmallWidth, tx, ty);
    }
    kettle = std::find(things.begin(), things.end(), RoomThing::kKettle) != things.end();
    return std::find_if(things.begin(), things.end(), [&](RoomThing t) { return t != things[0]; }) != things.end();
  };
  std::array<std::size_t, 4> edge{}, ownLight{};
  for (std::uint32_t y = 1; y + 1 < kHeight; ++y) {
    for (std::uint32_t x = 1; x + 1 < kWidth; ++x) {
      bool kettle = false;
      if (!smallAround(x, y, kettle) || kettle) continue;
      const RoomThing here = roomThingAt(wholeColour, kWidth, x, y);
      bool alike = here != RoomThing::kKettle;
      for (int k = 0; k < 9; ++k) alike = alike && roomThingAt(wholeColour, kWidth, x + k % 3 - 1, y + k / 3 - 1) == here;
      if (!alike) continue;
      const std::size_t thing = std::size_t(here);
      ++edge[thing];
      ownLight[thing] += std::abs(screen[(std::size_t{y} * kWidth + x) * 4 + 1] - kLights[thing]) < 0.01f ? 1 : 0;
    }
  }
  const std::array<const char*, 4> names{"the room behind", "bark", "sawn ends", "the pan"};
  for (std::size_t thing = 0; thing < 4; ++thing) {
    SCOPED_TRACE(names[thing]);
    ASSERT_GT(edge[thing], 15u) << "screen pixels among composed pixels of several things";
    EXPECT_GT(ownLight[thing] * 10, edge[thing] * 9) << "screen pixels showing their own thing's light alone: "
                                                     << ownLight[thing] << " of " << edge[thing];
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// On the processor the composed picture leaves the kettle's outline to the stretch: the room's pixels beside the
// kettle's body, on its left against the dark bricks, are lit as the room is a little farther out, not tinted with
// the kettle's copper, which the stretch would spread into a halo.
TEST_F(WoodFireGpuTest, OnTheProcessorTheRoomBesideTheKettleIsNotTintedWithItsCopper) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_WOODFIRE_TIER", std::nullopt);
  context_.tier.processor = true;
  std::unique_ptr<WoodFireEffect> place = open();
  ASSERT_TRUE(place);
  for (int i = 0; i < 16; ++i) frame(*place, false, false, {1280, 720});
  ASSERT_EQ(place->view().fade, 1.0f);
  const PixelSize size = sizeOf(place->shown());
  const testing::LinearPicture room = readHalves(*place->composed()[0]), shown = readHalves(*place->shown());
  ASSERT_EQ(room.size(), std::size_t{size.width} * size.height * 4);
  const auto copperAt = [&](std::uint32_t x, std::uint32_t y) {
    return int(room[(std::size_t{y} * size.width + x) * 4 + 3] * 16 + 0.5f) == 7;
  };
  const auto lumaAt = [&](std::uint32_t x, std::uint32_t y) {
    const float* p = &shown[(std::size_t{y} * size.width + x) * 4];
    return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
  };
  // Each row through the middle of the body: its first copper pixel from the left, the room's pixel before it and
  // the room's pixel three farther out.
  double beside = 0, farther = 0;
  int rows = 0;
  for (std::uint32_t y = size.height * 3 / 4; y < size.height * 7 / 8; ++y) {
    for (std::uint32_t x = 4; x < size.width / 3; ++x) {
      if (!copperAt(x, y)) continue;
      if (!copperAt(x - 1, y) && !copperAt(x - 4, y)) beside += lumaAt(x - 1, y), farther += lumaAt(x - 4, y), ++rows;
      break;
    }
  }
  ASSERT_GT(rows, 5) << "the kettle's body is met";
  EXPECT_LT(beside, 1.1 * farther) << "the room beside the kettle, " << beside / rows << ", against farther out, "
                                   << farther / rows;
}

}  // namespace
}  // namespace lum
