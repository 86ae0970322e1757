#version 460
#extension GL_GOOGLE_include_directive : require
// The water's life: while the beat runs, a breeze ruffles the long water and breaks up what it mirrors, its two
// trains of ripples swelling and ebbing with the bar's two ramps and sloshing to and fro with them; during a run
// they travel a wavelength a beat and a gust's patch of rougher water runs the length of the basin, from the house
// end toward the eye; where the ripples face the sun they glitter. Rings of a splash spread from where it fell, and three ducks paddle near the
// bank, each a small dark body with a pale breast.
#define PAINTING_LIVE_COMPOSED
#include "paintingLive.glsl"

const int water = 0, jet = 1, swan = 6, bank = 4;

vec3 bankPoint(float x, float z) {
  const vec3 size = thingSize(bank);
  return thingWorld(bank, vec3(-0.5 * size.x + x, 0.0, 0.5 * size.z + z));
}

// The eye's way meets the box from `low` to `high` in thing `thing`'s own frame.
bool meetsThing(int thing, vec3 way, vec3 low, vec3 high) {
  if (frame.rows[15 + thing].w <= 0.0) return false;
  const vec4 place = frame.rows[15 + thing], turn = frame.rows[63 + thing];
  const vec3 o = frame.rows[0].xyz - place.xyz;
  const vec3 lo = vec3(o.x * turn.x + o.z * turn.y, o.y, -o.x * turn.y + o.z * turn.x);
  const vec3 lw = vec3(way.x * turn.x + way.z * turn.y, way.y, -way.x * turn.y + way.z * turn.x);
  const vec3 inverse = 1.0 / mix(lw, vec3(1e-9), lessThan(abs(lw), vec3(1e-9)));
  const vec3 a = (low - lo) * inverse, b = (high - lo) * inverse;
  const vec3 near = min(a, b), far = max(a, b);
  return max(max(near.x, near.y), max(near.z, 0.0)) <= min(min(far.x, far.y), far.z);
}

// Where the eye's way through a picture point meets open water, away from the kerb and from what stands on the
// water (the fountain's island and jet, the swans): the point (xz) and its distance (w); w is 0 for none.
vec4 openWater(vec2 at) {
  const vec3 eye = frame.rows[0].xyz, way = viewThrough(at);
  const vec4 place = frame.rows[15 + water];
  if (place.w <= 0.0 || way.y >= -1e-4 || eye.y <= place.y) return vec4(0.0);
  const float t = (eye.y - place.y) / -way.y;
  const vec3 met = eye + way * t;
  const vec2 reach = 0.5 * thingSize(water).xz - vec2(0.35, 0.3);
  if (any(greaterThan(abs(met.xz - place.xz), reach))) return vec4(0.0);
  const vec3 jetSize = thingSize(jet);
  const float island = 1.45, column = jetSize.y / 6.096 * 4.692 + 0.7;
  if (meetsThing(jet, way, vec3(-island, -1.0, -island), vec3(island, column, island))) return vec4(0.0);
  // A swan's body and its neck, each in a box close round it, so that the water about it ripples too.
  for (int k = swan; k <= swan + 1; ++k) {
    const float l = max(thingSize(k).z, 0.4);
    if (meetsThing(k, way, vec3(-0.19, -0.04, -0.48) * l - 0.03, vec3(0.19, 0.25, 0.43) * l + 0.03) ||
        meetsThing(k, way, vec3(-0.07, 0.08, 0.18) * l - 0.03, vec3(0.07, 0.75, 0.5) * l + 0.03)) {
      return vec4(0.0);
    }
  }
  return vec4(met.x, met.z, 0.0, t);
}

// The ripples' height's slope at a point of the water (xz): two trains, each swelling with its ramp, moved on by
// the ramps and by the run's beats, and the gust's patch; in units of the steepest ripple.
vec2 rippleSlope(vec2 p, float lively) {
  const float run = liveValue(3);
  const float beat = 6.2831853 * (run + 1.5 * liveValue(0) - 0.8 * liveValue(1));
  const vec4 trains[2] = vec4[2](vec4(0.35, 1.0, 1.9, 0.0), vec4(-0.8, 0.6, 1.2, 1.7));  // way (xy), wavelength, offset
  const float ramps[2] = float[2](liveValue(0), liveValue(1));
  vec2 slope = vec2(0.0);
  for (int i = 0; i < 2; ++i) {
    const vec2 k = normalize(trains[i].xy) * 6.2831853 / trains[i].z;
    const float phase = dot(k, p) - beat + trains[i].w;
    slope += k * trains[i].z / 6.2831853 * cos(phase) * (0.3 + 0.7 * ramps[i]) * 0.5;
  }
  // The run's gust: a patch of finer, rougher ripples twelve metres long moving down the basin over the run.
  if (run > 0.0) {
    const vec4 place = frame.rows[15 + water];
    const float halfLength = 0.5 * thingSize(water).z, from = place.z - halfLength, to = place.z + halfLength;
    const float centre = mix(from, to, clamp(run / 94.0, 0.0, 1.0));
    const float gust = exp(-pow((p.y - centre) / 6.0, 2.0)) * smoothstep(0.0, 2.0, run) * smoothstep(94.0, 90.0, run);
    const vec2 k = vec2(4.2, 5.1);
    slope += normalize(k) * cos(dot(k, p) - 2.0 * beat) * gust * 0.8;
  }
  return slope * lively;
}

// The rippled water at this pixel: what it mirrors, moved as the ripples tilt it, each ripple's near face catching
// the bright sky and its far face the darker water under it, and the sun's glitter; alpha 0 where none is.
vec4 rippled() {
  const float lively = clamp(liveValue(10), 0.0, 1.0);
  if (lively <= 0.001) return vec4(0.0);
  const vec4 here = openWater(pictureCoordinate);
  if (here.w <= 0.0) return vec4(0.0);
  const vec2 slope = rippleSlope(here.xy, lively);
  // Near water shows the mirrored picture moved a few pixels; far water less, its ripples being finer there.
  const vec2 pixels = liveSize();
  const float near = clamp(9.0 / here.w, 0.2, 1.0);
  const vec2 moved = pictureCoordinate + vec2(slope.x, slope.y * 1.6) * near * 5.0 / pixels;
  const vec2 from = openWater(moved).w > 0.0 ? moved : pictureCoordinate;
  vec3 light = composedLight(from);
  // A face tilted toward the eye mirrors the sky higher up and shines; one tilted away shows the water's depth.
  const float facing = clamp(-slope.y, -1.0, 1.0) * clamp(16.0 / here.w, 0.3, 1.0);
  const vec3 sky = composedLight(vec2(pictureCoordinate.x, 0.02));
  light = facing > 0.0 ? mix(light, sky * 1.15, 0.6 * facing) : light * (1.0 + 0.55 * facing);
  // The sun's glitter where a ripple's face sends it to the eye.
  const float azimuth = frame.rows[3].x, elevation = frame.rows[3].y;
  const vec3 sun = vec3(cos(elevation) * sin(azimuth), sin(elevation), -cos(elevation) * cos(azimuth));
  const vec3 normal = normalize(vec3(-0.12 * slope.x, 1.0, -0.12 * slope.y));
  const vec3 mirrored = reflect(viewThrough(pictureCoordinate), normal);
  light += vec3(1.0, 0.92, 0.78) * pow(max(dot(mirrored, sun), 0.0), 300.0) * 6.0 * frame.rows[3].z * lively;
  return vec4(filmShoulder(light), 1.0);
}

// The splash's ring spreading on the water from where it fell, thinning as it goes: its colour already times its
// cover (the share of the drawn pixel it takes), and that cover.
vec4 splashRing() {
  const float clock = liveValue(2), thin = 1.0 - clock / 3.4;
  if (clock <= 0.0 || thin <= 0.0 || frame.rows[15 + water].w <= 0.0) return vec4(0.0);
  const vec3 seen = seenAt(frame.rows[15 + water].xyz + vec3(liveValue(7), 0.05, liveValue(8)));
  if (seen.z <= 0.0) return vec4(0.0);
  // The ring lies flat, so it is seen as an ellipse 0.35 as high as it is wide; `across` is the picture's pixels
  // from its middle stretched back round, and a drawn pixel spans `drawnMetres` of it across the ring's line.
  const vec2 across = (pictureCoordinate - seen.xy) * liveSize() / vec2(1.0, 0.35);
  const float perPixel = metresAPixel(seen.z), radius = max(length(across), 1e-4);
  const float stretch = length(across / vec2(1.0, 0.35)) / radius;
  const float drawnMetres = perPixel * stretch * max(live.info.y, 1.0);
  const float cover = stripCover(radius * perPixel - 0.6 * clock, 0.05 * thin + 0.01, drawnMetres);
  return vec4(vec3(0.9, 0.93, 0.95) * (0.6 + 0.4 * thin), 1.0) * cover;
}

void main() {
  const vec2 anchors[3] = vec2[3](vec2(-1.93, -3.93), vec2(-1.58, -7.53), vec2(-1.88, -11.23));
  vec3 drawn = vec3(-1.0);
  for (int i = 0; i < 3; ++i) {
    const vec3 body = bankPoint(anchors[i].x, anchors[i].y) + vec3(liveValue(11 + 5 * i), 0.08, liveValue(12 + 5 * i));
    const vec3 seen = seenAt(body);
    if (seen.z <= 0.0) continue;
    const float r = 0.12 / metresAPixel(seen.z);
    const vec2 d = (pictureCoordinate - seen.xy) * liveSize() / vec2(1.0, 0.55);
    if (length(d) < max(r, 1.0)) drawn = d.y < 0.0 ? vec3(0.2, 0.17, 0.12) : vec3(0.75, 0.72, 0.64);
  }
  if (drawn.x >= 0.0) {
    colour = vec4(drawn, 1.0);
    return;
  }
  // The splash's ring, laid over the water by the share of the drawn pixel it covers: a ring finer than the
  // picture it is drawn on stays one unbroken ellipse.
  const vec4 ring = splashRing();
  const vec4 ruffled = rippled();
  if (ring.a <= 0.0 && ruffled.a <= 0.0) discard;
  colour = ring + (1.0 - ring.a) * ruffled;
}
