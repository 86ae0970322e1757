// The valley's land by rule, as the processor has it: walled meadows round seeded sites on a grid of 55-unit
// cells, the building and the lone tree a cell may hold, the road and its branch, and the ground's height with
// the roads cut level into it. The land-map bake draws from these, and the sheep the processor places stand in
// the meadows they find, so every constant and step here follows the processor's exactly.
#ifndef VALLEY_LAND_GLSL
#define VALLEY_LAND_GLSL

#include "lowbias32.glsl"

const float kValleyCell = 55.0;

uint valleyCellHash(int i, int j) { return (uint(i) * 0x8DA6B343u) ^ (uint(j) * 0xD8163841u); }

float valleyUnit(uint h, uint salt) {
  return unit24(h ^ salt);
}

vec2 valleySite(int i, int j) {
  const uint h = valleyCellHash(i, j);
  return (vec2(i, j) + 0.15 + 0.7 * vec2(valleyUnit(h, 0xCB1AB31Fu), valleyUnit(h, 0x9635663Eu))) * kValleyCell;
}

bool valleyPasture(ivec2 cell) { return valleyUnit(valleyCellHash(cell.x, cell.y), 0x7CC5E50Fu) < 0.7; }

// The meadow a point lies in and how far it is from that meadow's nearest wall, in the warped plane.
struct ValleyField {
  ivec2 cell;
  vec2 site;
  ivec2 next;  // the meadow across the nearest wall
  float wall;
};

ValleyField valleyFieldAt(vec2 p) {
  const vec2 w = vec2(p.x + 5.0 * sin(p.y / 47.0 + 1.3) + 2.5 * sin((p.x + p.y) / 23.0),
                      p.y + 5.0 * sin(p.x / 53.0 + 0.4) + 2.5 * sin((p.x - p.y) / 29.0));
  const ivec2 base = ivec2(floor(w / kValleyCell));
  ValleyField field;
  float nearest = 1e30;
  [[dont_unroll]] for (int j = base.y - 1; j <= base.y + 1; ++j) {
    [[dont_unroll]] for (int i = base.x - 1; i <= base.x + 1; ++i) {
      const vec2 site = valleySite(i, j);
      const vec2 d = site - w;
      const float d2 = d.x * d.x + d.y * d.y;
      if (d2 >= nearest) continue;
      nearest = d2;
      field.cell = ivec2(i, j);
      field.site = site;
    }
  }
  field.next = field.cell;
  field.wall = 1e9;
  [[dont_unroll]] for (int j = base.y - 1; j <= base.y + 1; ++j) {
    [[dont_unroll]] for (int i = base.x - 1; i <= base.x + 1; ++i) {
      if (ivec2(i, j) == field.cell) continue;
      const vec2 site = valleySite(i, j);
      const vec2 d = site - field.site;
      const vec2 m = (site + field.site) * 0.5 - w;
      const float border = (d.x * m.x + d.y * m.y) / max(0.001, sqrt(d.x * d.x + d.y * d.y));
      if (border >= field.wall) continue;
      field.wall = border;
      field.next = ivec2(i, j);
    }
  }
  return field;
}

float valleySiteGap(ivec2 cell) {
  const vec2 site = valleySite(cell.x, cell.y);
  float nearest = 1e9;
  [[dont_unroll]] for (int k = 0; k < 9; ++k) {
    if (k == 4) continue;
    const vec2 d = valleySite(cell.x + k % 3 - 1, cell.y + k / 3 - 1) - site;
    nearest = min(nearest, d.x * d.x + d.y * d.y);
  }
  return sqrt(nearest);
}

// A cell's building: kind 0 none, 1 small, 2 large, 3 plain small.
struct ValleyBuilding {
  int kind;
  vec2 site;
  float yaw, along, width, wallHeight, ridgeHeight;
  bool annex, wing;
  float wingReach, wingWidth;
};

float valleyFootprint(ValleyBuilding b) {
  const float along = b.along * 0.5 + (b.annex ? 5.0 : 0.0);
  const float across = b.wing ? b.wingReach : b.width * 0.5;
  return sqrt(along * along + across * across) + 1.5;
}

ValleyBuilding valleyBuildingIn(ivec2 cell) {
  const uint h = valleyCellHash(cell.x, cell.y);
  ValleyBuilding b;
  b.kind = 0;
  b.site = valleySite(cell.x, cell.y);
  b.yaw = 3.14159265 * valleyUnit(h, 0x655CAE63u);
  b.along = 0.0, b.width = 0.0, b.wallHeight = 0.0, b.ridgeHeight = 0.0;
  b.annex = false, b.wing = false;
  b.wingReach = 0.0, b.wingWidth = 0.0;
  const float m = valleyUnit(h, 0x9A41FB44u);
  if (m >= 0.0453703701 || valleySiteGap(cell) < 34.0) return b;
  const float u = valleyUnit(h, 0x30776182u);
  if (m < 0.00833333377) {
    b.kind = 2;
    b.along = 7.0 + 1.5 * u, b.width = 4.6 + 0.4 * u, b.wallHeight = 4.0, b.ridgeHeight = 6.2;
  } else {
    b.along = 5.0 + 2.0 * u, b.width = 3.6 + 0.5 * u, b.wallHeight = 2.6 + 0.4 * u;
    b.ridgeHeight = b.wallHeight + 1.9;
    b.kind = valleyUnit(h, 0xFB9214A1u) < 0.2 ? 3 : 1;
    b.annex = b.kind == 1 && valleyUnit(h, 0x91C77ADFu) < 0.6;
  }
  if (b.kind != 3 && valleyUnit(h, 0xC6ACC7C0u) < 0.5) {
    b.wing = true;
    b.wingReach = 1.4 * b.width, b.wingWidth = 0.8 * b.width;
  }
  const vec2 low = vec2(cell) * kValleyCell;
  const vec2 room = min(b.site - low, low + kValleyCell - b.site);
  if (min(room.x, room.y) < valleyFootprint(b)) b.kind = 0;
  return b;
}

// A cell's lone tree: centre (x, z), radius and height; radius 0 when the cell has none.
vec4 valleyTreeIn(ivec2 cell) {
  const uint h = valleyCellHash(cell.x, cell.y);
  const float radius = 2.6 + 1.6 * valleyUnit(h, 0x4372ACCFu);
  const float height = radius + 2.4 + 1.2 * valleyUnit(h, 0x0E8D5FEEu);
  const vec2 low = vec2(cell) * kValleyCell;
  const float margin = radius + 1.0;
  const vec2 at = clamp((vec2(cell) + vec2(valleyUnit(h, 0xD9A8130Du), valleyUnit(h, 0xA4C2C62Cu))) * kValleyCell,
                        low + margin, low + kValleyCell - margin);
  if (valleyUnit(h, 0x7857F9B0u) >= 0.125) return vec4(0.0);
  const ValleyBuilding b = valleyBuildingIn(cell);
  if (b.kind != 0 && distance(at, b.site) < radius + valleyFootprint(b) + 1.0) return vec4(0.0);
  return vec4(at, radius, height);
}

float valleyRoadX(float z) { return 70.0 + 45.0 * sin(z / 900.0 + 0.6) + 30.0 * sin(z / 240.0); }
float valleyRoadSlope(float z) { return 0.05 * cos(z / 900.0 + 0.6) + 0.125 * cos(z / 240.0); }
float valleyBranchX(float z) {
  const float s = z - 500.0;
  return 137.32097 - 437.32098 * (1.0 - exp(-s / 250.0)) - 0.05 * s + 30.0 * sin(s / 400.0);
}
float valleyBranchSlope(float z) {
  const float s = z - 500.0;
  return -1.7492839 * exp(-s / 250.0) - 0.05 + 0.075 * cos(s / 400.0);
}
float valleyAcross(float x, float along, float slope) { return abs(x - along) / sqrt(1.0 + slope * slope); }
float valleyRoadDistance(vec2 p) { return valleyAcross(p.x, valleyRoadX(p.y), valleyRoadSlope(p.y)); }
// The branch counts only once it has faded in past its halfway mark.
float valleyBranchDistance(vec2 p) {
  if (smoothstep(0.0, 1.0, (p.y - 500.0) / 2.0) <= 0.5) return 1e9;
  return valleyAcross(p.x, valleyBranchX(p.y), valleyBranchSlope(p.y));
}

float valleyCorner(vec2 c) {
  const float u = fract(123.34 * c.x), v = fract(456.21 * c.y);
  const float s = u * (u + 45.32) + v * (v + 45.32);
  return fract((u + s) * (v + s));
}

float valleyNoise(vec2 p) {
  const vec2 i = floor(p), f = p - i;
  const vec2 s = f * f * (3.0 - 2.0 * f);
  return mix(mix(valleyCorner(i), valleyCorner(i + vec2(1, 0)), s.x),
             mix(valleyCorner(i + vec2(0, 1)), valleyCorner(i + vec2(1, 1)), s.x), s.y);
}

float valleyHills(vec2 p) {
  float sum = 0.0, weight = 0.5;
  [[dont_unroll]] for (int octave = 0; octave < 4; ++octave, weight *= 0.5) {
    sum += weight * valleyNoise(p);
    p = vec2(1.6 * p.x - 1.2 * p.y, 1.2 * p.x + 1.6 * p.y);
  }
  return sum / 0.9375;
}

float valleyRidges(vec2 p) {
  float sum = 0.0, weight = 0.5;
  [[dont_unroll]] for (int octave = 0; octave < 3; ++octave, weight *= 0.5) {
    const float ridge = 1.0 - abs(2.0 * valleyNoise(p) - 1.0);
    sum += weight * ridge * ridge;
    p = vec2(1.7 * p.x - 1.1 * p.y, 1.1 * p.x + 1.7 * p.y);
  }
  return sum / 0.875;
}

// terrain: how far the sides rise, how far the far end rises, the rolling cover and the ridges' cover.
float valleyLandHeight(vec2 p, vec4 terrain) {
  const float k = pow(max(abs(p.x) - 120.0, 0.0) / 420.0, 1.6);
  const float base = terrain.x * (1.0 - exp(-k)) + terrain.y * smoothstep(0.0, 1.0, (p.y - 1400.0) / 2800.0);
  const float mean = (terrain.x + terrain.y) * 0.5;
  const float high = smoothstep(0.0, 1.0, (base - 0.13 * mean) / (0.74 * mean - 0.13 * mean));
  return base + terrain.z * (valleyHills(p / 260.0 + vec2(3.1, 7.7)) - 0.5) +
         terrain.w * valleyRidges(p / 110.0) * high;
}

float valleyCutRoad(float height, vec2 p, float centre, float slope, float halfWidth, float fade, vec4 terrain) {
  const float across = abs(p.x - centre) / sqrt(slope * slope + 1.0);
  const float a = fade * (1.0 - smoothstep(0.0, 1.0, clamp((across - halfWidth) / 5.0, 0.0, 1.0)));
  if (!(a > 0.0)) return height;
  return height + a * (valleyLandHeight(vec2(centre, p.y), terrain) - 0.25 - height);
}

float valleyGroundHeight(vec2 p, vec4 terrain) {
  float height = valleyLandHeight(p, terrain);
  height = valleyCutRoad(height, p, valleyRoadX(p.y), valleyRoadSlope(p.y), 2.4, 1.0, terrain);
  const float branchFade = smoothstep(0.0, 1.0, (p.y - 500.0) / 2.0);
  if (branchFade > 0.0) {
    height = valleyCutRoad(height, p, valleyBranchX(p.y), valleyBranchSlope(p.y), 1.6, branchFade, terrain);
  }
  return height;
}

#endif
