// The xylophone's ear for harmony: the chroma of tones in the heard spectrum and in the band levels, the key
// finder's thresholds, and the note that stands out of a chroma.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "places/vol7/XylophoneKey.h"

namespace lum {
namespace {

// The index of the largest value, and whether every other is below `others`.
struct Peak {
  int index;
  bool alone;
};
Peak peakOf(const Chroma& chroma, float others) {
  int index = 0;
  for (int i = 1; i < 12; ++i) {
    if (chroma[i] > chroma[index]) index = i;
  }
  bool alone = true;
  for (int i = 0; i < 12; ++i) alone = alone && (i == index || chroma[i] < others);
  return {index, alone};
}

TEST(XylophoneKey, ATonesChromaLiesOnItsPitchClass) {
  struct Case {
    const char* what;
    double nyquist;
    std::vector<std::pair<std::size_t, float>> bins;
    int pitchClass;
  };
  const Case cases[] = {
      {"440 Hz on a bin of its own", 22528, {{20, 1.0f}}, 9},
      {"440 Hz spread over its two nearest bins at 48 kHz", 24000, {{18, 0.55f}, {19, 0.8f}}, 9},
      {"C5 at 523 Hz", 22528 * 523.25 / 440, {{20, 1.0f}}, 0},
  };
  for (const Case& c : cases) {
    std::vector<float> spectrum(1024, 0.0f);
    for (const auto& [bin, level] : c.bins) spectrum[bin] = level;
    const Chroma chroma = chromaOfSpectrum(spectrum, c.nyquist);
    EXPECT_EQ(peakOf(chroma, 1.0f).index, c.pitchClass) << c.what;
    EXPECT_FLOAT_EQ(chroma[c.pitchClass], 1.0f) << c.what;
  }
  std::vector<float> spectrum(1024, 0.0f);
  spectrum[20] = 1;
  const Peak alone = peakOf(chromaOfSpectrum(spectrum, 22528), 1e-6f);
  EXPECT_TRUE(alone.alone) << "a pure tone on its bin leaves every other class at zero";
  spectrum[20] = 0;
  spectrum[2] = 1;  // 44 Hz, below the range
  EXPECT_EQ(chromaOfSpectrum(spectrum, 22528), Chroma{}) << "only 250 Hz to 2.5 kHz counts";
}

TEST(XylophoneKey, WithoutASpectrumTheBandsBetween250HzAnd2500HzGiveTheChroma) {
  std::vector<float> bands(192, 0.0f);
  // The band whose centre lies nearest 440 Hz, and one far below the range.
  int nearest = 0;
  for (int i = 0; i < 192; ++i) {
    const double hertz = std::exp(3.4011973816621555 + 6.2791466195597625 * (i + 0.5) / 192);
    const double best = std::exp(3.4011973816621555 + 6.2791466195597625 * (nearest + 0.5) / 192);
    if (std::fabs(std::log(hertz / 440)) < std::fabs(std::log(best / 440))) nearest = i;
  }
  bands[nearest] = 0.7f;
  bands[10] = 1.0f;
  EXPECT_EQ(peakOf(chromaOfBands(bands), 1.0f).index, 9);
  EXPECT_EQ(chromaOfBands(std::span<const float>(bands).first(20)), Chroma{}) << "too few bands";
}

// A C major triad held, or an A minor one.
Chroma triad(std::initializer_list<int> classes) {
  Chroma chroma{};
  for (const int c : classes) chroma[c] = 1;
  return chroma;
}

TEST(XylophoneKey, TheKeyWaitsForTwoSecondsOfChromaAndMovesOnlyForAClearRival) {
  XylophoneKey finder;
  const Chroma cMajor = triad({0, 4, 7});
  // Three classes a frame: the weights reach 2 after two thirds of a second of frames.
  for (int frame = 0; frame < 39; ++frame) finder.weigh(cMajor, 1.0 / 60);
  EXPECT_FALSE(finder.keySet);
  for (int frame = 0; frame < 2; ++frame) finder.weigh(cMajor, 1.0 / 60);
  EXPECT_TRUE(finder.keySet);
  EXPECT_EQ(finder.key, 0);
  // After twenty seconds of C major a short stretch of G major does not move it; a long one does.
  for (int frame = 0; frame < 60 * 20; ++frame) finder.weigh(cMajor, 1.0 / 60);
  const Chroma gMajor = triad({7, 11, 2});
  for (int frame = 0; frame < 30; ++frame) finder.weigh(gMajor, 1.0 / 60);
  EXPECT_EQ(finder.key, 0);
  for (int frame = 0; frame < 60 * 30; ++frame) finder.weigh(gMajor, 1.0 / 60);
  EXPECT_EQ(finder.key, 7);
}

TEST(XylophoneKey, ANoteStandsOutOnlyWellAboveTheMean) {
  struct Case {
    const char* what;
    Chroma chroma;
    std::optional<std::int32_t> note;
  };
  Chroma flat;
  flat.fill(0.5f);
  Chroma peaked = flat;
  peaked[4] = 1.0f;
  Chroma ties{};
  ties[3] = ties[8] = 1.0f;
  const Case cases[] = {
      {"flat", flat, std::nullopt},
      {"silent", Chroma{}, std::nullopt},
      {"one class at twice the rest", peaked, 4},
      {"two equal classes: the lower wins", ties, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(standingNote(c.chroma), c.note) << c.what;
}

}  // namespace
}  // namespace lum
