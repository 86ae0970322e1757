// The Filling Station on the software graphics at 320×240: the picture being built from the first frame, then the
// blue hour whose sign and pumps light with the music, over a wet forecourt darker than what it mirrors, whose
// puddles mirror the window's people; every thing of the scene met and the canopy's lamp lighting what stands under
// it; each traced pixel of the forecourt guided wholly as water or wholly as asphalt, and the screen pass drawing the
// puddles' edges at the screen's pixels; a round of its smoothing leaving the open sky as traced; and its start in a
// whole slot of the station clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "places/TracedJourneyTest.h"
#include "places/vol5/StationEffect.h"
#include "places/vol5/StationMusic.h"
#include "render/DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/TextureDescription.h"
#include "render/vulkan/VulkanDevice.h"
#include "testing/LinearPicture.h"

namespace lum {
namespace {

class StationGpuTest : public testing::TracedJourneyTest<StationEffect> {
 protected:
  // The mean brightness of the rows from `first` to `last` (not included).
  static double meanOfRows(const testing::LinearPicture& picture, std::uint32_t first, std::uint32_t last) {
    double sum = 0;
    for (std::size_t at = std::size_t{first} * kScreen.width * 4; at < std::size_t{last} * kScreen.width * 4; at += 4) {
      sum += (picture[at] + picture[at + 1] + picture[at + 2]) / 3.0;
    }
    return sum / (double(last - first) * kScreen.width);
  }
};

TEST_F(StationGpuTest, ABlueHourWhoseSignLightsWithTheMusic) {
  const testing::LinearPicture silent = frames(25, 0.0f);
  EXPECT_GT(testing::lumaSpread(silent), 0.3);
  for (float value : silent) ASSERT_TRUE(std::isfinite(value));
  const testing::LinearPicture music = frames(30, 0.5f);
  std::size_t redder = 0;
  for (std::size_t i = 0; i < music.size(); i += 4) {
    if (music[i] > silent[i] + 0.1f && music[i] > music[i + 1] * 1.5f) ++redder;
  }
  EXPECT_GT(redder, music.size() / 4 / 200) << "the neon letters brighten";
  EXPECT_GT(place_->gauges().leftGlass, 0.3f);
  EXPECT_GT(place_->stationClock(), 0.0) << "the station clock runs with the beat";
}

// Colours of the picture told apart at 64 steps a channel.
std::size_t coloursIn(const testing::LinearPicture& picture) {
  std::set<std::uint32_t> colours;
  const auto step = [](float value) { return std::uint32_t(std::clamp(value, 0.0f, 1.0f) * 63.0f + 0.5f); };
  for (std::size_t i = 0; i + 3 < picture.size(); i += 4) {
    colours.insert(step(picture[i]) << 12 | step(picture[i + 1]) << 6 | step(picture[i + 2]));
  }
  return colours.size();
}

// From its first frame the station shows the picture its bake is building, coarse before the first sweep ends,
// and drawn as the program draws it, with nothing refused: also while a new size's film is begun behind the
// picture set aside.
TEST_F(StationGpuTest, ShowsThePictureBeingBuiltFromTheFirstFrameWithNoDrawRefused) {
  const std::uint64_t refusedBefore = vulkan::drawsRefused(device());
  const testing::LinearPicture first = framesAsShown(1);
  ASSERT_EQ(place_->bake().state(), 0) << "the first sweep is still under way";
  EXPECT_GT(coloursIn(first), 40u) << "a coarse picture, not a dark screen";
  const testing::LinearPicture built = framesAsShown(30);
  ASSERT_GE(place_->bake().state(), 1);
  EXPECT_LT(testing::meanDifference(first, built), 0.1) << "the coarse picture was the same scene";
  const testing::LinearPicture resized = framesAsShown(2, PixelSize{240, 240});
  EXPECT_GE(place_->bake().carries, 1u);
  EXPECT_GT(coloursIn(resized), 40u);
  EXPECT_EQ(vulkan::drawsRefused(device()) - refusedBefore, 0u);
}

// The program opens a place with two small frames no one sees. Their few rays are not stretched over the window
// at its first real frame, where they would show as blocks that the window's own rays then cover band by band: the
// window's film begins afresh, and its first picture is whole.
TEST_F(StationGpuTest, TheSmallUnseenFramesOfAnOpeningAreNotStretchedOverTheWindow) {
  frames(2, 0.0f, PixelSize{80, 60});
  ASSERT_GT(place_->bake().progress.raysPerPixel, 0u) << "the small frames traced their picture whole";
  ASSERT_EQ(place_->bake().state(), 0) << "a picture not fit to show yet";
  const testing::LinearPicture first = framesAsShown(1);
  EXPECT_EQ(place_->bake().carries, 0u) << "begun afresh at the window's size";
  EXPECT_GT(place_->bake().width, 80u);
  EXPECT_GT(coloursIn(first), 40u) << "a picture, not a dark screen";
}

// On the processor, too, the station's own screen pass is drawn over its picture from the first frame, while the
// film is only being built: the sign, the pumps and the flies the music moves are there from the first picture,
// never a still one, and the picture under them grows finer as the bands come in.
TEST_F(StationGpuTest, OnTheProcessorTheSignAndPumpsAreDrawnOverTheFirstPicture) {
  context_.tier.processor = true;
  place_ = std::make_unique<StationEffect>();
  ASSERT_TRUE(place_->create(context_));
  const testing::LinearPicture first = framesAsShown(1);
  ASSERT_EQ(place_->bake().state(), 0) << "the first sweep is still under way";
  EXPECT_GT(coloursIn(first), 40u) << "a coarse picture, not a dark screen";
  EXPECT_GT(apartFromDeveloped(first, 1.8f), 0.1f) << "the sign, pumps and people drawn over the picture";
}

// The wet forecourt mirrors the lit window, the lamps and the canopy: traced at 160×120, the smoothing that the
// mirrored surfaces guide keeps their images apart on the flat ground instead of spreading them into one glow.
TEST_F(StationGpuTest, TheWetForecourtKeepsItsMirrorImagesThroughTheSmoothing) {
  const testing::LinearPicture dusk = frames(40, 0.0f);
  double grain = 0;
  const std::uint32_t first = kScreen.height * 3 / 4;
  for (std::uint32_t y = first; y < kScreen.height; ++y) {
    for (std::uint32_t x = 0; x + 1 < kScreen.width; ++x) {
      const std::size_t at = (std::size_t{y} * kScreen.width + x) * 4;
      grain += std::abs(dusk[at + 4] + dusk[at + 5] + dusk[at + 6] - dusk[at] - dusk[at + 1] - dusk[at + 2]);
    }
  }
  grain /= double(kScreen.height - first) * (kScreen.width - 1);
  EXPECT_GT(grain, 0.015) << "the mirrored lights' edges across the ground, not one glow";
}

// After rain the forecourt is dark asphalt that mirrors only part of the light, in its puddles: the ground at the
// picture's foot stays well below the sky, the diner and the lamps it mirrors, where a near-perfect mirror would
// hand them back as bright as they are.
TEST_F(StationGpuTest, TheWetForecourtIsDarkerThanWhatItMirrors) {
  const testing::LinearPicture dusk = frames(40, 0.0f);
  const double ground = meanOfRows(dusk, kScreen.height * 3 / 4, kScreen.height);
  const double above = meanOfRows(dusk, 0, kScreen.height / 2);
  EXPECT_GT(ground, 0.0) << "the ground is lit";
  EXPECT_LT(ground, 0.75 * above) << "the ground mirrors darker than the scene above it";
}

// The puddles mirror the window's people as dark figures and hand the rest of the window's light back untouched:
// over the lower half, the screen falls far below its film, toned, mostly where a mirrored person stands.
TEST_F(StationGpuTest, ThePuddlesMirrorThePeopleAndOnlyThem) {
  const testing::LinearPicture screen = frames(40, 0.0f);
  ASSERT_TRUE(place_->bake().shows());
  const RenderTarget& shown = *place_->bake().shownPicture();
  const std::uint32_t width = shown.description().width, height = shown.description().height;
  const testing::LinearPicture film = readHalves(shown);
  ASSERT_EQ(film.size(), std::size_t{width} * height * 4);
  const auto tone = [](float value) {
    const float light = value * 1.8f;
    return std::clamp((light * (2.51f * light + 0.03f)) / (light * (2.43f * light + 0.59f) + 0.14f), 0.0f, 1.0f);
  };
  const auto luma = [](float r, float g, float b) { return 0.2126f * r + 0.7152f * g + 0.0722f * b; };
  std::size_t bright = 0, darkened = 0;
  for (std::uint32_t y = kScreen.height / 2; y < kScreen.height; ++y) {
    for (std::uint32_t x = 0; x < kScreen.width; ++x) {
      const std::size_t from = (std::size_t{y * height / kScreen.height} * width + x * width / kScreen.width) * 4;
      const std::size_t at = (std::size_t{y} * kScreen.width + x) * 4;
      const float toned = luma(tone(film[from]), tone(film[from + 1]), tone(film[from + 2]));
      if (toned < 0.3f) continue;
      ++bright;
      if (luma(screen[at], screen[at + 1], screen[at + 2]) < 0.5f * toned) ++darkened;
    }
  }
  // Edges the screen pass filters darken a few pixels anyway; the mirrored people add as many again.
  EXPECT_GT(darkened * 10, bright) << "mirrored people; darkened " << darkened;
  EXPECT_LT(darkened * 3, bright) << "the window's mirrored light between them kept; bright " << bright;
}

// Every thing of the scene is met where it stands, the small ones beside the large: the paint guide, the mean
// paint over each traced pixel, holds each thing's own paint and kind whole over some pixels.
TEST_F(StationGpuTest, EveryThingOfTheSceneIsMetInThePaintGuide) {
  frames(40, 0.0f);
  const RenderTarget* paint = place_->bake().guides().second;
  ASSERT_NE(paint, nullptr);
  const std::vector<float> guide =
      paint->description().format == PixelFormat::RGBA32Float ? readFloats(*paint) : readHalves(*paint);
  struct Thing {
    const char* name;
    std::array<float, 3> paint;
    float kind;
  };
  const Thing things[] = {
      {"the diner's wall", {0.55f, 0.52f, 0.46f}, 2}, {"its steel base", {0.13f, 0.13f, 0.14f}, 2},
      {"its roof trim", {0.5f, 0.08f, 0.07f}, 2},     {"the walk before it", {0.2f, 0.195f, 0.185f}, 4},
      {"the canopy", {0.7f, 0.68f, 0.62f}, 4},        {"the island", {0.3f, 0.3f, 0.3f}, 4},
      {"the red pump", {0.55f, 0.07f, 0.05f}, 5},     {"the blue pump", {0.08f, 0.22f, 0.45f}, 5},
      {"a glass globe", {0.8f, 0.8f, 0.8f}, 6},
  };
  for (const Thing& thing : things) {
    std::size_t whole = 0;
    for (std::size_t at = 0; at + 3 < guide.size(); at += 4) {
      bool same = std::abs(guide[at + 3] - thing.kind / 7.0f) < 0.005f;
      for (int c = 0; c < 3; ++c) same = same && std::abs(guide[at + c] - thing.paint[c]) < 0.005f;
      if (same) ++whole;
    }
    EXPECT_GE(whole, 4u) << thing.name;
  }
}

// Where the eye's way through the point (u, v) of a picture of `aspect` meets the ground, as the station's eye
// looks: x and z in metres; none when it looks level or up.
std::optional<std::array<float, 2>> groundSeenAt(float u, float v, float aspect) {
  constexpr float kEyeX = 2.2f, kEyeY = 1.7f, kEyeZ = 16.0f;
  const float lens = 0.4f * std::max(1.0f, 1.5f / std::max(aspect, 0.2f));
  const auto normalised = [](std::array<float, 3> a) {
    const float length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    return std::array<float, 3>{a[0] / length, a[1] / length, a[2] / length};
  };
  const std::array<float, 3> forward = normalised({-0.05f, 0.1f, -1.0f});
  const std::array<float, 3> right = normalised({-forward[2], 0.0f, forward[0]});
  const std::array<float, 3> up = {right[1] * forward[2] - right[2] * forward[1],
                                   right[2] * forward[0] - right[0] * forward[2],
                                   right[0] * forward[1] - right[1] * forward[0]};
  const float across = (u * 2.0f - 1.0f) * aspect * lens, upward = (1.0f - v * 2.0f) * lens;
  std::array<float, 3> way{};
  for (int k = 0; k < 3; ++k) way[k] = forward[k] + right[k] * across + up[k] * upward;
  if (way[1] >= -1e-4f) return std::nullopt;
  const float t = kEyeY / -way[1];
  return std::array<float, 2>{kEyeX + way[0] * t, kEyeZ + way[2] * t};
}

// The forecourt's asphalt ends some way about the pumps and the diner; beyond it lies the field's wet grass, where
// no water stands deep enough to lie flat as a mirror. Where the eye meets the ground well off the asphalt, the
// paint guide holds the grass's own colour, never the guides of something mirrored (the open sky's black).
TEST_F(StationGpuTest, TheFieldOffThePavingMirrorsNothing) {
  frames(2, 0.0f);
  const RenderTarget* paint = place_->bake().guides().second;
  ASSERT_NE(paint, nullptr);
  const std::uint32_t width = paint->description().width, height = paint->description().height;
  const std::vector<float> guide =
      paint->description().format == PixelFormat::RGBA32Float ? readFloats(*paint) : readHalves(*paint);
  ASSERT_EQ(guide.size(), std::size_t{width} * height * 4);
  const float aspect = float(width) / float(height);
  // Off the asphalt, which spans x from -11 to 15 metres and z from -8 to 40, by half a metre at every corner of the
  // pixel.
  const auto offThePaving = [&](std::uint32_t x, std::uint32_t y) {
    for (const float cornerX : {0.0f, 1.0f}) {
      for (const float cornerY : {0.0f, 1.0f}) {
        const auto ground = groundSeenAt((x + cornerX) / width, (y + cornerY) / height, aspect);
        if (!ground) return false;
        const float inside = std::min(std::min((*ground)[0] + 11.0f, 15.0f - (*ground)[0]),
                                      std::min((*ground)[1] + 8.0f, 40.0f - (*ground)[1]));
        if (inside > -0.5f) return false;
      }
    }
    return true;
  };
  constexpr std::array<float, 3> kGrass = {0.035f, 0.045f, 0.03f};
  std::size_t field = 0, mirroring = 0;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t at = (std::size_t{y} * width + x) * 4;
      // The ground's kind over the whole pixel: nothing of the scene stands before it, and no sky beside it.
      if (std::abs(guide[at + 3] - 1.0f / 7.0f) > 0.002f || !offThePaving(x, y)) continue;
      ++field;
      bool grass = true;
      for (int c = 0; c < 3; ++c) grass = grass && std::abs(guide[at + c] - kGrass[c]) < 0.004f;
      if (!grass && ++mirroring <= 5) {
        ADD_FAILURE() << "off the paving at " << x << ", " << y << " the paint guide is " << guide[at] << ", "
                      << guide[at + 1] << ", " << guide[at + 2] << ", not the grass's (a mirrored thing's, or asphalt)";
      }
    }
  }
  EXPECT_GT(field, std::size_t{width} * height / 100) << "the field is seen beyond the forecourt";
  EXPECT_EQ(mirroring, 0u) << "pixels of the field off the paving whose paint guide is not the grass's, of " << field;
}

// The forecourt as the station's scene measures it, for the tests to know where its water stands: a cell's hash,
// the smooth value noise over the ground, the asphalt's extent and how wet a ground point lies (1 in a puddle).
float cellHash(float x, float y) {
  const std::uint32_t u = std::uint32_t(std::int32_t(x) + 4096), v = std::uint32_t(std::int32_t(y) + 4096);
  std::uint32_t h = (u * 0x8da6b343u) ^ (v * 0xd8163841u);
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  return float(h >> 8) / 16777216.0f;
}

float mixOf(float a, float b, float t) { return a * (1.0f - t) + b * t; }

float smoothStep(float from, float to, float x) {
  const float t = std::clamp((x - from) / (to - from), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

float groundNoise(float x, float y) {
  const float cx = std::floor(x), cy = std::floor(y), fx = x - cx, fy = y - cy;
  const float ux = fx * fx * (3.0f - 2.0f * fx), uy = fy * fy * (3.0f - 2.0f * fy);
  return mixOf(mixOf(cellHash(cx, cy), cellHash(cx + 1, cy), ux), mixOf(cellHash(cx, cy + 1), cellHash(cx + 1, cy + 1), ux),
               uy);
}

float pavedAt(float x, float z) {
  return smoothStep(0.0f, 0.4f, std::min(std::min(x + 11.0f, 15.0f - x), std::min(z + 8.0f, 40.0f - z)));
}

float wetnessAt(float x, float z) {
  const float hollows = groundNoise(x * 0.42f, z * 0.42f) * 0.65f + groundNoise(x * 1.3f + 7.1f, z * 1.3f + 7.1f) * 0.35f;
  const float puddle = smoothStep(0.54f, 0.6f, hollows);
  const float streak = smoothStep(0.62f, 0.7f, groundNoise(x * 2.6f + 3.3f, z * 0.22f + 3.3f));
  return std::max(puddle, 0.8f * streak * smoothStep(-1.0f, 2.0f, z)) * pavedAt(x, z);
}

// How wet the ground lies where the eye's way through (u, v) meets it; none when it looks level or up.
std::optional<float> wetnessSeenAt(float u, float v, float aspect) {
  const auto ground = groundSeenAt(u, v, aspect);
  if (!ground) return std::nullopt;
  return wetnessAt((*ground)[0], (*ground)[1]);
}

// A traced pixel is guided as water or as asphalt whole, by the point of the forecourt its centre sees: one whose
// centre sees dry asphalt holds, over all four of its guide's points, the asphalt's own paint, never a share of a
// puddle's mirrored sky (whose kind is the ground's too), so that the smoothing evens it out with the asphalt
// around it rather than leaving its grain as bright dots along the puddle's edge.
TEST_F(StationGpuTest, TheGuidesTellEachForecourtPixelWhollyWaterOrWhollyAsphalt) {
  frames(2, 0.0f);
  const RenderTarget* paint = place_->bake().guides().second;
  ASSERT_NE(paint, nullptr);
  const std::uint32_t width = paint->description().width, height = paint->description().height;
  const std::vector<float> guide =
      paint->description().format == PixelFormat::RGBA32Float ? readFloats(*paint) : readHalves(*paint);
  ASSERT_EQ(guide.size(), std::size_t{width} * height * 4);
  const float aspect = float(width) / float(height);
  constexpr float kPoints[4][2] = {{0.375f, 0.125f}, {0.875f, 0.375f}, {0.625f, 0.875f}, {0.125f, 0.625f}};
  std::size_t asphalt = 0, edges = 0, apart = 0;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t at = (std::size_t{y} * width + x) * 4;
      const auto centre = wetnessSeenAt((x + 0.5f) / width, (y + 0.5f) / height, aspect);
      // Only the ground's kind over the whole pixel, whose centre lies clearly on dry ground.
      if (!centre || *centre > 0.45f || std::abs(guide[at + 3] - 1.0f / 7.0f) > 0.002f) continue;
      float expected = 0, wettest = 0;
      bool seen = true;
      for (const auto& point : kPoints) {
        const auto ground = groundSeenAt((x + point[0]) / width, (y + point[1]) / height, aspect);
        if (!ground) seen = false;
        if (!ground) break;
        const float wetness = wetnessAt((*ground)[0], (*ground)[1]);
        wettest = std::max(wettest, wetness);
        expected += mixOf(0.035f, 0.058f * (1.0f - 0.45f * wetness), pavedAt((*ground)[0], (*ground)[1])) / 4;
      }
      if (!seen) continue;
      ++asphalt;
      if (wettest >= 0.5f) ++edges;
      if (std::abs(guide[at] - expected) > 0.003f && ++apart <= 5) {
        ADD_FAILURE() << "the dry pixel " << x << ", " << y << " guides as " << guide[at] << ", not as asphalt "
                      << expected << (wettest >= 0.5f ? " (a puddle's edge crosses it)" : "");
      }
    }
  }
  EXPECT_GT(asphalt, std::size_t{width} * height / 20) << "the forecourt's asphalt is seen";
  EXPECT_GT(edges, 10u) << "puddles' edges cross some of its pixels";
  EXPECT_EQ(apart, 0u) << "dry pixels not guided as asphalt, of " << asphalt;
}

// The screen pass stretches the half-sized picture on either side of a puddle's edge apart: over a picture whose
// pixels are bright where their centre sees still water and dark elsewhere, with a paint guide that says so (the
// water guiding as the diner it mirrors, the rest as asphalt), a screen pixel that lies clearly on one side, among
// the picture's nearest four pixels of both sides, shows its own side's light alone, as the puddle's outline runs
// through the screen's pixels; a plain stretch would blend both sides there, in steps of the picture's pixels.
// Without the guide the stretch is plain.
TEST_F(StationGpuTest, TheScreenPassDrawsThePuddlesEdgesAtTheScreensPixels) {
  const std::uint32_t width = kScreen.width / 2, height = kScreen.height / 2;
  const float aspect = float(kScreen.width) / float(kScreen.height);
  constexpr float kWater = 0.4f, kDry = 0.05f;
  std::vector<float> picture(std::size_t{width} * height * 4, 1.0f), paint(picture.size());
  std::vector<bool> water(std::size_t{width} * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t at = std::size_t{y} * width + x;
      const auto wetness = wetnessSeenAt((x + 0.5f) / width, (y + 0.5f) / height, aspect);
      water[at] = wetness && *wetness >= 0.5f;
      for (int c = 0; c < 3; ++c) picture[at * 4 + c] = water[at] ? kWater : kDry;
      for (int c = 0; c < 3; ++c) paint[at * 4 + c] = water[at] ? 0.55f : 0.058f;
      paint[at * 4 + 3] = water[at] ? 1.6f / 7.0f : 1.0f / 7.0f;
    }
  }
  const auto texture = [&](const std::vector<float>& texels) {
    return device().createTexture(describePicture(width, height, PixelFormat::RGBA32Float), texels.data(), width * 16);
  };
  const std::shared_ptr<Texture> shown = texture(picture), guide = texture(paint);
  const std::shared_ptr<Pipeline> pipeline = device().createPipeline(
      "fullscreenVertex", "stationShowFragment", PixelFormat::RGBA16Float, false, false, false, false, 1);
  ASSERT_TRUE(shown && guide && pipeline) << said();
  const StationBlock block = stationBlock(aspect, false, StationGauges{}, 0.0, StationFlies{});
  const auto drawn = [&](float guided) {
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      PassDescription pass;
      pass.label = "the station's screen pass";
      ColorAttachment colour;
      colour.target = screen_.get();
      colour.load = LoadAction::Clear;
      pass.colorAttachments.push_back(colour);
      std::unique_ptr<PassScope> scope = passes.renderPass(pass);
      ASSERT_TRUE(scope);
      scope->setPipeline(pipeline);
      scope->setUniforms(block.data(), sizeof block);
      const std::array<float, 4> flag{guided, 0, 0, 0};
      scope->setFragmentBytes(flag.data(), sizeof flag, 1);
      scope->setTexture(shown->readView(), 0);
      scope->setTexture(shown->readView(), 1);
      scope->setTexture(guide->readView(), 2);
      scope->drawFullscreenTriangle();
    }));
    return readHalves(*screen_);
  };
  const testing::LinearPicture screen = drawn(1.0f), unguided = drawn(0.0f);
  const auto tone = [](float value) {
    const float light = value * 1.8f;
    return std::clamp((light * (2.51f * light + 0.03f)) / (light * (2.43f * light + 0.59f) + 0.14f), 0.0f, 1.0f);
  };
  std::size_t edge = 0, ownSide = 0, ownSideUnguided = 0;
  for (std::uint32_t y = kScreen.height / 2; y + 1 < kScreen.height; ++y) {
    for (std::uint32_t x = 1; x + 1 < kScreen.width; ++x) {
      const auto wetnessOf = [&](std::uint32_t atX, std::uint32_t atY) {
        return wetnessSeenAt((atX + 0.5f) / kScreen.width, (atY + 0.5f) / kScreen.height, aspect);
      };
      const auto wetness = wetnessOf(x, y);
      if (!wetness || std::abs(*wetness - 0.5f) < 0.15f) continue;
      // Far off, where the water's edges crowd within a pixel, the pixel is shared between both sides.
      float change = 0;
      for (const auto& [nextX, nextY] : {std::pair{x - 1, y}, std::pair{x + 1, y}, std::pair{x, y - 1}, std::pair{x, y + 1}}) {
        const auto next = wetnessOf(nextX, nextY);
        change = std::max(change, next ? std::abs(*next - *wetness) : 1.0f);
      }
      if (2 * change > std::abs(*wetness - 0.5f)) continue;
      const float fx = (x + 0.5f) * width / kScreen.width - 0.5f, fy = (y + 0.5f) * height / kScreen.height - 0.5f;
      int wet = 0;
      for (int k = 0; k < 4; ++k) {
        const std::uint32_t tx = std::clamp<std::int64_t>(std::int64_t(std::floor(fx)) + (k & 1), 0, width - 1);
        const std::uint32_t ty = std::clamp<std::int64_t>(std::int64_t(std::floor(fy)) + (k >> 1), 0, height - 1);
        wet += water[std::size_t{ty} * width + tx] ? 1 : 0;
      }
      if (wet == 0 || wet == 4) continue;
      ++edge;
      const float expected = tone(*wetness >= 0.5f ? kWater : kDry);
      const std::size_t at = (std::size_t{y} * kScreen.width + x) * 4 + 1;
      if (std::abs(screen[at] - expected) < 0.01f) ++ownSide;
      if (std::abs(unguided[at] - expected) < 0.01f) ++ownSideUnguided;
    }
  }
  ASSERT_GT(edge, 40u) << "puddles' edges cross the forecourt";
  EXPECT_GT(ownSide * 10, edge * 9) << "screen pixels along the edges showing their own side alone: " << ownSide
                                    << " of " << edge;
  EXPECT_LT(ownSideUnguided * 2, edge) << "without the guide, the stretch blends both sides: " << ownSideUnguided;
  EXPECT_TRUE(refusals().empty()) << said();
}

// The screen pass is handed the bake's paint guide, the one of the picture it shows, to tell the puddles from the
// asphalt with.
TEST_F(StationGpuTest, TheScreenPassIsHandedThePaintGuideOfTheShownPicture) {
  frames(40, 0.0f);
  const RenderTarget* shown = place_->bake().shownPicture();
  ASSERT_NE(shown, nullptr);
  const RenderTarget* guide = place_->guideOnScreen();
  ASSERT_NE(guide, nullptr) << "the forecourt's sides told apart on screen";
  EXPECT_EQ(guide, place_->bake().guides().second);
  EXPECT_EQ(guide->description().width, shown->description().width);
  EXPECT_EQ(guide->description().height, shown->description().height);
}

// The canopy's lamp, just under its roof, lights the island below it: the film over the island's pixels (found by
// the island's own paint in the paint guide) is about three times what the blue hour alone would leave it.
TEST_F(StationGpuTest, TheCanopyLampLightsTheIslandBelowIt) {
  frames(40, 0.0f);
  const RenderTarget* paint = place_->bake().guides().second;
  ASSERT_NE(paint, nullptr);
  const std::vector<float> guide =
      paint->description().format == PixelFormat::RGBA32Float ? readFloats(*paint) : readHalves(*paint);
  const testing::LinearPicture film = readHalves(*place_->bake().shownPicture());
  ASSERT_EQ(film.size(), guide.size());
  double light = 0;
  std::size_t island = 0;
  for (std::size_t at = 0; at + 3 < guide.size(); at += 4) {
    if (std::abs(guide[at + 3] - 4.0f / 7.0f) > 0.005f || std::abs(guide[at] - 0.3f) > 0.005f) continue;
    light += (film[at] + film[at + 1] + film[at + 2]) / 3.0;
    ++island;
  }
  ASSERT_GT(island, 0u);
  EXPECT_GT(light / double(island), 0.035) << "the island lit from above, not by the blue hour alone";
}

// The open sky carries no grain, so a round of the smoothing leaves it as traced: over a sky that brightens toward
// the horizon, with a canopy of one surface standing in it, every pixel whose guides see the sky itself keeps its
// light, also where the round's widest taps fall on the canopy, which would otherwise lift or sink the sky about it
// in bands following its outline. A puddle mirroring that sky, whose light is grainy with the mirror's chance, is
// still evened out.
using StationSmoothingTest = testing::DeviceTest;

TEST_F(StationSmoothingTest, ARoundLeavesTheOpenSkyAsTraced) {
  constexpr std::uint32_t kWide = 96, kHigh = 64;
  std::vector<float> light(std::size_t{kWide} * kHigh * 4), facing(light.size()), paint(light.size());
  const auto canopy = [](std::uint32_t x, std::uint32_t y) { return x >= 40 && x < 70 && y >= 30 && y < 36; };
  const auto puddle = [](std::uint32_t x, std::uint32_t y) { return x >= 4 && x < 92 && y >= 42 && y < 64; };
  for (std::uint32_t y = 0; y < kHigh; ++y) {
    for (std::uint32_t x = 0; x < kWide; ++x) {
      const std::size_t at = (std::size_t{y} * kWide + x) * 4;
      const float glow = 0.02f + 0.3f * std::exp(-0.08f * static_cast<float>(kHigh - y));
      const bool under = canopy(x, y), mirror = puddle(x, y);
      const float wave = std::sin(1.7f * static_cast<float>(x) + 2.9f * static_cast<float>(y));
      const float grain = mirror ? 1.0f + 0.5f * wave : 1.0f;
      for (int c = 0; c < 3; ++c) light[at + c] = under ? 0.5f : glow * grain;
      facing[at + 1] = under ? 1.0f : 0.0f, facing[at + 3] = under ? 6.0f : 100.0f;
      paint[at] = paint[at + 1] = paint[at + 2] = under ? 0.7f : 0.0f;
      paint[at + 3] = under ? 4.0f / 7.0f : mirror ? 1.0f / 7.0f : 0.0f;
    }
  }
  const auto picture = [&](const std::vector<float>& texels) {
    return device().createTexture(describePicture(kWide, kHigh, PixelFormat::RGBA32Float), texels.data(), kWide * 16);
  };
  const std::shared_ptr<Texture> read = picture(light), facings = picture(facing), paints = picture(paint);
  const std::shared_ptr<RenderTarget> target =
      device().createRenderTarget(describePicture(kWide, kHigh, PixelFormat::RGBA16Float));
  std::shared_ptr<Pipeline> pipeline = device().createPipeline("fullscreenVertex", "stationSmoothFragment",
                                                               PixelFormat::RGBA16Float, false, false, false, false, 1);
  ASSERT_TRUE(read && facings && paints && target && pipeline) << said();
  std::array<float, 32> header{};
  header[12] = 16;  // the widest round's spacing
  ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
    PassDescription pass;
    pass.label = "a round of the station's smoothing";
    ColorAttachment colour;
    colour.target = target.get();
    colour.load = LoadAction::Clear;
    pass.colorAttachments.push_back(colour);
    std::unique_ptr<PassScope> scope = passes.renderPass(pass);
    ASSERT_TRUE(scope);
    scope->setPipeline(pipeline);
    scope->setFragmentBytes(header.data(), sizeof header, 0);
    scope->setTexture(read->readView(), 0);
    scope->setTexture(facings->readView(), 1);
    scope->setTexture(paints->readView(), 2);
    scope->drawFullscreenTriangle();
  }));
  const std::vector<float> smoothed = readHalves(*target);
  ASSERT_EQ(smoothed.size(), light.size());
  std::size_t apart = 0;
  double grainBefore = 0, grainAfter = 0;
  for (std::uint32_t y = 0; y < kHigh; ++y) {
    for (std::uint32_t x = 0; x < kWide; ++x) {
      const std::size_t at = (std::size_t{y} * kWide + x) * 4;
      if (puddle(x, y) && puddle(x + 1, y)) {
        grainBefore += std::abs(light[at + 4] - light[at]), grainAfter += std::abs(smoothed[at + 4] - smoothed[at]);
      } else if (!canopy(x, y) && !puddle(x, y)) {
        apart += std::abs(smoothed[at] - light[at]) > 0.002f * light[at] ? 1 : 0;
      }
    }
  }
  EXPECT_EQ(apart, 0u) << "sky pixels whose light the round moved";
  EXPECT_LT(grainAfter, 0.5 * grainBefore) << "the puddle's grain evened out";
  EXPECT_TRUE(refusals().empty()) << said();
}

TEST(StationStart, TheClockStartsInAWholeSlot) {
  for (std::uint32_t seed : {0u, 1u, 777u, 0xFFFFFFFFu}) {
    const double start = StationEffect::clockStartFor(seed);
    EXPECT_EQ(std::fmod(start, 16.0), 0.0) << seed;
    EXPECT_GE(start, 0.0);
    EXPECT_LE(start, 4080.0);
  }
}

}  // namespace
}  // namespace lum
