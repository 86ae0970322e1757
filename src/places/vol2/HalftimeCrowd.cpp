/*
 * Builds the GPU instance arrays for the crowd and the cards. Every non-tunnel seat is computed
 * once and mirrored into the four quarters through kQuarterSigns. Per-frame culling tests each
 * person as a sphere against the skycam's frustum. Two card layouts place one card per column and
 * row: a fixed block on the far long stand, and one on each stand sized from the picture's aspect.
 * Every card carries the u and v of its corner in the picture, and per-card randomness comes from
 * hashUnit4 over seat or grid indices.
 */
#include "places/vol2/HalftimeCrowd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "places/vol2/HalftimeSeats.h"
#include "places/vol2/HalftimeStadium.h"

namespace lum {
namespace {

// Cards are held this far over the seat's tread.
constexpr float kHeldUp = 1.3f;
// The block's height in cards, which matches the lower tier's rows; each block card samples 1/32
// of the picture's height.
constexpr int kBlockRows = 32;
// A stand holds the lower tier's 32 rows and the upper tier's 30.
constexpr int kStandRows = 62;

// A person reaches from the tread to the raised hands 2.2 m over it, 0.55 m to each side with the sway: a ball
// of 1.5 m round the point 1.1 m over the tread holds every part.
constexpr float kReachMiddle = 1.1f;
// The sphere radius used to cull people, with its centre kReachMiddle over the tread.
constexpr float kReach = 1.5f;
// The skycam's near plane, as its projection cuts it.
constexpr float kNear = 0.5f;

// The dot product, used to project a camera-relative offset onto one camera axis.
float along(const float d[3], const float axis[3]) { return d[0] * axis[0] + d[1] * axis[1] + d[2] * axis[2]; }

// Even columns get a small stagger and odd ones none, so neighbouring columns differ.
float staggerOf(int column) { return column % 2 == 0 ? 0.015f : 0.0f; }

// Packs tier, row, kind, block and seat into one hash key. Keys stay distinct only while seat and
// block are below 64, row is below 64 and kind is below 4.
std::uint32_t seatKey(const StadiumSeat& seat) {
  return std::uint32_t(((seat.tier * 256 + seat.row * 4 + int(seat.kind)) * 4096) + seat.block * 64 + seat.seat);
}

// How many columns and rows a stand of `seats` across gives a picture of aspect `a`, and the rows left below.
struct StandShape {
  int columns;
  int rows;
  int rowOffset;
};

// For example, 130 seats at aspect 2.03125 gives 130 / 2.03125 = 64 rows, which is above 62. Rows
// are capped at 62, and the columns are cut to lround(62 * 2.03125) = 126 with no offset. With 100
// seats, the rows come to lround(49.23) = 49, and the offset is (62 - 49) / 2 = 6, which centres
// them in the stand.
StandShape standShape(int seats, float a) {
  // Zero or negative seat counts become one column. This happens, for instance, when no seat of a
  // kind was found and the caller passes 2 * (-1 + 1).
  StandShape shape{std::max(seats, 1), 0, 0};
  if (float(shape.columns) / a > kStandRows) {
    shape.rows = kStandRows;
    const int fitting = int(std::lround(kStandRows * a));
    if (shape.columns >= fitting) shape.columns = std::max(fitting, 1);
  } else {
    shape.rows = std::clamp(int(std::lround(float(shape.columns) / a)), 1, kStandRows);
  }
  shape.rowOffset = (kStandRows - shape.rows) / 2;
  return shape;
}

}  // namespace

std::vector<PersonInstance> crowdInstances() {
  std::vector<PersonInstance> people;
  for (const StadiumSeat& seat : stadiumSeats()) {
    if (seat.tunnel) continue;
    SidePoint p;
    sidePoint(int(seat.kind), seat.along, seat.radial, p);
    const std::uint32_t key = seatKey(seat);
    // Each seat yields four people, one per quarter. Each gets its own four hash draws keyed by
    // seat, quarter and draw index.
    for (std::uint32_t q = 0; q < 4; ++q) {
      const float sx = kQuarterSigns[q][0], sz = kQuarterSigns[q][1];
      float u[4];
      for (int k = 0; k < 4; ++k) u[k] = hashUnit4(key, q, k + 1, 18516);
      const float fx = sx * p.dx, fz = sz * p.dz;
      // The shift moves the person up to 0.03 m either way, sideways to its facing (perpendicular
      // to fx, fz), and the size spreads from 0.88 to 1.12.
      const float shift = (u[1] - 0.5f) * 0.06f;
      people.push_back({sx * p.x - fz * shift, seat.height, sz * p.z + fx * shift, 0.88f + 0.24f * u[0], fx, fz, u[2],
                        u[3]});
    }
  }
  return people;
}

// Culls people by their bounding sphere against the near plane and the four side planes. A person
// is dropped only when the whole sphere lies outside one plane, so partly visible people are kept.
void peopleInView(const std::vector<PersonInstance>& crowd, const HalftimeUniforms& view,
                  std::vector<PersonInstance>& seen) {
  seen.clear();
  const float across = view.halfView * view.aspect, high = view.halfView;
  // A side plane's distance from a point is its reach past the plane over the plane's slant.
  const float acrossReach = kReach * std::sqrt(1 + across * across), highReach = kReach * std::sqrt(1 + high * high);
  for (const PersonInstance& person : crowd) {
    // The sphere's centre is kReachMiddle above the stored tread height, which is where the reach
    // ball is centred.
    const float d[3] = {person.x - view.camera[0], person.y + kReachMiddle - view.camera[1],
                        person.z - view.camera[2]};
    const float depth = along(d, view.forward);
    // Dropped only when the sphere is wholly in front of the near plane, that is, with depth below
    // 0.5 - 1.5.
    if (depth < kNear - kReach) continue;
    if (std::fabs(along(d, view.right)) - across * depth > acrossReach) continue;
    if (std::fabs(along(d, view.up)) - high * depth > highReach) continue;
    seen.push_back(person);
  }
}

// Seat positions come in blocks of 22, 0.5 m apart, with the block starts 12.2 m apart, mirrored
// to both sides and cut at 38 m. Tracing: blocks 0 to 2 fit, while block 3 starts at 38.05 and is
// dropped, giving 66 positions each side. With 65 asked, first = 66 - 32 = 34, so 32 negative and
// 33 positive positions are used.
std::vector<CardInstance> cardBlock(int asked, int& columns) {
  std::vector<float> positions;
  for (int b = 0; 12.2f * b < 38; ++b) {
    for (int i = 0; i < 22; ++i) {
      const float p = 12.2f * b + 1.2f + 0.5f * (i + 0.5f);
      if (p > 38) continue;
      positions.push_back(p);
      positions.push_back(-p);
    }
  }
  std::sort(positions.begin(), positions.end());
  const int count = int(positions.size());
  const int negatives = int(std::count_if(positions.begin(), positions.end(), [](float p) { return p < 0; }));
  const int whole = 2 * std::min(negatives, count - negatives);
  // Columns are capped at twice the shorter side's count so the range stays inside the row; an ask
  // of zero or below becomes 1.
  columns = whole < asked ? whole : std::max(asked, 1);
  const int first = negatives - columns / 2;
  std::vector<CardInstance> cards;
  for (int h = 0; h < kBlockRows; ++h) {
    for (int j = 0; j < columns; ++j) {
      CardInstance card;
      card.x = positions[std::size_t(first + j)];
      // Each row up is 0.4 m higher and 0.85 m further back, starting behind z = 34, as on a raked
      // stand.
      card.y = 1.5f + 0.4f * (h + 1) + kHeldUp;
      card.z = 34 + 1 + 0.85f * (h + 0.66f) - 0.2f;
      card.widthShare = 1.0f / float(columns);
      card.heightShare = 1.0f / kBlockRows;
      card.facingZ = 1;
      card.u = float(j) / float(columns);
      // Row 0 is the lowest, nearest row, and it takes the picture's bottom row because v counts
      // from the top.
      card.v = float(kBlockRows - 1 - h) / kBlockRows;
      card.stagger = staggerOf(j);
      card.random = hashUnit4(std::uint32_t(h), std::uint32_t(j), 5, 17220);
      cards.push_back(card);
    }
  }
  return cards;
}

// A stand's width in columns is twice its largest seat index plus one, because each stand is two
// mirrored quarters. Long sides and ends each get their own shape from standShape.
std::vector<CardInstance> standCards(float aspect, int& columns) {
  const std::vector<StadiumSeat> seats = stadiumSeats();
  int longest = -1, endmost = -1;
  for (const StadiumSeat& seat : seats) {
    if (seat.kind == SideKind::longSide) longest = std::max(longest, seat.index);
    if (seat.kind == SideKind::end) endmost = std::max(endmost, seat.index);
  }
  // A zero or negative aspect is raised to 0.001 so standShape never divides by it.
  const float a = std::max(aspect, 0.001f);
  const StandShape longShape = standShape(2 * (longest + 1), a);
  const StandShape endShape = standShape(2 * (endmost + 1), a);
  columns = longShape.columns;
  std::vector<CardInstance> cards;
  for (const StadiumSeat& seat : seats) {
    // Corner seats and tunnel seats hold no cards.
    if (seat.tunnel || seat.kind == SideKind::corner) continue;
    const bool longSide = seat.kind == SideKind::longSide;
    const StandShape& shape = longSide ? longShape : endShape;
    // Upper-tier rows continue after the lower tier's 32, and the shape's offset is then removed.
    // Rows outside the shape's centred band are skipped.
    const int standRow = (seat.tier == 0 ? seat.row : kBlockRows + seat.row) - shape.rowOffset;
    if (standRow < 0 || standRow >= shape.rows) continue;
    // The long stands sit at z = 34 plus the seat's radial offset and the ends at x = 62 plus it,
    // both 0.2 m nearer than that.
    const float x = longSide ? seat.along : 62 + seat.radial - 0.2f;
    const float z = longSide ? 34 + seat.radial - 0.2f : seat.along;
    const float fx = longSide ? 0.0f : 1.0f, fz = longSide ? 1.0f : 0.0f;
    const int half = shape.columns / 2;
    for (std::uint32_t q = 0; q < 4; ++q) {
      const float sx = kQuarterSigns[q][0], sz = kQuarterSigns[q][1];
      // For each stand, one of its two mirrored quarters fills columns rightward from the middle
      // and the other leftward. This makes seat index 0 on both sides meet at the centre.
      const bool outward = longSide ? sx * sz > 0 : sx * sz < 0;
      const int column = outward ? half + seat.index : half - 1 - seat.index;
      if (column < 0 || column >= shape.columns) continue;
      CardInstance card;
      card.x = sx * x;
      card.y = seat.height + kHeldUp;
      card.z = sz * z;
      card.widthShare = 1.0f / float(shape.columns);
      card.heightShare = 1.0f / float(shape.rows);
      card.facingX = sx * fx;
      card.facingZ = sz * fz;
      card.u = float(column) / float(shape.columns);
      card.v = float(shape.rows - 1 - standRow) / float(shape.rows);
      card.stagger = staggerOf(column);
      // The hash takes tier and row, then kind, block and seat, then the quarter, so each card in
      // each quarter gets a different value.
      card.random = hashUnit4(std::uint32_t(seat.tier * 64 + seat.row),
                              std::uint32_t(int(seat.kind) * 4096 + seat.block * 64 + seat.seat), int(q), 17221);
      cards.push_back(card);
    }
  }
  return cards;
}

}  // namespace lum
