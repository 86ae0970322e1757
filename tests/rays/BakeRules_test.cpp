// The bake's rules that need no graphics: film sizes, bands of a sweep, regions, the band a run shades, the
// memory count, read-backs as floats and the plate-light fragment's name.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "rays/RaysBake.h"
#include "testing/ScopedEnvironment.h"
#include "win/HalfFloat.h"

namespace lum::testing {
namespace {

// A divisor of 0 lets the pixel count choose one: 1920x1080 is halved to 960x540, and 3840x2160 is
// divided by 3 to 1280x720. Asking 7 of 5120x2880 still gives 4. Odd sides round up, so 1001x601
// over 2 gives 501x301. A zero side gives 0x0 with divisor 1.
TEST(FilmSizeTest, DivisorsFromThePixelCount) {
  struct Case {
    std::uint32_t width, height;
    std::int32_t divisor;
    RaysSize film;
  } cases[] = {{1920, 1080, 0, {960, 540, 2}},  {3840, 2160, 0, {1280, 720, 3}}, {5120, 2880, 0, {1280, 720, 4}},
               {5120, 2880, 7, {1280, 720, 4}}, {1, 1, 4, {1, 1, 4}},            {1280, 720, 0, {1280, 720, 1}},
               {1001, 601, 2, {501, 301, 2}},   {0, 600, 0, {0, 0, 1}}};
  for (const Case& c : cases) {
    EXPECT_EQ(filmSizeFor(c.width, c.height, c.divisor), c.film) << c.width << "x" << c.height << " / " << c.divisor;
  }
}

// All cases use a 1000 by 500 film, 500,000 pixels. A budget of 100,000 gives 5 bands, and
// bandsMost caps that at 3. A budget of 0, or one covering the film, gives a single band. A budget
// of 1 stops at 1024 bands, even with bandsMost at 5000.
TEST(SweepBandsTest, TheBudgetCutsASweep) {
  struct Case {
    std::uint32_t budget;
    std::int32_t bandsMost, bands;
  } cases[] = {{100000, 64, 5}, {100000, 3, 3}, {100000, 0, 1}, {500000, 64, 1}, {0, 64, 1}, {1, 5000, 1024}};
  for (const Case& c : cases) {
    EXPECT_EQ(sweepBands(1000, 500, c.budget, c.bandsMost), c.bands) << c.budget << ", " << c.bandsMost;
  }
}

// A first sweep's developed picture changes only with the bands after which a finer lattice of blocks is whole: the
// first band, and those completing every block ranked below 16, 64, 256 and 1024 of a tile's 1024.
TEST(SweepBandsTest, TheLatticeGrowsOnlyAfterTheBandsThatCompleteIt) {
  // The bands that complete the blocks ranked below 16, 64, 256 and 1024 of 1024 lie at those
  // shares of the sweep, rounded up. For 5 bands that gives 1, 1, 2 and 5, and the repeats merge
  // to {1, 2, 5}. For 60 bands it gives 1, 4, 15 and 60.
  struct Case {
    std::int32_t bands;
    std::vector<std::int32_t> grows;
  } cases[] = {{1, {1}}, {5, {1, 2, 5}}, {64, {1, 4, 16, 64}}, {60, {1, 4, 15, 60}}, {1024, {1, 4, 16, 64, 256, 1024}}};
  for (const Case& c : cases) {
    std::vector<std::int32_t> grows;
    // traced runs from 0 to one band past the end, so neither case may count as a growth.
    for (std::int32_t traced = 0; traced <= c.bands + 1; ++traced) {
      if (sweepLatticeGrows(traced, c.bands)) grows.push_back(traced);
    }
    EXPECT_EQ(grows, c.grows) << c.bands << " bands";
  }
  EXPECT_FALSE(sweepLatticeGrows(1, 0)) << "a sweep of no bands";
}

// An owner asking two soft looks at most has a first sweep developed after its first band and after the band that
// completes the closest lattice (every block ranked below 64), not after the bands between, which complete wider
// lattices (ranked below 4 and 16); without the ask, after each band that completes a lattice. With 16 bands or
// fewer the first band completes the closest lattice.
TEST(SweepBandsTest, AnOwnerAskingTwoSoftLooksHasTheFirstBandAndTheClosestLatticeDeveloped) {
  // With 116 bands the closest lattice, ranked below 64, is whole after 116·64/1024 = 7.25, so at
  // band 8. The wider lattices are whole at 2 and at 29. For 69 bands the closest lattice falls at
  // 4.3, so band 5. With 16 bands it falls within the first band.
  struct Case {
    std::int32_t bands;
    bool twoLooks;
    std::vector<std::int32_t> develops;
  } cases[] = {{116, true, {1, 8}},   {116, false, {1, 2, 8, 29, 116}}, {1024, true, {1, 64}},
               {64, true, {1, 4}},    {69, true, {1, 5}},                {16, true, {1}},
               {16, false, {1, 4, 16}}, {1, true, {1}}};
  for (const Case& c : cases) {
    std::vector<std::int32_t> develops;
    for (std::int32_t traced = 0; traced <= c.bands + 1; ++traced) {
      if (firstSweepDevelops(traced, c.bands, c.twoLooks)) develops.push_back(traced);
    }
    EXPECT_EQ(develops, c.develops) << c.bands << " bands" << (c.twoLooks ? ", two looks at most" : "");
  }
  EXPECT_FALSE(firstSweepDevelops(1, 0, true)) << "a sweep of no bands";
  EXPECT_FALSE(sweepCompletesSoftLattice(0, 116)) << "no band traced";
}

// The corners may come in any order: 0.75 and 0.25 on a side of 100 give x 25 and width 50. A NaN
// counts as 0, and -3 and 2 are clamped to the film. Even a region shrunk to the far corner keeps
// one pixel.
TEST(RegionRectTest, CornersInAnyOrderClampedToTheFilm) {
  struct Case {
    std::array<float, 4> region;
    PixelRect rect;
  } cases[] = {{{0.75f, 0.5f, 0.25f, 0.0f}, {25, 0, 50, 50}},
               {{0, 0, 1, 1}, {0, 0, 100, 100}},
               {{1, 1, 1, 1}, {99, 99, 1, 1}},
               {{std::numeric_limits<float>::quiet_NaN(), -3, 0.1f, 2}, {0, 0, 10, 100}}};
  for (const Case& c : cases) {
    const PixelRect rect = regionRect(c.region, 100, 100);
    EXPECT_EQ(rect.x, c.rect.x);
    EXPECT_EQ(rect.y, c.rect.y);
    EXPECT_EQ(rect.width, c.rect.width);
    EXPECT_EQ(rect.height, c.rect.height);
  }
  EXPECT_EQ(regionRect({0, 0, 1, 1}, 0, 10).width, 0u);
}

// A valid "i/n" packs n into the high 32 bits and i into the low ones. Any other form gives 0: i
// not below n, a zero n, no slash, an empty string, trailing text, or "257/300".
TEST(RowBandTest, OnlyIOfNIsABand) {
  struct Case {
    std::optional<std::string> value;
    std::uint64_t band;
  } cases[] = {{std::nullopt, 0},
               {"1/4", (4ull << 32) | 1},
               {"0/1", 1ull << 32},
               {"1/1", 0},
               {"3", 0},
               {"2/0", 0},
               {"257/300", 0},
               {"", 0},
               {"1/4x", 0}};
  for (const Case& c : cases) {
    // One ScopedEnvironment per case; a nullopt value leaves the variable unset.
    ScopedEnvironment environment;
    environment.set("LUM_RAYS_BAND", c.value);
    EXPECT_EQ(raysBand(), c.band) << c.value.value_or("(unset)");
  }
}

// Keeps only a reference to a description owned elsewhere, so its owner must outlive it.
class FakeView : public TextureReadView, public TextureTargetView {
 public:
  explicit FakeView(const TextureDescription& d) : d_(d) {}
  const TextureDescription& description() const override { return d_; }

 private:
  const TextureDescription& d_;
};

class FakeTarget : public RenderTarget {
 public:
  // d_ is declared before view_, so it is built before view_ takes a reference to it.
  FakeTarget(std::uint32_t w, std::uint32_t h, PixelFormat format) : d_(describePicture(w, h, format)), view_(d_) {}
  const TextureDescription& description() const override { return d_; }
  const TextureReadView& readView() const override { return view_; }
  const TextureTargetView& targetView() const override { return view_; }

 private:
  TextureDescription d_;
  FakeView view_;
};

// RGBA32Float is 16 bytes a pixel and RGBA16Float is 8, so 500,000 pixels take 8,000,000 +
// 4,000,000 bytes. The 10x10 R8 and R32Float pictures add 100 and 400.
TEST(BakeBytesTest, EveryPictureByItsFormat) {
  RaysBake bake;
  bake.film = std::make_shared<FakeTarget>(1000, 500, PixelFormat::RGBA32Float);
  bake.developed = std::make_shared<FakeTarget>(1000, 500, PixelFormat::RGBA16Float);
  EXPECT_EQ(bake.bytes(), 12'000'000u);
  bake.former = std::make_shared<FakeTarget>(10, 10, PixelFormat::R8Unorm);
  bake.settled = std::make_shared<FakeTarget>(10, 10, PixelFormat::R32Float);
  EXPECT_EQ(bake.bytes(), 12'000'000u + 100 + 400);
  EXPECT_EQ(pictureBytes(nullptr), 0u);
}

// The state climbs from 0 (nothing shows) to 1 (a set-aside picture shows) to 2 (the film shows).
// Pipelines are set for guide and smooth, so the film waits for 16 rays. Settling the former
// picture drops the film and takes over the former picture's progress.
TEST(BakeChoiceTest, WhatShowsAsRaysComeIn) {
  RaysBake bake;
  bake.film = std::make_shared<FakeTarget>(8, 8, PixelFormat::RGBA32Float);
  bake.developed = std::make_shared<FakeTarget>(8, 8, PixelFormat::RGBA16Float);
  bake.guidePipeline = std::make_shared<Pipeline>();
  bake.smoothPipeline = std::make_shared<Pipeline>();
  EXPECT_EQ(bake.state(), 0);
  EXPECT_EQ(bake.picture(), nullptr);
  bake.progress.raysPerPixel = 15;
  EXPECT_EQ(bake.state(), 0) << "a smoothing bake waits for 16 rays or a smoothing";
  bake.setAside = std::make_shared<FakeTarget>(8, 8, PixelFormat::RGBA32Float);
  bake.setAsideDeveloped = std::make_shared<FakeTarget>(8, 8, PixelFormat::RGBA16Float);
  EXPECT_EQ(bake.state(), 1);
  EXPECT_EQ(bake.shownPicture(), bake.setAsideDeveloped.get());
  EXPECT_EQ(bake.picture(), bake.setAside.get());
  bake.progress.raysPerPixel = 16;
  EXPECT_EQ(bake.state(), 2);
  EXPECT_EQ(bake.shownPicture(), bake.developed.get());
  EXPECT_EQ(bake.bestPicture(), bake.film.get());
  bake.smoothed = std::make_shared<FakeTarget>(8, 8, PixelFormat::RGBA32Float);
  bake.smoothedCurrentFlag = true;
  bake.raysSmoothed = 16;
  EXPECT_EQ(bake.bestPicture(), bake.smoothed.get());
  bake.former = std::make_shared<FakeTarget>(4, 4, PixelFormat::RGBA16Float);
  bake.formerProgress.raysPerPixel = 99;
  bake.settleFormer();
  EXPECT_EQ(bake.picture(), bake.settled.get());
  EXPECT_EQ(bake.shownPicture(), nullptr);
  EXPECT_EQ(bake.progress.raysPerPixel, 99u);
  EXPECT_FALSE(bake.film);
  // Nothing was handed, so undoing leaves the progress as it was.
  bake.undoHandedPass();
  EXPECT_EQ(bake.progress.raysPerPixel, 99u) << "nothing was handed";
}

TEST(BakeCreateTest, NeedsADeviceAndATraceFragment) {
  RaysBake bake;
  EXPECT_FALSE(bake.create(nullptr, "testTraceFragment", RaysSmoothing{}));
}

// With halves each pixel is 8 bytes, so 16 bytes hold 2 pixels, 8 floats; asking 3 pixels, 24
// bytes, returns nothing. As floats one pixel is 16 bytes. Nothing is returned until `ready` is
// set.
TEST(PixelsToFloatsTest, OnlyAFilledReadBackOfTheRightLength) {
  PixelsBack back;
  back.pixels.resize(16);
  const std::uint16_t halves[4] = {toHalf(1.5f), toHalf(-2.0f), toHalf(0.25f), toHalf(8.0f)};
  std::memcpy(back.pixels.data(), halves, 8);
  EXPECT_TRUE(pixelsToFloats(&back, 2, true).empty()) << "not ready";
  back.ready = 1;
  const std::vector<float> floats = pixelsToFloats(&back, 2, true);
  ASSERT_EQ(floats.size(), 8u);
  EXPECT_EQ(floats[0], 1.5f);
  EXPECT_EQ(floats[1], -2.0f);
  EXPECT_TRUE(pixelsToFloats(&back, 3, true).empty()) << "8 bytes a pixel";
  EXPECT_EQ(pixelsToFloats(&back, 1, false).size(), 4u);
  EXPECT_TRUE(pixelsToFloats(nullptr, 1, false).empty());
}

// The "TraceFragment" suffix becomes "PlateLightFragment". An empty stem, or a name without that
// suffix, gives an empty name.
TEST(PlateLightNameTest, OnlyTraceFragmentsHaveOne) {
  EXPECT_EQ(plateLightFragmentName("skatingTraceFragment"), "skatingPlateLightFragment");
  EXPECT_EQ(plateLightFragmentName("xTraceFragment"), "xPlateLightFragment");
  EXPECT_EQ(plateLightFragmentName("TraceFragment"), "");
  EXPECT_EQ(plateLightFragmentName("skatingFragment"), "");
}

}  // namespace
}  // namespace lum::testing
