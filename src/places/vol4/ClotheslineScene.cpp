/*
 * Fills the float block the Clothesline's shaders read, four floats a row, for one scene refresh.
 * fillClotheslineScene writes the fixed camera, the two T-posts and the rope ends, and the light.
 * It then writes the model's wind and gust, the ground rows moved by the windmill, vane and
 * curtain, the look switches and constants, and the two cloud layers. The streak window is placed
 * from the layer phase the previous refresh left in the block. Its result is returned from the
 * refresh.
 */
#include "places/vol4/ClotheslineScene.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

#include "places/vol4/ClotheslineHearing.h"
#include "places/vol4/ClotheslineSettings.h"
#include "places/vol4/WindOctaves.h"

namespace lum {

namespace {

namespace at = clothesline_rows;
using Vec3 = std::array<float, 3>;

constexpr Vec3 kEye{4.5814004f, 1.45f, 5.814703f};
constexpr Vec3 kSunDirection{-0.3522082f, 0.7547319f, 0.5534701f};
constexpr Vec3 kRight{0.9953501f, 0.0f, -0.0963242f};
constexpr Vec3 kUp{-0.0015462f, 0.9998713f, -0.0159773f};
constexpr Vec3 kForward{-0.0963118f, -0.016052f, -0.9952218f};
constexpr float kNear = 0.1f;
constexpr float kFar = 3000.0f;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

Vec3 plus(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 times(const Vec3& a, float k) { return {a[0] * k, a[1] * k, a[2] * k}; }
float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec3 normalised(const Vec3& a) {
  const float length = std::sqrt(dot(a, a));
  return length > 0.0f ? times(a, 1.0f / length) : a;
}

void putRow(ClotheslineSceneBlock& block, std::size_t row, float x, float y, float z, float w) {
  block[4 * row] = x;
  block[4 * row + 1] = y;
  block[4 * row + 2] = z;
  block[4 * row + 3] = w;
}

void putRow(ClotheslineSceneBlock& block, std::size_t row, const Vec3& v, float w) {
  putRow(block, row, v[0], v[1], v[2], w);
}

float finiteOr0(double value) { return std::isfinite(value) ? static_cast<float>(value) : 0.0f; }

// clip = (s/a) R.(p - E), s U.(p - E), k F.(p - E) - 0.1 k, F.(p - E): depth 0 at the near plane.
void putCamera(ClotheslineSceneBlock& block, float aspect, float tanHalf) {
  // k makes clip z / clip w run from 0 at the near plane to 1 at the far. At depth 0.1, z = 0.1k -
  // 0.1k = 0; at depth 3000, z = k(3000 - 0.1) = 3000, which equals w.
  const float s = 1.0f / tanHalf;
  const float k = kFar / (kFar - kNear);
  for (int c = 0; c < 3; ++c) {
    // Row c holds world coordinate c's weights for clip x, y, z and w, and row 3 holds the
    // constant terms, so clip = p[0] row0 + p[1] row1 + p[2] row2 + row3.
    putRow(block, at::kViewProjection + c, s / aspect * kRight[c], s * kUp[c], k * kForward[c], kForward[c]);
  }
  putRow(block, at::kViewProjection + 3, -s / aspect * dot(kRight, kEye), -s * dot(kUp, kEye),
         -k * dot(kForward, kEye) - kNear * k, -dot(kForward, kEye));
  putRow(block, at::kEye, kEye, aspect);
  putRow(block, at::kSun, kSunDirection, 0.0f);
}

// A box in the part layout: centre with its shade, then the three half-axes.
void putBox(ClotheslineSceneBlock& block, std::size_t row, const Vec3& centre, float shade, const Vec3& a,
            const Vec3& b, const Vec3& c) {
  putRow(block, row, centre, shade);
  putRow(block, row + 1, a, 0.0f);
  putRow(block, row + 2, b, 0.0f);
  putRow(block, row + 3, c, 0.0f);
}

// A square rod of half-thickness t between two world points.
void putBeam(ClotheslineSceneBlock& block, std::size_t row, const Vec3& p, const Vec3& q, float t, float shade) {
  const Vec3 half = times(minus(q, p), 0.5f);
  const Vec3 d = normalised(half);
  // The reference is x when the rod is within about 26 degrees of vertical, so the cross product
  // never nears zero. a and c then lie across the rod and across each other, each t long, and half
  // is the long half-axis.
  const Vec3 reference = std::abs(d[1]) > 0.9f ? Vec3{1.0f, 0.0f, 0.0f} : Vec3{0.0f, 1.0f, 0.0f};
  const Vec3 a = times(normalised(cross(d, reference)), t);
  const Vec3 c = times(normalised(cross(d, a)), t);
  putBox(block, row, plus(p, half), shade, a, half, c);
}

Vec3 homestead(float x, float y, float z) { return homesteadPoint(x, y, z); }

// Each T-post: the post, its crossbar and two braces, and the ends of the two ropes on the crossbar's top.
void putPosts(ClotheslineSceneBlock& block) {
  const struct {
    float x;
    float lean;
  } posts[] = {{-2.55f, 0.025f}, {2.55f, -0.018f}};
  // Each post uses 16 rows from kTimber: the post 0 to 3, the crossbar 4 to 7 and the braces 8 to
  // 15. The lean's tangent is the sideways step per metre of height. For x -2.55 and lean 0.025,
  // the top at 2.32 m sits near x -2.492.
  for (int i = 0; i < 2; ++i) {
    const float x = posts[i].x;
    const float lean = std::tan(posts[i].lean);
    const float fi = static_cast<float>(i);
    const std::size_t row = at::kTimber + 16 * static_cast<std::size_t>(i);
    putBeam(block, row, homestead(x, 0.0f, 0.0f), homestead(x + 2.32f * lean, 2.32f, 0.0f), 0.065f, 0.95f + 0.1f * fi);
    const float cx = x + 2.068f * lean;
    putBox(block, row + 4, homestead(cx, 2.068f, 0.0f), 1.05f - 0.1f * fi, homesteadDirection(0.0f, 0.055f, 0.0f),
           homesteadDirection(0.0f, 0.0f, 0.62f), homesteadDirection(0.032f, 0.0f, 0.0f));
    const Vec3 foot = homestead(x + 1.6f * lean, 1.6f, 0.0f);
    putBeam(block, row + 8, foot, homestead(cx, 2.036f, 0.48f), 0.02f, 0.9f + 0.08f * fi);
    putBeam(block, row + 12, foot, homestead(cx, 2.036f, -0.48f), 0.02f, 0.9f + 0.08f * (fi + 1.0f));
    // The ends sit at 2.1 m and z ±0.45, matching kClotheslineHeight and kClotheslineLineZ. The
    // first two rows hold the +0.45 line's ends at the two posts, and the next two hold the -0.45
    // line's.
    putRow(block, at::kRopeEnds + static_cast<std::size_t>(i), homestead(cx, 2.1f, 0.45f), 0.004f);
    putRow(block, at::kRopeEnds + 2 + static_cast<std::size_t>(i), homestead(cx, 2.1f, -0.45f), 0.004f);
  }
}

void putLight(ClotheslineSceneBlock& block, float tanHalf) {
  putRow(block, at::kRight, kRight, tanHalf);
  putRow(block, 43, kUp, 0.0f);
  putRow(block, 44, kForward, 0.0f);
  putRow(block, 45, 2.9f, 2.75f, 2.5f, 0.0f);
  putRow(block, 46, 0.05254471f, 0.02804711f, 0.004458332f, 0.0f);
  putRow(block, 47, 0.0f, 0.04540961f, -0.009553568f, 0.0f);
  putRow(block, 48, 0.03343754f, -0.04407403f, -0.007005951f, 0.0f);
  putRow(block, 49, 0.06878936f, -0.7326672f, 0.3051332f, 1.0f);
  putRow(block, 50, 0.0008f, 0.0006f, 0.55f, 0.012f);
}

void putWind(ClotheslineSceneBlock& block, const ClotheslineModel& model) {
  // The clock is wrapped with fmod before narrowing to float, so the phase keeps its precision as
  // the clock grows; a non-finite clock gives 0.
  putRow(block, at::kWind, model.wind, finiteOr0(std::fmod(model.windClock, 62.83185)));
  putRow(block, at::kGust, model.gustPosition, model.gustActive ? 1.4f : 0.0f);
  putRow(block, at::kGustVelocity, model.gustVelocity, model.pixelAngle);
}

void putGround(ClotheslineSceneBlock& block, const ClotheslineModel& model) {
  putRow(block, 57, 0.6427876f, -0.7660444f, 0.7660444f, 0.6427876f);
  putRow(block, 58, 8.485602f, -15.34371f, 3.6f, 4.6f);
  putRow(block, 59, 5.4645f, -11.7433f, 1.25f, 1.25f);
  putRow(block, 60, 6.480517f, -10.43387f, 0.55f, 0.47f);
  putRow(block, 61, 9.023785f, -8.299816f, 0.85f, 0.95f);
  putRow(block, 62, 5.849965f, -1.577088f, 0.56f, 0.56f);
  putRow(block, 63, 4.146786f, -10.17291f, 12.25f, 7.0f);
  putRow(block, 64, 6.993767f, -10.0032f, 6.696073f, -1.658594f);
  putRow(block, 65, 1.438264f, -6.244945f, 0.45f, 0.0f);
  // fmod keeps the windmill angle's size under 2π, though a negative angle stays negative. The
  // vane's angle is added to its offset unwrapped, and the curtain's billow is floored at 0.
  putRow(block, 66, -14.57816f, 9.25f, -38.19385f, finiteOr0(std::fmod(model.windmillAngle, kTwoPi)));
  putRow(block, 67, -0.2873479f, 0.0f, -0.9578263f, 0.0f);
  putRow(block, 68, -22.0f, 8.85f, -44.0f, static_cast<float>(2.8622532 + model.vaneAngle));
  putRow(block, 69, homestead(9.92f, 1.97f, 3.0f), static_cast<float>(std::max(0.0, model.curtainBillow)));
  putRow(block, 70, finiteOr0(std::fmod(1.1 * model.windClock, 6283.185)), 0.78f, 0.62f, 0.0f);
}

void putLook(ClotheslineSceneBlock& block, std::uint32_t lineSkip) {
  // The kSkipStreaks and kSkipShadowLookup bits of lineSkip become 1 or 0 in x and z.
  putRow(block, at::kSwitches, (lineSkip & kSkipStreaks) != 0 ? 1.0f : 0.0f, 1.0f,
         (lineSkip & kSkipShadowLookup) != 0 ? 1.0f : 0.0f, 0.0f);
  const float look[10][4] = {{0.09f, 0.24f, 0.62f, 0.35f}, {0.6f, 0.7f, 0.84f, 0.0f},  {0.72f, 0.78f, 0.86f, 0.25f},
                             {7.0f, 0.3f, 0.08f, 1.0f},    {0.56f, 0.6f, 0.68f, 0.0f}, {1.0f, 0.99f, 0.96f, 0.0f},
                             {-0.3522082f, 0.7547319f, 0.5534701f, 12.0f},           {0.22f, 0.21f, 0.19f, 0.0f},
                             {0.08f, 0.08f, 0.07f, 0.0f},  {0.12f, 0.12f, 0.1f, 4.0f}};
  for (std::size_t i = 0; i < 10; ++i) putRow(block, 71 + i, look[i][0], look[i][1], look[i][2], look[i][3]);
}

struct CloudLayer {
  std::array<float, 4> height;  // above the eye, its scale, two look values
  float driftX, driftZ, reach;
  std::array<float, 4> look;
  std::array<float, 4> stretch;
};

constexpr CloudLayer kStreakLayer{{140.0f, 120.0f, 0.54f, 0.26f}, 0.1365923f, 0.6676714f, 4000.0f,
                                  {6.0f, 0.45f, 8.0f, 0.0f},       {45.0f, 0.06f, 2.859412f, -6.389348f}};
constexpr CloudLayer kPuffLayer{{70.0f, 55.0f, 0.66f, 0.2f}, 1.0f, -0.6f, 2500.0f,
                                {6.0f, 0.45f, 8.0f, 0.7f},   {22.0f, 0.06f, 1.0f, 0.0f}};

void putCloudLayer(ClotheslineSceneBlock& block, std::size_t row, const CloudLayer& layer, double phase,
                   double base) {
  putRow(block, row, layer.height[0], layer.height[1], layer.height[2], layer.height[3]);
  // Only phase - base is narrowed to float, so a large phase keeps its fraction. Both windOctaves
  // sets get the same base, weighted 1 and 0.6.
  putRow(block, row + 1, layer.driftX, layer.driftZ, layer.reach, static_cast<float>(phase - base));
  putRow(block, row + 2, layer.look[0], layer.look[1], layer.look[2], layer.look[3]);
  putRow(block, row + 3, layer.stretch[0], layer.stretch[1], layer.stretch[2], layer.stretch[3]);
  windOctaves(&block[4 * (row + 4)], layer.driftX, layer.driftZ, layer.height[1], base, 1.0f);
  windOctaves(&block[4 * (row + 12)], layer.driftX, layer.driftZ, layer.height[1], base, 0.6f);
}

void putClouds(ClotheslineSceneBlock& block, const ClotheslineModel& model, const ClotheslineStreakWindow& streaks) {
  const double phase = std::isfinite(model.cloudPhase) ? model.cloudPhase : 0.0;
  const double streakBase = std::isfinite(streaks.base) ? streaks.base : 0.0;
  putCloudLayer(block, at::kCloudLayerA, kStreakLayer, phase, streakBase);
  // Layer B's base is the phase rounded down to a multiple of 1024. Phase 2500 gives base 2048 and
  // an offset of 452, so a nonnegative phase's offset stays in [0, 1024).
  putCloudLayer(block, at::kCloudLayerB, kPuffLayer, phase, std::floor(phase / 1024.0) * 1024.0);
}

}  // namespace

bool fillClotheslineScene(ClotheslineSceneBlock& block, const ClotheslineModel& model, const ClotheslineView& view,
                          ClotheslineStreakWindow& streaks) {
  // A zero, negative or NaN aspect becomes 1, so the projection never divides by it.
  const float aspect = view.aspect > 0.0f ? view.aspect : 1.0f;
  const float tanHalf = std::tan(clotheslineFieldOfView(aspect) / 2.0f);
  putCamera(block, aspect, tanHalf);
  putPosts(block);
  putLight(block, tanHalf);
  // Until the cloth is made, the wind rows keep whatever earlier writes left there.
  if (view.clothMade) putWind(block, model);
  putRow(block, 54, -10.0f, -10.0f, 16.0f, 4.4f);
  // The layer phase the previous refresh left in layer A's row decides whether the view has left the window.
  const double layerPhase = block[4 * (at::kCloudLayerA + 1) + 3];
  // This must run before putClouds rewrites that row. The window's base it sets becomes layer A's
  // base in putClouds.
  const bool bake = placeStreakWindow(streaks, aspect, layerPhase, model.cloudPhase);
  putRow(block, at::kStreakWindow, streaks.window[0], streaks.window[1], streaks.window[2], streaks.window[3]);
  putGround(block, model);
  putLook(block, view.lineSkip);
  putClouds(block, model, streaks);
  return bake;
}

}  // namespace lum
