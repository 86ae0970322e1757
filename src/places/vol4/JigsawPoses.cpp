/*
 * Poses are pure functions of the puzzle's state and a piece's saved places, so nothing here keeps
 * state between frames. piecePose chooses the phase: a sweep or finished-puzzle flight to the next
 * pile via flyToPile, a one-unit flight from the pile via flyFromPile once placedAt is set, rest
 * on the pile, or the scripted wrong try. pieceMatrix then turns the pose into the instance
 * matrix. pilePoses scatters a pile from unitHash alone. Both flights measure against the turned
 * pile rectangle with edgeCrossing, so a piece is high enough where it leaves or enters the pile.
 */
#include "places/vol4/JigsawPoses.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "places/vol4/JigsawPuzzle.h"

namespace lum {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The pile region: a rectangle beside the board, turned by about eight degrees.
constexpr double kPileX = 0.02;
constexpr double kPileY = 0.5;
// Cosine and sine of the pile's turn; inPile applies the inverse turn and pilePoses the forward
// one, so the two must stay a matching pair.
constexpr double kPileCos = 0.9902160;
constexpr double kPileSin = 0.1395430;

// Smooth 0-to-1 easing with zero slope at both ends; flyFromPile inverts it with the closed form
// 0.5 - sin(asin(1 - 2y) / 3), which gives 0 for y = 0 and 1 for y = 1.
double smoothstep(double x) { return x * x * (3.0 - 2.0 * x); }
double mix(double a, double b, double t) { return a + (b - a) * t; }

struct PileCoordinates {
  double u = 0;
  double w = 0;
};

// A board point in the pile's own frame: u along the pile's longer side, w across it, both
// measured from (kPileX, kPileY).
PileCoordinates inPile(const PiecePose& pose) {
  const double dx = pose.x - kPileX, dy = pose.y - kPileY;
  return {kPileCos * dx + kPileSin * dy, -kPileSin * dx + kPileCos * dy};
}

// How far along the path from `inside` toward `outside` (0 to 1) the path crosses the pile region's edge, for
// an `outside` point beyond a side and moving away from `inside`; 1 when it never leaves.
double edgeCrossing(PileCoordinates inside, PileCoordinates outside, double lift) {
  // Half sizes of the pile rectangle grown by the lift margin; an axis on which `outside` stays
  // inside leaves t alone. Example: inside.u = 0, outside.u = 0.5 and hu = 0.3 give t = 0.6.
  const double hu = 0.24 + lift, hw = 0.15 + lift;
  double t = 1.0;
  const auto side = [&t](double from, double to, double half) {
    if (to < -half && to < from) t = std::min(t, (-half - from) / (to - from));
    if (to > half && to > from) t = std::min(t, (half - from) / (to - from));
  };
  side(inside.u, outside.u, hu);
  side(inside.w, outside.w, hw);
  return std::clamp(t, 0.0, 1.0);
}

PiecePose wiggled(PiecePose hover, double g) {
  // Three full swings over one unit, fading to 70% amplitude, and zero at g = 0 and g = 1, so the
  // wiggle joins the flight before it and the slide or return after it without a jump.
  const double q = std::sin(6.0 * kPi * g) * (1.0 - 0.3 * g);
  hover.x += 0.0036 * q;
  hover.yaw += 0.15 * q;
  return hover;
}

PiecePose slid(const PiecePose& a, const PiecePose& b, double g) {
  const double s = smoothstep(std::clamp(g, 0.0, 1.0));
  PiecePose pose;
  pose.x = mix(a.x, b.x, s);
  pose.y = mix(a.y, b.y, s);
  pose.yaw = mix(a.yaw, b.yaw, s);
  // A small arc over the slide, 0.03 high at its middle.
  pose.z = mix(a.z, b.z, s) + 0.12 * g * (1.0 - g);
  return pose;
}

PiecePose heldOver(const PiecePose& spot, double across, double size, double yaw) {
  PiecePose hover = spot;
  // Shifted sideways by `across` (±1) and a little toward smaller y, scaled by `size`, and lifted
  // just above the board pieces' height of 0.0022.
  hover.x += 0.012 * size * across;
  hover.y -= 0.0072 * size;
  hover.z += 0.004;
  hover.yaw = yaw;
  return hover;
}

// A wrong try: out to the first wrong place, a wiggle, perhaps a slide to a second and a wiggle there, then back
// to the pile along the outward flight run backwards.
PiecePose tried(const JigsawPuzzle& puzzle, bool flip, const PiecePlaces& places, double size, double lift) {
  const PiecePose& pile = places.pile;
  // The side depends only on the pile pose, so a piece keeps the same side on every frame of its
  // try, and the second spot is held from the opposite side.
  const double side = std::fmod(11.0 * pile.x + 3.0 * pile.azimuth + 7.0, 1.0) < 0.5 ? -1.0 : 1.0;
  const PiecePose hover1 = heldOver(places.spot1, side, size, 0.22 * side);
  const PiecePose hover2 = heldOver(places.spot2, -side, size, -0.22 * side);
  // g counts puzzle time since the try began: 1 out, 1 per wiggle, 1 for the slide, 1 back, so a
  // try lasts 2 * tries + 1, the span after which step clears `trying`.
  const double g = puzzle.time - puzzle.tryStart;
  const bool twice = puzzle.tries == 2;
  if (g < 1.0) return flyFromPile(pile, hover1, std::clamp(g, 0.0, 1.0), flip, lift);
  if (g < 2.0) return wiggled(hover1, g - 1.0);
  if (twice && g < 3.0) return slid(hover1, hover2, g - 2.0);
  if (twice && g < 4.0) return wiggled(hover2, g - 3.0);
  const double back = twice ? 4.0 : 2.0;
  // The return replays the outward flight with phase running from 1 down to 0; after that the
  // phase stays 0, which puts the piece back at its pile position.
  const double phase = g - back > 1.0 ? 0.0 : 1.0 - std::max(0.0, g - back);
  return flyFromPile(pile, twice ? hover2 : hover1, phase, false, lift);
}

}  // namespace

double pieceWidth(std::uint32_t cols) { return cols == 0 ? kBoardWidth : kBoardWidth / cols; }
double pieceHeight(std::uint32_t rows) { return rows == 0 ? kBoardHeight : kBoardHeight / rows; }
// Scales with the larger piece side: a 10 x 7 cut (0.0795 by about 0.0757) gives about 0.064.
double pieceLift(std::uint32_t cols, std::uint32_t rows) {
  return 0.08 * std::max(pieceWidth(cols), pieceHeight(rows)) / 0.1;
}

PiecePose boardPose(std::uint32_t col, std::uint32_t row, std::uint32_t cols, std::uint32_t rows) {
  PiecePose pose;
  // Cell centres counted from the board's middle; with cols = 10, col 0 sits 4.5 cells left, at x
  // = -0.358.
  const double cellX = cols == 0 ? 0.5 : col + 0.5 - cols / 2.0;
  const double cellY = cols == 0 ? 0.5 : row + 0.5 - rows / 2.0;
  pose.x = pieceWidth(cols) * cellX;
  pose.y = kBoardCentreY + pieceHeight(rows) * cellY;
  pose.z = 0.0022;
  return pose;
}

std::vector<PiecePose> pilePoses(std::uint32_t cols, std::uint32_t rows, std::uint32_t number, std::uint32_t seed) {
  const std::uint32_t n = cols * rows;
  // h keeps each piece clear of the pile rectangle's edges; halfU and halfW are what is left for
  // the centres, never negative.
  const double h = 0.8 * std::max(pieceWidth(cols), pieceHeight(rows));
  const double halfU = std::max(0.0, 0.2345 - h), halfW = std::max(0.0, 0.1445 - h);
  // Each later piece sits a little higher, at most 0.0002 apart and 0.03 over the whole pile: 70
  // pieces step 0.0002, 294 pieces about 0.0001.
  const double step = n == 0 ? 0.0 : std::min(0.03 / n, 0.0002);
  std::vector<PiecePose> poses(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    // Shifting by six bits leaves room for per-draw offsets: the candidate draws use key + 0 to 46
    // and the pose draws add 52, 60, 61 and 62, so no two draws of one pile share a key.
    const std::uint32_t key = (number * 7919u + i) << 6;
    double bestGap = -1.0;
    // Best of 16 random spots: keep the one whose nearest earlier piece is farthest away, which
    // spreads the pile evenly; the first piece takes its first spot. The cost grows with the
    // square of the piece count.
    for (std::uint32_t j = 0; j < 16; ++j) {
      const double u = (2.0 * unitHash(key + 3 * j, seed) - 1.0) * halfU;
      const double w = (2.0 * unitHash(key + 3 * j + 1, seed) - 1.0) * halfW;
      const double x = kPileX + kPileCos * u - kPileSin * w, y = kPileY + kPileSin * u + kPileCos * w;
      double gap = std::numeric_limits<double>::infinity();
      for (std::uint32_t e = 0; e < i; ++e) gap = std::min(gap, std::hypot(x - poses[e].x, y - poses[e].y));
      if (gap > bestGap) {
        bestGap = gap;
        poses[i].x = x;
        poses[i].y = y;
      }
      if (i == 0) break;
    }
    PiecePose& pose = poses[i];
    pose.yaw = (2.0 * unitHash(key | 61u, seed) - 1.0) * kPi;
    pose.tilt = 0.3 * unitHash(key | 60u, seed);
    pose.azimuth = kTwoPi * unitHash(key | 52u, seed);
    // Base height, plus the stacking step, plus h * sin(tilt) so a tilted piece's low edge stays
    // above the table; h equals pieceLift, so flights remove exactly this part again as lift *
    // |sin(tilt)|.
    pose.z = 0.0037 + (i + 1) * step + h * std::sin(pose.tilt);
    pose.hover = 0.06 + 0.04 * unitHash(key | 62u, seed);
  }
  return poses;
}

PiecePose flyFromPile(const PiecePose& from, const PiecePose& to, double phase, bool flip, double lift) {
  // The first 19% of the phase is only the rise; travel across runs over the rest.
  const double s = smoothstep(std::clamp((phase - 0.19) / 0.81, 0.0, 1.0));
  const double t = edgeCrossing(inPile(from), inPile(to), lift);
  // leaves is the phase at which the straight path crosses the pile edge, found by inverting the
  // smoothstep; t = 0.5 gives 0.19 + 0.81 * 0.5 = 0.595.
  const double leaves = 0.19 + 0.81 * (0.5 - std::sin(std::asin(1.0 - 2.0 * t) / 3.0));
  // settle, where the descent starts, is 0.85 or earlier; when the piece leaves the pile later, it
  // is chosen so that at `leaves` the fall's input equals q, held between 0.85 and min(0.97,
  // leaves).
  double settle = std::min(0.85, leaves);
  if (leaves > 0.85) {
    const double r = from.hover > 0 ? from.hover : 0.06;
    const double n = std::min(1.0, 0.051 / std::max(0.000001, r));
    const double q = 0.5 - std::sin(std::asin(2.0 * n - 1.0) / 3.0);
    const double o = (leaves - q) / std::max(0.000001, 1.0 - q);
    settle = o > std::min(0.97, leaves) ? std::min(0.97, leaves) : std::max(0.85, o);
  }
  PiecePose pose;
  pose.x = mix(from.x, to.x, s);
  pose.y = mix(from.y, to.y, s);
  pose.yaw = mix(from.yaw, to.yaw, s);
  // A flip adds a full turn to the starting tilt, so the piece rolls over once on the way.
  pose.tilt = (1.0 - s) * (from.tilt + (flip ? kTwoPi : 0.0)) + s * to.tilt;
  pose.azimuth = from.azimuth;
  const double a = std::abs(std::sin(from.tilt));
  // low removes the pile's tilt allowance, so base runs from the flat pile height to the board
  // height.
  const double low = from.z - lift * a;
  const double base = low + s * (to.z - low);
  const double height = from.hover > 0 ? from.hover : 0.06;
  const double rise = smoothstep(std::clamp(4.0 * phase, 0.0, 1.0));
  const double fall = smoothstep(std::clamp((phase - settle) / (1.0 - settle), 0.0, 1.0));
  const double raised = flip ? a * (1.0 - s) + (1.0 - a * (1.0 - s)) * (1.0 - std::pow(2.0 * s - 1.0, 10.0))
                             : std::abs(std::sin(pose.tilt));
  // The flat base, plus the hover rise over the first quarter of the phase that falls away from
  // settle on, plus the tilt allowance. In a flip, raised is 1 at s = 0.5 and 0 on arrival.
  pose.z = base + rise * (1.0 - fall) * (std::max(base, height) - base) + lift * raised;
  return pose;
}

PiecePose flyToPile(const PiecePose& from, const PiecePose& to, double phase, double lift, std::uint32_t seed) {
  // r is the distance from the board centre relative to 0.3975, half the board width; a piece at r
  // = 1 starts 12% of the phase late and hops half as high as a central one.
  const double r = std::min(1.0, std::hypot(from.x, from.y - kBoardCentreY) / 0.3975);
  const double q = edgeCrossing(inPile(to), inPile(from), lift);
  const double hop = 0.35 * (1.0 - 0.5 * r);
  const double low = from.z - lift * std::abs(std::sin(from.tilt));
  const double landing = to.z - lift * std::abs(std::sin(to.tilt));
  const double clearance = 0.051 - low;
  double delay = 0.0;
  // A piece starting below 0.051 holds back its move across until the hop has lifted it to 0.051
  // where it enters the pile rectangle: reach is where 4 * hop * s * (1 - s) first equals the
  // clearance, and 1 - cbrt(q) is where the cubic ease reaches the pile edge.
  if (clearance > 0) {
    const double reach = clearance >= hop ? 0.5 : 0.5 * (1.0 - std::sqrt(1.0 - clearance / hop));
    const double root = std::cbrt(q);
    delay = std::clamp((reach - (1.0 - root)) / std::max(0.000001, root), 0.0, 0.5);
  }
  const double late = 0.12 * r;
  const double s = std::clamp((phase - late) / (1.0 - late), 0.0, 1.0);
  const double x = (s - delay) / (1.0 - delay);
  const double u = x > 1.0 ? 0.0 : 1.0 - std::max(0.0, x);
  // Ease-out cubic: fast off the board, slow into the pile.
  const double v = 1.0 - u * u * u;
  const double turns =
      std::fmod(97.0 * std::abs(from.x) + 57.0 * std::abs(from.y) + seed / 4294967296.0, 1.0) < 0.5 ? 1.0 : 2.0;
  PiecePose pose;
  pose.x = mix(from.x, to.x, v);
  pose.y = mix(from.y, to.y, v);
  pose.yaw = mix(from.yaw, to.yaw, v);
  pose.tilt = (1.0 - v) * from.tilt + v * (to.tilt + kTwoPi * turns);
  pose.azimuth = to.azimuth;
  pose.hover = to.hover;
  const double a = std::abs(std::sin(from.tilt)), b = std::abs(std::sin(to.tilt));
  const double edge = a + (b - a) * v;
  const double flat = std::pow(2.0 * v - 1.0, 12.0 * turns);
  // A straight line from flat start to flat landing, the hop arc, and the tilt allowance; flat is
  // near 0 through most of the flight so a spinning piece gets the full lift, and 1 at both ends
  // so only the resting tilts count.
  pose.z = low + (landing - low) * v + 4.0 * hop * s * (1.0 - s) + lift * ((1.0 - edge) * (1.0 - flat) + edge);
  return pose;
}

PiecePose piecePose(const JigsawPuzzle& puzzle, std::uint32_t p, bool flip, const PiecePlaces& places,
                    std::uint32_t cols, std::uint32_t rows) {
  const double lift = pieceLift(cols, rows);
  bool afterSweep = false;
  // A sweep takes precedence. Pieces with a saved pose leave from it; the rest leave from their
  // board place, and while e is still 0 they keep their ordinary pose, skipping the finish check.
  if (puzzle.sweep >= 0) {
    const double e = std::clamp((puzzle.time - puzzle.sweep) / 3.0, 0.0, 1.0);
    if (p < puzzle.sweepPoses.size()) return flyToPile(puzzle.sweepPoses[p], places.next, e, lift, puzzle.seed);
    if (e > 0) return flyToPile(places.board, places.next, e, lift, puzzle.seed);
    afterSweep = true;
  }
  if (!afterSweep && puzzle.finish >= 0) {
    // A finished puzzle is admired for 8 units of puzzle time, then flown off over 3.
    const double e = std::clamp((puzzle.time - puzzle.finish - 8.0) / 3.0, 0.0, 1.0);
    if (e > 0) return flyToPile(places.board, places.next, e, lift, puzzle.seed);
  }
  if (puzzle.trying != std::int32_t(p)) {
    const double at = p < puzzle.placedAt.size() ? puzzle.placedAt[p] : -1.0;
    // A placed piece's flight lasts one unit of puzzle time from its placedAt.
    if (at >= 0) return flyFromPile(places.pile, places.board, std::clamp(puzzle.time - at, 0.0, 1.0), flip, lift);
    return places.pile;
  }
  // The size given to heldOver is the lift relative to 0.08, which equals the larger piece side
  // relative to 0.1.
  return tried(puzzle, flip, places, lift / 0.08, lift);
}

PieceInstance pieceMatrix(const PiecePose& pose) {
  const double cy = std::cos(pose.yaw), sy = std::sin(pose.yaw);
  const double ct = std::cos(pose.tilt), st = std::sin(pose.tilt);
  const double ca = std::cos(pose.azimuth), sa = std::sin(pose.azimuth);
  // R: the tilt about the axis (ca, sa, 0); rows of R.
  const double r[3][3] = {{ct + (1 - ct) * ca * ca, (1 - ct) * ca * sa, st * sa},
                          {(1 - ct) * sa * ca, ct + (1 - ct) * sa * sa, -st * ca},
                          {-st * sa, st * ca, ct}};
  const double z[3][3] = {{cy, -sy, 0}, {sy, cy, 0}, {0, 0, 1}};
  PieceInstance m{};
  // The columns of yaw times tilt, stored column-major with the position in the last column, so
  // the tilt is applied before the yaw.
  for (int col = 0; col < 3; ++col) {
    for (int row = 0; row < 3; ++row) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) sum += z[row][k] * r[k][col];
      m[std::size_t(4 * col + row)] = float(sum);
    }
  }
  m[12] = float(pose.x);
  m[13] = float(pose.y);
  m[14] = float(pose.z);
  m[15] = 1.0f;
  return m;
}

}  // namespace lum
