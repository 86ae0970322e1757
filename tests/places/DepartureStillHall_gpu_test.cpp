// The station hall's still-hall maps on lavapipe: what the drawn maps hold where the answer can be worked out by
// hand (the terrazzo floor before eye 2, the board straight ahead), kept until the eye or the size changes; the
// drawn and the traced maps set against each other by the comparing kernel; the planes reaching the stencil a bit
// a draw on graphics without stencil export, to the same maps; twelve planes a mirror pass; and the guides' depth
// made again only for a new size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "places/vol5/DepartureEffect.h"
#include "places/vol5/DepartureHall.h"
#include "places/vol5/DepartureHallTree.h"
#include "places/vol5/DepartureShapes.h"
#include "places/vol5/DepartureStillHall.h"
#include "render/ComputeFixture.h"
#include "render/FramePasses.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/ForwardingDevice.h"
#include "testing/NamingPasses.h"
#include "testing/ScopedEnvironment.h"

namespace lum::testing {
namespace {

// The prefix of names and messages. The comparison line parsed below begins with it.
constexpr const char* kTag = "DepartureEffect 0.1";
// Size of the drawn maps. Every texel index below is worked out from it.
constexpr unsigned kWidth = 160, kHeight = 120;

using Vec = std::array<float, 3>;

Vec minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec unit(const Vec& a) {
  const float length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  return {a[0] / length, a[1] / length, a[2] / length};
}

// The line from an eye through the middle of pixel (x, y), as the traced passes shoot it.
Vec wayThrough(const DepartureEffect::EyeRecord& eye, unsigned x, unsigned y, unsigned width, unsigned height) {
  // Eye record layout as read here: floats 0–2 are the position, 4–6 the point looked at, and 7
  // the tangent of half the vertical view. The right vector uses the world up axis, so an eye
  // looking straight up or down would give a zero-length vector.
  const Vec at = {eye[0], eye[1], eye[2]};
  const Vec forward = unit(minus({eye[4], eye[5], eye[6]}, at));
  const Vec right = unit(cross(forward, {0, 1, 0}));
  const Vec up = cross(right, forward);
  // Pixel centres are mapped to −1..1. y grows downward, so down is subtracted along up below.
  const float across = (float(x) + 0.5f) / float(width) * 2 - 1, down = (float(y) + 0.5f) / float(height) * 2 - 1;
  const float aspect = float(width) / float(height), tangent = eye[7];
  Vec way{};
  for (int a = 0; a < 3; ++a) way[a] = forward[a] + right[a] * across * tangent * aspect - up[a] * down * tangent;
  return unit(way);
}

DepartureFrameRecord recordFor(int eye, unsigned width, unsigned height) {
  DepartureFrameRecord record{};
  const std::array<float, 3> shape = {float(width) / float(height), float(width), float(height)};
  // Eyes are numbered from 1, so eye 2 is kEyeRecords[1]. The eye's first 32 bytes are copied, and
  // the aspect, width and height follow from element 32 of the record.
  std::memcpy(record.data(), DepartureEffect::kEyeRecords[std::size_t(eye - 1)].data(), 32);
  std::memcpy(record.data() + 32, shape.data(), sizeof shape);
  return record;
}

int planeIndex(const std::vector<MirrorPlane>& planes, int axis, float offset) {
  // Finds a plane by its axis and its offset, to within 0.001. Returns −1 if no plane matches. The
  // floor is axis 1 at offset 0.
  for (std::size_t k = 0; k < planes.size(); ++k) {
    if (planes[k].axis == axis && std::fabs(planes[k].offset - offset) < 1e-3f) return int(k);
  }
  return -1;
}

class DepartureStillHallGpuTest : public ComputeDeviceTest {
 protected:
  // Keeps the maps of `eye` in a frame of its own; the passes it recorded, by name.
  std::vector<std::string> keep(DepartureStillHall& still, RenderDevice& device, int eye, unsigned width = kWidth,
                                unsigned height = kHeight, const TriangleTreeBuffers& tree = {}) {
    // Runs one frame at once, with NamingPasses recording the name of each pass. An empty result
    // means keep recorded nothing.
    std::vector<std::string> names;
    EXPECT_TRUE(device.runNow([&](FramePasses& passes) {
      NamingPasses naming(passes);
      FrameEncoder frame;
      frame.size = {width, height};
      frame.passes = &naming;
      EXPECT_TRUE(still.keep(frame, width, height, eye, recordFor(eye, width, height), tree));
      names = naming.names;
    })) << said();
    return names;
  }

  // A picture of four floats a texel, read back whole.
  std::vector<float> floatsOf(const RenderTarget& target) {
    // Reads the whole target back. Each row copies width × 16 bytes, four 4-byte floats per texel,
    // and skips any row padding in rowBytes. The result is empty if the read-back is missing or
    // not ready.
    std::shared_ptr<PixelsBack> back;
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) { back = passes.readBack(target, {}); }));
    std::vector<float> texels;
    if (!back || back->ready == 0) return texels;
    const unsigned width = back->rect.width, height = back->rect.height;
    texels.resize(std::size_t(width) * height * 4);
    for (unsigned y = 0; y < height; ++y) {
      std::memcpy(texels.data() + std::size_t(y) * width * 4, back->pixels.data() + y * back->rowBytes, width * 16);
    }
    return texels;
  }

  // The hall is built once per test and shared by its maps and trees.
  const DepartureHall hall_ = DepartureHall::build();
};

TEST_F(DepartureStillHallGpuTest, TheDrawnMapsHoldWhatEachPixelMeetsUntilTheEyeChanges) {
  DepartureStillHall still;
  ASSERT_TRUE(still.make(device(), hall_, kTag)) << said();
  EXPECT_FALSE(still.planeByBits()) << "lavapipe exports stencil values";
  const std::vector<std::string> first = keep(still, device(), 2);
  EXPECT_EQ(first.front(), "the Zurevadiv Uzazi's still hall");
  EXPECT_EQ(still.mapsEye(), 2);
  // As these checks read them: in map 0, texel floats 0, 2 and 3 are distance, plane index plus
  // one (0 for none) and material. In map 1, float 1 is at least 0 where the mirrored line meets
  // something and −1 where it meets nothing, and float 3 is the polish.
  const std::vector<float> meets = floatsOf(*still.map(0)), mirror = floatsOf(*still.map(1));
  ASSERT_EQ(meets.size(), std::size_t(kWidth) * kHeight * 4);
  const DepartureEffect::EyeRecord& eye = DepartureEffect::kEyeRecords[1];
  const int floor = planeIndex(still.planes(), 1, 0.0f);
  ASSERT_GE(floor, 0);
  // The floor before the eye: met where the line falls to y = 0, on the floor's mirror plane, polished.
  for (const unsigned x : {40u, 80u, 120u}) {
    // The second row from the bottom, looking down at the floor in front of the eye.
    const unsigned y = kHeight - 2;
    const Vec way = wayThrough(eye, x, y, kWidth, kHeight);
    // The way has unit length, so the distance to y = 0 is the eye's height divided by the way's
    // downward slope.
    const float distance = -eye[1] / way[1];
    const float* texel = &meets[(std::size_t(y) * kWidth + x) * 4];
    EXPECT_NEAR(texel[0], distance, 0.01f) << "x " << x;
    // The plane index is stored plus one, so 0 means "on no plane".
    EXPECT_FLOAT_EQ(texel[2], float(floor + 1)) << "x " << x;
    EXPECT_FLOAT_EQ(texel[3], 0.0f) << "x " << x;
    const float* turned = &mirror[(std::size_t(y) * kWidth + x) * 4];
    EXPECT_GE(turned[1], 0.0f) << "the floor's mirror line meets the hall, x " << x;
    EXPECT_GT(turned[0], 0.0f);
    EXPECT_GT(turned[3], 0.12f) << "the terrazzo's polish, x " << x;
  }
  // Straight ahead, the board's face: material 10 where the line reaches z = 59.55, on no mirror plane.
  const float* board = &meets[(std::size_t(kHeight / 2) * kWidth + kWidth / 2) * 4];
  const Vec ahead = wayThrough(eye, kWidth / 2, kHeight / 2, kWidth, kHeight);
  EXPECT_FLOAT_EQ(board[3], 10.0f);
  // The distance to the board is its depth beyond the eye along z divided by the way's z
  // component.
  EXPECT_NEAR(board[0], (59.55f - eye[2]) / ahead[2], 0.01f);
  EXPECT_FLOAT_EQ(board[2], 0.0f);
  const float* boardTurned = &mirror[(std::size_t(kHeight / 2) * kWidth + kWidth / 2) * 4];
  EXPECT_FLOAT_EQ(boardTurned[1], -1.0f) << "the board mirrors nothing";
  // The floor's pixel box, read back after the first pass, holds the bottom row.
  const std::shared_ptr<BytesBack>& boxes = still.planeBoxesBack();
  // Each plane's box is four uint32 values, 16 bytes. With the sampled columns 40–120 and the
  // bottom row inside it, box[0] is at most 40 and box[2] at least 121, so the ends are exclusive,
  // and box[3] equals the height, 120.
  ASSERT_TRUE(boxes && boxes->ready && boxes->bytes.size() >= still.planes().size() * 16);
  std::array<std::uint32_t, 4> box{};
  std::memcpy(box.data(), boxes->bytes.data() + std::size_t(floor) * 16, 16);
  EXPECT_LE(box[0], 40u);
  EXPECT_GE(box[2], 121u);
  EXPECT_EQ(box[3], kHeight);
  ASSERT_NE(still.clerksPane(), nullptr);

  const RenderTarget* kept = still.map(0);
  // The same eye and size record no passes. A new eye redraws into the targets already made.
  EXPECT_TRUE(keep(still, device(), 2).empty()) << "the same eye and size keep the maps";
  EXPECT_FALSE(keep(still, device(), 3).empty()) << "a new eye draws them again";
  EXPECT_EQ(still.map(0), kept) << "into the same targets";
  EXPECT_EQ(still.mapsEye(), 3);
  EXPECT_TRUE(refusals().empty()) << said();
}

TEST_F(DepartureStillHallGpuTest, TheDrawnAndTracedMapsAgreeAndTheComparisonSaysSoOnce) {
  ScopedEnvironment environment;
  // ScopedEnvironment restores both variables when the test ends, so later tests see the
  // environment unchanged.
  environment.set("LUM_DEPARTURE_MAPS_COMPARE", "1");
  environment.set("LUM_DEPARTURE_TRACED_MAPS", "1");
  DepartureStillHall still;
  ASSERT_TRUE(still.make(device(), hall_, kTag)) << said();
  ASSERT_TRUE(still.comparing());
  EXPECT_TRUE(still.tracedMaps());
  DepartureHallTree tree;
  ASSERT_TRUE(tree.make(&device(), hall_, kTag));
  ::testing::internal::CaptureStderr();
  // Standard error is captured around this keep only, so the one comparison line can be parsed on
  // its own.
  const std::vector<std::string> names = keep(still, device(), 1, kWidth, kHeight, tree.buffers());
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(names.front(), "the Zurevadiv Uzazi's still hall") << "comparing, the maps are drawn";
  EXPECT_NE(still.tracedCompareMap(0), nullptr);
  std::array<unsigned, 14> n{};
  int eye = 0;
  unsigned width = 0, height = 0;
  // Seventeen fields: eye, width, height and fourteen counts. A change in the wording of the line
  // makes sscanf stop early, which fails this check.
  ASSERT_EQ(std::sscanf(said.c_str(),
                        "DepartureEffect 0.1: eye %d at %ux%u, the drawn maps set against the traced: pixels %u; met "
                        "or not differs %u; material %u; distance over 1 cm %u; normal %u; polished %u: mirrored met "
                        "or not %u, its material %u, its distance over 5 cm %u; letters or rings mirrored (traced) "
                        "%u, differ in the floor %u, stone %u, dado %u, night %u.\n",
                        &eye, &width, &height, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8], &n[9],
                        &n[10], &n[11], &n[12], &n[13]),
            17)
      << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
  EXPECT_EQ(eye, 1);
  EXPECT_EQ(width, kWidth);
  // n[0] counts every pixel, 160 × 120 = 19200. Under 1% is 192 for met-or-not and material, and
  // under 2% is 384 for distance.
  EXPECT_EQ(n[0], kWidth * kHeight);
  EXPECT_LT(n[1], n[0] / 100) << said;
  EXPECT_LT(n[2], n[0] / 100) << said;
  EXPECT_LT(n[3], n[0] / 50) << said;
  // Over a tenth of the pixels, 1920, are polished. The mirrored mismatches are bounded against
  // that count.
  EXPECT_GT(n[5], n[0] / 10) << "the floor before eye 1 is polished: " << said;
  EXPECT_LT(n[6], n[5] / 50) << said;
  EXPECT_LT(n[7], n[5] / 20) << said;
}

TEST_F(DepartureStillHallGpuTest, TracedMapsStillGiveTheStencilOfPlanesAndTheClerksPane) {
  ScopedEnvironment environment;
  // With the variable empty, comparing is off. The pass names below show the maps are still
  // traced, since a tree is given.
  environment.set("LUM_DEPARTURE_TRACED_MAPS", "");
  DepartureStillHall still;
  ASSERT_TRUE(still.make(device(), hall_, kTag)) << said();
  EXPECT_FALSE(still.comparing());
  DepartureHallTree tree;
  ASSERT_TRUE(tree.make(&device(), hall_, kTag));
  const std::vector<std::string> names = keep(still, device(), 1, 64, 48, tree.buffers());
  const std::vector<std::string> expected = {
      "the Zurevadiv Uzazi's still hall, traced", "the Zurevadiv Uzazi's still hall mirrored, traced",
      "the Zurevadiv Uzazi's planes, into the stencil a bit a draw", "the Zurevadiv Uzazi's clerk's pane",
      "the Zurevadiv Uzazi's clerk's pane", "the Zurevadiv Uzazi's clerk's pane",
      "the Zurevadiv Uzazi's clerk's pane"};
  EXPECT_EQ(names, expected);
  EXPECT_NE(still.mapsDepth(), nullptr) << "the mirrored figures keep to their planes by its stencil";
  EXPECT_NE(still.clerksPane(), nullptr);
  EXPECT_FALSE(still.planeBoxesBack()) << "no boxes: the mirrored figures take the whole picture";
  const std::vector<float> meets = floatsOf(*still.map(0));
  ASSERT_FALSE(meets.empty());
  // Row 47 is the bottom row of the 48, and column 32 is the middle.
  EXPECT_FLOAT_EQ(meets[(std::size_t(47) * 64 + 32) * 4 + 2], float(planeIndex(still.planes(), 1, 0.0f) + 1))
      << "the floor before eye 1";
  EXPECT_EQ(still.mapsEye(), 1);
}

TEST_F(DepartureStillHallGpuTest, WithoutStencilExportThePlanesReachTheStencilABitADrawToTheSameMaps) {
  DepartureStillHall exported;
  ASSERT_TRUE(exported.make(device(), hall_, kTag)) << said();
  keep(exported, device(), 1);
  // ForwardingDevice passes everything to the lavapipe device but reports no stencil export,
  // forcing the path that writes the stencil a bit per draw.
  ForwardingDevice without(device());
  without.stencilExport = false;
  DepartureStillHall byBits;
  ASSERT_TRUE(byBits.make(without, hall_, kTag)) << said();
  EXPECT_TRUE(byBits.planeByBits());
  const std::vector<std::string> names = keep(byBits, without, 1);
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[1], "the Zurevadiv Uzazi's planes, into the stencil a bit a draw");
  for (int map = 0; map < 2; ++map) {
    const std::vector<float> one = floatsOf(*exported.map(map)), other = floatsOf(*byBits.map(map));
    ASSERT_EQ(one.size(), other.size());
    std::size_t differ = 0, mirrored = 0;
    for (std::size_t k = 0; k < one.size(); k += 4) {
      // Texels are compared as exact 16-byte blocks. Only map 1 counts mirrored texels, those
      // whose float 1 is at least 0.
      differ += std::memcmp(&one[k], &other[k], 16) != 0 ? 1 : 0;
      mirrored += map == 1 && one[k + 1] >= 0 ? 1 : 0;
    }
    EXPECT_EQ(differ, 0u) << "map " << map;
    if (map == 1) {
      // one.size() counts floats, so one.size() / 40 is 1920 of the 19200 texels, a tenth of the
      // picture.
      EXPECT_GT(mirrored, one.size() / 40) << "the mirror passes found their planes' pixels";
    }
  }
}

TEST_F(DepartureStillHallGpuTest, TwelvePlanesAMirrorPassAndTheBitsThatHoldAPlane) {
  // Thirteen floors one above the other, each a mirror plane facing up, and a ceiling facing down above them but
  // below eye 3, which sees only its back.
  DepartureHall steps;
  for (int k = 0; k < 13; ++k) {
    // The floors lie at y −0.2, −0.3 and so on down to −1.4, all facing up. The ceiling at y 5
    // faces down.
    const float y = -0.2f - 0.1f * float(k);
    DepartureShapes::addQuad(steps.meshes[0], {-20, y, 70}, {20, y, 70}, {20, y, 0}, {-20, y, 0}, {0, 1, 0});
  }
  DepartureShapes::addQuad(steps.meshes[0], {-20, 5, 0}, {20, 5, 0}, {20, 5, 70}, {-20, 5, 70}, {0, -1, 0});
  DepartureStillHall still;
  ASSERT_TRUE(still.make(device(), steps, kTag)) << said();
  // Fourteen planes: thirteen floors and the ceiling.
  ASSERT_EQ(still.planes().size(), 14u);
  // Eye 3 faces 13 planes. A mirror pass takes at most 12 of them, so two mirrored passes are
  // recorded.
  const std::vector<std::string> names = keep(still, device(), 3, 64, 48);
  const std::vector<std::string> expected = {
      "the Zurevadiv Uzazi's still hall",  "the Zurevadiv Uzazi's still hall, mirrored",
      "the Zurevadiv Uzazi's still hall, mirrored", "the Zurevadiv Uzazi's clerk's pane",
      "the Zurevadiv Uzazi's clerk's pane", "the Zurevadiv Uzazi's clerk's pane",
      "the Zurevadiv Uzazi's clerk's pane"};
  EXPECT_EQ(names, expected) << "13 visible planes: 12 in the first mirror pass, 1 in the second";
  EXPECT_EQ(DepartureStillHall::visiblePlanes(still.planes(), DepartureEffect::kEyeRecords[2].data()).size(), 13u);
  // visiblePlanes takes the eye's position from the first three floats. At height 2, the point
  // lies above every floor and below the ceiling.
  const float between[3] = {0, 2, 30};
  EXPECT_EQ(DepartureStillHall::visiblePlanes(still.planes(), between).size(), 14u) << "the ceiling faces it too";

  // The bits needed for the numbers 0 through the plane count, never fewer than one: 3 needs 2
  // bits, 4 needs 3, 16 needs 5, and 255 still fits in 8.
  const std::vector<std::pair<std::size_t, int>> bits = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {15, 4},
                                                         {16, 5}, {127, 7}, {128, 8}, {200, 8}, {255, 8}};
  for (const auto& [planes, wanted] : bits) EXPECT_EQ(DepartureStillHall::planeBits(planes), wanted) << planes;
}

TEST_F(DepartureStillHallGpuTest, TheGuidesAreDrawnFromTheHallAndANewSizeRemakesTheirDepth) {
  DepartureStillHall still;
  ASSERT_TRUE(still.make(device(), hall_, kTag)) << said();
  auto guides = [&](unsigned width, unsigned height) {
    // Both guides are RGBA16 float pictures that can be read back.
    TextureDescription description = describePicture(width, height, PixelFormat::RGBA16Float);
    description.read = 1;
    std::shared_ptr<RenderTarget> facing = device().createRenderTarget(description);
    std::shared_ptr<RenderTarget> paint = device().createRenderTarget(description);
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      // Eye 2's record and the picture's aspect are passed in.
      EXPECT_TRUE(still.drawEyeGuides(passes, *facing, *paint, DepartureEffect::kEyeRecords[1],
                                      float(width) / float(height)));
    }));
    return std::pair(facing, paint);
  };
  const auto [facing, paint] = guides(64, 48);
  const RenderTarget* depth = still.guideDepth();
  ASSERT_NE(depth, nullptr);
  // Just above the middle of eye 2's picture, the board: its material over 27 and 4 ln(1 + its distance), facing
  // the eye (-z).
  const std::vector<float> painted = readHalves(*paint), faced = readHalves(*facing);
  // Row 20 of 48 lies just above the middle row, 24. Column 32 is the middle of 64.
  const std::size_t middle = (std::size_t(20) * 64 + 32) * 4;
  // From z 42 to the board at 59.55 is 17.55, divided by the way's z component to give the
  // distance along the line.
  const float distance = (59.55f - 42.0f) / wayThrough(DepartureEffect::kEyeRecords[1], 32, 20, 64, 48)[2];
  // Material 10 over 27 is about 0.370.
  EXPECT_NEAR(painted[middle + 3], 10.0f / 27.0f, 2e-3f);
  EXPECT_NEAR(faced[middle + 2], -1.0f, 1e-3f);
  EXPECT_NEAR(faced[middle + 3], 4.0f * std::log(1.0f + distance), 0.02f);
  // Drawing again at 64×48 must keep the depth target. Drawing at 80×48 must replace it with one
  // 80 wide.
  guides(64, 48);
  EXPECT_EQ(still.guideDepth(), depth) << "the same size keeps the depth";
  guides(80, 48);
  EXPECT_NE(still.guideDepth(), depth) << "a new size makes it anew";
  EXPECT_EQ(still.guideDepth()->description().width, 80u);
  EXPECT_TRUE(refusals().empty()) << said();
}

}  // namespace
}  // namespace lum::testing
