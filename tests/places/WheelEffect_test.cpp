// The Potter's Wheel without a device: a finished song's pot is lifted onto the shelves, only its slot is traced
// again and the studio no longer counts as the scene kept pictures show; command 17 answers the pot as OBJ text
// and its message shows for twenty seconds; the march factor bounds the profile's slope.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "hearing/Hearing.h"
#include "places/vol4/PotText.h"
#include "places/vol4/WheelEffect.h"

namespace lum {
namespace {

class WheelEffectTest : public ::testing::Test {
 protected:
  // `seconds` of frames of 0.1 s at two beats a second, with every band and the sound at `level`.
  void hearFor(double seconds, float level) {
    bands_.assign(192, level);
    wave_.assign(64, level);
    for (double gone = 0; gone < seconds - 1e-9; gone += 0.1) {
      Hearing hearing;
      hearing.bands = bands_.data();
      hearing.bandCount = bands_.size();
      hearing.wave = wave_;
      hearing.dt = 0.1;
      hearing.seconds = seconds_ += 0.1;
      hearing.beats = beats_ += 0.2;
      hearing.rate = 2;
      hearing.aspect = 16.0f / 9.0f;
      hearing.width = 320;
      hearing.height = 180;
      place_.hear(hearing);
    }
  }

  WheelEffect place_;
  std::vector<float> bands_, wave_;
  double seconds_ = 0, beats_ = 0;
};

TEST_F(WheelEffectTest, ASongsPotIsLiftedOntoSlotThreeWhichAloneIsTracedAgain) {
  hearFor(12, 0.5f);
  hearFor(2, 0.0f);
  EXPECT_FALSE(place_.studioChanged());
  EXPECT_FALSE(place_.bake().regionOn);
  hearFor(1, 0.5f);  // the next song: the pot starts rising out of the picture over four beats
  ASSERT_TRUE(place_.shelf().lifting());
  EXPECT_TRUE(place_.studioChanged()) << "kept and shipped pictures no longer show this studio";
  const std::array<float, 64> lifting = place_.showBlock(false);
  const float p = place_.shelf().liftProgress;
  EXPECT_NEAR(p, 0.5f, 0.06f);
  EXPECT_FLOAT_EQ(lifting[28], 1.1f * p * p);
  EXPECT_EQ(lifting[30], 1.0f);
  EXPECT_EQ(lifting[20], place_.shelf().pendingPot[0]);
  hearFor(1.1, 0.5f);
  EXPECT_EQ(place_.shelf().potsShelved, 1);
  EXPECT_EQ(place_.shelf().block[3][0], 2.0f);
  ASSERT_TRUE(place_.bake().regionOn);
  const ShelfRectangle slot = slotRectangle(3, 16.0f / 9.0f);
  for (int side = 0; side < 4; ++side) EXPECT_EQ(place_.bake().region[side], slot[side]) << side;
  EXPECT_EQ(place_.bake().regionRays, 0u) << "a placed slot replaces what the picture showed";
  const std::array<float, 64> resting = place_.showBlock(true);
  EXPECT_EQ(resting[30], 0.0f);
  EXPECT_EQ(resting[20], 0.11f) << "the resting record";
  EXPECT_EQ(resting[31], 1.0f);
}

TEST_F(WheelEffectTest, CommandSeventeenCopiesThePotAndItsMessageShowsForTwentySeconds) {
  hearFor(3, 0.5f);
  EXPECT_EQ(place_.hint(), "Press 3 to copy your current pot to a 3D printable format");
  EXPECT_FALSE(place_.command(16, 1).handled);
  const CommandResult copied = place_.command(WheelEffect::kCopyPot, 1);
  ASSERT_TRUE(copied.handled);
  EXPECT_EQ(copied.value, 16256);
  EXPECT_EQ(copied.message, "WHEEL: the pot copied for printing: 8130 points, 16256 triangles, " +
                                std::to_string(copied.detail.size()) + " bytes");
  EXPECT_EQ(copied.detail.rfind("# A pot thrown by music on the Potter's Wheel.\n", 0), 0u);
  EXPECT_EQ(place_.potsCopied(), 1u);
  EXPECT_EQ(place_.hint(), potCopiedMessage(potText(place_.clay().record(true))));
  hearFor(19.5, 0.0f);
  EXPECT_EQ(place_.hint().rfind("Copied ", 0), 0u);
  hearFor(1, 0.0f);
  EXPECT_EQ(place_.hint(), "Press 3 to copy your current pot to a 3D printable format");
}

TEST(PotMarchFactorTest, BoundsTheSteepestSlopeOfTheProfile) {
  PotRecord lump{};
  lump[0] = 0.11f, lump[3] = 0.013f;
  PotRecord ringed = lump;
  ringed[8] = 0.011f;
  ringed[9] = -0.5f;  // a negative depth counts nothing
  PotRecord bellied = lump;
  bellied[1] = 0.24f;
  const struct {
    PotRecord pot;
    float collapse;
    bool rings;
    float slope;
  } cases[] = {
      {lump, 0, true, 0.01f / 0.11f},
      {ringed, 0, true, 0.01f / 0.11f + 0.8578f},
      {ringed, 0, false, 0.01f / 0.11f},
      {bellied, 0, false, 0.8678f / 0.11f},
      {lump, 1, true, 0.01f / 0.11f + 0.22f + 0.016f / 0.11f},
      {lump, 1, false, 0.01f / 0.11f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(potMarchFactor(c.pot, c.collapse, c.rings), 1.0f / std::sqrt(1.0f + c.slope * c.slope), 1e-5f)
        << c.slope;
  }
}

}  // namespace
}  // namespace lum
