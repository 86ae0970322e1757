// The suitcases' buffer: 16-byte rows of little-endian floats, whole numbers stored as floats. Ten lane rows
// (first case, count, lane value), a counts row, the cases' inverse placements sorted by lane and position, the
// leashes' boxes and their round segments.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "places/common/JourneyHash.h"
#include "places/vol5/TerminalCases.h"

namespace lum {

namespace {

using Vec = TerminalPoint;

constexpr float kAcross = 0.9284767f;
constexpr std::uint32_t kMixer = 747796405u;
constexpr std::uint32_t kSwingSalt = 1571792722u, kStrideSalt = 1739942256u, kSideSalt = 3143573099u,
                        kLeashSalt = 252236646u;
// A cosine and sine pair (their squares sum to 1), the tilt of cases leaning on their wheels.
constexpr float kTiltCos = 0.8472551f, kTiltSin = 0.5311862f;
// Written as the last float of each segment record, telling loop and strap segments from the
// clip's pin.
constexpr float kLoopKind = 40, kPinKind = 20;
constexpr int kMostLeashes = 8;
constexpr float kLeashChance = 0.005f;
// The strap's resting ends in the traveller's frame: the start is loopPoint(0), the bottom of the
// hand loop, and the end is ringPoint(0) on the clip's ring.
constexpr Vec kStrapStart = {0.03f, 0.81f, 0.0f};
constexpr Vec kStrapEnd = {0.60114f, 0.261666f, 0.0f};
constexpr float kStrapBend = 0.2698788f;
constexpr float kRestingSag = 0.0796997547f;
constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

float draw(std::uint32_t seed, std::uint32_t salt) { return journeyUnit(seed * kMixer + salt); }

Vec plus(const Vec& a, const Vec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec times(const Vec& a, float k) { return {a[0] * k, a[1] * k, a[2] * k}; }
float dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float length(const Vec& a) { return std::sqrt(dot(a, a)); }
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Applies the whole frame, offset included; `turn` below uses only the first three columns, for
// directions.
Vec place(const TerminalFrame& m, const Vec& p) {
  Vec out{};
  for (std::size_t r = 0; r < 3; ++r) out[r] = m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2] + m[r][3];
  return out;
}

Vec turn(const TerminalFrame& m, const Vec& p) {
  Vec out{};
  for (std::size_t r = 0; r < 3; ++r) out[r] = m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2];
  return out;
}

Vec column(const TerminalFrame& m, std::size_t c) { return {m[0][c], m[1][c], m[2][c]}; }

// Every frame built here scales its three axes alike, so the first column's length is the scale.
float scaleOf(const TerminalFrame& m) { return length(column(m, 0)); }

TerminalFrame moved(TerminalFrame m, const Vec& sway) {
  const Vec by = turn(m, sway);
  for (std::size_t r = 0; r < 3; ++r) m[r][3] += by[r];
  return m;
}

// Quadratic Bézier through the control (kStrapBend, bend, 0); t = 0 and t = 1 hit the two ends
// whatever the bend.
Vec strapPoint(float bend, float t) {
  const Vec middle = {kStrapBend, bend, 0.0f};
  return plus(plus(times(kStrapStart, (1 - t) * (1 - t)), times(middle, 2 * t * (1 - t))), times(kStrapEnd, t * t));
}

float strapLength(float bend) {
  float sum = 0;
  for (int j = 0; j < 48; ++j) sum += length(minus(strapPoint(bend, float(j + 1) / 48), strapPoint(bend, float(j) / 48)));
  return sum;
}

float sagBend(int i) { return 0.57969975f - (float(i) * 0.56f / 15 + 0.2f); }

// The canonical strap's span and the swayed one.
float stretchOf(const Vec& handSway, const Vec& clipSway) {
  const Vec swayed = minus(plus(kStrapEnd, clipSway), plus(kStrapStart, handSway));
  return length(swayed) / length(minus(kStrapEnd, kStrapStart));
}

// Writes rows of floats into the buffer.
class Rows {
 public:
  explicit Rows(std::span<std::uint8_t, TerminalCases::kBufferBytes> out) : out_(out) {}
  void put(std::size_t byte, std::initializer_list<float> values) {
    std::memcpy(out_.data() + byte, values.begin(), values.size() * sizeof(float));
  }

 private:
  std::span<std::uint8_t, TerminalCases::kBufferBytes> out_;
};

struct LeashBox {
  // Starts inverted, so the first point taken sets both corners; a NaN coordinate is skipped on
  // its own axis only.
  Vec least = {1e9f, 1e9f, 1e9f};
  Vec most = {-1e9f, -1e9f, -1e9f};
  void take(const Vec& p, float radius) {
    for (std::size_t i = 0; i < 3; ++i) {
      if (std::isnan(p[i])) continue;
      least[i] = std::min(least[i], p[i] - radius);
      most[i] = std::max(most[i], p[i] + radius);
    }
  }
};

class LeashWriter {
 public:
  LeashWriter(Rows& rows, std::uint32_t& segments) : rows_(rows), segments_(segments) {}
  // Writes a 32-byte record (end, radius, end, kind) at the next index of the counter shared with
  // `pack`, with the radius scaled by the frame, then grows the box by both ends' spheres.
  void segment(const TerminalFrame& frame, const Vec& a, const Vec& b, float radius, float kind) {
    const Vec p = place(frame, a), q = place(frame, b);
    const float r = radius * scaleOf(frame);
    rows_.put(TerminalCases::kSegmentRecords + 32 * std::size_t(segments_), {p[0], p[1], p[2], r, q[0], q[1], q[2], kind});
    ++segments_;
    box.take(p, r);
    box.take(q, r);
  }
  LeashBox box;

 private:
  Rows& rows_;
  std::uint32_t& segments_;
};

// Ten points on a circle of radius 0.05 about (0.03, 0.86); j = 10 wraps to j = 0, closing the
// hand loop.
Vec loopPoint(int j) {
  const float a = kTwoPi * float(j) / 10;
  return {0.03f + 0.05f * std::sin(a), 0.86f - 0.05f * std::cos(a), 0.0f};
}

// Sixteen points on a circle of radius 0.055 about (0.62, 0.21, 0), in the plane of z and the unit
// direction (-0.3428978, 0.9393727, 0).
Vec ringPoint(int j) {
  const float a = kTwoPi * float(j) / 16;
  return {0.62f - 0.055f * 0.3428978f * std::cos(a), 0.21f + 0.055f * 0.9393727f * std::cos(a), 0.055f * std::sin(a)};
}

// An unscaled turn (a² + b² = 1) facing the walking direction at the lane point; tilted cases push
// the hand ahead by their lift, and a per-case draw sets the traveller 0.55 to one side or the
// other along the frame's z axis.
TerminalFrame travellerFrame(const TerminalCase& c) {
  const TerminalLane& lane = TerminalCases::lanes()[std::size_t(c.lane)];
  const float a = kAcross * lane.direction, b = 0.4f * a;
  const float k = std::clamp(c.size, 0.5f, 1.5f);
  const float lift = c.handle == 1 ? 0.3f + 0.5418099f * k : 0.0f;
  const Vec hand = TerminalCases::lanePoint(lane.value, c.position + lane.direction * lift);
  const float side = draw(c.seed, kSideSalt) < 0.5f ? -1.0f : 1.0f;
  return {{{a, 0, -b, hand[0] - 0.55f * side * b}, {0, 1, 0, 0}, {b, 0, a, hand[2] + 0.55f * side * a}}};
}

void writeLeash(const TerminalCase& c, double beatClock, LeashWriter& leash) {
  // One swing per beat at speed 1; the hand sways at half that rate, the clip at once and twice
  // it.
  const float phi = kTwoPi * float(double(c.speed) * beatClock + draw(c.seed, kStrideSalt));
  const Vec handSway = {0.08f * std::sin(0.5f * phi + 0.6f), 0.02f * std::sin(phi + 0.3f), 0.0f};
  const Vec clipSway = {0.02f * std::sin(2 * phi + 1.1f), 0.027f * std::sin(2 * phi + 1.1f), 0.065f * std::sin(phi)};
  const TerminalFrame traveller = travellerFrame(c);
  const TerminalFrame hand = moved(traveller, handSway), clip = moved(traveller, clipSway);
  // 10 loop, 16 ring, 1 pin and 14 strap segments give the 41 of kSegmentsALeash.
  for (int j = 0; j < 10; ++j) leash.segment(hand, loopPoint(j), loopPoint(j + 1), 0.006f, kLoopKind);
  for (int j = 0; j < 16; ++j) leash.segment(clip, ringPoint(j), ringPoint(j + 1), 0.009f, kLoopKind);
  leash.segment(clip, {0.6388594f, 0.1543345f, -0.002f}, {0.6388594f, 0.1543345f, 0.002f}, 0.012f, kPinKind);
  const TerminalFrame strap = terminalLeashFrame(traveller, handSway, clipSway);
  // The sag is chosen anew each frame so the stretched strap keeps about its resting length.
  const float bend = sagBend(terminalLeashSag(handSway, clipSway));
  for (int j = 0; j < 14; ++j) {
    leash.segment(strap, strapPoint(bend, float(j) / 14), strapPoint(bend, float(j + 1) / 14), 0.006f, kLoopKind);
  }
}

void writeCase(Rows& rows, std::size_t k, const TerminalCase& c, double beatClock) {
  const TerminalFrame m = c.pose(beatClock);
  const float scale = scaleOf(m);
  const Vec origin = column(m, 3);
  std::array<Vec, 3> inverse{};
  // The pose is a scaled rotation, so its inverse is the transpose over scale²: row r is column r
  // of m divided by scale², and each offset is -row·origin.
  for (std::size_t r = 0; r < 3; ++r) inverse[r] = times(column(m, r), 1 / (scale * scale));
  const float top = c.handle == 2 ? 0.78f : 1.038f;
  float reach = 0;
  // reach is the farthest any corner of the case's box lies along the lane from its position,
  // found through kAcross·(x + 0.4 z).
  for (int corner = 0; corner < 8; ++corner) {
    const Vec p = place(m, {corner & 1 ? 0.232f : -0.232f, corner & 2 ? top : -0.002f, corner & 4 ? 0.142f : -0.142f});
    reach = std::max(reach, std::fabs(kAcross * (p[0] + 0.4f * p[2]) - c.position));
  }
  // Adds 1 for tall and 2 for carried: a tall carried case stores 3.
  const float flags = float(c.tall) + (c.handle == 2 ? 2.0f : 0.0f);
  const std::size_t at = TerminalCases::kCaseRecords + 64 * k;
  rows.put(at, {inverse[0][0], inverse[0][1], inverse[0][2], -dot(inverse[0], origin), inverse[1][0], inverse[1][1],
                inverse[1][2], -dot(inverse[1], origin), inverse[2][0], inverse[2][1], inverse[2][2],
                -dot(inverse[2], origin), c.position, reach, float(c.look), flags});
}

}  // namespace

TerminalFrame TerminalCase::pose(double beatClock) const {
  const TerminalLane& l = TerminalCases::lanes()[std::size_t(lane)];
  const float a = kAcross * l.direction, b = 0.4f * a;
  const float k = std::clamp(size, 0.5f, 1.5f);
  const Vec at = TerminalCases::lanePoint(l.value, position);
  const float x = at[0], z = at[2];
  // Upright: scale k, the case's x axis along the walking direction, base on the floor at the lane
  // point.
  if (handle == 0) return {{{k * a, 0, -k * b, x}, {0, k, 0, 0}, {k * b, 0, k * a, z}}};
  // Tilted: the x axis lies across the lane and the up axis leans toward the walking direction;
  // the offsets put the case's point (0, 0, -0.14) on the floor, 0.14k ahead of the lane point.
  if (handle == 1) {
    const float rise = 0.14f * (1 - kTiltCos);
    return {{{-k * b, kTiltSin * k * a, -kTiltCos * k * a, x + rise * k * a},
             {0, kTiltCos * k, kTiltSin * k, 0.14f * kTiltSin * k},
             {k * a, kTiltSin * k * b, -kTiltCos * k * b, z + rise * k * b}}};
  }
  // Carried: the case swings by up to 0.16 radians about its point (0, 0.75, 0), which stays 0.14
  // + 0.75k above the lane point; at rest its base hangs 0.14 above the floor.
  const double t = std::isfinite(beatClock) ? beatClock : 0.0;
  const float phi = 0.16f * float(std::sin(2 * std::numbers::pi * (double(speed) * t + draw(seed, kSwingSalt))));
  const float c = std::cos(phi), n = std::sin(phi);
  return {{{k * a * c, -k * a * n, -k * b, x + 0.75f * k * a * n},
           {k * n, k * c, 0, 0.14f + 0.75f * k * (1 - c)},
           {k * b * c, -k * b * n, k * a, z + 0.75f * k * b * n}}};
}

TerminalFrame terminalLeashFrame(const TerminalFrame& traveller, const Vec& handSway, const Vec& clipSway) {
  // u is the swayed span's direction and n is z with its part along u removed; the 1e-4 floors
  // keep a zero length from dividing.
  const Vec span = minus(kStrapEnd, kStrapStart);
  const Vec start = plus(kStrapStart, handSway);
  const Vec swayed = minus(plus(kStrapEnd, clipSway), start);
  const Vec u = times(swayed, 1 / std::max(1e-4f, length(swayed)));
  Vec n = {-u[2] * u[0], -u[2] * u[1], 1 - u[2] * u[2]};
  n = times(n, 1 / std::max(1e-4f, length(n)));
  const Vec along = times(span, 1 / length(span));
  const Vec z = {0, 0, 1};
  // R takes (along, z x along, z) to (u, n x u, n); the strap's own frame is K after scaling by the stretch.
  const float stretch = length(swayed) / length(span);
  const std::array<Vec, 3> from = {along, cross(z, along), z};
  const std::array<Vec, 3> to = {u, cross(n, u), n};
  TerminalFrame local{};
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t c = 0; c < 3; ++c) {
      float sum = 0;
      for (std::size_t k = 0; k < 3; ++k) sum += to[k][r] * from[k][c];
      local[r][c] = stretch * sum;
    }
  }
  // The offset maps kStrapStart onto the swayed start; since local turns the span onto u and
  // scales it by stretch, kStrapEnd lands on the swayed end too.
  const Vec rested = turn(local, kStrapStart);
  for (std::size_t r = 0; r < 3; ++r) local[r][3] = start[r] - rested[r];
  // Composes the traveller's frame after local, so the strap moves with the traveller.
  TerminalFrame out{};
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t c = 0; c < 4; ++c) {
      float sum = c == 3 ? traveller[r][3] : 0.0f;
      for (std::size_t k = 0; k < 3; ++k) sum += traveller[r][k] * local[k][c];
      out[r][c] = sum;
    }
  }
  return out;
}

int terminalLeashSag(const Vec& handSway, const Vec& clipSway) {
  // The frame scales the strap by its stretch, so the canonical length wanted is the resting
  // length divided by it; the 0.25 floor caps the target at four times the resting length.
  const float target = strapLength(kRestingSag) / std::max(0.25f, stretchOf(handSway, clipSway));
  int best = 0;
  float nearest = 1e30f;
  // Strict < keeps the lower sag on a tie.
  for (int i = 0; i < 16; ++i) {
    const float off = std::fabs(strapLength(sagBend(i)) - target);
    if (off < nearest) {
      nearest = off;
      best = i;
    }
  }
  return best;
}

std::size_t TerminalCases::pack(std::span<std::uint8_t, kBufferBytes> out, double beatClock, bool leashEverywhere,
                                bool leaveCasesOut) const {
  Rows rows(out);
  std::array<std::uint8_t, kSlots> order{};
  std::size_t count = 0;
  // With leaveCasesOut nothing is listed, so every lane counts 0 and no case or leash is written.
  for (std::size_t i = 0; i < slots.size() && !leaveCasesOut; ++i) {
    if (slots[i].active != 0) order[count++] = std::uint8_t(i);
  }
  // Lane then position makes each lane's cases one ordered run, which the lane rows point into.
  std::sort(order.begin(), order.begin() + std::ptrdiff_t(count), [&](std::uint8_t a, std::uint8_t b) {
    const TerminalCase &p = slots[a], &q = slots[b];
    return p.lane != q.lane ? p.lane < q.lane : p.position < q.position;
  });
  std::array<std::array<float, 2>, kLanes> index{};
  for (std::size_t k = 0; k < count; ++k) {
    auto& lane = index[std::size_t(slots[order[k]].lane)];
    // A lane's first index is set while its count is still 0; lanes without cases keep 0, 0.
    if (lane[1] == 0) lane[0] = float(k);
    lane[1] += 1;
  }
  for (std::size_t l = 0; l < index.size(); ++l) {
    rows.put(kLaneRows + 16 * l, {index[l][0], index[l][1], lanes()[l].value, 0.0f});
  }
  const double clock = std::isfinite(beatClock) ? beatClock : 0.0;
  for (std::size_t k = 0; k < count; ++k) writeCase(rows, k, slots[order[k]], clock);
  // Leashes go by slot order, and each case's own seed decides whether it is a candidate, so that
  // choice holds from frame to frame.
  const std::uint32_t mostLeashes = leashEverywhere ? std::uint32_t(kSlots) : std::uint32_t(kMostLeashes);
  std::uint32_t leashes = 0, segments = 0;
  for (std::size_t i = 0; i < slots.size() && !leaveCasesOut && leashes < mostLeashes; ++i) {
    const TerminalCase& c = slots[i];
    if (c.active == 0 || (!leashEverywhere && draw(c.seed, kLeashSalt) >= kLeashChance)) continue;
    const std::uint32_t first = segments;
    LeashWriter leash(rows, segments);
    writeLeash(c, clock, leash);
    rows.put(kLeashRecords + 32 * std::size_t(leashes),
             {leash.box.least[0], leash.box.least[1], leash.box.least[2], float(first), leash.box.most[0],
              leash.box.most[1], leash.box.most[2], float(kSegmentsALeash)});
    ++leashes;
  }
  // Layout: 176 + 140 × 64 = 9136 = kLeashRecords, 9136 + 140 × 32 = 13616 = kSegmentRecords, and
  // 140 leashes × 41 segments × 32 bytes end exactly at kBufferBytes.
  rows.put(kCounts, {float(count), float(leashes), float(segments), 0.0f});
  // The bytes used end after the last segment; with no leashes that is kSegmentRecords.
  return kSegmentRecords + 32 * std::size_t(segments);
}

}  // namespace lum
