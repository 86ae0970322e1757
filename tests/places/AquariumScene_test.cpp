// The aquarium's frame on the processor: which meshes are placed and how, the obstacles the fish avoid, the
// camera and jitter handed to the trace, and the seeded waves.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "places/vol1/aquarium/AquariumScene.h"
#include "testing/CountingNew.h"

namespace lum {
namespace {

// Numbers every mesh slot with its own index from 0 up, so no slot holds -1, the value the refusal
// test uses to mark a mesh as not offered.
AquariumMeshIds allMeshes() {
  AquariumMeshIds meshes;
  std::iota(meshes.ids.begin(), meshes.ids.end(), 0);
  return meshes;
}

// One frame at 60 frames a second: the index sets both the frame number and the clock, so index 60
// is one second in.
AquariumFrame frameOf(unsigned width, unsigned height, std::uint64_t index = 0) {
  AquariumFrame frame;
  frame.tracedWidth = width;
  frame.tracedHeight = height;
  frame.dt = 1.0f / 60;
  frame.seconds = static_cast<double>(index) / 60;
  frame.frameIndex = index;
  return frame;
}

TEST(AquariumScene, WidePicturesShowTheRocksAndNarrowOnesDoNot) {
  struct Case {
    unsigned width, height;
    std::size_t instances, obstacles;
  };
  // Pictures 640x200 (3.2 wide) and 1000x559 (about 1.789) get six more instances and six more
  // obstacles than 320x180 and 1280x720 (about 1.778), so the switch lies between those two
  // shapes.
  const Case cases[] = {{640, 200, 29, 8}, {320, 180, 23, 2}, {1280, 720, 23, 2}, {1000, 559, 29, 8}};
  for (const Case& c : cases) {
    AquariumScene scene(1);
    std::vector<vulkan::TracedInstance> instances;
    std::array<float, 96> block{};
    scene.update(frameOf(c.width, c.height), allMeshes(), instances, block);
    EXPECT_EQ(instances.size(), c.instances) << c.width << "x" << c.height;
    EXPECT_EQ(scene.obstacles().size(), c.obstacles) << c.width << "x" << c.height;
    // Fish are last: bodies on mask 1, fins on mask 4, each with its fish's number.
    const vulkan::TracedInstance& fins = instances.back();
    EXPECT_EQ(fins.user0, static_cast<std::uint32_t>(TankPart::FishFins));
    EXPECT_EQ(fins.user1, 6u);
    EXPECT_EQ(fins.instanceMask, 4u);
    // The last instance is fish 6's fins, placed with the transform the school holds for that fish
    // now.
    EXPECT_EQ(fins.worldTransform, scene.school().transformNow(6));
  }
}

TEST(AquariumScene, RefusedMeshesAreNeverPlaced) {
  AquariumMeshIds meshes = allMeshes();
  meshes.ids[AquariumMeshIds::Moray] = -1;
  // Fish slots run in pairs, body then fins, so fish 3's body sits 6 past the first fish slot.
  meshes.ids[AquariumMeshIds::kFirstFish + 2 * 3] = -1;  // fish 3's body: its fins go too
  AquariumScene scene(1);
  std::vector<vulkan::TracedInstance> instances;
  std::array<float, 96> block{};
  scene.update(frameOf(320, 180), meshes, instances, block);
  // Three fewer: the moray, plus fish 3's body and its fins.
  EXPECT_EQ(instances.size(), 23u - 3u);
  for (const vulkan::TracedInstance& instance : instances) {
    EXPECT_NE(instance.user0, static_cast<std::uint32_t>(TankPart::Moray));
    EXPECT_FALSE(instance.user0 >= 4 && instance.user0 <= 5 && instance.user1 == 3);
  }
  // The fish block keeps 24 floats a slot; float 21 of slot 3 is filled even though fish 3 is not
  // placed.
  EXPECT_NE(scene.fishBlock()[24 * 3 + 21], 0) << "its look is still copied";
  EXPECT_EQ(scene.fishBlock()[24 * 7 + 21], 0) << "slot 7 has no fish";
}

TEST(AquariumScene, TheTraceGetsTheCameraJitterAndPictureLight) {
  AquariumScene scene(1);
  std::vector<vulkan::TracedInstance> instances;
  std::array<float, 96> block{};
  scene.update(frameOf(640, 360), allMeshes(), instances, block);
  // With 640x360 the shape is about 1.778, so the expected value is 1/(1.778 × 0.53338814), about
  // 1.055.
  EXPECT_NEAR(block[0], 1.0f / (640.0f / 360.0f * 0.53338814f), 1e-6f);
  // Floats 0 to 15 hold this frame's camera and 16 to 31 the previous one's, which starts equal to
  // it.
  EXPECT_TRUE(std::equal(block.begin(), block.begin() + 16, block.begin() + 16)) << "first frame: previous = now";
  EXPECT_FLOAT_EQ(block[39], 640.0f / 360.0f);
  EXPECT_NEAR(block[76], 0.0f, 1e-7f);
  EXPECT_NEAR(block[77], -1.0f / 6, 1e-5f);
  EXPECT_FLOAT_EQ(block[90], 0.242f) << "no picture";
  EXPECT_FLOAT_EQ(block[83], 1.0f / 360);
  scene.setPicture(true, 2.0f, 0.5f);
  // Frame 1 changes the width, so float 16 must still show the 640x360 camera from frame 0.
  scene.update(frameOf(320, 360, 1), allMeshes(), instances, block);
  EXPECT_FLOAT_EQ(block[88], 1.0f);
  EXPECT_FLOAT_EQ(block[89], 1.0f) << "fade held to 1";
  EXPECT_FLOAT_EQ(block[90], 0.275f);
  EXPECT_NEAR(block[16], 1.0f / (640.0f / 360.0f * 0.53338814f), 1e-6f) << "the last frame's camera";
  scene.setPicture(true, 0.5f, std::nanf(""));
  // A NaN third argument and a 0x0 picture: float 90 falls to 0, and the size is held at one
  // pixel.
  scene.update(frameOf(0, 0, 2), allMeshes(), instances, block);
  EXPECT_FLOAT_EQ(block[90], 0.0f);
  EXPECT_FLOAT_EQ(block[80], 1.0f) << "an empty size counts as one pixel";
}

TEST(AquariumScene, JitterRepeatsInCyclesThatGrowWithTheStretch) {
  struct Case {
    float stretch;
    std::uint64_t cycle;
  };
  // The cycle is 8 × stretch²: 1 gives 8, 1.5 gives 18, 2 gives 32; a stretch of 0.5 still gives
  // 8, as a stretch of 1 does.
  for (const Case& c : {Case{1, 8}, Case{1.5f, 18}, Case{2, 32}, Case{0.5f, 8}}) {
    AquariumScene scene(1);
    std::vector<vulkan::TracedInstance> instances;
    std::array<float, 96> block{};
    std::vector<std::array<float, 2>> seen;
    for (std::uint64_t f = 0; f <= c.cycle; ++f) {
      AquariumFrame frame = frameOf(320, 180, f);
      frame.stretch = c.stretch;
      scene.update(frame, allMeshes(), instances, block);
      seen.push_back(scene.jitter());
    }
    // The frame one cycle on repeats the first jitter, and no frame in between does.
    EXPECT_EQ(seen.back(), seen.front()) << c.stretch;
    for (std::uint64_t f = 1; f < c.cycle; ++f) EXPECT_NE(seen[f], seen.front()) << c.stretch << " frame " << f;
  }
}

TEST(AquariumScene, TheSeedFixesTheWavesChestAndLid) {
  const AquariumScene a(1), b(1), c(2);
  EXPECT_EQ(a.wavesBlock(), b.wavesBlock());
  EXPECT_EQ(a.chest().chest, b.chest().chest);
  EXPECT_EQ(a.chest().peekCountdown, b.chest().peekCountdown);
  EXPECT_NE(a.wavesBlock(), c.wavesBlock());
  EXPECT_NE(a.chest().peekCountdown, c.chest().peekCountdown);
  // Waves from 0.05 to 0.38 units long, all equally steep.
  const auto& waves = a.wavesBlock();
  // Each wave takes 8 floats after 4 leading ones, and float 2 of a wave is 2π over its length:
  // the first is 0.0522 long, wave 23 is 0.3831.
  EXPECT_NEAR(6.2831855f / waves[4 + 2], 0.0522f, 1e-4f);
  EXPECT_NEAR(6.2831855f / waves[4 + 8 * 23 + 2], 0.3831f, 1e-4f);
  // Float 2 times float 4 is 0.045 for every wave.
  for (int i = 0; i < kAquariumWaves; ++i) EXPECT_NEAR(waves[4 + 8 * i + 2] * waves[4 + 8 * i + 4], 0.045f, 1e-6f);
}

TEST(AquariumScene, PhasesStayWithinATurnOverLongRuns) {
  AquariumScene scene(1);
  std::vector<vulkan::TracedInstance> instances;
  std::array<float, 96> block{};
  // Even a million seconds in, each wave's phase (float 5) stays within one turn either way.
  for (double seconds : {0.0, 1.0, 3600.0, 1e6}) {
    AquariumFrame frame = frameOf(320, 180);
    frame.seconds = seconds;
    scene.update(frame, allMeshes(), instances, block);
    for (int i = 0; i < kAquariumWaves; ++i) {
      const float phase = scene.wavesBlock()[static_cast<std::size_t>(4 + 8 * i + 5)];
      ASSERT_LE(std::fabs(phase), 6.2831855f) << seconds;
    }
  }
  EXPECT_EQ(scene.wavesBlock()[1], 1.0f);
}

TEST(AquariumScene, ASteadyFrameAllocatesNothing) {
  AquariumScene scene(1);
  std::vector<vulkan::TracedInstance> instances;
  // Reserved room and three warm-up frames let every buffer grow before counting starts.
  instances.reserve(64);
  std::array<float, 96> block{};
  AquariumFrame frame = frameOf(640, 200);
  frame.music.samplePeak = 0.5f;
  frame.music.kick = frame.music.onset = true;
  frame.music.kickStrength = frame.music.onsetStrength = 3;
  for (int f = 0; f < 3; ++f) scene.update(frame, allMeshes(), instances, block);
  testing::CountingNew counting;
  // Each counted frame moves the index, clock and beats, so time-driven paths still run.
  for (int f = 3; f < 120; ++f) {
    frame.frameIndex = static_cast<std::uint64_t>(f);
    frame.seconds = f / 60.0;
    frame.music.beats = f / 30.0;
    scene.update(frame, allMeshes(), instances, block);
  }
  EXPECT_EQ(counting.count(), 0u);
}

}  // namespace
}  // namespace lum
