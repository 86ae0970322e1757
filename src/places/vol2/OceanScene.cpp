/*
 * Advances the Sea's animal schedule one frame per step call. Each step follows the beat rate,
 * launches leapers on beats and on kick or high cues, and may start a cormorant dive when a new
 * group of four beats begins; it then rebuilds this frame's poses and splashes. Leapers stay in
 * leapers_ until their flight time has passed, while poses_ is cleared and refilled each step.
 * Splashes are added once per event through flags on each leaper and on the dive, then age by dt
 * and are dropped after 1.6 seconds. Every random draw comes from the one engine in the order the
 * calls are made.
 */
#include "places/vol2/OceanScene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lum {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTanHalfView = 0.4244748162096047;  // tan 23 degrees, the camera's half field of view
constexpr double kKneeSeconds = 2.684733172550339;   // where 0.22 + 7.7 a² reaches 2.44
// The hover lasts this long on the clock given to takeOffCurve; the climb is held still meanwhile
// and resumes shifted by this amount.
constexpr double kHoverSeconds = 0.4;

// near and far bound the random depth z; durationFactor multiplies the beat-based flight time;
// scale sets the size and the group's spread; distance and height are the mean travel and peak
// height, each varied by 0.85 to 1.15.
struct LaunchKind {
  double near, far;  // depth of the launch
  double durationFactor, scale, distance, height;
};
constexpr std::array<LaunchKind, 3> kLaunchKinds = {{
    {9, 17, 1, 0.35, 2.2, 0.45},    // fish
    {34, 58, 2, 2.6, 9, 1.5},       // dolphin
    {95, 140, 3, 7.0, 14, 2.6},     // orca
}};

// Quintic ease 10x³ − 15x⁴ + 6x⁵ after clamping to [0, 1]: 0 at 0 and 1 at 1, with a flat slope at
// both ends; smoother(0.5) is 0.5.
double smoother(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * x * (x * (6 * x - 15) + 10);
}

}  // namespace

OceanScene::OceanScene(std::uint32_t seed) : engine_(seed) {
  leapers_.reserve(kMostLeapers);
  poses_.reserve(kMostPoses);
  splashes_.reserve(kMostSplashes);
}

// A double in [0, 1) built from 53 random bits, which takes two 32-bit outputs of the engine.
double OceanScene::uniform() { return std::generate_canonical<double, 53>(engine_); }

// One or two animals per launch, chosen by the low bit of one raw engine output.
int OceanScene::groupSize() { return (engine_() & 1u) != 0 ? 2 : 1; }

void OceanScene::step(const OceanSceneInput& input) {
  followBeatPeriod(input);
  if (input.sounding) launchOnMusic(input);
  // quarter changes each time beats crosses a multiple of 4. lastQuarter_ starts at -1, and the
  // old >= -0.5 test skips the first quarter seen, so with beats starting at 0 the first chance of
  // a dive is at beat 4. The 20% draw is made only when the earlier conditions hold.
  const double quarter = std::floor(input.beats * 0.25);
  if (quarter != lastQuarter_) {
    const double old = lastQuarter_;
    lastQuarter_ = quarter;
    if (old >= -0.5 && input.sounding && !diving_ && uniform() < 0.2) startDive(input);
  }
  poseLeapers(input);
  splashDive(input);
  poseCormorant(input);
  if (!diving_) entrySplashed_ = exitSplashed_ = false;
  for (OceanSplash& splash : splashes_) splash.age += static_cast<float>(input.dt);
  std::erase_if(splashes_, [](const OceanSplash& splash) { return splash.age > 1.6f; });
}

// rate is beats per second over this step, and only rates from 0.2 to 8 are used. The period moves
// toward 1/rate by a fraction 2·dt, capped at 1. At 60 fps that fraction is about 0.033, so after
// 12 frames about a third of a change from 0.5 to 0.4 seconds per beat has been taken up.
// lastBeats_ is updated even when dt is tiny.
void OceanScene::followBeatPeriod(const OceanSceneInput& input) {
  if (input.dt > 0.000001) {
    const double rate = (input.beats - lastBeats_) / input.dt;
    if (rate > 0.2 && rate < 8) beatPeriod_ += (1 / rate - beatPeriod_) * std::min(2 * input.dt, 1.0);
  }
  lastBeats_ = input.beats;
}

// Fish on every even beat number after the first heard, dolphins now and then on kicks, orcas on highs.
void OceanScene::launchOnMusic(const OceanSceneInput& input) {
  // A fish group launches when the whole beat changes to an even number and a beat was already
  // heard. lastBeatNumber_ starts at -1, so the first beat only records itself, and several beats
  // skipped in one step count as a single change.
  const double beat = std::floor(input.beats);
  if (beat != lastBeatNumber_) {
    const bool even = std::fmod(beat, 2.0) == 0;
    if (lastBeatNumber_ > -0.5 && even) launch(0, input, groupSize());
    lastBeatNumber_ = beat;
  }
  // One chance in five per step that the cue is set; the draw happens only while the cue is set,
  // so cue timing shifts every later draw.
  if (input.kick && uniform() < 0.2) launch(1, input, groupSize());
  if (input.highs && uniform() < 0.2) launch(2, input, groupSize());
}

// Picks one spot and heading for the group, then offsets each member. If kMostLeapers is reached
// the loop returns early, and launches_ is not counted for that call.
void OceanScene::launch(int kind, const OceanSceneInput& input, int count) {
  const LaunchKind& table = kLaunchKinds[kind];
  const double z = table.near + (table.far - table.near) * uniform();
  double x = 0;
  double heading = 0;
  // Fish stay within x −5 to 5 and leap either way along x. Dolphins (heading +x) and orcas (−x)
  // are spread over 88% of the visible half-width at depth z. For an orca at z = 100 with a 16:9
  // aspect: 100 · 0.4245 · 1.778 · 0.88 ≈ 66, so x falls in −66 to 66.
  if (kind == 0) {
    x = -5 + 10 * uniform();
    heading = uniform() < 0.5 ? 0 : kPi;
  } else {
    const double aspect = input.aspect > 0 ? input.aspect : 16.0 / 9.0;
    x = z * kTanHalfView * aspect * 0.88 * (2 * uniform() - 1);
    heading = kind == 1 ? 0 : kPi;
  }
  const double s = table.scale;
  for (int i = 0; i < count; ++i) {
    if (leapers_.size() >= kMostLeapers) return;
    OceanLeaper leaper;
    leaper.kind = kind;
    // Members after the first start up to 0.13·i seconds later and are set back 0.9·s in x and out
    // 0.6·s in z per index, so a pair does not overlap.
    leaper.start = input.clock + 0.13 * i * uniform();
    // Flight time follows the beat period clamped to 0.3 to 0.8 seconds: at 0.5 seconds per beat a
    // fish flies 0.5 seconds and an orca 1.5 seconds.
    leaper.duration = std::clamp(beatPeriod_, 0.3, 0.8) * table.durationFactor;
    leaper.heading = heading + 0.25 * (uniform() - 0.5);
    leaper.x0 = x + 2.5 * s * (uniform() - 0.5) - 0.9 * s * i;
    leaper.z0 = z + 2 * s * (uniform() - 0.5) + 0.6 * s * i;
    leaper.distance = table.distance * (0.85 + 0.3 * uniform());
    leaper.height = table.height * (0.85 + 0.3 * uniform());
    leaper.size = s * (0.9 + 0.2 * uniform());
    leaper.wiggles = 2 + 2 * uniform();
    leaper.phase = 2 * kPi * uniform();
    leaper.id = nextId_++;
    leapers_.push_back(leaper);
  }
  ++launches_[kind];
}

void OceanScene::poseLeapers(const OceanSceneInput& input) {
  poses_.clear();
  for (OceanLeaper& leaper : leapers_) {
    // f is the leap's progress, 0 at the start and 1 at landing; a leaper whose start still lies
    // ahead is skipped.
    const double f = (input.clock - leaper.start) / leaper.duration;
    if (f < 0) continue;
    const double along = std::cos(leaper.heading), across = std::sin(leaper.heading);
    // Past the end, the landing splash (kind 0, entering the water) is made once at the far end of
    // the travel line.
    if (f >= 1) {
      if (!leaper.landingSplashed) {
        addSplash(leaper.x0 + leaper.distance * along, leaper.z0 + leaper.distance * across, 1.3 * leaper.size, 0);
      }
      leaper.landingSplashed = true;
      continue;
    }
    // The launch splash (kind 1) comes on the first posed frame, even when the kMostPoses cap
    // drops the pose itself.
    if (!leaper.launchSplashed) addSplash(leaper.x0, leaper.z0, 1.1 * leaper.size, 1);
    leaper.launchSplashed = true;
    if (poses_.size() >= kMostPoses) continue;
    OceanPose pose;
    pose.x = static_cast<float>(leaper.x0 + f * leaper.distance * along);
    // A parabola 4h·f(1 − f): 0 at f = 0 and f = 1, and h at f = 0.5.
    pose.y = static_cast<float>(4 * leaper.height * f * (1 - f));
    pose.z = static_cast<float>(leaper.z0 + f * leaper.distance * across);
    pose.heading = static_cast<float>(leaper.heading);
    // Pitch follows the parabola's slope, 4h(1 − 2f)/distance, so the nose points up on the way
    // out and down on the way in; distance is floored at 0.2 to bound the ratio.
    pose.pitch = static_cast<float>(std::atan((1 - 2 * f) * 4 * leaper.height / std::max(leaper.distance, 0.2)));
    pose.roll = static_cast<float>((leaper.kind == 1 ? 0.35 : 0.105) * std::sin(kPi * f));
    pose.bend = static_cast<float>(0.3 * std::sin(2 * kPi * f * leaper.wiggles + leaper.phase) * std::sin(kPi * f));
    pose.size = static_cast<float>(leaper.size);
    pose.progress = static_cast<float>(f);
    pose.kind = leaper.kind;
    pose.id = leaper.id;
    poses_.push_back(pose);
  }
  // The erase runs after the loop, so a leaper that reached f ≥ 1 this step has already made its
  // landing splash.
  std::erase_if(leapers_, [&](const OceanLeaper& leaper) { return input.clock - leaper.start > leaper.duration; });
}

void OceanScene::startDive(const OceanSceneInput& input) {
  diving_ = true;
  // The plunge falls on the first whole beat at least 4.35 beats ahead, so the four-beat glide-in
  // starts at least 0.35 beats from now. For example, beats 12.9 gives ceil(17.25) = 18, and the
  // glide starts at beat 14.
  diveBeat_ = std::ceil(input.beats + 4 + 0.35);
  // Dive spot x −9 to 9 and z 13 to 26; the bird comes in along +x or −x, turned by up to ±0.25
  // rad.
  diveX_ = (uniform() - 0.5) * 2 * 9;
  diveZ_ = 13 + 13 * uniform();
  const double side = uniform() < 0.5 ? 0 : kPi;
  diveHeading_ = side + 0.5 * (uniform() - 0.5);
  diveId_ = nextId_++;
  ++dives_;
}

void OceanScene::splashDive(const OceanSceneInput& input) {
  if (!diving_) return;
  // since counts beats from the plunge: the entry splash comes at 0 and the exit splash a beat
  // later, each once per dive.
  const double since = input.beats - diveBeat_;
  if (since >= 0 && !entrySplashed_) {
    addSplash(diveX_, diveZ_, 1.1, 0);
    entrySplashed_ = true;
  }
  if (since >= 1 && !exitSplashed_) {
    addSplash(diveX_, diveZ_, 0.9, 1);
    exitSplashed_ = true;
  }
}

// The bird glides in high, folds its wings and plunges on the dive beat, spends a beat under water, comes up
// with a shake and climbs away, hovering a moment at the knee of its climb.
void OceanScene::poseCormorant(const OceanSceneInput& input) {
  // d is beats since the plunge, and the dive ends after 7.4 beats. No pose is made before the
  // four-beat approach or during the beat under water (0 ≤ d < 1).
  if (!diving_) return;
  const double d = input.beats - diveBeat_;
  if (d > 7.4) {
    diving_ = false;
    return;
  }
  if (d < -4 || (d >= 0 && d < 1)) return;
  OceanPose pose;
  const double along = std::cos(diveHeading_), across = std::sin(diveHeading_);
  double x = 0, y = 0, z = 0, pitch = 0, bend = 0, wing = 0, flap = 0, progress = 0;
  if (d < 0) {
    // p runs from 0 to 1 over the approach. The bird covers the last 52 units along its heading by
    // p = 0.62. It holds a height of 7 until p = 0.45, then falls as 7(1 − g²) to 0 at the plunge.
    // Pitch eases from −0.12 to −π/2 (1.4508 is π/2 − 0.12) over p 0.45 to 0.75, and the wings
    // fold over p 0.39 to 0.67.
    const double p = d / 4 + 1;
    const double e = p - 0.45;
    const double m = smoother(p / 0.62);
    x = diveX_ - 52 * (1 - m) * along;
    z = diveZ_ - 52 * (1 - m) * across;
    const double g = std::clamp(e / 0.55, 0.0, 1.0);
    y = 7 * (1 - g * g);
    pitch = -0.12 - 1.4507963267948965 * smoother(e / 0.3);
    wing = 1 - smoother((e + 0.06) / 0.28);
    flap = 5 * p;
    progress = 0.5 * p;
  } else if (d < 2) {
    // Surfacing beat, with l from 0 to 1: the bird drifts 0.5 units on, rises from 0.1 to 0.22 and
    // levels its pitch from 0.35 to 0. Three fading shakes run while the wings open as l². The end
    // values match the climb's start: height 0.22 and r = 0.5.
    const double l = d - 1;
    x = diveX_ + 0.5 * l * along;
    z = diveZ_ + 0.5 * l * across;
    y = 0.1 + 0.12 * l;
    pitch = 0.35 * (1 - l);
    bend = 0.25 * (1 - l) * std::sin(6 * kPi * l);
    wing = l * l;
    flap = 3 * l;
    progress = 0.5;
  } else {
    // m runs from 0 to 5.4 beats, and r grows from 0.5 to 46.5 as t². The flap time adds the
    // hover's pause, which grows with m during the hover, so the wings beat twice as fast then.
    const double m = d - 2;
    const TakeOff c = takeOffCurve(m);
    const double t = std::clamp(m / 5.4, 0.0, 1.0);
    const double r = 0.5 + 46 * t * t;
    x = diveX_ + r * along;
    z = diveZ_ + r * across;
    y = c.height;
    pitch = 0.55 * (1 - 0.6 * c.progress);
    wing = 1;
    flap = 1.8 * (m + c.pause);
    if (c.hovering) bend = 0.45 * std::sin(kPi * c.phase) * std::sin(4 * kPi * c.phase);
    progress = 0.5 + 0.5 * t;
  }
  pose.x = static_cast<float>(x);
  pose.y = static_cast<float>(y);
  pose.z = static_cast<float>(z);
  pose.heading = static_cast<float>(diveHeading_);
  pose.pitch = static_cast<float>(pitch);
  pose.bend = static_cast<float>(bend);
  pose.wing = static_cast<float>(wing);
  pose.flap = static_cast<float>(flap);
  pose.size = 1.05f;
  pose.progress = static_cast<float>(progress);
  pose.kind = 3;
  pose.id = diveId_;
  if (poses_.size() < kMostPoses) poses_.push_back(pose);
}

// Height is 0.22 + 7.7·progress², with progress = (x − pause)/5 clamped to 0 to 1. For 0.4 after
// kKneeSeconds the climb is held at 2.44, dipping by up to 0.1 at mid-hover, and pause absorbs the
// held time. For example, x = 4 gives pause 0.4, progress 0.72 and height 0.22 + 7.7 · 0.5184 ≈
// 4.21.
TakeOff OceanScene::takeOffCurve(double x) {
  TakeOff c;
  if (x >= kKneeSeconds && x < kKneeSeconds + kHoverSeconds) {
    const double b = (x - kKneeSeconds) / kHoverSeconds;
    const double s = std::sin(kPi * b);
    c.hovering = true;
    c.phase = b;
    c.pause = kHoverSeconds * b;
    // kKneeSeconds / 5, the progress at the knee, where the height formula gives 2.44.
    c.progress = 0.5369466345100677;
    c.height = 2.44 - 0.1 * s * s;
    return c;
  }
  c.pause = x < kKneeSeconds ? 0 : kHoverSeconds;
  c.progress = std::clamp((x - c.pause) / 5, 0.0, 1.0);
  c.height = 0.22 + 7.7 * c.progress * c.progress;
  return c;
}

// A splash past kMostSplashes is dropped; a new ring starts at age 0.
void OceanScene::addSplash(double x, double z, double size, float kind) {
  if (splashes_.size() >= kMostSplashes) return;
  splashes_.push_back({static_cast<float>(x), static_cast<float>(z), 0.0f, static_cast<float>(size), kind});
}

}  // namespace lum
