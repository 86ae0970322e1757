#pragma once
// Terminal B's fountain: two rings of water falling from the ceiling, shaped by 16 valves the music opens and
// closes. Each frame the fountain turns the band levels into smoothed valve levels, marks kicks and the passing
// of each beat, follows a loudness level and picks a figure and a colour from the phrase of 16 beats. The record
// pass writes one row of the valves' record for every moment (240 a second), so the water released in the last
// two seconds can still be seen falling.
#include <array>
#include <cstddef>
#include <cstdint>

namespace lum {

// The uniforms of every record draw, 28 floats: 16 valve levels, the kick, loud and beat-gap marks, the mean
// opening, the beat span of the frame, this frame's first row and row count, the figure, the phrase modulo 5
// and 4, and whether something is shown in the concourse.
struct TerminalFountainBlock {
  static constexpr int kKick = 16, kLoud = 17, kGap = 18, kOpening = 19, kBeatBefore = 20, kBeatNow = 21,
                       kFirstRow = 22, kRows = 23, kFigure = 24, kCycle = 25, kPair = 26, kShown = 27;
  std::array<float, 28> values{};
};
static_assert(sizeof(TerminalFountainBlock) == 112);

class TerminalFountain {
 public:
  static constexpr int kValves = 16;
  static constexpr int kFigures = 13;
  static constexpr std::uint32_t kRecordRows = 512;
  static constexpr std::uint32_t kMostRowsAFrame = 64;
  static constexpr double kMomentsASecond = 240;

  // Fills the block from this frame's bands, kick flag, beat position and cleaned time step (0 when the step
  // is not positive and finite), all but the row values and what is shown.
  void listen(TerminalFountainBlock& block, const float* bands, std::size_t count, bool kick, double beat,
              double step);
  // Counts this frame's moments into the record and writes the first row and row count into the block; a
  // frame long enough for more than 64 moments drops the rest.
  void countMoments(TerminalFountainBlock& block, double step);
  // The phrase of 16 beats the fountain is in.
  std::uint32_t phrase() const;

  std::array<float, kValves> levels{};
  double peak = 0;
  bool loud = false;
  double kickPulse = 0;
  double gapPulse = 0;
  double previousBeat = 0;
  bool previousBeatKnown = false;
  double momentFraction = 0;
  std::uint64_t momentsRecorded = 0;
  std::uint32_t kicksHeard = 0;
  std::uint32_t beatGaps = 0;
  float level = 0;
  std::array<float, 3> colour{};
  double beatBefore = 0;
  double beatNow = 0;
  std::uint32_t firstRow = 0;
  std::uint32_t rows = 0;

 private:
  void hearValves(const float* bands, std::size_t count, double step);
  void hearBeat(double beat, double step);
  void followColour(double step);
};

}  // namespace lum
