// The progressive bake of the test box on the software graphics: sweeps cut into bands, carrying to a new size,
// a fresh start, the smoothing, settling, and kept pictures written and taken up again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "os/Random.h"
#include "rays/RaysBake.h"
#include "rays/RaysKeeper.h"
#include "render/DeviceFixture.h"
#include "render/PipelineRecipe.h"
#include "render/vulkan/PipelineObject.h"
#include "testing/NamedPipe.h"
#include "testing/TempFolder.h"

namespace lum::testing {
namespace {

constexpr double kStep = 1.0 / 60.0;

class BakeTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    settings_.raysPerPass = 1;
    settings_.divisor = 1;
  }

  bool makeBake(RaysBake& bake, const RaysSmoothing& smoothing = {}) {
    return bake.create(&device(), "testTraceFragment", smoothing);
  }

  // One frame of the bake at a picture size; what encode answered.
  bool frame(RaysBake& bake, std::uint32_t w, std::uint32_t h, double step = kStep) {
    bool traced = false;
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      traced = bake.encodeWithoutBinds(FrameEncoder{nullptr, {w, h}, &passes}, settings_,
                                       static_cast<float>(w) / static_cast<float>(h), step, nullptr, 0);
    }));
    return traced;
  }

  // The bake's film set to `film` (RGBA floats, `w` pixels a row) and developed as after `traced` of `bands`
  // bands; the developed picture read back as floats.
  std::vector<float> developedFrom(RaysBake& bake, const std::vector<float>& film, std::uint32_t w, std::uint32_t h,
                                   std::int32_t traced, std::int32_t bands) {
    std::shared_ptr<PixelsBack> back;
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      EXPECT_TRUE(passes.upload(*bake.film, film.data(), std::uint64_t{w} * 16, {}));
      bake.develop(passes, *bake.film, traced, bands);
      back = passes.readBack(*bake.developed, {});
    }));
    return pixelsToFloats(back.get(), std::uint64_t{w} * h, true);
  }

  // The largest step in green between the bake's developed picture and its smoothing of `w` by `h`: none when the
  // picture shown of a film being built is the smoothed one.
  double shownApartFromSmoothed(const RaysBake& bake, std::uint32_t w, std::uint32_t h) {
    std::shared_ptr<PixelsBack> developedBack, smoothedBack;
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      developedBack = passes.readBack(*bake.developed, {});
      smoothedBack = passes.readBack(*bake.smoothed, {});
    }));
    const std::vector<float> developed = pixelsToFloats(developedBack.get(), std::uint64_t{w} * h, true);
    const std::vector<float> smoothed = pixelsToFloats(smoothedBack.get(), std::uint64_t{w} * h, false);
    EXPECT_EQ(developed.size(), std::size_t{w} * h * 4);
    EXPECT_EQ(developed.size(), smoothed.size());
    if (developed.size() != smoothed.size()) return 1e9;
    double apart = 0;
    for (std::size_t at = 1; at < smoothed.size(); at += 4) {
      apart = std::max(apart, double(std::abs(developed[at] - smoothed[at])));
    }
    return apart;
  }

  RaysPassSettings settings_;
};

// Every 4 by 4 block of the film holds light once a sweep's last band is traced.
bool everyBlockLit(const std::vector<float>& film, std::uint32_t w, std::uint32_t h) {
  for (std::uint32_t by = 0; by < h; by += 4) {
    for (std::uint32_t bx = 0; bx < w; bx += 4) {
      float sum = 0;
      for (std::uint32_t y = by; y < std::min(by + 4, h); ++y) {
        for (std::uint32_t x = bx; x < std::min(bx + 4, w); ++x) sum += film[(std::size_t{y} * w + x) * 4 + 1];
      }
      if (!(sum > 0)) return false;
    }
  }
  return true;
}

TEST_F(BakeTest, ASweepOfFiveBandsAddsItsRaysAtItsLastBand) {
  RaysBake bake;
  ASSERT_TRUE(makeBake(bake)) << said();
  settings_.raysPerPass = 2;
  settings_.pixelBudget = 160;
  settings_.bandsMost = 64;
  for (int pass = 1; pass <= 5; ++pass) {
    ASSERT_TRUE(frame(bake, 40, 20)) << pass;
    EXPECT_EQ(bake.progress.raysPerPixel, pass < 5 ? 0u : 2u) << pass;
    EXPECT_EQ(bake.progress.band, pass < 5 ? pass : 0) << pass;
  }
  EXPECT_EQ(bake.progress.sweeps, 1u);
  EXPECT_EQ(bake.freshStarts, 1u);
  EXPECT_TRUE(everyBlockLit(bake.heldFloats(), 40, 20)) << "the five bands cover the film";
  EXPECT_EQ(bake.state(), 2);
  EXPECT_TRUE(refusals().empty()) << said();
}

// A flat plane under an even sky, each ray a noisy sample whose mean is the plane's radiance: a film that keeps the
// running mean of its rays holds that radiance across the picture, each pixel within the noise of sixteen rays. A
// mean weighted wrongly is biased (too little of each new pass) or keeps only the last few passes (too much).
TEST_F(BakeTest, ABakeOfAFlatLitPlaneConvergesToItsRadiance) {
  RaysBake bake;
  ASSERT_TRUE(bake.create(&device(), "testFlatFragment", {})) << said();
  constexpr std::uint32_t kW = 32, kH = 16;
  for (int pass = 0; pass < 16; ++pass) ASSERT_TRUE(frame(bake, kW, kH)) << pass;
  ASSERT_EQ(bake.progress.raysPerPixel, 16u);
  const std::vector<float> film = bake.heldFloats();
  ASSERT_EQ(film.size(), std::size_t{kW} * kH * 4);
  constexpr float kRadiance[3] = {0.5f, 0.4f, 0.3f};
  for (int channel = 0; channel < 3; ++channel) {
    double sum = 0, squares = 0;
    for (std::size_t i = std::size_t(channel); i < film.size(); i += 4) {
      const double off = film[i] / kRadiance[channel] - 1;
      sum += off;
      squares += off * off;
    }
    const double pixels = double(kW) * kH;
    // One ray's spread is 0.58 of the radiance, so sixteen rays' is 0.14, and the picture's mean is within 0.01.
    EXPECT_NEAR(sum / pixels, 0.0, 0.02) << "the mean is the plane's radiance, channel " << channel;
    EXPECT_LT(std::sqrt(squares / pixels), 0.2) << "each pixel averages all sixteen rays, channel " << channel;
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// Under an even sky every ray of the flat plane brings light, so a pixel a pass left out stays dark: a whole sweep
// and the bands of a sweep trace every pixel, with the one pipeline made when the bake was. Another made at the
// first band, or one for whole sweeps and one for bands, would each be a compile of the whole trace code, which on
// the software graphics holds the opening, or the frames, for as long as the opening took.
TEST_F(BakeTest, WholeSweepsAndTheBandsOfASweepTraceEveryPixelWithTheOnePipelineMadeAtTheStart) {
  struct Case {
    const char* what;
    std::uint32_t pixelBudget;
    int passes;
  };
  const Case cases[] = {{"a whole sweep", 0, 1}, {"a sweep in five bands", 100, 5}};
  constexpr std::uint32_t kW = 30, kH = 14;  // sides that are no multiple of a block's
  for (const Case& c : cases) {
    RaysBake bake;
    ASSERT_TRUE(bake.create(&device(), "testFlatFragment", {})) << said();
    settings_.pixelBudget = c.pixelBudget;
    settings_.bandsMost = 64;
    for (int pass = 0; pass < c.passes; ++pass) ASSERT_TRUE(frame(bake, kW, kH)) << c.what << ", pass " << pass;
    ASSERT_EQ(bake.progress.raysPerPixel, 1u) << c.what << " makes one sweep";
    const std::vector<float> film = bake.heldFloats();
    ASSERT_EQ(film.size(), std::size_t{kW} * kH * 4);
    for (std::uint32_t y = 0; y < kH; ++y) {
      for (std::uint32_t x = 0; x < kW; ++x) {
        EXPECT_GT(film[(std::size_t{y} * kW + x) * 4 + 1], 0.0f) << c.what << ": pixel " << x << ", " << y;
      }
    }
    auto* pipeline = dynamic_cast<vulkan::detail::VulkanPipeline*>(bake.tracePipeline.get());
    ASSERT_NE(pipeline, nullptr);
    EXPECT_EQ(pipeline->variantsMade(), 1u) << c.what;
  }
  int traceRecipes = 0;
  for (const PipelineRecipe& recipe : device().pipelinesAsked()) traceRecipes += recipe.fragment == "testFlatFragment";
  EXPECT_EQ(traceRecipes, 1) << "the trace code is asked for with one vertex stage, for sweeps and bands alike";
  EXPECT_TRUE(refusals().empty()) << said();
}

// Under the flat plane's even sky every traced pixel is lit. While a film's first sweep is under way the blocks of
// its later bands are still empty, and the developed picture fills them in from the bands traced so far: from the
// first band on the picture a smoothing bake shows, though its film does not show yet, has no empty pixel. Sizes
// that are no multiple of a block, and a film wider than one tile of 32 blocks cut into a count of bands that is
// no power of two.
TEST_F(BakeTest, TheFirstBandsOfAFilmAreShownWholeBeforeItsSweepEnds) {
  struct Case {
    const char* what;
    std::uint32_t width, height, pixelBudget;
    std::int32_t bands;
  };
  const Case cases[] = {{"five bands", 30, 14, 100, 5},
                        {"sixty-four bands", 64, 36, 36, 64},
                        {"sixty bands over two tiles", 160, 24, 64, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RaysBake bake;
    ASSERT_TRUE(bake.create(&device(), "testFlatFragment", {"testGuideFragment", "testSmoothFragment", 0}));
    settings_.pixelBudget = c.pixelBudget;
    settings_.bandsMost = 64;
    for (int pass = 1; pass < c.bands; pass += c.bands / 3) {
      while (bake.progress.passes < std::uint64_t(pass)) ASSERT_TRUE(frame(bake, c.width, c.height));
      ASSERT_EQ(bake.progress.bandsInSweep, c.bands);
      ASSERT_EQ(bake.state(), 0) << "the film does not show yet";
      ASSERT_EQ(bake.shownPicture(), bake.developed.get()) << "the picture being built is shown all the same";
      const std::uint64_t pixels = std::uint64_t{c.width} * c.height;
      EXPECT_FALSE(everyBlockLit(bake.heldFloats(), c.width, c.height)) << "the film has empty blocks at pass " << pass;
      std::shared_ptr<PixelsBack> back;
      ASSERT_TRUE(device().runNow([&](FramePasses& passes) { back = passes.readBack(*bake.developed, {}); }));
      const std::vector<float> shown = pixelsToFloats(back.get(), pixels, true);
      ASSERT_EQ(shown.size(), pixels * 4);
      std::uint64_t dark = 0;
      for (std::uint64_t i = 0; i < pixels; ++i) dark += shown[i * 4 + 1] > 0.0f ? 0 : 1;
      EXPECT_EQ(dark, 0u) << "pixels shown empty after pass " << pass;
    }
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// The bands of a first sweep that complete no finer lattice leave the developed picture as it stands: after every
// band it is still what developing the film then would give, so no band's new blocks are missing from it.
TEST_F(BakeTest, AFirstSweepsDevelopedPictureIsCurrentAfterEveryBand) {
  constexpr std::uint32_t kW = 160, kH = 24;
  constexpr std::int32_t kBands = 60;
  RaysBake bake;
  ASSERT_TRUE(bake.create(&device(), "testFlatFragment", {"testGuideFragment", "testSmoothFragment", 0}));
  settings_.pixelBudget = 64;
  settings_.bandsMost = 64;
  const auto developedNow = [&] {
    std::shared_ptr<PixelsBack> back;
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) { back = passes.readBack(*bake.developed, {}); }));
    return pixelsToFloats(back.get(), std::uint64_t{kW} * kH, true);
  };
  for (std::int32_t traced = 1; traced < kBands; ++traced) {
    ASSERT_TRUE(frame(bake, kW, kH));
    ASSERT_EQ(bake.progress.passes, std::uint64_t(traced));
    ASSERT_EQ(bake.progress.bandsInSweep, kBands);
    const std::vector<float> kept = developedNow();
    ASSERT_TRUE(device().runNow([&](FramePasses& passes) { bake.develop(passes, *bake.film, traced, kBands); }));
    ASSERT_EQ(kept, developedNow()) << "the developed picture after band " << traced;
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// The mean step in green between neighbouring pixels of a picture of four floats a pixel: the grain a ray or two
// a pixel leave, which a soft picture has little of.
double grainOf(const std::vector<float>& picture, std::uint32_t w, std::uint32_t h) {
  double sum = 0;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x + 1 < w; ++x) {
      const std::size_t at = (std::size_t{y} * w + x) * 4 + 1;
      sum += std::abs(picture[at + 4] - picture[at]);
    }
  }
  return sum / (double(w - 1) * h);
}

// A film not fit to show yet (a smoothing bake's, before its smoothing or sixteen rays a pixel) is still shown
// while nothing better stands, but soft, never as its raw rays: at the end of its first sweep, whether traced
// whole or in bands, and through the sweeps after it. A film that shows develops as it is. Under the flat plane's
// sky one ray a pixel is a glitter of grain about the plane's green of 0.4.
TEST_F(BakeTest, AFilmNotFitToShowIsShownSoftNeverAsItsRawRays) {
  constexpr std::uint32_t kW = 64, kH = 36;
  struct Case {
    const char* what;
    bool smooths;
    std::uint32_t pixelBudget;
    int passes;
    bool soft;
  };
  const Case cases[] = {{"a first sweep traced whole", true, 0, 1, true},
                        {"the last band of a first sweep of five", true, (kW * kH + 4) / 5, 5, true},
                        {"three sweeps, not smoothed", true, 0, 3, true},
                        {"a bake that does not smooth, whose film shows", false, 0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RaysBake bake;
    const RaysSmoothing smoothing =
        c.smooths ? RaysSmoothing{"testGuideFragment", "testSmoothFragment", 0} : RaysSmoothing{};
    ASSERT_TRUE(bake.create(&device(), "testFlatFragment", smoothing));
    settings_.pixelBudget = c.pixelBudget;
    settings_.bandsMost = 64;
    for (int pass = 0; pass < c.passes; ++pass) ASSERT_TRUE(frame(bake, kW, kH));
    ASSERT_GE(bake.progress.raysPerPixel, 1u) << "the sweep is whole";
    ASSERT_EQ(bake.shows(), !c.soft);
    ASSERT_EQ(bake.shownPicture(), bake.developed.get());
    const std::vector<float> film = bake.heldFloats();
    std::shared_ptr<PixelsBack> back;
    ASSERT_TRUE(device().runNow([&](FramePasses& passes) { back = passes.readBack(*bake.developed, {}); }));
    const std::vector<float> shown = pixelsToFloats(back.get(), std::uint64_t{kW} * kH, true);
    ASSERT_EQ(shown.size(), film.size());
    const double filmGrain = grainOf(film, kW, kH), shownGrain = grainOf(shown, kW, kH);
    ASSERT_GT(filmGrain, 0.05) << "the raw rays are grainy";
    double mean = 0;
    for (std::size_t at = 1; at < shown.size(); at += 4) mean += shown[at];
    mean /= double(kW) * kH;
    if (c.soft) {
      EXPECT_LT(shownGrain, filmGrain * 0.35) << "shown soft";
      EXPECT_NEAR(mean, 0.4, 0.08) << "the plane's own light";
    } else {
      EXPECT_NEAR(shownGrain, filmGrain, filmGrain * 0.01) << "shown as it is";
    }
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// The soft picture of a film not fit to show takes each lattice point's light from its four blocks, any ray far
// brighter than the point's own light held down: the rare ray that finds a lamp brightens its cell a little rather
// than spreading over the lattice as a bright blotch. One such ray, of 400, among rays of 0.2, on a pixel both the
// first sweep's lattice and the whole sweep's take; the film developed as it is keeps it.
TEST_F(BakeTest, ARayThatFindsALampIsNotSpreadIntoABlotch) {
  constexpr std::uint32_t kSide = 32;
  RaysBake bake;
  ASSERT_TRUE(makeBake(bake, {"testGuideFragment", "testSmoothFragment", 0}));
  EXPECT_FALSE(frame(bake, kSide, kSide, 0.0));
  ASSERT_TRUE(bake.film && bake.developed);
  std::vector<float> film(std::size_t{kSide} * kSide * 4, 0.2f);
  for (std::size_t c = 0; c < 3; ++c) film[(std::size_t{2} * kSide + 2) * 4 + c] = 400.0f;
  struct Case {
    const char* what;
    std::int32_t traced, bands;
    float least, most;
  };
  const Case cases[] = {{"once the sweep is whole", 1, 1, 0.15f, 0.5f},
                        {"from the widest lattice, after the first of 64 bands", 1, 64, 0.15f, 0.5f},
                        {"as it is", 0, 0, 0.15f, 1000.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<float> shown = developedFrom(bake, film, kSide, kSide, c.traced, c.bands);
    ASSERT_EQ(shown.size(), film.size());
    float least = shown[0], most = shown[0];
    for (std::size_t at = 0; at < shown.size(); ++at) {
      if (at % 4 == 3) continue;  // the opaque alpha
      least = std::min(least, shown[at]);
      most = std::max(most, shown[at]);
    }
    EXPECT_GT(least, c.least);
    EXPECT_LT(most, c.most);
    if (c.traced == 0) {
      EXPECT_GT(most, 100.0f) << "the bright ray is in the film";
    }
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// The soft picture is the film's light in its place, only softer: a film whose light rises evenly across it is
// shown rising as evenly, each pixel at its own light, away from the edges (where the lattice ends), once the sweep
// is whole, from a first sweep's lattice of every fourth block and from its lattice of every eighth block alike
// (each lattice point from its four blocks, whose middle lies past the point's corner by half the spacing); a blend
// weighted the wrong way round, or off by a part of a pixel, shifts the picture.
TEST_F(BakeTest, TheSoftPictureOfAnEvenRiseIsThatRiseInItsPlace) {
  constexpr std::uint32_t kW = 256, kH = 8;
  RaysBake bake;
  ASSERT_TRUE(makeBake(bake, {"testGuideFragment", "testSmoothFragment", 0}));
  EXPECT_FALSE(frame(bake, kW, kH, 0.0));
  ASSERT_TRUE(bake.film && bake.developed);
  const auto light = [](std::uint32_t x) { return (float(x) + 0.5f) / float(kW); };
  std::vector<float> film(std::size_t{kW} * kH * 4, 1.0f);
  for (std::uint32_t y = 0; y < kH; ++y) {
    for (std::uint32_t x = 0; x < kW; ++x) {
      for (std::size_t c = 0; c < 3; ++c) film[(std::size_t{y} * kW + x) * 4 + c] = light(x);
    }
  }
  struct Case {
    const char* what;
    std::int32_t traced, bands;
    std::uint32_t first, last;  // the columns whose blend lies within the lattice
  };
  const Case cases[] = {{"once the sweep is whole", 1, 1, 26, 217},
                        {"from every fourth block", 4, 64, 26, 217},
                        {"from every eighth block", 1, 64, 50, 177}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<float> shown = developedFrom(bake, film, kW, kH, c.traced, c.bands);
    ASSERT_EQ(shown.size(), film.size());
    float worst = 0;
    for (std::uint32_t x = c.first; x < c.last; ++x) {
      worst = std::max(worst, std::abs(shown[(std::size_t{kH / 2} * kW + x) * 4 + 1] - light(x)));
    }
    EXPECT_LT(worst, 2e-3f);
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// A film of `w` by `h` pixels whose light at each pixel is `light(x, y)`, in all three colours, as four floats a pixel.
std::vector<float> filmLit(std::uint32_t w, std::uint32_t h,
                           const std::function<float(std::uint32_t, std::uint32_t)>& light) {
  std::vector<float> film(std::size_t{w} * h * 4, 1.0f);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      for (std::size_t k = 0; k < 3; ++k) film[(std::size_t{y} * w + x) * 4 + k] = light(x, y);
    }
  }
  return film;
}

// The soft picture reaches the film's edges, blended there from the lattice's last points and from no point past
// them, which holds no light: a film of even light is shown soft as that same light everywhere, to its last row and
// column, on sides that are multiples of 16 and on sides that are not, from the lattice of a whole sweep and from
// the wider one of a first sweep's first band.
TEST_F(BakeTest, TheSoftPictureOfAnEvenFilmIsEvenToItsLastRowAndColumn) {
  struct Size {
    const char* what;
    std::uint32_t width, height;
  };
  struct Sweep {
    const char* what;
    std::int32_t traced, bands;
  };
  for (const Size& size : {Size{"sides that are multiples of 16", 64, 48}, Size{"sides that are not", 70, 45}}) {
    RaysBake bake;
    ASSERT_TRUE(makeBake(bake, {"testGuideFragment", "testSmoothFragment", 0}));
    EXPECT_FALSE(frame(bake, size.width, size.height, 0.0));
    ASSERT_TRUE(bake.film && bake.developed);
    const std::vector<float> film = filmLit(size.width, size.height, [](std::uint32_t, std::uint32_t) { return 0.5f; });
    for (const Sweep& sweep : {Sweep{"once the sweep is whole", 1, 1}, Sweep{"after the first of 64 bands", 1, 64}}) {
      SCOPED_TRACE(::testing::Message() << size.what << ", " << sweep.what);
      const std::vector<float> shown = developedFrom(bake, film, size.width, size.height, sweep.traced, sweep.bands);
      ASSERT_EQ(shown.size(), film.size());
      float worst = 0;
      std::size_t worstAt = 0;
      for (std::size_t at = 1; at < shown.size(); at += 4) {
        if (std::abs(shown[at] - 0.5f) > worst) worst = std::abs(shown[at] - 0.5f), worstAt = at / 4;
      }
      EXPECT_LT(worst, 1e-3f) << "at " << worstAt % size.width << ", " << worstAt / size.width;
    }
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// The soft picture's last row and column are blended mostly from the lattice's last points, which take their light
// from the film's last cells (the pixels past its last multiple of 16): a film dark but for those cells shows their
// light along its last row and column, on sides that are multiples of 16 and on sides that are not. Where the last
// cells are one pixel wide, the point before the last takes that pixel too, and the last points' share is smaller.
TEST_F(BakeTest, TheSoftPicturesLastRowAndColumnShowTheLightOfTheFilmsLastCells) {
  struct Case {
    const char* what;
    std::uint32_t width, height;
    float least;
  };
  const Case cases[] = {{"sides that are multiples of 16", 64, 48, 0.75f},
                        {"sides that are not", 70, 45, 0.75f},
                        {"sides one past a multiple of 16", 65, 49, 0.4f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RaysBake bake;
    ASSERT_TRUE(makeBake(bake, {"testGuideFragment", "testSmoothFragment", 0}));
    EXPECT_FALSE(frame(bake, c.width, c.height, 0.0));
    ASSERT_TRUE(bake.film && bake.developed);
    const std::uint32_t lastX = (c.width - 1) / 16 * 16, lastY = (c.height - 1) / 16 * 16;
    const std::vector<float> film = filmLit(c.width, c.height, [&](std::uint32_t x, std::uint32_t y) {
      return x >= lastX || y >= lastY ? 1.0f : 0.0f;
    });
    const std::vector<float> shown = developedFrom(bake, film, c.width, c.height, 1, 1);
    ASSERT_EQ(shown.size(), film.size());
    const auto green = [&](std::uint32_t x, std::uint32_t y) { return shown[(std::size_t{y} * c.width + x) * 4 + 1]; };
    float row = 1, column = 1;
    for (std::uint32_t x = 0; x < c.width; ++x) row = std::min(row, green(x, c.height - 1));
    for (std::uint32_t y = 0; y < c.height; ++y) column = std::min(column, green(c.width - 1, y));
    EXPECT_GT(row, c.least) << "the darkest pixel of the last row";
    EXPECT_GT(column, c.least) << "the darkest pixel of the last column";
    EXPECT_LT(green(0, 0), 0.05f) << "the first pixel, far from the last cells";
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// A soft picture that sharpens never passes through a grainier one: once its first sweep is whole, a film of a ray
// or two a pixel is shown no grainier than from the last lattice of that sweep, though every block now holds
// light. Blended from every block, each block's sixteen rays showed their noise as a mottle a few pixels across,
// twice as grainy, for the frames until the first smoothing. A film of even light with noise of its own in every
// pixel, as rays leave it.
TEST_F(BakeTest, AWholeSweepIsShownNoGrainierThanItsFirstSweepsLastLattice) {
  constexpr std::uint32_t kW = 192, kH = 96;
  RaysBake bake;
  ASSERT_TRUE(makeBake(bake, {"testGuideFragment", "testSmoothFragment", 0}));
  EXPECT_FALSE(frame(bake, kW, kH, 0.0));
  ASSERT_TRUE(bake.film && bake.developed);
  Random noise(7);
  std::vector<float> film(std::size_t{kW} * kH * 4, 1.0f);
  for (std::size_t pixel = 0; pixel < std::size_t{kW} * kH; ++pixel) {
    const float light = static_cast<float>(noise.between(0.0, 0.8));
    for (std::size_t c = 0; c < 3; ++c) film[pixel * 4 + c] = light;
  }
  const double lastLattice = grainOf(developedFrom(bake, film, kW, kH, 32, 64), kW, kH);
  const double whole = grainOf(developedFrom(bake, film, kW, kH, 1, 1), kW, kH);
  EXPECT_GT(lastLattice, 0.0);
  EXPECT_LT(whole, lastLattice * 1.2) << "the whole sweep's picture against the last lattice's";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The spread of green about its mean in the middle of a picture of four floats a pixel, `margin` pixels in from
// each edge.
double spreadOf(const std::vector<float>& picture, std::uint32_t w, std::uint32_t h, std::uint32_t margin) {
  double sum = 0, squares = 0, count = 0;
  for (std::uint32_t y = margin; y + margin < h; ++y) {
    for (std::uint32_t x = margin; x + margin < w; ++x) {
      const double green = picture[(std::size_t{y} * w + x) * 4 + 1];
      sum += green;
      squares += green * green;
      ++count;
    }
  }
  const double mean = sum / count;
  return std::sqrt(std::max(0.0, squares / count - mean * mean));
}

// The soft picture of a film not fit to show keeps one look from the bands that complete every fourth block until
// the film is fit to show: the bands that complete every second block and every block, and the sweep's end, leave
// it as it was, where each finer lattice changed its look before. And it holds little of its rays' noise: from a
// lattice of every block, each point's sixteen rays showed their noise as lumps of light a few pixels across. A
// film of even light with noise of its own in every pixel, as rays leave it, developed after the bands of a sweep
// of 64 that complete every fourth and every second block and after its last band, and as a sweep traced whole.
TEST_F(BakeTest, TheSoftPictureKeepsOneLookAsItsSweepFillsIn) {
  constexpr std::uint32_t kW = 192, kH = 96, kMargin = 24;
  RaysBake bake;
  ASSERT_TRUE(makeBake(bake, {"testGuideFragment", "testSmoothFragment", 0}));
  EXPECT_FALSE(frame(bake, kW, kH, 0.0));
  ASSERT_TRUE(bake.film && bake.developed);
  Random noise(11);
  std::vector<float> film(std::size_t{kW} * kH * 4, 1.0f);
  for (std::size_t pixel = 0; pixel < std::size_t{kW} * kH; ++pixel) {
    const float light = static_cast<float>(noise.between(0.0, 0.8));
    for (std::size_t c = 0; c < 3; ++c) film[pixel * 4 + c] = light;
  }
  ASSERT_GT(spreadOf(film, kW, kH, kMargin), 0.2) << "the rays' own noise";
  const std::vector<float> first = developedFrom(bake, film, kW, kH, 4, 64);
  EXPECT_LT(spreadOf(first, kW, kH, kMargin), 0.02) << "the soft picture holds little of the noise";
  struct Case {
    const char* what;
    std::int32_t traced, bands;
  };
  for (const Case& c : {Case{"every second block", 16, 64}, Case{"the sweep's last band", 64, 64},
                        Case{"a whole sweep", 1, 1}}) {
    SCOPED_TRACE(c.what);
    const std::vector<float> shown = developedFrom(bake, film, kW, kH, c.traced, c.bands);
    ASSERT_EQ(shown.size(), first.size());
    double apart = 0;
    for (std::size_t at = 0; at < shown.size(); ++at) apart = std::max(apart, double(std::abs(shown[at] - first[at])));
    EXPECT_LT(apart, 1e-3) << "the same look";
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// An owner whose sweeps are cut into many bands may ask its soft picture to take two looks at most: a first sweep
// of 116 bands is then developed after its first band and after its eighth, which completes the closest lattice,
// and not again before the sweep ends; without the ask the second band's wider lattice changed the look once more
// between them, and later bands developed the same look again.
TEST_F(BakeTest, AnOwnerAskingTwoSoftLooksHasItsFirstSweepDevelopedAtTwoBands) {
  constexpr std::uint32_t kW = 160, kH = 90;  // 14400 pixels, 116 bands of 125
  struct Case {
    bool twoLooks;
    std::vector<std::int32_t> develops;
  };
  for (const Case& c : {Case{true, {1, 8}}, Case{false, {1, 2, 8, 29}}}) {
    SCOPED_TRACE(c.twoLooks ? "two looks at most" : "a look for every lattice");
    RaysBake bake;
    ASSERT_TRUE(bake.create(&device(), "testFlatFragment", {"testGuideFragment", "testSmoothFragment", 0}));
    bake.softLooksAtMostTwo = c.twoLooks;
    settings_.pixelBudget = 125;
    settings_.bandsMost = 256;
    std::vector<std::int32_t> develops;
    for (std::int32_t band = 1; band <= 30; ++band) {
      const std::uint64_t before = bake.developments;
      ASSERT_TRUE(frame(bake, kW, kH)) << band;
      if (bake.developments != before) develops.push_back(band);
    }
    ASSERT_EQ(bake.progress.bandsInSweep, 116);
    ASSERT_EQ(bake.progress.raysPerPixel, 0u) << "still the first sweep";
    EXPECT_EQ(develops, c.develops);
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// A smoothing of a ray a pixel leaves that ray's noise as blotches of light; an owner that shows the picture being
// built has the soft picture stand until a smoothing of two rays a pixel. A whole sweep of a ray a pixel every
// frame, and a smoothing's five rounds begun as a sweep ends: the first smoothing, of the first sweep's one ray a
// pixel, ends at the fifth frame, the next (of six) at the tenth. Until it shows, the picture shown is the soft one;
// then the smoothed one.
TEST_F(BakeTest, ASmoothingShowsOnceItHasSmoothedTheRaysItsOwnerAsks) {
  constexpr std::uint32_t kW = 64, kH = 36;
  struct Case {
    std::uint64_t showsFrom;
    int framesToShow;
  };
  for (const Case& c : {Case{1, 5}, Case{2, 10}}) {
    SCOPED_TRACE(::testing::Message() << "shows from " << c.showsFrom << " rays a pixel");
    RaysBake bake;
    ASSERT_TRUE(bake.create(&device(), "testFlatFragment", {"testGuideFragment", "testSmoothFragment", 0}));
    bake.smoothingShowsFrom = c.showsFrom;
    settings_.smooth = 1;
    settings_.raysPerPass = 1;
    settings_.pixelBudget = 0;
    int frames = 0;
    while (frames + 1 < c.framesToShow) {
      ASSERT_TRUE(frame(bake, kW, kH));
      ++frames;
      ASSERT_FALSE(bake.shows()) << "frame " << frames;
    }
    if (c.showsFrom > 1) {
      ASSERT_EQ(bake.smoothings, 1u) << "one smoothing done, of one ray a pixel";
      const std::vector<float> film = bake.heldFloats();
      std::shared_ptr<PixelsBack> back;
      ASSERT_TRUE(device().runNow([&](FramePasses& passes) { back = passes.readBack(*bake.developed, {}); }));
      const std::vector<float> shown = pixelsToFloats(back.get(), std::uint64_t{kW} * kH, true);
      EXPECT_LT(grainOf(shown, kW, kH), grainOf(film, kW, kH) * 0.35) << "the soft picture stands";
      EXPECT_EQ(bake.bestPicture(), nullptr);
    }
    ASSERT_TRUE(frame(bake, kW, kH));
    EXPECT_TRUE(bake.shows());
    EXPECT_GE(bake.raysSmoothed, c.showsFrom);
    EXPECT_EQ(bake.bestPicture(), bake.smoothed.get());
    // The picture shown of a film being built is now the smoothed one, developed.
    EXPECT_LT(shownApartFromSmoothed(bake, kW, kH), 2e-3) << "the developed picture is the smoothed one";
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// A region being refined holds the sweeps back, the rest of the film at the ray a pixel it has: the smoothing of
// that film shows then, rather than the soft picture standing for as long as the region takes. Once the region is
// done the film still has that ray a pixel until the next sweep ends, and the smoothing still shows, the picture
// shown and the best one, rather than the soft picture coming back over the region just refined.
TEST_F(BakeTest, WhileARegionHoldsTheSweepsBackAndOnceItIsDoneASmoothingOfOneRayAPixelShows) {
  constexpr std::uint32_t kW = 64, kH = 36;
  RaysBake bake;
  ASSERT_TRUE(bake.create(&device(), "testFlatFragment", {"testGuideFragment", "testSmoothFragment", 0}));
  bake.smoothingShowsFrom = 2;
  settings_.smooth = 1;
  ASSERT_TRUE(frame(bake, kW, kH));
  bake.regionOn = true;
  bake.region = {0.25f, 0.25f, 0.75f, 0.75f};
  for (int pass = 0; pass < 4; ++pass) ASSERT_TRUE(frame(bake, kW, kH)) << pass;
  ASSERT_TRUE(bake.regionOn);
  ASSERT_EQ(bake.progress.raysPerPixel, 1u);
  ASSERT_EQ(bake.smoothings, 1u);
  EXPECT_TRUE(bake.shows());
  EXPECT_EQ(bake.bestPicture(), bake.smoothed.get());
  // The region takes 480 rays, 32 a frame.
  for (int pass = 0; pass < 16 && bake.regionOn; ++pass) ASSERT_TRUE(frame(bake, kW, kH)) << pass;
  ASSERT_FALSE(bake.regionOn) << "the region done within 16 more frames";
  ASSERT_EQ(bake.regionsDone, 1u);
  ASSERT_EQ(bake.progress.raysPerPixel, 1u);
  EXPECT_TRUE(bake.shows());
  EXPECT_EQ(bake.bestPicture(), bake.smoothed.get());
  EXPECT_LT(shownApartFromSmoothed(bake, kW, kH), 2e-3) << "the developed picture is the smoothed one";
  EXPECT_TRUE(refusals().empty()) << said();
}

// For an owner that shows the picture being built, a film is carried to a new size only when it is fit to show. The
// program's opening draws its first frames small, unseen: a film of those few rays stretched to the window's size
// would show as blocks and grain that the new size's bands then cover one by one. It is begun afresh at the new
// size instead, and its first sweep shows whole. An owner that does not ask it has every film with rays carried.
TEST_F(BakeTest, AnOwnerMayHaveOnlyAFilmFitToShowCarriedToANewSize) {
  struct Case {
    const char* what;
    bool smooths, onlyShown;
    std::uint64_t carries, rays;
  };
  const Case cases[] = {{"a film not fit to show, begun afresh", true, true, 0, 1},
                        {"a film that shows, carried", false, true, 1, 2},
                        {"a film not fit to show, of an owner that keeps its rays, carried", true, false, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RaysBake bake;
    const RaysSmoothing smoothing =
        c.smooths ? RaysSmoothing{"testGuideFragment", "testSmoothFragment", 0} : RaysSmoothing{};
    ASSERT_TRUE(bake.create(&device(), "testFlatFragment", smoothing));
    bake.carriesOnlyShown = c.onlyShown;
    ASSERT_TRUE(frame(bake, 16, 9));
    ASSERT_EQ(bake.progress.raysPerPixel, 1u);
    ASSERT_TRUE(frame(bake, 64, 36));
    EXPECT_EQ(bake.width, 64u);
    EXPECT_EQ(bake.carries, c.carries);
    EXPECT_EQ(bake.progress.raysPerPixel, c.rays);
    EXPECT_EQ(bake.freshStarts, 2 - c.carries);
    std::shared_ptr<PixelsBack> back;
    ASSERT_TRUE(device().runNow([&](FramePasses& passes) { back = passes.readBack(*bake.developed, {}); }));
    const std::vector<float> shown = pixelsToFloats(back.get(), std::uint64_t{64} * 36, true);
    ASSERT_EQ(shown.size(), std::size_t{64} * 36 * 4);
    std::uint64_t dark = 0;
    for (std::size_t at = 1; at < shown.size(); at += 4) dark += shown[at] > 0.0f ? 0 : 1;
    EXPECT_EQ(dark, 0u) << "the new size's picture is whole";
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

TEST_F(BakeTest, ATimeStepOfZeroMakesTheFilmAndTracesNothing) {
  RaysBake bake;
  ASSERT_TRUE(makeBake(bake));
  EXPECT_FALSE(frame(bake, 32, 16, 0.0));
  EXPECT_TRUE(bake.film);
  EXPECT_TRUE(bake.developed);
  EXPECT_EQ(bake.progress.passes, 0u);
  EXPECT_EQ(bake.state(), 0);
}

TEST_F(BakeTest, AFilmCarriedToANewSizeKeepsTwelveRaysAndShows) {
  RaysBake bake;
  ASSERT_TRUE(makeBake(bake));
  settings_.raysPerPass = 8;
  for (int pass = 0; pass < 5; ++pass) frame(bake, 32, 16);
  ASSERT_EQ(bake.progress.raysPerPixel, 40u);
  EXPECT_FALSE(frame(bake, 48, 24, 0.0));
  EXPECT_EQ(bake.width, 48u);
  EXPECT_EQ(bake.progress.raysPerPixel, 12u);
  EXPECT_EQ(bake.progress.seconds, 0.0);
  EXPECT_EQ(bake.carries, 1u);
  EXPECT_TRUE(bake.preCarryFilm);
  EXPECT_EQ(bake.state(), 2);
  EXPECT_TRUE(everyBlockLit(bake.heldFloats(), 48, 24)) << "the old film was drawn into the new";
  EXPECT_TRUE(frame(bake, 48, 24));
  EXPECT_EQ(bake.progress.raysPerPixel, 20u);
}

TEST_F(BakeTest, ARegionIsRefinedWithoutAdvancingTheSweeps) {
  RaysBake bake;
  ASSERT_TRUE(makeBake(bake));
  frame(bake, 32, 16);
  bake.progress.raysPerPixel = 100;
  bake.regionOn = true;
  bake.region = {0.75f, 0.5f, 0.25f, 0.0f};
  for (int pass = 0; pass < 14; ++pass) ASSERT_TRUE(frame(bake, 32, 16)) << pass;
  EXPECT_TRUE(bake.regionOn);
  EXPECT_EQ(bake.regionRays, 14u * 32);
  frame(bake, 32, 16);
  EXPECT_FALSE(bake.regionOn) << "done at 480 rays";
  EXPECT_EQ(bake.regionsDone, 1u);
  EXPECT_EQ(bake.progress.raysPerPixel, 100u);
  EXPECT_EQ(bake.progress.sweeps, 1u);
  EXPECT_EQ(bake.totalRays, 32u * 16 + 15u * 32 * 16 * 8);
}

TEST_F(BakeTest, PastItsWindowAFilmIsRedrawnWithoutGainingRays) {
  RaysBake bake;
  ASSERT_TRUE(makeBake(bake));
  settings_.raysPerPass = 4;
  settings_.raysWindow = 8;
  frame(bake, 32, 16);
  frame(bake, 32, 16);
  ASSERT_EQ(bake.progress.raysPerPixel, 8u);
  for (int pass = 0; pass < 3; ++pass) EXPECT_TRUE(frame(bake, 32, 16));
  EXPECT_EQ(bake.progress.raysPerPixel, 8u);
  EXPECT_EQ(bake.progress.passes, 5u);
  EXPECT_EQ(bake.progress.sweeps, 2u);
}

TEST_F(BakeTest, AFreshStartShowsTheOldPictureUntilTheNewOneShows) {
  RaysBake bake;
  ASSERT_TRUE(makeBake(bake, {"testGuideFragment", "testSmoothFragment", 0}));
  frame(bake, 32, 16);
  bake.freshStartAsked = true;
  frame(bake, 32, 16, 0.0);
  EXPECT_EQ(bake.state(), 1);
  EXPECT_EQ(bake.shownPicture(), bake.setAsideDeveloped.get());
  EXPECT_EQ(bake.setAsideProgress.raysPerPixel, 1u);
  EXPECT_EQ(bake.progress.raysPerPixel, 0u);
  for (int pass = 0; pass < 16; ++pass) frame(bake, 32, 16);
  EXPECT_EQ(bake.state(), 2);
  EXPECT_EQ(bake.shownPicture(), bake.developed.get());
  frame(bake, 32, 16, 0.0);
  EXPECT_FALSE(bake.setAside) << "dropped by the first frame that finds the new film showing";
}

TEST_F(BakeTest, FiveRoundsOfSmoothingThenNothingNew) {
  RaysBake bake;
  ASSERT_TRUE(makeBake(bake, {"testGuideFragment", "testSmoothFragment", 0})) << said();
  settings_.smooth = 1;
  for (int pass = 0; pass < 5; ++pass) frame(bake, 32, 16);
  EXPECT_EQ(bake.smoothings, 1u);
  EXPECT_TRUE(bake.smoothedCurrent());
  EXPECT_EQ(bake.state(), 2);
  EXPECT_EQ(bake.bestPicture(), bake.smoothed.get());
  const std::uint64_t total = bake.totalRays;
  settings_.smooth = 0;
  frame(bake, 32, 16);
  EXPECT_NE(bake.totalRays, total);
  RaysPassBinds binds;
  bool smoothed = true;
  bake.totalSmoothed = bake.totalRays;
  ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
    smoothed = bake.smooth(FrameEncoder{nullptr, {32, 16}, &passes}, settings_, nullptr, 0, binds);
  }));
  EXPECT_FALSE(smoothed) << "nothing new to smooth";
  EXPECT_TRUE(refusals().empty()) << said();
}

// A smoothing's rounds cost many bands of rays, so one begins only as a sweep ends (its rounds go on through the
// next sweep's bands): each picture smoothed is then of a film whose every pixel holds the same rays. A sweep of
// few bands ends while a smoothing's five rounds are still under way, so the next smoothing waits for the sweep
// after: with two or four bands the rounds end just after a sweep's first band, the one place a smoothing could
// begin early.
TEST_F(BakeTest, ASmoothingBeginsOnlyAsASweepEnds) {
  constexpr std::uint32_t kW = 40, kH = 20;
  struct Case {
    int bands;
    int passes;
    std::uint64_t smoothings;
  };
  for (const Case& c : {Case{10, 30, 2}, Case{2, 16, 2}, Case{4, 16, 2}}) {
    SCOPED_TRACE(::testing::Message() << c.bands << " bands");
    RaysBake bake;
    ASSERT_TRUE(makeBake(bake, {"testGuideFragment", "testSmoothFragment", 0})) << said();
    settings_.smooth = 1;
    settings_.pixelBudget = kW * kH / static_cast<std::uint32_t>(c.bands);
    settings_.bandsMost = 64;
    for (int pass = 1; pass <= c.passes; ++pass) {
      const bool roundsUnderWay = bake.round != 0;
      ASSERT_TRUE(frame(bake, kW, kH)) << pass;
      const bool sweepEnded = pass % c.bands == 0;
      EXPECT_EQ(!roundsUnderWay && bake.round != 0, sweepEnded && !roundsUnderWay)
          << "a smoothing begun at pass " << pass;
      EXPECT_EQ(bake.totalSmoothed % (std::uint64_t{kW} * kH), 0u) << "the film smoothed by pass " << pass;
    }
    EXPECT_EQ(bake.progress.sweeps, static_cast<std::uint64_t>(c.passes / c.bands));
    EXPECT_EQ(bake.smoothings, c.smoothings);
    EXPECT_EQ(bake.state(), 2);
    EXPECT_EQ(bake.bestPicture(), bake.smoothed.get());
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

TEST_F(BakeTest, SettlingKeepsOneHalfFloatPicture) {
  RaysBake bake;
  ASSERT_TRUE(makeBake(bake));
  bool settled = true;
  ASSERT_TRUE(device().runNow([&](FramePasses& passes) { settled = bake.settle(passes); }));
  EXPECT_FALSE(settled) << "nothing shows yet";
  frame(bake, 32, 16);
  const std::vector<float> film = bake.heldFloats();
  ASSERT_TRUE(device().runNow([&](FramePasses& passes) { settled = bake.settle(passes); }));
  ASSERT_TRUE(settled);
  EXPECT_FALSE(bake.film);
  ASSERT_TRUE(bake.settled);
  EXPECT_EQ(bake.settled->description().format, PixelFormat::RGBA16Float);
  EXPECT_EQ(bake.picture(), bake.settled.get());
  EXPECT_FALSE(frame(bake, 32, 16));
  const std::vector<float> half = readHalves(*bake.settled);
  ASSERT_EQ(half.size(), film.size());
  for (std::size_t i = 0; i < film.size(); i += 97) EXPECT_NEAR(half[i], film[i], 2e-3f * (1 + film[i])) << i;
}

TEST_F(BakeTest, KeptPicturesAreTakenUpWhenTheyHoldMoreRays) {
  TempFolder folder;
  RaysBake bake;
  ASSERT_TRUE(makeBake(bake));
  for (int pass = 0; pass < 3; ++pass) frame(bake, 32, 16);
  RaysKeeper keeper;
  keeper.open(&device(), &device(), folder.path(), "test: box", true);
  RaysKeptKey key;
  key.name = "box";
  key.shaderKey = 5;
  key.width = 32;
  key.height = 16;
  key.groupCount = 1;
  const RaysSize size{32, 16, 1};
  RaysKeeper::Kept kept;
  kept.pending = true;
  ASSERT_TRUE(device().runNow([&](FramePasses& passes) { keeper.keep(bake, kept, key, size, passes); }));
  keeper.waitForKeepings(10);
  EXPECT_FALSE(kept.pending);
  EXPECT_EQ(keeper.keptCount(), 1u);
  EXPECT_EQ(keeper.keptBytes(), 200u + 32 * 16 * 10);
  const std::string path = keeper.pathFor(key, size);
  EXPECT_TRUE(RaysKeeper::headerFits(path, key));

  RaysBake later;
  ASSERT_TRUE(makeBake(later));
  frame(later, 32, 16, 0.0);
  RaysKeeper reader;
  reader.open(nullptr, nullptr, folder.path(), "test: box", false);
  RaysKeeper::Kept laterKept;
  bool taken = false;
  ASSERT_TRUE(device().runNow([&](FramePasses& passes) { taken = reader.takeUp(later, laterKept, key, size, passes); }));
  ASSERT_TRUE(taken);
  EXPECT_EQ(later.progress.raysPerPixel, 3u);
  EXPECT_EQ(laterKept.passes, 3u);
  const std::vector<float> before = bake.heldFloats(), after = later.heldFloats();
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); i += 4) EXPECT_NEAR(after[i], before[i], 1e-3f * (1 + before[i])) << i;
  ASSERT_TRUE(device().runNow([&](FramePasses& passes) { taken = reader.takeUp(later, laterKept, key, size, passes); }));
  EXPECT_FALSE(taken) << "no more rays than the bake holds";
  EXPECT_EQ(reader.notTakenUp, 0u);

  RaysBake fresh;
  ASSERT_TRUE(makeBake(fresh));
  frame(fresh, 32, 16, 0.0);
  RaysKeptKey otherShaders = key;
  otherShaders.shaderKey = 6;
  ASSERT_TRUE(device().runNow([&](FramePasses& passes) { taken = reader.takeUp(fresh, laterKept, otherShaders, size, passes); }));
  EXPECT_FALSE(taken);
  EXPECT_EQ(reader.notTakenUp, 1u);
  EXPECT_EQ(reader.outdated, 1u);

  RaysBake empty;
  ASSERT_TRUE(makeBake(empty));
  keeper.keepNow(empty, kept, key, size, device());
  EXPECT_EQ(keeper.failedCount(), 0u) << "a bake with no rays is not kept at all";
  EXPECT_TRUE(refusals().empty()) << said();
}

// A named pipe in a kept picture's place is passed over at once with its one line, never waited on.
TEST_F(BakeTest, ANamedPipeInAKeptPicturesPlaceIsPassedOverWithItsLine) {
  TempFolder folder;
  RaysBake bake;
  ASSERT_TRUE(makeBake(bake));
  frame(bake, 32, 16, 0.0);
  RaysKeeper reader;
  reader.open(nullptr, nullptr, folder.path(), "test: box", false);
  RaysKeptKey key;
  key.name = "box";
  key.shaderKey = 5;
  key.width = 32;
  key.height = 16;
  key.groupCount = 1;
  const RaysSize size{32, 16, 1};
  const std::string path = reader.pathFor(key, size);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_TRUE(makeNamedPipe(path));
  RaysKeeper::Kept kept;
  bool taken = true;
  ::testing::internal::CaptureStderr();
  const bool ended = endsWithin(10, path, [&] {
    device().runNow([&](FramePasses& passes) { taken = reader.takeUp(bake, kept, key, size, passes); });
  });
  const std::string lines = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(ended);
  EXPECT_FALSE(taken);
  EXPECT_EQ(lines, "test: box: what is kept at " + path + " is not taken up: it is not a regular file.\n");
  EXPECT_EQ(reader.notTakenUp, 1u) << "the statistic counts what was passed over";
  EXPECT_EQ(reader.outdated, 0u);
  EXPECT_FALSE(RaysKeeper::headerFits(path, key));
}

}  // namespace
}  // namespace lum::testing
