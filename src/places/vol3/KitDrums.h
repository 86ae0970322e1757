#pragma once
// The Kit's five drums (kick, tom, snare, hi-hat, cymbal) and their shares of one particle pool: each frame the
// hearing is weighed in four bands (BandSums, as the Sea does), the drum heard struck throws a number of its
// particles from its cursor, and the records the kernels read are rewritten. Processor side only.
#include <array>
#include <cstddef>
#include <cstdint>

#include "places/common/BandSums.h"

namespace lum {

struct Heard;

// One drum as the kernels read it (76 bytes).
struct KitDrum {
  float colour[3] = {0, 0, 0};
  float zero = 0;
  std::uint32_t first = 0;   // first particle of the drum's range
  std::uint32_t count = 0;   // particles in the range
  std::uint32_t start = 0;   // the cursor when this frame's throw began; 0 when none
  std::uint32_t thrown = 0;  // particles thrown this frame; 0 when none
  float speed = 0;
  float spread = 0;
  float scale = 1;
  float left = 0;   // the bottom edge's ends, in the picture's height units
  float right = 0;
  float lean = 0;   // sideways push of this frame's throw
  float constants[4] = {1.0f, 0.5f, 0.8f, 1.5f};  // launch height, drag, life in seconds, glow
  float jitter = 0.012f;
};
static_assert(sizeof(KitDrum) == 76);

// The block every kit kernel and the resolve read (64 bytes).
struct KitUniforms {
  float dt = 0;
  float seconds = 0;
  float aspect = 1;
  float gravity = 1.35f;
  std::uint32_t count = 0;
  std::uint32_t drums = 5;
  std::uint32_t frame = 0;
  std::uint32_t seeding = 0;
  float halfPictureHeight = 0.5f;
  float radius = 0.0035f;
  float sparkle = 0.075f;
  float peak = 0;
  float floor = -0.95f;
  float floorBounce = 0.05f;
  float flashFade = 6.0f;  // the power a spark's light falls by over its life: a strike flashes and dies
  float unused = 0;
};
static_assert(sizeof(KitUniforms) == 64);

// The balance a strike of `drum` is thrown with: (R − L) / (L + R) of the right and left spectra summed over the
// drum's band (the hi-hat and cymbal share the hat band), within −1..1; 0 without two spectra of one size, a
// positive Nyquist, or anything heard in that band.
float kitPan(const Heard& heard, int drum);

class KitDrums {
 public:
  static constexpr std::size_t kDrums = 5;
  enum Drum : int { kNone = -1, kKick = 0, kTom = 1, kSnare = 2, kHat = 3, kCymbal = 4 };

  // Shares the pool: kick 0.4, tom 0.25, snare 0.17, hi-hat 0.11, the cymbal the rest.
  explicit KitDrums(std::uint32_t pool);

  // Each cursor at 0 when seeds are fixed, else at a point of its range drawn from the launch number.
  void startCursors(std::uint32_t launch, bool fixed);

  // One frame: clears last frame's throw, sets the edges from the aspect and, unless paused or quiet, throws
  // from the drum heard struck. Answers that drum, or kNone.
  int hear(const Heard* heard, float dt, bool paused, float aspect);

  const std::array<KitDrum, kDrums>& records() const { return drums_; }
  std::uint32_t cursor(std::size_t drum) const { return cursors_[drum]; }
  std::uint32_t hits(std::size_t drum) const { return hits_[drum]; }
  float lastPan() const { return lastPan_; }
  bool stereo() const { return stereo_; }
  std::uint32_t pool() const { return pool_; }

 private:
  void throwFrom(int drum, float strength, float pan);

  std::uint32_t pool_;
  std::array<KitDrum, kDrums> drums_{};
  std::array<std::uint32_t, kDrums> cursors_{};
  std::array<std::uint32_t, kDrums> hits_{};
  BandSums sums_{};
  float lastPan_ = 0;
  bool stereo_ = false;
};

}  // namespace lum
