// The formation drawn on the software graphics at 160×90 and read back: with music the echelon comes onto its
// station, its smoke showing over the country that silence leaves empty; a picture this small draws its smoke
// itself, with no smoke picture.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol5/FormationEffect.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"

namespace lum {
namespace {

constexpr PixelSize kSize{160, 90};

using Picture = std::vector<float>;

class FormationGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  FormationGpuTest() : PlaceScreenTest(kSize) {}

  void SetUp() override {
    options_.validation = true;
    PlaceScreenTest::SetUp();
  }

  void TearDown() override {
    places_.clear();
    PlaceScreenTest::TearDown();
  }

  FormationEffect& open() {
    places_.push_back(std::make_unique<FormationEffect>());
    EXPECT_TRUE(places_.back()->create(context_));
    return *places_.back();
  }

  // Seconds of frames with every band at `level`.
  void hear(FormationEffect& place, float level, double seconds) {
    std::vector<float> bands(192, level);
    std::vector<float> wave(1024, level);
    for (double t = 0; t < seconds; t += 0.05) {
      Hearing hearing;
      hearing.wave = wave;
      hearing.bands = bands.data();
      hearing.bandCount = bands.size();
      hearing.dt = 0.05;
      hearing.beats = t * 2;
      hearing.aspect = float(kSize.width) / float(kSize.height);
      place.hear(hearing);
    }
  }

  Picture draw(FormationEffect& place) {
    EXPECT_TRUE(testing::drawPlaceFrame(*device_, place, *screen_, kSize, [] { return nullptr; }));
    return readHalves(*screen_);
  }

  std::vector<std::unique_ptr<FormationEffect>> places_;
};

TEST_F(FormationGpuTest, WithMusicTheEchelonAndItsSmokeShowOverTheCountry) {
  FormationEffect& music = open();
  FormationEffect& silent = open();
  hear(music, 0.4f, 12);
  hear(silent, 0, 12);
  const Picture played = draw(music);
  const Picture quiet = draw(silent);
  EXPECT_FALSE(music.smokeReady()) << "a picture this small draws its smoke itself";
  EXPECT_FALSE(music.smokePicture());
  EXPECT_GT(testing::lumaSpread(played), 0.3) << "jets and coloured smoke";
  EXPECT_GT(testing::meanDifference(played, quiet), 0.002) << "the jets and their trails cover a small part of the picture";
}

}  // namespace
}  // namespace lum
