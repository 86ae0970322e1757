// Burble drawn on the software graphics at a small size: drops set rings spreading on the water, the three ways
// of lifting the water (summed per vertex, read from the height field, tessellated patches over it) and the
// two ways of filling the field (worked out or read from the ripple table) draw the same picture, the grid-only
// layer hides the water, the trail shows the scene until it has been drawn once, and the sky clock sets the
// local time on a 12-hour dial.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "hearing/Heard.h"
#include "places/vol1/BurbleEffect.h"
#include "render/DeviceFixture.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"
#include "testing/ScopedEnvironment.h"
#include "os/TextRasterizer.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;

using Picture = std::vector<float>;

// Sets every text as a solid block and remembers the last one.
class BlockText final : public TextRasterizer {
 public:
  TextPicture rasterizeRuns(const std::vector<TextRun>&, const char*, std::vector<TextPlacement>*) override {
    return {};
  }
  TextPicture rasterize(const std::string& text, double, const char*) override {
    last = text;
    return {64, 32, std::vector<std::uint8_t>(64 * 32, 255)};
  }
  std::string last;
};

class BurbleGpuTest : public testing::DeviceTest {
 protected:
  void SetUp() override {
    options_.validation = true;
    DeviceTest::SetUp();
    if (HasFatalFailure()) return;
    screen_ = device_->createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::RGBA16Float));
    ASSERT_TRUE(screen_);
    effect_ = std::make_unique<BurbleEffect>();
    EffectContext context;
    context.device = device_;
    context.text = &text_;
    ASSERT_TRUE(effect_->create(context));
  }

  void TearDown() override {
    effect_.reset();
    screen_.reset();
    DeviceTest::TearDown();
  }

  // One frame at `seconds` (two beats a second): with `onset`, a sound event of a rising 300 Hz and 2 kHz.
  Picture frame(double seconds, bool onset, double clock = 0) {
    FrameUniforms uniforms{};
    uniforms.time = static_cast<float>(seconds);
    uniforms.aspect = static_cast<float>(kWidth) / kHeight;
    uniforms.capturePeak = onset ? 0.6f : 0;
    std::vector<float> spectrum(1024, 0.0f);
    if (onset) {
      spectrum[13] = 1;
      spectrum[85] = 0.7f;
    }
    Heard heard;
    heard.spectrum = spectrum;
    heard.nyquist = 24000;
    heard.stream = 7;
    heard.onset = onset;
    heard.lastInterval = 0.4f;
    Hearing hearing;
    hearing.dt = 1.0 / 30;
    hearing.seconds = seconds;
    hearing.beats = 2 * seconds;
    hearing.rate = 2;
    hearing.onset = onset;
    hearing.clock = clock;
    hearing.width = kWidth;
    hearing.height = kHeight;
    hearing.aspect = uniforms.aspect;
    hearing.uniforms = &uniforms;
    hearing.heard = &heard;
    effect_->hear(hearing);
    EXPECT_TRUE(testing::drawPlaceFrame(*device_, *effect_, *screen_, {kWidth, kHeight},
                                        [&] { return effect_->shownPicture().get(); }));
    for (const auto& buffer : effect_->frameWatchers()) buffer->frameCompleted();
    return readHalves(*screen_);
  }

  // Drops fall at 0.1, 0.5 and 0.9 s and the frame at 1.8 s shows their rings.
  Picture rippled() {
    for (const double at : {0.0, 0.1, 0.5, 0.9}) frame(at, at > 0);
    return frame(1.8, false);
  }

  float word(std::size_t offset) const {
    float value = 0;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&effect_->uniforms()) + offset, sizeof value);
    return value;
  }

  BlockText text_;
  std::shared_ptr<RenderTarget> screen_;
  std::unique_ptr<BurbleEffect> effect_;
};

TEST_F(BurbleGpuTest, DropsSetRingsOnTheWaterAndEveryWayOfLiftingItAgrees) {
  const Picture calm = frame(0, false);
  EXPECT_GT(testing::lumaSpread(calm), 0.01) << "water, haze and sky";
  const Picture patches = rippled();
  EXPECT_EQ(effect_->tank().live(), 3u);
  EXPECT_EQ(word(268), 3.0f);
  EXPECT_GT(testing::meanDifference(calm, patches), 5e-4) << "the rings show";
  ASSERT_TRUE(effect_->switches().patches) << "this device tessellates";
  ASSERT_TRUE(effect_->switches().table);

  struct Way {
    std::uint8_t command;
    const char* what;
  };
  // Each command switches one way off, in turn: patches, then the table, then the height field itself.
  for (const Way way : {Way{5, "the field over the uniform mesh"}, Way{4, "the field worked out per texel"},
                        Way{3, "rings summed per vertex"}}) {
    EXPECT_TRUE(effect_->command(way.command, 1).handled);
    const Picture other = frame(1.8, false);
    EXPECT_LT(testing::meanDifference(patches, other), 4e-3) << way.what;
  }
}

// How the rings light the water, measured on the rise of each pixel's luma over the still water's: the largest
// rise, and across the window of 48 x 16 pixels round it, the rise of the crests (the brightest tenth of the lit
// pixels) against that of the troughs between them (the dimmest tenth). The rings are the place's main element:
// they must stand clear of the dark water and show their crests, not a smooth glow.
struct RingLight {
  double peak = 0;
  double crests = 0;
  double troughs = 0;
};

RingLight ringLight(const Picture& calm, const Picture& rippled) {
  std::vector<double> rise(std::size_t(kWidth) * kHeight);
  std::size_t brightest = 0;
  for (std::size_t i = 0; i < rise.size(); ++i) {
    const std::size_t at = 4 * i;
    rise[i] = (rippled[at] + rippled[at + 1] + rippled[at + 2] - calm[at] - calm[at + 1] - calm[at + 2]) / 3;
    if (rise[i] > rise[brightest]) brightest = i;
  }
  RingLight light;
  light.peak = rise[brightest];
  const int column = int(brightest % kWidth), row = int(brightest / kWidth);
  std::vector<double> lit;
  for (int y = std::max(row - 8, 0); y < std::min(row + 8, int(kHeight)); ++y) {
    for (int x = std::max(column - 24, 0); x < std::min(column + 24, int(kWidth)); ++x) {
      const double r = rise[std::size_t(y) * kWidth + std::size_t(x)];
      if (r > 0.1 * light.peak) lit.push_back(r);
    }
  }
  std::sort(lit.begin(), lit.end());
  light.troughs = lit[lit.size() / 10];
  light.crests = lit[lit.size() - 1 - lit.size() / 10];
  return light;
}

TEST_F(BurbleGpuTest, ARingStandsClearOfTheStillWaterAndShowsItsCrests) {
  const Picture calm = frame(0, false);
  const Picture patches = rippled();
  const RingLight ring = ringLight(calm, patches);
  EXPECT_GT(ring.peak, 0.21) << "a ring is seen";
  EXPECT_GT(ring.crests, 0.14) << "along the whole of its crest";
  EXPECT_GT(ring.crests, 4.8 * ring.troughs) << "its crests stand out of its troughs";
}

TEST_F(BurbleGpuTest, GridOnlyHidesTheWaterAndTheTrailWaitsForItsFirstPicture) {
  const Picture surface = rippled();
  effect_->command(1, 1);
  const Picture both = frame(1.8, false);
  EXPECT_GT(testing::meanDifference(surface, both), 1e-3) << "the grid lies over the water";
  effect_->command(1, 1);
  const Picture grid = frame(1.8, false);
  EXPECT_GT(testing::meanDifference(both, grid), 1e-3) << "no water under the grid";
  EXPECT_EQ(effect_->command(1, 1).value, 0) << "from grid only back to the surface";

  EXPECT_TRUE(effect_->command(2, 1).on);
  EXPECT_FALSE(effect_->trailHoldsPicture());
  EXPECT_EQ(word(356), 0.0f);
  frame(1.9, false);
  EXPECT_TRUE(effect_->trailHoldsPicture());
  frame(2.0, false);
  EXPECT_NEAR(word(356), 0.5134171f, 1e-7f);
  EXPECT_NE(effect_->shownPicture(), effect_->sceneTarget());
}

TEST_F(BurbleGpuTest, TheSkyClockShowsTheLocalTimeOnATwelveHourDial) {
  testing::ScopedEnvironment environment;
  environment.set("TZ", "UTC0");
  tzset();
  frame(0, false, 7 * 60);
  EXPECT_EQ(word(360), 0.0f) << "the clock starts off";
  EXPECT_EQ(word(364), 1.0f);
  EXPECT_EQ(effect_->command(0, 1).message, "sky clock ON");
  const Picture clock = frame(0, false, 7 * 60);
  EXPECT_EQ(text_.last, "12:07");
  EXPECT_EQ(word(360), 1.0f);
  EXPECT_EQ(word(364), 2.0f);
  frame(0, false, 13 * 3600 + 59 * 60);
  EXPECT_EQ(text_.last, "1:59");
  environment.set("TZ", std::nullopt);
  tzset();
}

// Made for the processor, which tessellates on one thread, the place tells its tank so: the water right under
// the eye, which asks for the most detail, has a patch edge cut at most six times, where a graphics card's is cut
// twelve times.
TEST_F(BurbleGpuTest, MadeForTheProcessorAPatchEdgeIsCutAtMostSixTimes) {
  BurbleEffect processor;
  EffectContext context;
  context.device = device_;
  context.text = &text_;
  context.tier.processor = true;
  ASSERT_TRUE(processor.create(context));
  const auto underTheEye = [](const BurbleEffect& place) {
    return place.tank().factorAt(0.0003f, 0.0004f, 0, 0, 0, static_cast<float>(kHeight));
  };
  EXPECT_EQ(underTheEye(processor), 6.0f);
  EXPECT_EQ(underTheEye(*effect_), 12.0f);
}

TEST(BurbleCommands, ReportSwitchAndRefuseWhatWasNeverMade) {
  BurbleEffect effect;
  struct Step {
    std::uint8_t code;
    const char* report;
  };
  const Step steps[] = {{0, "sky clock ON"},
                        {0, "sky clock off"},
                        {1, "BURBLE layers: surface + grid"},
                        {1, "BURBLE layers: grid"},
                        {1, "BURBLE layers: surface"},
                        {2, "BURBLE motion trail ON"},
                        {2, "BURBLE motion trail off"},
                        {3, "BURBLE water reads the height field YES; the water height field was never allocated, so "
                            "the request cannot be honoured"},
                        {4, "BURBLE ripple kernel TABLE: summation only; the wave lookup table was never built, so "
                            "the request cannot be honoured"},
                        {5, "BURBLE water geometry PATCHES: adaptively tessellated; the GPU-subdivided water surface "
                            "was never built, so the request cannot be honoured"}};
  for (const Step& step : steps) {
    const CommandResult result = effect.command(step.code, 1);
    EXPECT_TRUE(result.handled);
    EXPECT_EQ(result.message, step.report);
  }
  EXPECT_EQ(effect.switches().heightField, 1) << "a refused switch stays";
  EXPECT_EQ(effect.toggle(2).message, "BURBLE motion trail off");
  EXPECT_FALSE(effect.command(6, 1).handled);
  EXPECT_FALSE(effect.toggle(9).handled);
  EXPECT_FALSE(effect.create(EffectContext{}));
}

}  // namespace
}  // namespace lum
