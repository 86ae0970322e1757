// What opening makes for a painting's moving things: the gatherings of the framing row's hooks and of its live
// rows, the painted thing's pass, the shared stir pass and the blank picture; the refusals when a pass cannot be
// built or a painting of several stops would gather; the wider picture taken from fitting files until it is
// refused; and the stir pass itself, drawn and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effect/Effect.h"
#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "os/Random.h"
#include "painting/PaintingEffect.h"
#include "painting/PaintingKeys.h"
#include "painting/RefusedWide.h"
#include "painting/ThingPlace.h"
#include "rays/KeptFile.h"
#include "rays/KeptHash.h"
#include "rays/KeptKey.h"
#include "render/ComputeFixture.h"
#include "render/DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/FolderBundle.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"
#include "win/AppBundle.h"
#include "win/BakesLookup.h"
#include "win/DecodedImage.h"

namespace lum::testing {
namespace {

ScreenBox middleBox(const Framing&, float, float) { return {1, 0.25f, 0.25f, 0.75f, 0.75f}; }
void noLive(float*, std::uint32_t, std::span<const float>, float, const Framing&) {}

// Longwater's row with hooks that its scene will give it later.
FramingRow rowWithHooks(const char* painted) {
  FramingRow row = *framingRowByName("longwater");
  row.hooks[0] = {1, 1, middleBox, 2, 0, nullptr, -1};
  row.hooks[1] = {2, 1, middleBox, 6, 0, "paintingComposeFragment", -1};  // only the third may paint
  row.hooks[2] = {3, 1, middleBox, 6, 0, painted, -1};
  return row;
}

LiveThingRow liveRow(bool ungathered) {
  LiveThingRow row;
  row.name = "longwater", row.thing = 4, row.valueCount = 2, row.box = middleBox, row.live = noLive;
  row.fragment = "paintingComposeFragment";
  row.drawnUngathered = ungathered;
  return row;
}

class PaintingOpeningTest : public ComputeDeviceTest {
 protected:
  void SetUp() override {
    ComputeDeviceTest::SetUp();
    environment_.set("LUM_PAINTING_TRACED_WIDTH", "64");
    environment_.set("LUM_PAINTING_NOT_KEPT", "1");
  }

  bool open(PaintingEffect& painting, std::string& log, const DeviceTier& tier = {}, PixelSize size = {}) {
    ResourcesBundle bundle(caches_.path());
    EffectContext context;
    context.device = &device();
    context.bundle = &bundle;
    context.tier = tier;
    context.size = size;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const bool opened = painting.create(context);
    log = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    return opened;
  }

  ScopedEnvironment environment_;
  TempFolder caches_;
};

// On a device that draws with the processor the graphics compile a pipeline's code for the machine at its first
// draw, so the first frame is drawn at the opening, on the opening's thread: its group's first sweep is traced and
// the lobby's frames, not the painting's, wait meanwhile. On a graphics card the opening draws nothing.
TEST_F(PaintingOpeningTest, OnTheProcessorTheFirstFrameIsDrawnAtTheOpening) {
  struct Case {
    const char* what;
    bool processor;
    PixelSize size;
    bool traced;
  };
  const Case cases[] = {
      {"a device that draws with the processor", true, {64, 40}, true},
      {"a graphics card", false, {64, 40}, false},
      {"a painting drawn inside another place, of no size yet", true, {0, 0}, false},
  };
  for (const Case& c : cases) {
    PaintingDescription description;
    paintingDescription(description, "longwater");
    PaintingEffect painting(description);
    DeviceTier tier;
    tier.processor = c.processor;
    std::string log;
    ASSERT_TRUE(open(painting, log, tier, c.size)) << c.what << "\n" << log;
    EXPECT_EQ(painting.bake(0).progress.passes > 0, c.traced) << c.what;
    EXPECT_EQ(painting.bake(0).film != nullptr, c.traced) << c.what;
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// On the processor the opening also draws the one picture's passes once, with the first traced group's picture
// standing in for the groups' pictures, so that their code is compiled there rather than on the frame the first
// picture is composed. The pictures shown after are those of a painting whose opening drew only its first frame.
TEST_F(PaintingOpeningTest, OnTheProcessorThePicturePassesDrawnAtTheOpeningLeaveThePicturesAsTheyWere) {
  constexpr PixelSize kShown{64, 40};
  constexpr int kFrames = 16;
  const auto picturesShown = [&](PixelSize opened) {
    PaintingDescription description;
    paintingDescription(description, "laboca");
    PaintingEffect painting(description);
    DeviceTier tier;
    tier.processor = true;
    std::string log;
    EXPECT_TRUE(open(painting, log, tier, opened)) << log;
    std::vector<std::vector<float>> pictures;
    for (int frame = opened.empty() ? 0 : 1; frame < kFrames; ++frame) {
      Hearing silence;
      silence.dt = 1.0 / 60;
      painting.hear(silence);
      EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
        painting.encode(FrameEncoder{nullptr, kShown, &passes});
      }));
      if (const std::shared_ptr<RenderTarget> picture = painting.pictureAsDrawn()) {
        pictures.push_back(readHalves(*picture));
      }
    }
    return pictures;
  };
  const std::vector<std::vector<float>> drawnAhead = picturesShown(kShown);
  const std::vector<std::vector<float>> firstFrameOnly = picturesShown({0, 0});
  ASSERT_FALSE(drawnAhead.empty()) << "the painting showed no picture in " << kFrames << " frames";
  ASSERT_EQ(drawnAhead.size(), firstFrameOnly.size()) << "it showed its first picture at the same frame";
  for (std::size_t i = 0; i < drawnAhead.size(); ++i) EXPECT_EQ(drawnAhead[i], firstFrameOnly[i]) << "picture " << i;
  EXPECT_TRUE(refusals().empty()) << said();
}

TEST_F(PaintingOpeningTest, MovingThingsGetTheirGatheringsAndPasses) {
  const FramingRow row = rowWithHooks("paintingComposeFragment");
  const LiveThingRow gathered = liveRow(false), ungathered = liveRow(true);
  const LiveThingRow* rows[] = {&gathered, &ungathered};
  PaintingDescription description;
  paintingDescription(description, "longwater");
  description.framingRow = &row;
  description.liveThingRows = rows, description.liveThingRowCount = 2;
  PaintingEffect painting(description);
  std::string log;
  ASSERT_TRUE(open(painting, log)) << log;
  const auto groups = static_cast<std::size_t>(painting.groupCount());
  struct Expected {
    bool taken;
    int levels;
    bool gathers;
  };
  // Levels + 1 phases for each lamp group; the painted thing and the live rows have two phases.
  const std::array<Expected, kMovingThings> expected{{{true, 2, true}, {false, 0, false}, {true, 1, true},
                                                      {true, 1, true}, {true, 1, false}}};
  for (int slot = 0; slot < kMovingThings; ++slot) {
    const MovingThing& thing = painting.movingThing(slot);
    const Expected& e = expected[static_cast<std::size_t>(slot)];
    const std::size_t gatherings = e.gathers ? static_cast<std::size_t>(e.levels + 1) * groups : 0;
    EXPECT_EQ(thing.hook != nullptr, e.taken) << slot;
    EXPECT_EQ(thing.levels, e.levels) << slot;
    EXPECT_EQ(thing.gatherings.size(), gatherings) << slot;
    EXPECT_EQ(thing.takes.size(), gatherings) << slot;
  }
  EXPECT_TRUE(painting.movingThing(2).pipeline) << "the painted thing's own pass";
  EXPECT_EQ(painting.movingThing(3).hook->thing, 4) << "a live row's hook is built from the row";
  EXPECT_TRUE(painting.movingThing(4).caughtUp) << "a row drawn without gatherings is caught up from opening";
  EXPECT_TRUE(painting.movingThingPasses().stir);
  EXPECT_TRUE(painting.movingThingPasses().noPictures);
  EXPECT_TRUE(refusals().empty()) << said();
}

// A gathered live row is drawn from its first frame: its live values run and its draw is on while the gatherings of
// the groups not traced yet have no rays at all, the group's own picture standing in for them.
TEST_F(PaintingOpeningTest, ALiveRowIsDrawnBeforeItsGatheringsHaveRays) {
  LiveThingRow gathered = liveRow(false);
  gathered.alwaysAwake = true;
  const LiveThingRow* rows[] = {&gathered};
  PaintingDescription description;
  paintingDescription(description, "longwater");
  description.liveThingRows = rows, description.liveThingRowCount = 1;
  PaintingEffect painting(description);
  std::string log;
  ASSERT_TRUE(open(painting, log)) << log;
  ASSERT_GE(painting.groupCount(), 2) << "a group not traced in the first frame";
  // A group shows the frame after its first sweep: the last group's, traced last, one frame after it.
  for (int frame = 0; frame <= painting.groupCount(); ++frame) {
    Hearing hearing;
    hearing.dt = 1.0 / 60;
    painting.hear(hearing);
    ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
      painting.encode(FrameEncoder{nullptr, {64, 40}, &passes});
    }));
    const MovingThing& row = painting.movingThing(3);
    ASSERT_TRUE(row.hasBox) << "frame " << frame;
    // The last group's gatherings are traced only in its own frames, the first of them after these.
    const std::size_t last = row.gatherings.size() - 1;
    if (frame + 1 < painting.groupCount()) {
      EXPECT_EQ(row.gatherings[last]->progress.raysPerPixel, 0u) << "frame " << frame;
    }
    EXPECT_TRUE(row.caughtUp) << "frame " << frame;
    EXPECT_EQ(painting.composedFrom().draws[3].on, 1) << "frame " << frame;
  }
  std::vector<StatLine> lines;
  painting.statistics(lines);
  const auto drawn = std::find_if(lines.begin(), lines.end(),
                                  [](const StatLine& l) { return l.name == "its live things can be drawn"; });
  ASSERT_NE(drawn, lines.end());
  EXPECT_EQ(drawn->count, 1u);
  EXPECT_TRUE(painting.pictureAsDrawn()) << "every group shows, and the row is drawn over them";
  EXPECT_TRUE(refusals().empty()) << said();
}

// Longwater's bench, and room about it for the turns its phases give it.
ScreenBox benchBox(const Framing& framing, float aspect, float pad) {
  return thingScreenBox(framing, 5, {-1.0f, 0.0f, -1.0f}, {1.0f, 0.6f, 1.0f}, aspect, pad);
}

// The bench gathered in its box at three phases for each lamp group: every gathering is traced toward its group
// and the thing catches up; each phase turns the bench; without gathering nothing of it is traced.
TEST_F(PaintingOpeningTest, AMovingThingsBoxIsGatheredAtEachPhaseUntilItCatchesUp) {
  FramingRow row = *framingRowByName("longwater");
  row.hooks[0] = {5, 1, benchBox, 2, 0, nullptr, -1};
  PaintingDescription description;
  paintingDescription(description, "longwater");
  description.framingRow = &row;
  for (const bool gathers : {true, false}) {
    ScopedEnvironment noGather;
    if (!gathers) noGather.set("LUM_PAINTING_NO_GATHER", "1");
    PaintingEffect painting(description);
    std::string log;
    ASSERT_TRUE(open(painting, log)) << log;
    for (int frame = 0; frame < 2 * painting.groupCount(); ++frame) {
      Hearing hearing;
      hearing.dt = 1.0 / 60;
      painting.hear(hearing);
      ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
        painting.encode(FrameEncoder{nullptr, {64, 40}, &passes});
      }));
    }
    const MovingThing& bench = painting.movingThing(0);
    if (!gathers) {
      for (const std::unique_ptr<RaysBake>& gathering : bench.gatherings) {
        EXPECT_EQ(gathering->progress.raysPerPixel, 0u) << "nothing gathered";
      }
      EXPECT_FALSE(bench.caughtUp);
      EXPECT_EQ(painting.composedFrom().draws[0].on, 0) << "a thing not caught up is shown still";
      continue;
    }
    ASSERT_TRUE(bench.hasBox);
    EXPECT_EQ(bench.boxForWidth, painting.bake(0).width);
    EXPECT_GT(bench.boxX, 0);
    EXPECT_LE(bench.boxX + bench.boxWidth, static_cast<std::int32_t>(bench.boxForWidth));
    EXPECT_LT(bench.boxWidth, static_cast<std::int32_t>(bench.boxForWidth) / 2) << "the bench's part, not all";
    EXPECT_TRUE(bench.caughtUp) << "every phase of every group within reach of its group";
    const ComposeDraw& stirred = painting.composedFrom().draws[0];
    EXPECT_EQ(stirred.on, 1) << "a thing caught up is shown at its phase from its gatherings";
    EXPECT_EQ(stirred.levelB, stirred.levelA + 1);
    EXPECT_EQ(stirred.uniforms.rows[5][2] - stirred.uniforms.rows[5][0], static_cast<float>(bench.boxWidth));
    EXPECT_TRUE(painting.pictureAsDrawn()) << "the stirred picture is drawn";
    std::vector<StatLine> lines;
    painting.statistics(lines);
    const auto line = [&lines](const char* name) {
      const auto found = std::find_if(lines.begin(), lines.end(), [name](const StatLine& l) { return l.name == name; });
      return found == lines.end() ? nullptr : &*found;
    };
    ASSERT_NE(line("gatherings of its moving thing's part"), nullptr);
    EXPECT_EQ(line("gatherings of its moving thing's part")->count, bench.gatherings.size());
    EXPECT_EQ(line("the part's width")->count, static_cast<std::uint64_t>(bench.boxWidth));
    EXPECT_EQ(line("its moving thing can be shown moving")->count, 1u);
    EXPECT_EQ(line("gatherings of its painted thing's part"), nullptr) << "a thing without gatherings says nothing";
    const RaysBake& first = *bench.gatherings[0];
    const RaysBake& last = *bench.gatherings[2];
    EXPECT_EQ(first.width, static_cast<std::uint32_t>(bench.boxWidth)) << "a gathering is its box's size";
    ASSERT_TRUE(first.developed);
    ASSERT_TRUE(last.developed);
    const std::vector<float> still = readHalves(*first.developed), turned = readHalves(*last.developed);
    ASSERT_EQ(still.size(), turned.size());
    double differs = 0;
    for (std::size_t i = 0; i < still.size(); ++i) differs += std::abs(still[i] - turned[i]);
    EXPECT_GT(differs / static_cast<double>(still.size()), 1e-3) << "a quarter turn further at the last phase";
    EXPECT_TRUE(refusals().empty()) << said();
  }
}

// Kept at closing with the groups' pictures, the gatherings are taken up by the next opening at the same size.
TEST_F(PaintingOpeningTest, GatheringsAreKeptAtClosingAndTakenUpAgain) {
  FramingRow row = *framingRowByName("longwater");
  row.hooks[0] = {5, 1, benchBox, 1, 0, nullptr, -1};
  PaintingDescription description;
  paintingDescription(description, "longwater");
  description.framingRow = &row;
  TempFolder kept;
  environment_.set("LUM_PAINTING_NOT_KEPT", std::nullopt);
  environment_.set("LUM_PAINTING_KEEP", "1");
  environment_.set("LUM_PAINTING_KEPT_FOLDER", kept.path());
  for (int run = 0; run < 2; ++run) {
    PaintingEffect painting(description);
    std::string log;
    ASSERT_TRUE(open(painting, log)) << log;
    // Every moving thing's gatherings are kept: the bench's and those of the canal's own live rows.
    std::size_t gatherings = 0;
    for (int slot = 0; slot < kMovingThings; ++slot) gatherings += painting.movingThing(slot).gatherings.size();
    ASSERT_GT(gatherings, painting.movingThing(0).gatherings.size());
    ::testing::internal::CaptureStdout();
    for (int frame = 0; frame < painting.groupCount(); ++frame) {
      Hearing hearing;
      hearing.dt = 1.0 / 60;
      painting.hear(hearing);
      ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
        painting.encode(FrameEncoder{nullptr, {64, 40}, &passes});
      }));
    }
    std::vector<StatLine> lines;
    painting.statistics(lines);
    painting.keepBeforeClosing();
    log = ::testing::internal::GetCapturedStdout();
    if (run == 0) {
      const std::string closing =
          " and " + std::to_string(gatherings) + " gatherings, in " + kept.path() + "/paintings/longwater.";
      EXPECT_NE(log.find(closing), std::string::npos) << log;
      continue;
    }
    const auto taken = std::find_if(lines.begin(), lines.end(), [](const StatLine& line) {
      return line.name == "gatherings taken up";
    });
    ASSERT_NE(taken, lines.end());
    EXPECT_EQ(taken->count, gatherings) << "each phase of each group, at the size it was kept at\n" << log;
    EXPECT_NE(log.find("longwater: thing 0, group 1 of "), std::string::npos) << log;
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// A window made larger traces at a size nothing was kept at: every lamp group starts from its picture kept at the
// smaller size, carried to the new one, rather than from nothing, and is kept again at the new size. The carried
// picture counts the rays its pixels drew on: four rays a pixel kept at 64 by 40 spread over 80 by 50 are worth
// 4 x 0.64 of a ray, two once rounded down.
TEST_F(PaintingOpeningTest, APictureKeptAtAnotherSizeIsTheStartAtTheNextSize) {
  constexpr int kRaysKept = 4;
  PaintingDescription description;
  paintingDescription(description, "longwater");
  TempFolder kept;
  environment_.set("LUM_PAINTING_NOT_KEPT", std::nullopt);
  environment_.set("LUM_PAINTING_KEEP", "1");
  environment_.set("LUM_PAINTING_KEPT_FOLDER", kept.path());
  for (const char* width : {"64", "80"}) {
    environment_.set("LUM_PAINTING_TRACED_WIDTH", width);
    PaintingEffect painting(description);
    std::string log;
    ASSERT_TRUE(open(painting, log)) << log;
    // One frame traces one group one ray a pixel further.
    const int frames = std::string(width) == "64" ? kRaysKept * painting.groupCount() : 1;
    ::testing::internal::CaptureStdout();
    for (int frame = 0; frame < frames; ++frame) {
      Hearing hearing;
      hearing.dt = 1.0 / 60;
      painting.hear(hearing);
      ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
        painting.encode(FrameEncoder{nullptr, {80, 50}, &passes});
      }));
    }
    painting.keepBeforeClosing();
    log = ::testing::internal::GetCapturedStdout();
    if (std::string(width) == "64") {
      for (int group = 0; group < painting.groupCount(); ++group) {
        EXPECT_EQ(painting.bake(group).progress.raysPerPixel, std::uint64_t{kRaysKept}) << "group " << group;
      }
      continue;
    }
    // One frame traces one group: the others show only what was kept.
    EXPECT_EQ(painting.takenUp(), static_cast<std::uint64_t>(painting.groupCount())) << log;
    for (int group = 0; group < painting.groupCount(); ++group) {
      const RaysBake& bake = painting.bake(group);
      EXPECT_EQ(bake.width, 80u) << "group " << group;
      EXPECT_EQ(bake.height, 50u) << "group " << group;
      EXPECT_GT(bake.progress.raysPerPixel, 0u) << "group " << group << "\n" << log;
    }
    for (int group = 1; group <= painting.groupCount(); ++group) {
      const std::string line = "longwater: group " + std::to_string(group) + " of " +
                               std::to_string(painting.groupCount()) +
                               " taken up from 64 by 40, carried to 80 by 50: 2 rays a pixel.\n";
      EXPECT_NE(log.find(line), std::string::npos) << line << log;
    }
    EXPECT_TRUE(std::filesystem::exists(kept.path() + "/paintings/longwater/80x50/group0.kept"))
        << "kept again at the size it now traces";
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

TEST_F(PaintingOpeningTest, APaintedPassThatCannotBeBuiltOrGatheringFromStopsRefuses) {
  struct Case {
    const char* painted;
    bool swings;
    const char* line;
  };
  const Case cases[] = {
      {"noSuchPaintedFragment", false,
       "PaintingEffect 1.0: longwater: the fragment that paints its painted thing, noSuchPaintedFragment, could "
       "not be built.\n"},
      {"paintingComposeFragment", true,
       "PaintingEffect 1.0: longwater: a place that swings cannot gather a moving thing's part.\n"},
  };
  for (const Case& c : cases) {
    const FramingRow row = rowWithHooks(c.painted);
    PaintingDescription description;
    paintingDescription(description, "longwater");
    description.framingRow = &row;
    description.swings = c.swings;
    PaintingEffect painting(description);
    std::string log;
    EXPECT_FALSE(open(painting, log)) << c.line;
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    forget();
  }
}

// Writes, for every bake of an opened painting, a kept file of the given size whose header fits that bake's key;
// the pixels are left a hole in the file (only the header is read to choose what is shown).
void writeFittingFiles(const PaintingEffect& painting, const std::string& folder, std::uint32_t width,
                       std::uint32_t height) {
  const std::string sized = folder + "/" + sizeTag(width, height);
  std::filesystem::create_directories(sized);
  RaysProgress progress;
  progress.raysPerPixel = progress.passes = progress.sweeps = 64;
  for (int b = 0; b < painting.groupCount() * painting.stopCount(); ++b) {
    const RaysKeptKey key = painting.groupKey(b, width, height);
    KeptHeader header = keptHeaderOf(key, progress, {});
    header.pixelBytes = std::uint64_t{width} * height * kKeptRecordBytes;
    header.headerHash = keptHash(&header, offsetof(KeptHeader, headerHash));
    const std::string path = sized + "/" + keptFileName(key);
    {
      std::ofstream file(path, std::ios::binary);
      file.write(reinterpret_cast<const char*>(&header), sizeof header);
    }
    std::filesystem::resize_file(path, kKeptHeaderBytes + header.pixelBytes);
  }
}

// In the automatic mode a painting looks for its wider picture where the picture pack puts it: with files that
// fit every bake it shows it on a window wide enough and says where it came from; once its wider pictures were
// refused in this run it opens with its 16 by 10 picture even on a window three times wider than tall.
TEST_F(PaintingOpeningTest, TheWiderPictureOpensFromFittingFilesUntilItIsRefused) {
  environment_.set("LUM_PAINTING_TRACED_WIDTH", std::nullopt);
  environment_.set("LUM_PAINTING_NOT_KEPT", std::nullopt);
  TempFolder down;
  environment_.set("LUM_PAINTING_DOWN_FOLDER", down.path());
  ResourcesBundle bundle(caches_.path());
  EffectContext context;
  context.device = &device();
  context.bundle = &bundle;
  context.size = {3000, 1000};
  const auto openParasol = [&](std::string& log) {
    PaintingDescription description;
    auto painting = std::make_unique<PaintingEffect>(paintingDescription(description, "parasol"));
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(painting->create(context)) << said();
    log = ::testing::internal::GetCapturedStdout();
    return painting;
  };
  std::string log;
  std::unique_ptr<PaintingEffect> first = openParasol(log);
  EXPECT_FALSE(first->widerShown()) << "no files yet: " << log;
  writeFittingFiles(*first, down.path() + "/paintings/parasol", widePictureSize().width, widePictureSize().height);

  std::unique_ptr<PaintingEffect> fitted = openParasol(log);
  EXPECT_TRUE(fitted->widerShown()) << log;
  EXPECT_EQ(fitted->tracedWidth(), widePictureSize().width);
  EXPECT_NE(log.find("PaintingEffect 1.0: parasol: the wide picture, for an area 3000 by 1000, its wide bake beside "
                     "it.\n"),
            std::string::npos)
      << log;
  EXPECT_TRUE(fitted->wantsWiderPicture(2403, 1000)) << "a window narrower than 2.4 to 1 asks for the 16 by 10";

  refusedWidePaintings().add("parasol");
  std::unique_ptr<PaintingEffect> refused = openParasol(log);
  EXPECT_FALSE(refused->widerShown()) << log;
  EXPECT_EQ(log.find("the wide picture"), std::string::npos) << log;
  EXPECT_FALSE(refused->wantsWiderPicture(3000, 1000)) << "it does not ask to be opened again for it";
  EXPECT_TRUE(refusals().empty()) << said();
}

std::string* besideFolder = nullptr;
BakesLookup picturesBeside(std::string_view) { return {besideFolder != nullptr ? *besideFolder : "", false, ""}; }

// Told never to trace live, a painting opens from the pictures beside the program when every one fits its key,
// and then traces none of its groups.
TEST_F(PaintingOpeningTest, APaintingThatMayNotTraceOpensFromPicturesThatFit) {
  environment_.set("LUM_PAINTING_TRACED_WIDTH", std::nullopt);
  environment_.set("LUM_PAINTING_NOT_KEPT", std::nullopt);
  TempFolder beside;
  std::string folder = beside.path();
  std::string log;
  PaintingDescription description;
  paintingDescription(description, "dutchlace");
  {
    PaintingEffect keys(description);
    ASSERT_TRUE(open(keys, log)) << log;
    const TracedSize size = tracedSize(nullptr);
    writeFittingFiles(keys, folder, size.width, size.height);
  }
  besideFolder = &folder;
  paintingBakesHook = picturesBeside;
  environment_.set("LUM_PAINTING_TRACE_LIVE", "0");
  PaintingEffect painting(description);
  const bool opened = open(painting, log);
  paintingBakesHook = nullptr;
  besideFolder = nullptr;
  ASSERT_TRUE(opened) << log;
  EXPECT_TRUE(painting.smoothing().tracesNone) << "it shows the pictures beside the program";
  EXPECT_EQ(log.find("refused"), std::string::npos) << log;
  EXPECT_TRUE(refusals().empty()) << said();
}

// The stir pass over a 32 by 32 picture: one lamp group red, its level A green (or a box-sized picture green on
// its left half and blue on its right) and its level B blue.
class StirPassTest : public DeviceTest {
 protected:
  static constexpr std::uint32_t kSide = 32;

  std::shared_ptr<Texture> plain(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const std::array<std::uint8_t, 16> texels{r, g, b, 255, r, g, b, 255, r, g, b, 255, r, g, b, 255};
    return device().createTexture(describePicture(2, 2, PixelFormat::RGBA8sRGB), texels.data(), 8);
  }

  // A 16 by 16 gathering, green on its left half and blue on its right.
  std::shared_ptr<Texture> halves() {
    std::vector<std::uint8_t> texels(16 * 16 * 4, 255);
    for (std::size_t i = 0; i < 16 * 16; ++i) {
      const bool left = i % 16 < 8;
      texels[i * 4] = 0, texels[i * 4 + 1] = left ? 200 : 0, texels[i * 4 + 2] = left ? 0 : 200;
    }
    return device().createTexture(describePicture(16, 16, PixelFormat::RGBA8sRGB), texels.data(), 16 * 4);
  }

  // A 16 by 16 gathering of one ray a pixel: each pixel the group's red at full strength or black, as its one ray
  // met the light or missed it, about as often as gives the settled picture's red on the whole; on its left half,
  // when the thing has moved in, a flat white.
  std::shared_ptr<Texture> grainy(bool movedIn) {
    Random random(20261216);
    std::vector<std::uint8_t> texels(16 * 16 * 4, 255);
    for (std::size_t i = 0; i < 16 * 16; ++i) {
      if (movedIn && i % 16 < 8) continue;
      const bool met = random.between(0.0, 1.0) < 0.58;
      texels[i * 4] = met ? 255 : 0, texels[i * 4 + 1] = texels[i * 4 + 2] = 0;
    }
    return device().createTexture(describePicture(16, 16, PixelFormat::RGBA8sRGB), texels.data(), 16 * 4);
  }

  // The picture the pass draws for the blend and box, as four floats a pixel.
  std::vector<float> stir(float blend, const std::array<float, 4>& box, std::shared_ptr<Texture> levelA = nullptr) {
    std::shared_ptr<Pipeline> pipeline = device().createPipeline(
        "fullscreenVertex", "paintingComposeStirFragment", PixelFormat::RGBA16Float, false, false, false, false, 1);
    EXPECT_TRUE(pipeline) << said();
    std::shared_ptr<RenderTarget> target =
        device().createRenderTarget(describePicture(kSide, kSide, PixelFormat::RGBA16Float));
    if (!levelA) levelA = plain(0, 200, 0);
    const std::shared_ptr<Texture> group = plain(200, 0, 0), levelB = plain(0, 0, 200);
    std::array<std::array<float, 4>, 10> uniforms{};
    uniforms[0] = {1, 1, 0, 1};
    uniforms[1] = {1, 0, 0, 0};
    uniforms[5] = box;
    uniforms[6] = {blend, 3, 1, 0};
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      PassDescription pass;
      pass.label = "stir";
      ColorAttachment colour;
      colour.target = target.get();
      colour.load = LoadAction::Clear;
      pass.colorAttachments.push_back(colour);
      std::unique_ptr<PassScope> scope = passes.renderPass(pass);
      ASSERT_TRUE(scope);
      scope->setPipeline(pipeline);
      for (std::uint32_t g = 0; g < 16; ++g) {
        scope->setTexture(group->readView(), g);
        scope->setTexture(levelA->readView(), 16 + g);
        scope->setTexture(levelB->readView(), 32 + g);
      }
      scope->setUniforms(uniforms.data(), sizeof uniforms);
      scope->drawFullscreenTriangle();
    }));
    return readHalves(*target);
  }

  static std::array<float, 3> at(const std::vector<float>& picture, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * kSide + x) * 4;
    return {picture[i], picture[i + 1], picture[i + 2]};
  }
};

TEST_F(StirPassTest, InsideTheBoxTheLevelsBlendAndOutsideTheSettledPictureShows) {
  const std::array<float, 4> box{8, 8, 24, 24};
  const std::vector<float> levelA = stir(0.0f, box), levelB = stir(1.0f, box), halfway = stir(0.5f, box);
  const std::vector<float> none = stir(0.0f, {0, 0, 0, 0});
  ASSERT_EQ(levelA.size(), std::size_t{kSide} * kSide * 4);
  const std::array<float, 3> settled = at(none, 16, 16);
  EXPECT_GT(settled[0], 0.3f);
  EXPECT_LT(settled[1] + settled[2], 0.01f) << "without a box the group's settled picture shows everywhere";
  for (const auto& picture : {levelA, levelB, halfway}) {
    for (const auto& [x, y] : {std::pair{2u, 2u}, std::pair{30u, 16u}, std::pair{16u, 7u}}) {
      EXPECT_EQ(at(picture, x, y), settled) << "outside the box, or on its edge, at " << x << ", " << y;
    }
  }
  const std::array<float, 3> a = at(levelA, 16, 16), b = at(levelB, 16, 16), half = at(halfway, 16, 16);
  EXPECT_GT(a[1], 0.3f);
  EXPECT_LT(a[0] + a[2], 0.01f) << "well inside the box at blend 0: level A alone";
  EXPECT_GT(b[2], 0.3f);
  EXPECT_LT(b[0] + b[1], 0.01f) << "at blend 1: level B alone";
  EXPECT_GT(half[1], 0.1f);
  EXPECT_GT(half[2], 0.1f);
  EXPECT_LT(half[1], a[1]) << "halfway: some of each";
  const std::array<float, 3> feathered = at(levelA, 16, 9);
  EXPECT_GT(feathered[0], 0.01f);
  EXPECT_GT(feathered[1], 0.01f) << "a pixel inside the box's margin mixes the settled picture with the level";
  EXPECT_TRUE(refusals().empty()) << said();
}

// A gathering holds its box alone: a box away from the picture's middle reads it at the pixel's place within the
// box, not at the pixel's place in the whole picture.
TEST_F(StirPassTest, AGatheringIsReadAtThePixelsPlaceInItsBox) {
  const std::vector<float> picture = stir(0.0f, {4, 4, 20, 20}, halves());
  struct Case {
    std::uint32_t x;
    bool green;
  };
  // 10 and 14 lie at 0.375 and 0.625 of the box, but at 0.31 and 0.44 of the whole picture.
  for (const Case& c : {Case{10, true}, Case{14, false}}) {
    const std::array<float, 3> shown = at(picture, c.x, 12);
    EXPECT_GT(c.green ? shown[1] : shown[2], 0.3f) << "at " << c.x;
    EXPECT_LT(c.green ? shown[2] : shown[1], 0.01f) << "at " << c.x;
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// A gathering holds few rays a pixel, and is shown over the settled picture, which the smoothing has evened: its
// grain must not speckle the box, while where the thing has moved in, the thing shows.
TEST_F(StirPassTest, AGrainyGatheringShowsWhereTheThingMovedWithoutItsGrain) {
  const std::array<float, 4> box{8, 8, 24, 24};
  const std::array<float, 3> settled = at(stir(0.0f, {0, 0, 0, 0}), 16, 16);
  const std::vector<float> still = stir(0.0f, box, grainy(false)), moved = stir(0.0f, box, grainy(true));
  ASSERT_EQ(still.size(), std::size_t{kSide} * kSide * 4);
  ASSERT_EQ(moved.size(), still.size());
  // Well inside the box, past its feathered margin; on the moved picture, the right half still as it was.
  for (std::uint32_t y = 12; y < 20; ++y) {
    for (std::uint32_t x = 12; x < 20; ++x) {
      EXPECT_NEAR(at(still, x, y)[0], settled[0], 0.1f) << "the grain shows at " << x << ", " << y;
      if (x >= 18) {
        EXPECT_NEAR(at(moved, x, y)[0], settled[0], 0.1f) << "the grain shows at " << x << ", " << y;
      }
    }
    for (std::uint32_t x = 12; x < 14; ++x) {
      const std::array<float, 3> shown = at(moved, x, y);
      EXPECT_GT(std::min({shown[0], shown[1], shown[2]}), 0.6f) << "the thing moved in at " << x << ", " << y;
    }
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

}  // namespace
}  // namespace lum::testing
