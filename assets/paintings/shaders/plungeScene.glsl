// The Plunge: an open-air municipal bath of the late 1920s at night. The pool is lit from under its water (the
// free lamps float just over the water, unseen, and the water itself glows in their group), so the coping, the
// diving tower, the springboard's pedestal and the row of changing cabins are lit from below; the storm's
// lightning (the far light) rims them from the far side.
#include "paintingShapes.glsl"

const int plungePool = 0, plungeBoard = 1, plungeTower = 2, plungeCabins = 3, plungeChair = 4, plungeShade = 6;

// The terrazzo deck, its slabs' joints, and the dark lawn beyond it.
vec3 plungeDeckColour(vec3 at) {
  const vec2 joint = abs(fract(at.xz * vec2(0.8, 0.8)) - 0.5);
  const float speckle = shapeNoise(vec3(at.xz * 9.0, 0.0));
  const vec3 terrazzo = vec3(0.58, 0.55, 0.5) * (0.9 + 0.15 * speckle);
  const bool onDeck = abs(at.x) < 9.0 && at.z > -13.0 && at.z < 7.0;
  return onDeck ? terrazzo * (max(joint.x, joint.y) > 0.47 ? 0.7 : 1.0) : vec3(0.05, 0.09, 0.04);
}

// The pool: its glowing water inside the rim and the raised stone coping around it.
void plungeBasin(vec3 o, vec3 w, inout DioramaHit hit) {
  const vec4 place = thingPlace(plungePool);
  const vec3 size = thingSizeOf(plungePool);
  const vec2 halfSize = 0.5 * size.xz;
  const float t = shapeLevelFromAbove(o, w, 0.0);
  if (t < hit.t) {
    const vec3 at = o + w * t;
    const vec2 d = abs(at.xz - place.xz);
    if (d.x < halfSize.x && d.y < halfSize.y) {
      // Brightest near the lamps in the walls, rippled by the caustic net on the tiles below.
      const float caustic = shapeRipple(vec3(at.xz * 2.2, 0.0));
      hit = DioramaHit(t, vec3(0.0, 1.0, 0.0), vec3(0.25, 0.75, 0.78), 0.0, vec3(0.0), 0.35);
      if (tracesLamps()) {
        const float edge = smoothstep(1.4, 0.0, min(halfSize.x - d.x, halfSize.y - d.y));
        hit.emission = vec3(0.02, 0.2, 0.23) * (0.55 + 0.6 * caustic + 0.7 * edge);
      }
    } else {
      hit = dioramaSurface(t, vec3(0.0, 1.0, 0.0), plungeDeckColour(at));
    }
  }
  const vec3 kerb = vec3(0.85, 0.83, 0.78);
  const vec3 c = place.xyz;
  if (!shapeCrosses(o, w, c - vec3(halfSize.x + 0.4, 0.0, halfSize.y + 0.4), c + vec3(halfSize.x + 0.4, 0.08, halfSize.y + 0.4),
                    hit.t)) {
    return;
  }
  if (shapeBox(o, w, c + vec3(-halfSize.x - 0.4, 0.0, -halfSize.y - 0.4), c + vec3(halfSize.x + 0.4, 0.08, -halfSize.y), hit)) shapePaint(hit, kerb);
  if (shapeBox(o, w, c + vec3(-halfSize.x - 0.4, 0.0, halfSize.y), c + vec3(halfSize.x + 0.4, 0.08, halfSize.y + 0.4), hit)) shapePaint(hit, kerb);
  if (shapeBox(o, w, c + vec3(-halfSize.x - 0.4, 0.0, -halfSize.y), c + vec3(-halfSize.x, 0.08, halfSize.y), hit)) shapePaint(hit, kerb);
  if (shapeBox(o, w, c + vec3(halfSize.x, 0.0, -halfSize.y), c + vec3(halfSize.x + 0.4, 0.08, halfSize.y), hit)) shapePaint(hit, kerb);
}

// The diving tower: a concrete pier on the deck with two platforms reaching out over the water (toward +x) and
// a rail round the top one.
void plungeDivingTower(vec3 o, vec3 w, inout DioramaHit hit) {
  const vec4 place = thingPlace(plungeTower);
  const vec3 size = thingSizeOf(plungeTower), c = place.xyz;
  if (place.w < 0.5 || !shapeCrosses(o, w, c - vec3(0.7, 0.0, 0.7), c + vec3(2.3, size.y + 1.1, 0.7), hit.t)) return;
  const vec3 concrete = vec3(0.8, 0.78, 0.72), paint = vec3(0.22, 0.36, 0.5);
  const float h = size.y;
  if (shapeBox(o, w, c + vec3(-0.5, 0.0, -0.3), c + vec3(0.1, h, 0.3), hit)) shapePaint(hit, concrete);
  if (shapeBox(o, w, c + vec3(-0.6, 0.0, -0.5), c + vec3(0.2, 0.45 * h, 0.5), hit)) shapePaint(hit, concrete);
  if (shapeBox(o, w, c + vec3(-0.5, 0.55 * h - 0.12, -0.5), c + vec3(1.4, 0.55 * h, 0.5), hit)) shapePaint(hit, paint);
  if (shapeBox(o, w, c + vec3(-0.6, h - 0.15, -0.6), c + vec3(2.2, h, 0.6), hit)) shapePaint(hit, paint);
  for (int side = -1; side <= 1; side += 2) {
    const float z = 0.57 * float(side);
    if (shapeBox(o, w, c + vec3(-0.6, h, z - 0.03), c + vec3(-0.54, h + 1.0, z + 0.03), hit)) shapePaint(hit, concrete);
    if (shapeBox(o, w, c + vec3(-0.6, h + 0.94, z - 0.03), c + vec3(1.2, h + 1.0, z + 0.03), hit)) shapePaint(hit, concrete);
    if (shapeBox(o, w, c + vec3(1.14, h, z - 0.03), c + vec3(1.2, h + 1.0, z + 0.03), hit)) shapePaint(hit, concrete);
  }
}

// The springboard's pedestal; its plank is drawn live, dipping with the beats.
void plungeBoardStand(vec3 o, vec3 w, inout DioramaHit hit) {
  const vec4 place = thingPlace(plungeBoard);
  const vec3 size = thingSizeOf(plungeBoard), c = place.xyz;
  if (place.w < 0.5) return;
  const float foot = -0.5 * max(size.z, 0.5);
  if (shapeBox(o, w, c + vec3(-0.32, 0.0, foot - 0.1), c + vec3(0.32, size.y - 0.04, foot + 0.5), hit)) shapePaint(hit, vec3(0.8, 0.78, 0.72));
  if (shapeBox(o, w, c + vec3(-0.06, 0.0, foot + 0.9), c + vec3(0.06, size.y - 0.1, foot + 1.0), hit)) shapePaint(hit, vec3(0.3));
}

// The changing cabins: a long white block of doors painted alternately blue and cream under a flat roof.
void plungeCabinRow(vec3 o, vec3 w, inout DioramaHit hit) {
  const vec4 place = thingPlace(plungeCabins);
  const vec3 size = thingSizeOf(plungeCabins), c = place.xyz;
  const vec3 halfSize = 0.5 * size;
  if (place.w < 0.5 || !shapeCrosses(o, w, c - vec3(halfSize.x + 0.4, 0.0, halfSize.z + 0.3),
                                     c + vec3(halfSize.x, size.y + 0.25, halfSize.z + 0.3), hit.t)) {
    return;
  }
  if (shapeBox(o, w, c + vec3(-halfSize.x, 0.0, -halfSize.z), c + vec3(halfSize.x, size.y, halfSize.z), hit)) {
    shapePaint(hit, vec3(0.86, 0.84, 0.8));
    const vec3 at = o + w * hit.t;
    const float along = fract((at.z - c.z + halfSize.z) / 1.0), door = step(0.12, along) * step(along, 0.88);
    const bool painted = hit.normal.x < -0.5 && door > 0.5 && at.y > 0.25 && at.y < size.y - 0.35;
    const float which = mod(floor((at.z - c.z + halfSize.z) / 1.0), 2.0);
    if (painted) hit.albedo = which > 0.5 ? vec3(0.16, 0.3, 0.56) : vec3(0.82, 0.72, 0.5);
  }
  if (shapeBox(o, w, c + vec3(-halfSize.x - 0.4, size.y, -halfSize.z - 0.3), c + vec3(halfSize.x, size.y + 0.2, halfSize.z + 0.3), hit)) shapePaint(hit, vec3(0.7, 0.68, 0.64));
}

// The far pavilion: a long low front with tall windows and a stepped tower at its middle.
void plungePavilion(vec3 o, vec3 w, inout DioramaHit hit) {
  if (!shapeCrosses(o, w, vec3(-12.0, 0.0, -16.0), vec3(12.0, 7.0, -12.9), hit.t)) return;
  const vec3 render = vec3(0.82, 0.78, 0.7);
  bool front = shapeBox(o, w, vec3(-12.0, 0.0, -16.0), vec3(12.0, 3.2, -13.0), hit);
  front = shapeBox(o, w, vec3(-1.8, 0.0, -16.0), vec3(1.8, 5.4, -12.9), hit) || front;
  front = shapeBox(o, w, vec3(-1.2, 5.4, -15.6), vec3(1.2, 6.6, -13.3), hit) || front;
  if (front) shapePaint(hit, render);
  if (shapeBox(o, w, vec3(-12.0, 3.2, -16.0), vec3(12.0, 3.4, -12.8), hit)) shapePaint(hit, vec3(0.6, 0.58, 0.54));
  if (front && hit.normal.z > 0.5) {
    const vec3 at = o + w * hit.t;
    const float bay = fract(at.x / 1.6), tall = abs(at.x) < 1.8 ? fract(at.x / 0.9) : bay;
    const bool window = abs(tall - 0.5) < 0.22 && at.y > 0.9 && at.y < (abs(at.x) < 1.8 ? 4.8 : 2.7);
    if (window) hit.albedo = vec3(0.04, 0.05, 0.07);
  }
}

// The bath's bounds: rendered walls along both sides of the deck and a rank of dark cypresses behind the
// pavilion, against the storm.
void plungeBounds(vec3 o, vec3 w, inout DioramaHit hit) {
  const vec3 render = vec3(0.76, 0.72, 0.64);
  if (shapeBox(o, w, vec3(-9.8, 0.0, -13.0), vec3(-9.4, 1.6, 8.0), hit)) shapePaint(hit, render);
  if (shapeBox(o, w, vec3(9.4, 0.0, -13.0), vec3(9.8, 1.6, 8.0), hit)) shapePaint(hit, render);
  if (!shapeCrosses(o, w, vec3(-22.0, 0.0, -21.0), vec3(22.0, 10.0, -17.0), hit.t)) return;
  for (int k = 0; k < 15; ++k) {
    const float x = -21.0 + 3.0 * float(k), tall = 6.0 + 3.0 * shapeNoise(vec3(float(k) * 3.7, 0.0, 0.0));
    if (shapeCone(o, w, vec3(x, 0.0, -19.0 + shapeNoise(vec3(float(k), 2.0, 0.0))), 1.1, tall, hit)) {
      shapePaint(hit, vec3(0.04, 0.08, 0.05) * (0.6 + 0.8 * shapeRipple((o + w * hit.t) * 3.0)));
    }
  }
}

// The deck chair and the furled shade beside it.
void plungeSeat(vec3 o, vec3 w, inout DioramaHit hit) {
  const vec4 chair = thingPlace(plungeChair);
  if (chair.w > 0.5 && shapeCrosses(o, w, chair.xyz - vec3(1.2, 0.0, 1.2), chair.xyz + vec3(1.2, 0.6, 1.2), hit.t)) {
    const vec3 lo = thingLocal(plungeChair, o), lw = thingLocalWay(plungeChair, w);
    DioramaHit mine = hit;
    if (shapeBox(lo, lw, vec3(-0.32, 0.25, -0.8), vec3(0.32, 0.32, 0.5), mine) ||
        shapeBox(lo, lw, vec3(-0.32, 0.3, 0.45), vec3(0.32, 0.85, 0.55), mine)) {
      shapePaint(mine, vec3(0.7, 0.22, 0.16));
      const vec3 at = lo + lw * mine.t;
      if (fract(at.x * 5.0) < 0.5) mine.albedo = vec3(0.85, 0.8, 0.7);
      hit = dioramaSurface(mine.t, thingWorldWay(plungeChair, mine.normal), mine.albedo);
    }
  }
  const vec4 shade = thingPlace(plungeShade);
  if (shade.w > 0.5) {
    const vec3 foot = vec3(shade.x, 0.0, shade.z);
    if (shapeCylinder(o, w, foot + vec3(0.0, 0.5 * shade.y + 0.2, 0.0), 1, 0.03, 0.5 * shade.y + 0.2, hit)) shapePaint(hit, vec3(0.5, 0.45, 0.38));
    if (shapeCylinder(o, w, foot + vec3(0.0, shade.y - 1.1, 0.0) + vec3(0.0, 0.5 * 1.2, 0.0), 1, 0.12, 0.5 * 1.2, hit)) shapePaint(hit, vec3(0.62, 0.2, 0.15));
  }
}

// The storm over the bath, seen straight from the eye: low clouds, faintly lit from within. Its lightning comes and
// goes with the music's plunges and is drawn live.
void plungeStormSky(vec3 w, inout DioramaHit hit) {
  if (hit.t < dioramaNoHit || w.y <= 0.0) return;
  const vec2 onClouds = w.xz / (w.y + 0.12);
  const float cloud = shapeRipple(vec3(onClouds * 1.6, 0.0)), billow = shapeNoise(vec3(onClouds * 5.0, 1.0));
  const vec3 sky = vec3(0.012, 0.016, 0.03) + vec3(0.08, 0.08, 0.12) * smoothstep(0.35, 0.8, cloud + 0.3 * billow) * 0.45;
  hit = DioramaHit(1e6, -w, vec3(0.0), 0.0, tracesFarLight() ? sky : vec3(0.0), 0.0);
}

DioramaHit paintingSceneTrace(vec3 origin, vec3 way, bool bulbs) {
  DioramaHit hit = dioramaMiss();
  plungeBasin(origin, way, hit);
  plungeDivingTower(origin, way, hit);
  plungeBoardStand(origin, way, hit);
  plungeCabinRow(origin, way, hit);
  plungeSeat(origin, way, hit);
  plungePavilion(origin, way, hit);
  plungeBounds(origin, way, hit);
  // Only the eye's own rays see the storm; light and shadow rays pass to the open sky.
  if (bulbs) plungeStormSky(way, hit);
  return hit;
}
