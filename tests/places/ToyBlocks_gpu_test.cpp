// The building blocks drawn on the software graphics into a small screen picture, read back and compared: the
// blocks' paint shows where each block stands, and music changes the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol7/ToyBlocksEffect.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"
#include "testing/TempFolder.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 256;
constexpr std::uint32_t kHeight = 144;

using Picture = std::vector<float>;

using Pixel = testing::LinearPixel;

// The pixel where a point of the room shows, found with the place's own camera.
Pixel pixelAt(const Picture& picture, Vec3f point) {
  const ScreenSpot spot = toyBlocksProject(point);
  const float aspect = float(kWidth) / float(kHeight);
  return testing::pixelAtClip(picture, kWidth, kHeight, spot.sx / aspect, spot.sy);
}

// A point on a block's front face, on its painted panel between the picture and the wooden frame.
Vec3f panelPoint(int block) {
  const BodyPose& pose = toyBlocksHomePoses()[block];
  const Vec3f local{0.22f, -0.2f, 0.3f};
  return {pose.position.x + pose.axes[0].x * local.x + pose.axes[1].x * local.y + pose.axes[2].x * local.z,
          pose.position.y + pose.axes[0].y * local.x + pose.axes[1].y * local.y + pose.axes[2].y * local.z,
          pose.position.z + pose.axes[0].z * local.x + pose.axes[1].z * local.y + pose.axes[2].z * local.z};
}

class ToyBlocksGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  ToyBlocksGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  void SetUp() override {
    options_.validation = true;
    PlaceScreenTest::SetUp();
  }

  std::unique_ptr<ToyBlocksEffect> opened() { return openPlace<ToyBlocksEffect>(); }

  // `seconds` of 120 beats a minute heard at sixty frames a second, loud or silent.
  static void listen(ToyBlocksEffect& effect, double seconds, bool music) {
    std::vector<float> wave(256);
    std::vector<float> bands(192, music ? 0.4f : 0.0f);
    for (int frame = 1; frame <= static_cast<int>(seconds * 60); ++frame) {
      for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = music ? 0.3f * std::sin(0.2f * float(i + frame)) : 0.0f;
      Hearing hearing;
      hearing.wave = wave;
      hearing.bands = bands.data();
      hearing.bandCount = bands.size();
      hearing.dt = 1.0 / 60;
      hearing.beats = frame / 30.0;
      hearing.width = kWidth;
      hearing.height = kHeight;
      hearing.aspect = float(kWidth) / float(kHeight);
      effect.hear(hearing);
    }
  }

  Picture draw(ToyBlocksEffect& effect) {
    return drawAndRead(effect, [] { return nullptr; });
  }

  lum::testing::TempFolder folder_;
};

TEST_F(ToyBlocksGpuTest, EachBlockShowsItsPaintWhereItStands) {
  const std::unique_ptr<ToyBlocksEffect> effect = opened();
  listen(*effect, 0.1, false);
  const Picture picture = draw(*effect);
  EXPECT_TRUE(testing::writeLinearPng(folder_.file("toyblocks-home.png"), kWidth, kHeight, picture));
  std::printf("grab: %s\n", folder_.file("toyblocks-home.png").c_str());
  EXPECT_GT(testing::greenSpread(picture), 0.2) << "not a near-uniform picture";

  const Pixel yellow = pixelAt(picture, panelPoint(10));  // style 2
  EXPECT_GT(yellow.r, 3 * yellow.b);
  EXPECT_GT(yellow.g, 2 * yellow.b);
  const Pixel pink = pixelAt(picture, panelPoint(7));  // style 7
  EXPECT_GT(pink.r, 1.8f * pink.g);
  EXPECT_GT(pink.b, pink.g);
  const BodyPose& arch = toyBlocksHomePoses()[kToyBlocksArch];
  const Pixel teal = pixelAt(picture, {arch.position.x - 0.6f, arch.position.y - 0.2f, arch.position.z + 0.3f});
  EXPECT_GT(teal.g, 3 * teal.r);
  EXPECT_GT(teal.b, 3 * teal.r);
  const Pixel tunnel = pixelAt(picture, {arch.position.x, arch.position.y - 0.25f, arch.position.z + 0.3f});
  EXPECT_LT(tunnel.g, 1.5f * tunnel.r) << "the mat shows through the arch's tunnel, not the arch's teal";
}

TEST_F(ToyBlocksGpuTest, MusicChangesThePicture) {
  const std::unique_ptr<ToyBlocksEffect> loud = opened();
  const std::unique_ptr<ToyBlocksEffect> quiet = opened();
  listen(*loud, 1.5, true);
  listen(*quiet, 1.5, false);
  const Picture withMusic = draw(*loud);
  const Picture inSilence = draw(*quiet);
  EXPECT_GT(loud->uniforms().presence, 0.5f);
  EXPECT_LT(quiet->uniforms().presence, 0.01f);
  EXPECT_GT(testing::meanDifference(withMusic, inSilence), 0.01) << "the room is lit up and the pictures swell with the beat";
}

}  // namespace
}  // namespace lum
