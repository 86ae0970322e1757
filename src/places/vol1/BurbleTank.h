#pragma once
// Burble's water on the processor: the coloured drops that sound events let fall into the tank ahead of the
// camera (at most 64, each living 20 s), and how finely each of the 48 × 48 water patches is subdivided on the
// graphics so that every ripple crest keeps its shape however far away it is.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lum {

// The record of the drops buffer the water's shaders read.
struct BurbleDrop {
  float x = 0;
  float z = 0;
  float strength = 0;
  float time = 0;  // seconds on the hearing's clock, when it fell
  float red = 0;
  float green = 0;
  float blue = 0;
  float zero = 0;
};
static_assert(sizeof(BurbleDrop) == 32);

// What one frame of sound tells the tank.
struct BurbleSound {
  std::uint64_t stream = 0;
  bool onset = false;
  float interval = 0;  // seconds between recent onsets, 0 when unknown
  float level = 0;
  double frequency = 0;  // the frequency that moved, 0 when none did
};

// Where the camera is when the drop falls.
struct BurbleEye {
  double x = 0;
  double z = 0;
  double heading = 0;
};

class BurbleTank {
 public:
  static constexpr std::size_t kCapacity = 64;
  static constexpr std::uint32_t kPatches = 48;  // a side
  static constexpr std::size_t kFactorRecord = 12;
  static constexpr float kLifetime = 20;
  static constexpr float kLargestFactor = 12;
  // Where the graphics draw with the processor they tessellate on one thread, and a tank full of rings cut twelve
  // times along each patch edge held the frame to a few pictures a second: there an edge is cut at most six times
  // (the same rings, with coarser crests).
  static constexpr float kProcessorLargestFactor = 6;
  static float largestFactor(bool processor) { return processor ? kProcessorLargestFactor : kLargestFactor; }
  static constexpr float kFieldOfView = 0.628319f;

  // The subdivision's ceiling for the device that draws the water.
  void drawnWith(bool processor) { largestFactor_ = largestFactor(processor); }

  // Removes the drops that lived out their time, or empties the tank for a new stream; then lets one drop fall
  // when the frame has an onset.
  void step(double now, const BurbleSound& sound, const BurbleEye& eye);

  // The drop a sound would make; its time is `now`.
  static BurbleDrop dropFor(double now, const BurbleSound& sound, const BurbleEye& eye);

  // The subdivision wanted at (x, z), relative to the grid's centre, for a picture `height` pixels high.
  float factorAt(float x, float z, float centreX, float centreZ, double now, float height) const;
  // The 48 × 48 records of four edge and two inside factors as half floats, row after row, into `records`
  // (which keeps its memory from frame to frame).
  void tessellationFactors(double now, float centreX, float centreZ, float height,
                           std::vector<std::uint16_t>& records) const;

  const BurbleDrop* drops() const { return drops_.data(); }
  std::size_t live() const { return live_; }
  std::uint64_t made() const { return made_; }
  const BurbleDrop& lastDrop() const { return last_; }
  float lastHue() const { return lastHue_; }
  double lastFrequency() const { return lastFrequency_; }

 private:
  void removeOld(double now);
  void add(const BurbleDrop& drop);

  float largestFactor_ = kLargestFactor;
  std::array<BurbleDrop, kCapacity> drops_{};
  std::size_t live_ = 0;
  std::uint64_t stream_ = 0;
  bool initialised_ = false;
  std::uint64_t made_ = 0;
  BurbleDrop last_{};
  float lastHue_ = 0;
  double lastFrequency_ = 0;
};

// The hue in turns a drop of `frequency` Hz takes: low sounds warm, high ones towards violet.
float burbleHue(double frequency);

}  // namespace lum
