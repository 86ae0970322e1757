// lum-melody FILE.wav: runs the melody tracker over a sound file as fast as it can, a quarter of a second of
// sound at a time, waiting for each analysis. Prints "SECONDS NOTE" once an analysis: the smoothed note number
// of the sound heard at SECONDS, or "-" when it is unvoiced. The tracker answers 0.6 s behind the newest sound it
// was given, so SECONDS is that much before the end of the sound so far; answers before the file's start are
// left out.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>

#include "hearing/MelodyTracker.h"
#include "hearing/WavFile.h"

namespace {

constexpr char usageText[] =
    "usage: lum-melody FILE.wav\n"
    "  prints \"SECONDS NOTE\" four times a second of sound: the melody's note number (69 is A at 440 Hz)\n"
    "  heard at SECONDS, or \"-\" when no note is heard\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(usageText, stdout);
    return 0;
  }
  if (argc != 2) {
    std::fputs(usageText, stderr);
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
    const double heardAt = end - lum::MelodyTracker::answerDelay;
    if (heardAt < 0) continue;
    if (answer.voiced)
      std::printf("%.3f %.2f\n", heardAt, answer.note);
    else
      std::printf("%.3f -\n", heardAt);
  }
  return 0;
}
