// A painting that lets a settled group's film go: each group, once settled, keeps only its finished picture, the
// frame still shows every group, and the pictures hold only that memory; flat out nothing settles.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "effect/Effect.h"
#include "hearing/Hearing.h"
#include "painting/PaintingEffect.h"
#include "painting/SettledFilms.h"
#include "render/DeviceFixture.h"
#include "testing/FolderBundle.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"
#include "win/AppBundle.h"
#include "win/DecodedImage.h"

namespace lum::testing {
namespace {

// The frame size every encode uses; the held-bytes check multiplies it out, so 64 by 40 at 8 bytes
// a pixel is 20480 bytes for each group.
constexpr std::uint32_t kWidth = 64, kHeight = 40;

class SettledFilmsTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    environment_.set("LUM_PAINTING_TRACED_WIDTH", "64");
    environment_.set("LUM_PAINTING_NOT_KEPT", "1");
    environment_.set("LUM_PAINTING_DONE", "1");  // settled after three quarters of a second of building
  }

  // Frames of a quarter second each; answers what they logged.
  std::string frames(PaintingEffect& painting, int count) {
    // All 192 bands hold 0.3 on every frame, so each frame hears the same steady level.
    std::vector<float> bands(192, 0.3f);
    ::testing::internal::CaptureStdout();
    // Each frame builds a fresh Hearing with dt 0.25, so count frames advance the painting count
    // quarter seconds, and hearing always comes before that frame's encode.
    for (int frame = 0; frame < count; ++frame) {
      Hearing hearing;
      hearing.bands = bands.data();
      hearing.bandCount = bands.size();
      hearing.dt = 0.25;
      hearing.width = kWidth, hearing.height = kHeight;
      painting.hear(hearing);
      EXPECT_TRUE(device().runNow(
          [&](FramePasses& passes) { painting.encode(FrameEncoder{nullptr, {kWidth, kHeight}, &passes}); }));
    }
    // Hands back everything printed during the frames, so callers can search the log for settle
    // lines.
    return ::testing::internal::GetCapturedStdout();
  }

  std::uint64_t heldBytes(const PaintingEffect& painting) {
    std::uint64_t bytes = 0;
    // Sums the bytes of every group's bake, so any film still held beyond the finished picture
    // would raise the total.
    for (int g = 0; g < painting.groupCount(); ++g) bytes += painting.bake(g).bytes();
    return bytes;
  }

  ScopedEnvironment environment_;
  TempFolder caches_;
};

TEST_F(SettledFilmsTest, SettledGroupsKeepTheirFinishedPicturesAlone) {
  struct Case {
    const char* what;
    bool flatOut;
  };
  // The flat-out variable, once set for the second case, stays set by the fixture's environment,
  // so the settling case has to run first.
  for (const Case c : {Case{"settling", false}, Case{"flat out", true}}) {
    if (c.flatOut) environment_.set("LUM_PAINTING_FLAT_OUT", "1");
    PaintingDescription description;
    paintingDescription(description, "nightoffice");
    ASSERT_TRUE(description.dropsSettledFilms);
    PaintingEffect painting(description);
    ResourcesBundle bundle(caches_.path());
    EffectContext context;
    context.device = &device();
    context.bundle = &bundle;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(painting.create(context)) << ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStdout();
    const int groups = painting.groupCount();
    // One frame per group, so with 5 groups the painting hears 1.25 seconds of building.
    const std::string traced = frames(painting, groups);
    // Each group was traced once, for more than its settling time; the next frames settle them.
    const std::string settling = frames(painting, 2);
    int settled = 0;
    // Counts the groups whose bake holds a non-null settled picture.
    for (int g = 0; g < groups; ++g) settled += painting.bake(g).settled ? 1 : 0;
    ASSERT_TRUE(painting.pictureAsDrawn()) << c.what;
    if (c.flatOut) {
      EXPECT_EQ(settled, 0) << "flat out, no group settles";
      EXPECT_EQ(settling.find("settled"), std::string::npos) << settling;
      // Skips the settled-only checks below, which the flat-out case cannot meet.
      continue;
    }
    EXPECT_EQ(settled, groups) << traced << settling;
    // Only the last group's line is checked: with 4 groups it reads "group 4 of 4 settled".
    const std::string line = "PaintingEffect 1.0: nightoffice: group " + std::to_string(groups) + " of " +
                             std::to_string(groups) + " settled: its finished picture alone, ";
    EXPECT_NE((traced + settling).find(line), std::string::npos) << traced << settling;
    EXPECT_EQ(heldBytes(painting), std::uint64_t{kWidth} * kHeight * 8 * static_cast<std::uint64_t>(groups))
        << "only the finished pictures, of four half floats a pixel, are held";
    for (int g = 0; g < groups; ++g) {
      // Compares pointers, so each group must show exactly its own settled picture.
      EXPECT_EQ(groupPicture(painting.bake(g)), painting.bake(g).settled.get()) << "group " << g << " shows it";
    }
    EXPECT_EQ(frames(painting, 1).find("settled"), std::string::npos) << "a settled group is not settled again";
    const std::vector<float> drawn = readHalves(*painting.pictureAsDrawn());
    float brightest = 0;
    // Pixels are four halves apart; the maximum is taken over each pixel's second channel.
    for (std::size_t i = 0; i < drawn.size(); i += 4) brightest = std::max(brightest, drawn[i + 1]);
    EXPECT_GT(brightest, 0.1f) << "the frame composed from the finished pictures is lit";
  }
  // Checked once, after both cases have run.
  EXPECT_TRUE(refusals().empty()) << said();
}

}  // namespace
}  // namespace lum::testing
