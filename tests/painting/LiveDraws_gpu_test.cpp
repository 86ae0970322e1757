// A painting's live-thing rows drawn into its one picture on the software graphics, through a stand-in row whose
// fragment fills the part its live things reach with its values: drawn while awake and only there, drawn on a
// smaller picture and laid over the picture enlarged, and left out while its values rest; and the plate such a row
// names, laid in bands while it is drawn; the cast of a first row, made still once and live from its values; and a
// row's cloth drawn as the eye sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effect/Effect.h"
#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "painting/PaintingEffect.h"
#include "painting/scenes/DutchLaceScene.h"
#include "render/ComputeFixture.h"
#include "render/DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/RenderDevice.h"
#include "testing/FolderBundle.h"
#include "testing/NamingPasses.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace lum::testing {
namespace {

constexpr std::uint32_t kWidth = 64, kHeight = 40;

// The level the stand-in row's live function gives its first two values this frame.
float standInLevel = 0;

ScreenBox middleBox(const Framing&, float, float) { return {1, 0.25f, 0.25f, 0.75f, 0.75f}; }

void standInLive(float* values, std::uint32_t count, std::span<const float>, float, const Framing&) {
  for (std::uint32_t k = 0; k < count; ++k) values[k] = 0;
  values[0] = standInLevel, values[1] = standInLevel / 2;
}

LiveThingRow standInRow(std::int32_t divisor, const char* fragment = "testLiveRowFragment") {
  LiveThingRow row;
  row.name = "longwater", row.thing = 1, row.valueCount = 3, row.wakeCount = 2;
  row.box = middleBox, row.live = standInLive;
  row.fragment = fragment;
  row.drawnUngathered = true;
  row.divisor = divisor;
  return row;
}

class LiveDrawsTest : public ComputeDeviceTest {
 protected:
  void SetUp() override {
    ComputeDeviceTest::SetUp();
    environment_.set("LUM_PAINTING_TRACED_WIDTH", "64");
    environment_.set("LUM_PAINTING_NOT_KEPT", "1");
  }

  // The long water without its own moving things, with the stand-in as its one live-thing row, drawn until every
  // lamp group has a picture; its one picture as four floats a pixel.
  std::vector<float> drawn(PaintingEffect& painting, bool processor = false) {
    ResourcesBundle bundle(caches_.path());
    EffectContext context;
    context.device = &device();
    context.bundle = &bundle;
    context.tier.processor = processor;
    EXPECT_TRUE(painting.create(context)) << said();
    for (int frame = 0; frame < painting.groupCount() + 2; ++frame) {
      Hearing hearing;
      hearing.dt = 1.0 / 60;
      painting.hear(hearing);
      EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
        painting.encode(FrameEncoder{nullptr, {kWidth, kHeight}, &passes});
      }));
    }
    const std::shared_ptr<RenderTarget> picture = painting.pictureAsDrawn();
    return picture ? readHalves(*picture) : std::vector<float>{};
  }

  ScopedEnvironment environment_;
  TempFolder caches_;
};

std::array<float, 3> at(const std::vector<float>& picture, std::uint32_t x, std::uint32_t y) {
  const std::size_t i = (std::size_t{y} * kWidth + x) * 4;
  return {picture[i], picture[i + 1], picture[i + 2]};
}

// A row's draw runs only over the part its things reach: a fragment that draws wherever it is run leaves the rest
// of the picture as it was, at the picture's size and on the smaller picture alike.
TEST_F(LiveDrawsTest, ARowIsDrawnWhereItsThingsReachAtItsScaleAwakeOrAsleep) {
  struct Case {
    const char* what;
    std::int32_t divisor;
    float level;
    bool drawn;
    float scale;
    std::uint32_t smallerWidth;
    const char* fragment;
  };
  const Case cases[] = {
      {"awake, at the picture's size", 1, 0.8f, true, 1.0f, 0, "testLiveRowFragment"},
      {"awake, on a picture half the size laid over it", 2, 0.6f, true, 2.0f, 32, "testLiveRowFragment"},
      {"asleep: drawn at rest, part of the still picture", 1, 0.0f, true, 1.0f, 0, "testLiveRowFragment"},
      {"drawing wherever it runs, at the picture's size", 1, 0.8f, true, 1.0f, 0, "testLiveRowEverywhereFragment"},
      {"drawing wherever it runs, on the smaller picture", 2, 0.6f, true, 2.0f, 32, "testLiveRowEverywhereFragment"},
  };
  FramingRow still = *framingRowByName("longwater");
  still.hooks = {};
  for (const Case& c : cases) {
    const LiveThingRow row = standInRow(c.divisor, c.fragment);
    const LiveThingRow* rows[] = {&row};
    PaintingDescription description;
    paintingDescription(description, "longwater");
    description.framingRow = &still;
    description.liveThingRows = rows, description.liveThingRowCount = 1;
    standInLevel = c.level;
    PaintingEffect painting(description);
    const std::vector<float> picture = drawn(painting);
    ASSERT_EQ(picture.size(), std::size_t{kWidth} * kHeight * 4) << c.what;
    const ComposeState& key = painting.composedFrom();
    EXPECT_EQ(key.draws[3].on, c.drawn ? 1 : 0) << c.what;
    EXPECT_EQ(key.liveValues[0].size(), c.drawn ? 3u : 0u) << c.what << ": the values its fragment reads";
    EXPECT_FLOAT_EQ(painting.liveScale(), c.scale) << c.what;
    EXPECT_EQ(painting.smallerLive() != nullptr ? painting.smallerLive()->description().width : 0u, c.smallerWidth)
        << c.what;
    // The stand-in's colour: its two values and the count of values it was given.
    const auto standIn = [&c](const std::array<float, 3>& shown) {
      return std::abs(shown[0] - c.level) < 0.01f && std::abs(shown[1] - c.level / 2) < 0.01f &&
             std::abs(shown[2] - 3.0f / 64) < 0.01f;
    };
    EXPECT_EQ(standIn(at(picture, 32, 20)), c.drawn) << c.what;
    EXPECT_FALSE(standIn(at(picture, 4, 4))) << c.what << ": nothing drawn beyond the part it reaches";
    EXPECT_FALSE(standIn(at(picture, 60, 36))) << c.what << ": nothing drawn beyond the part it reaches";
    // The middle quarter is pixels 16 to 47 across and 10 to 29 down: its edges drawn, the pixels beside them not.
    if (c.divisor == 1) {
      EXPECT_EQ(standIn(at(picture, 16, 10)), c.drawn) << c.what;
      EXPECT_EQ(standIn(at(picture, 47, 29)), c.drawn) << c.what;
      for (const auto& [x, y] : {std::pair{15u, 20u}, {48u, 20u}, {32u, 9u}, {32u, 30u}}) {
        EXPECT_FALSE(standIn(at(picture, x, y))) << c.what << ": pixel " << x << ", " << y;
      }
    }
    std::vector<StatLine> lines;
    painting.statistics(lines);
    const auto line = [&lines](const std::string& name) {
      for (const StatLine& l : lines) {
        if (l.name == name) return l;
      }
      return StatLine{};
    };
    EXPECT_FALSE(painting.deviceFlag()) << "the software graphics draw every row's plain fragment";
    EXPECT_EQ(line("its live values").count, 3u) << c.what;
    EXPECT_EQ(line("its live things can be drawn").count, 1u) << c.what << ": drawn without gatherings";
    EXPECT_EQ(line("the part their draw reaches, pixels").count, 32u * 20u) << c.what << ": the middle quarter";
    EXPECT_NEAR(line("its live values, the furthest from rest").real, c.level, 1e-6) << c.what;
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// A painting whose description asks for its rows' variants on the processor draws them there at their variant
// divisor, on a picture half the size laid over it, and at their own divisor elsewhere; a painting that does not
// ask draws its own divisor on the processor too.
TEST_F(LiveDrawsTest, OnTheProcessorAPaintingThatAsksDrawsItsRowsVariant) {
  struct Case {
    const char* what;
    bool processor;
    bool asks;
    float scale;
    std::uint32_t smallerWidth;
  };
  const Case cases[] = {
      {"asked, on the processor", true, true, 2.0f, 32},
      {"asked, on graphics of its own", false, true, 1.0f, 0},
      {"not asked, on the processor", true, false, 1.0f, 0},
  };
  FramingRow still = *framingRowByName("longwater");
  still.hooks = {};
  for (const Case& c : cases) {
    LiveThingRow row = standInRow(1);
    row.divisorVariant = 2;
    const LiveThingRow* rows[] = {&row};
    PaintingDescription description;
    paintingDescription(description, "longwater");
    description.framingRow = &still;
    description.liveThingRows = rows, description.liveThingRowCount = 1;
    description.variantOnProcessor = c.asks;
    standInLevel = 0.8f;
    PaintingEffect painting(description);
    const std::vector<float> picture = drawn(painting, c.processor);
    ASSERT_EQ(picture.size(), std::size_t{kWidth} * kHeight * 4) << c.what;
    EXPECT_EQ(painting.composedFrom().draws[3].on, 1) << c.what;
    EXPECT_FLOAT_EQ(painting.liveScale(), c.scale) << c.what;
    EXPECT_EQ(painting.smallerLive() != nullptr ? painting.smallerLive()->description().width : 0u, c.smallerWidth)
        << c.what;
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// A row that names a plate has it laid, 40 rows a frame, while the row is drawn: a picture 80 rows high takes two
// frames, and the plate then holds what the eye meets there.
TEST_F(LiveDrawsTest, ThePlateIsLaidInBandsWhileTheRowIsDrawn) {
  environment_.set("LUM_PAINTING_TRACED_WIDTH", "128");
  FramingRow still = *framingRowByName("longwater");
  still.hooks = {};
  LiveThingRow row = standInRow(1);
  row.plateKernel = "delftRoomPlateKernel";
  const LiveThingRow* rows[] = {&row};
  PaintingDescription description;
  paintingDescription(description, "longwater");
  description.framingRow = &still;
  description.liveThingRows = rows, description.liveThingRowCount = 1;
  standInLevel = 0.5f;
  PaintingEffect painting(description);
  ResourcesBundle bundle(caches_.path());
  EffectContext context;
  context.device = &device();
  context.bundle = &bundle;
  ASSERT_TRUE(painting.create(context)) << said();
  for (const std::uint32_t laid : {40u, 80u, 80u}) {
    Hearing hearing;
    hearing.dt = 1.0 / 60;
    painting.hear(hearing);
    ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
      painting.encode(FrameEncoder{nullptr, {kWidth, kHeight}, &passes});
    }));
    EXPECT_EQ(painting.plate().rowsLaid, laid);
  }
  ASSERT_NE(painting.plate().targetB, nullptr);
  EXPECT_EQ(painting.plate().targetB->description().height, 80u) << "the plate has the traced picture's size";
  const std::vector<float> plate = readHalves(*painting.plate().targetB);
  std::size_t met = 0;
  for (std::size_t i = 3; i < plate.size(); i += 4) met += plate[i] > 0 ? 1 : 0;
  const std::size_t texels = plate.size() / 4;
  EXPECT_GT(met, texels / 4) << "the long water's walls and path are met across the plate";
  EXPECT_LT(met, texels) << "and its sky is not";
  EXPECT_TRUE(refusals().empty()) << said();
}

// A first row with a cast has it made still once, and live again from its values only when they move.
TEST_F(LiveDrawsTest, TheCastIsMadeStillOnceAndAgainAsTheRowsValuesMove) {
  FramingRow still = *framingRowByName("longwater");
  still.hooks = {};
  LiveThingRow row = standInRow(1);
  row.castKernel = "kernelsCastKernel", row.castSizeKernel = "kernelsCastSizeKernel";
  const LiveThingRow* rows[] = {&row};
  PaintingDescription description;
  paintingDescription(description, "longwater");
  description.framingRow = &still;
  description.liveThingRows = rows, description.liveThingRowCount = 1;
  PaintingEffect painting(description);
  ResourcesBundle bundle(caches_.path());
  EffectContext context;
  context.device = &device();
  context.bundle = &bundle;
  ASSERT_TRUE(painting.create(context)) << said();
  ASSERT_TRUE(painting.cast().still && painting.cast().live);
  // The first entry of a cast buffer after a frame with the row's first value at `level`.
  const auto firstAfterFrame = [&](float level, const std::shared_ptr<Buffer>& buffer) {
    standInLevel = level;
    Hearing hearing;
    hearing.dt = 1.0 / 60;
    painting.hear(hearing);
    std::shared_ptr<BytesBack> back;
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      painting.encode(FrameEncoder{nullptr, {kWidth, kHeight}, &passes});
      back = passes.readBack(*buffer);
    }));
    const std::vector<std::uint32_t> words = wordsOf(back);
    float first = -1;
    if (!words.empty()) std::memcpy(&first, words.data(), sizeof first);
    return first;
  };
  EXPECT_FLOAT_EQ(firstAfterFrame(0.5f, painting.cast().still), 64.0f) << "the still cast: the row at rest";
  EXPECT_FLOAT_EQ(firstAfterFrame(0.5f, painting.cast().live), 564.0f) << "the live cast from the row's values";
  EXPECT_FLOAT_EQ(firstAfterFrame(0.25f, painting.cast().live), 314.0f) << "made again as they move";
  EXPECT_FLOAT_EQ(firstAfterFrame(0.25f, painting.cast().still), 64.0f) << "the still cast stays at rest";
  EXPECT_EQ(painting.cast().values.size(), 3u);
  EXPECT_FLOAT_EQ(painting.cast().values[0], 0.25f) << "the values it was last made from";
  EXPECT_TRUE(refusals().empty()) << said();
}

// A row with a cloth is drawn once its cloth has stepped, and its cloth is drawn first as the eye sees it: in the
// cloth's box at twice the picture's pixels, each pixel the number of the curtain's triangle nearest there.
// The lacemaker's curtain on a stand-in row of dutchlace, with a plate; the rows and framing it points into.
struct CurtainPainting {
  CurtainPainting() {
    still.hooks = {};
    curtain.thing = 6, curtain.steps = 4;
    curtain.maker = dutchLaceCurtainMake, curtain.settings = dutchLaceCurtainSettings;
    curtain.live = dutchLaceCurtainLive, curtain.box = dutchLaceCurtainBox;
    curtain.seenVertex = "dutchLaceCurtainSeenVertex", curtain.seenFragment = "dutchLaceCurtainSeenFragment";
    row.name = "dutchlace", row.box = dutchLaceCurtainBox, row.cloth = &curtain;
    row.plateKernel = "delftRoomPlateKernel";
    paintingDescription(description, "dutchlace");
    description.framingRow = &still;
    description.liveThingRows = rows, description.liveThingRowCount = 1;
  }

  FramingRow still = *framingRowByName("dutchlace");
  ClothRow curtain;
  LiveThingRow row = standInRow(1);
  const LiveThingRow* rows[1] = {&row};
  PaintingDescription description;
};

TEST_F(LiveDrawsTest, ARowsClothIsDrawnAsTheEyeSeesItInItsBox) {
  const CurtainPainting curtain;
  standInLevel = 0;  // a row with a cloth is drawn at rest too
  PaintingEffect painting(curtain.description);
  ResourcesBundle bundle(caches_.path());
  EffectContext context;
  context.device = &device();
  context.bundle = &bundle;
  ASSERT_TRUE(painting.create(context)) << said();
  for (int frame = 0; frame < 2; ++frame) {
    Hearing hearing;
    hearing.dt = 1.0 / 60;
    painting.hear(hearing);
    ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
      painting.encode(FrameEncoder{nullptr, {kWidth, kHeight}, &passes});
    }));
  }
  const ComposeState& key = painting.composedFrom();
  EXPECT_EQ(key.draws[3].on, 1) << "drawn once its cloth has stepped";
  const PixelBox& box = painting.rowBoxes(0).cloth;
  ASSERT_TRUE(box.has);
  const RenderTarget* seen = painting.cloth(0).seenTriangles.get();
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->description().width, static_cast<std::uint32_t>(box.width) * 2);
  EXPECT_EQ(seen->description().height, static_cast<std::uint32_t>(box.height) * 2);
  std::shared_ptr<PixelsBack> back;
  ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
    back = passes.readBack(*seen, {0, 0, seen->description().width, seen->description().height});
  }));
  ASSERT_TRUE(back && back->ready);
  const std::uint32_t width = back->rect.width;
  std::vector<std::uint32_t> triangles(std::size_t{width} * back->rect.height);
  for (std::uint32_t y = 0; y < back->rect.height; ++y) {
    std::memcpy(&triangles[std::size_t{y} * width], &back->pixels[y * back->rowBytes], std::size_t{width} * 4);
  }
  const std::size_t covered = static_cast<std::size_t>(
      std::count_if(triangles.begin(), triangles.end(), [](std::uint32_t t) { return t != 0; }));
  // The box leaves the curtain room to sway: at this size it hangs in a strip of it.
  EXPECT_GT(covered, 100u) << "the curtain is seen in its box";
  EXPECT_LT(covered, triangles.size() / 2) << "and not everywhere in it";
  const std::uint32_t most = *std::max_element(triangles.begin(), triangles.end());
  EXPECT_LE(most, painting.cloth(0).cloth->indexCount / 3) << "every number is one of its triangles";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The cloth's drawing and the plate follow the picture: a frame in which nothing the picture is made from moved
// (the music paused, so the cloth takes no step and no group is traced) composes nothing and asks for neither
// pass; the next step of the cloth draws it, and the picture, again.
TEST_F(LiveDrawsTest, AFrameWhoseValuesHoldStillDrawsNoClothOrPlate) {
  const CurtainPainting curtain;
  standInLevel = 0;
  PaintingEffect painting(curtain.description);
  ResourcesBundle bundle(caches_.path());
  EffectContext context;
  context.device = &device();
  context.bundle = &bundle;
  ASSERT_TRUE(painting.create(context)) << said();
  const auto frame = [&](bool paused) {
    Hearing hearing;
    hearing.dt = 1.0 / 60;
    hearing.paused = paused;
    painting.hear(hearing);
    std::vector<std::string> names;
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      NamingPasses naming(passes);
      painting.encode(FrameEncoder{nullptr, {kWidth, kHeight}, &naming});
      names = naming.names;
    }));
    return names;
  };
  const auto asked = [](const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  constexpr const char* kCloth = "painting: its cloth as the eye sees it";
  constexpr const char* kBand = "painting: a band of its plate";
  constexpr const char* kPicture = "painting: the one picture";
  // Every group traced and shown smoothed, the frame after its first sweep.
  for (int i = 0; i <= painting.groupCount(); ++i) frame(false);
  const std::vector<std::string> drawn = frame(false);
  ASSERT_EQ(painting.composedFrom().draws[3].on, 1) << "the row is drawn once its cloth has stepped";
  EXPECT_TRUE(asked(drawn, kCloth) && asked(drawn, kPicture)) << "a step of the cloth is drawn";
  EXPECT_EQ(painting.plate().rowsLaid, kHeight) << "the plate is laid whole within a band";
  EXPECT_FALSE(asked(drawn, kBand)) << "a laid plate lays no more bands";
  const auto skipped = [&painting] {
    std::vector<StatLine> lines;
    painting.statistics(lines);
    const auto line = std::find_if(lines.begin(), lines.end(), [](const StatLine& l) { return l.name == "composes skipped"; });
    return line != lines.end() ? line->count : 0;
  };
  const std::uint64_t steps = painting.cloth(0).steps, skippedBefore = skipped();
  for (int still = 0; still < 2; ++still) {
    const std::vector<std::string> held = frame(true);
    EXPECT_FALSE(asked(held, kCloth)) << "frame " << still << " with the music paused";
    EXPECT_FALSE(asked(held, kBand)) << still;
    EXPECT_FALSE(asked(held, kPicture)) << still;
  }
  EXPECT_EQ(painting.cloth(0).steps, steps) << "a paused cloth takes no step";
  EXPECT_EQ(skipped(), skippedBefore + 2) << "both paused frames count a skipped compose";
  const std::vector<std::string> again = frame(false);
  EXPECT_TRUE(asked(again, kCloth) && asked(again, kPicture)) << "the cloth's next step is drawn again";
  EXPECT_EQ(painting.cloth(0).steps, steps + 1);
  EXPECT_TRUE(refusals().empty()) << said();
}

}  // namespace
}  // namespace lum::testing
