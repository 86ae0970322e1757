#pragma once
// What the GPU tells the station hall after a frame completes, handed over under a mutex: each eye's last look
// at its grain (how many pixels still show the noise of a picture converging, and how strongly), filled by the
// completion of the frame that read it back and taken over by a later frame; and the line that sets the drawn
// maps against the traced ones.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>

namespace lum {

struct GrainLook {
  std::uint64_t rays = 0;     // the eye's rays a pixel when the look was asked
  std::uint64_t carries = 0;  // the eye's carry count then
  std::uint32_t looked = 0;   // pixels looked at
  std::uint32_t grainy = 0;   // pixels showing grain
  float most = 0;             // most grain, in levels
  std::array<std::uint32_t, 4> over{};  // pixels over 1, 2, 4 and 8 levels
  std::uint32_t unused = 0;
};
static_assert(sizeof(GrainLook) == 48);

class DepartureWatch {
 public:
  // Marks a look of `eye` in flight; false when one is already.
  bool startLook(int eye);
  // The completion of the frame that read the eye's 32 bytes back: the eye is no longer in flight, and a
  // complete read-back of at least 32 bytes becomes its fresh result.
  void finishLook(int eye, std::uint64_t rays, std::uint64_t carries, bool done, std::span<const std::byte> bytes);
  // Copies every fresh result into `seen` and marks it taken.
  void takeFresh(std::array<GrainLook, 3>& seen);
  bool inFlight(int eye);

 private:
  std::mutex mutex_;
  std::array<GrainLook, 3> results_{};
  std::array<bool, 3> inFlight_{};
  std::array<bool, 3> fresh_{};
};

// The comparison's line from its read-back of 14 counters; empty when the read-back is not done or shorter than
// 56 bytes.
std::string mapsComparisonLine(const char* tag, int eye, std::uint32_t width, std::uint32_t height, bool done,
                               std::span<const std::byte> bytes);

}  // namespace lum
