// Cousins at the Movies on the software graphics at 160x90, one strand a guide: without a device it refuses with
// one line; it opens with its log lines in order, draws a dark room with lit hair that is not flat, and a head
// that hears music is drawn differently from one in silence; without the multisampled attachments it says so
// once and draws the room straight into its picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "hearing/Hearing.h"
#include "os/Log.h"
#include "places/PlaceScreenTest.h"
#include "places/vol1/cousins/HairEffect.h"
#include "testing/LinearPicture.h"

namespace lum {
namespace {

class CousinsGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  CousinsGpuTest() : PlaceScreenTest({160, 90}) {}

  void SetUp() override {
    PlaceScreenTest::SetUp();
    setenv("LUM_HAIR_PERGUIDE", "1", 1);
  }
  void TearDown() override {
    for (const char* name : {"LUM_HAIR_PERGUIDE", "LUM_HAIR_MSAA", "LUM_HAIR_HEADS"}) unsetenv(name);
    PlaceScreenTest::TearDown();
  }

  // Frame `n` at 30 a second, with a loud wave and the beat running when `music`.
  testing::LinearPicture frame(HairEffect& place, int n, bool music) {
    wave_.assign(512, 0.0f);
    if (music) {
      for (std::size_t i = 0; i < wave_.size(); ++i) wave_[i] = 0.5f * std::sin(0.05f * float(i + 512 * n));
    }
    heard_.samples = wave_;
    heard_.kick = music && n % 15 == 0;
    heard_.kickStrength = heard_.kick ? 4 : 0;
    uniforms_.width = float(size_.width);
    uniforms_.height = float(size_.height);
    Hearing hearing = screenHearing();
    hearing.dt = 1.0 / 30;
    hearing.seconds = n / 30.0;
    hearing.beats = music ? n / 15.0 : 0;
    hearing.frame = std::uint64_t(n);
    place.hear(hearing);
    return drawAndRead(place, [&place] { return place.sceneTarget(); });
  }

  std::vector<float> wave_;
};

TEST_F(CousinsGpuTest, WithoutADeviceItRefusesWithOneLine) {
  HairEffect place;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(place.create(EffectContext{}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "HairEffect 1.0: COUSINS AT THE MOVIES needs a render device.\n");
}

TEST_F(CousinsGpuTest, OpensWithItsLinesInOrderAndDrawsLitHairInADarkRoom) {
  const bool wasVerbose = verbose();
  setVerbose(true);
  ::testing::internal::CaptureStdout();
  std::unique_ptr<HairEffect> place = openPlace<HairEffect>();
  ASSERT_TRUE(place);
  const testing::LinearPicture drawn = frame(*place, 0, true);
  const std::string said = ::testing::internal::GetCapturedStdout();
  setVerbose(wasVerbose);
  std::size_t at = 0;
  for (const char* line : {"HAIRGUIDES buffer ok, 3.3 MB a frame for 6 heads, vertexCount 3317760\n",
                           "HAIRRANKS 6 heads, 6 across, 4.0 apart, ranks 9.0 deep from 10.0\n",
                           "HAIRSOLVERS 6 heads, 36000 guide points each\n",
                           "HairEffect 1.0: 4x multisampled, memoryless, at 160x90\n",
                           "HAIRDRAWPATH heads 6 strands yes base 0 segments 17280\n"}) {
    const std::size_t found = said.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "in\n" << said;
    at = found;
  }
  EXPECT_EQ(place->segmentIndexCount(), 172800u) << "room for the tier's ten strands a guide";
  EXPECT_TRUE(place->guidesUploaded());
  EXPECT_EQ(place->frameWatchers().size(), 2u) << "the guides and the blur list";
  EXPECT_GT(testing::lumaSpread(drawn), 0.002) << "lit hair against the dark room";
}

TEST_F(CousinsGpuTest, AHeadThatHearsMusicNodsAndOneInSilenceOnlyDrifts) {
  setenv("LUM_HAIR_HEADS", "1", 1);
  std::unique_ptr<HairEffect> music = openPlace<HairEffect>(), silent = openPlace<HairEffect>();
  ASSERT_TRUE(music && silent);
  testing::LinearPicture heard, quiet;
  for (int n = 0; n <= 3; ++n) {
    heard = frame(*music, n, true);
    quiet = frame(*silent, n, false);
  }
  // The one head sits at the left of the front row, its hair hanging below it; music moves that and nothing of
  // the room around it. Over its box the two frames differ by about 0.0006, and by 0.0004 when the head does
  // not nod and only the hair blows, so the bound lies between.
  const double moved = testing::meanDifferenceAtClip(heard, quiet, 160, 90, {-1.0f, -1.0f, -0.7f, 0.4f});
  EXPECT_GT(moved, 5e-4) << "music makes the head nod and its hair blow";
  EXPECT_LT(testing::meanDifferenceAtClip(heard, quiet, 160, 90, {-0.6f, -1.0f, 1.0f, 1.0f}), 1e-5)
      << "the room and the screen stay as they are";
  EXPECT_GT(music->hearingSummary().presence, silent->hearingSummary().presence);
  EXPECT_EQ(silent->hearingSummary().presence, 0.0f);
}

TEST_F(CousinsGpuTest, WithoutMultisampledAttachmentsTheRoomIsDrawnStraightIntoItsPicture) {
  setenv("LUM_HAIR_HEADS", "1", 1);
  struct Case {
    const char* samples;
    const char* complaint;
  };
  for (const Case& c : {Case{"0", ""}, Case{"3", "HairEffect 1.0: this machine would not give the multisampled "
                                                 "attachments, so the scene is drawn without them.\n"}}) {
    SCOPED_TRACE(c.samples);
    setenv("LUM_HAIR_MSAA", c.samples, 1);
    std::unique_ptr<HairEffect> place = openPlace<HairEffect>();
    ASSERT_TRUE(place);
    std::string complaints;
    testing::LinearPicture drawn;
    for (int n = 0; n < 2; ++n) {
      ::testing::internal::CaptureStderr();
      drawn = frame(*place, n, true);
      complaints += ::testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(complaints, c.complaint) << "said once; the room is drawn without them from then on";
    EXPECT_GT(testing::lumaSpread(drawn), 0.002);
    const std::uint32_t expectedWidth = std::string(c.samples) == "0" ? 320u : 160u;
    EXPECT_EQ(place->sceneTarget()->description().width, expectedWidth) << "twice the picture when supersampled";
  }
}

}  // namespace
}  // namespace lum
