// The ten festive paintings opened from the registry on the software graphics with the build's stand-in framings,
// models and skies, traced small and fed a drum pattern: each opens, draws a picture that is not uniform, and the
// paintings whose hearing reports back say their live things heard; the toy shop lets move as many toys as the
// environment says, and the advent's painted front turns with its doors shown. Trimmed, it opens four of them.
// In silence the window seat's still picture shows its window and its cat.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "effect/Effect.h"
#include "effect/EffectRegistry.h"
#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "painting/Framing.h"
#include "painting/ThingPlace.h"
#include "places/BuiltPlaces.h"
#include "places/vol8/WindowSeat.h"
#include "render/ComputeFixture.h"
#include "render/FramePasses.h"
#include "render/Resources.h"
#include "render/vulkan/TracedScene.h"
#include "testing/FolderBundle.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"
#include "testing/TrimmedRun.h"
#include "win/RadianceReader.h"

namespace lum::testing {
namespace {

constexpr std::uint32_t kWidth = 64, kHeight = 40;

// The build's resources with the skies read as the program reads them.
class SkyBundle final : public FolderBundle {
 public:
  explicit SkyBundle(std::string caches) : FolderBundle(buildFolder() + "/Resources", std::move(caches)) {}
  DecodedImage decodePicture(const std::string& path) override {
    std::string reason;
    return readRadianceFile(path, reason);
  }
};

struct FestiveCase {
  const char* slug;
  bool reportsHeard;
};

class FestivePaintingsTest : public ComputeDeviceTest {
 protected:
  void SetUp() override {
    ComputeDeviceTest::SetUp();
    maker_ = vulkan::makeStructureMaker(device());
    device().attachStructures(maker_.get());
    environment_.set("LUM_PAINTING_TRACED_WIDTH", "64");
    environment_.set("LUM_PAINTING_NOT_KEPT", "1");
    environment_.set("LUM_PAINTING_TRACE_LIVE", "1");
    environment_.set("LUM_TOYSHOP_TOYS_MOST", "3");
    ASSERT_TRUE(providePlaceMakers(builtPlaceMakers()));
  }
  void TearDown() override {
    device().attachStructures(nullptr);
    maker_.reset();
    ComputeDeviceTest::TearDown();
  }

  // A frame of a four-beat drum pattern at 120 a minute: loud on the beat, quieter between.
  static Hearing drums(int frame, std::vector<float>& wave, std::vector<float>& bands) {
    const double seconds = frame / 60.0, beats = seconds * 2;
    const double sinceBeat = beats - std::floor(beats);
    const float loud = static_cast<float>(0.05 + 0.3 * std::exp(-sinceBeat * 6));
    for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = loud * static_cast<float>(std::sin(0.07 * double(i + frame * 800)));
    for (std::size_t b = 0; b < bands.size(); ++b) bands[b] = loud * (b < 24 ? 2.0f : 0.6f);
    Hearing hearing;
    hearing.wave = wave;
    hearing.bands = bands.data(), hearing.bandCount = bands.size();
    hearing.beats = beats, hearing.rate = 2;
    hearing.kick = hearing.onset = sinceBeat < 1.0 / 30;
    hearing.section = frame == 30 ? 1 : 0;
    hearing.dt = 1.0 / 60, hearing.seconds = seconds, hearing.clock = 1.7e9 + seconds;
    hearing.width = kWidth, hearing.height = kHeight, hearing.aspect = float(kWidth) / kHeight;
    return hearing;
  }

  static double statistic(EffectModule& place, const std::string& name) {
    std::vector<StatLine> lines;
    place.statistics(lines);
    for (const StatLine& line : lines) {
      if (line.name == name) return line.isCount ? static_cast<double>(line.count) : line.real;
    }
    return -1;
  }

  std::unique_ptr<vulkan::StructureMaker> maker_;
  ScopedEnvironment environment_;
  TempFolder caches_;
};

TEST_F(FestivePaintingsTest, EachOpensDrawsAPictureAndItsLiveThingsHearTheMusic) {
  const FestiveCase all[] = {{"advent", true},     {"toyshop", false}, {"village", true},  {"snowglobe", true},
                             {"workshop", true},   {"baytree", false}, {"bayarizona", false}, {"cabin", false},
                             {"kitchen", false},   {"windowseat", false}};
  const std::size_t count = trimmedRun() ? 4 : std::size(all);
  std::vector<float> wave(512), bands(192);
  for (std::size_t k = 0; k < count; ++k) {
    const FestiveCase& c = all[k];
    SCOPED_TRACE(c.slug);
    const EffectEntry* entry = nullptr;
    ASSERT_TRUE(findEffect(c.slug, entry));
    ASSERT_TRUE(placeIsBuilt(entry));
    std::unique_ptr<EffectModule> place = entry->factory();
    SkyBundle bundle(caches_.path());
    EffectContext context;
    context.device = &device();
    context.bundle = &bundle;
    context.launch = 7;
    ASSERT_TRUE(place->create(context)) << said();
    for (int frame = 0; frame < 40; ++frame) {
      place->hear(drums(frame, wave, bands));
      ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
        place->encode(FrameEncoder{nullptr, {kWidth, kHeight}, &passes});
      }));
    }
    if (std::string(c.slug) == "toyshop") {
      EXPECT_EQ(statistic(*place, "toys let move"), 3.0) << "as the environment says";
    }
    if (std::string(c.slug) == "advent") {
      ASSERT_EQ(statistic(*place, "its painted thing can be shown moving"), 1.0);
      EXPECT_NEAR(statistic(*place, "its painted thing, how far round"), statistic(*place, "doors open") / 25, 1e-4)
          << "the front turns with the doors shown, not with the loudness";
    }
    if (c.reportsHeard) {
      EXPECT_EQ(statistic(*place, "its live things heard"), 1.0);
    }
    const std::shared_ptr<RenderTarget> picture = place->pictureAsDrawn();
    ASSERT_TRUE(picture);
    const std::vector<float> texels = readHalves(*picture);
    ASSERT_FALSE(texels.empty());
    float lowest = 1e9f, highest = -1e9f;
    for (std::size_t i = 0; i < texels.size(); i += 4) {
      const float grey = texels[i] + texels[i + 1] + texels[i + 2];
      lowest = std::min(lowest, grey), highest = std::max(highest, grey);
    }
    EXPECT_GT(highest - lowest, 0.05f) << "the picture is not uniform";
  }
}

// In silence the window seat's live row sleeps and the still picture stands alone: it must already hold the
// window with the blue evening beyond it and the ginger cat on its cushion, not a blank wall.
TEST_F(FestivePaintingsTest, TheWindowSeatInSilenceShowsItsWindowAndItsCat) {
  constexpr std::uint32_t width = 160, height = 90;
  environment_.set("LUM_PAINTING_TRACED_WIDTH", "160");
  const EffectEntry* entry = nullptr;
  ASSERT_TRUE(findEffect("windowseat", entry));
  std::unique_ptr<EffectModule> place = entry->factory();
  SkyBundle bundle(caches_.path());
  EffectContext context;
  context.device = &device();
  context.bundle = &bundle;
  context.launch = 7;
  ASSERT_TRUE(place->create(context)) << said();
  std::vector<float> wave(512, 0.0f), bands(192, 0.0f);
  for (int frame = 0; frame < 24; ++frame) {
    Hearing hearing;
    hearing.wave = wave;
    hearing.bands = bands.data(), hearing.bandCount = bands.size();
    hearing.dt = 1.0 / 60, hearing.seconds = frame / 60.0, hearing.clock = 1.7e9 + frame / 60.0;
    hearing.width = width, hearing.height = height, hearing.aspect = float(width) / height;
    place->hear(hearing);
    ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
      place->encode(FrameEncoder{nullptr, {width, height}, &passes});
    }));
  }
  const std::shared_ptr<RenderTarget> picture = place->pictureAsDrawn();
  ASSERT_TRUE(picture);
  const std::vector<float> texels = readHalves(*picture);
  // The painting keeps its own shape (the screen shows it framed), as wide as the screen.
  const std::uint32_t across = width, down = static_cast<std::uint32_t>(texels.size() / 4 / width);
  ASSERT_EQ(texels.size(), std::size_t{across} * down * 4);

  std::ifstream in(buildFolder() + "/Resources/windowseat.framing");
  std::stringstream text;
  text << in.rdbuf();
  Framing framing;
  std::string error;
  ASSERT_TRUE(framingText(text.str(), "windowseat", framing, error)) << error;
  // The mean colour inside a box of the picture, shrunk to its middle half so edges do not count.
  const auto mean = [&](const ScreenBox& box) {
    std::array<double, 3> sum{};
    int count = 0;
    const float cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2, hx = (box.x1 - box.x0) / 4, hy = (box.y1 - box.y0) / 4;
    for (std::uint32_t y = static_cast<std::uint32_t>((cy - hy) * down); y < static_cast<std::uint32_t>((cy + hy) * down); ++y) {
      for (std::uint32_t x = static_cast<std::uint32_t>((cx - hx) * across); x < static_cast<std::uint32_t>((cx + hx) * across); ++x) {
        for (int c = 0; c < 3; ++c) sum[c] += texels[(std::size_t{y} * across + x) * 4 + c];
        ++count;
      }
    }
    return std::array<double, 3>{sum[0] / std::max(count, 1), sum[1] / std::max(count, 1), sum[2] / std::max(count, 1)};
  };
  const float aspect = float(across) / down;
  const FramingThing& window = framing.things[1];
  const ScreenBox upperPanes = thingScreenBox(framing, 1, {-window.width / 2, 1.5f, -window.depth},
                                              {window.width / 2, window.height, -window.depth}, aspect, 0);
  const ScreenBox cat = windowSeatBox(framing, aspect, 0);
  ASSERT_TRUE(upperPanes.ok && cat.ok);
  const std::array<double, 3> evening = mean(upperPanes), fur = mean(cat);
  EXPECT_GT(evening[2], evening[0] * 1.2) << "the evening beyond the panes is blue";
  EXPECT_GT(fur[0], fur[2] * 1.3) << "the cat is ginger";
  EXPECT_GT(evening[0] + evening[1] + evening[2], 0.01) << "and the picture is not black";
}

}  // namespace
}  // namespace lum::testing
