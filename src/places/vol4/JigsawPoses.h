#pragma once
// Where each jigsaw piece is at any puzzle time: on its pile beside the board, flying to its place, held over a
// wrong place and wiggled, settled, or flying to the next puzzle's pile; and the matrix the piece vertex
// function receives. Board space: x to the right, y with the picture's rows, z up from the table, in board units
// (the board is 0.795 by 0.53, centred on (0, 0.006)); angles in radians.
#include <array>
#include <cstdint>
#include <vector>

namespace lum {

struct JigsawPuzzle;

struct PiecePose {
  double x = 0;
  double y = 0;
  double z = 0;        // above the table
  double yaw = 0;      // about the vertical
  double tilt = 0;     // about a horizontal axis
  double azimuth = 0;  // direction of that axis in the table's plane
  double hover = 0;    // the height the piece likes to fly at; 0 on the board
};

// Four columns of four floats: the piece tilted, then turned, then moved to its place.
using PieceInstance = std::array<float, 16>;

inline constexpr double kBoardWidth = 0.795;
inline constexpr double kBoardHeight = 0.53;
inline constexpr double kBoardCentreY = 0.006;

// A piece's size in board units for a cut (the whole board for a count of 0).
double pieceWidth(std::uint32_t cols);
double pieceHeight(std::uint32_t rows);
// The extra height a tilted piece needs, and the margin of the pile region in flight.
double pieceLift(std::uint32_t cols, std::uint32_t rows);

PiecePose boardPose(std::uint32_t col, std::uint32_t row, std::uint32_t cols, std::uint32_t rows);
// Every piece's pose on the pile of puzzle `number`, by piece index: spread out, each a little higher.
std::vector<PiecePose> pilePoses(std::uint32_t cols, std::uint32_t rows, std::uint32_t number, std::uint32_t seed);
// Out of the pile: a lift, a smooth travel that leaves the pile region before coming down, a settle.
PiecePose flyFromPile(const PiecePose& from, const PiecePose& to, double phase, bool flip, double lift);
// Off the board to the next pile: pieces far from the centre leave later; each hops and spins once or twice.
PiecePose flyToPile(const PiecePose& from, const PiecePose& to, double phase, double lift, std::uint32_t seed);

// The places a piece is taken to and from: its pile, its board place, the next pile, and the board places of the
// two wrong spots of a try.
struct PiecePlaces {
  PiecePose pile;
  PiecePose board;
  PiecePose next;
  PiecePose spot1;
  PiecePose spot2;
};

// The pose now of the piece at order position `p` of the puzzle.
PiecePose piecePose(const JigsawPuzzle& puzzle, std::uint32_t p, bool flip, const PiecePlaces& places,
                    std::uint32_t cols, std::uint32_t rows);

PieceInstance pieceMatrix(const PiecePose& pose);

}  // namespace lum
