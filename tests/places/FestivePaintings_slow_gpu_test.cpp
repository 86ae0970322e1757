// The ten festive paintings opened from the registry on the software graphics with the build's stand-in framings,
// models and skies, traced small and fed a drum pattern: each opens, draws a picture that is not uniform, and the
// paintings whose hearing reports back say their live things heard; the toy shop lets move as many toys as the
// environment says, and the advent's painted front turns with its doors shown. Trimmed, it opens four of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effect/Effect.h"
#include "effect/EffectRegistry.h"
#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "places/BuiltPlaces.h"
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

}  // namespace
}  // namespace lum::testing
