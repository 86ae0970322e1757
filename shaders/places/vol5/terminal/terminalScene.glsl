// Terminal B's still scene: a long airport concourse at the blue hour, seen upside down. Everything is in metres
// in the hall's own frame: x along the hall (the eye looks toward -x), y up, z across. The hall stands askew to
// the concourse's floor plan: a hall point (x, z) lies at x * kAlong + z * kAcross on the plan, where the
// suitcases' placements live. A glass wall on one side looks out on the apron's dusk, shops glow warm on the
// other, skylights run the length of the ceiling, and round pillars carry it. The fountain's basin stands in
// the middle of the floor; its water and everything that moves are drawn over the baked picture.

const float PI = 3.14159265;
const float kNoHit = 1e9;
const vec2 kAlong = vec2(1.0, 0.4) / 1.0770330;
const vec2 kAcross = vec2(-0.4, 1.0) / 1.0770330;
const vec3 kEye = vec3(5.0, 3.2, -0.4);
const vec3 kPool = vec3(-6.0, 0.0, -0.4);
const float kPoolOuter = 4.3, kPoolInner = 3.9, kRimTop = 0.5, kWaterLevel = 0.38;
const float kCeiling = 11.0, kGlassWall = -12.5, kShopWall = 17.5;

// What a line meets. kind: 0 nothing, 1 floor, 2 ceiling, 3 the glass wall and its frames, 4 a pillar, 5 the
// basin's stone, 6 the pool's water, 7 a skylight, 8 the shops, 9 the far wall.
struct Hit {
  float t;
  vec3 normal;
  vec3 albedo;
  vec3 light;
  float kind;
};

// Plan coordinates of a hall point and back: the live passes meet the suitcases on the plan.
vec3 terminalToPlan(vec3 h) { return vec3(h.x * kAlong.x + h.z * kAcross.x, h.y, h.x * kAlong.y + h.z * kAcross.y); }
vec3 terminalToHall(vec3 p) { return vec3(dot(p.xz, kAlong), p.y, dot(p.xz, kAcross)).xyz; }

// The far end stands askew: x = 0.4 z - 48.4, where the lanes end.
float terminalFarEnd(float z) { return 0.4 * z - 48.4; }

// The apron's dusk through the glass: deep blue overhead, a last orange band low down, runway lights.
vec3 terminalDusk(vec3 way) {
  const float up = way.y;
  vec3 sky = mix(vec3(0.55, 0.32, 0.22), vec3(0.07, 0.12, 0.32), smoothstep(-0.02, 0.35, up));
  sky += vec3(0.9, 0.45, 0.18) * exp(-abs(up - 0.02) * 40.0) * 0.8;
  if (up < 0.0) {
    const float along = atan(way.x, -way.z) * 40.0;
    const float lamp = step(0.8, fract(along)) * exp(-abs(up + 0.025) * 400.0);
    sky = vec3(0.03, 0.035, 0.05) + vec3(1.6, 1.1, 0.5) * lamp;
  }
  return sky * 1.6;
}

void terminalPlane(float t, vec3 normal, vec3 albedo, float kind, inout Hit hit) {
  if (t > 1e-4 && t < hit.t) {
    hit.t = t;
    hit.normal = normal;
    hit.albedo = albedo;
    hit.light = vec3(0.0);
    hit.kind = kind;
  }
}

// An upright cylinder's side about `centre` (x, z) from y0 to y1; outside facing.
void terminalCylinder(vec3 o, vec3 w, vec2 centre, float radius, float y0, float y1, bool inside, vec3 albedo,
                      float kind, inout Hit hit) {
  const vec2 d = o.xz - centre;
  const float a = dot(w.xz, w.xz), b = dot(d, w.xz), c = dot(d, d) - radius * radius;
  const float disc = b * b - a * c;
  if (disc < 0.0 || a < 1e-8) return;
  const float t = (-b + (inside ? sqrt(disc) : -sqrt(disc))) / a;
  const float y = o.y + w.y * t;
  if (t > 1e-4 && t < hit.t && y > y0 && y < y1) {
    hit.t = t;
    const vec2 n = (d + w.xz * t) / radius * (inside ? -1.0 : 1.0);
    hit.normal = vec3(n.x, 0.0, n.y);
    hit.albedo = albedo;
    hit.light = vec3(0.0);
    hit.kind = kind;
  }
}

void terminalBasin(vec3 o, vec3 w, inout Hit hit) {
  const vec3 stone = vec3(0.62, 0.6, 0.56);
  terminalCylinder(o, w, kPool.xz, kPoolOuter, 0.0, kRimTop, false, stone, 5.0, hit);
  terminalCylinder(o, w, kPool.xz, kPoolInner, kWaterLevel, kRimTop, true, stone, 5.0, hit);
  if (abs(w.y) > 1e-6) {
    const float top = (kRimTop - o.y) / w.y;
    const float r = length(o.xz + w.xz * top - kPool.xz);
    if (r > kPoolInner && r < kPoolOuter) terminalPlane(top, vec3(0, -sign(w.y), 0), stone * 1.1, 5.0, hit);
    const float water = (kWaterLevel - o.y) / w.y;
    if (length(o.xz + w.xz * water - kPool.xz) < kPoolInner) {
      terminalPlane(water, vec3(0, 1, 0), vec3(0.02, 0.06, 0.07), 6.0, hit);
    }
  }
}

void terminalPillars(vec3 o, vec3 w, inout Hit hit) {
  for (int k = 0; k < 8; ++k) {
    const float x = 10.0 - 8.0 * float(k);
    terminalCylinder(o, w, vec2(x, kGlassWall + 2.2), 0.42, 0.0, kCeiling, false, vec3(0.78, 0.78, 0.8), 4.0, hit);
    terminalCylinder(o, w, vec2(x, kShopWall - 2.0), 0.42, 0.0, kCeiling, false, vec3(0.78, 0.78, 0.8), 4.0, hit);
  }
}

// The surfaces the walls, floor and ceiling show where a line met them.
void terminalDress(vec3 at, vec3 way, inout Hit hit) {
  if (hit.kind == 1.0) {
    const vec2 tile = abs(fract(at.xz / 1.5) - 0.5);
    const float grout = step(0.48, max(tile.x, tile.y));
    const float fleck = fract(sin(dot(floor(at.xz * 9.0), vec2(12.9898, 78.233))) * 43758.5453);
    hit.albedo = mix(vec3(0.40, 0.38, 0.35) * (0.9 + 0.15 * fleck), vec3(0.18, 0.18, 0.18), grout);
  } else if (hit.kind == 2.0) {
    const float across = at.z;
    const float strip = min(min(abs(across + 6.5), abs(across - 2.0)), abs(across - 10.5));
    if (strip < 1.3) {
      hit.kind = 7.0;
      hit.albedo = vec3(0.0);
      const float rib = step(0.12, abs(fract(at.x / 2.0) - 0.5));
      hit.light = vec3(1.0, 1.08, 1.25) * (0.55 + 0.45 * rib);
    } else {
      const float coffer = step(0.46, abs(fract(at.x / 4.0) - 0.5)) + step(0.47, abs(fract(at.z / 4.0) - 0.5));
      hit.albedo = vec3(0.55, 0.55, 0.56) * (1.0 - 0.3 * min(coffer, 1.0));
    }
  } else if (hit.kind == 3.0) {
    const float mullion = step(0.45, abs(fract(at.x / 3.0) - 0.5)) + step(0.47, abs(fract(at.y / 3.7) - 0.5));
    if (mullion > 0.5) {
      hit.albedo = vec3(0.1, 0.11, 0.12);
    } else {
      hit.albedo = vec3(0.0);
      hit.light = terminalDusk(way);
    }
  } else if (hit.kind == 8.0) {
    const float bay = fract(at.x / 8.0);
    const bool window = bay > 0.1 && bay < 0.9 && at.y > 0.35 && at.y < 3.4;
    const float shop = floor(at.x / 8.0);
    const vec3 warm = mix(vec3(1.6, 1.1, 0.6), vec3(1.2, 1.3, 1.25), fract(shop * 0.37));
    hit.albedo = window ? vec3(0.0) : (at.y < 4.2 && at.y > 3.5 ? vec3(0.08, 0.09, 0.12) : vec3(0.64, 0.6, 0.54));
    hit.light = window ? warm * (0.7 + 0.3 * step(0.5, fract(at.y * 1.5 + shop))) : vec3(0.0);
    if (at.y < 4.1 && at.y > 3.6 && abs(bay - 0.5) < 0.3) hit.light = vec3(2.2, 1.5, 0.5);  // the shops' names
  } else if (hit.kind == 9.0) {
    const bool band = at.y > 2.0 && at.y < 8.5 && step(0.44, abs(fract(at.z / 2.5) - 0.5)) < 0.5;
    hit.albedo = band ? vec3(0.0) : vec3(0.2, 0.24, 0.32);
    hit.light = band ? terminalDusk(normalize(vec3(-1.0, way.y, way.z))) * 0.9 : vec3(0.0);
  }
}

Hit terminalTrace(vec3 o, vec3 w) {
  Hit hit;
  hit.t = kNoHit;
  hit.normal = vec3(0.0, 1.0, 0.0);
  hit.albedo = vec3(0.0);
  hit.light = vec3(0.0);
  hit.kind = 0.0;
  if (abs(w.y) > 1e-6) {
    terminalPlane(-o.y / w.y, vec3(0, 1, 0), vec3(0.5), 1.0, hit);
    terminalPlane((kCeiling - o.y) / w.y, vec3(0, -1, 0), vec3(0.7), 2.0, hit);
  }
  if (abs(w.z) > 1e-6) {
    terminalPlane((kGlassWall - o.z) / w.z, vec3(0, 0, 1), vec3(0.1), 3.0, hit);
    terminalPlane((kShopWall - o.z) / w.z, vec3(0, 0, -1), vec3(0.6), 8.0, hit);
  }
  // The far end, x - 0.4 z = -48.4, and the near end behind the eye.
  const vec3 farNormal = vec3(1.0, 0.0, -0.4) / 1.0770330;
  const float farAlong = dot(w, farNormal);
  if (farAlong < -1e-6) terminalPlane((-48.4 / 1.0770330 - dot(o, farNormal)) / farAlong, farNormal, vec3(0.2), 9.0, hit);
  if (farAlong > 1e-6) terminalPlane((21.0 / 1.0770330 - dot(o, farNormal)) / farAlong, -farNormal, vec3(0.6), 8.0, hit);
  terminalPillars(o, w, hit);
  terminalBasin(o, w, hit);
  if (hit.t < kNoHit) terminalDress(o + w * hit.t, w, hit);
  return hit;
}

// The eye's line through a point of the picture: the hall turned upside down, the floor above, the ceiling
// below. Narrow screens see more height rather than less.
vec3 terminalEyeWay(vec2 picture, float aspect) {
  const vec2 centred = vec2(picture.x * 2.0 - 1.0, 1.0 - picture.y * 2.0);
  const float lens = 0.7 * max(1.0, 1.5 / max(aspect, 0.2));
  const vec3 forward = normalize(vec3(-1.0, 0.05, 0.0));
  const vec3 right = normalize(cross(forward, vec3(0.0, 1.0, 0.0)));
  const vec3 up = cross(right, forward);
  return normalize(forward - right * centred.x * aspect * lens - up * centred.y * lens);
}
