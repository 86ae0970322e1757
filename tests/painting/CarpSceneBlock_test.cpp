// The carp print's scene block: the streamers' records in picture places, the boat's derived fields, and the
// walkers written higher in the picture first with stale records left alone.
#include <gtest/gtest.h>

#include <cstring>

#include "painting/CarpSceneBlock.h"

namespace lum::testing {
namespace {

TEST(CarpSceneBlock, AStreamersRecordIsItsPoleAndItsPointsInPicturePlaces) {
  CarpStreamer chain = straightStreamer();
  // The mouth's 1.5 and segment 23's -0.2 lie outside [0, 1] so that clamping shows: fill[0]
  // carries the mouth at 1, fill[24] segment 23 at 0, and fill[1] an in-range 0.4.
  chain.mouthFill = 1.5f;
  chain.segmentFill.fill(0.4f);
  chain.segmentFill[23] = -0.2f;
  const CarpChainPlace& place = kCarpChainPlaces[3];
  const CarpChainRecord r = carpChainRecord(chain, place);
  EXPECT_EQ(r.constants, (std::array<float, 8>{0.86f, -0.32f, 0.86f, 0.14f, 0.19f, 0.9f, 0.0f, 0.0f}));
  for (std::size_t i = 0; i < kCarpPoints; ++i) {
    // Each point maps to the picture as the place's anchor plus its scale times the chain's own
    // point.
    EXPECT_FLOAT_EQ(r.x[i], place.anchor[0] + place.scale * chain.points[i][0]);
    EXPECT_FLOAT_EQ(r.y[i], place.anchor[1] + place.scale * chain.points[i][1]);
  }
  EXPECT_EQ(r.fill[0], 1.0f);
  EXPECT_EQ(r.fill[1], 0.4f);
  EXPECT_EQ(r.fill[24], 0.0f);
}

TEST(CarpSceneBlock, TheBoatsRecordFacesAgainstItsWayAndSharesItsGlideAndBar) {
  struct Case {
    float direction, speed, beatTimer;
    float facing, glide, beatShare;
  };
  // facing is the opposite of direction. glide grows with speed, 0.06 giving half and 0.5 capped
  // at 1, while 0.0001 is expected to give 0. beatShare is beatTimer over three, 1.5 giving 0.5,
  // except that no push (-1) gives 0 and a push just begun (0) gives 0.001.
  const Case cases[] = {
      {-1.0f, 0.0f, -1.0f, 1.0f, 0.0f, 0.0f},       {1.0f, 0.06f, 1.5f, -1.0f, 0.5f, 0.5f},
      {-1.0f, 0.0001f, 0.0f, 1.0f, 0.0f, 0.001f},   {1.0f, 0.5f, 2.9f, -1.0f, 1.0f, 2.9f / 3},
  };
  for (const Case& c : cases) {
    CarpBoat boat;
    boat.direction = c.direction;
    boat.speed = c.speed;
    boat.beatTimer = c.beatTimer;
    const CarpBoatRecord r = carpBoatRecord(boat);
    EXPECT_EQ(r.facing, c.facing) << c.speed;
    EXPECT_FLOAT_EQ(r.glide, c.glide) << c.speed;
    EXPECT_FLOAT_EQ(r.beatShare, c.beatShare) << c.beatTimer;
    EXPECT_EQ(r.placeX, boat.place[0]);
    EXPECT_EQ(r.size, boat.size);
  }
}

// Builds a live walker of the given kind, halfway along a two-point path at height y.
CarpWalker walkerAt(float y, std::uint32_t kind) {
  CarpWalker w;
  w.active = 1;
  w.kind = kind;
  w.path.count = 2;
  w.path.points[0] = {0.1f, y, 0.1f, 1.0f, 0.0f, 1};
  w.path.points[1] = {0.2f, y, 0.1f, 1.0f, 1.0f, 1};
  w.path.length = 1.0f;
  w.distance = 0.5f;
  return w;
}

TEST(CarpSceneBlock, WalkersAreWrittenHigherFirstAndStaleRecordsAreLeft) {
  std::array<CarpWalker, kCarpWalkers> walkers{};
  // Slots 2, 5 and 9 hold walkers at heights -0.6, -0.2 and -0.4, so written higher first they
  // come out as kinds 3, 6, 1, with entry 1 falling from record to record.
  walkers[2] = walkerAt(-0.6f, 1);
  walkers[5] = walkerAt(-0.2f, 3);
  walkers[9] = walkerAt(-0.4f, 6);
  CarpSceneBlock block{};
  // afterCount and record 3 are preset so that the clearing of the one and the leaving of the
  // other both show.
  block.afterCount = {7.0f, 7.0f, 7.0f};
  block.walkers[3].fill(5.0f);
  packCarpWalkers(block, walkers);
  EXPECT_EQ(block.walkerCount, 3.0f);
  EXPECT_EQ(block.afterCount, (std::array<float, 3>{}));
  const float kinds[] = {3.0f, 6.0f, 1.0f};
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(block.walkers[i][4], kinds[i]) << i;
  EXPECT_GT(block.walkers[0][1], block.walkers[1][1]);
  EXPECT_GT(block.walkers[1][1], block.walkers[2][1]);
  EXPECT_EQ(block.walkers[3][0], 5.0f);
}

}  // namespace
}  // namespace lum::testing
