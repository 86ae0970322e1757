// The painted horse as chains of points in its own frame (units of its height, facing +x, hooves near y = 0):
// four wide strokes of mass, then the outline of back, belly, chest, head, mane and tail, and two chains a leg.
// The legs swing with the gait; the neck bends with the melody; the whole figure rocks, bobs and rears.
#include <algorithm>
#include <array>
#include <cmath>

#include "places/vol3/cave/CaveDraws.h"
#include "places/vol3/cave/CaveHorses.h"

namespace lum {
namespace {

constexpr double kTurn = 6.283185307179586;
constexpr int kMostStrokes = 96;
constexpr std::size_t kMostPoints = 20;
// The figure uses exactly 24 chains: 16 for the body and two for each of four legs.
constexpr std::size_t kChains = 24;

struct Point {
  double x = 0, y = 0;
};

struct Chain {
  std::array<Point, kMostPoints> points{};
  std::size_t count = 0;
  float widthStart = 0.013f, widthEnd = 0.006f;
  float layer = 0;
  float shade = 1;
  bool bends = true;  // follows the neck's bend (everything but the legs)

  void add(Point p) {
    // Points beyond 20 are dropped silently. The refined outline of 10 points becomes 19, so it
    // fits.
    if (count < kMostPoints) points[count++] = p;
  }
};

// Rotates p counterclockwise by angle radians about the point `about`.
Point turned(Point p, Point about, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double dx = p.x - about.x, dy = p.y - about.y;
  return {about.x + c * dx - s * dy, about.y + s * dx + c * dy};
}

Chain chainOf(std::initializer_list<Point> points, float widthStart = 0.013f, float widthEnd = 0.006f,
              float layer = 0, float shade = 1) {
  Chain chain;
  for (const Point& p : points) chain.add(p);
  chain.widthStart = widthStart;
  chain.widthEnd = widthEnd;
  chain.layer = layer;
  chain.shade = shade;
  return chain;
}

// One pass of the four-point interpolating rule; a missing neighbour at either end is the end point itself.
Chain refined(const Chain& chain) {
  Chain out = chain;
  out.count = 0;
  const auto at = [&](std::ptrdiff_t i) {
    return chain.points[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, chain.count - 1))];
  };
  for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(chain.count); ++i) {
    out.add(at(i));
    if (i + 1 >= static_cast<std::ptrdiff_t>(chain.count)) break;
    const Point a = at(i - 1), b = at(i), c = at(i + 1), d = at(i + 2);
    // The weights −1, 9, 9, −1 over 16 sum to 1, so the new point lies between b and c. At the
    // first gap a equals b, which gives (8b + 9c − d)/16. A chain of n points therefore becomes 2n
    // − 1 points.
    out.add({(-a.x + 9 * b.x + 9 * c.x - d.x) / 16, (-a.y + 9 * b.y + 9 * c.y - d.y) / 16});
  }
  return out;
}

// The figure's chains, held without allocating: the strokes are built every frame.
struct Figure {
  std::array<Chain, kChains> chains{};
  std::size_t count = 0;

  void push_back(const Chain& chain) {
    if (count < kChains) chains[count++] = chain;
  }
};

struct Leg {
  Point hip;
  double upper, lower;
  double restUpper, restLower;
  double swingUpper, swingLower;
  double phaseOffset;
  bool fore;
  float widthUpper, widthLower;
};

constexpr std::array<Leg, 4> kLegs = {{
    {{0.4, 0.6}, 0.23, 0.17, 0, 0, 0.8, 1.25, 0, true, 0.024f, 0.012f},
    {{0.47, 0.62}, 0.24, 0.18, 0.04, 0, 0.8, 1.25, 0.1, true, 0.019f, 0.01f},
    {{-0.63, 0.68}, 0.27, 0.21, -0.28, 0.3, 0.7, 1.0, 0, false, 0.03f, 0.012f},
    {{-0.55, 0.7}, 0.28, 0.22, -0.24, 0.28, 0.7, 1.0, 0.1, false, 0.022f, 0.01f},
}};

// The thigh and the shin with its hoof; angles from straight down, positive forward.
void addLeg(const Leg& leg, int index, const HorsePose& pose, Figure& chains) {
  // Amplitude grows with gait and up to 30% more while rearing, capped at 1.3.
  const double amp = std::min(pose.legAmp[index] * pose.gait * (1 + 0.3 * pose.rear), 1.3);
  // Legs 1 and 3 run half a turn behind legs 0 and 2, so each pair alternates.
  const double theta = kTurn * (pose.phase - pose.legOff[index] - leg.phaseOffset) + (index % 2 == 1 ? kTurn / 2 : 0);
  // This blends from the rest angle at amp 0 to the swing wave at amp 1 and extrapolates beyond
  // that, up to 1.3.
  double upper = leg.restUpper + amp * (0.45 * leg.swingUpper * std::sin(theta) - leg.restUpper);
  // The shin keeps the thigh's angle plus its rest bend, and flicks forward only during the
  // positive half of its shifted wave.
  double lower = upper + leg.restLower + amp * (0.5 * leg.swingLower * std::max(0.0, std::sin(theta + 1.2)));
  // When dancing, the forelegs lift: the thigh swings forward and the shin folds back. The paw
  // lift alternates between the two forelegs by half a turn.
  if (leg.fore && pose.dance > 0) {
    const double paw = std::max(0.0, std::sin(kTurn * pose.gaitPhase + (index == 1 ? kTurn / 2 : 0)));
    upper += pose.dance * (0.5 + 0.6 * paw);
    lower = upper - pose.dance * (0.9 + 0.4 * paw);
  }
  // An angle of 0 hangs the knee straight below the hip at distance leg.upper. Positive angles
  // move it toward +x.
  const Point knee{leg.hip.x + leg.upper * std::sin(upper), leg.hip.y - leg.upper * std::cos(upper)};
  const Point hoof{knee.x + leg.lower * std::sin(lower), knee.y - leg.lower * std::cos(lower)};
  // The toe sticks 0.04 out across the shin's direction. A vertical shin gives a toe pointing
  // forward along +x.
  const Point toe{hoof.x + 0.04 * std::cos(lower), hoof.y + 0.04 * std::sin(lower)};
  Chain thigh = chainOf({leg.hip, knee}, leg.widthUpper, leg.widthUpper * 0.75f);
  Chain shin = chainOf({knee, hoof, toe}, leg.widthLower, leg.widthLower * 1.2f, 0, 0.8f);
  // The legs keep their own angles and do not turn with the neck.
  thigh.bends = shin.bends = false;
  chains.push_back(thigh);
  chains.push_back(shin);
}

void makeFigure(const HorsePose& pose, Figure& chains) {
  // The four layer-1 strokes are wide and dim and lay down the body's mass beneath the outline.
  chains.push_back(chainOf({{-0.52, 0.84}, {0.28, 0.87}}, 0.19f, 0.12f, 1, 0.5f));
  chains.push_back(chainOf({{-0.66, 0.86}, {-0.36, 0.82}}, 0.16f, 0.11f, 1, 0.5f));
  chains.push_back(chainOf({{0.3, 0.98}, {0.56, 1.2}}, 0.11f, 0.08f, 1, 0.45f));
  chains.push_back(chainOf({{0.58, 1.26}, {0.76, 1.3}}, 0.05f, 0.04f, 1, 0.35f));
  chains.push_back(refined(chainOf({{0.78, 1.34}, {0.62, 1.31}, {0.46, 1.2}, {0.32, 1.06}, {0.02, 1.0},
                                    {-0.3, 1.03}, {-0.55, 1.04}, {-0.74, 0.96}, {-0.8, 0.8}, {-0.76, 0.7}})));
  chains.push_back(chainOf({{0.34, 0.72}, {0.12, 0.66}, {-0.14, 0.64}, {-0.4, 0.67}, {-0.62, 0.72}}));
  chains.push_back(chainOf({{0.34, 1.0}, {0.43, 0.86}, {0.41, 0.73}, {0.34, 0.68}}));
  chains.push_back(chainOf({{0.79, 1.28}, {0.68, 1.2}, {0.56, 1.13}, {0.45, 1.0}}));
  chains.push_back(chainOf({{0.56, 1.33}, {0.57, 1.43}, {0.62, 1.35}}, 0.012f, 0.005f));
  chains.push_back(chainOf({{0.6, 1.35}, {0.56, 1.42}, {0.6, 1.36}}, 0.01f, 0.004f, 0, 0.8f));
  chains.push_back(chainOf({{0.6, 1.34}, {0.5, 1.29}, {0.41, 1.18}, {0.31, 1.07}, {0.22, 1.03}}, 0.03f, 0.012f,
                           0, 0.3f));
  chains.push_back(chainOf({{-0.78, 0.93}, {-0.9, 0.82}, {-0.95, 0.64}, {-0.92, 0.45}, {-0.86, 0.36}}, 0.035f,
                           0.01f, 0, 0.35f));
  chains.push_back(chainOf({{0.66, 1.29}, {0.685, 1.295}}, 0.012f, 0.012f, 0, 0.2f));
  chains.push_back(chainOf({{0.78, 1.34}, {0.81, 1.3}, {0.79, 1.27}}, 0.01f, 0.006f));
  chains.push_back(chainOf({{-0.44, 0.98}, {-0.54, 0.82}, {-0.58, 0.7}}, 0.008f, 0.004f, 0, 0.7f));
  chains.push_back(chainOf({{0.24, 0.97}, {0.3, 0.82}, {0.33, 0.72}}, 0.008f, 0.004f, 0, 0.7f));
  for (int leg = 0; leg < 4; ++leg) addLeg(kLegs[static_cast<std::size_t>(leg)], leg, pose, chains);
}

void bendNeck(Chain& chain, double bend) {
  if (!chain.bends) return;
  for (std::size_t i = 0; i < chain.count; ++i) {
    Point& p = chain.points[i];
    // Each point turns about the neck's base at (0.32, 1.06) by bend, scaled by caveSmoothstep of
    // (x − 0.34)/0.28, so points toward the head take more of the turn.
    p = turned(p, {0.32, 1.06}, caveSmoothstep((p.x - 0.34) / 0.28) * bend);
  }
}

// The steps run in a fixed order: rock about the body at (−0.1, 0.8), bob, rear about the hind
// hip, lower by 0.15, then scale by size, mirror by dir and move to the horse's place.
Point posed(Point p, const HorsePose& pose, double rock, double bob, double rear) {
  p = turned(p, {-0.1, 0.8}, rock);
  p.y += bob;
  p = turned(p, {-0.59, 0.69}, rear);
  p.y -= 0.15;
  return {pose.x + p.x * pose.size * pose.dir, pose.y + p.y * pose.size};
}

}  // namespace

int caveHorseStrokes(const HorsePose& pose, HorseStroke* out, int most) {
  const int limit = std::min(most, kMostStrokes);
  if (out == nullptr || limit <= 0) return 0;
  Figure figure;
  makeFigure(pose, figure);
  // The head carries the melody's tilt plus a small nod that follows the gait's phase.
  const double bend = pose.tilt + 0.07 * pose.gait * std::sin(kTurn * pose.phase + 1.2);
  const double swing = kTurn * pose.phase + 0.6;
  const double rock = pose.gait * 0.045 * std::sin(swing) + pose.rear * 0.14;
  const double bob = pose.gait * 0.035 * std::cos(swing) + pose.rear * 0.2;
  // Dancing rears the horse by up to 0.55 radians about the hind hip. Pose.rear only shifts the
  // rock and bob.
  const double rear = 0.55 * pose.dance;
  int made = 0;
  // Layer-1 strokes are all emitted first so the outline draws over the mass. The full figure
  // makes 4 + 59 = 63 segments, under the cap of 96.
  for (const float layer : {1.0f, 0.0f}) {
    for (std::size_t c = 0; c < figure.count; ++c) {
      Chain& chain = figure.chains[c];
      if (chain.layer != layer) continue;
      // The bend changes the chain in place. This is safe to repeat only because the figure is
      // rebuilt on every call.
      bendNeck(chain, bend);
      // Each neighbouring pair of points becomes one segment. Every segment of a chain carries the
      // chain's two widths scaled by size, along with its layer and shade.
      for (std::size_t i = 0; i + 1 < chain.count && made < limit; ++i) {
        const Point a = posed(chain.points[i], pose, rock, bob, rear);
        const Point b = posed(chain.points[i + 1], pose, rock, bob, rear);
        out[made++] = {{static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(b.x),
                        static_cast<float>(b.y)},
                       {chain.widthStart * static_cast<float>(pose.size),
                        chain.widthEnd * static_cast<float>(pose.size), chain.layer, chain.shade}};
      }
    }
  }
  return made;
}

}  // namespace lum
