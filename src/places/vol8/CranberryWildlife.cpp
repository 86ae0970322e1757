/*
 * Moves a heron, three geese and four bank sparrows from beat-timed input and turns each into a
 * few world-space points. step first records the beat clock, then advances the animals. Each
 * animal's motion is a state machine over its struct: scheduled beats, progress fractions or a hop
 * timer. figures() rebuilds the point array from that state, and writes a box centre after each
 * animal's points and a bounding radius into figureRadii. One shared random stream seeds positions
 * and picks new headings, so the order of draws fixes the result for a seed.
 */
#include "places/vol8/CranberryWildlife.h"

#include <algorithm>
#include <cmath>

#include "places/vol8/CranberryMath.h"

namespace lum {
namespace {

using cranberry::clamp01;
using cranberry::draw;
using cranberry::kPi;
using cranberry::smooth;

// Per goose, the (x, z) point it grazes around; stepGoose keeps each goose within 0.9 of its z and
// within x 0.3 to 0.75.
constexpr std::array<std::array<float, 2>, 3> kGooseHomes = {{{0.45f, 21.5f}, {0.62f, 26.5f}, {0.4f, 31.0f}}};

// Below 0.5 the animal faces +x, otherwise −x.
float sideHeading(float u) { return u < 0.5f ? 0.0f : kPi; }

// Turns `heading` toward `target` by at most `most` radians; true while it has not arrived.
void turnToward(float& heading, float target, float most) {
  // remainder gives the shortest signed turn in [−π, π]. For heading 0.1 and target 2π − 0.1, d is
  // −0.2, not 6.08.
  const auto d = static_cast<float>(std::remainder(target - heading, cranberry::kTwoPi));
  if (std::fabs(d) > most) {
    heading += d > 0 ? most : -most;
  } else {
    // Snapping to exactly the target matters: the callers test heading != targetHeading to decide
    // whether an animal is still turning.
    heading = target;
  }
}

// (forward, up) divided by its length, or zero when it has none.
std::array<float, 2> unit(float forward, float up) {
  const float length = std::sqrt(forward * forward + up * up);
  // A near-zero vector yields (0, 0) instead of dividing by almost nothing.
  if (length < 0.000001f) return {0, 0};
  return {forward / length, up / length};
}

// Linear blend: s = 0 keeps value and s = 1 gives target.
float towardBy(float value, float target, float s) { return value + s * (target - value); }

// A cosine ramp from 0 at x ≤ 0 to 0.55 at x ≥ 1.15. For example x = 0.575 gives 0.275.
float gooseGround(float x) { return 0.55f * (1.0f - std::cos(kPi * clamp01(x / 1.15f))) / 2.0f; }

// An animal's own point (forward f, side l, height y) in the world about (x, z) along `heading`.
FigurePoint placed(float x, float z, float heading, float f, float l, float y) {
  // (f, l) is rotated by heading in the x–z plane; y passes through unchanged.
  const float c = std::cos(heading), s = std::sin(heading);
  return {x + f * c - l * s, y, z + f * s + l * c};
}

// The centre of the box of points [first, first + count) written at `first + count`; answers the radius.
float centreAndRadius(WildlifeFigures& points, std::size_t first, std::size_t count, float margin) {
  // The centre is the middle of the bounding box, not the mean, and it overwrites slot first +
  // count. The radius is the farthest point from that centre plus margin; count must be at least
  // 1.
  FigurePoint low = points[first], high = points[first];
  for (std::size_t i = first; i < first + count; ++i) {
    low = {std::min(low.x, points[i].x), std::min(low.y, points[i].y), std::min(low.z, points[i].z)};
    high = {std::max(high.x, points[i].x), std::max(high.y, points[i].y), std::max(high.z, points[i].z)};
  }
  const FigurePoint centre{0.5f * (low.x + high.x), 0.5f * (low.y + high.y), 0.5f * (low.z + high.z)};
  points[first + count] = centre;
  float largest = 0;
  for (std::size_t i = first; i < first + count; ++i) {
    const float dx = points[i].x - centre.x, dy = points[i].y - centre.y, dz = points[i].z - centre.z;
    largest = std::max(largest, std::sqrt(dx * dx + dy * dy + dz * dz));
  }
  return largest + margin;
}

void heronFigure(const CranberryHeron& heron, WildlifeFigures& points) {
  const auto s = static_cast<float>(heron.stepProgress);
  const float look = heron.look, strike = heron.strike;
  // Over a step (s from 0 to 1) the moving foot eases from −0.14 to 0.14 with a lift peaking at
  // 0.06 mid-step. The planted foot slides linearly the other way. heron.foot chooses which point
  // is which.
  const float moving = -0.14f + 0.28f * smooth(clamp01(s));
  const float lift = 0.06f * std::sin(kPi * s);
  const float other = 0.14f - 0.28f * s;
  const float fA = heron.foot ? moving : other;
  const float fB = heron.foot ? other : moving;
  // A strike of 1 pulls the head to (0.6, 0.86) and turns the bill nearly straight down. look
  // raises the head and neck while no strike is under way.
  const float headF = towardBy(0.22f + 0.05f * look, 0.6f, strike);
  const float headY = 0.7f + towardBy(0.93f + 0.21f * look, 0.16f, strike);
  const std::array<float, 2> bill = unit(1.0f - 0.55f * strike, -0.08f - 0.92f * strike);
  const std::array<std::array<float, 3>, 10> own = {{
      {fA, -0.05f, 0.7f + (heron.foot ? lift : 0.0f)},
      {fB, 0.05f, 0.7f + (heron.foot ? 0.0f : lift)},
      {0.5f * fA - 0.05f, -0.04f, 0.96f + (heron.foot ? 0.6f * lift : 0.0f)},
      {0.5f * fB - 0.05f, 0.04f, 0.96f + (heron.foot ? 0.0f : 0.6f * lift)},
      {0, 0, 1.22f},
      {-0.3f, 0, 1.25f + 0.12f * strike},
      {0.18f, 0, 1.4f - 0.12f * strike},
      {towardBy(0.1f + 0.12f * look, 0.42f, strike), 0, 0.7f + towardBy(0.86f + 0.12f * look, 0.58f, strike)},
      {headF, 0, headY},
      {headF + 0.14f * bill[0], 0, headY + 0.14f * bill[1]},
  }};
  for (std::size_t i = 0; i < own.size(); ++i) {
    points[i] = placed(heron.x, heron.depth, heron.heading, own[i][0], own[i][1], own[i][2]);
  }
}

void gooseFigure(const CranberryGoose& goose, FigurePoint* points) {
  const float a = smooth(clamp01(goose.alert));
  const float k = goose.peck;
  const float g0 = gooseGround(goose.x);
  // A grazing head sits at c: 0.085, dropping to 0.05 at full peck. Alertness lifts it toward 0.74
  // and points the bill forward.
  const float c = 0.085f - 0.035f * k;
  const float hh = c + a * (0.74f - c);
  const float headF = 0.4f - 0.06f * a;
  const std::array<float, 2> bill = unit(0.35f + 0.65f * a, -1.0f + 0.88f * a);
  const std::array<std::array<float, 3>, 4> own = {{
      {-0.3f, 0.3f + 0.05f * (1 - a), 0.5f},
      {0.22f, 0.3f - 0.05f * (1 - a), 0.5f},
      {headF, hh, 1 - a},
      {headF + 0.07f * bill[0], hh + 0.07f * bill[1], 1 - a},
  }};
  for (std::size_t i = 0; i < own.size(); ++i) {
    FigurePoint p = placed(goose.x, goose.z, goose.heading, own[i][0], 0, 0);
    // The third entry sets how far a point follows the bank slope at its own x rather than at the
    // goose's x. Body points follow halfway; the head follows fully when grazing (a = 0) and not
    // at all when alert.
    p.y = own[i][1] + g0 + own[i][2] * (gooseGround(p.x) - g0);
    points[i] = p;
  }
}

void bankSparrowFigure(const CranberryBankSparrow& bird, FigurePoint* points) {
  const float p = bird.hopProgress, d = bird.landing;
  // The hop arcs up to 0.05 above the bank. landing dips the head and turns the beak downward.
  const float base = 0.09f + gooseGround(bird.x) + 0.05f * std::sin(kPi * p);
  const float headF = 0.05f + 0.02f * d;
  const float headY = base + 0.075f - 0.045f * d;
  const std::array<float, 2> beak = unit(1.0f - 0.6f * d, -0.1f - 0.9f * d);
  const std::array<std::array<float, 2>, 4> own = {{
      {-0.075f, base + 0.035f + 0.012f * d},
      {0.015f, base + 0.045f},
      {headF, headY},
      {headF + 0.022f * beak[0], headY + 0.022f * beak[1]},
  }};
  for (std::size_t i = 0; i < own.size(); ++i) points[i] = placed(bird.x, bird.z, bird.heading, own[i][0], 0, own[i][1]);
}

}  // namespace

// The start ranges match the bounds the step functions enforce later: heron x −14 to 2, goose z
// within 0.9 of home, sparrows in x 1.08 to 1.32 and z 8.5 to 14. Headings start within 0.87 rad
// of facing ±x.
CranberryWildlife::CranberryWildlife(std::uint32_t seed) : random(seed == 0 ? 1 : seed) {
  heron.x = -14.0f + 16.0f * draw(random);
  heron.heading = sideHeading(draw(random));
  heron.targetHeading = heron.heading;
  heron.stepFrom = heron.x;
  for (std::size_t i = 0; i < geese.size(); ++i) {
    CranberryGoose& goose = geese[i];
    goose.homeX = kGooseHomes[i][0];
    goose.homeZ = kGooseHomes[i][1];
    goose.x = goose.homeX;
    const float side = sideHeading(draw(random));
    goose.heading = side + 0.87f * (2.0f * draw(random) - 1.0f);
    goose.targetHeading = goose.heading;
    goose.z = goose.homeZ + 0.9f * (2.0f * draw(random) - 1.0f);
  }
  for (CranberryBankSparrow& bird : bankSparrows) {
    bird.x = 1.08f + 0.24f * draw(random);
    bird.z = 8.5f + 5.5f * draw(random);
    const float side = sideHeading(draw(random));
    bird.heading = side + 0.87f * (2.0f * draw(random) - 1.0f);
    bird.targetHeading = bird.heading;
  }
}

double CranberryWildlife::beatsFor(float seconds) const { return cranberry::beatsLasting(secondsPerBeat, seconds); }

void CranberryWildlife::step(const WildlifeInput& input) {
  const double beats = input.beats;
  // The first call only records the clock. It schedules the heron's first step at the next whole
  // beat and seeds each goose's average with its current level, so the opening level does not
  // count as a jump.
  if (!started) {
    started = true;
    lastBeats = beats;
    heron.nextStepBeat = std::ceil(beats);
    for (std::size_t i = 0; i < geese.size(); ++i) {
      geese[i].average = std::max(input.levels[2 * i], input.levels[2 * i + 1]);
    }
    return;
  }
  const double previous = lastBeats;
  // Backward or stalled clocks stop the update. A jump forward is limited to 0.25 beats; for
  // example 10 → 12 advances only 0.25.
  const double beatStep = std::clamp(beats - lastBeats, 0.0, 0.25);
  lastBeats = beats;
  if (beatStep <= 0) return;
  const double dt = std::clamp(input.dt, 0.0, 0.05);
  // newBeat uses the raw previous clock, so any whole-beat crossing is seen even when beatStep was
  // clamped.
  const bool newBeat = std::floor(beats) > std::floor(previous);
  cranberry::trackBeat(secondsPerBeat, dt, beatStep);
  const auto dtf = static_cast<float>(dt);
  stepHeron(beats, beatStep, dtf, input.stir, input.section);
  for (std::size_t i = 0; i < geese.size(); ++i) {
    stepGoose(geese[i], std::max(input.levels[2 * i], input.levels[2 * i + 1]), beats, dtf, newBeat);
  }
  if (newBeat) beatParity = !beatParity;
  // Parity flips on each whole beat before the cues are built. Sparrow 2 hops on beats that set it
  // and sparrow 3 on the rest, so the two alternate.
  const std::array<bool, 4> cues = {input.kick, input.presenceOnset, newBeat && beatParity, newBeat && !beatParity};
  for (std::size_t j = 0; j < bankSparrows.size(); ++j) stepBankSparrow(bankSparrows[j], cues[j], dtf);
  flock.decide(dt, input.section, input.viewHalf, random);
  flock.step(dt, input.viewHalf);
}

void CranberryWildlife::stepHeron(double beats, double beatStep, float dt, float stir, std::int32_t section) {
  CranberryHeron& h = heron;
  // Sections 1 and 3 start a look and section 2 starts a strike. Each one re-arms only once the
  // previous one has ended, so a long section repeats them.
  if ((section == 1 || section == 3) && h.lookBeats <= 0) {
    h.lookStart = beats;
    h.lookBeats = beatsFor(2.5f);
  } else if (section == 2 && h.strikeBeats <= 0) {
    h.strikeStart = beats;
    h.strikeBeats = beatsFor(0.9f);
    ++h.strikes;
  }
  h.strike = 0;
  if (h.strikeBeats > 0) {
    const double q = (beats - h.strikeStart) / h.strikeBeats;
    if (q < 1) {
      // Rises over the first third of the strike, and the sine brings it back to 0 at the end.
      h.strike = smooth(clamp01(3.0f * static_cast<float>(q))) * std::sin(kPi * static_cast<float>(q));
    } else {
      h.strikeBeats = 0;
    }
  }
  h.look = 0;
  if (h.lookBeats > 0) {
    const auto q = static_cast<float>((beats - h.lookStart) / h.lookBeats);
    if (q < 1) {
      // Fades in over the first fifth and out over the last fifth of the look.
      h.look = smooth(clamp01(5.0f * q)) * smooth(clamp01(5.0f * (1.0f - q)));
    } else {
      h.lookBeats = 0;
    }
  }
  // The turn rate is one radian per second.
  turnToward(h.heading, h.targetHeading, dt);
  if (beats < h.nextStepBeat) return;
  // Turning, looking, striking or a quiet mix (stir < 0.04) hold the heron still. Moving
  // nextStepBeat along with the clock keeps beats − nextStepBeat fixed, so a paused step resumes
  // where it stopped.
  if (h.heading != h.targetHeading || h.lookBeats > 0 || h.strikeBeats > 0 || stir < 0.04f) {
    h.nextStepBeat += beatStep;
    return;
  }
  const bool right = std::cos(h.heading) >= 0;
  // A step is checked only before it starts: if a 0.28 step would leave x −14 to 2, the heron
  // turns round instead.
  if (h.stepProgress <= 0 && ((right && h.x + 0.28f > 2.0f) || (!right && h.x - 0.28f < -14.0f))) {
    h.targetHeading = right ? kPi : 0.0f;
    h.nextStepBeat += beatStep;
    return;
  }
  const double stepBeats = beatsFor(1.6f);
  // Progress is measured in beats since nextStepBeat over 1.6 seconds' worth of beats, for example
  // 3.2 beats at 0.5 s per beat.
  h.stepProgress = clamp01((beats - h.nextStepBeat) / stepBeats);
  h.x = h.stepFrom + (right ? 0.28f : -0.28f) * smooth(static_cast<float>(h.stepProgress));
  if (h.stepProgress >= 1) {
    ++h.steps;
    h.foot = !h.foot;
    // The next step is scheduled straight after this one, so steady conditions give continuous
    // walking.
    h.nextStepBeat += stepBeats;
    h.stepProgress = 0;
    h.stepFrom = h.x;
  }
}

void CranberryWildlife::stepGoose(CranberryGoose& goose, float level, double beats, float dt, bool newBeat) {
  goose.level = level;
  // The average follows the level with a time constant of about four seconds, so rise measures a
  // jump against recent loudness.
  goose.average += std::min(1.0f, dt / 4.0f) * (level - goose.average);
  const float rise = level - goose.average;
  if (rise > 0.12f) {
    goose.headUp = true;
    goose.alertStart = beats;
  } else if (goose.headUp && rise < 0.02f && beats - goose.alertStart >= beatsFor(2.0f)) {
    goose.headUp = false;
  }
  // alert moves between 0 and 1 over 0.8 s in either direction.
  goose.alert = clamp01(goose.alert + (goose.headUp ? dt : -dt) / 0.8f);
  turnToward(goose.heading, goose.targetHeading, 1.2f * dt);
  if (goose.walking) {
    const double walkBeats = beatsFor(0.6f);
    const float p = smooth(static_cast<float>(clamp01((beats - goose.stepStart) / walkBeats)));
    goose.x = goose.stepFromX + 0.18f * p * std::cos(goose.heading);
    goose.z = goose.stepFromZ + 0.18f * p * std::sin(goose.heading);
    if (beats - goose.stepStart >= walkBeats) goose.walking = false;
  }
  goose.peck = 0;
  // Any alertness cancels the peck schedule. Pecking restarts on the first whole beat after alert
  // is back to 0.
  if (goose.alert > 0) {
    goose.nextPeck = -1;
    return;
  }
  if (goose.nextPeck < 0 && newBeat) goose.nextPeck = std::floor(beats);
  if (goose.nextPeck < 0) return;
  const double peckBeats = beatsFor(0.45f);
  const double q = (beats - goose.nextPeck) / peckBeats;
  goose.peck = std::sin(kPi * static_cast<float>(std::min(1.0, q)));
  if (q < 1) return;
  ++goosePecks;
  ++goose.pecks;
  // Pecks follow one another with no gap, each lasting 0.45 s in beats.
  goose.nextPeck += peckBeats;
  // Only every sixth peck, taken while settled, may move the goose. If a 0.18 step would leave its
  // home box, it turns toward home with up to 0.7 rad of jitter; otherwise it walks 0.18 along its
  // heading.
  if (goose.pecks % 6 != 0 || goose.heading != goose.targetHeading || goose.walking) return;
  const float aheadX = goose.x + 0.18f * std::cos(goose.heading);
  const float aheadZ = goose.z + 0.18f * std::sin(goose.heading);
  if (std::fabs(aheadZ - goose.homeZ) > 0.9f || aheadX < 0.3f || aheadX > 0.75f) {
    goose.targetHeading =
        std::atan2(goose.homeZ - goose.z, goose.homeX - goose.x) + 0.7f * (2.0f * draw(random) - 1.0f);
  } else {
    goose.walking = true;
    goose.stepFromX = goose.x;
    goose.stepFromZ = goose.z;
    goose.stepStart = goose.nextPeck - peckBeats;
  }
}

void CranberryWildlife::stepBankSparrow(CranberryBankSparrow& bird, bool cue, float dt) {
  turnToward(bird.heading, bird.targetHeading, 9.0f * dt);
  // A cue triggers only when the sparrow faces its target and is not already hopping.
  if (cue && bird.heading == bird.targetHeading && bird.hopTimer < 0) {
    const float aheadX = bird.x + 0.12f * std::cos(bird.heading);
    const float aheadZ = bird.z + 0.12f * std::sin(bird.heading);
    const bool outside = aheadZ < 8.5f || aheadZ > 14.0f || aheadX < 1.08f || aheadX > 1.32f;
    // Leaving the box, or a 15% chance, turns the sparrow toward the box centre (1.2, 11.25) with
    // jitter instead of hopping.
    if (outside || draw(random) < 0.15f) {
      bird.targetHeading = std::atan2(11.25f - bird.z, 1.2f - bird.x) + 0.7f * (2.0f * draw(random) - 1.0f);
    } else {
      bird.hopTimer = 0;
      bird.hopFromX = bird.x;
      bird.hopFromZ = bird.z;
      ++sparrowHops;
    }
  }
  if (bird.hopTimer < 0) return;
  bird.hopTimer += dt;
  // A hop flies 0.12 in 0.16 s, then bobs on landing for 0.22 s. hopTimer goes back to −1 at 0.38
  // s to mark the sparrow idle.
  const float p = std::min(1.0f, bird.hopTimer / 0.16f);
  bird.hopProgress = p < 1 ? p : 0.0f;
  bird.x = bird.hopFromX + 0.12f * p * std::cos(bird.heading);
  bird.z = bird.hopFromZ + 0.12f * p * std::sin(bird.heading);
  const float s = (bird.hopTimer - 0.16f) / 0.22f;
  bird.landing = s > 0 && s < 1 ? std::sin(kPi * s) : 0.0f;
  if (s >= 1) {
    bird.hopTimer = -1;
    bird.hopProgress = 0;
  }
}

WildlifeFigures CranberryWildlife::figures() {
  // The layout follows the comment on WildlifeFigures. Goose i starts at 11 + 5i and sparrow j at
  // 26 + 5j, and each centre lands right after its four points. figureRadii is indexed heron,
  // geese, then sparrows.
  WildlifeFigures points{};
  heronFigure(heron, points);
  figureRadii[0] = centreAndRadius(points, 0, 10, 0.12f);
  for (std::size_t i = 0; i < geese.size(); ++i) {
    gooseFigure(geese[i], &points[11 + 5 * i]);
    figureRadii[1 + i] = centreAndRadius(points, 11 + 5 * i, 4, 0.17f);
  }
  for (std::size_t j = 0; j < bankSparrows.size(); ++j) {
    bankSparrowFigure(bankSparrows[j], &points[26 + 5 * j]);
    figureRadii[4 + j] = centreAndRadius(points, 26 + 5 * j, 4, 0.05f);
  }
  return points;
}

}  // namespace lum
