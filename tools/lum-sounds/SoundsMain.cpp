// lum-sounds OUT.wav KIND [ARGS] [--rate HZ] [--mono] [--after SECONDS]: writes one of the test sounds as a
// 32-bit float WAVE file, 48 kHz stereo unless asked otherwise, after a lead-in of silence when asked. A song's
// beat and note times go beside it in OUT.tsv, counted from the file's start.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TestSounds.h"
#include "hearing/WavFile.h"
#include "os/Files.h"

namespace {

using lum::sounds::Song;

// The upper bound for SECONDS and for --after alike, so a written file can hold up to twice this
// much sound.
constexpr double longestSeconds = 3600;

// Filled by parse from options given anywhere on the command line; a field keeps its default when
// its option is absent, and a repeated option keeps its last value.
struct Request {
  std::string out;
  std::string kind;
  std::vector<std::string> args;
  int rate = 48000;
  int channels = 2;
  double after = 0;  // seconds of silence before the sound
};

constexpr char usageText[] =
    "usage: lum-sounds OUT.wav KIND [ARGS] [--rate HZ] [--mono] [--after SECONDS]\n"
    "  clicks BPM SECONDS | song BPM SECONDS | sine HZ SECONDS | noise SECONDS | silence SECONDS\n"
    "  --after: the sound starts after SECONDS of silence\n";

// Status 2 marks a wrong command line, apart from the 1 that main returns when a file can't be
// written.
int usage(const char* problem) {
  std::fprintf(stderr, "lum-sounds: %s\n%s", problem, usageText);
  return 2;
}

// The whole text as a number between low and high.
std::optional<double> numberIn(const std::string& text, double low, double high) {
  char* end = nullptr;
  errno = 0;
  // An empty text is refused by its own check, because strtod leaves `end` on the terminating '\0'
  // and the other checks would pass.
  const double value = std::strtod(text.c_str(), &end);
  // A trailing "x" in "12x" fails the `*end` check and an overflow sets errno. The range is
  // written as a negated conjunction so that a NaN, for which every comparison is false, is
  // refused too.
  if (text.empty() || *end != '\0' || errno != 0 || !(value >= low && value <= high)) return std::nullopt;
  return value;
}

std::optional<Request> parse(int argc, char** argv, std::string& problem) {
  Request request;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--mono") {
      request.channels = 1;
    } else if (arg == "--rate") {
      // A --rate with nothing after it gives no number and is reported like a bad one. A following
      // word is always taken as the value, even one starting with "--".
      const auto rate = i + 1 < argc ? numberIn(argv[++i], 8000, 384000) : std::nullopt;
      // Rejects fractions: "44100.5" truncates to 44100, which differs, while "48e3" equals 48000
      // and passes.
      if (!rate || *rate != double(int(*rate))) {
        problem = "--rate takes a whole number of Hz from 8000 to 384000";
        return std::nullopt;
      }
      request.rate = int(*rate);
    } else if (arg == "--after") {
      const auto after = i + 1 < argc ? numberIn(argv[++i], 0, longestSeconds) : std::nullopt;
      if (!after) {
        problem = "--after takes a number of seconds from 0 to 3600";
        return std::nullopt;
      }
      request.after = *after;
    } else {
      words.push_back(arg);
    }
  }
  if (words.size() < 2) {
    problem = "an output file and a kind of sound are needed";
    return std::nullopt;
  }
  request.out = words[0];
  request.kind = words[1];
  // Any number of ARGS is taken here; make checks the count against the kind.
  request.args.assign(words.begin() + 2, words.end());
  return request;
}

// Holds one channel of samples. `song` is set only for the kind "song", whose own samples have
// been moved into `mono`, so it carries its events onward.
struct Made {
  std::vector<float> mono;
  std::optional<Song> song;
};

std::optional<Made> make(const Request& request, std::string& problem) {
  const auto& kind = request.kind;
  const auto& args = request.args;
  // SECONDS is always the last argument, so "sine 440 2" has 2 seconds at 440 Hz.
  const bool takesTwo = kind == "clicks" || kind == "song" || kind == "sine";
  const bool takesOne = kind == "noise" || kind == "silence";
  if (!takesTwo && !takesOne) {
    problem = "no sound is called '" + kind + "'";
    return std::nullopt;
  }
  if (args.size() != (takesTwo ? 2u : 1u)) {
    problem = kind + " takes " + (takesTwo ? "two numbers" : "one number");
    return std::nullopt;
  }
  const auto seconds = numberIn(args.back(), 0, longestSeconds);
  if (!seconds) {
    problem = "SECONDS must be a number from 0 to 3600, not '" + args.back() + "'";
    return std::nullopt;
  }
  const int rate = request.rate;
  if (takesOne) return Made{kind == "noise" ? lum::sounds::noise(rate, *seconds) : lum::sounds::silence(rate, *seconds), {}};
  if (kind == "sine") {
    // Half the rate itself is refused. At 48000 Hz, 24000 fails and 23999.9 passes.
    const auto hertz = numberIn(args[0], 0, rate / 2.0);
    if (!hertz || *hertz == rate / 2.0) {
      problem = "HZ must be a number from 0 to below half the rate, not '" + args[0] + "'";
      return std::nullopt;
    }
    return Made{lum::sounds::sine(rate, *seconds, *hertz), {}};
  }
  // The same BPM range holds for clicks and song.
  const auto bpm = numberIn(args[0], 20, 400);
  if (!bpm) {
    problem = "BPM must be a number from 20 to 400, not '" + args[0] + "'";
    return std::nullopt;
  }
  if (kind == "clicks") return Made{lum::sounds::clicks(rate, *seconds, *bpm), {}};
  Song song = lum::sounds::song(rate, *seconds, *bpm);
  // Moving the samples out avoids a copy; from here on only the song's events are read.
  std::vector<float> mono = std::move(song.samples);
  return Made{std::move(mono), std::move(song)};
}

// The lead-in of silence put before the sound, and the song's times moved with it.
void leadIn(Made& made, const Request& request) {
  const std::vector<float> lead = lum::sounds::silence(request.rate, request.after);
  made.mono.insert(made.mono.begin(), lead.begin(), lead.end());
  if (!made.song) return;
  // Shifts by the frames actually inserted, not by `after`, so the times match the rounded
  // lead-in. At 48000 Hz an `after` of 0.00001 s rounds to 0 frames and shifts nothing.
  const double shift = double(lead.size()) / request.rate;
  for (lum::sounds::SongEvent& event : made.song->events) event.seconds += shift;
}

// Each sample is repeated once per channel, so stereo has equal left and right: [a, b] with 2
// channels gives [a, a, b, b].
std::vector<float> interleave(const std::vector<float>& mono, int channels) {
  std::vector<float> out;
  out.reserve(mono.size() * std::size_t(channels));
  for (float sample : mono) out.insert(out.end(), std::size_t(channels), sample);
  return out;
}

bool write(const std::string& path, const std::string& bytes) {
  const auto result = lum::os::replaceWhole(path, bytes);
  // Success is a reported step of `done`; otherwise the error code is shown through strerror.
  if (result.failed == lum::os::ReplaceResult::Step::done) return true;
  std::fprintf(stderr, "lum-sounds: could not write %s (%s)\n", path.c_str(), std::strerror(result.error));
  return false;
}

// "OUT.wav" gives "OUT.tsv"; a name without ".wav" gets ".tsv" added.
std::string tablePath(const std::string& wavPath) {
  const std::string suffix = ".wav";
  // Only a name longer than ".wav" that ends in it, case included, loses the suffix. ".wav" gives
  // ".wav.tsv" and "OUT.WAV" gives "OUT.WAV.tsv".
  if (wavPath.size() > suffix.size() && wavPath.compare(wavPath.size() - suffix.size(), suffix.size(), suffix) == 0)
    return wavPath.substr(0, wavPath.size() - suffix.size()) + ".tsv";
  return wavPath + ".tsv";
}

}  // namespace

// The WAVE file is written before the table, so a failed table write still leaves the sound on
// disk and returns 1.
int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(usageText, stdout);
    return 0;
  }
  std::string problem;
  const auto request = parse(argc, argv, problem);
  if (!request) return usage(problem.c_str());
  auto made = make(*request, problem);
  if (!made) return usage(problem.c_str());
  leadIn(*made, *request);
  const auto samples = interleave(made->mono, request->channels);
  if (!write(request->out, lum::encodeWav(samples, request->rate, request->channels))) return 1;
  if (made->song && !write(tablePath(request->out), lum::sounds::eventTable(made->song->events))) return 1;
  // The length comes from frames of one channel, so it doesn't grow with the channel count, and it
  // includes the lead-in.
  std::printf("lum-sounds: wrote %s (%s, %.3f s, %d Hz, %d channel%s)\n", request->out.c_str(),
              request->kind.c_str(), double(made->mono.size()) / request->rate, request->rate,
              request->channels, request->channels == 1 ? "" : "s");
  return 0;
}
