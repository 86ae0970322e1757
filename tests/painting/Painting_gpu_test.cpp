// The painting on the software graphics: a lamp group traced through its bake from its framing's block, each
// group lighting the room its own way, and a painting that opens with a live fragment it cannot build.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "effect/Effect.h"
#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "painting/EyeSwing.h"
#include "painting/Framing.h"
#include "painting/LampGroups.h"
#include "os/ThreadPriority.h"
#include "painting/MadeAhead.h"
#include "painting/PaintingEffect.h"
#include "painting/PaintingGuides.h"
#include "painting/PaintingKeys.h"
#include "painting/PaintingParameters.h"
#include "painting/ShaderNames.h"
#include "rays/KeptFile.h"
#include "rays/KeptKey.h"
#include "rays/RaysBake.h"
#include "render/ComputeFixture.h"
#include "render/DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/MakingTurns.h"
#include "render/PassScope.h"
#include "render/PipelineDescription.h"
#include "render/TextureDescription.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/FramePasses.h"
#include "testing/BoundedWait.h"
#include "testing/FolderBundle.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"
#include "win/AppBundle.h"
#include "win/BakesLookup.h"
#include "win/DecodedImage.h"

namespace lum::testing {
namespace {

constexpr std::uint32_t kWidth = 64, kHeight = 40;

Framing framingOf(const std::string& name) {
  std::ifstream file(buildFolder() + "/Resources/" + name + ".framing");
  std::stringstream text;
  text << file.rdbuf();
  Framing framing;
  std::string error;
  EXPECT_TRUE(framingText(text.str(), name, framing, error)) << error;
  return framing;
}

Framing delftRoom() { return framingOf("delftroom"); }

class PaintingTest : public ComputeDeviceTest {
 protected:
  // The developed picture of one lamp group after `frames` passes of one ray a pixel.
  std::vector<float> traced(int group, int frames) {
    const Framing framing = delftRoom();
    PaintingParameters block;
    paintingParameters(block, framing, static_cast<float>(group), static_cast<std::int32_t>(framing.groups.size()));
    RaysBake bake;
    EXPECT_TRUE(bake.create(&device(), framing.traceFragment.c_str(), RaysSmoothing{})) << said();
    RaysPassSettings settings;
    settings.divisor = 1;
    settings.seedOffset = static_cast<std::int32_t>(lampGroupSeed(group));
    for (int frame = 0; frame < frames; ++frame) {
      EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
        bake.encodeWithoutBinds(FrameEncoder{nullptr, {kWidth, kHeight}, &passes}, settings,
                                static_cast<float>(kWidth) / kHeight, 1.0 / 60, &block, sizeof block);
      }));
    }
    EXPECT_EQ(bake.progress.raysPerPixel, static_cast<std::uint64_t>(frames));
    return bake.developed ? readHalves(*bake.developed) : std::vector<float>{};
  }

  // The context the program opens a painting with, over the given bundle.
  EffectContext contextOver(AppBundle& bundle) {
    EffectContext context;
    context.device = &device();
    context.bundle = &bundle;
    return context;
  }

  // A painting traced small, with few paths a pixel, keeping nothing.
  static void traceSmallUnkept(ScopedEnvironment& environment) {
    environment.set("LUM_PAINTING_TRACED_WIDTH", "64");
    environment.set("LUM_PAINTING_PIXELS", "500");
    environment.set("LUM_PAINTING_NOT_KEPT", "1");
  }

  // The painting's statistic of that name, or nothing when it reports none.
  static std::optional<StatLine> statisticOf(PaintingEffect& painting, const std::string& name) {
    std::vector<StatLine> lines;
    painting.statistics(lines);
    const auto line = std::find_if(lines.begin(), lines.end(), [&name](const StatLine& l) { return l.name == name; });
    if (line == lines.end()) return std::nullopt;
    return *line;
  }

  // Frames of a painting traced small, without sound.
  void runFrames(PaintingEffect& painting, int frames) {
    for (int frame = 0; frame < frames; ++frame) {
      Hearing hearing;
      hearing.dt = 1.0 / 60;
      painting.hear(hearing);
      EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
        painting.encode(FrameEncoder{nullptr, {kWidth, kHeight}, &passes});
      }));
    }
  }
};

double luminanceAt(const std::vector<float>& pixels, std::size_t pixel) {
  return 0.2126 * pixels[pixel * 4] + 0.7152 * pixels[pixel * 4 + 1] + 0.0722 * pixels[pixel * 4 + 2];
}

double luminanceSpread(const std::vector<float>& pixels) {
  double low = 1e30, high = -1e30;
  for (std::size_t i = 0; i < pixels.size() / 4; ++i) {
    low = std::min(low, luminanceAt(pixels, i)), high = std::max(high, luminanceAt(pixels, i));
  }
  return high - low;
}

// The mean difference in brightness between pixels side by side: the grain of a picture.
double roughness(const std::vector<float>& pixels, std::uint32_t width) {
  double sum = 0;
  std::size_t count = 0;
  for (std::size_t i = 0; i + 1 < pixels.size() / 4; ++i) {
    if ((i + 1) % width == 0) continue;
    sum += std::abs(luminanceAt(pixels, i + 1) - luminanceAt(pixels, i));
    ++count;
  }
  return count > 0 ? sum / static_cast<double>(count) : 0.0;
}

double meanLuminance(const std::vector<float>& pixels) {
  double sum = 0;
  for (std::size_t i = 0; i < pixels.size() / 4; ++i) sum += luminanceAt(pixels, i);
  return pixels.empty() ? 0.0 : sum / static_cast<double>(pixels.size() / 4);
}

// The mean difference in brightness from a picture of the same scene.
double meanDifference(const std::vector<float>& pixels, const std::vector<float>& reference) {
  double sum = 0;
  for (std::size_t i = 0; i < pixels.size() / 4; ++i) {
    sum += std::abs(luminanceAt(pixels, i) - luminanceAt(reference, i));
  }
  return pixels.empty() ? 0.0 : sum / static_cast<double>(pixels.size() / 4);
}

// The steps between pixels side by side in `pixels`, at the tenth of the places where `reference` steps most:
// against the reference's own steps there, how much of a picture's hard edges are kept.
double edgesKept(const std::vector<float>& pixels, const std::vector<float>& reference, std::uint32_t width) {
  std::vector<std::pair<double, std::size_t>> steps;
  for (std::size_t i = 0; i + 1 < reference.size() / 4; ++i) {
    if ((i + 1) % width == 0) continue;
    steps.emplace_back(std::abs(luminanceAt(reference, i + 1) - luminanceAt(reference, i)), i);
  }
  std::sort(steps.begin(), steps.end(), std::greater<>());
  double kept = 0, whole = 0;
  for (std::size_t k = 0; k < steps.size() / 10; ++k) {
    const std::size_t i = steps[k].second;
    kept += std::abs(luminanceAt(pixels, i + 1) - luminanceAt(pixels, i));
    whole += steps[k].first;
  }
  return whole > 0 ? kept / whole : 0.0;
}

// A lamp group traced a few rays a pixel, smoothed and not, from the same seeds, against the same group traced
// long: the smoothing, by the guides the painting draws for all its groups, brings the picture nearer the long
// one, keeps its hard edges and the light it was given, and leaves no lit patch dark (the open sky, whose guides
// match no surface, included). The plunge's night is plain surfaces; the Spanish lace's black lace and the copper
// kitchen's fire-lit room, painted, threaded and glowing finer than a pixel, are what guides taken at a pixel's
// middle alone could not smooth.
TEST_F(PaintingTest, SmoothingEvensTheGrainAndKeepsTheLight) {
  constexpr int kFrames = 4, kLongFrames = 32;
  // How near the long-traced picture the smoothed one must come, against the grainy one: the lace and the
  // fire-lit copper must come nearer; the plunge's dark night, which a few rays a pixel leave mostly black with a
  // few hard lit edges, must at least not go further off while its grain is evened.
  struct Case {
    const char* name;
    double nearer;
  };
  for (const auto& [name, nearer] : {Case{"plunge", 1.1}, Case{"spanishlace", 0.9}, Case{"copperkitchen", 0.9}}) {
    SCOPED_TRACE(name);
    const Framing framing = framingOf(name);
    PaintingDescription description;
    const SmoothingChoice choice =
        smoothingChoice(paintingDescription(description, name), framing.traceFragment, false);
    ASSERT_TRUE(choice.smooths);
    PaintingParameters block;
    paintingParameters(block, framing, 0, namedGroupCount(framing));
    const auto traced = [&](bool smoothed, int frames) {
      RaysSmoothing smoothing;
      if (smoothed) {
        smoothing.guideFragment = choice.guideFragment.c_str();
        smoothing.smoothFragment = choice.smoothFragment.c_str();
      }
      PaintingGuides guides(&device());
      RaysBake bake;
      EXPECT_TRUE(bake.create(&device(), framing.traceFragment.c_str(), smoothing)) << said();
      bake.guideMaker = &guides;
      RaysPassSettings settings;
      settings.divisor = 1;
      const FrameEncoder encoder{nullptr, {kWidth, kHeight}, nullptr};
      for (int frame = 0; frame < frames; ++frame) {
        EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
          bake.encodeWithoutBinds(FrameEncoder{nullptr, encoder.size, &passes}, settings,
                                  static_cast<float>(kWidth) / kHeight, 1.0 / 60, &block, sizeof block);
        }));
      }
      // The five rounds of a smoothing of all the rays traced.
      for (int round = 0; round < 5 && smoothed; ++round) {
        EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
          bake.smooth(FrameEncoder{nullptr, encoder.size, &passes}, settings, &block, sizeof block, RaysPassBinds{});
        }));
      }
      EXPECT_EQ(bake.smoothedCurrent(), smoothed);
      EXPECT_TRUE(bake.shows());
      return bake.developed ? readHalves(*bake.developed) : std::vector<float>{};
    };
    const std::vector<float> grainy = traced(false, kFrames), smooth = traced(true, kFrames);
    const std::vector<float> settled = traced(false, kLongFrames);
    ASSERT_EQ(grainy.size(), std::size_t{kWidth} * kHeight * 4);
    ASSERT_EQ(smooth.size(), grainy.size());
    ASSERT_EQ(settled.size(), grainy.size());
    EXPECT_LT(meanDifference(smooth, settled), nearer * meanDifference(grainy, settled))
        << "the smoothed picture comes nearer the long-traced one";
    EXPECT_LT(roughness(smooth, kWidth), 0.9 * roughness(grainy, kWidth));
    EXPECT_GT(edgesKept(smooth, settled, kWidth), 0.5) << "the hardest edges keep most of their steps";
    EXPECT_NEAR(meanLuminance(smooth), meanLuminance(grainy), 0.15 * meanLuminance(grainy));
    // A lone bright grain may be evened into its dark neighbours, but no lit patch of 4 by 4 pixels goes dark.
    int darkened = 0;
    for (std::uint32_t y = 0; y < kHeight; y += 4) {
      for (std::uint32_t x = 0; x < kWidth; x += 4) {
        double before = 0, after = 0;
        for (std::uint32_t i = 0; i < 16; ++i) {
          const std::size_t pixel = std::size_t{y + i / 4} * kWidth + x + i % 4;
          before += luminanceAt(grainy, pixel) / 16, after += luminanceAt(smooth, pixel) / 16;
        }
        if (before > 0.1 && after < 0.2 * before) ++darkened;
      }
    }
    EXPECT_EQ(darkened, 0);
    EXPECT_GT(luminanceSpread(smooth), 0.1) << "the smoothed picture keeps its light and shade";
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// The lamp groups of a stop share one drawing of their guides, and it holds the light any group's surfaces give
// off: the copper kitchen's window group, whose block does not light the fire, finds the fire's glow in its paint
// guide as the hearth's group does. Another stop's eye sees other surfaces and draws guides of its own. Guides
// are kept for six stops and sizes at once: a seventh gives up those least lately lent, not those lent just
// before it, which are lent again without being drawn again.
TEST_F(PaintingTest, TheLampGroupsOfAStopShareOneDrawingOfTheirGuides) {
  const Framing framing = framingOf("copperkitchen");
  PaintingDescription description;
  const SmoothingChoice choice =
      smoothingChoice(paintingDescription(description, "copperkitchen"), framing.traceFragment, false);
  ASSERT_TRUE(choice.smooths);
  ASSERT_GE(framing.groups.size(), 2u);
  const RaysSmoothing smoothing{choice.guideFragment.c_str(), choice.smoothFragment.c_str(), 0};
  PaintingGuides guides(&device());
  std::vector<std::unique_ptr<RaysBake>> bakes;
  std::vector<PaintingParameters> blocks;
  const auto smoothed = [&](const PaintingParameters& block) {
    auto bake = std::make_unique<RaysBake>();
    EXPECT_TRUE(bake->create(&device(), framing.traceFragment.c_str(), smoothing)) << said();
    bake->guideMaker = &guides;
    RaysPassSettings settings;
    settings.divisor = 1;
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      const FrameEncoder encoder{nullptr, {kWidth, kHeight}, &passes};
      bake->encodeWithoutBinds(encoder, settings, static_cast<float>(kWidth) / kHeight, 1.0 / 60, &block,
                               sizeof block);
      EXPECT_TRUE(bake->smooth(encoder, settings, &block, sizeof block, RaysPassBinds{}));
    }));
    bakes.push_back(std::move(bake));
  };
  const auto named = namedGroupCount(framing);
  for (int group = 0; group < static_cast<int>(framing.groups.size()); ++group) {
    PaintingParameters block;
    smoothed(paintingParameters(block, framing, static_cast<float>(group), named));
  }
  EXPECT_EQ(guides.drawings(), 1u);
  for (const std::unique_ptr<RaysBake>& bake : bakes) {
    ASSERT_NE(bake->guides().second, nullptr);
    EXPECT_EQ(bake->guides(), bakes[0]->guides());
  }
  // The fire glows in the window group's paint guide: alpha holds a surface's own light.
  const std::vector<float> paint = readHalves(*bakes[1]->paintGuide);
  ASSERT_EQ(paint.size(), std::size_t{kWidth} * kHeight * 4);
  float glow = 0;
  for (std::size_t i = 3; i < paint.size(); i += 4) glow = std::max(glow, paint[i]);
  EXPECT_GT(glow, 0.2f) << "the fire's light is in the guide every group reads";

  PaintingParameters otherStop;
  paintingParameters(otherStop, framing, 0, named);
  turnEye(otherStop, 6.0f);
  smoothed(otherStop);
  EXPECT_EQ(guides.drawings(), 2u);
  EXPECT_NE(bakes.back()->guides(), bakes[0]->guides());

  PaintingGuides kept(&device());
  std::array<float, 32> header{};
  header[0] = 1.6f;
  const RaysPassBinds binds;
  // The guides of the other stop drawn small, told apart by their width.
  const auto lend = [&](std::uint32_t width) {
    std::shared_ptr<RenderTarget> facing, paint;
    const RaysGuideAsk ask{width, 8, &header, &otherStop, sizeof otherStop, &binds, &bakes[0]->guidePipeline, false};
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) { EXPECT_TRUE(kept.lend(passes, ask, facing, paint)); }));
    return facing;
  };
  const std::shared_ptr<RenderTarget> first = lend(8);
  for (std::uint32_t width = 9; width < 14; ++width) lend(width);
  EXPECT_EQ(kept.drawings(), 6u);
  EXPECT_EQ(lend(8), first) << "six are kept";
  lend(14);
  EXPECT_EQ(kept.drawings(), 7u);
  EXPECT_EQ(lend(8), first) << "lent just before the seventh, the first was kept";
  EXPECT_EQ(kept.drawings(), 7u);
  lend(9);
  EXPECT_EQ(kept.drawings(), 8u) << "the least lately lent, the second, was given up";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The values of two pictures read back that differ by more than `apart`.
std::size_t valuesApart(const std::vector<float>& a, const std::vector<float>& b, float apart) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) count += std::abs(a[i] - b[i]) > apart ? 1 : 0;
  return count;
}

// On the processor a painting draws its passes of rays and its guides with the one fragment that holds both, so
// that the scene's code is compiled once: from the same seeds it traces the film the trace fragment traces, and
// draws the guides the guide fragment draws, texel for texel (in full floats, pressed to the guide's half floats).
// The Spanish lace's guides see its lace and paint plainer than its passes do, the copper kitchen's paint guide
// holds the glow its scene's lamp gives, and La Boca's scene lights itself.
TEST_F(PaintingTest, TheFragmentOfPassesAndGuidesDrawsWhatTheTraceAndGuideFragmentsDraw) {
  for (const char* name : {"spanishlace", "copperkitchen", "laboca"}) {
    SCOPED_TRACE(name);
    const Framing framing = framingOf(name);
    PaintingDescription description;
    SmoothingChoice choice = smoothingChoice(paintingDescription(description, name), framing.traceFragment, false);
    chooseTracedGuides(choice, framing.traceFragment, true, device());
    ASSERT_FALSE(choice.tracedGuidesFragment.empty());
    PaintingParameters block;
    paintingParameters(block, framing, 0, namedGroupCount(framing));
    struct Drawn {
      std::vector<float> film, facing, paint;
    };
    const auto drawn = [&](bool traced) {
      const RaysSmoothing smoothing{choice.guideFragment.c_str(), choice.smoothFragment.c_str(), 0, traced};
      PaintingGuides guides(&device());
      RaysBake bake;
      EXPECT_TRUE(bake.create(&device(), framing.traceFragment.c_str(), smoothing,
                              traced ? choice.tracedGuidesFragment.c_str() : nullptr))
          << said();
      EXPECT_EQ(bake.guidePipeline == bake.tracePipeline, traced);
      bake.guideMaker = &guides;
      RaysPassSettings settings;
      settings.divisor = 1;
      EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
        const FrameEncoder encoder{nullptr, {kWidth, kHeight}, &passes};
        bake.encodeWithoutBinds(encoder, settings, static_cast<float>(kWidth) / kHeight, 1.0 / 60, &block,
                                sizeof block);
        EXPECT_TRUE(bake.smooth(encoder, settings, &block, sizeof block, RaysPassBinds{}));
      }));
      Drawn out;
      if (!bake.film || !bake.facingGuide || !bake.paintGuide) return out;
      out.film = readFloats(*bake.film);
      out.facing = traced ? readFloats(*bake.facingGuide) : readHalves(*bake.facingGuide);
      out.paint = traced ? readFloats(*bake.paintGuide) : readHalves(*bake.paintGuide);
      return out;
    };
    const Drawn apart = drawn(false), together = drawn(true);
    const std::size_t values = std::size_t{kWidth} * kHeight * 4;
    ASSERT_EQ(apart.film.size(), values);
    ASSERT_EQ(together.film.size(), values);
    ASSERT_EQ(together.facing.size(), values);
    ASSERT_EQ(together.paint.size(), values);
    EXPECT_EQ(valuesApart(together.film, apart.film, 0.0f), 0u) << "the passes of rays trace the same film";
    EXPECT_EQ(valuesApart(together.facing, apart.facing, 0.0f), 0u) << "the facing guide is the same";
    EXPECT_EQ(valuesApart(together.paint, apart.paint, 0.0f), 0u) << "the paint guide is the same";
    EXPECT_GT(luminanceSpread(together.paint), 0.1) << "the paint guide sees the scene's surfaces";
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

TEST_F(PaintingTest, EachLampGroupLightsTheRoomItsOwnWay) {
  const std::vector<float> window = traced(0, 120);
  const std::vector<float> lamp = traced(1, 120);
  ASSERT_EQ(window.size(), std::size_t{kWidth} * kHeight * 4);
  ASSERT_EQ(lamp.size(), window.size());
  EXPECT_GT(luminanceSpread(window), 0.1) << "the far light through the window makes light and shade";
  EXPECT_GT(luminanceSpread(lamp), 0.1);
  double difference = 0;
  for (std::size_t i = 0; i < window.size(); ++i) difference += std::abs(window[i] - lamp[i]);
  EXPECT_GT(difference / static_cast<double>(window.size()), 0.01) << "the lamp's group is not the window's";
  EXPECT_TRUE(refusals().empty()) << said();
}

ScreenBox anyBox(const Framing&, float, float) { return {1, 0, 0, 1, 1}; }
void noLive(float*, std::uint32_t, std::span<const float>, float, const Framing&) {}

TEST_F(PaintingTest, ALiveFragmentThatCannotBeBuiltDropsItsRowAndThePaintingOpens) {
  TempFolder caches;
  ScopedEnvironment environment;
  environment.set("LUM_PAINTING_TRACED_WIDTH", "64");
  LiveThingRow row;
  row.name = "delftroom", row.valueCount = 4, row.box = anyBox, row.live = noLive;
  row.fragment = "delftRoomMissingFragment";
  const LiveThingRow* rows[] = {&row};
  PaintingDescription description;
  paintingDescription(description, "delftroom");
  description.liveThingRows = rows;
  description.liveThingRowCount = 1;
  PaintingEffect painting(description);
  ResourcesBundle bundle(caches.path());
  EffectContext context = contextOver(bundle);
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  const bool opened = painting.create(context);
  const std::string timing = ::testing::internal::GetCapturedStdout();
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(opened) << log;
  EXPECT_NE(log.find("PaintingEffect 1.0: delftroom: the fragment that draws its live things, "
                     "delftRoomMissingFragment, could not be built."),
            std::string::npos)
      << log;
  EXPECT_NE(timing.find("PaintingEffect 1.0: delftroom: opened in "), std::string::npos) << timing;
  EXPECT_EQ(painting.groupCount(), 8) << "its eight named groups";
  EXPECT_FALSE(painting.hasLiveEnlarge()) << "a dropped row asks for no enlarging";
  forget();
}

// A row whose fragment the graphics build opens with its live pipeline, its table of random numbers, its
// divisor, the pass that lays its half-size draws over the picture, and the picture that holds what is the same
// for every pixel of a frame.
TEST_F(PaintingTest, ARowsLivePipelineAndRandomNumbersAreMadeAtOpening) {
  TempFolder caches;
  ScopedEnvironment environment;
  environment.set("LUM_PAINTING_TRACED_WIDTH", "64");
  environment.set("LUM_PAINTING_NOT_KEPT", "1");
  LiveThingRow row;
  row.name = "delftroom", row.valueCount = 4, row.box = anyBox, row.live = noLive, row.divisor = 2;
  row.fragment = "paintingComposeFragment", row.wantsRandomTable = true;
  const LiveThingRow* rows[] = {&row};
  PaintingDescription description;
  paintingDescription(description, "delftroom");
  description.liveThingRows = rows;
  description.liveThingRowCount = 1;
  description.heldFragment = "paintingComposeFragment", description.heldCount = 38;
  PaintingEffect painting(description);
  ResourcesBundle bundle(caches.path());
  EffectContext context = contextOver(bundle);
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(painting.create(context)) << said();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(painting.liveRow(0), &row);
  EXPECT_EQ(painting.liveRow(1), nullptr);
  ASSERT_NE(painting.randomNumbers(), nullptr);
  EXPECT_EQ(painting.randomNumbers()->length(), 262'144u);
  EXPECT_EQ(painting.liveDrawDivisor().divisor, 2);
  EXPECT_TRUE(painting.hasLiveEnlarge()) << "drawn at half size, the live things are laid over enlarged";
  ASSERT_NE(painting.heldPicture(), nullptr);
  EXPECT_EQ(painting.heldPicture()->description().width, 38u);
  EXPECT_EQ(painting.heldPicture()->description().format, PixelFormat::RGBA32Float);
  EXPECT_TRUE(refusals().empty()) << said();
}

using MadeAheadTest = ComputeDeviceTest;

// The pipelines and kernels made ahead are each taken once; a refused one is empty.
TEST_F(MadeAheadTest, EachIsTakenOnce) {
  MadeAhead ahead({"paintingComposeFragment", "noSuchLiveFragment", "kernelsSquaresKernel", "kernelsDoubleKernel"},
                  &device(), {});
  EXPECT_NE(ahead.takePipeline(0), nullptr);
  EXPECT_EQ(ahead.takePipeline(0), nullptr) << "taken once";
  EXPECT_EQ(ahead.takePipeline(1), nullptr) << "the graphics refused it";
  EXPECT_EQ(ahead.takeKernel("kernelsSquares"), nullptr);
  EXPECT_EQ(ahead.takeKernel(nullptr), nullptr);
  EXPECT_NE(ahead.takeKernel("kernelsSquaresKernel"), nullptr);
  EXPECT_EQ(ahead.takeKernel("kernelsSquaresKernel"), nullptr) << "taken once";
  EXPECT_NE(ahead.takeKernel("kernelsDoubleKernel"), nullptr);
  // Graphics that bind no tables of functions make no cast kernel that asks for them; its size kernel asks none.
  const std::vector<FunctionTable> tables{{22, {"delftRoomThing0"}}};
  MadeAhead withTables({nullptr, nullptr, "kernelsSquaresKernel", "kernelsDoubleKernel"}, &device(), tables);
  EXPECT_EQ(withTables.takeKernel("kernelsSquaresKernel"), nullptr);
  EXPECT_NE(withTables.takeKernel("kernelsDoubleKernel"), nullptr);
  EXPECT_NE(fullscreenPipeline(device(), "paintingComposeFragment", tables), nullptr)
      << "without a Direct variant the plain fragment is made";
  forget();
}

// Made ahead for a place opened beside the frames (asked from beneath them): while every making turn is held, its
// pipeline and its kernel are not made, whichever thread takes them. Asked by a thread that is not beneath the
// frames (the frames' own, waiting for them), they are made without a turn. (Made without waiting, they would be
// long done before the turns are given back; made in their turn, they cannot be, however busy the machine.)
TEST_F(MadeAheadTest, ItsPipelinesAndKernelsWaitForTheirTurnOnlyWhenAskedFromBeneathTheFrames) {
  for (const bool besideFrames : {true, false}) {
    SCOPED_TRACE(besideFrames ? "asked from beneath the frames" : "asked by a thread at the frames' priority");
    render::MakingTurns& turns = render::MakingTurns::forMaking();
    for (std::size_t i = 0; i < turns.turns(); ++i) turns.take();
    std::atomic<bool> givenBack{false};
    std::unique_ptr<MadeAhead> ahead;
    std::thread([&] {
      if (besideFrames) os::beneathFramesForThisThread();
      ahead = std::make_unique<MadeAhead>(
          PaintingMadeAhead{"paintingComposeFragment", nullptr, "kernelsSquaresKernel", "kernelsDoubleKernel"},
          &device(), std::vector<FunctionTable>{});
    }).join();
    const auto madeAfterGivingBack = [&givenBack](std::function<bool()> take) {
      return std::async(std::launch::async,
                        [&givenBack, take = std::move(take)] { return take() && givenBack.load(); });
    };
    std::future<bool> pipeline = madeAfterGivingBack([&ahead] { return ahead->takePipeline(0) != nullptr; });
    std::future<bool> kernel =
        madeAfterGivingBack([&ahead] { return ahead->takeKernel("kernelsDoubleKernel") != nullptr; });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(besideFrames ? 2 : 300);
    pipeline.wait_until(until);
    kernel.wait_until(until);
    givenBack = true;
    for (std::size_t i = 0; i < turns.turns(); ++i) turns.giveBack();
    for (const auto& [made, what] : {std::pair{&pipeline, "pipeline"}, std::pair{&kernel, "kernel"}}) {
      if (made->wait_for(std::chrono::seconds(300)) != std::future_status::ready) {
        endStuck(std::string("the ") + what + " made ahead was not made within 300 s of the turns given back");
      }
    }
    EXPECT_EQ(pipeline.get(), besideFrames) << "made only after a turn was given back, when beside the frames";
    EXPECT_EQ(kernel.get(), besideFrames) << "made only after a turn was given back, when beside the frames";
    ahead.reset();
  }
  forget();
}

// The delft room at a tiny traced size: every lamp group traced once, then framed in silence and in music.
TEST_F(PaintingTest, TheMusicWeighsTheLampGroupsOfTheFrame) {
  TempFolder caches;
  ScopedEnvironment environment;
  environment.set("LUM_PAINTING_TRACED_WIDTH", "64");
  environment.set("LUM_PAINTING_NOT_KEPT", "1");
  PaintingDescription description;
  paintingDescription(description, "delftroom");
  PaintingEffect painting(description);
  ResourcesBundle bundle(caches.path());
  EffectContext context = contextOver(bundle);
  ASSERT_TRUE(painting.create(context)) << said();
  std::vector<float> bands(192, 0.0f);
  const auto frames = [&](int count) -> std::vector<float> {
    for (int frame = 0; frame < count; ++frame) {
      Hearing hearing;
      hearing.bands = bands.data();
      hearing.bandCount = bands.size();
      hearing.dt = 1.0 / 60;
      hearing.width = kWidth, hearing.height = kHeight;
      painting.hear(hearing);
      EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
        painting.encode(FrameEncoder{nullptr, {kWidth, kHeight}, &passes});
      }));
    }
    const std::shared_ptr<RenderTarget> picture = painting.pictureAsDrawn();
    return picture ? readHalves(*picture) : std::vector<float>{};
  };
  const std::vector<float> silent = frames(painting.groupCount() + 1);
  ASSERT_EQ(silent.size(), std::size_t{kWidth} * kHeight * 4);
  EXPECT_GT(luminanceSpread(silent), 0.1) << "the frame is not uniform";
  EXPECT_FLOAT_EQ(painting.weights()[7], 0.0f) << "the candle's group is dark in silence";
  bands.assign(192, 0.5f);
  const std::vector<float> heard = frames(60);
  ASSERT_EQ(heard.size(), silent.size());
  EXPECT_NEAR(painting.weights()[7], 60 * 0.0025f, 1e-3f) << "it rises at the room's slow rate";
  double difference = 0;
  for (std::size_t i = 0; i < heard.size(); ++i) difference += std::abs(heard[i] - silent[i]);
  // The candle's group at a weight of 0.15 adds about 0.007 a channel over the whole room; a frame that did not
  // weigh its groups by the music would add nothing.
  EXPECT_GT(difference / static_cast<double>(heard.size()), 0.004);
  EXPECT_TRUE(refusals().empty()) << said();
}

// The lamp groups' kept pictures below the folder, by their size folders; a moving thing's gatherings are kept
// beside them under names of their own and are left out.
std::vector<std::string> keptSizes(const std::string& folder) {
  std::vector<std::string> sizes;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().filename().string().rfind("group", 0) == 0) {
      sizes.push_back(entry.path().parent_path().filename().string());
    }
  }
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

// Where the traced size holds more pixels than the path budget allows a frame, a lamp group's first sweep is
// traced small and whole, so that it shows at once, and so are its next few; then it is carried to the traced
// size, still showing.
// A group is kept at its first sweep's size, then again at the traced size once a sweep there has ended; an
// opening takes the larger kept picture up where it has one.
TEST_F(PaintingTest, TheFirstSweepIsTracedSmallAndKeptAtItsOwnSize) {
  TempFolder caches;
  ScopedEnvironment environment;
  environment.set("LUM_PAINTING_TRACED_WIDTH", "64");
  environment.set("LUM_PAINTING_PIXELS", "500");
  environment.set("LUM_PAINTING_KEEP", "1");
  environment.set("LUM_PAINTING_KEPT_FOLDER", caches.path());
  ResourcesBundle bundle(caches.path());
  EffectContext context = contextOver(bundle);
  PaintingDescription description;
  paintingDescription(description, "dutchlace");
  const auto frames = [&](PaintingEffect& painting, int count) {
    for (int i = 0; i < count; ++i) {
      Hearing hearing;
      hearing.dt = 1.0 / 60;
      hearing.width = kWidth, hearing.height = kHeight;
      painting.hear(hearing);
      EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
        painting.encode(FrameEncoder{nullptr, {kWidth, kHeight}, &passes});
      }));
    }
  };
  const std::string small = sizeTag(32, 20), traced = sizeTag(kWidth, kHeight);
  constexpr int kGroups = 3;  // the lacemaker's window, hearth and lamp
  {
    ::testing::internal::CaptureStdout();
    PaintingEffect painting(description);
    ASSERT_TRUE(painting.create(context)) << said();
    ASSERT_EQ(painting.groupCount(), kGroups);
    frames(painting, 1);
    EXPECT_EQ(painting.bake(0).width, 32u) << "a film of 2,560 pixels holds more than four budgets of 500";
    EXPECT_EQ(painting.bake(0).progress.raysPerPixel, 1u) << "the first sweep is whole";
    frames(painting, kGroups - 1);
    for (int g = 0; g < kGroups; ++g) {
      EXPECT_EQ(painting.bake(g).progress.raysPerPixel, 1u) << "every group has its first sweep: " << g;
      // A group shows, smoothed, the frame after its first sweep.
      EXPECT_EQ(painting.bake(g).shows(), g + 1 < kGroups) << g;
    }
    ::testing::internal::GetCapturedStdout();
  }
  EXPECT_EQ(keptSizes(caches.path()), std::vector<std::string>(kGroups, small));
  {
    ::testing::internal::CaptureStdout();
    PaintingEffect painting(description);
    ASSERT_TRUE(painting.create(context)) << said();
    frames(painting, 1);
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(painting.takenUp(), 3u) << log;
    EXPECT_NE(log.find("PaintingEffect 1.0: dutchlace: group 1 of 3 taken up at 32 by 20: 1 rays a pixel, "),
              std::string::npos)
        << log;
    // Each group is traced every third frame: whole and small up to 4 rays a pixel, then carried to the traced
    // size, where six bands of 500 pixels make a sweep.
    ::testing::internal::CaptureStdout();
    frames(painting, 2 * kGroups);
    EXPECT_EQ(painting.bake(0).width, 32u);
    EXPECT_EQ(painting.bake(0).progress.raysPerPixel, 4u);
    frames(painting, kGroups);
    EXPECT_EQ(painting.bake(0).width, kWidth) << "the small picture is carried to the traced size";
    EXPECT_EQ(painting.bake(0).height, kHeight);
    EXPECT_TRUE(painting.bake(0).shows());
    frames(painting, 5 * kGroups + kGroups - 1);
    ::testing::internal::GetCapturedStdout();
  }
  std::vector<std::string> both(kGroups, small);
  both.insert(both.end(), kGroups, traced);
  std::sort(both.begin(), both.end());
  EXPECT_EQ(keptSizes(caches.path()), both);
  ::testing::internal::CaptureStdout();
  PaintingEffect again(description);
  ASSERT_TRUE(again.create(context)) << said();
  frames(again, 1);
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(again.takenUp(), 3u) << log;
  EXPECT_NE(log.find("dutchlace: group 3 of 3 taken up at 64 by 40: "), std::string::npos) << log;
  std::vector<StatLine> lines;
  again.statistics(lines);
  const auto count = [&lines](const char* name) -> std::int64_t {
    for (const StatLine& line : lines) {
      if (line.name == name) return static_cast<std::int64_t>(line.count);
    }
    return -1;
  };
  EXPECT_EQ(count("pictures taken up from an earlier run"), kGroups);
  EXPECT_GE(count("rays a pixel taken up, the group with fewest"), 1);
  EXPECT_EQ(count("traced width"), kWidth);
  EXPECT_TRUE(refusals().empty()) << said();
}

// On the processor a lamp group whose smoothed picture comes out clean rests: it is traced no further in this
// opening, while a group still grainy goes on until it is clean too; no group comes out clean at its first ray.
// Clean is judged against the whole picture: the bay tree's evening through the panes, a dim group grainy against
// its own low light, rests once its grain is lost in the tree's. On graphics of its own the painting traces every
// group on, however clean.
TEST_F(PaintingTest, OnTheProcessorACleanGroupRestsAndAGrainyOneGoesOn) {
  ScopedEnvironment environment;
  traceSmallUnkept(environment);
  // A picture large enough for the smoothing to clean it, traced whole each frame.
  environment.set("LUM_PAINTING_TRACED_WIDTH", "256");
  environment.set("LUM_PAINTING_PIXELS", "40960");
  environment.set("LUM_PAINTING_NO_GATHER", "1");   // no group waits for its moving things
  TempFolder caches;
  ResourcesBundle bundle(caches.path());
  struct Case {
    const char* painting;
    bool processor;
    int resting;  // a group that must come to rest, -1 for none in particular
  };
  const Case cases[] = {{"dutchlace", true, -1}, {"dutchlace", false, -1}, {"baytree", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.painting) + (c.processor ? " on the processor" : " on graphics"));
    PaintingDescription description;
    paintingDescription(description, c.painting);
    EffectContext context = contextOver(bundle);
    context.tier.processor = c.processor;
    ::testing::internal::CaptureStdout();
    PaintingEffect painting(description);
    ASSERT_TRUE(painting.create(context)) << said();
    const int groups = painting.groupCount();
    ASSERT_GE(groups, 2);
    ASSERT_LT(c.resting, groups);
    // A group's rays a pixel, and the first frame it was seen resting, -1 while it traces.
    std::vector<int> restedAt(static_cast<std::size_t>(groups), -1);
    constexpr int kFrames = 60;
    for (int frame = 0; frame < kFrames; ++frame) {
      runFrames(painting, 1);
      for (int g = 0; g < groups; ++g) {
        if (restedAt[static_cast<std::size_t>(g)] < 0 && painting.restsClean(g)) {
          restedAt[static_cast<std::size_t>(g)] = frame;
          EXPECT_GT(painting.bake(g).progress.raysPerPixel, 1u) << "group " << g << " clean at its first ray";
        }
      }
    }
    std::vector<std::uint64_t> passes;
    std::vector<bool> resting;
    for (int g = 0; g < groups; ++g) {
      passes.push_back(painting.bake(g).progress.passes);
      resting.push_back(painting.restsClean(g));
    }
    // Two turns of every group: a resting group is not traced in them, a grainy one is.
    runFrames(painting, 2 * groups);
    ::testing::internal::GetCapturedStdout();
    const auto rested = std::count_if(restedAt.begin(), restedAt.end(), [](int at) { return at >= 0; });
    if (!c.processor) {
      EXPECT_EQ(rested, 0);
    } else {
      EXPECT_GE(rested, 1) << "a room of " << kFrames / groups << " rays a pixel comes out clean";
    }
    if (c.resting >= 0) {
      EXPECT_GE(restedAt[static_cast<std::size_t>(c.resting)], 0) << "group " << c.resting << " is lost in the picture";
    }
    for (int g = 0; g < groups; ++g) {
      const bool traced = painting.bake(g).progress.passes > passes[static_cast<std::size_t>(g)];
      if (resting[static_cast<std::size_t>(g)]) {
        EXPECT_FALSE(traced) << "group " << g << " rests";
      }
      if (!painting.restsClean(g)) {
        EXPECT_TRUE(traced) << "group " << g << " is still grainy";
      }
    }
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// The wider picture at opening: forced, it is traced at its own size and says so; never, or with no fitting
// files beside the program, the painting keeps its 16 by 10 picture, at the window's size, and prints nothing;
// on a device that draws with the processor, at 640 by 360's pixels.
TEST_F(PaintingTest, TheWiderPictureIsShownWhenForcedOrWhenItsFilesFit) {
  TempFolder caches, down;
  ResourcesBundle bundle(caches.path());
  EffectContext context = contextOver(bundle);
  context.size = {1280, 720};
  struct Case {
    const char* name;
    const char* wide;
    bool shown;
    const char* line;
    bool processor = false;
    std::uint32_t traced = 1152;
  };
  const Case cases[] = {
      {"plunge", "1", true,
       "PaintingEffect 1.0: plunge: the wide picture, for an area 1280 by 720 (LUM_PAINTING_WIDE=1).\n", false,
       4266},
      {"plunge", "0", false, ""},
      {"plunge", nullptr, false, ""},
      {"laboca", "1", false, ""},
      {"laboca", nullptr, false, "", true, 607},
  };
  for (const Case& c : cases) {
    ScopedEnvironment environment;
    if (c.wide != nullptr) environment.set("LUM_PAINTING_WIDE", c.wide);
    environment.set("LUM_PAINTING_DOWN_FOLDER", down.path());
    PaintingDescription description;
    paintingDescription(description, c.name);
    PaintingEffect painting(description);
    context.tier.processor = c.processor;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(painting.create(context)) << said();
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(painting.widerShown(), c.shown) << c.name << " " << (c.wide ? c.wide : "unset");
    // Without pictures beside the program, the 16 by 10 picture is traced as the window shows it: 1152 by 720.
    EXPECT_EQ(painting.tracedWidth(), c.traced) << c.name << (c.processor ? " on the processor" : "");
    EXPECT_EQ(log.substr(0, log.find("PaintingEffect 1.0: " + std::string(c.name) + ": opened in")), c.line) << log;
    EXPECT_FALSE(painting.wantsWiderPicture(2403, 1000)) << "no wider picture exists without its files";
    EXPECT_FALSE(painting.wantsWiderPicture(2600, 1000));
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// The gatherings of all the painting's moving things, each phase of each lamp group.
std::size_t gatheringsOf(const PaintingEffect& painting) {
  std::size_t count = 0;
  for (int slot = 0; slot < kMovingThings; ++slot) count += painting.movingThing(slot).gatherings.size();
  return count;
}

std::string* shippedFolder = nullptr;
BakesLookup shippedBeside(std::string_view) {
  BakesLookup found;
  if (shippedFolder != nullptr) found.folder = *shippedFolder;
  return found;
}

// At closing a painting keeps every group traced further since it was last kept and says how many the keeper
// took: none where its keeper only takes pictures up (the pictures beside the program were found and keeping was
// not asked for); and a second closing with nothing traced since says nothing.
TEST_F(PaintingTest, ClosingKeepsTheGroupsTracedSinceTheyWereKeptAndCountsWhatTheKeeperTook) {
  struct Case {
    const char* what;
    bool keepAsked, picturesBeside;
  };
  // A keep while running waits for the keeper to be idle, so the test lets each frame's writing end before the
  // next frame: every group is then kept after its first sweep and traced once more before closing, and so is
  // each phase of the lacemaker's moving things in every group.
  const Case cases[] = {
      {"asked to keep", true, false},
      {"a keeper that only takes up", false, true},
  };
  for (const Case& c : cases) {
    TempFolder caches, beside;
    std::string besideFolder = beside.path();
    shippedFolder = &besideFolder;
    paintingBakesHook = c.picturesBeside ? shippedBeside : nullptr;
    ScopedEnvironment environment;
    environment.set("LUM_PAINTING_TRACED_WIDTH", "64");
    environment.set("LUM_PAINTING_PIXELS", "500");
    if (c.keepAsked) environment.set("LUM_PAINTING_KEEP", "1");
    environment.set("LUM_PAINTING_KEPT_FOLDER", caches.path());
    ResourcesBundle bundle(caches.path());
    EffectContext context;
    context.device = &device();
    context.bundle = &bundle;
    PaintingDescription description;
    paintingDescription(description, "dutchlace");
    ::testing::internal::CaptureStdout();
    PaintingEffect painting(description);
    ASSERT_TRUE(painting.create(context)) << said();
    // Each group is kept after its first sweep, then traced once more.
    for (int i = 0; i < 2 * painting.groupCount(); ++i) {
      Hearing hearing;
      hearing.dt = 1.0 / 60;
      hearing.width = kWidth, hearing.height = kHeight;
      painting.hear(hearing);
      ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
        painting.encode(FrameEncoder{nullptr, {kWidth, kHeight}, &passes});
      }));
      painting.ownKeeper().waitForKeepings(10);
    }
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::CaptureStdout();
    painting.keepBeforeClosing();
    const std::string closing = ::testing::internal::GetCapturedStdout();
    if (c.keepAsked) {
      const std::string line = "PaintingEffect 1.0: dutchlace: kept at closing: 3 pictures and " +
                               std::to_string(gatheringsOf(painting)) + " gatherings, in " + caches.path() +
                               "/paintings/dutchlace.\n";
      EXPECT_EQ(closing, line);
    } else {
      EXPECT_EQ(closing.find("kept at closing"), std::string::npos) << c.what << ": " << closing;
    }
    ::testing::internal::CaptureStdout();
    painting.keepBeforeClosing();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << c.what << ": nothing was traced since";
    paintingBakesHook = nullptr;
    shippedFolder = nullptr;
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// A painting's pictures kept settled are refined by its next opening: taken up where they were left, traced for
// the settle seconds again, and kept again, each file replaced whole with more rays; a kept file whose pixels were
// damaged is refused and its group traced afresh while the others are taken up.
TEST_F(PaintingTest, AKeptPictureIsRefinedByTheNextOpeningAndADamagedOneRefused) {
  TempFolder caches;
  ScopedEnvironment environment;
  environment.set("LUM_PAINTING_TRACED_WIDTH", "64");
  environment.set("LUM_PAINTING_PIXELS", "800");
  environment.set("LUM_PAINTING_DONE", "1");  // settled after three quarters of a second of building
  environment.set("LUM_PAINTING_KEPT_FOLDER", caches.path());
  ResourcesBundle bundle(caches.path());
  const EffectContext context = contextOver(bundle);
  PaintingDescription description;
  paintingDescription(description, "dutchlace");
  const auto settle = [&](PaintingEffect& painting) {
    for (int frame = 0; frame < 400 && !(frame > 0 && painting.bakeProgress().state == 0); ++frame) {
      runFrames(painting, 1);
      painting.ownKeeper().waitForKeepings(10);
    }
    EXPECT_EQ(painting.bakeProgress().state, 0) << "every group settled";
  };
  const auto keptFile = [&](const PaintingEffect& painting, int b) {
    return painting.ownKeeper().folder + "/" + sizeTag(64, 40) + "/" + keptFileName(painting.groupKey(b, 64, 40));
  };
  const auto keptRays = [](const std::string& path) {
    KeptHeader header;
    std::ifstream file(path, std::ios::binary);
    file.read(reinterpret_cast<char*>(&header), sizeof header);
    return file ? header.raysPerPixel : 0;
  };
  ::testing::internal::CaptureStdout();
  std::vector<std::uint64_t> first, second;
  {
    PaintingEffect painting(description);
    ASSERT_TRUE(painting.create(context)) << said();
    settle(painting);
    painting.keepBeforeClosing();
    for (int b = 0; b < painting.groupCount(); ++b) first.push_back(keptRays(keptFile(painting, b)));
  }
  {
    PaintingEffect painting(description);
    ASSERT_TRUE(painting.create(context)) << said();
    runFrames(painting, 1);
    for (int b = 0; b < painting.groupCount(); ++b) {
      EXPECT_GE(painting.bake(b).progress.raysPerPixel, first[static_cast<std::size_t>(b)]) << "taken up: " << b;
    }
    EXPECT_NE(painting.bakeProgress().state, 0) << "a picture taken up is refined before it settles again";
    settle(painting);
    painting.keepBeforeClosing();
    for (int b = 0; b < painting.groupCount(); ++b) {
      second.push_back(keptRays(keptFile(painting, b)));
      EXPECT_GT(second.back(), first[static_cast<std::size_t>(b)]) << "group " << b << " kept with more rays";
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(painting.ownKeeper().folder)) {
      EXPECT_EQ(entry.path().extension(), entry.is_directory() ? "" : ".kept") << entry.path() << " left behind";
    }
    // The first group's last pixel bytes spoilt.
    std::fstream file(keptFile(painting, 0), std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(-4, std::ios::end);
    file.put('\x5a').put('\x5a');
  }
  ::testing::internal::GetCapturedStdout();
  PaintingEffect painting(description);
  ASSERT_TRUE(painting.create(context)) << said();
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  runFrames(painting, 1);
  ::testing::internal::GetCapturedStdout();
  const std::string refused = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(refused.find("is not taken up: "), std::string::npos) << refused;
  EXPECT_LT(painting.bake(0).progress.raysPerPixel, second[0]) << "the damaged picture is traced afresh";
  for (int b = 1; b < painting.groupCount(); ++b) {
    EXPECT_EQ(painting.bake(b).progress.raysPerPixel, second[static_cast<std::size_t>(b)]) << "group " << b;
  }
}

// Pictures made ahead are taken up by the second keeper, which never keeps, as the program opens it (with the
// render device and nothing else): when they are named only while the painting runs (as a download that ends) the
// painting asks on its first frame, opens its second keeper on the folder and asks no more; pictures found
// beside the program are taken up from the first frame without asking.
TEST_F(PaintingTest, PicturesMadeAheadAreTakenUpByTheKeeperThatDoesNotKeep) {
  TempFolder made, caches;
  PaintingDescription description;
  paintingDescription(description, "dutchlace");
  description.shipped = true;
  ResourcesBundle bundle(caches.path());
  EffectContext context = contextOver(bundle);
  ScopedEnvironment environment;
  environment.set("LUM_PAINTING_TRACED_WIDTH", "64");
  environment.set("LUM_PAINTING_PIXELS", "500");
  {
    ScopedEnvironment making;
    making.set("LUM_PAINTING_KEEP", "1");
    making.set("LUM_PAINTING_KEPT_FOLDER", made.path());
    PaintingEffect painting(description);
    ASSERT_TRUE(painting.create(context)) << said();
    EXPECT_FALSE(painting.picturePoll().on) << "a kept folder named alone is no download";
    runFrames(painting, painting.groupCount());
    painting.keepBeforeClosing();
  }
  std::string besideFolder = made.path() + "/paintings/dutchlace";
  struct Case {
    const char* what;
    bool namedWhileRunning;
  };
  const Case cases[] = {{"named while running", true}, {"beside the program", false}};
  for (const Case& c : cases) {
    TempFolder own;
    ScopedEnvironment where;
    where.set("LUM_PAINTING_KEPT_FOLDER", own.path());
    if (c.namedWhileRunning) where.set("LUM_PAINTING_DOWN_FOLDER", made.path());
    shippedFolder = &besideFolder;
    paintingBakesHook = c.namedWhileRunning ? nullptr : shippedBeside;
    ::testing::internal::CaptureStdout();
    PaintingEffect painting(description);
    ASSERT_TRUE(painting.create(context)) << c.what << said();
    EXPECT_EQ(painting.picturePoll().on, c.namedWhileRunning) << c.what;
    runFrames(painting, 1);
    const std::string log = ::testing::internal::GetCapturedStdout();
    paintingBakesHook = nullptr;
    shippedFolder = nullptr;
    EXPECT_FALSE(painting.picturePoll().on) << c.what << ": asked once at most";
    const std::optional<StatLine> taken = statisticOf(painting, "pictures taken up from an earlier run");
    ASSERT_TRUE(taken) << c.what;
    EXPECT_EQ(taken->count, static_cast<std::uint64_t>(painting.groupCount())) << c.what << ": " << log;
    EXPECT_EQ(painting.hint(), "") << c.what << ": the pictures came, nothing to say";
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// A painting's frame at the traced size: the screen stays dark until every lamp group has a picture, then shows the
// composed picture at its 16 by 10 shape with dark bars beside it on a wider screen; a frame in which nothing
// changed composes nothing, a minimised window records nothing, and tracing stops at its limit of traced frames.
TEST_F(PaintingTest, TheFrameComposesWhatChangedAndTheScreenShowsItAtItsShape) {
  TempFolder caches;
  ScopedEnvironment environment;
  traceSmallUnkept(environment);
  environment.set("LUM_PAINTING_TRACED_FRAMES", "8");
  ResourcesBundle bundle(caches.path());
  EffectContext context = contextOver(bundle);
  PaintingDescription description;
  PaintingEffect painting(paintingDescription(description, "dutchlace"));
  ASSERT_TRUE(painting.create(context)) << said();
  // A 16 by 9 screen: the picture's share of its width is 1.6 / 1.78 = 0.9, so a twentieth of it is dark each side.
  constexpr std::uint32_t kScreenWidth = 160, kScreenHeight = 90;
  const std::shared_ptr<RenderTarget> screen =
      device().createRenderTarget(describePicture(kScreenWidth, kScreenHeight, PixelFormat::RGBA16Float));
  ASSERT_TRUE(screen);
  const auto frame = [&](PixelSize size, bool paused) {
    Hearing hearing;
    hearing.dt = 1.0 / 60;
    hearing.paused = paused;
    painting.hear(hearing);
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      painting.encode(FrameEncoder{nullptr, size, &passes});
      PassDescription pass;
      pass.label = "the screen";
      ColorAttachment colour;
      colour.target = screen.get();
      colour.load = LoadAction::Clear;
      colour.clearColor = {1, 0, 1, 1};
      pass.colorAttachments.push_back(colour);
      if (const std::shared_ptr<RenderTarget> shown = painting.pictureAsDrawn()) pass.reads.push_back(shown.get());
      std::unique_ptr<PassScope> scope = passes.renderPass(pass);
      ASSERT_TRUE(scope);
      painting.drawToScreen(ScreenDraw{scope.get(), nullptr, nullptr, nullptr, {kScreenWidth, kScreenHeight}});
    }));
  };
  const auto count = [&painting](const char* name) -> std::int64_t {
    const std::optional<StatLine> line = statisticOf(painting, name);
    return line ? static_cast<std::int64_t>(line->count) : -1;
  };
  const auto columnsLight = [](const std::vector<float>& pixels, std::uint32_t from, std::uint32_t to) {
    double sum = 0;
    for (std::uint32_t y = 0; y < kScreenHeight; ++y) {
      for (std::uint32_t x = from; x < to; ++x) sum += luminanceAt(pixels, std::size_t{y} * kScreenWidth + x);
    }
    return sum / (kScreenHeight * (to - from));
  };
  const auto passesTraced = [&painting] {
    std::uint64_t passes = 0;
    for (int g = 0; g < painting.groupCount(); ++g) passes += painting.bake(g).progress.passes;
    return passes;
  };
  const PixelSize window{kWidth, kHeight};

  frame(window, false);
  EXPECT_LT(columnsLight(readHalves(*screen), 0, kScreenWidth), 1e-4) << "one group of four traced: dark";
  EXPECT_EQ(painting.pictureAsDrawn(), nullptr);
  for (int i = 1; i < 8; ++i) frame(window, false);
  const std::vector<float> shown = readHalves(*screen);
  ASSERT_NE(painting.pictureAsDrawn(), nullptr) << "every group has a picture";
  EXPECT_EQ(painting.pictureAsDrawn()->description().width, painting.bake(0).width);
  EXPECT_LT(columnsLight(shown, 0, 7), 1e-4) << "the bar left of the picture";
  EXPECT_LT(columnsLight(shown, 153, kScreenWidth), 1e-4) << "the bar right of it";
  EXPECT_GT(columnsLight(shown, 9, 151), 0.01) << "the picture between them";
  EXPECT_EQ(count("frames drawn dark once shown"), 0) << "the dark frame came before the first picture";

  const std::uint64_t traced = passesTraced();
  frame(window, false);
  EXPECT_EQ(passesTraced(), traced) << "eight traced frames at most";
  const std::int64_t composed = count("pictures composed"), skipped = count("composes skipped");
  for (int i = 0; i < 3; ++i) frame(window, true);
  EXPECT_EQ(count("pictures composed"), composed) << "paused, nothing changed";
  EXPECT_EQ(count("composes skipped"), skipped + 3);
  frame({0, kHeight}, false);
  EXPECT_EQ(count("composes skipped"), skipped + 3) << "a minimised window records nothing";
  EXPECT_LT(std::abs(columnsLight(readHalves(*screen), 9, 151) - columnsLight(shown, 9, 151)), 0.05)
      << "the last picture stays on the screen";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The lacemaker without its moving things: a thing's gatherings are traced from one eye and her plate has no
// swing kernels, so shown from several stops she opens only without them; the stops are what these tests follow.
PaintingDescription& stillLacemaker(PaintingDescription& description, FramingRow& row) {
  paintingDescription(description, "dutchlace");
  row = *description.framingRow;
  row.hooks = {};
  description.framingRow = &row;
  description.liveThingRows = nullptr;
  description.liveThingRowCount = 0;
  return description;
}

int bakesTraced(const PaintingEffect& painting, int from, int to) {
  int traced = 0;
  for (int b = from; b < to; ++b) traced += painting.bakeAt(b).progress.raysPerPixel > 0 ? 1 : 0;
  return traced;
}

// A swinging painting turned by 4 degrees traces the stops either side of the turn, and now and then the far one;
// it shows the middle stop until each group of the nearest stop has a picture, and its frame is seen from the eye
// turned between the stops.
TEST_F(PaintingTest, ASwingingPaintingTracesTheStopsAroundItsTurnAndShowsTheNearest) {
  TempFolder caches;
  ScopedEnvironment environment;
  traceSmallUnkept(environment);
  environment.set("LUM_SWING_DEGREES", "4");
  ResourcesBundle bundle(caches.path());
  EffectContext context = contextOver(bundle);
  PaintingDescription description;
  FramingRow row;
  stillLacemaker(description, row).swings = true;
  PaintingEffect painting(description);
  ASSERT_TRUE(painting.create(context)) << said();
  const int groups = painting.groupCount();
  ASSERT_EQ(painting.stopCount(), 3);
  runFrames(painting, 1);
  EXPECT_EQ(painting.stopShown(), 1) << "the nearest stop has no pictures yet";
  EXPECT_EQ(painting.frameBlock().rows[0], swungBlock(painting.bakeBlock(groups), 4).rows[0]);
  EXPECT_NE(painting.frameBlock().rows[0], painting.bakeBlock(groups).rows[0]);

  // One step in four goes to the far stop: eight more steps trace the six bakes of the stops around the turn and
  // two of the far stop's three.
  ASSERT_EQ(groups, 3);
  runFrames(painting, 8);
  EXPECT_EQ(bakesTraced(painting, groups, 3 * groups), 2 * groups) << "both stops around the turn";
  EXPECT_GE(bakesTraced(painting, 0, groups), 1) << "the far stop now and then";
  EXPECT_LT(bakesTraced(painting, 0, groups), groups);
  EXPECT_EQ(painting.stopShown(), 2);
  ASSERT_NE(painting.pictureAsDrawn(), nullptr);
  const std::optional<StatLine> turned = statisticOf(painting, "eye turned, degrees");
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->real, 0.0) << "the heard sound is one channel: the balance does not turn the eye";
  EXPECT_TRUE(refusals().empty()) << said();
}

// A painting with two cameras shows the one a setting names: its groups are traced first and composed, and its
// frame is seen from it.
TEST_F(PaintingTest, TheCameraASettingNamesIsTracedFirstAndShown) {
  TempFolder caches, resources;
  const std::string folder = buildFolder() + "/Resources";
  std::filesystem::copy_file(folder + "/dutchlace.framing", resources.path() + "/dutchlace.framing");
  std::ofstream(resources.path() + "/dutchlace.framing", std::ios::app)
      << "camera 0.3 1.5 3.8 -0.4 1.2 -1.4 35\ncamera -1.5 1.6 2.5 0.2 1.0 -2 28\n";
  ScopedEnvironment environment;
  traceSmallUnkept(environment);
  environment.set("LUM_PAINTING_CAMERA", "2");
  FolderBundle bundle(resources.path(), caches.path());
  EffectContext context = contextOver(bundle);
  PaintingDescription description;
  FramingRow row;
  PaintingEffect painting(stillLacemaker(description, row));
  ASSERT_TRUE(painting.create(context)) << said();
  const int groups = painting.groupCount();
  ASSERT_EQ(painting.stopCount(), 2);
  runFrames(painting, 2 * groups);
  EXPECT_EQ(painting.stopShown(), 1);
  EXPECT_EQ(bakesTraced(painting, groups, 2 * groups), groups) << "the camera shown is traced first";
  EXPECT_EQ(bakesTraced(painting, 0, groups), 0);
  EXPECT_EQ(painting.frameBlock().rows[0], painting.bakeBlock(groups).rows[0]);
  EXPECT_NE(painting.pictureAsDrawn(), nullptr) << "every group of the camera shown has its picture";
  const std::optional<StatLine> shown = statisticOf(painting, "camera shown");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->count, 2u);
  EXPECT_TRUE(refusals().empty()) << said();
}

// Steered, a group's grainiest tiles are traced further; the x key's maps are laid over the picture where it sits
// on the screen, and the bars beside it stay dark.
TEST_F(PaintingTest, SteeringFollowsTheGrainAndTheMapsAreLaidOverThePicture) {
  TempFolder caches;
  ScopedEnvironment environment;
  traceSmallUnkept(environment);
  environment.set("LUM_PAINTING_STEER", "8");
  environment.set("LUM_PAINTING_GRAIN_MAP", "3");
  ResourcesBundle bundle(caches.path());
  EffectContext context = contextOver(bundle);
  PaintingDescription description;
  PaintingEffect painting(paintingDescription(description, "dutchlace"));
  ASSERT_TRUE(painting.create(context)) << said();
  runFrames(painting, 10 * painting.groupCount());
  const auto figure = [&painting](const char* name) {
    const std::optional<StatLine> line = statisticOf(painting, name);
    return !line ? -1.0 : line->isCount ? static_cast<double>(line->count) : line->real;
  };
  EXPECT_GE(figure("groups steered"), 1);
  EXPECT_GE(figure("steered passes"), 1);
  EXPECT_NEAR(figure("tiles a steered pass may trace"), 500.0 / 256, 1e-6);

  constexpr std::uint32_t kScreenWidth = 160, kScreenHeight = 90;
  const std::shared_ptr<RenderTarget> screen =
      device().createRenderTarget(describePicture(kScreenWidth, kScreenHeight, PixelFormat::RGBA16Float));
  ASSERT_TRUE(screen);
  // As the program's screen pass: it reads what the painting's frame kept for it.
  const auto shown = [&] {
    std::unique_ptr<vulkan::Frame> frame = device().newFrame();
    EXPECT_TRUE(frame);
    std::vector<const RenderTarget*> screenReads;
    {
      std::unique_ptr<FramePasses> passes = vulkan::makeFramePasses(device(), *frame, nullptr, screenReads);
      painting.encode(FrameEncoder{nullptr, {kWidth, kHeight}, passes.get()});
      PassDescription pass;
      pass.label = "the screen";
      ColorAttachment colour;
      colour.target = screen.get();
      colour.load = LoadAction::Clear;
      pass.colorAttachments.push_back(colour);
      pass.reads.assign(screenReads.begin(), screenReads.end());
      std::unique_ptr<PassScope> scope = passes->renderPass(pass);
      EXPECT_TRUE(scope);
      if (scope) {
        painting.drawToScreen(ScreenDraw{scope.get(), nullptr, nullptr, nullptr, {kScreenWidth, kScreenHeight}});
      }
    }
    EXPECT_TRUE(frame->submit() && frame->wait());
    return readHalves(*screen);
  };
  const auto difference = [](const std::vector<float>& a, const std::vector<float>& b, std::uint32_t from,
                             std::uint32_t to) {
    double sum = 0;
    for (std::uint32_t y = 0; y < kScreenHeight; ++y) {
      for (std::uint32_t x = from; x < to; ++x) {
        const std::size_t i = std::size_t{y} * kScreenWidth + x;
        sum += std::abs(luminanceAt(a, i) - luminanceAt(b, i));
      }
    }
    return sum / (kScreenHeight * (to - from));
  };
  const std::vector<float> steering = shown();
  painting.command(18, 23);
  const std::vector<float> grain = shown();
  painting.command(18, 23);
  const std::vector<float> importance = shown();
  painting.command(18, 23);
  ASSERT_EQ(painting.mapMode(), 0);
  const std::vector<float> plain = shown();
  for (const std::vector<float>* map : {&steering, &grain, &importance}) {
    EXPECT_GT(difference(*map, plain, 9, 151), 0.01) << "a map over the picture";
    EXPECT_LT(difference(*map, plain, 0, 7), 1e-4) << "nothing over the bars";
  }
  EXPECT_GT(difference(grain, importance, 9, 151), 0.01) << "the two maps are not alike";
  EXPECT_TRUE(refusals().empty()) << said();
}

// With its pictures beside the program and no setting that asks for tracing, a shipped painting neither smooths
// nor traces any of its groups: it shows those pictures as they come; a setting that asks for tracing, or no
// pictures, traces and smooths.
TEST_F(PaintingTest, APaintingShowingThePicturesBesideTheProgramTracesNone) {
  TempFolder caches, beside;
  std::string folder = beside.path();
  shippedFolder = &folder;
  struct Case {
    const char* name;
    bool pictures;
    const char* traceLive;
    bool tracesNone, smooths;
  };
  const Case cases[] = {
      {"dutchlace", true, nullptr, true, false},    {"dutchlace", true, "1", false, true},
      {"dutchlace", false, nullptr, false, true},   {"spanishlace", true, nullptr, true, false},
      {"spanishlace", false, nullptr, false, true},
  };
  ResourcesBundle bundle(caches.path());
  EffectContext context = contextOver(bundle);
  for (const Case& c : cases) {
    ScopedEnvironment environment;
    if (c.traceLive != nullptr) environment.set("LUM_PAINTING_TRACE_LIVE", c.traceLive);
    paintingBakesHook = c.pictures ? shippedBeside : nullptr;
    PaintingDescription description;
    PaintingEffect painting(paintingDescription(description, c.name));
    ::testing::internal::CaptureStdout();
    const bool opened = painting.create(context);
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(opened) << c.name << said();
    const std::string what =
        std::string(c.name) + (c.pictures ? " with pictures" : "") + " " + (c.traceLive != nullptr ? c.traceLive : "");
    EXPECT_EQ(painting.smoothing().tracesNone, c.tracesNone) << what;
    EXPECT_EQ(painting.smoothing().smooths, c.smooths) << what;
    EXPECT_EQ(painting.bake(0).tracePipeline == nullptr, c.tracesNone) << what;
    EXPECT_EQ(painting.bake(0).smoothPipeline != nullptr, c.smooths) << what;
  }
  paintingBakesHook = nullptr;
  shippedFolder = nullptr;
  EXPECT_TRUE(refusals().empty()) << said();
}

// Told never to trace live, a painting whose pictures are beside the program but do not fit its keys is
// refused, naming the first picture it cannot take up.
TEST_F(PaintingTest, APaintingThatMayNotTraceIsRefusedWithoutPicturesItCanTakeUp) {
  TempFolder caches, beside;
  std::string folder = beside.path();
  shippedFolder = &folder;
  paintingBakesHook = shippedBeside;
  ScopedEnvironment environment;
  environment.set("LUM_PAINTING_TRACE_LIVE", "0");
  ResourcesBundle bundle(caches.path());
  EffectContext context = contextOver(bundle);
  PaintingDescription description;
  PaintingEffect painting(paintingDescription(description, "dutchlace"));
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  const bool opened = painting.create(context);
  ::testing::internal::GetCapturedStdout();
  const std::string log = ::testing::internal::GetCapturedStderr();
  paintingBakesHook = nullptr;
  shippedFolder = nullptr;
  EXPECT_FALSE(opened);
  const std::string first = folder + "/" + sizeTag(1920, 1200) + "/" + keptFileName(painting.groupKey(0, 1920, 1200));
  EXPECT_NE(log.find("PaintingEffect 1.0: dutchlace: refused: its baked picture " + first +
                     " cannot be taken up here, and a baked place is never traced live here.\n"),
            std::string::npos)
      << log;
  forget();
}

// The picture passes at opening: the grain map's passes and the steering's are made, the steering asked for stays
// on with its tile, every bake has its steering record, and the picture that steers nothing is there for every
// traced group that is not steered.
TEST_F(PaintingTest, APaintingOpensWithItsMapAndSteering) {
  TempFolder caches;
  ScopedEnvironment environment;
  environment.set("LUM_PAINTING_NOT_KEPT", "1");
  environment.set("LUM_PAINTING_STEER", "8");
  environment.set("LUM_PAINTING_GRAIN_MAP", "9");
  ResourcesBundle bundle(caches.path());
  EffectContext context = contextOver(bundle);
  PaintingDescription description;
  PaintingEffect painting(paintingDescription(description, "laboca"));
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const bool opened = painting.create(context);
  ::testing::internal::GetCapturedStdout();
  const std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(opened) << log;
  EXPECT_EQ(log.find("steering's pass could not be built"), std::string::npos) << log;
  EXPECT_EQ(log.find("the map of its grain could not be built"), std::string::npos) << log;
  EXPECT_TRUE(painting.settings().steer);
  EXPECT_EQ(painting.settings().steerTile, 8);
  EXPECT_EQ(painting.settings().mapMode, 4);
  EXPECT_TRUE(painting.hasGrainMap());
  const GrainPasses& grain = painting.grainPasses();
  EXPECT_TRUE(grain.guide && grain.tile && grain.block && grain.rank && grain.steer);
  EXPECT_EQ(painting.steeringRecords().size(), static_cast<std::size_t>(painting.groupCount()));
  for (const SteeringRecord& record : painting.steeringRecords()) EXPECT_FALSE(record.steered);
  EXPECT_FALSE(painting.hasLens()) << "only a swinging painting with blur has a lens";
  ASSERT_NE(painting.steersNothing(), nullptr);
  EXPECT_EQ(painting.steersNothing()->description().width, 1u);
  EXPECT_EQ(painting.steersNothing()->description().format, PixelFormat::RGBA32Float);
  forget();
}

// A kept file names its painting in at most 39 bytes: a painting of a longer name keeps nothing.
TEST_F(PaintingTest, APaintingOfALongNameKeepsNothing) {
  TempFolder caches, resources, kept;
  for (const auto& entry : std::filesystem::directory_iterator(buildFolder() + "/Resources")) {
    std::filesystem::create_symlink(entry.path(), resources.path() + "/" + entry.path().filename().string());
  }
  class OwnResources final : public AppBundle {
   public:
    OwnResources(std::string resources, std::string caches)
        : resources_(std::move(resources)), caches_(std::move(caches)) {}
    std::string resourcesFolder() const override { return resources_; }
    std::string cachesFolder() const override { return caches_; }
    std::string keptFolder() const override { return {}; }
    DecodedImage decodePicture(const std::string&) override { return {}; }

   private:
    std::string resources_, caches_;
  };
  OwnResources bundle(resources.path(), caches.path());
  EffectContext context = contextOver(bundle);
  ScopedEnvironment environment;
  environment.set("LUM_PAINTING_KEEP", "1");
  environment.set("LUM_PAINTING_KEPT_FOLDER", kept.path());
  for (const std::size_t length : {39u, 40u}) {
    const std::string name(length, 'a');
    std::ofstream(resources.path() + "/" + name + ".framing") << "place " << name << "\ntrace delftRoomTraceFragment\n";
    PaintingDescription description;
    PaintingEffect painting(paintingDescription(description, name.c_str()));
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(painting.create(context)) << length << said();
    const std::string log = ::testing::internal::GetCapturedStdout();
    const std::string folder = length < 40 ? kept.path() + "/paintings/" + name : "";
    EXPECT_NE(log.find(": kept in \"" + folder + "\"; keeps="), std::string::npos) << length << log;
  }
  forget();
}

TEST_F(PaintingTest, AnotherPaintingsFramingIsRefused) {
  ResourcesBundle bundle("");
  PaintingDescription description;
  paintingDescription(description, "bluehour");
  PaintingEffect painting(description);
  EffectContext context = contextOver(bundle);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(painting.create(context));
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("bluehour.framing: the framing is empty, or could not be read."), std::string::npos) << log;
  context.device = nullptr;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(painting.create(context));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "PaintingEffect 1.0: needs a render device.\n");
}

}  // namespace
}  // namespace lum::testing
