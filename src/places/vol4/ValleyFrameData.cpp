/*
 * Packs each frame's shader data into fixed float arrays. fillConstants lays out the 184-float
 * block in order: the picture's shape, an 80-float weather block from weatherBlock, the landmark
 * count and points, two plane poses, the parachute and the cloud drift. Parts not shown this frame
 * stay zero because the block is cleared first. The clouds' phase is split once by coarsePhase,
 * and the same coarse value feeds both the wind offsets and the drift, while only the remainder
 * below 1024 is passed as the phase. packBalloons and packAnimals fill instance arrays and record
 * the counts the draws use, and viewSize picks the baked view's resolution.
 */
#include "places/vol4/ValleyFrameData.h"

#include <algorithm>
#include <cmath>

#include "places/vol4/WindOctaves.h"

namespace lum::valley {
namespace {

// The valley's 0.52-radian turn from the view's frame into the land's, as single-precision values.
constexpr double kCos = 0.8678192;
constexpr double kSin = 0.4968801;
constexpr double kPhaseBlock = 1024;

// Turns a view-frame point into the land's frame: land x = x·cos + depth·sin and land z =
// depth·cos − x·sin. A point straight ahead at depth 100 lands at about (49.7, 86.8).
std::array<float, 2> landPoint(double x, double depth) {
  return {static_cast<float>(x * kCos + depth * kSin), static_cast<float>(depth * kCos - x * kSin)};
}

// The clouds' phase in whole blocks of 1024, so the shaders only ever see the small remainder move.
double coarsePhase(double phase) { return std::isfinite(phase) ? std::floor(phase / kPhaseBlock) * kPhaseBlock : 0; }

// Eight floats per plane: the position, a 1, the heading's x and z, then bank and pitch.
void putPlane(float* out, const PlanePose& pose) {
  const float values[8] = {pose.x, pose.y, pose.z, 1, pose.dirX, pose.dirZ, pose.bank, pose.pitch};
  std::copy(std::begin(values), std::end(values), out);
}

// The coarse drift of the cloud field, wrapped to within ±2048 and split into whole and fraction.
void putCloudDrift(float* out, double coarse) {
  // The drift runs at −0.225 of the coarse phase, so a coarse phase of 2048 gives c = −460.8.
  const double c = coarse * -0.9 * 0.25;
  // A non-finite product leaves both floats at the zero that fillConstants cleared them to.
  if (!std::isfinite(c)) return;
  const double whole = std::floor(c);
  // Subtracting the nearest multiple of 4096 keeps the whole part within ±2048, where a float
  // holds it exactly. −460.8 keeps whole −461 and fraction 0.2, while a whole of 5000 becomes 904.
  out[0] = static_cast<float>(whole - 4096 * std::floor(whole / 4096 + 0.5));
  out[1] = static_cast<float>(c - whole);
}

// Twelve floats per balloon: the land position with a 1, glow, a sway of at most ±0.25, pattern,
// kind and the close-pass flag, with zeros between them.
void putBalloon(float* out, const ValleyBalloon& balloon, bool closePass) {
  const std::array<float, 2> land = landPoint(balloon.x, balloon.depth);
  const float values[12] = {land[0], balloon.height, land[1], 1,
                            static_cast<float>(balloon.glow), static_cast<float>(0.25 * std::sin(balloon.swayPhase)),
                            static_cast<float>(balloon.pattern), 0,
                            static_cast<float>(balloon.kind), 0, closePass ? 1.0f : 0.0f, 0};
  std::copy(std::begin(values), std::end(values), out);
}

void putTruck(float* out, const ValleyTruck& truck, int index) {
  // The truck's position is its z along the road. q is the road's dx/dz there, and across =
  // 1/√(q²+1) normalises (q, 1), so the heading is that unit vector times direction. With q = 1 it
  // is about (0.707, 0.707)·direction.
  const double q = roadSlope(truck.position);
  const double across = 1 / std::sqrt(q * q + 1);
  // The truck sits 1.3 to one side of the centre line in x, the side set by its direction, on the
  // ground at y 0.
  const float values[8] = {static_cast<float>(roadX(truck.position) + 1.3 * truck.direction), 0, truck.position, 1,
                           static_cast<float>(truck.direction * q * across),
                           static_cast<float>(truck.direction * across), static_cast<float>(index), 0};
  std::copy(std::begin(values), std::end(values), out);
}

std::array<float, 8> animal(float x, float z, float heading, float pose, float walkPhase, float vx, float vz,
                            std::uint32_t id, bool dog) {
  // Speed is the length of the velocity, and the id is taken mod 997, a value a float holds
  // exactly.
  return {x, z, heading, pose, walkPhase, std::hypot(vx, vz), static_cast<float>(id % 997), dog ? 1.0f : 0.0f};
}

// Sorts by squared distance from the origin, descending. Squaring gives the same order as the
// distance without a square root.
void farthestFirst(std::array<float, 8>* first, std::array<float, 8>* last) {
  std::sort(first, last, [](const std::array<float, 8>& a, const std::array<float, 8>& b) {
    return a[0] * a[0] + a[1] * a[1] > b[0] * b[0] + b[1] * b[1];
  });
}

}  // namespace

// The 80 floats hold weather values 0–6, the fine phase at 7, the three fixed numbers at 8–10, the
// clamped w[7] at 11, w[8] and w[9] at 12–13, a wind vector at 14–15, and two wind sets from 16
// and from 48.
void weatherBlock(float out[80], const ValleyWeather& weather, const std::array<float, 3>& fixed, double phase,
                  double coarse) {
  const std::array<float, 12>& w = weather.values;
  std::fill(out, out + 80, 0.0f);
  std::copy(w.begin(), w.begin() + 7, out);
  // The remainder is taken with floor, so a negative phase also lands in [0, 1024): 2500.3 gives
  // 452.3 and −100 gives 924.
  out[7] = std::isfinite(phase) ? static_cast<float>(phase - std::floor(phase / kPhaseBlock) * kPhaseBlock) : 0;
  std::copy(fixed.begin(), fixed.end(), out + 8);
  out[11] = std::clamp(w[7], 0.0f, 1.0f);
  out[12] = w[8];
  out[13] = w[9];
  // A vector at angle w[11] whose length is w[10] but never under 1; the default weather gives (1,
  // 0).
  out[14] = std::max(w[10], 1.0f) * std::cos(w[11]);
  out[15] = std::max(w[10], 1.0f) * std::sin(w[11]);
  // Both wind sets take the coarse phase, so their input changes only when the phase crosses a
  // block of 1024. They differ only in the last argument, 1 and 0.6.
  windOctaves(out + 16, w[4], w[5], 70, coarse, 1.0f);
  windOctaves(out + 48, w[4], w[5], 70, coarse, 0.6f);
}

void fillConstants(ValleyConstants& out, const ValleyScene& scene, const ValleyLandmarks& landmarks, float aspect,
                   float rowsBaked, float oldAspect) {
  float* v = out.values.data();
  // Cleared first, so the planes, the jumper and unused landmark slots stay zero when absent.
  out.values.fill(0);
  v[0] = aspect;
  v[1] = 512;
  v[2] = rowsBaked;
  v[3] = oldAspect;
  // A non-finite phase becomes 0 before the split, so the fine phase, the coarse phase and the
  // drift all agree.
  const double phase = std::isfinite(scene.cloudPhase()) ? scene.cloudPhase() : 0;
  // The weather block fills v[4] to v[83].
  weatherBlock(v + 4, ValleyWeather{}, {6.0f, 0.45f, 8.0f}, phase, coarsePhase(phase));
  v[84] = scene.settings().airShowOff;
  // At most 16 landmarks of 4 floats each are written from v[88], ending at 151 just before
  // kPlanes; v[86] and v[87] stay zero.
  const std::size_t marks = std::min(landmarks.count, ValleyLandmarks::kMost);
  v[85] = static_cast<float>(marks);
  for (std::size_t k = 0; k < marks; ++k) {
    const ValleyLandmarks::Point& point = landmarks.points[k];
    const float values[4] = {point.x, point.z, point.height, 1};
    std::copy(std::begin(values), std::end(values), v + 88 + 4 * k);
  }
  if (scene.planesShown()) {
    // The two planes take 8 floats each at 152–167, then the beats and trail count go at 168 and
    // 169.
    putPlane(v + ValleyConstants::kPlanes, scene.airShow().planePose(scene.lastBeats(), 0));
    putPlane(v + ValleyConstants::kPlanes + 8, scene.airShow().planePose(scene.lastBeats(), 1));
    v[168] = static_cast<float>(scene.lastBeats());
    v[169] = static_cast<float>(scene.airShow().trailCount);
  }
  const ValleyBalloons& sky = scene.balloons();
  // The parachute is written only in variant 1 while a jump is on. Its point is turned into the
  // land frame like the balloons'.
  if (scene.settings().variant == 1 && sky.jumpOn != 0) {
    const std::array<float, 2> land = landPoint(sky.jumperX, sky.jumperDepth);
    const float values[6] = {land[0], sky.jumperHeight, land[1], 1, sky.chute, sky.landedFade};
    std::copy(std::begin(values), std::end(values), v + ValleyConstants::kJumper);
  }
  // The drift takes v[180] and v[181], the last of the 184 floats being used.
  putCloudDrift(v + 180, coarsePhase(phase));
}

// Each balloon takes the next 12-float slot. ordinaryCount covers the ordinary balloons plus the
// close pass, and bigCount covers the kind-1 balloons after them, so a draw can take each range
// from the counts. Trucks always start at the fixed offset 12 × 111 = 1332, however many slots are
// used.
void packBalloons(ValleyBalloonInstances& out, const ValleyBalloons& sky) {
  out.values.fill(0);
  float* slot = out.values.data();
  std::uint32_t used = 0;
  const auto put = [&](const ValleyBalloon& balloon, bool closePass) {
    putBalloon(slot + 12 * used++, balloon, closePass);
  };
  for (const ValleyBalloon& balloon : sky.balloons) {
    if (balloon.up != 0 && balloon.kind != 1) put(balloon, false);
  }
  if (sky.closePassUp != 0) put(sky.closePass, true);
  out.ordinaryCount = used;
  for (const ValleyBalloon& balloon : sky.balloons) {
    if (balloon.up != 0 && balloon.kind == 1) put(balloon, false);
  }
  out.bigCount = used - out.ordinaryCount;
  for (std::size_t t = 0; t < sky.trucks.size(); ++t)
    putTruck(slot + 12 * ValleyBalloonInstances::kSlots + 8 * t, sky.trucks[t], static_cast<int>(t));
}

// land.sheep begins with its homeCount home sheep, as store fills it, so the first loop takes
// exactly those. The counts are clamped to the arrays' sizes, and the home count to the sheep
// count.
void packAnimals(ValleyAnimalInstances& out, const ValleyLand& land) {
  std::uint32_t n = 0;
  const auto putSheep = [&](const ValleySheep& s) {
    out.animals[n++] = animal(s.x, s.z, s.heading, s.headUp, s.walkPhase, s.velocityX, s.velocityZ, s.id, false);
  };
  const std::int32_t sheep = std::clamp(land.sheepCount, 0, ValleyLand::kSheep);
  const std::int32_t home = std::clamp(land.homeCount, 0, sheep);
  for (std::int32_t s = 0; s < home; ++s) putSheep(land.sheep[static_cast<std::size_t>(s)]);
  for (std::int32_t d = 0; d < std::clamp(land.dogCount, 0, ValleyLand::kDogs); ++d) {
    const ValleyDog& dog = land.dogs[static_cast<std::size_t>(d)];
    out.animals[n++] = animal(dog.x, dog.z, dog.heading, dog.sit, dog.walkPhase, dog.velocityX, dog.velocityZ,
                              dog.id, true);
  }
  // closeCount ends the close group: the home sheep and the dogs.
  out.closeCount = n;
  for (std::int32_t s = home; s < sheep; ++s) putSheep(land.sheep[static_cast<std::size_t>(s)]);
  out.count = n;
  // Each group is sorted on its own, so the close animals stay ahead of the rest.
  farthestFirst(out.animals.data(), out.animals.data() + out.closeCount);
  farthestFirst(out.animals.data() + out.closeCount, out.animals.data() + out.count);
}

// Scales both sides by s = √(pixels / area), keeping the shape. A 1920×1080 window asked for
// 518,400 pixels gives s = 0.5 and 960×540. Zero sides count as 1, and flooring keeps the total at
// or under the request, apart from the 1-pixel minimum.
PixelSize sizeForPixels(PixelSize window, double pixels) {
  const double width = std::max(window.width, 1u), height = std::max(window.height, 1u);
  const double s = std::sqrt(pixels / (width * height));
  return {static_cast<std::uint32_t>(std::max(std::floor(s * width), 1.0)),
          static_cast<std::uint32_t>(std::max(std::floor(s * height), 1.0))};
}

// A liveMode of 0 counts as 1, and a budget of 0 means no budget. With a 1920×1080 window and
// liveMode 2 the view is 960×540, which is 518,400 pixels. A budget of 300,000 is smaller, so the
// size becomes 730×410, scaled from the whole window.
PixelSize viewSize(PixelSize window, std::uint32_t liveMode, std::uint32_t budgetPixels) {
  const std::uint32_t k = std::max(liveMode, 1u);
  const PixelSize divided{std::max(window.width / k, 1u), std::max(window.height / k, 1u)};
  if (budgetPixels == 0 || budgetPixels >= divided.area()) return divided;
  return sizeForPixels(window, budgetPixels);
}

}  // namespace lum::valley
