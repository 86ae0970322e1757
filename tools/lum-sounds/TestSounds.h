#pragma once
// The sounds the tests play: made one channel at a time at a given rate, the same numbers for the same
// arguments on every run.
#include <string>
#include <vector>

namespace lum::sounds {

// A moment the song's listener should find: a beat (value: its place in the bar, 1 to 4) or a note of the
// bass or the melody (value: its frequency in Hz).
struct SongEvent {
  double seconds = 0;
  std::string kind;  // "beat", "bass" or "melody"
  double value = 0;
};

struct Song {
  std::vector<float> samples;
  std::vector<SongEvent> events;  // in time order
};

std::vector<float> silence(int rate, double seconds);
std::vector<float> sine(int rate, double seconds, double hertz);
std::vector<float> noise(int rate, double seconds);
// A short bright click starting exactly on each beat's sample, the first at 0.
std::vector<float> clicks(int rate, double seconds, double bpm);
// Four beats a bar: kick on the first and third, snare on the second and fourth, hats on every half beat, a
// bass note a beat over a four-bar round, and a melody of half-beat notes from a pentatonic scale.
Song song(int rate, double seconds, double bpm);

// The frame on which beat `index` starts.
long beatFrame(long index, double bpm, int rate);

// The events as a table: a header line, then "seconds<TAB>kind<TAB>value" a line.
std::string eventTable(const std::vector<SongEvent>& events);

}  // namespace lum::sounds
