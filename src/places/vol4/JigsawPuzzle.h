#pragma once
// The jigsaw's sense of time and progress: a puzzle clock in beats that follows the music's beat position,
// places a piece on every whole beat (two or three when the music swells), now and then holds a piece over one
// or two wrong places first, lets a finished puzzle be admired for eight beats, clears it over three and starts
// the next. Everything random comes from `unitHash` of the puzzle number, the beat count and the piece, so the
// same seeds and the same hearing replay the same puzzle.
#include <cstdint>
#include <vector>

#include "places/vol4/JigsawPoses.h"

namespace lum {

// A repeatable unit random number in [0, 1) from a key and a seed.
double unitHash(std::uint32_t key, std::uint32_t seed);

// The order a person might put the pieces in: a border piece first (chosen by `start`, 0 to 1 along the border
// clockwise from the top-left corner), then the assembled part grown outward-in, ring by ring, with an odd jump
// inward. Piece indices are row x cols + col.
std::vector<std::uint32_t> placingOrder(std::uint32_t cols, std::uint32_t rows, std::uint32_t orderSeed, double start);

// The order positions from `placed` on (but `tried`) whose pieces touch a placed piece: empty places at the edge
// of the assembled part where a wrong piece could plausibly be held.
std::vector<std::uint32_t> wrongSpots(std::uint32_t cols, std::uint32_t rows, std::uint32_t placed, std::uint32_t tried,
                                      std::uint32_t orderSeed, double start);

// 1 or 2 wrong places for a try.
std::uint32_t tryCount(std::uint32_t number, std::uint32_t beatsCounted, std::uint32_t seed);

struct JigsawPuzzle {
  std::uint32_t seed = 0;
  std::uint32_t seed2 = 0;  // 0 when every puzzle is to be the same
  std::uint32_t number = 0;
  double time = 0;  // in beats
  double lastBeat = 0;
  bool started = false;
  std::uint32_t placed = 0;
  std::vector<double> placedAt;  // by order position; -1 while not placed
  double finish = -1;
  double level = 0;
  std::uint32_t beatsCounted = 0;
  std::int32_t trying = -1;
  std::uint32_t spot1 = 0;
  std::uint32_t spot2 = 0;
  std::uint32_t tries = 1;
  double tryStart = 0;
  double sweep = -1;
  double rate = 0;  // beats a second
  double sinceBeat = 0;
  double smoothAcc = 0;
  std::vector<PiecePose> sweepPoses;  // by order position

  // Once an unpaused frame, with the hearing's beat position, the mean band level and the time step.
  void step(std::uint32_t cols, std::uint32_t rows, double beat, double level, double dt);
  void startSweep(std::vector<PiecePose> poses);
  // 0 to 1 over the three beats of a sweep or of the clearing after the admired finish; 0 otherwise.
  double clearingPhase() const;
  std::uint32_t orderSeed() const;
  double startFraction() const;
  // No piece placed, not finished, not sweeping and no wrong try under way.
  bool idle() const { return placed == 0 && finish < 0 && sweep < 0 && trying < 0; }

 private:
  void resetPlacements(std::uint32_t pieces);
  void wholeBeat(std::uint32_t cols, std::uint32_t rows, double t, double loudness);
  bool startTry(std::uint32_t cols, std::uint32_t rows, std::uint32_t key, double t);
  void place(std::uint32_t pieces, double t, double loudness);
};

}  // namespace lum
