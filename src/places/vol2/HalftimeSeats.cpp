/*
 * Lays out every seat of one quarter of the stadium, tier by tier and row by row, from each tier's
 * first row and step sizes, and marks the seats left empty where a tunnel opens. Straight sides
 * fill 12.2 m blocks of 22 seats after an aisle. The corner splits its quarter circle into equal
 * segments, each holding as many seats as its arc fits. hashUnit4 stands apart as a pure mix of
 * four integers.
 */
#include "places/vol2/HalftimeSeats.h"

#include <cmath>
#include <numbers>

namespace lum {
namespace {

struct Tier {
  float firstRadial;
  float firstHeight;
  float tread;
  float riser;
  int rows;
  int cornerSegments;
};

constexpr Tier kTiers[2] = {{1.0f, 1.5f, 0.85f, 0.4f, 32, 5}, {30.2f, 19.0f, 0.8f, 0.52f, 30, 9}};

constexpr float kBlockLength = 12.2f;
constexpr float kAisle = 1.2f;
constexpr float kSeatWidth = 0.5f;
constexpr int kSeatsABlock = 22;
constexpr float kLongHalfLength = 38;
constexpr float kEndHalfLength = 10;
// The corner's seats are measured round a centre this far inside the stand's profile.
constexpr float kCornerInset = 24;
// Tunnel mouths are 4.4 m wide, centred in the third block or the middle corner segment.
constexpr float kTunnelHalfWidth = 2.2f;
constexpr float kTunnelCentre = 6.7f;
constexpr int kCornerTunnelSegment = 2;

struct RowPlace {
  int tier;
  int row;
  bool cardRow;  // the rows of the lower tier where the tunnels open
  float radial;
  float height;
};

StadiumSeat seatIn(const RowPlace& place, SideKind kind, int block, int seat, float along, bool tunnel) {
  StadiumSeat s;
  s.tier = place.tier;
  s.row = place.row;
  s.kind = kind;
  s.block = block;
  s.seat = seat;
  s.index = kind == SideKind::corner ? 0 : block * kSeatsABlock + seat;
  s.along = along;
  s.radial = place.radial;
  s.height = place.height;
  s.tunnel = tunnel ? 1 : 0;
  return s;
}

void addStraightSide(const RowPlace& place, SideKind kind, float halfLength, std::vector<StadiumSeat>& seats) {
  // A seat is dropped once its outer edge passes halfLength. On the 38 m long side block 3's first
  // seat would reach 38.3 m, so a row there holds 66 seats; the 10 m end holds 17.
  for (int block = 0; kBlockLength * block < halfLength; ++block) {
    const bool tunnelBlock = block % 3 == 2 && place.cardRow;
    for (int j = 0; j < kSeatsABlock; ++j) {
      const float n = kAisle + kSeatWidth * (j + 0.5f);
      const float along = kBlockLength * block + n;
      if (along + kSeatWidth / 2 > halfLength) break;
      // Centres within 2.2 m of 6.7 m into the block, n = 4.95 to 8.45, which is seats 7 to 14.
      const bool tunnel = tunnelBlock && std::fabs(n - kTunnelCentre) < kTunnelHalfWidth;
      seats.push_back(seatIn(place, kind, block, j, along, tunnel));
    }
  }
}

void addCorner(const RowPlace& place, int segments, std::vector<StadiumSeat>& seats) {
  const float rr = place.radial + kCornerInset;
  const float segmentAngle = std::numbers::pi_v<float> / 2 / segments;
  // Seats of 0.5 m along the arc after the aisle: tier 0's row 0 has rr = 25.561 and an arc of
  // 8.03 m, so 13 seats.
  const int seatsASegment = static_cast<int>(std::floor(2 * (rr * segmentAngle - kAisle)));
  for (int s = 0; s < segments; ++s) {
    const bool tunnelSegment = s == kCornerTunnelSegment && place.cardRow;
    const float centre = (s + 0.5f) * segmentAngle;
    for (int i = 0; i < seatsASegment; ++i) {
      const float angle = s * segmentAngle + (kAisle + kSeatWidth * (i + 0.5f)) / rr;
      const bool tunnel = tunnelSegment && rr * std::fabs(angle - centre) < kTunnelHalfWidth;
      seats.push_back(seatIn(place, SideKind::corner, s, i, angle, tunnel));
    }
  }
}

}  // namespace

std::vector<StadiumSeat> stadiumSeats() {
  std::vector<StadiumSeat> seats;
  for (int tier = 0; tier < 2; ++tier) {
    const Tier& t = kTiers[tier];
    for (int row = 0; row < t.rows; ++row) {
      // A seat sits 0.66 of the way back along its tread, at the tread's height: row 0 of tier 0
      // sits at radial 1.561, height 1.9.
      const RowPlace place{tier, row, tier == 0 && row >= 9 && row <= 13, t.firstRadial + (row + 0.66f) * t.tread,
                           t.firstHeight + (row + 1) * t.riser};
      addStraightSide(place, SideKind::longSide, kLongHalfLength, seats);
      addStraightSide(place, SideKind::end, kEndHalfLength, seats);
      addCorner(place, t.cornerSegments, seats);
    }
  }
  return seats;
}

float hashUnit4(std::uint32_t a, std::uint32_t b, int c, std::uint32_t d) {
  std::uint64_t x = std::uint64_t{a} * 0x9e3779b97f4a7c15ull ^ (std::uint64_t{b} << 21) ^
                    (static_cast<std::uint64_t>(static_cast<std::int64_t>(c)) << 42) ^
                    std::uint64_t{d} * 0xbf58476d1ce4e5b9ull;
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebull;
  // The top 24 bits convert to float exactly, so the result stays below 1.
  return static_cast<float>(x >> 40) / 16777216.0f;
}

}  // namespace lum
