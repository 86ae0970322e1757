/*
 * Builds and animates the Braid's strands on the processor. make seeds each strand's far and near
 * ends, three random curve shapes per strand and a colour; it must run before the rest. Each frame
 * beat may add a pulse, advance morphs the three shapes, runs the pulses down them and smooths the
 * result into smooth_, followWave eases a smoothed sound profile, and driftEnds moves the ends.
 * pose takes a snapshot of sway, ends and energy, and build turns it with smooth_ and the profile
 * into tube vertices. braidSway and braidTubeIndices are free functions for the sway keys and the
 * tube's triangles.
 */
#include "places/vol1/BraidStrands.h"

#include <algorithm>
#include <cmath>

#include "places/common/OklabColour.h"

namespace lum {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
constexpr int kSmoothTaps = 9;
constexpr float kPulseLife = 1.65f;
constexpr float kEndSpeedLimit = 0.42f;

BraidPoint operator+(BraidPoint a, BraidPoint b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
BraidPoint operator-(BraidPoint a, BraidPoint b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
BraidPoint operator*(float k, BraidPoint a) { return {k * a.x, k * a.y, k * a.z}; }
float dot(BraidPoint a, BraidPoint b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(BraidPoint a) { return std::sqrt(dot(a, a)); }
BraidPoint cross(BraidPoint a, BraidPoint b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
BraidPoint normalise(BraidPoint a) {
  const float l = length(a);
  return l > 0 ? (1 / l) * a : a;
}

float smoothStep(float x) { return x * x * (3 - 2 * x); }

// Nineteen Gaussian weights, one σ every four taps, normalised to sum 1, built once on first use.
const std::array<float, 2 * kSmoothTaps + 1>& smoothWeights() {
  static const std::array<float, 2 * kSmoothTaps + 1> weights = [] {
    std::array<float, 2 * kSmoothTaps + 1> w{};
    float sum = 0;
    for (int k = -kSmoothTaps; k <= kSmoothTaps; ++k) {
      const float x = 0.25f * static_cast<float>(k);
      w[static_cast<std::size_t>(k + kSmoothTaps)] = std::exp(-0.5f * x * x);
      sum += w[static_cast<std::size_t>(k + kSmoothTaps)];
    }
    for (float& weight : w) weight /= sum;
    return w;
  }();
  return weights;
}

// The eight keys of the far ends' sway: x, y and scale.
constexpr std::array<std::array<float, 3>, 8> kSwayKeys = {{{-0.86f, -0.18f, 0.78f},
                                                            {-0.36f, 0.61f, 1.08f},
                                                            {0.43f, 0.50f, 1.31f},
                                                            {0.94f, -0.07f, 0.94f},
                                                            {0.36f, -0.65f, 0.73f},
                                                            {-0.32f, -0.49f, 1.02f},
                                                            {-0.99f, 0.11f, 1.28f},
                                                            {-0.40f, 0.40f, 0.89f}}};

// One end's step: pushed by the wind, turned back at its bounds when moving outwards, limited in speed.
void driftEnd(std::array<float, 2>& end, std::array<float, 2>& velocity, float push, float boundX, float boundY,
              std::array<float, 2> wind, float step) {
  velocity[0] += step * push * wind[0];
  velocity[1] += step * push * wind[1];
  // An end past its bound reverses only while moving outwards, so it isn't flipped back and forth
  // while returning.
  if (std::fabs(end[0]) > boundX && end[0] * velocity[0] > 0) velocity[0] = -velocity[0];
  if (std::fabs(end[1]) > boundY && end[1] * velocity[1] > 0) velocity[1] = -velocity[1];
  const float speed = std::hypot(velocity[0], velocity[1]);
  // After the push and bounce the speed is capped at 0.42, keeping the direction.
  if (speed > kEndSpeedLimit) {
    velocity[0] *= kEndSpeedLimit / speed;
    velocity[1] *= kEndSpeedLimit / speed;
  }
  end[0] += velocity[0] * step;
  end[1] += velocity[1] * step;
}

BraidPoint curvePoint(const BraidStrands::Curve& curve, int index) {
  // Indices outside the curve take its end points, so smoothing and the Hermite tangents repeat
  // the ends.
  return curve[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(kBraidPoints) - 1))];
}

}  // namespace

BraidStrands::BraidStrands() = default;

float BraidStrands::draw() {
  random_ ^= random_ << 13;
  random_ ^= random_ >> 17;
  random_ ^= random_ << 5;
  // The low 24 bits of the xorshift state, scaled by 2^−24, give [0, 1).
  return static_cast<float>(random_ & 0xFFFFFFu) * 0x1p-24f;
}

void BraidStrands::make() {
  for (std::size_t s = 0; s < kBraidStrands; ++s) {
    // Far ends lie on the unit circle at angle h. Near ends lie on a 4.2 by 3.0 ellipse, 1.15 rad
    // ahead or behind by parity, so neighbouring strands lean opposite ways.
    const double h = static_cast<double>(s) * kTwoPi / kBraidStrands;
    const double l = s % 2 == 0 ? h - 1.15 : h + 1.15;
    far_[s] = {static_cast<float>(std::cos(h)), static_cast<float>(std::sin(h))};
    farVelocity_[s] = {static_cast<float>(0.11 * std::cos(1.91 * h + 0.4)),
                       static_cast<float>(0.09 * std::sin(1.37 * h - 0.2))};
    near_[s] = {static_cast<float>(4.2 * std::cos(l)), static_cast<float>(3.0 * std::sin(l))};
    nearVelocity_[s] = {static_cast<float>(0.18 * std::sin(1.53 * l)), static_cast<float>(-0.14 * std::cos(1.79 * l))};
  }
  for (std::size_t s = 0; s < kBraidStrands; ++s) {
    // Each strand gets three random shapes. Its first is smoothed at once, so build has a curve
    // before the first advance.
    for (Curve& shape : shapes_[s]) makeShape(shape);
    work_[s] = shapes_[s][0];
    smoothStrand(s);
  }
  for (std::size_t s = 0; s < kBraidStrands; ++s) {
    // Hue steps 15° a strand at Oklab lightness 0.74 and chroma 0.15.
    const double hue = static_cast<double>(s) * 15.0 * kPi / 180.0;
    const LinearRgb colour = oklabToLinearSrgb(0.74f, static_cast<float>(0.15 * std::cos(hue)),
                                               static_cast<float>(0.15 * std::sin(hue)));
    colours_[s] = {colour.red, colour.green, colour.blue};
  }
}

// Midpoint displacement, eight levels: each new point lies near its segment's end, pushed sideways by a
// random amount that shrinks each level and grows from the far end to the near end.
void BraidStrands::makeShape(Curve& shape) {
  shape.fill({});
  shape[0] = {0, 0, kBraidLength};
  shape[kBraidPoints - 1] = {0, 0, 0};
  float amplitude = 0.78f;
  const float span = std::max(shape[0].z - shape[kBraidPoints - 1].z, 0.00001f);
  // Spans 256, 128, … 2 give eight levels; the amplitude starts at 0.78 and shrinks by 0.58 each
  // level, 0.452 on the second.
  for (std::size_t u = 256; u >= 2; u /= 2) {
    for (std::size_t i = 0; i < 256; i += u) {
      const BraidPoint a = shape[i];
      const BraidPoint d = shape[i + u] - a;
      const float distance = length(d);
      // A zero-length segment has no direction to push across, so its new point keeps the zero
      // from fill.
      if (distance < 0.00001f) continue;
      const float r1 = draw();
      const float r2 = draw();
      const float r3 = draw();
      const float j = 0.9238795f + 0.01f * (2 * r1 - 1);
      // t is 0 at the far end (z = length) and 1 at the near end; the push ranges from 0.22 to 1
      // times the amplitude as √t grows.
      const float t = std::clamp((shape[0].z - (a.z + j * d.z)) / span, 0.0f, 1.0f);
      const float reach = std::sqrt(r3) * (0.22f + 0.78f * std::sqrt(t)) * amplitude;
      const float theta = static_cast<float>(kTwoPi) * r2;
      const BraidPoint n = (1 / distance) * d;
      // The helper axis is taken away from the segment's direction so the cross product doesn't
      // vanish; e1 and e2 then span the plane across the segment.
      const BraidPoint side = std::fabs(n.z) < 0.9f ? BraidPoint{0, 0, 1} : BraidPoint{1, 0, 0};
      const BraidPoint e1 = normalise(cross(n, side));
      const BraidPoint e2 = cross(n, e1);
      shape[i + u / 2] = a + j * d + (reach * std::cos(theta)) * e1 + (reach * std::sin(theta)) * e2;
    }
    amplitude *= 0.58f;
  }
}

void BraidStrands::smoothStrand(std::size_t strand) {
  const Curve& work = work_[strand];
  Curve& out = smooth_[strand];
  const auto& weights = smoothWeights();
  // The two ends stay fixed; every inner point is the weighted mean of its 19 neighbours.
  out[0] = work[0];
  out[kBraidPoints - 1] = work[kBraidPoints - 1];
  for (int i = 1; i < static_cast<int>(kBraidPoints) - 1; ++i) {
    BraidPoint sum{};
    for (int k = -kSmoothTaps; k <= kSmoothTaps; ++k) {
      sum = sum + weights[static_cast<std::size_t>(k + kSmoothTaps)] * curvePoint(work, i + k);
    }
    out[static_cast<std::size_t>(i)] = sum;
  }
}

void BraidStrands::beat(double seconds, const BraidBeat& heard) {
  // Confidence maps to a strength of 0.3 to 1; onset and kick are read as 0 to 5. With full
  // confidence, kick 5 and onset 0, the pulse amplitude is 0.8, energy rises by 0.304 and the
  // speed goal by 0.544.
  const float strength = std::clamp(0.3f + 0.7f * heard.confidence, 0.3f, 1.0f);
  const float onset = std::clamp(heard.onset / 5, 0.0f, 1.0f);
  const float kick = std::clamp(heard.kick / 5, 0.0f, 1.0f);
  BraidPulse& pulse = pulses_[nextPulse_];
  pulse.start = seconds;
  pulse.amplitude = strength * (0.42f + 0.38f * kick + 0.2f * onset);
  pulse.ripple = strength * onset;
  pulse.angle = static_cast<float>(kTwoPi) * draw();
  // Pulses form a ring; a new beat overwrites the oldest.
  nextPulse_ = (nextPulse_ + 1) % pulses_.size();
  energy_ = std::min(1.0f, energy_ + 0.38f * pulse.amplitude);
  speedGoal_ = 1 + 0.85f * pulse.amplitude * pulse.amplitude;
}

void BraidStrands::advance(double seconds, double step, bool paused) {
  // Energy decays with a 0.42 s time constant. The speed goal returns to 1 over 0.55 s, and speed
  // follows it over 0.1 s.
  energy_ *= static_cast<float>(std::exp(-step / 0.42));
  speedGoal_ += (1 - speedGoal_) * static_cast<float>(1 - std::exp(-step / 0.55));
  speed_ += (speedGoal_ - speed_) * static_cast<float>(1 - std::exp(-step / 0.1));
  // Paused, the phase holds but the shapes are still rebuilt, so pulses still run.
  if (!paused) phase_ += speed_ * step;

  // The morph: a closed Catmull-Rom loop through the three shapes, 3.6 units of the clock from one to the next.
  const double c = std::fmod(std::max(phase_, 0.0) / 3.6, 3.0);
  // At phase 9, c = 2.5, so m = 2 and f = 0.5: the morph is halfway from shape 2 to shape 0, with
  // shape 1 before.
  const auto m = static_cast<std::size_t>(std::floor(c));
  const auto f = static_cast<float>(c - static_cast<double>(m));
  const float f2 = f * f;
  const float f3 = f2 * f;
  for (std::size_t s = 0; s < kBraidStrands; ++s) {
    const Curve& p0 = shapes_[s][(m + 2) % 3];
    const Curve& p1 = shapes_[s][m % 3];
    const Curve& p2 = shapes_[s][(m + 1) % 3];
    for (std::size_t i = 0; i < kBraidPoints; ++i) {
      const BraidPoint a = p0[i], b = p1[i], d = p2[i];
      // Catmull-Rom through b and d; in a loop of three the shape after d is a again, so a stands
      // at both ends. The curve passes b at f = 0 and d at f = 1.
      work_[s][i] = 0.5f * (2 * b + f * (d - a) + f2 * (2 * a - 5 * b + 4 * d - a) + f3 * (-1 * a + 3 * b - 3 * d + a));
    }
  }

  // The pulses run down every strand, each strand pushed in its own direction.
  for (const BraidPulse& pulse : pulses_) {
    const auto age = static_cast<float>(seconds - pulse.start);
    // A pulse lives 1.65 s. Its bump travels from point 0 (the far end) to the last point as q
    // goes from 0 to 1, swelling and fading with sin(πq).
    if (age < 0 || age > kPulseLife) continue;
    const float q = age / kPulseLife;
    const float rise = std::sin(static_cast<float>(kPi) * q);
    for (std::size_t s = 0; s < kBraidStrands; ++s) {
      // Each strand is pushed at its own angle, 1.73 rad on from the last. The bump is a Gaussian
      // 0.085 of the strand wide, with the ripple adding a fast wiggle along it.
      const float theta = pulse.angle + 1.73f * static_cast<float>(s);
      const float cx = std::cos(theta), sy = std::sin(theta);
      for (std::size_t j = 0; j < kBraidPoints; ++j) {
        const float u = static_cast<float>(j) / 256;
        const float x = (u - q) / 0.085f;
        const float w = std::exp(-0.5f * x * x) * rise *
                        (0.23f * pulse.amplitude +
                         0.045f * pulse.ripple * std::sin(38 * u + 0.9f * static_cast<float>(s)));
        work_[s][j].x += w * cx;
        work_[s][j].y += w * sy;
      }
    }
  }
  // Smoothing after the pulses softens their bumps along with the morph.
  for (std::size_t s = 0; s < kBraidStrands; ++s) smoothStrand(s);
}

void BraidStrands::followWave(std::span<const float> wave, double dt) {
  if (wave.empty()) return;
  const std::size_t n = wave.size();
  // At 60 fps this eases 1 − e^−1.389 ≈ 75% of the way; an odd dt uses that same rate.
  const float keep = static_cast<float>(1 - std::exp(dt > 0 && dt < 1 ? -dt / 0.012 : -1.3888889));
  constexpr float kWeightSum = 169;  // the sum of 13 − |k| over k = −12..12
  for (std::size_t i = 0; i < kBraidSamples; ++i) {
    // Output sample i reads the wave at its proportional spot, averaged with a triangular window
    // 25 samples wide and then amplified by 1.8.
    const auto centre = static_cast<long>(((n - 1) * i) / (kBraidSamples - 1));
    float sum = 0;
    for (long k = -12; k <= 12; ++k) {
      const long at = std::clamp(centre + k, 0L, static_cast<long>(n) - 1);
      sum += static_cast<float>(13 - std::labs(k)) * wave[static_cast<std::size_t>(at)];
    }
    const float v = std::clamp(1.8f * sum / kWeightSum, -1.0f, 1.0f);
    profile_[i] += (v - profile_[i]) * keep;
  }
}

void BraidStrands::driftEnds(double seconds, double step) {
  const auto t = static_cast<float>(seconds);
  const auto dt = static_cast<float>(step);
  for (std::size_t s = 0; s < kBraidStrands; ++s) {
    const auto strand = static_cast<float>(s);
    const float phi1 = (0.17f + 0.003f * strand) * t + 0.83f * strand;
    const float phi2 = (0.13f + 0.004f * strand) * t - 0.83f * strand;
    const std::array<float, 2> wind = {std::sin(phi1), std::cos(phi2)};
    // Both ends of a strand share one wind, turning slowly at strand-dependent rates. Far ends
    // stay within 2.2 by 1.6, near ends within 5.2 by 3.8.
    driftEnd(far_[s], farVelocity_[s], 0.022f, 2.2f, 1.6f, wind, dt);
    driftEnd(near_[s], nearVelocity_[s], 0.035f, 5.2f, 3.8f, wind, dt);
  }
}

BraidPose BraidStrands::pose(double tau) const {
  const std::array<float, 3> sway = braidSway(tau);
  BraidPose pose;
  pose.swayOffset = {1.38f * sway[0], 1.38f * sway[1]};
  pose.swayScale = sway[2];
  pose.far = far_;
  // Energy, at most 1, draws the near ends in by up to 7.5%.
  const float drawIn = 1 - 0.075f * energy_;
  for (std::size_t s = 0; s < kBraidStrands; ++s) pose.near[s] = {near_[s][0] * drawIn, near_[s][1] * drawIn};
  return pose;
}

void BraidStrands::build(const BraidPose& pose, std::vector<BraidStrandVertex>& out) const {
  out.resize(kBraidStrands * kBraidSamples);
  for (std::size_t s = 0; s < kBraidStrands; ++s) {
    const float sign = s % 2 == 0 ? 0.12f : -0.12f;
    const Curve& curve = smooth_[s];
    BraidStrandVertex* strand = out.data() + s * kBraidSamples;
    for (std::size_t j = 0; j < kBraidSamples; ++j) {
      // Samples crowd towards the curve's points.
      const float g = static_cast<float>(j) / (kBraidSamples - 1);
      const float h = 256 * g;
      const int k = std::min(255, static_cast<int>(std::floor(h)));
      // Cosine easing gives local a zero slope at both ends of a segment, which crowds samples
      // near the points. At h = 10.5, k = 10, local = 0.5; at h = 256, k stays 255 and local = 1.
      const float local = (1 - std::cos(static_cast<float>(kPi) * (h - static_cast<float>(k)))) / 2;
      const float along = (static_cast<float>(k) + local) / 256;
      const float ease = smoothStep(along);
      float x = pose.far[s][0] + (pose.near[s][0] - pose.far[s][0]) * ease;
      float y = pose.far[s][1] + (pose.near[s][1] - pose.far[s][1]) * ease;

      // The sound twists the strand about the axis and swells it.
      const float v = profile_[(j + 32 * s) % kBraidSamples];
      const float turn = sign * v;
      const float grow = 1 + 0.38f * v;
      const float c = std::cos(turn), sn = std::sin(turn);
      const float tx = (x * c - y * sn) * grow;
      y = (x * sn + y * c) * grow;
      x = tx;

      // The shape, by the cubic Hermite between points k and k + 1.
      const BraidPoint p0 = curvePoint(curve, k), p1 = curvePoint(curve, k + 1);
      // Tangents are 0.36 of the span across the neighbouring points, a softer curve than the 0.5
      // of Catmull-Rom.
      const BraidPoint m0 = 0.36f * (p1 - curvePoint(curve, k - 1));
      const BraidPoint m1 = 0.36f * (curvePoint(curve, k + 2) - p0);
      const float t = local, t2 = t * t, t3 = t2 * t;
      const BraidPoint shape = (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * p1 +
                               (t3 - t2) * m1;
      x += shape.x;
      y += shape.y;

      // The far end sways most, the near end not at all.
      const float w = std::pow(1 - along, 1.35f);
      const float scale = 1 + w * (pose.swayScale - 1);
      strand[j].position = {x * scale + w * pose.swayOffset[0], y * scale + w * pose.swayOffset[1], shape.z};
    }

    BraidPoint tangent{0, 0, -1};
    BraidPoint normal{0, 0, 1};
    const auto& colour = colours_[s];
    for (std::size_t j = 0; j < kBraidSamples; ++j) {
      const auto& ahead = strand[std::min(j + 1, kBraidSamples - 1)].position;
      const auto& behind = strand[j > 0 ? j - 1 : 0].position;
      const BraidPoint d{ahead[0] - behind[0], ahead[1] - behind[1], ahead[2] - behind[2]};
      const float dl = length(d);
      if (dl > 0.000001f) tangent = (1 / dl) * d;
      // The previous normal is carried forward, less its part along the new tangent, so the tube's
      // frame doesn't spin. If that leaves nothing, a fixed axis not along the tangent is used.
      normal = normal - dot(normal, tangent) * tangent;
      if (length(normal) < 0.00001f) normal = std::fabs(tangent.x) < 0.9f ? BraidPoint{1, 0, 0} : BraidPoint{0, 1, 0};
      normal = normalise(normal);
      const BraidPoint binormal = cross(tangent, normal);

      const float a = static_cast<float>(j) / (kBraidSamples - 1);
      // The taper ramps up over the first 10% and down over the last 14%, zeroing radius and
      // colour at both ends.
      const float in = std::min(1.0f, a / 0.1f);
      const float out = std::clamp((1 - a) / 0.14f, 0.0f, 1.0f);
      const float taper = smoothStep(in) * smoothStep(out);
      BraidStrandVertex& vertex = strand[j];
      vertex.normal = {normal.x, normal.y, normal.z};
      vertex.binormal = {binormal.x, binormal.y, binormal.z};
      vertex.colour = {taper * colour[0], taper * colour[1], taper * colour[2]};
      vertex.radius = taper * kBraidTubeRadius;
    }
  }
}

void BraidStrands::setEnds(const BraidEnds& far, const BraidEnds& near, const BraidEnds& farVelocity,
                           const BraidEnds& nearVelocity) {
  far_ = far;
  near_ = near;
  farVelocity_ = farVelocity;
  nearVelocity_ = nearVelocity;
}

std::array<float, 3> braidSway(double tau) {
  // Eight keys, 3.15 units of the clock apart, looped.
  const double c = std::fmod(std::max(tau, 0.0) / 3.15, 8.0);
  const auto m = static_cast<std::size_t>(std::floor(c));
  const auto f = static_cast<float>(c - static_cast<double>(m));
  const auto key = [m](std::size_t offset) { return kSwayKeys[(m + offset) % 8]; };
  const std::array<float, 3> before = key(7), k0 = key(0), k1 = key(1), after = key(2);
  const float g = 1 - f;
  std::array<float, 3> point{};
  for (std::size_t i = 0; i < 3; ++i) {
    // Bézier controls from neighbours over 6 make this a Catmull-Rom loop through each key.
    const float c1 = k0[i] + (k1[i] - before[i]) / 6;
    const float c2 = k1[i] - (after[i] - k0[i]) / 6;
    point[i] = g * g * g * k0[i] + 3 * g * g * f * c1 + 3 * g * f * f * c2 + f * f * f * k1[i];
  }
  return point;
}

std::vector<std::uint32_t> braidTubeIndices(std::uint32_t sideStride, std::uint32_t ringStride) {
  // Only strides of 2 and 4 are used; any other value means every side or ring.
  const auto usable = [](std::uint32_t stride) { return stride == 2 || stride == 4 ? stride : 1u; };
  const std::uint32_t sideStep = usable(sideStride);
  const std::uint32_t ringStep = usable(ringStride);
  const std::uint32_t sides = static_cast<std::uint32_t>(kBraidTubeSides);
  const std::uint32_t last = static_cast<std::uint32_t>(kBraidSamples) - 1;
  std::vector<std::uint32_t> indices;
  indices.reserve(kBraidStrands * (last / ringStep + 1) * (sides / sideStep) * 6);
  for (std::uint32_t s = 0; s < kBraidStrands; ++s) {
    for (std::uint32_t j = 0; j < last; j += ringStep) {
      // Vertices are laid out by strand, then sample ring, then side.
      const std::uint32_t b = s * static_cast<std::uint32_t>(kBraidSamples * kBraidTubeSides) + j * sides;
      // The ring this segment reaches: `ringStep` samples on, the strand's last at its end.
      const std::uint32_t reach = (std::min(j + ringStep, last) - j) * sides;
      for (std::uint32_t k = 0; k < sides; k += sideStep) {
        // The modulo joins the last side to the first, closing the tube; each quad is two
        // triangles.
        const std::uint32_t next = (k + sideStep) % sides;
        indices.insert(indices.end(),
                       {b + k, b + reach + k, b + next, b + next, b + reach + k, b + reach + next});
      }
    }
  }
  return indices;
}

}  // namespace lum
