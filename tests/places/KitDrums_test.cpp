// The Kit's drums on the processor: the pool's shares, the cursors' start, which drum a frame's hearing strikes,
// how many particles a strike throws, and the pool counts the environment may set. Also the group width every
// particle kernel is dispatched in.
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "hearing/Heard.h"
#include "places/common/EnvironmentCount.h"
#include "places/common/KernelGroupWidth.h"
#include "places/vol3/KitDrums.h"
#include "render/Resources.h"

namespace lum {
namespace {

// A spectrum of 1,025 bins up to 24 kHz (about 23.4 Hz a bin) with the given level in each drum band.
struct Spectrum {
  // 1,025 bins spread over 24 kHz give 24000 / 1024 ≈ 23.4 Hz a bin; band(40, 110) marks bins 2 to
  // 4 (46.9, 70.3 and 93.8 Hz).
  std::vector<float> bins = std::vector<float>(1025, 0.0f);
  void band(double low, double high, float level) {
    for (std::size_t i = 0; i < bins.size(); ++i) {
      const double hz = 24000.0 * double(i) / 1024.0;
      if (hz >= low && hz <= high) bins[i] = level;
    }
  }
};

// Only the mono spectrum and the strengths are filled; the side spectra stay at Heard's defaults,
// which the mono cases below count on.
Heard heardOf(const Spectrum& spectrum, float kick, float tom, float snare, float hat) {
  Heard heard;
  heard.spectrum = spectrum.bins;
  heard.nyquist = 24000;
  heard.kickStrength = kick;
  heard.lowMidStrength = tom;
  heard.midStrength = snare;
  heard.hatStrength = hat;
  return heard;
}

TEST(KitDrums, APoolIsSharedKickTomSnareHatAndTheRestToTheCymbal) {
  struct Case {
    std::uint32_t pool;
    std::vector<std::uint32_t> counts;
  };
  // The kick, tom, snare and hat get 40, 25, 17 and 11 percent, each rounded down, and the cymbal
  // takes what is left: a pool of 10 gives 4, 2, 1, 1, and the cymbal 10 − 8 = 2; a pool of 1
  // rounds every share to 0, so the cymbal takes the one particle.
  const std::vector<Case> cases{{100000, {40000, 25000, 17000, 11000, 7000}},
                                {1, {0, 0, 0, 0, 1}},
                                {10, {4, 2, 1, 1, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pool);
    const KitDrums drums(c.pool);
    std::uint32_t first = 0;
    // The records lie end to end: each drum's first is the sum of the counts before it, and
    // together they cover the whole pool.
    for (std::size_t d = 0; d < KitDrums::kDrums; ++d) {
      EXPECT_EQ(drums.records()[d].count, c.counts[d]) << d;
      EXPECT_EQ(drums.records()[d].first, first) << d;
      first += c.counts[d];
    }
    EXPECT_EQ(first, c.pool);
  }
}

TEST(KitDrums, CursorsStartAtZeroOnlyWithFixedSeedsAndAlwaysInsideTheirRanges) {
  // A pool of 1 leaves four drums with no particles, whose cursors must stay at 0 since no cursor
  // can sit inside an empty range.
  KitDrums fixed(100000), drawn(100000), empty(1);
  fixed.startCursors(77, true);
  drawn.startCursors(77, false);
  empty.startCursors(77, false);
  bool anyMoved = false;
  for (std::size_t d = 0; d < KitDrums::kDrums; ++d) {
    EXPECT_EQ(fixed.cursor(d), 0u);
    EXPECT_LT(drawn.cursor(d), drawn.records()[d].count);
    anyMoved = anyMoved || drawn.cursor(d) != 0;
    if (empty.records()[d].count == 0) {
      EXPECT_EQ(empty.cursor(d), 0u);
    }
  }
  EXPECT_TRUE(anyMoved);
}

TEST(KitDrums, TheDrumStruckIsTheBandThatCarriesTheHit) {
  struct Case {
    const char* name;
    Spectrum spectrum;
    float kick, tom, snare, hat;
    int drum;
  };
  Spectrum low, mid, snare, hat, thinHat, quiet;
  low.band(40, 110, 1.0f);
  mid.band(110, 350, 1.0f);
  snare.band(1500, 6000, 0.5f);
  hat.band(6000, 16000, 0.5f);
  // The loud kick band outweighs the faint hat band, so a frame whose hat strength is 1 is still
  // heard as a snare.
  thinHat.band(40, 110, 3.0f);
  thinHat.band(6000, 16000, 0.003f);
  // A kick strength over a near-silent spectrum strikes nothing, and so does every strength over
  // no spectrum at all: the spectrum decides.
  quiet.band(40, 110, 0.001f);
  const std::vector<Case> cases{
      {"silence", Spectrum{}, 0, 0, 0, 0, KitDrums::kNone},
      {"a kick", low, 1.0f, 0, 0, 0, KitDrums::kKick},
      {"a tom", mid, 0, 1.0f, 0, 0, KitDrums::kTom},
      {"a snare", snare, 0, 0, 1.0f, 0, KitDrums::kSnare},
      {"a hi-hat", hat, 0, 0, 0, 1.0f, KitDrums::kHat},
      {"a hat hit under 18 percent of all four bands is a snare", thinHat, 0, 0, 0, 1.0f, KitDrums::kSnare},
      {"too quiet to weigh", quiet, 1.0f, 0, 0, 0, KitDrums::kNone},
      {"strengths without a spectrum", Spectrum{}, 1.0f, 1.0f, 1.0f, 1.0f, KitDrums::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KitDrums drums(100000);
    const Heard heard = heardOf(c.spectrum, c.kick, c.tom, c.snare, c.hat);
    // The last argument sets the side edges: with 1.6, each record's left and right come out at
    // ∓1.58, that is 1.6 − 0.02.
    EXPECT_EQ(drums.hear(&heard, 1 / 60.0f, false, 1.6f), c.drum);
    for (std::size_t d = 0; d < KitDrums::kDrums; ++d) {
      const KitDrum& record = drums.records()[d];
      const bool struck = int(d) == c.drum;
      EXPECT_EQ(record.thrown > 0, struck) << d;
      EXPECT_EQ(record.speed > 0, struck) << d;
      EXPECT_EQ(record.spread > 0, struck) << d;
      EXPECT_EQ(record.lean, 0.0f) << "one mixed spectrum gives no lean";
      EXPECT_FLOAT_EQ(record.left, -1.58f);
      EXPECT_FLOAT_EQ(record.right, 1.58f);
    }
  }
}

TEST(KitDrums, AHatHeldAFifthOfASecondBecomesTheCymbalAndAPauseStrikesNothing) {
  Spectrum hat;
  hat.band(6000, 16000, 0.5f);
  const Heard heard = heardOf(hat, 0, 0, 0, 1.0f);
  KitDrums drums(100000);
  int struck = KitDrums::kNone;
  // Twelve frames of 1/60 s hold the hat 0.2 s, still a hi-hat; two more, 0.233 s, turn it into
  // the cymbal.
  for (int frame = 0; frame < 12; ++frame) struck = drums.hear(&heard, 1 / 60.0f, false, 1.0f);
  EXPECT_EQ(struck, KitDrums::kHat) << "0.2 s held";
  for (int frame = 0; frame < 2; ++frame) struck = drums.hear(&heard, 1 / 60.0f, false, 1.0f);
  EXPECT_EQ(struck, KitDrums::kCymbal) << "0.233 s held";
  // A paused frame with no time strikes nothing and counts no hit, so the 14 struck frames are the
  // only hits.
  EXPECT_EQ(drums.hear(&heard, 0.0f, true, 1.0f), KitDrums::kNone);
  EXPECT_EQ(drums.hits(KitDrums::kHat) + drums.hits(KitDrums::kCymbal), 14u);
  EXPECT_FALSE(drums.stereo());
  EXPECT_EQ(drums.lastPan(), 0.0f);
}

TEST(KitDrums, AStrikeThrowsItsShareFromTheCursorAtLeastOneAndTheCursorWraps) {
  Spectrum low;
  low.band(40, 110, 1.0f);
  struct Case {
    std::uint32_t pool;
    float strength;
    std::uint32_t thrown;
  };
  // Kick count 40000 × 0.055 × (0.35 + 0.65 s), s = strength / 2; a pool of 3 gives the kick one particle, and
  // its share truncates to 0, which still throws one.
  const std::vector<Case> cases{{100000, 2.0f, 2200}, {100000, 0.3f, 984}, {3, 2.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pool);
    KitDrums drums(c.pool);
    // Fixed seeds put the cursor at 0, so the throw starts at 0 and the cursor ends at thrown
    // modulo the drum's count, e.g. 1 % 1 = 0 for the pool of 3.
    drums.startCursors(5, true);
    const Heard heard = heardOf(low, c.strength, 0, 0, 0);
    ASSERT_EQ(drums.hear(&heard, 1 / 60.0f, false, 1.0f), KitDrums::kKick);
    const KitDrum& kick = drums.records()[KitDrums::kKick];
    EXPECT_EQ(kick.thrown, c.thrown);
    EXPECT_EQ(kick.start, 0u);
    EXPECT_EQ(drums.cursor(KitDrums::kKick), c.thrown % kick.count);
  }
  // A pool of 1 gives the kick no particles: it is still struck and its hit counted, but it throws
  // nothing.
  KitDrums noKick(1);
  const Heard heard = heardOf(low, 1.0f, 0, 0, 0);
  EXPECT_EQ(noKick.hear(&heard, 1 / 60.0f, false, 1.0f), KitDrums::kKick);
  EXPECT_EQ(noKick.records()[KitDrums::kKick].thrown, 0u) << "a drum of no particles throws none";
  EXPECT_EQ(noKick.hits(KitDrums::kKick), 1u);
}

// The pan weighs the right spectrum against the left over the struck drum's band only (the hi-hat and cymbal
// share the hat band); anything that leaves no balance to weigh gives 0.
TEST(KitDrums, APanIsTheBalanceOfTheSidesInTheDrumsBand) {
  Spectrum silent;
  Spectrum kickBand;
  kickBand.band(40, 110, 1.0f);
  Spectrum kickBandTriple;
  kickBandTriple.band(40, 110, 3.0f);
  Spectrum hatBand;
  hatBand.band(6000, 16000, 1.0f);
  // Half the bins of the other side: sides of unequal length give a pan of 0.
  const std::vector<float> shorter(512, 1.0f);
  struct Case {
    const char* name;
    int drum;
    std::span<const float> left, right;
    double nyquist;
    float pan;
  };
  // The pan behaves like (right − left) / (right + left) over the drum's band: left only −1, right
  // only 1, three against one (3 − 1) / (3 + 1) = 0.5; loudness outside the band, empty sides or a
  // zero Nyquist give 0.
  const std::vector<Case> cases{
      {"left only", KitDrums::kKick, kickBand.bins, silent.bins, 24000, -1.0f},
      {"right only", KitDrums::kKick, silent.bins, kickBand.bins, 24000, 1.0f},
      {"even", KitDrums::kKick, kickBand.bins, kickBand.bins, 24000, 0.0f},
      {"right three times the left", KitDrums::kKick, kickBand.bins, kickBandTriple.bins, 24000, 0.5f},
      {"loud only outside the band", KitDrums::kTom, hatBand.bins, silent.bins, 24000, 0.0f},
      {"the cymbal hears the hat band", KitDrums::kCymbal, silent.bins, hatBand.bins, 24000, 1.0f},
      {"sides of different sizes", KitDrums::kKick, kickBand.bins, shorter, 24000, 0.0f},
      {"no side spectra", KitDrums::kKick, {}, {}, 24000, 0.0f},
      {"no Nyquist", KitDrums::kKick, kickBand.bins, silent.bins, 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Heard heard;
    heard.leftSpectrum = c.left;
    heard.rightSpectrum = c.right;
    heard.nyquist = c.nyquist;
    EXPECT_NEAR(kitPan(heard, c.drum), c.pan, 1e-5f);
  }
}

// A struck frame with sides leans its throw against the pan and sets the stereo flag; one without them does not.
TEST(KitDrums, AStrikeLeansAgainstItsPanAndTellsWhetherItWasStereo) {
  Spectrum low;
  low.band(40, 110, 1.0f);
  Spectrum silent;
  KitDrums drums(100000);
  Heard heard = heardOf(low, 1.0f, 0, 0, 0);
  heard.leftSpectrum = silent.bins;
  heard.rightSpectrum = low.bins;
  // A right-only kick band pans to 1, and the throw leans the other way, by −0.45.
  ASSERT_EQ(drums.hear(&heard, 1 / 60.0f, false, 1.0f), KitDrums::kKick);
  EXPECT_TRUE(drums.stereo());
  EXPECT_FLOAT_EQ(drums.lastPan(), 1.0f);
  EXPECT_FLOAT_EQ(drums.records()[KitDrums::kKick].lean, -0.45f);

  const Heard mono = heardOf(low, 1.0f, 0, 0, 0);
  // A frame without sides clears the stereo flag, the pan and the lean left by the frame before.
  ASSERT_EQ(drums.hear(&mono, 1 / 60.0f, false, 1.0f), KitDrums::kKick);
  EXPECT_FALSE(drums.stereo());
  EXPECT_EQ(drums.lastPan(), 0.0f);
  EXPECT_EQ(drums.records()[KitDrums::kKick].lean, 0.0f);
}

TEST(EnvironmentCount, OnlyAWholeNumberInRangeWithNothingAfterIt) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> count;
  };
  // Only plain digits from 1 to the given limit pass, the limit itself included; zero, surrounding
  // spaces, a sign, an exponent, hex and numbers past the limit or too large for the type give
  // nothing.
  const std::vector<Case> cases{{"100000", 100000},   {"1", 1},       {"1048576", 1048576}, {"1048577", {}},
                                {"0", {}},            {"", {}},       {"12 ", {}},          {" 12", {}},
                                {"-5", {}},           {"1e5", {}},    {"99999999999", {}},  {"0x10", {}}};
  for (const Case& c : cases) EXPECT_EQ(wholeCount(c.text, 1048576), c.count) << "'" << c.text << "'";
}

// A kernel stub that reports only a fixed execution width and a largest group size.
struct FixedKernel final : KernelPipeline {
  FixedKernel(std::uint32_t width, std::uint32_t most) : width(width), most(most) {}
  std::uint32_t width, most;
  std::string label = "fixed";
  const std::string& name() const override { return label; }
  std::uint32_t threadExecutionWidth() const override { return width; }
  std::uint32_t maxThreadsPerGroup() const override { return most; }
};

TEST(KernelGroupWidth, TheLargestGroupInWholeExecutionWidths) {
  struct Case {
    std::uint32_t width, most, group;
  };
  // The group is the largest whole multiple of the width that fits: 1000 / 32 gives 31 × 32 = 992.
  // A width above the limit still gives one width (256); a zero width gives the limit; zero for
  // both gives 1.
  const std::vector<Case> cases{{32, 1024, 1024}, {32, 1000, 992}, {256, 64, 256}, {0, 100, 100}, {0, 0, 1}};
  for (const Case& c : cases) {
    const FixedKernel kernel(c.width, c.most);
    EXPECT_EQ(kernelGroupWidth(&kernel), c.group) << c.width << " by " << c.most;
  }
  // Without a kernel the group is one thread.
  EXPECT_EQ(kernelGroupWidth(nullptr), 1u);
}

}  // namespace
}  // namespace lum
