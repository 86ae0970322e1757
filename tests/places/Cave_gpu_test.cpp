// The cave drawn on the software graphics at 320×180: the flat colour before its wall, a firelit wall once it is
// baked (warm, not uniform), clubs that swing in its corners with music and rest in silence, and the wall drawn
// from stored pictures whose halves are kept and taken up again by the next opening.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "os/Log.h"
#include "places/PlaceScreenTest.h"
#include "places/vol3/cave/CaveEffect.h"
#include "testing/AstcFixture.h"
#include "testing/FolderBundle.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"
#include "win/Inflate.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;

class CaveGpuTest : public testing::PlaceScreenTest<testing::ComputeDeviceTest> {
 protected:
  CaveGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  void SetUp() override {
    PlaceScreenTest::SetUp();
    // The whole wall in one piece, so that a few frames finish it; without a bundle there is no stored wall.
    environment_.set("LUM_CAVE_BAKE_PIXELS", "1000000");
    context_.launch = 5;
  }

  // One frame at `clock`: with music the beats run at four a second over loud bands (the clubs' first swing
  // starts on the first beat), in silence nothing moves.
  testing::LinearPicture frame(CaveEffect& cave, double clock, bool music) {
    bands_.assign(192, music ? 0.3f + 0.2f * static_cast<float>(std::sin(clock * 9.0)) : 0.0f);
    Hearing hearing = screenHearing();
    hearing.dt = 1.0 / 30;
    hearing.bands = bands_.data();
    hearing.bandCount = bands_.size();
    hearing.beats = music ? clock * 4.0 : 0.0;
    hearing.rate = music ? 4.0 : 0.0;
    hearing.onset = music;
    cave.hear(hearing);
    return drawAndRead(cave);
  }

  // The frame drawn with every target the cave's screen pass samples handed to that pass.
  testing::LinearPicture drawAndRead(CaveEffect& cave) {
    testing::PlaceFrameOptions options;
    options.reads = [&cave](std::vector<const RenderTarget*>& reads) { cave.addScreenReads(reads); };
    EXPECT_TRUE(testing::drawPlaceFrame(device(), cave, *screen_, size_, options));
    return readHalves(*screen_);
  }

  testing::ScopedEnvironment environment_;
  std::vector<float> bands_;
};

double meanChannel(const testing::LinearPicture& picture, int channel) {
  double sum = 0;
  for (std::size_t i = static_cast<std::size_t>(channel); i < picture.size(); i += 4) sum += picture[i];
  return sum / static_cast<double>(picture.size() / 4);
}

TEST_F(CaveGpuTest, ShowsItsFlatColourBeforeTheWallThenAFirelitWallThatMusicMarks) {
  std::unique_ptr<CaveEffect> music = openPlace<CaveEffect>();
  std::unique_ptr<CaveEffect> silence = openPlace<CaveEffect>();
  ASSERT_TRUE(music && silence);

  const testing::LinearPicture blank = drawAndRead(*music);
  EXPECT_LT(testing::lumaSpread(blank), 1e-3);
  EXPECT_NEAR(meanChannel(blank, 2), 0.0222, 2e-3);

  testing::LinearPicture withMusic, inSilence;
  for (int n = 0; n < 12; ++n) {
    withMusic = frame(*music, n / 30.0, true);
    inSilence = frame(*silence, n / 30.0, false);
  }
  EXPECT_TRUE(music->wallDone());
  EXPECT_EQ(music->bakePlan().pieces(), 1u);
  EXPECT_GT(testing::lumaSpread(inSilence), 0.1) << "rock, not a flat colour";
  EXPECT_GT(meanChannel(inSilence, 0), 1.5 * meanChannel(inSilence, 2)) << "lit by a warm fire";
  // The clubs stand in the two bottom corners, one a side, and swing on the music's beats while in silence they
  // rest (each corner differs by about 0.0036; a club drawn on the wrong side leaves its corner at 0); the rock
  // above them is the same wall either way.
  const testing::ClipBox clubs[] = {{-1.0f, -0.8f, -0.7f, -0.2f}, {0.7f, -0.8f, 1.0f, -0.2f}};
  for (const testing::ClipBox& club : clubs) {
    EXPECT_GT(testing::meanDifferenceAtClip(withMusic, inSilence, kWidth, kHeight, club), 1e-3)
        << "the club at x " << club.left << " swung";
  }
  EXPECT_LT(testing::meanDifferenceAtClip(withMusic, inSilence, kWidth, kHeight, {-1.0f, 0.4f, 1.0f, 1.0f}), 1e-4)
      << "the rock high on the wall";
}

// A stored wall of 64×36 texels (32×18 after halving) with a distance map of the same size.
void writeStoredWall(const std::string& folder) {
  const std::vector<float> picture = testing::hdrGradient(64, 36);
  for (const char* name : {"cave-albedo.astc", "cave-fire.astc"}) {
    const std::vector<std::uint8_t> file = testing::astcFile(64, 36, picture);
    testing::writeFile(folder + "/" + name, std::string(file.begin(), file.end()));
  }
  // A zlib stream of one stored block holding 64 × 36 half floats of 0.5.
  std::string plain;
  for (int i = 0; i < 64 * 36; ++i) plain += std::string("\x00\x38", 2);
  std::string stream = "\x78\x01\x01";
  const std::uint32_t length = static_cast<std::uint32_t>(plain.size());
  for (const std::uint32_t word : {length, ~length}) stream += {char(word & 0xFF), char((word >> 8) & 0xFF)};
  stream += plain;
  const std::uint32_t sum = adler32(std::as_bytes(std::span(plain.data(), plain.size())));
  for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(char((sum >> shift) & 0xFF));
  std::string file = "CAVD";
  for (const std::uint32_t word : {64u, 36u, static_cast<std::uint32_t>(stream.size())}) {
    for (int i = 0; i < 4; ++i) file.push_back(char((word >> (8 * i)) & 0xFF));
  }
  testing::writeFile(folder + "/cave-distance.bin", file + stream);
}

TEST_F(CaveGpuTest, DrawsItsWallFromStoredPicturesAndKeepsTheirHalves) {
  testing::TempFolder stored, caches;
  writeStoredWall(stored.path());
  environment_.set("LUM_CAVE_STORED_DIR", stored.path());
  testing::FolderBundle bundle(stored.path(), caches.path());
  context_.bundle = &bundle;
  const bool wasVerbose = verbose();
  setVerbose(true);
  for (const char* state : {"converted now and kept", "as kept"}) {
    std::unique_ptr<CaveEffect> cave = openPlace<CaveEffect>();
    ASSERT_TRUE(cave);
    ::testing::internal::CaptureStdout();
    const testing::LinearPicture picture = frame(*cave, 0, false);
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find(std::string("cave-albedo.astc at 32x18 in half floats, ") + state), std::string::npos)
        << said;
    EXPECT_NE(said.find("the wall, 320x180, from its stored picture (32x18, 2 taps a side): nothing baked."),
              std::string::npos)
        << said;
    EXPECT_TRUE(cave->wallDone());
    EXPECT_EQ(cave->bakePlan().pieces(), 0u);
    EXPECT_GT(testing::lumaSpread(picture), 0.05);
  }
  setVerbose(wasVerbose);
  EXPECT_EQ(testing::readFile(caches.file("cave-albedo.astc.halves")).size(), 24u + 32 * 18 * 8);
}

TEST(CaveEffect, AnswersFalseWithoutARenderDevice) {
  CaveEffect cave;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(cave.create(EffectContext{}));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("CaveEffect 1.0: the cave needs a render device."),
            std::string::npos);
  cave.hear(Hearing{});
  EXPECT_FALSE(cave.wall(0));
}

}  // namespace
}  // namespace lum
