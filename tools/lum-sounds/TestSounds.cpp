/*
 * Builds the test sounds as one channel of float samples, each buffer sized by rounding seconds
 * times rate. Voices are mixed by adding into that buffer through addVoice, which clips each one
 * to it. Noise comes only from Random objects seeded with fixed values, so equal arguments give
 * equal samples. song steps beat by beat through beatFrame, mixing drums, bass and melody and
 * logging events, then sorts the events by time and scales the mix down if its peak passes 0.9.
 */
#include "TestSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "os/Random.h"

namespace lum::sounds {
namespace {

// Fixed, so that a sound file is the same on every run and a failing test can be repeated.
constexpr std::uint64_t noiseSeed = 0x5EED0001;
constexpr std::uint64_t songSeed = 0x5EED0002;
constexpr double twoPi = 2 * std::numbers::pi;
// A quieter song is left as it is; only a louder peak is scaled down to this.
constexpr double loudestSong = 0.9;

// Rounds to the nearest frame: 0.00001 s at 48000 Hz is 0.48 frames, giving 0.
std::size_t frameCount(int rate, double seconds) { return std::size_t(std::llround(seconds * rate)); }

// Note 69 is 440 Hz and twelve notes make an octave, so 81 gives 880 Hz and 33 gives 55 Hz.
double midiHertz(int note) { return 440.0 * std::exp2((note - 69) / 12.0); }

// Adds `length` seconds of `voice(t)` from `start` (a frame), clipped to the buffer.
template <typename Voice>
void addVoice(std::vector<float>& out, int rate, long start, double length, Voice voice) {
  // A negative start skips the frames before the buffer, but t is still counted from `start`, so
  // the voice is cut rather than moved.
  const long end = std::min<long>(long(out.size()), start + long(frameCount(rate, length)));
  for (long frame = std::max(0L, start); frame < end; ++frame)
    out[std::size_t(frame)] += float(voice(double(frame - start) / rate));
}

void addKick(std::vector<float>& out, int rate, long start) {
  addVoice(out, rate, start, 0.3, [](double t) {
    // The pitch falls from 120 to 50 Hz; the phase is the integral of that sweep.
    const double phase = twoPi * (50 * t + 70 * 0.03 * (1 - std::exp(-t / 0.03)));
    return 0.7 * std::sin(phase) * std::exp(-t / 0.12);
  });
}

void addSnare(std::vector<float>& out, int rate, long start, Random& random) {
  addVoice(out, rate, start, 0.25, [&random](double t) {
    const double body = 0.2 * std::sin(twoPi * 180 * t) * std::exp(-t / 0.05);
    // The generator is drawn once a frame, so the song's noise depends on the order in which
    // voices are added.
    return body + 0.3 * random.between(-1, 1) * std::exp(-t / 0.06);
  });
}

void addHat(std::vector<float>& out, int rate, long start, Random& random) {
  // Carried across calls of the lambda; the first frame differs from 0.
  double last = 0;
  addVoice(out, rate, start, 0.06, [&random, &last](double t) {
    // The difference of white noise leans it to the highs.
    const double white = random.between(-1, 1);
    const double bright = white - last;
    last = white;
    return 0.08 * bright * std::exp(-t / 0.012);
  });
}

void addBass(std::vector<float>& out, int rate, long start, double length, double hertz) {
  addVoice(out, rate, start, length, [hertz, length](double t) {
    // A 5 ms rise, then a decay whose time constant is the note's length.
    const double envelope = std::min(1.0, t / 0.005) * std::exp(-t / length);
    return 0.3 * envelope * (std::sin(twoPi * hertz * t) + 0.4 * std::sin(twoPi * 2 * hertz * t));
  });
}

void addMelody(std::vector<float>& out, int rate, long start, double length, double hertz) {
  addVoice(out, rate, start, length, [hertz, length](double t) {
    // A 5 ms rise and a 10 ms fall that reaches 0 where the note ends.
    const double envelope = std::min(1.0, t / 0.005) * std::min(1.0, (length - t) / 0.01);
    const double cycle = hertz * t - std::floor(hertz * t);
    // Maps cycle 0 to 1, 0.25 to 0 and 0.5 to -1.
    const double triangle = 4 * std::abs(cycle - 0.5) - 1;
    return 0.15 * envelope * triangle;
  });
}

void scaleToLoudest(std::vector<float>& samples, float loudest) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::abs(s));
  if (peak <= loudest) return;
  const float gain = loudest / peak;
  for (float& s : samples) s *= gain;
}

}  // namespace

// Beat 3 at 120 BPM and 48000 Hz is 3 × 0.5 s × 48000 = frame 72000.
long beatFrame(long index, double bpm, int rate) { return std::lround(double(index) * 60.0 / bpm * rate); }

std::vector<float> silence(int rate, double seconds) { return std::vector<float>(frameCount(rate, seconds), 0.0f); }

std::vector<float> sine(int rate, double seconds, double hertz) {
  std::vector<float> out(frameCount(rate, seconds));
  for (std::size_t frame = 0; frame < out.size(); ++frame)
    out[frame] = float(0.5 * std::sin(twoPi * hertz * double(frame) / rate));
  return out;
}

std::vector<float> noise(int rate, double seconds) {
  std::vector<float> out(frameCount(rate, seconds));
  Random random(noiseSeed);
  for (float& s : out) s = float(random.between(-0.5, 0.5));
  return out;
}

std::vector<float> clicks(int rate, double seconds, double bpm) {
  std::vector<float> out(frameCount(rate, seconds));
  // Stops at the first beat whose frame lies past the buffer.
  for (long beat = 0; beatFrame(beat, bpm, rate) < long(out.size()); ++beat)
    addVoice(out, rate, beatFrame(beat, bpm, rate), 0.01,
             [](double t) { return 0.8 * std::cos(twoPi * 2000 * t) * std::exp(-t / 0.002); });
  return out;
}

Song song(int rate, double seconds, double bpm) {
  static constexpr int bassRound[] = {33, 29, 36, 31};  // A, F, C, G
  static constexpr int melodyScale[] = {69, 72, 74, 76, 79, 81};  // A minor pentatonic
  Song song;
  song.samples.assign(frameCount(rate, seconds), 0.0f);
  Random random(songSeed);
  const double beatSeconds = 60.0 / bpm;
  for (long beat = 0; beatFrame(beat, bpm, rate) < long(song.samples.size()); ++beat) {
    const long start = beatFrame(beat, bpm, rate);
    // Beat 2k+1 at twice the tempo falls halfway through beat k: beat 0 at 120 BPM and 48000 Hz
    // gives frame 12000 of 24000.
    const long half = beatFrame(2 * beat + 1, 2 * bpm, rate);
    const double at = double(start) / rate;
    const int inBar = int(beat % 4);
    song.events.push_back({at, "beat", double(inBar + 1)});
    if (inBar % 2 == 0) addKick(song.samples, rate, start);
    else addSnare(song.samples, rate, start, random);
    addHat(song.samples, rate, start, random);
    addHat(song.samples, rate, half, random);
    // The bass note changes every four beats and cycles over four bars: beats 4 to 7 take note 29.
    const double bassHertz = midiHertz(bassRound[(beat / 4) % 4]);
    addBass(song.samples, rate, start, beatSeconds, bassHertz);
    song.events.push_back({at, "bass", bassHertz});
    for (long note : {start, half}) {
      // Notes past the end draw nothing from the generator; a unit draw below 0.25 makes a rest.
      if (note >= long(song.samples.size()) || random.unit() < 0.25) continue;  // past the end, or a rest
      const double hertz = midiHertz(melodyScale[random.below(std::size(melodyScale))]);
      addMelody(song.samples, rate, note, beatSeconds / 2, hertz);
      song.events.push_back({double(note) / rate, "melody", hertz});
    }
  }
  // Being stable keeps the pushed order at equal times: beat, then bass, then melody.
  std::stable_sort(song.events.begin(), song.events.end(),
                   [](const SongEvent& a, const SongEvent& b) { return a.seconds < b.seconds; });
  scaleToLoudest(song.samples, float(loudestSong));
  return song;
}

std::string eventTable(const std::vector<SongEvent>& events) {
  std::string table = "seconds\tkind\tvalue\n";
  char line[96];
  for (const SongEvent& event : events) {
    // Seconds are written with six decimals and values with three.
    std::snprintf(line, sizeof line, "%.6f\t%s\t%.3f\n", event.seconds, event.kind.c_str(), event.value);
    table += line;
  }
  return table;
}

}  // namespace lum::sounds
