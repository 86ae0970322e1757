#pragma once
// The per-frame records of what was heard: the frame's time, the uniform block effects copy into their shaders,
// and the hearing record every effect is handed before it encodes.
#include <cstddef>
#include <cstdint>
#include <span>

namespace lum {

struct Heard;

// A frame's time as handed to the place hearing and to the record's composition.
struct FrameTime {
  double time = 0;  // seconds on the caller's clock
  double dt = 0;    // seconds since the previous frame
  std::uint64_t frame = 0;
};

// 2,208 bytes of little-endian floats at fixed byte offsets, copied unchanged into GPU uniform memory; every
// word not named here stays zero (places write their own values into their copies of the spare words).
struct FrameUniforms {
  static constexpr std::size_t bandCount = 192;

  float time;         // byte 0: the place's seconds
  float dt;           // 4
  float frame;        // 8
  float beats;        // 12
  float width;        // 16: at least 1
  float height;       // 20: at least 1
  float aspect;       // 24
  float pulse;        // 28
  float capturePeak;  // 32
  float low;          // 36: mean of bands 0 to 63
  float mid;          // 40: mean of bands 64 to 127
  float high;         // 44: mean of bands 128 to 191
  float spare48[14];
  float pixelWidth;   // 104: as passed in, may be 0
  float pixelHeight;  // 108
  float peakBand;     // 112
  float spare116[146];
  float bands[bandCount];  // 700 to 1467
  float spare1468[185];
};
static_assert(sizeof(FrameUniforms) == 2208);

// The record handed to an effect's `hear` once a frame. The spans and pointers stay valid until the next
// composition of the same place frame and the next snapshot of the same listener.
struct Hearing {
  std::span<const float> wave;  // the newest mono samples, oldest first
  const float* bands = nullptr;  // the 192 band levels inside the place's uniform block
  std::size_t bandCount = 0;
  double beats = 0;  // smooth beat position, one a beat
  double rate = 0;   // beats a second
  bool onset = false;
  bool kick = false;
  std::int32_t section = 0;  // 0 none, 1 louder, 2 quieter, 3 music back after a break, 4 long section
  double dt = 0;
  double seconds = 0;  // the place's time
  double clock = 0;    // wall-clock seconds since 1970, or the place's own clock
  float aspect = 1;
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  bool paused = false;
  const Heard* heard = nullptr;
  const FrameUniforms* uniforms = nullptr;
  double gpuSeconds = 0;  // filled by the live place after composing
  double cycle = 0;       // phase of a 40-second cycle
  bool trackerPulsed = false;  // the beat values below only for places that ask for beats
  float trackerPulse = 0;
  bool trackerLocked = false;
  double trackerBeats = 0;
  std::uint64_t fixedZero = 0;
  bool fixedFlag1 = false;
  double tempo = 0;  // beats a minute
  bool fixedFlag2 = false;
  bool melodyVoiced = false;  // the melody values only for places that ask for the melody
  float melodyNote = 0;
  bool melodyArrived = false;
  bool fixedFlag3 = true;
  bool fixedFlag4 = false;
  std::uint64_t frame = 0;
  std::uint64_t shown = 0;
  double gpuTotal = 0;  // filled by the live place after composing
};

}  // namespace lum
