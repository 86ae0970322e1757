// Fireknot's block and its knot. The block: aspect, clock, newest stroke's time, pitch factor, then 120 strokes
// of 8 floats, newest first: shape (its fraction the melt to the next), flare, regular, level, phases A, B, C,
// glow. A stroke is a point of the knot: phase A runs along the knot, phase B wobbles it, phase C (the low band)
// breathes it; the trail of strokes traces the knot as the phases turn.
const int kStrokeWords = 8;
const int kHeaderWords = 4;

float strokeWord(int stroke, int word);

// The three knots, each a closed curve of one turn: a trefoil, a cinquefoil and a figure of (3, 4) loops.
vec2 knotShape(int shape, float t) {
  if (shape == 0) return vec2(sin(t) + 2.0 * sin(2.0 * t), cos(t) - 2.0 * cos(2.0 * t)) / 3.0;
  if (shape == 1) return vec2(cos(2.0 * t), sin(2.0 * t)) * (0.55 + 0.45 * cos(5.0 * t));
  return vec2(sin(3.0 * t + 0.5), sin(4.0 * t)) * 0.95;
}

// Where stroke `stroke` lies, in heights of the picture from its middle (up positive).
vec2 strokePoint(int stroke) {
  const float shape = strokeWord(stroke, 0);
  const float regular = strokeWord(stroke, 2);
  const float a = strokeWord(stroke, 4);
  const float b = strokeWord(stroke, 5);
  const float c = strokeWord(stroke, 6);
  const int first = int(floor(shape)) % 3;
  const float melt = fract(shape);
  vec2 p = mix(knotShape(first, a), knotShape((first + 1) % 3, a), melt);
  const float wobble = (1.0 - regular) * 0.12;
  p += wobble * vec2(sin(3.0 * b + a), cos(2.0 * b - a));
  return p * (0.62 + 0.05 * sin(c));
}

#include "lowbias32.glsl"

// Fire's colour at a heat of 0 (embers) to 1 and above (white-yellow).
vec3 fireColour(float heat) {
  const float h = clamp(heat, 0.0, 1.5);
  return vec3(1.0, 0.32, 0.06) * smoothstep(0.0, 0.35, h) + vec3(0.0, 0.3, 0.06) * smoothstep(0.3, 0.9, h) +
         vec3(0.0, 0.1, 0.35) * smoothstep(0.9, 1.5, h);
}
