#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The Coach on screen: the baked dusk, and over it what the music moves. The road and the verge slide by under
// the standing coach at its speed (their baked light is kept, their pattern moves); white marker posts flick past
// on the near verge and telegraph poles with sagging wires pass against the afterglow; the wheels turn, their
// spokes blurring at speed; and each of the eight windows is lit from inside by one of eight bands of the music,
// low notes at the rear, high ones at the front. A few stars come out overhead.
#include "coachScene.glsl"
#include "filmShoulder.glsl"
layout(std430, set = 0, binding = 16) readonly buffer CoachFrame { float values[16]; } coachFrame;
layout(set = 0, binding = 96) uniform texture2D bakedPicture;
layout(set = 0, binding = 97) uniform texture2D meetsPicture;
layout(set = 0, binding = 160) uniform sampler coachLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

float gone() { return coachFrame.values[4]; }
float speed() { return coachFrame.values[5]; }
float band(int i) { return coachFrame.values[8 + clamp(i, 0, 7)]; }

float hash21(vec2 p) {
  p = fract(p * vec2(123.34, 456.21));
  p += dot(p, p + 45.32);
  return fract(p.x * p.y);
}

float noise(vec2 p) {
  const vec2 i = floor(p), f = fract(p);
  const vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash21(i), hash21(i + vec2(1, 0)), u.x), mix(hash21(i + vec2(0, 1)), hash21(i + vec2(1, 1)), u.x),
             u.y);
}

// The road's and the verge's colour at a point of the world moved along by the metres gone, over the colour
// the bake traced there. Dashes down the middle, patched asphalt, gravel, then grass in tufts.
float groundPattern(vec2 at, float kind) {
  const float x = at.x + gone();
  const float side = abs(at.y);
  if (kind == 1.0) {
    if (side < 0.09) return fract(x / 12.0) < 0.42 ? 7.5 : 1.0;
    if (abs(side - 3.35) < 0.07) return 1.0;
    return 0.8 + 0.35 * noise(vec2(x, at.y) * 1.7) + 0.25 * noise(vec2(x * 0.13, at.y * 0.4));
  }
  if (side < 4.3) return 0.7 + 0.6 * noise(vec2(x, at.y) * 6.0);
  return 0.65 + 0.55 * noise(vec2(x * 1.3, at.y * 2.6)) + 0.3 * noise(vec2(x * 0.09, at.y * 0.2));
}

// The pattern averaged over this frame's run of the road, so that it streaks at speed.
float movingGround(vec2 at, float kind, float far) {
  const float run = min(speed(), 1.5);
  float sum = 0.0;
  for (int i = 0; i < 4; ++i) sum += groundPattern(at - vec2(run * (float(i) / 3.0 - 0.5), 0.0), kind);
  return mix(sum / 4.0, 1.0, far);
}

// The wheel's face: six spokes and the hub's bolts turning, blurred by the turn of one frame.
float wheelPattern(vec2 offset) {
  const float r = length(offset) / kWheelRadius;
  const float turn = atan(offset.y, offset.x) + coachFrame.values[6];
  const float blur = clamp(coachFrame.values[7] * 3.0, 0.0, 1.0);
  if (r < 0.5) {
    const float spokes = smoothstep(0.55, 0.85, cos(turn * 6.0)) * step(0.16, r) + step(r, 0.1);
    const float rings = 0.8 + 0.4 * step(0.5, fract(r * 9.0));
    return mix(0.45 + 1.3 * spokes, rings, blur);
  }
  if (r > 0.8) return mix(0.7 + 0.6 * step(0.5, fract(turn * 24.0 / (2.0 * PI))), 1.0, blur);
  return 1.0;
}

// The warm light of a lit window: the ceiling's glow, seat backs and a passenger's head now and then.
vec3 windowGlow(float window, vec2 within) {
  const int number = int(window);
  if (number > 7) return vec3(0.0);
  const float level = band(number);
  float inside = 0.55 + 0.45 * within.y;
  if (within.y < 0.32 && fract(within.x * 2.0) < 0.78) inside *= 0.35;
  const float someone = hash21(vec2(window, 3.0));
  const vec2 head = vec2(0.3 + 0.4 * someone, 0.42);
  if (someone > 0.35 && length((within - head) * vec2(1.6, 1.0)) < 0.13) inside *= 0.25;
  return vec3(1.0, 0.68, 0.34) * inside * level * 1.7;
}

// A thin upright thing on a plane parallel to the road, repeated every `every` metres as the coach goes: the
// distance along the line where it stands in front of what the bake shows, or none.
float uprightAt(vec3 way, float planeZ, float every, float halfWidth, float height, float meets, out vec2 on) {
  on = vec2(0.0);
  if (way.z >= -1e-4 && planeZ < kEye.z) return kNoHit;
  const float t = (planeZ - kEye.z) / way.z;
  if (t <= 0.0 || t >= meets) return kNoHit;
  const vec3 at = kEye + way * t;
  const float along = at.x + gone();
  const float nearest = floor(along / every + 0.5) * every;
  on = vec2(along - nearest, at.y);
  return abs(on.x) < halfWidth && at.y > 0.0 && at.y < height ? t : kNoHit;
}

vec3 tone(vec3 light) {
  return filmShoulder(light * 1.15);
}

void main() {
  const float aspect = max(coachFrame.values[0], 1e-3);
  vec3 light = texture(sampler2D(bakedPicture, coachLinear), pictureCoordinate).rgb;
  const ivec2 meetsSize = textureSize(meetsPicture, 0);
  const vec4 meets = texelFetch(meetsPicture, clamp(ivec2(pictureCoordinate * vec2(meetsSize)), ivec2(0), meetsSize - 1), 0);
  const vec3 way = coachEyeWay(pictureCoordinate, aspect);
  if (meets.x == 1.0 || meets.x == 2.0) {
    light *= movingGround(meets.yz, meets.x, smoothstep(60.0, 400.0, meets.w));
  } else if (meets.x == 4.0) {
    light *= wheelPattern(meets.yz);
  } else if (meets.x == 5.0) {
    light += windowGlow(floor(meets.y), vec2(fract(meets.y), meets.z));
  } else if (meets.x == 7.0) {
    light *= 0.7 + 0.6 * band(0);
  } else if (meets.x == 0.0 && way.y > 0.2) {
    const vec2 cell = floor(vec2(atan(way.x, -way.z), way.y) * 260.0);
    const float star = step(0.998, hash21(cell));
    light += vec3(0.9, 0.92, 1.0) * star * smoothstep(0.2, 0.4, way.y) * (0.25 + 0.5 * band(7));
  }
  vec2 on;
  // Marker posts on the near verge, white with an amber reflector, every 50 m.
  const float post = uprightAt(way, 4.6, 50.0, 0.06 + min(speed(), 1.5) * 0.5, 1.05, meets.w, on);
  if (post < kNoHit) {
    const vec3 white = vec3(0.42, 0.36, 0.32) + kSunLight * 0.12;
    light = on.y > 0.82 && on.y < 0.92 ? vec3(1.4, 0.6, 0.12) * (0.6 + band(1)) : white;
  }
  // Telegraph poles across the field, every 45 m, and their two wires sagging between them.
  const float pole = uprightAt(way, -30.0, 45.0, 0.16, 10.0, meets.w, on);
  if (pole < kNoHit || (on.y > 9.1 && on.y < 9.3 && abs(on.x) < 0.9)) light = mix(light, vec3(0.035, 0.028, 0.035), 0.92);
  if (way.z < 0.0) {
    const float t = (-30.0 - kEye.z) / way.z;
    if (t < meets.w) {
      const vec3 at = kEye + way * t;
      const float across = fract((at.x + gone()) / 45.0);
      const float sag = 9.4 - 0.9 * 4.0 * across * (1.0 - across);
      for (int wire = 0; wire < 2; ++wire) {
        const float height = sag - 0.45 * float(wire);
        if (abs(at.y - height) < 0.035 * t / 30.0) light = mix(light, vec3(0.04, 0.03, 0.04), 0.8);
      }
    }
  }
  vec3 shown = tone(light);
  if (coachFrame.values[1] > 0.5) {
    const vec2 third = abs(fract(pictureCoordinate * 3.0 + 0.5) - 0.5) / (3.0 * fwidth(pictureCoordinate));
    if (min(third.x, third.y) < 0.5 && max(pictureCoordinate.x, pictureCoordinate.y) < 0.999) shown = mix(shown, vec3(1.0), 0.35);
  }
  colour = vec4(shown, 1.0);
}
