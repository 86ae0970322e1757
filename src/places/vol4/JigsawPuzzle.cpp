/*
 * Runs a puzzle in beats. step turns the rising beat count into puzzle time and detects whole
 * beats; on each, wholeBeat either starts a wrong try or places the next one to three pieces, with
 * positions counted along the order placingOrder yields. Every random choice goes through
 * unitHash, keyed by puzzle number, beat count or position, so the same seeds replay the same
 * order, tries and counts. piecePose reads the resulting state (placedAt, trying, finish, sweep)
 * to pose each piece. Once a finished puzzle has flown off or a sweep ends, step moves to the next
 * number and resets the placements.
 */
#include "places/vol4/JigsawPuzzle.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

constexpr std::uint32_t kGolden = 0x9E3779B1u;

std::uint32_t borderDistance(std::uint32_t piece, std::uint32_t cols, std::uint32_t rows) {
  const std::uint32_t col = piece % cols, row = piece / cols;
  // Which ring the piece lies in: 0 on the edge, 1 just inside it, and so on.
  return std::min({row, rows - 1 - row, col, cols - 1 - col});
}

// The border cells clockwise from the top-left corner; for a board one cell wide or high, every cell.
std::vector<std::uint32_t> borderWalk(std::uint32_t cols, std::uint32_t rows) {
  std::vector<std::uint32_t> walk;
  // seen keeps a one-row or one-column board from listing a cell twice; a 10 x 7 board walks 10 +
  // 6 + 9 + 5 = 30 cells.
  std::vector<bool> seen(std::size_t(cols) * rows, false);
  const auto visit = [&](std::uint32_t col, std::uint32_t row) {
    const std::uint32_t piece = row * cols + col;
    if (!seen[piece]) walk.push_back(piece);
    seen[piece] = true;
  };
  for (std::uint32_t col = 0; col < cols; ++col) visit(col, 0);
  for (std::uint32_t row = 1; row < rows; ++row) visit(cols - 1, row);
  // The `col-- > 0` form counts down without wrapping the unsigned index below zero.
  for (std::uint32_t col = cols - 1; col-- > 0;) visit(col, rows - 1);
  for (std::uint32_t row = rows - 1; row-- > 1;) visit(0, row);
  return walk;
}

// Calls `each` with every side neighbour of the piece that lies inside the board.
template <class Each>
void forNeighbours(std::uint32_t piece, std::uint32_t cols, std::uint32_t rows, Each each) {
  const std::uint32_t col = piece % cols, row = piece / cols;
  if (col > 0) each(piece - 1);
  if (col + 1 < cols) each(piece + 1);
  if (row > 0) each(piece - cols);
  if (row + 1 < rows) each(piece + cols);
}

double pickWeight(std::uint32_t piece, std::uint32_t first, std::uint32_t cols, std::uint32_t rows,
                  const std::vector<bool>& inOrder) {
  // Weighted by how many placed neighbours the piece already touches, at least one for any
  // candidate, so filling in gaps is favoured.
  static constexpr double kCornerWeights[5] = {0, 1, 3, 6, 10};
  std::uint32_t joined = 0;
  forNeighbours(piece, cols, rows, [&](std::uint32_t other) { joined += inOrder[other] ? 1 : 0; });
  const double dx = std::abs(double(piece % cols) - double(first % cols));
  const double dy = std::abs(double(piece / cols) - double(first / cols));
  // Pieces near the first one also gain: one step away weighs 1 + 6 / 2 = 4 times, ten steps away
  // about 1.5 times.
  return (1.0 + 6.0 / (dx + dy + 1.0)) * kCornerWeights[joined];
}

}  // namespace

double unitHash(std::uint32_t key, std::uint32_t seed) {
  std::uint32_t x = key;
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= seed * kGolden;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  // Dividing by 2^32 keeps the result in [0, 1).
  return x / 4294967296.0;
}

std::vector<std::uint32_t> placingOrder(std::uint32_t cols, std::uint32_t rows, std::uint32_t orderSeed, double start) {
  const std::uint32_t n = cols * rows;
  std::vector<std::uint32_t> order;
  if (n == 0) return order;
  const std::vector<std::uint32_t> border = borderWalk(cols, rows);
  const auto count = std::uint32_t(border.size());
  // start picks where along the border walk the first piece lies; 0 gives the top-left corner, and
  // values of 1 or more are held to the last border cell.
  const std::uint32_t k = std::min(count - 1, std::uint32_t(std::floor(std::max(0.0, start) * count)));
  const std::uint32_t first = border[k];
  std::vector<bool> inOrder(n, false);
  order.push_back(first);
  inOrder[first] = true;
  // base gives each cut its own draws; within a step, base + 2 * len decides inward steps and base
  // + 1 + 2 * len the pick.
  const std::uint32_t base = cols * 7919u + rows * 104729u;
  std::vector<double> weights(n);
  while (order.size() < n) {
    const auto len = std::uint32_t(order.size());
    // Candidates are unplaced pieces with a placed side neighbour, so the placed pieces form one
    // connected patch.
    std::uint32_t least = ~0u, most = 0;
    std::vector<bool> candidate(n, false);
    for (std::uint32_t piece = 0; piece < n; ++piece) {
      if (inOrder[piece]) continue;
      forNeighbours(piece, cols, rows,
                    [&](std::uint32_t other) { candidate[piece] = candidate[piece] || inOrder[other]; });
      if (!candidate[piece]) continue;
      least = std::min(least, borderDistance(piece, cols, rows));
      most = std::max(most, borderDistance(piece, cols, rows));
    }
    // Usually only candidates in the outermost ring among them are eligible, so the frame fills
    // first; with chance 0.16, when deeper candidates exist, only those deeper ones are.
    const bool inward = most > least && unitHash(base + 2 * len, orderSeed) < 0.16;
    double total = 0;
    for (std::uint32_t piece = 0; piece < n; ++piece) {
      const std::uint32_t m = candidate[piece] ? borderDistance(piece, cols, rows) : 0;
      const bool eligible = candidate[piece] && (inward ? m > least : m == least);
      weights[piece] = eligible ? pickWeight(piece, first, cols, rows, inOrder) : 0.0;
      total += weights[piece];
    }
    if (total <= 0) break;
    // Roulette pick over the weights; if rounding leaves target at or above zero, the last
    // weighted piece is taken.
    double target = unitHash(base + 1 + 2 * len, orderSeed) * total;
    std::uint32_t chosen = n;
    for (std::uint32_t piece = 0; piece < n; ++piece) {
      if (weights[piece] <= 0) continue;
      chosen = piece;
      target -= weights[piece];
      if (target < 0) break;
    }
    order.push_back(chosen);
    inOrder[chosen] = true;
  }
  return order;
}

std::vector<std::uint32_t> wrongSpots(std::uint32_t cols, std::uint32_t rows, std::uint32_t placed, std::uint32_t tried,
                                      std::uint32_t orderSeed, double start) {
  // The order is rebuilt in full from the same seed and start, so its positions agree with the
  // placed pieces, which are order[0] to order[placed - 1].
  const std::vector<std::uint32_t> order = placingOrder(cols, rows, orderSeed, start);
  const auto n = std::uint32_t(order.size());
  std::vector<std::uint32_t> orderOf(std::size_t(cols) * rows, n);
  for (std::uint32_t p = 0; p < n; ++p) orderOf[order[p]] = p;
  std::vector<std::uint32_t> spots;
  // A wrong spot is a later position, other than the tried piece, whose board cell touches an
  // already placed piece, so the held piece is shown beside the finished part.
  for (std::uint32_t p = std::min(n, placed); p < n; ++p) {
    if (p == tried) continue;
    bool touches = false;
    forNeighbours(order[p], cols, rows, [&](std::uint32_t other) { touches = touches || orderOf[other] < placed; });
    if (touches) spots.push_back(p);
  }
  return spots;
}

std::uint32_t tryCount(std::uint32_t number, std::uint32_t beatsCounted, std::uint32_t seed) {
  // About three tries in ten go to two wrong spots.
  return unitHash(((number * 7919u + beatsCounted) << 6) | 57u, seed) < 0.3 ? 2 : 1;
}

// Without seed2 every puzzle uses seed alone and starts at the top-left corner; with it each
// puzzle number gets its own order and start.
std::uint32_t JigsawPuzzle::orderSeed() const { return seed ^ (seed2 != 0 ? seed2 + number * kGolden : 0u); }

double JigsawPuzzle::startFraction() const { return seed2 != 0 ? unitHash(number * 7919u + 71u, seed2) : 0.0; }

// The same 0-to-1 phase piecePose uses for the sweep and finish flights.
double JigsawPuzzle::clearingPhase() const {
  if (sweep >= 0) return std::clamp((time - sweep) / 3.0, 0.0, 1.0);
  if (finish < 0) return 0.0;
  return std::clamp((time - finish - 8.0) / 3.0, 0.0, 1.0);
}

void JigsawPuzzle::startSweep(std::vector<PiecePose> poses) {
  sweepPoses = std::move(poses);
  sweep = time;
  trying = -1;
}

void JigsawPuzzle::resetPlacements(std::uint32_t pieces) {
  // placedAt is indexed by order position; -1 means still on the pile.
  placedAt.assign(pieces, -1.0);
  placed = 0;
  beatsCounted = 0;
  trying = -1;
  finish = -1;
  sweep = -1;
  sweepPoses.clear();
}

void JigsawPuzzle::step(std::uint32_t cols, std::uint32_t rows, double beat, double loudness, double dt) {
  const std::uint32_t pieces = cols * rows;
  // Non-finite or negative beats and an empty cut return before anything changes.
  if (pieces == 0 || !std::isfinite(beat) || beat < 0) return;
  if (placedAt.size() != pieces) resetPlacements(pieces);
  const double heardLevel = std::isfinite(loudness) ? std::max(0.0, loudness) : 0.0;
  const double clampedDt = std::isfinite(dt) ? std::clamp(dt, 0.0, 0.25) : 0.0;
  double moved = 0;
  if (started) {
    // moved is capped at half a beat, so a jump in the count cannot rush the puzzle.
    moved = std::clamp(beat - lastBeat, 0.0, 0.5);
    if (std::isfinite(dt)) sinceBeat = std::min(60.0, sinceBeat + std::max(0.0, dt));
    if (moved > 0) {
      const double since = sinceBeat;
      sinceBeat = 0;
      // The tempo estimate only takes frames 1 to 250 ms apart with a step below half a beat; each
      // sample, held to 0.4 to 5 beats per second, pulls the rate with a time constant of two
      // seconds.
      if (moved < 0.5 && since >= 0.001 && since <= 0.25) {
        const double sample = std::clamp(moved / since, 0.4, 5.0);
        rate = rate <= 0 ? sample : rate + (sample - rate) * (1.0 - std::exp(-0.5 * since));
      }
    }
  }
  // While pieces fly to the next pile, time advances every frame at the estimated rate instead of
  // jumping on beats; smoothAcc holds what was paced since the last beat, so a beat adds only the
  // rest. Example: rate 2 and dt 1/60 give 0.033 per frame.
  const bool smooth = sweep >= 0 || (finish >= 0 && time > finish + 8.0);
  double advance = moved;
  if (smooth) {
    const double paced = std::min(0.5, clampedDt * rate);
    if (moved > 0) {
      advance = std::min(0.5, std::max(paced, moved - smoothAcc));
      smoothAcc = 0;
    } else {
      advance = paced;
      smoothAcc += paced;
    }
  } else {
    smoothAcc = 0;
  }
  time += advance;
  if (!started) level = heardLevel;
  if (!smooth && moved > 0 && std::floor(beat) != std::floor(lastBeat) && placed < pieces && sweep < 0) {
    // The beat's time is backed off by how far past the whole beat the count already is: from 3.9
    // to 4.1, moved is 0.2 and the beat lies 0.1 before the new time.
    wholeBeat(cols, rows, time - std::min(moved, beat - std::floor(beat)), heardLevel);
  }
  // A try ends once its return flight is over, 2 * tries + 1 units after it began.
  if (trying >= 0 && time - tryStart >= 2.0 * tries + 1.0) trying = -1;
  // level follows loudness slowly, by puzzle time, starting from the first heard value; place
  // measures swells against it.
  if (started) level += (heardLevel - level) * (1.0 - std::exp(-0.25 * advance));
  // A finished puzzle needs 8 units admired plus the 3-unit flight away; a sweep needs its 3-unit
  // flight.
  if ((finish >= 0 && time >= finish + 11.0) || (sweep >= 0 && time >= sweep + 3.0)) {
    ++number;
    resetPlacements(pieces);
  }
  lastBeat = beat;
  started = true;
}

void JigsawPuzzle::wholeBeat(std::uint32_t cols, std::uint32_t rows, double t, double loudness) {
  const std::uint32_t pieces = cols * rows;
  ++beatsCounted;
  const std::uint32_t key = (number * 7919u + beatsCounted) << 6;
  if (trying < 0) {
    // A try needs two placed pieces and six still on the pile, and starts on about 16% of beats.
    const bool mayTry = placed >= 2 && pieces - placed >= 6 && unitHash(key | 55u, seed) < 0.16;
    // A started try takes this beat instead of placing.
    if (mayTry && startTry(cols, rows, key, t)) return;
  } else if (t - tryStart < 2.0 * tries - 0.000001) {
    return;
  }
  place(pieces, t, loudness);
}

bool JigsawPuzzle::startTry(std::uint32_t cols, std::uint32_t rows, std::uint32_t key, double t) {
  const std::uint32_t pieces = cols * rows;
  // Positions from placed + 5 up to the last can be tried: with 70 pieces and 10 placed, ahead =
  // 55 and pos runs from 15 to 69.
  const std::uint32_t ahead = pieces - placed - 5;
  const std::uint32_t pos = pieces - 1 - std::uint32_t(std::floor(unitHash(key | 56u, seed) * ahead));
  const std::vector<std::uint32_t> spots = wrongSpots(cols, rows, placed, pos, orderSeed(), startFraction());
  if (spots.empty()) return false;
  const auto len = std::uint32_t(spots.size());
  trying = std::int32_t(pos);
  const std::uint32_t i = std::min(len - 1, std::uint32_t(std::floor(unitHash(key | 58u, seed) * len)));
  spot1 = spot2 = spots[i];
  tries = len == 1 ? 1 : tryCount(number, beatsCounted, seed);
  if (tries == 2) {
    // k + 1 runs from 1 to len - 1, so spot2 is never the same spot as spot1.
    const std::uint32_t k = std::min(len - 2, std::uint32_t(std::floor(unitHash(key | 59u, seed) * (len - 1))));
    spot2 = spots[(i + k + 1) % len];
  }
  tryStart = t;
  return true;
}

void JigsawPuzzle::place(std::uint32_t pieces, double t, double loudness) {
  std::uint32_t count = 1;
  if (std::isfinite(level) && loudness > 0 && level > 0) {
    // How much louder this beat is than the slow level: with level 0.4 and loudness 0.56 the swell
    // is 0.4, placing 2.
    const double swell = (loudness - level) / level;
    count = swell > 0.5 ? 3 : swell > 0.2 ? 2 : 1;
  }
  count = std::min(count, pieces - placed);
  // Placing stops short of the held piece's position while its try lasts.
  if (trying >= 0) count = std::min(count, std::uint32_t(trying) - placed);
  for (std::uint32_t k = 0; k < count; ++k) placedAt[placed + k] = t;
  placed += count;
  // The last piece lands one unit after leaving the pile, and the admiring counts from there.
  if (placed == pieces) finish = t + 1.0;
}

}  // namespace lum
