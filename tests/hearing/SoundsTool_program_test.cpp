// The test sounds tool, run as a program (so not in the sanitizer build, which leaves the tools out): its files
// read back through the project's WAV reader.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "hearing/WavFile.h"
#include "testing/TempFolder.h"

namespace {

using lum::testing::TempFolder;

// Runs the built tool through the shell with its path quoted and its output discarded. Answers the
// exit status, or −1 if the program did not exit normally.
int runSounds(const std::string& arguments) {
  const std::string command = "'" + lum::testing::buildFolder() + "/tools/lum-sounds' " + arguments + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each call writes made.wav in the same folder, replacing the last file. An unreadable file
// records a failure and yields an empty WavSound, so the caller's checks still run.
lum::WavSound made(const TempFolder& folder, const std::string& arguments) {
  const std::string path = folder.file("made.wav");
  EXPECT_EQ(runSounds("'" + path + "' " + arguments), 0) << arguments;
  auto sound = lum::readWav(path);
  EXPECT_TRUE(sound.has_value()) << arguments;
  return sound.value_or(lum::WavSound{});
}

// Frames where a click starts: loud after at least 20 ms of near silence.
std::vector<long> clickStarts(const std::vector<float>& samples, double rate) {
  std::vector<long> starts;
  // At 48000 a second the quiet gap is 960 frames.
  const long quiet = long(0.02 * rate);
  // Starting a full gap before 0 lets a click at frame 0 count as a start.
  long lastLoud = -quiet;
  for (long i = 0; i < long(samples.size()); ++i) {
    if (std::abs(samples[std::size_t(i)]) < 0.05f) continue;
    if (i - lastLoud >= quiet) starts.push_back(i);
    // Every loud sample moves lastLoud, so a click's own later samples never start another click.
    lastLoud = i;
  }
  return starts;
}

long risingCrossings(const std::vector<float>& samples) {
  long count = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) count += samples[i - 1] < 0 && samples[i] >= 0;
  return count;
}

double rms(const std::vector<float>& samples) {
  double sum = 0;
  for (float s : samples) sum += double(s) * s;
  // An empty sound gives an rms of 0 instead of dividing by zero.
  return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

struct Row {
  double seconds;
  std::string kind;
  double value;
};

// Rows are read as whitespace-separated fields until one fails to parse, so a kind must be a
// single word.
std::vector<Row> readTable(const std::string& path) {
  std::istringstream text(lum::testing::readFile(path));
  std::string header;
  std::getline(text, header);
  EXPECT_EQ(header, "seconds\tkind\tvalue");
  std::vector<Row> rows;
  Row row;
  while (text >> row.seconds >> row.kind >> row.value) rows.push_back(row);
  return rows;
}

TEST(SoundsTool, FilesHaveTheLengthRateAndChannelsAsked) {
  struct Case {
    std::string arguments;
    double rate;
    int channels;
    std::size_t frames;
  };
  // Lengths are rounded: 1.25 s at 22050 is 27562.5 frames, giving 27563. A lead-in adds to the
  // length, so 1 s + 0.5 s at 48000 is 72000. Options may come before or after the kind.
  const Case cases[] = {
      {"silence 1", 48000, 2, 48000},
      {"noise 0.5 --mono", 48000, 1, 24000},
      {"--rate 44100 sine 440 2", 44100, 2, 88200},
      {"clicks 120 1.25 --rate 22050 --mono", 22050, 1, 27563},
      {"song 100 3", 48000, 2, 144000},
      {"silence 0", 48000, 2, 0},
      {"sine 440 1 --after 0.5 --mono", 48000, 1, 72000},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    const auto sound = made(folder, c.arguments);
    EXPECT_EQ(sound.sampleRate, c.rate) << c.arguments;
    EXPECT_EQ(sound.channels, c.channels) << c.arguments;
    EXPECT_EQ(sound.mono.size(), c.frames) << c.arguments;
  }
}

TEST(SoundsTool, ClicksStartOnTheBeats) {
  struct Case {
    double bpm;
    int rate;
  };
  TempFolder folder;
  for (const Case c : {Case{120, 48000}, Case{127.5, 44100}, Case{60, 22050}, Case{400, 48000}}) {
    const double seconds = 4;
    const auto sound = made(folder, "clicks " + std::to_string(c.bpm) + " 4 --rate " + std::to_string(c.rate));
    const auto starts = clickStarts(sound.mono, c.rate);
    // 4 s at 127.5 BPM is 8.5 beats, so 9 clicks. The small epsilon keeps an exact 8 at 120 BPM
    // from rounding up to 9.
    const long beats = long(std::ceil(seconds * c.bpm / 60 - 1e-9));
    ASSERT_EQ(long(starts.size()), beats) << c.bpm << " BPM at " << c.rate;
    for (long k = 0; k < beats; ++k)
      EXPECT_EQ(starts[std::size_t(k)], std::lround(k * 60.0 / c.bpm * c.rate)) << "beat " << k << " at " << c.bpm;
  }
}

TEST(SoundsTool, SineHasTheFrequencyAsked) {
  TempFolder folder;
  for (const double hertz : {50.0, 440.0, 1000.5, 9000.0}) {
    const auto sound = made(folder, "sine " + std::to_string(hertz) + " 2 --rate 44100");
    // Rising crossings over 2 s, halved, give the frequency within 1 Hz. A sine of amplitude 0.5
    // has an rms of 0.5/√2 ≈ 0.354.
    EXPECT_NEAR(double(risingCrossings(sound.mono)) / 2.0, hertz, 1.0) << hertz;
    EXPECT_NEAR(rms(sound.mono), 0.5 / std::sqrt(2.0), 0.01) << hertz;
  }
}

TEST(SoundsTool, ASoundAskedToComeAfterALeadInStartsThere) {
  TempFolder folder;
  const auto sound = made(folder, "sine 440 1 --after 2 --rate 44100 --mono");
  // One second of tone after two of lead-in makes 132300 frames.
  ASSERT_EQ(sound.mono.size(), 3u * 44100);
  const std::vector<float> lead(sound.mono.begin(), sound.mono.begin() + 2 * 44100);
  EXPECT_EQ(rms(lead), 0.0);
  const std::vector<float> tone(sound.mono.begin() + 2 * 44100, sound.mono.end());
  // The tone after the lead-in must equal, sample for sample, the same tone made with no lead-in.
  EXPECT_EQ(tone, made(folder, "sine 440 1 --rate 44100 --mono").mono) << "the same tone, from its first sample";

  ASSERT_EQ(runSounds("'" + folder.file("song.wav") + "' song 120 2 --after 1.5"), 0);
  // The song writes a table beside the WAV, with the same name and a .tsv ending.
  const auto rows = readTable(folder.file("song.tsv"));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().kind, "beat");
  EXPECT_NEAR(rows.front().seconds, 1.5, 1e-9) << "the table counts from the file's start";
}

TEST(SoundsTool, NoiseIsLoudEvenAndTheSameOnEveryRun) {
  TempFolder folder;
  ASSERT_EQ(runSounds("'" + folder.file("a.wav") + "' noise 1"), 0);
  ASSERT_EQ(runSounds("'" + folder.file("b.wav") + "' noise 1"), 0);
  // Byte-identical files from two runs show that the noise follows the same sequence each time.
  EXPECT_EQ(lum::testing::readFile(folder.file("a.wav")), lum::testing::readFile(folder.file("b.wav")));
  const auto sound = lum::readWav(folder.file("a.wav"));
  ASSERT_TRUE(sound);
  double sum = 0;
  for (float s : sound->mono) sum += s;
  EXPECT_NEAR(sum / double(sound->mono.size()), 0.0, 0.01);
  EXPECT_NEAR(rms(sound->mono), 0.5 / std::sqrt(3.0), 0.01);  // uniform in [-0.5, 0.5)
}

TEST(SoundsTool, SilenceIsSilent) {
  TempFolder folder;
  const auto sound = made(folder, "silence 0.25");
  ASSERT_FALSE(sound.mono.empty());
  EXPECT_EQ(rms(sound.mono), 0.0);
}

TEST(SoundsTool, SongTableHoldsItsBeatsAndNotes) {
  TempFolder folder;
  const double bpm = 132;
  const double seconds = 6;
  ASSERT_EQ(runSounds("'" + folder.file("song.wav") + "' song 132 6 --rate 44100"), 0);
  const auto rows = readTable(folder.file("song.tsv"));
  const auto sound = lum::readWav(folder.file("song.wav"));
  ASSERT_TRUE(sound);

  std::vector<Row> beats;
  int bass = 0;
  int melody = 0;
  double last = 0;
  for (const Row& row : rows) {
    EXPECT_GE(row.seconds, last) << "rows in time order";
    EXPECT_LT(row.seconds, seconds);
    last = row.seconds;
    if (row.kind == "beat") beats.push_back(row);
    bass += row.kind == "bass";
    melody += row.kind == "melody";
  }
  // 6 s at 132 BPM is 13.2 beats, so 14 beat rows.
  const std::size_t beatCount = std::size_t(std::ceil(seconds * bpm / 60));
  ASSERT_EQ(beats.size(), beatCount);
  for (std::size_t k = 0; k < beats.size(); ++k) {
    EXPECT_NEAR(beats[k].seconds, double(k) * 60 / bpm, 1.0 / 44100) << "beat " << k;
    // The value counts the beat within a four-beat bar, so k = 4 gives 1 again.
    EXPECT_EQ(beats[k].value, double(k % 4 + 1)) << "beat " << k;
  }
  EXPECT_EQ(bass, int(beatCount));
  // There is one bass note on each beat and more melody notes than half the beats, here more than
  // 7.
  EXPECT_GT(melody, int(beatCount / 2));

  // Each beat brings a drum: the 30 ms after it are louder than the 30 ms before.
  const long window = long(0.03 * 44100);
  // Beat 0 is skipped because it has no 30 ms (1323 frames) of sound before it; the last beat is
  // skipped too.
  for (std::size_t k = 1; k + 1 < beats.size(); ++k) {
    const long at = std::lround(beats[k].seconds * 44100);
    const std::vector<float> before(sound->mono.begin() + at - window, sound->mono.begin() + at);
    const std::vector<float> after(sound->mono.begin() + at, sound->mono.begin() + at + window);
    EXPECT_GT(rms(after), rms(before)) << "beat " << k;
  }
}

TEST(SoundsTool, RefusesBadArgumentsAndWritesNothing) {
  const char* cases[] = {
      "",                    // no kind
      "hum 3",               // no such sound
      "clicks 120",          // too few numbers
      "noise 1 2",           // too many
      "clicks 0 3",          // tempo out of range
      "sine 30000 1",        // above half the rate
      "sine 440 -1",         // negative length
      "silence 1x",          // not a number
      "silence 1 --rate 44.1",
      "silence 1 --rate",
      "sine 440 1 --after -1",
      "sine 440 1 --after",
  };
  TempFolder folder;
  for (const char* arguments : cases) {
    // Exit status 2 marks refused arguments, and no file may be left behind. "sine 30000 1" is
    // refused because 30000 is above half the default rate of 48000.
    EXPECT_EQ(runSounds("'" + folder.file("bad.wav") + "' " + arguments), 2) << arguments;
    EXPECT_FALSE(lum::testing::exists(folder.file("bad.wav"))) << arguments;
  }
}

}  // namespace
