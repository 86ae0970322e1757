#version 460
#extension GL_GOOGLE_include_directive : require
// The spinning top: a turned wooden body painted with a red spiral and a cream band, standing up as it spins and
// leaning over as it slows, wobbling, precessing, and hopping on the kicks of the music. Lit from the nearer
// candle; the spiral turns with the spin and blurs into rings when it spins fast, as a top's paint does; every
// stripe and edge is evened over its pixel so that nothing breaks into a checker at the picture's size.
#include "paintingLive.glsl"

const int top = 11, candle = 2;

// A stripe of `share` of each period, evened over the pixel it falls in: 0..1.
float stripe(float x, float share) {
  const float width = max(fwidth(x), 1e-4);
  const float f = fract(x);
  const float inside = clamp((min(f, share - f) + 0.5 * width) / width, 0.0, 1.0);
  const float wrapped = clamp((f - 1.0 + 0.5 * width) / width, 0.0, 1.0);
  return mix(max(inside, wrapped), share, smoothstep(0.35, 0.7, width));
}

void main() {
  if (frame.rows[15 + top].w <= 0.0) discard;
  const vec3 size = thingSize(top);
  const float sx = max(size.x, size.z) / 0.13, sy = size.y / 0.15;
  const float spin = liveValue(0), rate = abs(liveValue(1)), precession = liveValue(2);
  const float tilt = clamp(liveValue(3), 0.0, 1.45), hop = max(liveValue(4), 0.0);
  const vec3 base = vec3(liveValue(9), hop, liveValue(10));
  const vec3 axis = vec3(sin(tilt) * cos(precession), cos(tilt), sin(tilt) * sin(precession));
  const vec3 tip = seenAt(thingWorld(top, base)), crown = seenAt(thingWorld(top, base + axis * 0.147 * sy));
  if (tip.z <= 0.0 || crown.z <= 0.0) discard;
  const vec2 pixels = liveSize(), p = pictureCoordinate * pixels, a = tip.xy * pixels, ab = (crown.xy - tip.xy) * pixels;
  const float t = clamp(dot(p - a, ab) / max(dot(ab, ab), 1e-6), 0.0, 1.0);
  // The body's profile: widest two thirds of the way up, narrowing to its stem.
  const float radius = (t < 0.6 ? mix(0.004, 0.063, t / 0.6) : mix(0.063, 0.01, smoothstep(0.6, 0.95, t))) * sx;
  const vec2 offAxis = p - (a + ab * t);
  const float pixel = metresAPixel(tip.z), d = length(offAxis) * pixel;
  const float cover = clamp((radius - d) / pixel + 0.5, 0.0, 1.0);
  if (cover <= 0.0) discard;
  // Across the body, -1..1, and the angle round it that the eye sees there.
  const float sideSign = sign(offAxis.x * ab.y - offAxis.y * ab.x);
  const float across = clamp(d / max(radius, 1e-5), 0.0, 1.0) * sideSign;
  const float round = asin(across) / 6.2831853;
  // The spiral's contrast fades as the spin outruns the eye (a few turns a second).
  const float blur = 1.0 - smoothstep(8.0, 20.0, rate);
  const float spiral = mix(0.3, stripe(t * 3.0 + round + spin / 6.2831853, 0.3), blur);
  const float band = stripe(t * 1.0 + 0.18, 0.12);
  vec3 paint = mix(vec3(0.5, 0.28, 0.13), vec3(0.62, 0.1, 0.08), spiral);
  paint = mix(paint, vec3(0.85, 0.78, 0.62), band);
  // Candlelight from the side the candle stands, a soft shadow on the far side and a sheen of varnish.
  const vec3 light = seenAt(thingWorld(candle, vec3(0.0, thingSize(candle).y + 0.02, 0.0)));
  const float towards = sign(dot(light.xy - tip.xy, vec2(ab.y, -ab.x))) * across;
  const float lit = 0.55 + 0.45 * clamp(0.5 + 0.6 * towards, 0.0, 1.0);
  const float sheen = pow(max(1.0 - abs(towards - 0.45) * 2.5, 0.0), 3.0) * 0.25;
  const vec3 shade = paint * lit * (1.0 - 0.35 * across * across) + vec3(1.0, 0.8, 0.55) * sheen;
  colour = vec4(shade * cover, cover);
}
