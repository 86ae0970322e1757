#pragma once
// What the listener hands out: a delivery of sound from the analysis pump, the frame's snapshot of what was heard,
// and the beat tracker's answer.
#include <cstddef>
#include <cstdint>
#include <span>

namespace lum {

// One delivery: the newest samples (oldest first), how many of them are new, and the time of the newest.
struct SoundBlock {
  const float* samples = nullptr;
  std::size_t count = 0;
  uint64_t fresh = 0;
  double sampleRate = 0;
  uint64_t stream = 0;
  double time = 0;             // seconds on the hearing clock
  const float* left = nullptr;  // the same samples' left and right channels, `count` each; none for one channel
  const float* right = nullptr;
};

// The listener's snapshot for one frame.
struct Heard {
  std::span<const float> spectrum;  // 1,024 magnitudes of `samples`, valid until the next snapshot
  std::span<const float> leftSpectrum;   // the same of the left and right channels alone; empty for one channel
  std::span<const float> rightSpectrum;
  std::span<const float> samples;   // the newest samples, at most 2,048, oldest first
  double sampleRate = 0;
  double nyquist = 0;
  float capturePeak = 0;            // the loudest sample since the stream opened, written by the live place
  double windowStart = 0;           // the frame's time less windowSeconds
  uint64_t position = 0;            // samples counted in by the analysis so far
  double windowSeconds = 0;         // samples.size() ÷ sampleRate
  uint64_t stream = 0;
  float onsetStrength = 0;          // the largest since the previous snapshot
  float kickStrength = 0;
  bool onset = false;               // an onset since the previous snapshot
  bool kick = false;
  float hatStrength = 0;
  bool hat = false;
  float midStrength = 0;
  float lowMidStrength = 0;
  bool mid = false;
  float sinceOnset = 0;             // seconds from the last onset to this frame
  float lastInterval = 0;           // seconds between the last two onsets since the previous snapshot, else 0
  float tempoGuess = 0;             // beats a minute, 0 when there is none
  float tempoConfidence = 0;        // 0 to 1
};

// The beat tracker's answer.
struct HeardBeats {
  bool loaded = false;         // the tracker's weights are loaded
  bool newBeat = false;        // the tracker found beats not yet reported
  double sinceBeat = 0;        // seconds from the last beat to the end of what the tracker took in; 0 without beats
  uint64_t streamKey = 0;      // the key the tracker is fed under
  uint64_t alreadyReported = 0;// beats of this key an earlier answer already counted
  uint64_t beatCount = 0;      // beats the tracker has found
};

}  // namespace lum
