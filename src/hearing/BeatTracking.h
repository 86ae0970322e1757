#pragma once
// What a listener needs of the beat tracker it feeds: loading its weights, taking in sound, and the beats it has
// found. The neural beat tracker implements it; tests give a listener a recording one.
#include <cstdint>
#include <span>
#include <string>

namespace lum {

class BeatTracking {
 public:
  virtual ~BeatTracking() = default;

  // Reads the weights file; false (with one line in the log) when it is refused.
  virtual bool load(const std::string& path) = 0;
  virtual bool loaded() const = 0;
  // The next samples of the stream named by `key`, at `sampleRate`; a new key starts the tracker afresh.
  virtual void feed(std::span<const float> samples, double sampleRate, uint64_t key) = 0;
  // True when beats were found since the last question, which then counts them as reported.
  virtual bool newBeats() = 0;
  virtual uint64_t beatCount() const = 0;
  // Seconds from the stream's start to its last beat, and to the end of what the tracker took in.
  virtual double lastBeatSeconds() const = 0;
  virtual double secondsTakenIn() const = 0;
};

}  // namespace lum
