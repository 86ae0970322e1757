/*
 * Checks the stadium seat list that stadiumSeats returns and the stadium's hash. The checks cover
 * the quarter's totals, per-row counts for sampled (tier, row, side) keys, where the tunnel sits
 * in the third block of tier 0 row 9, the order and profile values of the first and last seats,
 * and hashUnit4's fixed outputs. countRows folds the flat seat vector into a map so that a row's
 * totals can be looked up directly. Each test calls stadiumSeats afresh, so the tests share no
 * state.
 */
#include "places/vol2/HalftimeSeats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

namespace lum {
namespace {

// Totals for one (tier, row, side) key; both start at zero so a newly inserted map entry counts
// from nothing.
struct RowCount {
  int seats = 0;
  int tunnel = 0;
};

// Seats and tunnel seats of each (tier, row, side) of the quarter.
std::map<std::tuple<int, int, SideKind>, RowCount> countRows(const std::vector<StadiumSeat>& seats) {
  std::map<std::tuple<int, int, SideKind>, RowCount> rows;
  for (const StadiumSeat& s : seats) {
    // operator[] inserts a zeroed RowCount the first time a key appears, so no separate lookup is
    // needed.
    RowCount& count = rows[{s.tier, s.row, s.kind}];
    ++count.seats;
    count.tunnel += s.tunnel;
  }
  return rows;
}

TEST(HalftimeSeats, AQuarterHasItsSeatsAndItsTunnelMouths) {
  const std::vector<StadiumSeat> seats = stadiumSeats();
  int tunnel = 0;
  for (const StadiumSeat& s : seats) tunnel += s.tunnel;
  // Totals for one quarter as stadiumSeats builds it; any change in row lengths or tunnel
  // placement shifts these two numbers.
  EXPECT_EQ(seats.size(), 14044u);
  EXPECT_EQ(tunnel, 84);
}

TEST(HalftimeSeats, RowsOfTheStraightSidesAndTheTunnelRows) {
  const auto rows = countRows(stadiumSeats());
  // Long-side rows hold 66 seats in every sampled row of both tiers; rows 9 and 13 of tier 0 give
  // 8 of them to the tunnel while rows 8 and 14 give none. Corner rows are checked as segments
  // times seats per segment, 5 of 17 and 9 of 19.
  struct Case {
    int tier;
    int row;
    SideKind kind;
    int seats;
    int tunnel;
  } cases[] = {
      {0, 0, SideKind::longSide, 66, 0}, {0, 8, SideKind::longSide, 66, 0},  {0, 9, SideKind::longSide, 66, 8},
      {0, 13, SideKind::longSide, 66, 8}, {0, 14, SideKind::longSide, 66, 0}, {1, 10, SideKind::longSide, 66, 0},
      {0, 11, SideKind::end, 17, 0},      {1, 29, SideKind::end, 17, 0},      // Corners: floor(2 (rr l - 1.2)) seats in each segment, rr = radial + 24, l = the segment's angle.
      {0, 8, SideKind::corner, 5 * 17, 0},
      {1, 11, SideKind::corner, 9 * 19, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tier " << c.tier << " row " << c.row << " kind " << int(c.kind));
    const auto found = rows.find({c.tier, c.row, c.kind});
    // ASSERT ends the test here, so found is never dereferenced when stadiumSeats produced no seat
    // for the key.
    ASSERT_NE(found, rows.end());
    EXPECT_EQ(found->second.seats, c.seats);
    EXPECT_EQ(found->second.tunnel, c.tunnel);
  }
  // count does not insert, unlike operator[], so these keys must be truly absent rather than
  // zero-filled.
  EXPECT_EQ(rows.count({1, 30, SideKind::longSide}), 0u);
  EXPECT_EQ(rows.count({0, 32, SideKind::longSide}), 0u);
}

TEST(HalftimeSeats, TheTunnelTakesTheMiddleSeatsOfTheThirdBlock) {
  std::vector<int> tunnelSeats;
  for (const StadiumSeat& s : stadiumSeats()) {
    if (s.tier != 0 || s.row != 9 || s.kind != SideKind::longSide || !s.tunnel) continue;
    EXPECT_EQ(s.block, 2);
    // With block 2 this ties index to 22 seats per earlier block: seat 7 gives index 51.
    EXPECT_EQ(s.index, 2 * 22 + s.seat);
    tunnelSeats.push_back(s.seat);
  }
  EXPECT_EQ(tunnelSeats, (std::vector<int>{7, 8, 9, 10, 11, 12, 13, 14}));
}

TEST(HalftimeSeats, SeatsComeInRowOrderWithTheirPlaceOnTheProfile) {
  const std::vector<StadiumSeat> seats = stadiumSeats();
  const StadiumSeat& first = seats.front();
  EXPECT_EQ(first.tier, 0);
  EXPECT_EQ(first.row, 0);
  EXPECT_EQ(first.kind, SideKind::longSide);
  EXPECT_FLOAT_EQ(first.along, 1.45f);
  // 1.0 + 0.66 * 0.85 = 1.561.
  EXPECT_FLOAT_EQ(first.radial, 1.0f + 0.66f * 0.85f);
  EXPECT_FLOAT_EQ(first.height, 1.9f);
  const StadiumSeat& last = seats.back();
  EXPECT_EQ(last.tier, 1);
  EXPECT_EQ(last.row, 29);
  EXPECT_EQ(last.kind, SideKind::corner);
  EXPECT_EQ(last.block, 8);
  EXPECT_EQ(last.index, 0);
  // 19 + 30 * 0.52 = 34.6.
  EXPECT_FLOAT_EQ(last.height, 19.0f + 30 * 0.52f);
  EXPECT_LT(last.along, 3.14159265f / 2);
  // Rows never go backwards: each seat's tier and row are at least the previous one's.
  for (std::size_t i = 1; i < seats.size(); ++i) {
    // std::tuple compares tier first and row second, so a new tier may restart at a lower row;
    // streaming i names the failing seat.
    ASSERT_LE(std::tuple(seats[i - 1].tier, seats[i - 1].row), std::tuple(seats[i].tier, seats[i].row)) << i;
  }
}

TEST(HalftimeSeats, TheStadiumsHashIsFixedAndBetweenZeroAndOne) {
  struct Case {
    std::uint32_t a, b;
    int c;
    std::uint32_t d;
    std::uint32_t top24;
  } cases[] = {
      {0, 0, 0, 0, 0},
      {1, 0, 1, 18516, 3071510},
      {123456, 3, 4, 18516, 9173888},
      {0xffffffffu, 0xffffffffu, 0x7fffffff, 0xffffffffu, 12397139},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.top24);
    const float value = hashUnit4(c.a, c.b, c.c, c.d);
    // Exact equality with top24 / 2^24 means every result is a multiple of 2^-24 in [0, 1).
    EXPECT_EQ(value, static_cast<float>(c.top24) / 16777216.0f);
    // A repeated call must match, so the hash keeps no state between calls.
    EXPECT_EQ(hashUnit4(c.a, c.b, c.c, c.d), value);
    EXPECT_GE(value, 0);
    EXPECT_LT(value, 1);
  }
  // Changing only the second or only the third argument must change the result, so neither input
  // is dropped.
  EXPECT_NE(hashUnit4(7, 0, 1, 18516), hashUnit4(7, 1, 1, 18516));
  EXPECT_NE(hashUnit4(7, 0, 1, 18516), hashUnit4(7, 0, 2, 18516));
}

}  // namespace
}  // namespace lum
