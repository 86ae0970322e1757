/*
 * Stateless helpers the scene code calls each frame: they merge screen boxes, copy a framing down
 * to its camera and things, map any non-finite input to 0 before clamping, and turn ease times,
 * band ranges and integers into plain numbers.
 */
#include "painting/scenes/SceneFunctions.h"

#include <algorithm>
#include <cmath>

namespace lum::scenes {

ScreenBox wholePicture() { return {1, 0.0f, 0.0f, 1.0f, 1.0f}; }

ScreenBox boxUnion(const ScreenBox& a, const ScreenBox& b) {
  // Only boxes with ok set count; when both are empty the answer is a default box, whatever
  // corners b held.
  if (a.ok == 0) return b.ok != 0 ? b : ScreenBox{};
  if (b.ok == 0) return a;
  return {1, std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

Framing cameraAndThings(const Framing& framing) {
  Framing scene;
  scene.eye = framing.eye, scene.look = framing.look, scene.focalLength = framing.focalLength;
  scene.tilt = framing.tilt, scene.things = framing.things;
  return scene;
}

float cleanLevel(float level) { return std::isfinite(level) ? std::clamp(level, 0.0f, 1.0f) : 0.0f; }
float cleanSample(float sample) { return std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f; }
float frameStep(float dt, float limit) { return std::isfinite(dt) ? std::clamp(dt, 0.0f, limit) : 0.0f; }
float keptValue(float value) { return std::isfinite(value) ? value : 0.0f; }

// A tau of zero or less jumps the whole way; for h equal to tau the share is 1 - e^-1, about
// 0.632.
float easeShare(float h, float tau) { return tau > 0.0f ? 1.0f - std::exp(-h / tau) : 1.0f; }

float bandMean(std::span<const float> bands, std::size_t first, std::size_t last) {
  // A last past the end is cut to the span's size, so a first at or past the end also gives 0.
  last = std::min(last, bands.size());
  if (first >= last) return 0.0f;
  float sum = 0.0f;
  for (std::size_t i = first; i < last; ++i) sum += cleanLevel(bands[i]);
  return sum / static_cast<float>(last - first);
}

float smooth01(float x) {
  const float t = std::isfinite(x) ? std::clamp(x, 0.0f, 1.0f) : 0.0f;
  return t * t * (3.0f - 2.0f * t);
}

float sineHash(float x) {
  const float v = std::sin(x) * 43758.547f;
  return v - std::floor(v);
}

std::uint32_t mixBits(std::uint32_t v) {
  v ^= v >> 16;
  v *= 0x85EBCA6Bu;
  v ^= v >> 13;
  v *= 0xC2B2AE35u;
  return v;
}

// The top 24 bits, with bits 24-31 folded into their lowest 8, stay below 2^24, so the fraction is
// at least 0 and below 1.
float mixFraction(std::uint32_t v) { return static_cast<float>((v >> 8) ^ (v >> 24)) / 16777216.0f; }

}  // namespace lum::scenes
