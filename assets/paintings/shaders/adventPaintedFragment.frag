#version 460
#extension GL_GOOGLE_include_directive : require
// The townhouse's painted front: the traced front as it stands, on which the calendar lives: the plaster warms as
// its doors open, a candle-glow drifts along with the calendar's phase, and a garland under the cornice is strung
// out while a mark runs and shines once the music has entered it.
#include "paintingPainted.glsl"

const float kFrontAspect = 0.9;  // the front's width over its height: the garland's loops are spaced by it
const float kMarkRun = 30.0;     // how far the phase runs from a mark's start until the garland is whole

// How much of the garland is strung (x) and how brightly it shines (y), from mark A's start and entry (each one
// more than its phase, 0 for none) and the phase one ahead.
vec2 garland(float phaseAhead, vec2 markAhead) {
  if (markAhead.x <= 0.0) return vec2(0.0);
  const float run = mod(phaseAhead - markAhead.x, 512.0);
  if (markAhead.y <= 0.0) return vec2(clamp(run / kMarkRun, 0.0, 1.0), 0.45);
  const float since = mod(phaseAhead - markAhead.y, 512.0);
  return vec2(1.0, 1.0 - 0.6 * clamp(since / kMarkRun, 0.0, 1.0));
}

vec3 paintedCanvas(vec2 at, float phaseAhead, float doorsShown) {
  // The traced front itself, given back as the canvas so that the light falling on it restores it.
  const vec3 traced = groupsLight();
  vec3 front = traced / max(dot(traced, vec3(0.2126, 0.7152, 0.0722)) / 0.55, 1e-4);
  const float x = at.x * kFrontAspect;
  const float drift = 0.5 + 0.5 * sin(phaseAhead * 0.35 - at.x * 6.0);
  front *= 1.0 + vec3(1.0, 0.78, 0.5) * doorsShown * (0.2 + 0.2 * drift);
  const vec2 strung = garland(phaseAhead, block.painted[0].zw);
  const float sag = 0.1 + 0.025 * (1.0 - pow(2.0 * fract(x * 3.0) - 1.0, 2.0));
  if (at.x <= strung.x && abs(at.y - sag) < 0.012) {
    const float bulb = step(0.6, fract(x * 24.0));
    front = mix(vec3(0.08, 0.3, 0.12), vec3(1.0, 0.85, 0.45) * (1.0 + 2.0 * strung.y), bulb * strung.y);
  }
  return front;
}

void main() { paintedPass(); }
