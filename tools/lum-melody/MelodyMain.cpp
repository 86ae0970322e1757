// lum-melody FILE.wav: runs the melody tracker over a sound file as fast as it can, a quarter of a second of
// sound at a time, waiting for each analysis. Prints "SECONDS NOTE" once an analysis: the smoothed note number
// the tracker answers for the end of the sound so far (it answers 0.6 s in the past), or "-" when unvoiced.
#include <cstdio>
#include <span>

#include "hearing/MelodyTracker.h"
#include "hearing/WavFile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lum-melody FILE.wav\n");
    return 2;
  }
  const std::optional<lum::WavSound> sound = lum::readWav(argv[1]);
  if (!sound) return 1;
  lum::MelodyTracker tracker;
  const std::size_t block = std::max<std::size_t>(1, std::size_t(sound->sampleRate / 4));
  for (std::size_t at = 0; at < sound->mono.size(); at += block) {
    const std::size_t count = std::min(block, sound->mono.size() - at);
    tracker.feed(std::span(sound->mono).subspan(at, count), sound->sampleRate, double(at) / sound->sampleRate, 1);
    tracker.wait();
    const double end = double(at + count) / sound->sampleRate;
    const lum::MelodyTracker::Answer answer = tracker.at(end);
    if (answer.voiced)
      std::printf("%.3f %.2f\n", end, answer.note);
    else
      std::printf("%.3f -\n", end);
  }
  return 0;
}
