// The bead maze drawn on the software graphics into a small screen pass with depth: the beads show in their
// paint where the camera sees them, the wooden base in front of the room, and music changes the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol7/BeadMazeEffect.h"
#include "testing/CountingNew.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;

using Picture = std::vector<float>;

using Pixel = testing::LinearPixel;

class BeadMazeGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  BeadMazeGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  void SetUp() override {
    PlaceScreenTest::SetUp();
    if (HasFatalFailure()) return;
    depth_ = testing::makeScreenDepth(*device_, {kWidth, kHeight});
    ASSERT_TRUE(depth_);
  }

  void TearDown() override {
    depth_ = {};
    PlaceScreenTest::TearDown();
  }

  std::unique_ptr<BeadMazeEffect> open() {
    auto effect = std::make_unique<BeadMazeEffect>();
    EffectContext context;
    context.device = device_;
    context.size = {kWidth, kHeight};
    EXPECT_TRUE(effect->create(context));
    return effect;
  }

  // Seconds of frames with steady bands (a kick every half second) or silence.
  static void listen(EffectModule& effect, double seconds, bool music) {
    std::vector<float> bands(192, 0.0f);
    for (int frame = 1; frame <= static_cast<int>(seconds * 60); ++frame) {
      for (std::size_t k = 0; k < bands.size(); ++k) {
        bands[k] = music ? 0.3f + 0.25f * float((frame / 20 + k / 40) % 3) : 0.0f;
      }
      Hearing hearing;
      hearing.bands = bands.data();
      hearing.bandCount = bands.size();
      hearing.dt = 1.0 / 60;
      hearing.kick = music && frame % 30 == 0;
      hearing.section = music && frame == 30 ? 1 : 0;
      effect.hear(hearing);
    }
  }

  // The frame as the live place draws it: the kept room and toy put back when the frame hands passes over, else
  // the room and the toy drawn in the screen pass itself.
  Picture draw(BeadMazeEffect& effect, bool handsPasses = true) {
    testing::PlaceFrameOptions options;
    options.depth = &depth_;
    options.handsPasses = handsPasses;
    options.reads = [&effect](std::vector<const RenderTarget*>& reads) {
      const BeadMazeKeptToy& kept = effect.keptToy();
      if (kept.colour()) reads.insert(reads.end(), {kept.colour(), kept.depth()});
    };
    EXPECT_TRUE(testing::drawPlaceFrame(*device_, effect, *screen_, {kWidth, kHeight}, options));
    return readHalves(*screen_);
  }

  // The pixel where a scene point shows through the maze's camera.
  static Pixel pixelAt(const Picture& picture, const BeadMazeCamera& camera, BeadVec p) {
    const BeadVec d{p.x - camera.eye.x, p.y - camera.eye.y, p.z - camera.eye.z};
    auto dot = [](BeadVec a, BeadVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    const float z = dot(d, camera.forward);
    const float x = dot(d, camera.right) / (0.2867f * camera.aspect * z);
    const float y = dot(d, camera.up) / (0.2867f * z);
    return testing::pixelAtClip(picture, kWidth, kHeight, x, y);
  }

  testing::ScreenDepth depth_;
};

TEST_F(BeadMazeGpuTest, TheBeadsAndTheBaseShowInTheirPaintAndMusicChangesThePicture) {
  const std::unique_ptr<BeadMazeEffect> loud = open();
  const std::unique_ptr<BeadMazeEffect> quiet = open();
  listen(*loud, 2, true);
  listen(*quiet, 2, false);
  const Picture withMusic = draw(*loud);
  const Picture inSilence = draw(*quiet);

  float low = 1e9f;
  float high = -1e9f;
  for (std::size_t i = 0; i < inSilence.size(); i += 4) {
    low = std::min(low, inSilence[i + 1]);
    high = std::max(high, inSilence[i + 1]);
  }
  EXPECT_GT(high - low, 0.2f) << "not a near-uniform picture";
  EXPECT_GT(testing::meanDifference(withMusic, inSilence), 0.005);

  // In silence nothing moves the camera from its seeded swing; the block's camera is found again by the fit.
  BeadMazeSway sway;
  const std::uint32_t seed = beadMazeSeed(BeadMazeEffect::kSeedTag, 0);
  sway.phase = 2 * std::acos(-1.0) * double(((seed ^ 0x51ED270Bu) * 0x9E3779B1u) >> 8) / double(1u << 24);
  const BeadMazeCamera camera = beadMazeCamera(double(kWidth) / kHeight, 0.62 * std::sin(sway.phase));

  // The front of the wooden base, below the wires: warm wood, nearer than the room behind.
  const Pixel wood = pixelAt(inSilence, camera, {0.0f, -0.16f, 1.0f});
  EXPECT_GT(wood.r, wood.g);
  EXPECT_GT(wood.g, wood.b * 1.2f);
  // The front wire's beads, in front of everything else: bead 13 is painted pink (colour 7).
  const BeadWires wires = makeBeadWires();
  const BeadWireSample at = sampleWire(wires[4], quiet->motion().beads[13].s);
  const Pixel pink = pixelAt(inSilence, camera, at.centre);
  EXPECT_GT(pink.r, pink.g * 1.3f) << "bead 13 is hidden or unpainted";
  EXPECT_GT(pink.b, pink.g * 0.8f);
}

// The room and the toy are drawn again only once the swing has moved them by a pixel, and what is put back with
// its depth shows the same picture as the mesh drawn in the screen pass.
TEST_F(BeadMazeGpuTest, TheKeptToyIsDrawnAgainOnlyWhenTheSwingMovesItAPixel) {
  const std::unique_ptr<BeadMazeEffect> effect = open();
  const double aspect = double(kWidth) / kHeight;
  const auto drift = [&] {
    return beadMazeDrift(beadMazeCamera(aspect, effect->keptToy().yaw()),
                         beadMazeCamera(aspect, effect->sway().yaw), kWidth, kHeight);
  };
  listen(*effect, 4, true);
  draw(*effect);
  EXPECT_EQ(effect->keptToy().yaw(), effect->sway().yaw) << "the first frame draws the toy";
  double before = effect->keptToy().yaw();
  int stood = 0;
  int redrawn = 0;
  for (int frame = 0; frame < 40; ++frame) {
    listen(*effect, 0.25, true);
    const bool moved = drift() >= 1.0f;
    draw(*effect);
    if (moved) {
      EXPECT_EQ(effect->keptToy().yaw(), effect->sway().yaw) << "frame " << frame;
    } else {
      EXPECT_EQ(effect->keptToy().yaw(), before) << "frame " << frame;
    }
    stood += !moved;
    redrawn += moved;
    before = effect->keptToy().yaw();
  }
  EXPECT_GT(stood, 0) << "the music never held the picture";
  EXPECT_GT(redrawn, 0) << "the music never swung the camera a pixel";

  const Picture kept = draw(*effect);
  const Picture inTheScreenPass = draw(*effect, false);
  EXPECT_LT(testing::meanDifference(kept, inTheScreenPass), 0.002);
}

TEST_F(BeadMazeGpuTest, HearingTheMusicAllocatesNothing) {
  const std::unique_ptr<BeadMazeEffect> effect = open();
  listen(*effect, 0.5, true);
  std::vector<float> bands(192, 0.5f);
  Hearing hearing;
  hearing.bands = bands.data();
  hearing.bandCount = bands.size();
  hearing.dt = 1.0 / 60;
  testing::CountingNew counting;
  for (int frame = 0; frame < 240; ++frame) {
    hearing.kick = frame % 30 == 0;
    hearing.section = frame == 120 ? 3 : 0;
    bands[frame % 192] = float(frame % 7) / 7;
    effect->hear(hearing);
  }
  EXPECT_EQ(counting.count(), 0u);
}

std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

// The log's shape, and what it shows: a paused frame writes no row, a frame without a usable dt is logged as 0,
// and a strike carries a wire's beads.
TEST_F(BeadMazeGpuTest, TheFrameLogWritesARowForEveryFrameHeard) {
  testing::TempFolder folder;
  const std::string path = folder.file("b.tsv");
  {
    testing::ScopedEnvironment environment;
    environment.set("LUM_BEADMAZE_LOG", path);
    const std::unique_ptr<BeadMazeEffect> effect = open();
    std::vector<float> bands(192, 0.0f);
    Hearing paused;
    paused.paused = true;
    effect->hear(paused);
    Hearing noTime;
    noTime.bands = bands.data();
    noTime.bandCount = bands.size();
    noTime.dt = std::nan("");
    effect->hear(noTime);
    effect->hear(paused);
    listen(*effect, 3, true);
  }
  std::istringstream log(testing::readFile(path));
  std::string line;
  std::getline(log, line);
  EXPECT_EQ(line, "# beadmaze frame log\tseed\t" + std::to_string(beadMazeSeed(BeadMazeEffect::kSeedTag, 0)) +
                      "\tbands\t192");
  std::getline(log, line);
  EXPECT_EQ(line, "frame\tdt\tkick\tsection\tbands...\talong0..15\ttravelling0..4\tround");
  std::vector<std::vector<std::string>> rows;
  while (std::getline(log, line)) rows.push_back(fieldsOf(line));
  ASSERT_EQ(rows.size(), 1u + 180u) << "no row for the paused frames";
  bool travelled = false;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    ASSERT_EQ(rows[r].size(), 4u + 192u + 16u + 5u + 1u) << "row " << r;
    EXPECT_EQ(rows[r][0], std::to_string(r));
    for (std::size_t wire = 0; wire < 5; ++wire) travelled |= rows[r][4 + 192 + 16 + wire] == "1";
  }
  EXPECT_EQ(rows[0][1], "0") << "a dt that is not a number counts as none";
  EXPECT_EQ(rows[1][1], "0.016666666666666666");
  EXPECT_EQ(rows[30][2], "1") << "the kick of frame 30";
  EXPECT_EQ(rows[30][3], "1") << "the section of frame 30, logged as heard";
  EXPECT_EQ(rows[31][3], "0");
  EXPECT_TRUE(travelled) << "no wire's beads were carried";
}

}  // namespace
}  // namespace lum
