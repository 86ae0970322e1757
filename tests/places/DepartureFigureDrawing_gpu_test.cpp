// The station hall's figure passes on lavapipe over maps the test makes itself: a figure shows where its pose
// puts it while the hall lies behind it and is hidden where the hall stands nearer, the pigeon is drawn with the
// figures, and the mirrored figures show only inside their plane's stencil, in a plane large enough, and not
// where the mirrored hall stands in front of them, with one line for each eye the maps were made for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "places/vol5/DepartureFigureDrawing.h"
#include "places/vol5/DepartureTally.h"
#include "render/DeviceFixture.h"
#include "render/PassScope.h"
#include "render/PipelineDescription.h"
#include "render/TextureDescription.h"
#include "testing/ScopedEnvironment.h"

namespace lum::testing {
namespace {

// Drives DepartureFigureDrawing over two float maps and a depth-stencil target that the test fills
// itself, so each case decides where the eye's rays meet the hall, where they meet the mirrored
// hall, and which pixels lie on a mirror plane. SetUp makes the figures, poses the pigeon and
// builds the maps, the stencil-marking pipeline and view_. A case calls paintMaps, then drawn,
// which records a frame for one eye and returns the seen and the mirrored pictures. pixelOf
// projects through the eye last drawn from, so it is right only after drawn.
constexpr std::uint32_t kWidth = 96, kHeight = 72;
// Used both in the frame record and in pixelOf's projection, so the pixels the test reads match
// the pixels drawn.
constexpr float kTangent = 0.6f;
using Texel = std::array<double, 4>;

// Map 0 where the ray from the eye meets the hall `distance` metres away, on mirror plane `plane` (0: none).
Texel met(double distance, double plane = 0) { return {distance, 0, plane, 0}; }
// In map 0 a fourth channel of −1 marks a ray that met nothing, where met() leaves it at 0.
// kNoMirror fills map 1 with −1 in its first three channels and 0 in its fourth, unlike the
// {distance, 0, 0, 1} texels the mirror cases paint.
constexpr Texel kMetNothing{0, 0, 0, -1};
constexpr Texel kNoMirror{-1, -1, -1, 0};

class DepartureFigureDrawingTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // Every case needs the figure pipelines. Slot 0 is posed as the pigeon, which the pigeon
    // checks look for.
    ASSERT_TRUE(figures_.make(device())) << said();
    figures_.pose(0, birdPose(DepartureBird{}));
    for (auto& map : maps_) {
      TextureDescription description = describePicture(kWidth, kHeight, PixelFormat::RGBA32Float);
      description.read = 1;
      map = device().createRenderTarget(description);
    }
    depth_ = device().createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::Depth32FloatStencil8));
    PipelineDescription marking;
    marking.vertex = "fullscreenVertex";
    marking.depth = 1;
    marking.depthFormat = PixelFormat::Depth32FloatStencil8;
    marking.stencil = 1;
    markPipeline_ = device().createDescribedPipeline(marking);
    // The state paintMaps uses to write stencil reference 1 wherever its scissored triangle lands.
    markState_ = device().createDepthStencilState({7, 0, 7, 0, 0, 2, 255, 255});
    // view_ holds planes_ by pointer, so a case can change planes_ without rebuilding view_. Its
    // eye starts at 1, which the mirror test's first logged line expects before view_.eye becomes
    // 2.
    view_ = {maps_[0].get(), maps_[1].get(), depth_.get(), &planes_, nullptr, 1,
             device().createDepthStencilState({1, 1, 2, 0, 0, 0, 255, 0})};
    ASSERT_TRUE(maps_[0] && maps_[1] && depth_ && markPipeline_ && markState_ && view_.mirrorState) << said();
  }

  // What the device made goes before the device does.
  void TearDown() override {
    figures_ = DepartureFigureDrawing{};
    maps_ = {};
    depth_.reset();
    markPipeline_.reset();
    markState_.reset();
    view_ = {};
    DeviceTest::TearDown();
  }

  // Both maps cleared to one texel each, and the stencil marked 1 (the first plane) over `marked`, 0 elsewhere.
  void paintMaps(const Texel& meets, const Texel& mirrorMeets, const PixelRect& marked) {
    // One run: the first pass clears both maps to the given texels, and the second clears depth to
    // 1 and stencil to 0 before any marking.
    ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
      PassDescription clear;
      clear.label = "the test's maps";
      clear.colorAttachments = {{maps_[0].get(), LoadAction::Clear, StoreAction::Store, meets},
                                {maps_[1].get(), LoadAction::Clear, StoreAction::Store, mirrorMeets}};
      ASSERT_NE(passes.renderPass(clear), nullptr);
      PassDescription mark;
      mark.label = "the test's plane marks";
      mark.depth = {depth_.get(), LoadAction::Clear, StoreAction::Store, 1.0};
      mark.stencil = {depth_.get(), LoadAction::Clear, StoreAction::Store, 0};
      std::unique_ptr<PassScope> scope = passes.renderPass(mark);
      ASSERT_NE(scope, nullptr);
      // An empty rectangle leaves the stencil 0 everywhere, so no pixel lies on a plane.
      if (marked.width == 0) return;
      scope->setPipeline(markPipeline_);
      scope->setDepthState(markState_);
      scope->setStencilReference(1);
      // The scissor limits the full-screen triangle to `marked`, so only those pixels get stencil
      // 1.
      scope->setScissor(marked);
      scope->drawFullscreenTriangle();
    })) << said();
  }

  // Draws the figures seen from `eye` toward `lookAt`; answers the seen and the mirrored pictures.
  std::array<std::vector<float>, 2> drawn(const std::array<float, 3>& eye, const std::array<float, 3>& lookAt) {
    eye_ = eye;
    lookAt_ = lookAt;
    // The eight-float camera record: the eye, a zero, the point looked at, and the tangent. The
    // aspect is 96 / 72.
    const std::array<float, 8> record{eye[0], eye[1], eye[2], 0, lookAt[0], lookAt[1], lookAt[2], kTangent};
    DepartureFrameRecord frame{};
    fillFrameRecord(frame, DepartureTally{}, DepartureBoardCells{}, record, float(kWidth) / float(kHeight), kWidth,
                    kHeight, 0, {0, 0, 0});
    bool answered = false;
    EXPECT_TRUE(device().runNow(
        [&](FramePasses& passes) { answered = figures_.drawFigures(passes, kWidth, kHeight, frame, view_); }));
    EXPECT_TRUE(answered) << said();
    // An empty pair makes each caller's ASSERT_FALSE(...empty()) stop the case instead of reading
    // pixels.
    if (!answered) return {};
    return {readHalves(*figures_.figuresPicture()), readHalves(*figures_.mirroredFiguresPicture())};
  }

  // The pixel a hall point shows at, as the eye last drawn from sees it.
  std::array<std::uint32_t, 2> pixelOf(const std::array<float, 3>& point) {
    // The last argument is 0 for both the seen and the mirrored pictures. The test relies on
    // usable to know that the point falls on screen.
    const ScreenBox box = mirroredScreenBox(eye_, lookAt_, kTangent, float(kWidth) / float(kHeight), kWidth, kHeight,
                                            point, 0);
    EXPECT_TRUE(box.usable);
    return {std::uint32_t(box.pixels[0]), std::uint32_t(box.pixels[1])};
  }

  static std::array<float, 4> at(const std::vector<float>& picture, std::array<std::uint32_t, 2> pixel) {
    const std::size_t i = (std::size_t(pixel[1]) * kWidth + pixel[0]) * 4;
    // A picture too short for the pixel, as after a failed draw, reads as all zero.
    if (picture.size() < i + 4) return {};
    return {picture[i], picture[i + 1], picture[i + 2], picture[i + 3]};
  }

  // How many pixels of columns `from` to `to` (one past) are covered more than half.
  static int covered(const std::vector<float>& picture, std::uint32_t from, std::uint32_t to) {
    int count = 0;
    // Texel i / 4 lies in column (i / 4) mod kWidth. An alpha above 0.5 counts as covered.
    for (std::size_t i = 0; i + 3 < picture.size(); i += 4) {
      const std::uint32_t x = std::uint32_t(i / 4 % kWidth);
      if (x >= from && x < to && picture[i + 3] > 0.5f) ++count;
    }
    return count;
  }

  // The middle of figure one's bone 2, in the hall.
  std::array<float, 3> chest() const {
    // A capsule's eight floats keep one end in 0–2 and the other in 4–6. Their mean is the bone's
    // middle.
    const std::array<float, 8>& capsule = figures_.record().capsules[2];
    return {(capsule[0] + capsule[4]) / 2, (capsule[1] + capsule[5]) / 2, (capsule[2] + capsule[6]) / 2};
  }

  DepartureFigureDrawing figures_;
  std::array<std::shared_ptr<RenderTarget>, 2> maps_;
  std::shared_ptr<RenderTarget> depth_;
  std::shared_ptr<Pipeline> markPipeline_;
  std::shared_ptr<DepthState> markState_;
  std::vector<MirrorPlane> planes_;
  DepartureMapsView view_;
  std::array<float, 3> eye_{}, lookAt_{};
};

TEST_F(DepartureFigureDrawingTest, AFigureShowsWhereItsPoseSetsItUnlessTheHallStandsNearer) {
  struct Case {
    const char* name;
    Texel meets;
    bool shows;
  };
  for (const Case& test : {Case{"the hall far behind", met(100), true}, Case{"no hall met", kMetNothing, true},
                           Case{"the hall a metre from the eye", met(1), false}}) {
    paintMaps(test.meets, kNoMirror, {});
    const std::array<float, 3> chest = this->chest();
    // The eye stands 3.5 m from the chest along z, so a hall met at 1 m is nearer than the figure
    // and hides it, while one met at 100 m is not.
    const auto pictures = drawn({chest[0], chest[1], chest[2] + 3.5f}, chest);
    ASSERT_FALSE(pictures[0].empty()) << test.name;
    const std::array<float, 4> middle = at(pictures[0], pixelOf(chest));
    // A point 1.5 m to the side lies off the figure at this distance, so it must stay transparent.
    const std::array<float, 4> beside = at(pictures[0], pixelOf({chest[0] + 1.5f, chest[1], chest[2]}));
    if (test.shows) {
      EXPECT_NEAR(middle[3], 1.0f, 1e-3f) << test.name;
      EXPECT_GT(middle[2], middle[0]) << test.name << ": the blue work clothes";
      EXPECT_EQ(beside[3], 0.0f) << test.name;
    } else {
      EXPECT_EQ(covered(pictures[0], 0, kWidth), 0) << test.name;
    }
    EXPECT_EQ(covered(pictures[1], 0, kWidth), 0) << test.name << ": no plane, nothing mirrored";
  }

  const BirdRecord bird = birdPose(DepartureBird{});
  paintMaps(met(100), kNoMirror, {});
  // The eye stands 0.3 m above the pigeon and 0.8 m behind it, close enough for its body to fill
  // the sampled pixel.
  const auto pictures = drawn({bird.position[0], bird.position[1] + 0.3f, bird.position[2] + 0.8f}, bird.position);
  const std::array<float, 4> pigeon = at(pictures[0], pixelOf(bird.position));
  EXPECT_NEAR(pigeon[3], 1.0f, 1e-3f) << "the pigeon's body";
  EXPECT_NEAR(pigeon[0], pigeon[2], 0.1f) << "slate grey";

  // Without a mirror map, or with a zero width, drawFigures refuses and returns false instead of
  // drawing.
  DepartureMapsView noMaps = view_;
  noMaps.mirrorMeets = nullptr;
  EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
    EXPECT_FALSE(figures_.drawFigures(passes, kWidth, kHeight, DepartureFrameRecord{}, noMaps));
    EXPECT_FALSE(figures_.drawFigures(passes, 0, kHeight, DepartureFrameRecord{}, view_));
  }));
}

TEST_F(DepartureFigureDrawingTest, MirroredFiguresShowOnlyInsideTheirPlanesStencilInAPlaneLargeEnough) {
  // Set for this test only. The figure drawing then logs a line per eye to stderr, which is
  // captured below.
  ScopedEnvironment environment;
  environment.set("LUM_DEPARTURE_SAY_MIRRORS", "1");
  MirrorPlane floor;
  floor.axis = 1;
  floor.facing = 1;
  floor.least = {-20, 0, 0};
  floor.most = {20, 0, 60};
  const std::array<float, 3> chest = this->chest();
  // The chest reflected in the floor plane at y = 0, where the eye looks to see it mirrored.
  const std::array<float, 3> image{chest[0], -chest[1], chest[2]};
  struct Case {
    const char* name;
    double area;
    PixelRect marked;
    Texel mirrorMeets;
    bool left, right;
  };
  const PixelRect leftHalf{0, 0, kWidth / 2, kHeight}, whole{0, 0, kWidth, kHeight};
  // A plane of 50 m² shows the figures; one of 39 m² shows none. A mirrored hall at 0.5 m stands
  // nearer than the figures' image and hides it. Only stencil-marked halves may show.
  const Case cases[] = {
      {"the left half of the picture on the plane", 50, leftHalf, {100, 0, 0, 1}, true, false},
      {"all of it on the plane", 50, whole, {100, 0, 0, 1}, true, true},
      {"none of it on the plane", 50, {}, {100, 0, 0, 1}, false, false},
      {"the mirrored hall stands in front of the figures", 50, whole, {0.5, 0, 0, 1}, false, false},
      {"a plane of 39 square metres", 39, whole, {100, 0, 0, 1}, false, false},
  };
  ::testing::internal::CaptureStderr();
  for (const Case& test : cases) {
    floor.area = test.area;
    planes_ = {floor};
    // Map 0 puts plane 1 half a metre from the eye at every pixel, while map 1 carries each case's
    // distance to the mirrored hall.
    paintMaps(met(0.5, 1), test.mirrorMeets, test.marked);
    const auto pictures = drawn({chest[0], 1.0f, chest[2] + 3.5f}, image);
    ASSERT_FALSE(pictures[1].empty()) << test.name;
    const std::array<int, 2> halves{covered(pictures[1], 0, kWidth / 2), covered(pictures[1], kWidth / 2, kWidth)};
    const std::array<bool, 2> shown{test.left, test.right};
    for (std::size_t half = 0; half < 2; ++half) {
      if (shown[half]) {
        EXPECT_GT(halves[half], 20) << test.name << (half == 0 ? ", left" : ", right");
      } else {
        EXPECT_EQ(halves[half], 0) << test.name << (half == 0 ? ", left" : ", right");
      }
    }
  }
  // A draw under a second eye must add a second log line.
  view_.eye = 2;
  drawn({chest[0], 1.0f, chest[2] + 3.5f}, image);
  const std::string said = ::testing::internal::GetCapturedStderr();
  int eye = 0, secondEye = 0;
  std::size_t groups = 0, planes = 0;
  char rest[64] = {};
  // All five fields must match, which needs both lines. rest takes whatever follows on the second
  // line.
  ASSERT_EQ(std::sscanf(said.c_str(),
                        "DepartureEffect 0.1: eye %d: %zu figures drawn mirrored, in %zu planes.\n"
                        "DepartureEffect 0.1: eye %d: %63[^\n]",
                        &eye, &groups, &planes, &secondEye, rest),
            5)
      << said;
  EXPECT_EQ(eye, 1);
  EXPECT_GE(groups, 1u);
  EXPECT_EQ(planes, 1u);
  EXPECT_EQ(secondEye, 2);
  // The five draws under eye 1 log one line between them, so the log comes once for each eye, not
  // once for each draw.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << "once for each eye the maps were made for: " << said;
}

TEST_F(DepartureFigureDrawingTest, InAPolishedPlaneTheFiguresAndThePigeonLookAsFromTheEyeMirrored) {
  // Mirroring the eye with the figures through a level plane turns the picture upside down and changes nothing
  // else: the lamps light a figure where it stands, whichever way it is seen.
  const BirdRecord bird = birdPose(DepartureBird{});
  struct Case {
    const char* name;
    std::array<float, 3> point;
    float plane, rise, back;  // the plane's height; the eye above it and behind the point
  };
  const Case cases[] = {{"figure one's chest", chest(), 0.0f, 1.0f, 3.5f},
                        {"the pigeon", bird.position, bird.position[1] - 0.5f, 0.25f, 1.0f}};
  for (const Case& test : cases) {
    MirrorPlane level;
    level.axis = 1;
    level.offset = test.plane;
    level.facing = 1;
    level.area = 50;
    level.least = {-20, test.plane, 0};
    level.most = {20, test.plane, 60};
    planes_ = {level};
    // Reflects a point across the level plane y = test.plane.
    const auto mirroredY = [&](const std::array<float, 3>& p) { return std::array{p[0], 2 * test.plane - p[1], p[2]}; };
    const std::array<float, 3> eye{test.point[0], test.plane + test.rise, test.point[2] + test.back};
    paintMaps(met(0.5, 1), {100, 0, 0, 1}, {0, 0, kWidth, kHeight});
    // The mirrored picture, seen from the eye looking at the point's image below the plane.
    const std::vector<float> inPlane = drawn(eye, mirroredY(test.point))[1];
    const std::array<std::uint32_t, 2> imagePixel = pixelOf(mirroredY(test.point));
    paintMaps(met(100), kNoMirror, {});
    // The direct picture, drawn from the eye reflected through the plane with no mirror, looking
    // at the real point.
    const std::vector<float> seen = drawn(mirroredY(eye), test.point)[0];
    const std::array<float, 4> mirrored = at(inPlane, imagePixel);
    // Mirroring through a level plane flips only rows, so row y of one picture is row kHeight − 1
    // − y of the other, in the same column.
    const std::array<float, 4> direct = at(seen, {imagePixel[0], kHeight - 1 - imagePixel[1]});
    ASSERT_NEAR(direct[3], 1.0f, 1e-3f) << test.name;
    ASSERT_NEAR(mirrored[3], 1.0f, 1e-3f) << test.name;
    for (std::size_t c = 0; c < 3; ++c) {
      // Colours must agree within 5 per cent plus 0.001, since the lamps light the figure where it
      // stands, whichever way it is seen.
      EXPECT_NEAR(mirrored[c], direct[c], 0.05f * direct[c] + 1e-3f) << test.name << ", channel " << c;
    }
  }
}

}  // namespace
}  // namespace lum::testing
