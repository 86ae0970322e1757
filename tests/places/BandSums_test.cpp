// The band sums: which bins each band sums (bin 0 never, edge bins in both neighbours), the verdict on the band
// that carries a hit, the top band's held peak and timer, and the snapshots without a usable spectrum.
#include "places/common/BandSums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

#include "hearing/Heard.h"

namespace lum {
namespace {

// 1,025 bins of 10 Hz: the low band is bins 4 to 11, the low middle 11 to 35, the high middle 150 to 600 and
// the top 600 to 1,024.
constexpr double kNyquist = 10240;

struct Levels {
  float low = 0, lowMid = 0, highMid = 0, top = 0;  // one bin inside each band
  float kick = 0, lowMidStrength = 0, mid = 0, hat = 0;
};

class BandSumsTest : public ::testing::Test {
 protected:
  BandKind hear(const Levels& levels, float dt = 0.02f) {
    spectrum_.assign(1025, 0.0f);
    spectrum_[7] = levels.low;
    spectrum_[20] = levels.lowMid;
    spectrum_[300] = levels.highMid;
    spectrum_[800] = levels.top;
    Heard heard;
    heard.spectrum = spectrum_;
    heard.nyquist = kNyquist;
    heard.kickStrength = levels.kick;
    heard.lowMidStrength = levels.lowMidStrength;
    heard.midStrength = levels.mid;
    heard.hatStrength = levels.hat;
    return sumBands(sums_, heard, dt);
  }

  BandSums sums_{};
  std::vector<float> spectrum_;
};

TEST_F(BandSumsTest, EachBandSumsItsBinsWithEdgeBinsInBothAndBinZeroInNone) {
  std::vector<float> ones(1025, 1.0f);
  ones[0] = 1000.0f;
  Heard heard;
  heard.spectrum = ones;
  heard.nyquist = kNyquist;
  heard.kickStrength = 0.5f;
  heard.lowMidStrength = 0.25f;
  heard.midStrength = 0.125f;
  heard.hatStrength = 2.0f;
  sumBands(sums_, heard, 0.1f);
  EXPECT_FLOAT_EQ(sums_.lowSum, 8);        // bins 4 to 11
  EXPECT_FLOAT_EQ(sums_.lowMidSum, 25);    // bins 11 to 35
  EXPECT_FLOAT_EQ(sums_.highMidSum, 451);  // bins 150 to 600
  EXPECT_FLOAT_EQ(sums_.topSum, 425);      // bins 600 to the last
  EXPECT_FLOAT_EQ(sums_.kickStrength, 0.5f);
  EXPECT_FLOAT_EQ(sums_.lowMidStrength, 0.25f);
  EXPECT_FLOAT_EQ(sums_.highMidStrength, 0.125f);
  EXPECT_FLOAT_EQ(sums_.hatStrength, 2.0f);

  std::vector<float> low(3, 1.0f);  // bins of 8 kHz: every band below the first bin's top shares bin 1
  heard.spectrum = low;
  heard.nyquist = 16000;
  sumBands(sums_, heard, 0.1f);
  EXPECT_FLOAT_EQ(sums_.lowSum, 1);
  EXPECT_FLOAT_EQ(sums_.highMidSum, 1);
  EXPECT_FLOAT_EQ(sums_.topSum, 2);
}

TEST_F(BandSumsTest, ASnapshotWithoutAUsableSpectrumSumsNothingAndKeepsThePeakAndTimer) {
  const std::vector<float> one(1, 5.0f), many(1025, 5.0f);
  struct Case {
    std::span<const float> spectrum;
    double nyquist;
  };
  const Case cases[] = {{{}, kNyquist}, {one, kNyquist}, {many, 0}};
  for (const Case& c : cases) {
    sums_ = BandSums{};
    sums_.topPeak = 3;
    sums_.topRun = 0.5f;
    sums_.topHeldSeconds = 0.5f;
    Heard heard;
    heard.spectrum = c.spectrum;
    heard.nyquist = c.nyquist;
    heard.kickStrength = heard.hatStrength = 1;
    EXPECT_EQ(sumBands(sums_, heard, 0.1f), BandKind::none);
    EXPECT_EQ(sums_.lowSum + sums_.lowMidSum + sums_.highMidSum + sums_.topSum, 0.0f);
    EXPECT_EQ(sums_.topHeldSeconds, 0.0f);
    EXPECT_EQ(sums_.topPeak, 3.0f);
    EXPECT_EQ(sums_.topRun, 0.5f);
  }
}

TEST_F(BandSumsTest, TheVerdictNamesTheBandWhoseSumWeighsMost) {
  struct Case {
    const char* what;
    Levels levels;
    BandKind kind;
  };
  const Case cases[] = {
      {"no onset strength", {1, 1, 1, 1}, BandKind::none},
      {"too quiet", {0.004f, 0.004f, 0.004f, 0.004f, 1, 1, 1, 1}, BandKind::none},
      {"the kick", {2, 1, 1, 0, 1, 1, 1, 0}, BandKind::low},
      {"the low middle", {1, 2, 1, 0, 1, 1, 1, 0}, BandKind::lowMid},
      {"the high middle", {1, 1, 1, 0, 0.5f, 0.5f, 3, 0}, BandKind::highMid},
      {"a tie keeps the lower band", {1, 2, 0, 0, 2, 1, 0, 0}, BandKind::low},
      {"the top, new", {0.1f, 0.1f, 0.1f, 1, 0.1f, 0.1f, 0.1f, 1}, BandKind::top},
      {"the top with a small share", {10, 10, 10, 1, 0.01f, 0.01f, 0.01f, 5}, BandKind::highMid},
      {"strong sums without weight", {1, 1, 1, 0, 0, 0, 0, 1}, BandKind::none},
  };
  for (const Case& c : cases) {
    sums_ = BandSums{};
    EXPECT_EQ(hear(c.levels), c.kind) << c.what;
  }
}

TEST_F(BandSumsTest, ATopBandHeldAtHalfItsPeakTurnsHeldAndOneDipRestartsIt) {
  const Levels loud{0.1f, 0.1f, 0.1f, 1.0f, 0.1f, 0.1f, 0.1f, 1.0f};
  for (int frame = 0; frame < 9; ++frame) EXPECT_EQ(hear(loud, 0.02f), BandKind::top) << frame;
  Levels half = loud;
  half.top = 0.6f;
  EXPECT_EQ(hear(half, 0.02f), BandKind::top);
  EXPECT_EQ(hear(half, 0.03f), BandKind::topHeld);  // 0.23 s above half its peak
  EXPECT_NEAR(sums_.topHeldSeconds, 0.23f, 1e-5f);

  Levels dip = loud;
  dip.top = 0.4f;  // below half the held peak
  EXPECT_EQ(hear(dip, 0.02f), BandKind::top);
  EXPECT_EQ(sums_.topRun, 0.0f);
  EXPECT_EQ(hear(loud, 0.02f), BandKind::top);

  const float peak = sums_.topPeak;
  hear(half, 0.0f);  // paused: the peak holds and the timer stands
  EXPECT_EQ(sums_.topPeak, peak);
  EXPECT_NEAR(sums_.topRun, 0.02f, 1e-6f);
  hear(half, 1.5f);  // the peak decays by e over 1.5 s
  EXPECT_NEAR(sums_.topPeak, std::max(peak / 2.7182817f, 0.6f), 1e-5f);
  Levels silentTop = loud;
  silentTop.top = 0;
  hear(silentTop, 0.02f);
  EXPECT_EQ(sums_.topRun, 0.0f);
}

}  // namespace
}  // namespace lum
