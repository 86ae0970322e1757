// The beat and melody tools run over sound files made here: click tracks, a drum pattern, a tone and noise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <random>
#include <sstream>

#include "hearing/WavFile.h"
#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"

namespace {

// The tools are found in the tools directory under the build folder.
std::string toolPath(const std::string& name) { return lum::testing::buildFolder() + "/tools/" + name; }

std::string run(const std::string& tool, const std::string& wav) {
  // Both paths are wrapped in single quotes for the shell. A nonzero status fails the test, but
  // the output is still returned for parsing.
  const std::string command = "'" + toolPath(tool) + "' '" + wav + "'";
  int status = -1;
  std::string out = lum::testing::commandOutput(command, &status);
  EXPECT_EQ(status, 0) << command;
  return out;
}

using Shape = float (*)(double seconds, std::mt19937& rng);

// A 2 kHz sine that decays with a 10 ms time constant.
float click(double x, std::mt19937&) { return float(0.8 * std::sin(2 * std::numbers::pi * 2000 * x) * std::exp(-x / 0.01)); }
float kick(double x, std::mt19937&) {
  // The phase 50x + 2(1 − e^(−x/0.02)) gives a frequency of 50 + 100·e^(−x/0.02) Hz, falling from
  // 150 Hz to 50 Hz, under an 80 ms decay.
  return float(0.8 * std::sin(2 * std::numbers::pi * (50 * x + 2 * (1 - std::exp(-x / 0.02)))) * std::exp(-x / 0.08));
}
float snare(double x, std::mt19937& rng) {
  std::uniform_real_distribution<float> any(-1, 1);
  // Noise plus a 190 Hz tone. The distribution is made anew on each call but draws from the shared
  // generator, so the seed fixes the whole sound.
  return float(0.5 * any(rng) * std::exp(-x / 0.04) + 0.25 * std::sin(2 * std::numbers::pi * 190 * x) * std::exp(-x / 0.03));
}
float hat(double x, std::mt19937& rng) {
  std::uniform_real_distribution<float> any(-1, 1);
  return float(0.2 * any(rng) * std::exp(-x / 0.01));
}

void add(std::vector<float>& sound, double rate, double at, Shape shape, std::mt19937& rng) {
  // The start sample is rounded, and 0.15 s of the shape is added onto what is already there, cut
  // off at the end of the sound; at 44100 Hz that is 6615 samples.
  const std::size_t start = std::size_t(std::round(at * rate));
  for (std::size_t i = 0; i < std::size_t(0.15 * rate) && start + i < sound.size(); ++i)
    sound[start + i] += shape(double(i) / rate, rng);
}

std::vector<float> clickTrack(double rate, double seconds, double bpm) {
  std::vector<float> sound(std::size_t(rate * seconds));
  std::mt19937 rng(1);
  // One click every 60/bpm seconds: at 100 beats a minute that is every 0.6 s, or 50 clicks in 30
  // s.
  for (double t = 0; t < seconds; t += 60 / bpm) add(sound, rate, t, click, rng);
  return sound;
}

// Kick and snare on alternate beats, a hat on every half beat.
std::vector<float> drumPattern(double rate, double seconds, double bpm) {
  std::vector<float> sound(std::size_t(rate * seconds));
  std::mt19937 rng(2);
  // Half beats come every 30/bpm seconds, 0.25 s at 120. Halves 0, 4, 8 carry a kick and halves 2,
  // 6, 10 a snare.
  for (int half = 0; half * 30 / bpm < seconds; ++half) {
    const double t = half * 30 / bpm;
    add(sound, rate, t, hat, rng);
    if (half % 2 == 0) add(sound, rate, t, half % 4 == 0 ? kick : snare, rng);
  }
  return sound;
}

// The same sound on two channels, the second a little quieter.
std::vector<float> stereo(const std::vector<float>& mono) {
  std::vector<float> out;
  for (const float x : mono) {
    out.push_back(x);
    out.push_back(0.8f * x);
  }
  return out;
}

struct BeatCase {
  const char* name;
  double bpm, rate;
  bool drums, twoChannels;
};

TEST(LumBeats, FindsTheBeatsAndTempoOfClicksAndDrumsWithTheTrackerAndTheClock) {
  const BeatCase cases[] = {{"clicks at 100", 100, 44100, false, false},
                            {"clicks at 140", 140, 48000, false, true},
                            {"drums at 120", 120, 44100, true, true},
                            {"clicks at 100, 22.05 kHz", 100, 22050, false, false}};
  lum::testing::TempFolder folder;
  for (const BeatCase& c : cases) {
    SCOPED_TRACE(c.name);
    const double seconds = 30;
    const std::vector<float> mono = c.drums ? drumPattern(c.rate, seconds, c.bpm) : clickTrack(c.rate, seconds, c.bpm);
    const std::string wav = folder.file("sound.wav");
    lum::testing::writeFile(wav, c.twoChannels ? lum::encodeWav(stereo(mono), int(c.rate), 2)
                                               : lum::encodeWav(mono, int(c.rate), 1));
    std::istringstream lines(run("lum-beats", wav));
    std::string word;
    double value = 0, tempo = 0, clockTempo = 0;
    int late = 0, onClick = 0, clockLate = 0, clockOnClick = 0;
    const double period = 60 / c.bpm;
    const auto nearAClick = [&](double t, double within) {
      // The distance from t to the nearest whole number of periods.
      return std::abs(t - std::round(t / period) * period) <= within;
    };
    // The output is read as word and number pairs. Tempo lines set the two tempos, and beat and
    // clock times before 5 s are skipped, so only the last 25 s count.
    while (lines >> word >> value) {
      if (word == "tempo") tempo = value;
      if (word == "clock-tempo") clockTempo = value;
      if (value < 5) continue;
      if (word == "beat") {
        ++late;
        onClick += nearAClick(value, 0.07) ? 1 : 0;
      } else if (word == "clock") {
        ++clockLate;
        clockOnClick += nearAClick(value, 0.1) ? 1 : 0;
      }
    }
    EXPECT_NEAR(tempo, c.bpm, 0.02 * c.bpm);
    // At least 80 percent of the beats in 25 s: at 100 beats a minute, 25/0.6 × 0.8 truncates to
    // 33.
    EXPECT_GE(late, int(25 / period * 0.8));
    EXPECT_GE(onClick, late * 9 / 10);
    // The beat clock runs on the listener's tempo guess and is pulled onto the onsets, which are heard a few
    // hundredths of a second late.
    EXPECT_NEAR(clockTempo, c.bpm, 0.02 * c.bpm);
    // The clock must give about one beat per period over those 25 s, within 2: at 140 beats a
    // minute that is 25/0.4286 ≈ 58.3.
    EXPECT_NEAR(clockLate, 25 / period, 2);
    EXPECT_GE(clockOnClick, clockLate * 9 / 10);
  }
}

TEST(LumMelody, HearsATonesNoteAndNoNoteInNoise) {
  lum::testing::TempFolder folder;
  const double rate = 44100;
  std::vector<float> tone(std::size_t(rate * 5)), noise(tone.size());
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> any(-0.5f, 0.5f);
  for (std::size_t i = 0; i < tone.size(); ++i) {
    // A 440 Hz tone is MIDI note 69, and the voiced answers must fall within half a semitone of
    // it.
    tone[i] = float(0.5 * std::sin(2 * std::numbers::pi * 440 * double(i) / rate));
    noise[i] = any(rng);
  }
  const std::string toneFile = folder.file("tone.wav"), noiseFile = folder.file("noise.wav");
  lum::testing::writeFile(toneFile, lum::encodeWav(stereo(tone), int(rate), 2));
  lum::testing::writeFile(noiseFile, lum::encodeWav(noise, int(rate), 1));

  std::istringstream toneLines(run("lum-melody", toneFile));
  std::string seconds, note;
  int analyses = 0, voiced = 0, onNote = 0;
  // Each line is a time and a note, with - where no note was heard.
  while (toneLines >> seconds >> note) {
    ++analyses;
    if (note == "-") continue;
    ++voiced;
    if (std::abs(std::stod(note) - 69) <= 0.5) ++onNote;
  }
  // Four answers a second, each for the sound 0.6 s before the end of what was fed: none before the start.
  EXPECT_EQ(analyses, 18);
  EXPECT_GE(voiced, 15);
  EXPECT_GE(onNote, voiced * 9 / 10);

  std::istringstream noiseLines(run("lum-melody", noiseFile));
  int noiseVoiced = 0;
  while (noiseLines >> seconds >> note) noiseVoiced += note == "-" ? 0 : 1;
  EXPECT_EQ(noiseVoiced, 0);
}

TEST(LumBeats, RefusesWhatIsNotASoundFile) {
  lum::testing::TempFolder folder;
  const std::string path = folder.file("text.wav");
  lum::testing::writeFile(path, "not a sound");
  int status = 0;
  // Standard error is folded into the output, so the refusal message must be the whole of what is
  // said.
  const std::string said = lum::testing::commandOutput("'" + toolPath("lum-beats") + "' '" + path + "' 2>&1", &status);
  EXPECT_NE(status, 0);
  EXPECT_EQ(said, "WavFile: " + path + " is not a WAVE file.\n");
}

}  // namespace
