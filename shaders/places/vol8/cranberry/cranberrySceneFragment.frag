#version 460
// The flooded cranberry bog at sunrise, the whole picture: a dawn sky with the sun just up behind a far
// treeline, the far dike the heron wades along, open water with a carpet of floating berries heaved by the swell
// and carried sideways in lanes, the rings read from the ring map, the boom and the crescent it gathers, the
// grassy bank running out at the right from the viewer with its geese and sparrows, the raker, the flock, and the
// mist over it all.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
#include "cranberryScene.glsl"

layout(set = 0, binding = 96) uniform texture2D ringMap;
layout(set = 0, binding = 160) uniform sampler mapLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const vec3 kSunDirection = normalize(vec3(0.32, 0.035, 1.0));
const vec3 kSunColour = vec3(1.0, 0.62, 0.32);
const float kDriftPeriod = 102.4;
const float kDikeBegin = 0.5;
const float kDikeEnd = 36.0;
const float kFarShore = 210.0;
const float kBerryCell = 0.026;

float swellHeight() { return word(4); }
vec3 heavePhases() { return word3(5); }
float boomReach() { return word(8); }
bool boomOut() { return word(9) > 0.5; }
float spreadRing() { return word(10); }
float boomHalfWidth() { return word(11); }
float gatheredDensity() { return word(12); }
float gathered() { return word(13); }
float spreadRadius() { return word(14); }
float mistLift() { return word(16); }
float mistPhase() { return word(17); }
float mistDensity() { return word(18); }
vec2 sceneOffset() { return vec2(word(21), word(22)); }
float laneDrift(int lane) { return word(32 + clamp(lane, 0, 47)); }

// ---- Sky, far shore and light.

// The sky's gradient and the sun's glow, without the clouds: what the water reflects.
vec3 clearSky(vec3 direction) {
  const float up = clamp(direction.y / 0.3, 0.0, 1.0);
  vec3 sky = mix(vec3(1.0, 0.66, 0.42), vec3(0.55, 0.56, 0.78), smoothstep(0.0, 0.55, up));
  sky = mix(sky, vec3(0.24, 0.3, 0.58), smoothstep(0.4, 1.0, up));
  const float sun = max(dot(direction, kSunDirection), 0.0);
  const float sun8 = pow(sun, 8.0);
  sky += kSunColour * (0.35 * sun8 + 0.6 * pow(sun, 90.0)) + vec3(1.0, 0.9, 0.7) * smoothstep(0.99985, 0.99993, sun) * 4.0;
  return sky;
}

vec3 skyColour(vec3 ray) {
  const vec3 direction = normalize(ray);
  const float up = clamp(direction.y / 0.3, 0.0, 1.0);
  vec3 sky = clearSky(direction);
  const float sun8 = pow(max(dot(direction, kSunDirection), 0.0), 8.0);
  // Thin streaks of cloud lit from below.
  if (direction.y > 0.0) {
    const vec2 at = vec2(direction.x / (direction.y + 0.06) * 1.4, 1.0 / (direction.y + 0.06) * 0.35) + sceneOffset() * 0.001;
    const float streak = valueNoise(at * vec2(1.0, 4.0)) * 0.65 + valueNoise(at * vec2(2.3, 9.0)) * 0.35;
    const float cloud = smoothstep(0.55, 0.85, streak) * smoothstep(0.0, 0.05, direction.y) * (1.0 - up * 0.6);
    sky = mix(sky, mix(vec3(0.95, 0.55, 0.5), vec3(1.0, 0.8, 0.6), sun8), cloud * 0.55);
  }
  return sky;
}

// The far treeline's height above the water, in slope seen from the eye, along a bearing.
float treeline(float bearing) {
  const float x = bearing * 60.0 + sceneOffset().x * 0.01;
  const float crowns = valueNoise(vec2(x, 0.5)) * 0.6 + valueNoise(vec2(x * 3.1, 2.5)) * 0.3 + valueNoise(vec2(x * 9.0, 4.5)) * 0.1;
  return 0.007 + 0.02 * crowns + 0.01 * valueNoise(vec2(bearing * 7.0, 9.5));
}

vec3 hazed(vec3 colour, vec3 ray, float depth) {
  const vec3 haze = mix(vec3(0.95, 0.7, 0.55), vec3(1.0, 0.75, 0.5), pow(max(dot(normalize(ray), kSunDirection), 0.0), 6.0));
  return mix(colour, haze, 1.0 - exp(-depth / 420.0));
}

// ---- The water and its berries.

// The swell's three heave waves at a water point: its height (x) and its slopes across and along the depth (yz).
vec3 heave(vec2 point) {
  const vec3 phase = heavePhases();
  const vec3 angle = vec3(point.y * 0.9, point.x * 0.7 + point.y * 0.4, point.x * -0.5 + point.y * 1.3) + phase;
  const vec3 weight = swellHeight() * vec3(0.5, 0.3, 0.2);
  const vec3 c = cos(angle) * weight;
  return vec3(dot(sin(angle), weight), c.y * 0.7 - c.z * 0.5, c.x * 0.9 + c.y * 0.4 + c.z * 1.3);
}

// The boom's depth along a bearing: a crescent reaching 60 % further out in the middle of the view.
float boomDepthAt(float bearing) {
  const float k = bearing / max(boomHalfWidth(), 1e-4);
  return boomReach() * (1.0 + 0.6 * max(0.0, 1.0 - k * k));
}

// The sideways offset of the berries at a water point: each lane a band of rows, its neighbours blended.
float driftAt(float slope) {
  const float lane = clamp((slope - 0.0078125) / 0.8255208 * 48.0 - 0.5, 0.0, 47.0);
  const int low = int(floor(lane));
  const float d0 = laneDrift(low);
  float step = laneDrift(low + 1) - d0;
  step -= kDriftPeriod * round(step / kDriftPeriod);
  return d0 + step * fract(lane);
}

// How thickly berries cover the water at a point (0 to 1): patches and streaks, swept by the boom.
float berryCover(vec2 point, float shifted, float bearing) {
  const vec2 at = vec2(shifted, point.y);
  float cover = 0.55 + 0.35 * valueNoise(at * vec2(0.35, 0.6) + sceneOffset()) + 0.2 * valueNoise(at * vec2(1.3, 2.1));
  cover = cover * 0.8 + 0.2 * smoothstep(0.3, 0.7, valueNoise(at * vec2(0.08, 1.6)));
  const float boomLine = boomDepthAt(bearing);
  const float reach = boomOut() ? max(spreadRadius(), boomLine) : spreadRadius() * (1.0 + 0.6 * max(0.0, 1.0 - pow(bearing / max(boomHalfWidth(), 1e-4), 2.0)));
  // Open water beyond the berries' reach; the crescent packed thick against the boom.
  cover *= 1.0 - smoothstep(reach - 2.0, reach + 4.0, point.y);
  if (boomOut()) {
    const float crescent = smoothstep(boomLine - 6.0, boomLine - 0.2, point.y) * (1.0 - step(boomLine, point.y));
    cover = min(1.0, cover + gatheredDensity() * 2.0 * crescent + gathered() * 0.25);
    cover *= 1.0 - step(boomLine + 0.3, point.y) * (1.0 - spreadRing());
  }
  return clamp(cover, 0.0, 1.0);
}

vec3 berryColour(vec2 cell, float light) {
  const float h = hash12(cell + 17.0);
  vec3 berry = mix(vec3(0.42, 0.02, 0.05), vec3(0.75, 0.06, 0.08), h);
  berry = mix(berry, vec3(0.85, 0.35, 0.2), step(0.93, h) * 0.5);
  return berry * light;
}

// The berries at a near water point, one to a 4 cm cell, with a glint of the sun; far off their mean colour.
vec4 berries(vec2 point, float shifted, float cover, float pixelMetres, vec3 ray) {
  const float light = 0.55 + 0.45 * clamp(dot(normalize(vec3(-ray.x, 1.0, -1.0)), kSunDirection) + 0.5, 0.0, 1.0);
  const vec3 mean = vec3(0.46, 0.025, 0.045) * light;
  const float far = min(1.0, cover * 1.08);
  const float detail = 1.0 - smoothstep(0.004, 0.06, pixelMetres);
  if (detail <= 0.0) return vec4(mean, far);
  const vec2 at = vec2(shifted, point.y) / kBerryCell;
  const vec2 cell = floor(at);
  const vec2 centre = cell + 0.2 + 0.6 * hash22(cell);
  const float distance = length(at - centre) * kBerryCell;
  const float radius = 0.0095 + 0.0035 * hash12(cell + 3.0);
  const float present = step(hash12(cell + 9.0), cover * 1.25);
  const float disc = present * (1.0 - smoothstep(radius - pixelMetres * 0.5, radius + pixelMetres * 0.5, distance));
  const vec2 local = (at - centre) * kBerryCell / radius;
  const float glint = pow(max(0.0, 1.0 - length(local - vec2(0.35, 0.35))), 6.0);
  const vec3 near = berryColour(cell, light) * (0.75 + 0.25 * (1.0 - dot(local, local))) + kSunColour * glint * 0.9;
  // Between the berries lie more berries just under the surface, darker.
  const vec3 shown = mix(mean, mix(mean * 0.6, near, disc), detail);
  return vec4(shown, mix(far, max(disc, far * 0.7), detail));
}

vec3 waterColour(vec3 ray, vec2 point, vec2 swellSlopes, vec4 rings) {
  // Small wavelets crossing each other break the sun's reflection into a glittering path.
  const vec3 phase = heavePhases();
  const vec2 wavelets = 0.03 * vec2(sin(point.x * 5.3 + point.y * 2.1 + phase.y * 3.0), sin(point.y * 6.7 - point.x * 1.7 + phase.z * 3.0));
  const vec2 slopes = rings.yz * 0.006 + swellSlopes + wavelets;
  const vec3 normal = normalize(vec3(-slopes.x, 1.0, -slopes.y));
  const vec3 direction = normalize(ray);
  const vec3 reflected = reflect(direction, normal);
  const float fresnel = 0.04 + 0.96 * pow(1.0 - max(-direction.y, 0.0), 5.0);
  const vec3 sky = clearSky(normalize(vec3(reflected.x, max(reflected.y, 0.002), reflected.z)));
  return mix(vec3(0.05, 0.012, 0.015), sky, clamp(fresnel, 0.0, 1.0) * 0.85 + 0.04);
}

// ---- The bank the viewer stands on, curving out into the bog from beyond the picture's right edge to 36 m. Near
// the viewer it lies off to the right, low and narrow, leaving the bog open; it comes in at the picture's right
// edge, rising to 0.55 m where the sparrows hop (8.5 to 14 m, 1.08 to 1.32 m across), and its water side widens
// to reach from 0 m across where the geese graze its slope (from 20 m), so the birds stand on it where the world
// puts them. From 9 m on its crest lies from 1.15 to 1.55 m across, falling away behind to 2.7 m.

const float kCrestLeft = 1.15;
const float kCrestRight = 1.55;
const float kBankBack = 2.7;

// How far right of its straight line the bank lies at a depth: nothing from 9 m, growing towards the viewer.
float bankCurve(float z) {
  const float near = max(9.0 - z, 0.0);
  return 0.12 * near * near;
}

float dikeProfile(float x, float z) {
  x -= bankCurve(z);
  if (x >= kBankBack) return 0.0;
  const float slope = mix(0.35, kCrestLeft, smoothstep(9.0, 19.0, z));
  const float toe = kCrestLeft - slope;
  if (x <= toe) return 0.0;
  const float height = 0.55 * mix(0.3, 1.0, smoothstep(3.0, 8.0, z));
  const float rise = x < kCrestLeft ? (x - toe) / slope
                                    : (x <= kCrestRight ? 1.0 : (kBankBack - x) / (kBankBack - kCrestRight));
  return height * (1.0 - cos(3.14159265 * clamp(rise, 0.0, 1.0))) * 0.5;
}

float dikeHeight(vec2 point) {
  return dikeProfile(point.x, point.y) * smoothstep(kDikeBegin, kDikeBegin + 1.3, point.y) *
         (1.0 - smoothstep(kDikeEnd - 4.0, kDikeEnd, point.y));
}

bool onDikeGround(vec3 at) {
  const float ground = dikeHeight(at.xz);
  return ground > 0.002 && kEyeHeight + at.y <= ground;
}

// The depth at which the ray meets the dike, or 0: a short march from where it meets the crest's height.
float dikeHit(vec3 ray) {
  if (ray.y >= -1e-4) return 0.0;
  // Only the stretch of the ray that can be over the bank is marched: from where the ray is as low as the crest
  // and has come right of the curve (ray.x z = 0.12 (9 - z)^2, its nearer root), to where it meets the water.
  if (ray.x <= 0.0) return 0.0;
  const float b = 2.16 + ray.x;
  const float curveMet = (b - sqrt(b * b - 4.6656)) / 0.24;
  const float start = max(max((0.55 - kEyeHeight) / ray.y, kDikeBegin), min(curveMet, 9.0));
  const float end = min(min(kEyeHeight / -ray.y, kDikeEnd), (kBankBack + bankCurve(start)) / ray.x);
  if (start >= end) return 0.0;
  float previous = start;
  for (int i = 1; i <= 14; ++i) {
    const float z = mix(start, end, float(i) / 14.0);
    if (onDikeGround(ray * z)) {
      float low = previous, high = z;
      for (int j = 0; j < 5; ++j) {
        const float mid = 0.5 * (low + high);
        if (onDikeGround(ray * mid)) high = mid; else low = mid;
      }
      return high;
    }
    previous = z;
  }
  return 0.0;
}

vec3 dikeColour(vec3 point, vec3 ray, float pixelMetres) {
  const float e = 0.02;
  const vec3 normal = normalize(vec3(dikeHeight(point.xz - vec2(e, 0.0)) - dikeHeight(point.xz + vec2(e, 0.0)), 2.0 * e,
                                     dikeHeight(point.xz - vec2(0.0, e)) - dikeHeight(point.xz + vec2(0.0, e))));
  const float blades = valueNoise(point.xz * vec2(40.0, 8.0)) * (1.0 - smoothstep(0.01, 0.05, pixelMetres));
  vec3 grass = mix(vec3(0.1, 0.13, 0.04), vec3(0.36, 0.27, 0.09), valueNoise(point.xz * 1.7 + sceneOffset()));
  grass = mix(grass, vec3(0.45, 0.2, 0.07), smoothstep(0.5, 0.9, valueNoise(point.xz * 0.6)) * 0.6);
  grass *= 0.75 + 0.4 * blades;
  // A worn path along the crest and wet mud where the dike meets the water.
  const float across = point.x - bankCurve(point.z);
  const float path = smoothstep(1.18, 1.26, across) * (1.0 - smoothstep(1.42, 1.5, across));
  grass = mix(grass, vec3(0.3, 0.2, 0.1) * (0.8 + 0.3 * valueNoise(point.xz * vec2(6.0, 1.5))), path * 0.8);
  grass = mix(grass, vec3(0.05, 0.025, 0.015), 1.0 - smoothstep(0.01, 0.06, point.y));
  const float sun = max(dot(normal, kSunDirection), 0.0);
  return grass * (0.3 + 1.1 * sun * kSunColour) + vec3(0.02, 0.02, 0.03);
}

// ---- Mist: a layer lying on the water up to its lift, thinning toward its top and drifting.

// How much mist lies between the eye and a point `depth` along the ray, for a given thickness of its wisps.
float mistAmount(vec3 ray, float depth, float wisps) {
  const float top = mistLift();
  float inside;
  if (kEyeHeight <= top) {
    inside = ray.y > 0.0 ? min(depth, (top - kEyeHeight) / ray.y) : depth;
  } else {
    inside = ray.y < 0.0 ? max(0.0, depth - (top - kEyeHeight) / ray.y) : 0.0;
  }
  return (1.0 - exp(-inside * mistDensity() * 0.004 * wisps)) * 0.85;
}

vec3 mistLight(vec3 ray) {
  return mix(vec3(0.92, 0.78, 0.75), vec3(1.0, 0.8, 0.6), pow(max(dot(normalize(ray), kSunDirection), 0.0), 4.0));
}

vec3 withMist(vec3 picture, vec3 ray, float depth) {
  const vec2 at = (ray * depth).xz * vec2(0.05, 0.03) + vec2(mistPhase() * 0.05, 0.0);
  const float wisps = 0.2 + 2.2 * valueNoise(at) * valueNoise(at * 2.7 + 5.0);
  return mix(picture, mistLight(ray), mistAmount(ray, depth, wisps));
}

// ---- Figures: limbs as capsules measured in the picture's pixels, each point projected once; a figure's veil
// of haze and mist is the plain one, without the wisps.

// A point's pixel (xy) and the pixels a metre spans at its depth (z).
vec3 projected(vec3 point, vec2 size) {
  const float z = max(point.z, 0.05);
  const vec2 screen = vec2(point.x / z / viewHalf(), (kViewTop - (point.y - kEyeHeight) / z) / (2.0 * kViewSlope));
  return vec3((screen.x + 1.0) * 0.5 * size.x, screen.y * size.y, size.y / (2.0 * kViewSlope * z));
}

// Whether a pixel lies within a figure's bounding circle; tested first, so that pixels away from every figure
// skip its drawing.
bool near(vec2 pixel, vec3 centre, float radius, vec2 size) {
  if (radius <= 0.0 || centre.z <= 0.1) return false;
  const vec3 middle = projected(centre, size);
  return length(pixel - middle.xy) < radius * middle.z + 2.0;
}

struct Brush {
  vec2 pixel;
  float cover;
  vec3 colour;
};

void limb(inout Brush brush, vec3 a, vec3 b, float radius, vec3 tint) {
  const vec2 ab = b.xy - a.xy;
  const float t = clamp(dot(brush.pixel - a.xy, ab) / max(dot(ab, ab), 1e-6), 0.0, 1.0);
  const float d = length(brush.pixel - a.xy - ab * t);
  const float r = max(radius * mix(a.z, b.z, t), 0.35);
  const float c = clamp(r + 0.5 - d, 0.0, 1.0) * min(1.0, r / 0.5);
  brush.colour = mix(brush.colour, tint, c);
  brush.cover = max(brush.cover, c);
}

vec3 rakerPoint(int i) { return word3(336 + 4 * i); }
vec3 animalPoint(int i) { return word3(400 + 4 * i); }

// A figure's colours seen through the haze and the mist between it and the eye.
vec3 paint(vec3 picture, Brush brush, vec3 ray, float depth) {
  const vec3 seen = mix(hazed(brush.colour, ray, depth), mistLight(ray), mistAmount(ray, depth, 0.8));
  return mix(picture, seen, brush.cover);
}

vec3 drawRaker(vec3 picture, vec2 pixel, vec2 size, vec3 ray) {
  if (!near(pixel, rakerPoint(15), word(399), size)) return picture;
  vec3 p[15];
  for (int i = 0; i < 15; ++i) p[i] = projected(rakerPoint(i), size);
  Brush brush = Brush(pixel, 0.0, vec3(0.0));
  const vec3 waders = vec3(0.02, 0.025, 0.015), shirt = vec3(0.32, 0.025, 0.02), skin = vec3(0.35, 0.16, 0.1);
  limb(brush, p[13], p[14], 0.018, vec3(0.15, 0.08, 0.035));
  limb(brush, p[3], p[5], 0.075, waders);
  limb(brush, p[4], p[6], 0.075, waders);
  limb(brush, p[0], p[1], 0.17, waders);
  limb(brush, mix(p[0], p[1], 0.55), p[1], 0.15, shirt);
  limb(brush, p[7], p[8], 0.075, shirt);
  limb(brush, p[7], p[9], 0.055, shirt);
  limb(brush, p[8], p[10], 0.055, shirt);
  limb(brush, p[9], p[11], 0.045, shirt);
  limb(brush, p[10], p[12], 0.045, shirt);
  limb(brush, p[11], p[11], 0.04, skin);
  limb(brush, p[12], p[12], 0.04, skin);
  limb(brush, p[1], p[2], 0.05, skin);
  limb(brush, p[2], p[2], 0.11, skin);
  const vec3 hat = p[2] - vec3(0.0, 0.07 * p[2].z, 0.0);
  limb(brush, hat, hat, 0.12, vec3(0.6, 0.4, 0.05));
  // The rake's head, a wide comb across the shaft's end.
  const vec3 shaft = normalize(rakerPoint(14) - rakerPoint(13));
  const vec3 across = normalize(cross(shaft, vec3(0.0, 1.0, 0.0)) + vec3(1e-4)) * 0.22;
  limb(brush, projected(rakerPoint(14) - across, size), projected(rakerPoint(14) + across, size), 0.035,
       vec3(0.08, 0.06, 0.04));
  brush.colour += kSunColour * 0.04;
  return paint(picture, brush, ray, rakerPoint(15).z);
}

vec3 drawHeron(vec3 picture, vec2 pixel, vec2 size, vec3 ray) {
  if (!near(pixel, animalPoint(10), word(400 + 4 * 10 + 3), size)) return picture;
  vec3 p[10];
  for (int i = 0; i < 10; ++i) p[i] = projected(animalPoint(i), size);
  Brush brush = Brush(pixel, 0.0, vec3(0.0));
  const vec3 grey = vec3(0.1, 0.11, 0.14), legs = vec3(0.04, 0.035, 0.025);
  limb(brush, p[0], p[2], 0.02, legs);
  limb(brush, p[1], p[3], 0.02, legs);
  limb(brush, p[2], p[4], 0.025, legs);
  limb(brush, p[3], p[4], 0.025, legs);
  limb(brush, p[5], p[6], 0.1, grey);
  limb(brush, p[6], p[7], 0.04, grey * 1.2);
  limb(brush, p[7], p[8], 0.035, grey * 1.2);
  limb(brush, p[8], p[9], 0.015, vec3(0.35, 0.22, 0.04));
  return paint(picture, brush, ray, animalPoint(10).z);
}

vec3 drawGoose(vec3 picture, vec2 pixel, vec2 size, vec3 ray, int first) {
  if (!near(pixel, animalPoint(first + 4), word(400 + 4 * (first + 4) + 3), size)) return picture;
  vec3 p[4];
  for (int i = 0; i < 4; ++i) p[i] = projected(animalPoint(first + i), size);
  Brush brush = Brush(pixel, 0.0, vec3(0.0));
  const vec3 neck = vec3(0.006);
  const vec3 up = vec3(0.0, -0.05 * p[1].z, 0.0);
  limb(brush, p[0], p[1], 0.14, vec3(0.06, 0.045, 0.032));
  limb(brush, mix(p[0], p[1], 0.7), p[1], 0.09, vec3(0.12, 0.1, 0.075));
  limb(brush, p[1] + up, p[2], 0.035, neck);
  limb(brush, p[2], p[2], 0.05, neck);
  limb(brush, p[2], p[3], 0.018, neck);
  limb(brush, p[2] - up * 0.2, p[2] - up * 0.2, 0.03, vec3(0.7));
  brush.colour += kSunColour * 0.02;
  return paint(picture, brush, ray, animalPoint(first + 4).z);
}

vec3 drawSparrow(vec3 picture, vec2 pixel, vec2 size, vec3 ray, int first) {
  if (!near(pixel, animalPoint(first + 4), word(400 + 4 * (first + 4) + 3), size)) return picture;
  vec3 p[4];
  for (int i = 0; i < 4; ++i) p[i] = projected(animalPoint(first + i), size);
  Brush brush = Brush(pixel, 0.0, vec3(0.0));
  limb(brush, p[0], p[1], 0.02, vec3(0.06, 0.035, 0.018));
  limb(brush, p[1], p[1], 0.035, vec3(0.12, 0.07, 0.035));
  limb(brush, p[2], p[2], 0.026, vec3(0.09, 0.05, 0.03));
  limb(brush, p[2], p[3], 0.008, vec3(0.05, 0.04, 0.03));
  return paint(picture, brush, ray, animalPoint(first + 4).z);
}

// The flock: each bird a body and two wings beating about it, drawn from one projected point.
vec3 drawFlock(vec3 picture, vec2 pixel, vec2 size, vec3 ray) {
  const vec3 centre = word3(680);
  const float radius = word(683);
  if (!near(pixel, centre, radius, size)) return picture;
  Brush brush = Brush(pixel, 0.0, vec3(0.0));
  const vec3 dark = vec3(0.03, 0.02, 0.02);
  for (int i = 0; i < 24; ++i) {
    const vec4 bird = word4(584 + 4 * i);
    const vec3 body = projected(bird.xyz, size);
    const vec3 tip = vec3(0.12 * body.z, -0.09 * bird.w * body.z, 0.0);
    limb(brush, body - vec3(tip.x, -tip.y, 0.0), body, 0.025, dark);
    limb(brush, body, body + tip, 0.025, dark);
  }
  return paint(picture, brush, ray, centre.z);
}

void main() {
  const vec2 size = pictureSize();
  const vec3 ray = viewRay(pictureCoordinate);
  const vec2 pixel = pictureCoordinate * size;
  const float metresPerPixel = 2.0 * kViewSlope / size.y;
  const float bearing = ray.x;
  vec3 picture;
  float depth;
  const float shore = ray.y > 0.0 && ray.y < 0.04 ? treeline(bearing) : 0.0;
  if (ray.y > 0.0) {
    picture = ray.y < shore ? hazed(vec3(0.04, 0.045, 0.06), ray, kFarShore) : skyColour(ray);
    depth = ray.y < shore ? kFarShore : 1e4;
  } else {
    const float waterDepth = kEyeHeight / max(-ray.y, 1e-5);
    const float onDike = dikeHit(ray);
    // The far dike, 0.7 m high, that the heron wades along.
    const float farDikeSlope = (0.7 - kEyeHeight) / 130.6;
    if (onDike > 0.0) {
      depth = onDike;
      picture = hazed(dikeColour(ray * onDike + vec3(0.0, kEyeHeight, 0.0), ray, onDike * metresPerPixel), ray, onDike);
    } else if (waterDepth > 130.6 && ray.y > farDikeSlope - 0.0015 * (0.5 + 0.5 * valueNoise(vec2(bearing * 90.0, 1.0)))) {
      depth = 130.6;
      picture = hazed(vec3(0.2, 0.16, 0.1), ray, depth);
    } else {
      depth = min(waterDepth, kFarShore);
      const vec2 point = ray.xz * depth;
      const vec2 mapAt = mapCoordinateOf(point);
      vec4 rings = vec4(0.0);
      if (all(greaterThanEqual(mapAt, vec2(0.0))) && all(lessThanEqual(mapAt, vec2(1.0)))) {
        rings = texture(sampler2D(ringMap, mapLinear), mapAt);
      }
      const vec3 swell = heave(point);
      picture = waterColour(ray, point, swell.yz, rings);
      const float slope = -ray.y;
      const float shifted = point.x + driftAt(slope);
      const float cover = berryCover(point, shifted, bearing);
      // A pixel's footprint along the depth, the longer of its sides.
      const float pixelMetres = depth * metresPerPixel / max(slope, 1e-4);
      vec4 berry = berries(point + vec2(0.0, swell.x * 2.0), shifted, cover, pixelMetres, ray);
      // Rings part the berries a little at their crests and brighten the water they cross.
      berry.a *= clamp(1.0 - rings.x * 0.15, 0.0, 1.0);
      picture = mix(picture, berry.rgb, berry.a);
      picture += kSunColour * clamp(rings.x, 0.0, 1.0) * 0.05 * (1.0 - berry.a);
      if (boomOut()) {
        const float boomAt = boomDepthAt(bearing);
        const float thickness = max(0.12, depth * depth * metresPerPixel / kEyeHeight * 0.7);
        const float onBoom = 1.0 - smoothstep(thickness * 0.6, thickness, abs(depth - boomAt));
        picture = mix(picture, mix(vec3(0.85, 0.62, 0.12), vec3(1.0, 0.8, 0.35), step(boomAt, depth)), onBoom);
      }
      picture = hazed(picture, ray, depth);
    }
  }
  picture = withMist(picture, ray, min(depth, 400.0));
  picture = drawFlock(picture, pixel, size, ray);
  if (depth > 130.0) picture = drawHeron(picture, pixel, size, ray);
  if (depth > 61.0) picture = drawRaker(picture, pixel, size, ray);
  for (int g = 0; g < 3; ++g) picture = drawGoose(picture, pixel, size, ray, 11 + 5 * g);
  for (int s = 0; s < 4; ++s) picture = drawSparrow(picture, pixel, size, ray, 26 + 5 * s);
  colour = vec4(picture, 1.0);
}
