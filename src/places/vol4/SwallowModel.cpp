/*
 * Builds the bird model's seven meshes. Slot 0 is the body: a surface net over a signed distance
 * that smoothly joins an ellipsoid body and head with rounded-cone beak and rump, after which each
 * vertex gets a material number in u. Slots 1 to 4 are the wing sections, inner then outer, first
 * on side +1 and then mirrored on side −1. Slots 5 and 6 are the tail halves. Wings and tail are
 * sheets laid out by appendSheet, whose callback turns each grid point and surface side w into a
 * vertex, with material 0 where w > 0 and 3 otherwise.
 */
#include <algorithm>
#include <cmath>

#include "places/vol4/BirdModels.h"

namespace lum {

namespace {

// The body's materials: the face, chin and throat; a dark band round the neck; the pale underside; the back.
float swallowBodyMaterial(const RayVertex& v) {
  const float y = v.position[1], z = v.position[2];
  // The tests run in order, and the neck band returns 0 even where its normal faces down. Only
  // outside the front and the band does a downward normal (y below −0.25) give material 1.
  if ((z < -0.058f && y > 0.004f) || (z < -0.042f && y < 0.001f)) return 2.0f;
  if (z >= -0.042f && z < -0.033f) return 0.0f;
  if (v.normal[1] < -0.25f) return 1.0f;
  return 0.0f;
}

// Rows run from span `start` to 1. A negative start carries the section past the midline, where
// its shape functions stay at their span-0 values. Leading edge, chord and thickness are functions
// of that clamped span, and camber is the arch height at mid chord.
struct WingShape {
  float start, length;
  int steps;
  float camber;
  float (*leadingEdge)(float);
  float (*chord)(float);
  float (*thickness)(float);
};

constexpr WingShape kInnerSection = {
    -0.3f, 0.045f, 4, 0.014f, [](float x) { return -0.02f - 0.002f * x; },
    [](float x) { return 0.054f - 0.002f * x; }, [](float x) { return 0.004f - 0.0012f * x; }};

constexpr WingShape kOuterSection = {
    -0.05f, 0.115f, 12, 0.008f, [](float x) { return 0.048f * std::pow(x, 1.5f) - 0.022f; },
    [](float x) { return 0.052f * std::pow(1.0f - x, 0.75f) + 0.0015f; },
    [](float x) { return 0.0024f - 0.0016f * x; }};

// A point of a wing section at span U (its coefficients held to the section's span, 0 to 1) and chord t.
BirdPoint wingPoint(const WingShape& shape, float span, float t, float w, float side) {
  // The thickness term sqrt(t)(1 − t) is 0 at both edges and peaks at t = 1/3 at about 0.385, so
  // the 2.6 makes the peak offset almost exactly thickness(x). The sign of w chooses the face, and
  // with w = 0 only the camber arch is left.
  const float x = std::clamp(span, 0.0f, 1.0f);
  return {shape.length * span * side,
          shape.camber * t * (1.0f - t) + w * 2.6f * shape.thickness(x) * std::sqrt(t) * (1.0f - t),
          shape.leadingEdge(x) + shape.chord(x) * t};
}

}  // namespace

float swallowBodyDistance(const BirdPoint& p) {
  const float body = ellipsoidDistance(p, {0.0f, 0.0f, -0.008f}, {0.0165f, 0.0155f, 0.047f});
  const float head = ellipsoidDistance(p, {0.0f, 0.004f, -0.05f}, {0.0135f, 0.012f, 0.0165f});
  const float beak = roundConeDistance(p, {0.0f, 0.003f, -0.063f}, 0.0055f, {0.0f, 0.0015f, -0.073f}, 0.0012f);
  const float rump = roundConeDistance(p, {0.0f, 0.002f, 0.028f}, 0.01f, {0.0f, 0.003f, 0.046f}, 0.0035f);
  return smoothMinimum(smoothMinimum(smoothMinimum(body, head, 0.01f), beak, 0.004f), rump, 0.01f);
}

void swallowWingSection(TriangleMesh& mesh, WingSection section, float side) {
  const WingShape& shape = section == WingSection::Inner ? kInnerSection : kOuterSection;
  // Spans are evenly spaced from start to 1, so the inner section's 4 rows sit at −0.3, 0.025,
  // 0.35, 0.675 and 1.
  appendSheet(mesh, shape.steps, 6, [&](int row, int column, float w) {
    const float span = shape.start + static_cast<float>(row) * (1.0f - shape.start) / static_cast<float>(shape.steps);
    const float t = static_cast<float>(column) / 6.0f;
    const auto chordAt = [](float c) { return std::clamp(c, 0.0f, 1.0f); };
    // The normal comes from central differences 0.004 either way in span and in chord. Chord
    // samples are clamped to [0, 1] so the edges never reach past the section; span samples are
    // not clamped.
    const BirdPoint along = pointDifference(wingPoint(shape, span + 0.004f, t, w, side),
                                            wingPoint(shape, span - 0.004f, t, w, side));
    const BirdPoint across = pointDifference(wingPoint(shape, span, chordAt(t + 0.004f), w, side),
                                             wingPoint(shape, span, chordAt(t - 0.004f), w, side));
    return birdVertex(wingPoint(shape, span, t, w, side), sheetNormal(along, across, w), w > 0.0f ? 0.0f : 3.0f);
  });
}

void swallowTailHalf(TriangleMesh& mesh, float side) {
  appendSheet(mesh, 10, 8, [&](int row, int column, float w) {
    const float g = static_cast<float>(row) / 10.0f;
    const float i = static_cast<float>(column) / 8.0f;
    const float root = 0.0015f + 0.007f * i;
    // Across the tail the length 0.03 + 0.018i + 0.06i^7 stays short inward and jumps at the outer
    // edge: 0.0395 at i = 0.5 against 0.108 at i = 1.
    const BirdPoint p = {side * (root + g * ((0.002f + 0.015f * std::pow(i, 0.8f)) - root)),
                         0.003f - 0.004f * g * g + w * 0.001f * (1.0f - 0.7f * g),
                         0.032f + g * (0.03f + 0.018f * i + 0.06f * std::pow(i, 7.0f))};
    return birdVertex(p, {0.0f, w, 0.0f}, w > 0.0f ? 0.0f : 3.0f);
  });
}

BirdModel swallowModel() {
  BirdModel model;
  // Materials are assigned only after the net is built, because they depend on each finished
  // vertex's normal.
  surfaceNetMesh(model[0], {-0.024f, -0.022f, -0.082f}, {0.024f, 0.026f, 0.056f}, 0.0034f, swallowBodyDistance);
  for (RayVertex& v : model[0].vertices) v.u = swallowBodyMaterial(v);
  swallowWingSection(model[1], WingSection::Inner, 1.0f);
  swallowWingSection(model[2], WingSection::Outer, 1.0f);
  swallowWingSection(model[3], WingSection::Inner, -1.0f);
  swallowWingSection(model[4], WingSection::Outer, -1.0f);
  swallowTailHalf(model[5], 1.0f);
  swallowTailHalf(model[6], -1.0f);
  return model;
}

}  // namespace lum
