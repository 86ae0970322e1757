// One corner of one ribbon segment of a head's hair (needs hairShared.glsl). The index list gives each segment
// four vertices; a hair is 12 segments (or as many as the block says) along one of the head's 1,440 guide strands
// (25 points each), and the hairs beyond the first of each guide are spread around it in a loose clump that widens
// towards the tip.
#include "lowbias32.glsl"
layout(std430, set = 0, binding = 1) readonly buffer HairGuides { vec4 points[]; } guides;

const uint kHairGuides = 1440u;

struct HairCorner {
  vec3 point;    // in the head's seat frame
  vec3 along;    // the strand's direction there
  float t;       // 0 at the root, 1 at the tip
  float side;    // -1 or 1 across the ribbon
  uint strand;   // which hair, for its own tint
};

vec3 hairGuidePoint(uint guide, int k) {
  return guides.points[hairFirstPoint() + guide * 25u + uint(clamp(k, 0, 24))].xyz;
}

// The guide's smooth curve at u (0 to 24 points along it), and its direction there.
void hairGuideAt(uint guide, float u, out vec3 point, out vec3 along) {
  const int k = int(min(floor(u), 23.0));
  const float f = u - float(k);
  const vec3 p0 = hairGuidePoint(guide, k - 1), p1 = hairGuidePoint(guide, k);
  const vec3 p2 = hairGuidePoint(guide, k + 1), p3 = hairGuidePoint(guide, k + 2);
  const vec3 a = 2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3;
  const vec3 b = 3.0 * p1 - p0 - 3.0 * p2 + p3;
  point = 0.5 * (2.0 * p1 + (p2 - p0) * f + a * f * f + b * f * f * f);
  const vec3 slope = 0.5 * ((p2 - p0) + 2.0 * a * f + 3.0 * b * f * f);
  along = dot(slope, slope) > 1e-12 ? normalize(slope) : vec3(0.0, -1.0, 0.0);
}

HairCorner hairCorner(uint vertex) {
  const uint segment = vertex >> 2u;
  const uint corner = vertex & 3u;
  const uint pieces = hairPiecesAHair();
  const uint strand = segment / pieces;
  const uint step = segment % pieces + (corner >> 1u);
  // A draw takes every stride-th guide (the first room draw, a thicker body under the hair, every other one), so
  // the hairs of one copy run over the guides it takes before the next copy starts.
  const uint stride = hairGuideStride();
  const uint taken = kHairGuides / stride;
  const uint guide = (strand % taken) * stride;
  const uint copy = strand / taken;
  HairCorner c;
  c.t = float(step) / float(pieces);
  c.side = (corner & 1u) == 0u ? -1.0 : 1.0;
  c.strand = strand;
  const float u = 24.0 * c.t;
  hairGuideAt(guide, u, c.point, c.along);
  if (copy > 0u) {
    const uint key = guide * 131u + copy * 7919u;
    const float angle = 6.2831853 * unit24(key);
    const float reach = (0.05 + 0.22 * c.t * c.t) * sqrt(unit24(key ^ 0x9E3779B9u));
    const vec3 across = normalize(cross(c.along, vec3(0.31, 0.0, 0.95)) + 1e-6);
    const vec3 other = cross(c.along, across);
    c.point += reach * (cos(angle) * across + sin(angle) * other);
  }
  return c;
}

// The corner, at `here` on the clip, moved sideways on the picture by half the ribbon's width in pixels.
vec4 hairRibbon(mat4 clip, vec4 here, HairCorner c, float widthPixels, vec2 size) {
  const vec4 ahead = here + clip * vec4(0.05 * c.along, 0.0);
  const vec2 a = here.xy / max(here.w, 1e-4);
  const vec2 b = ahead.xy / max(ahead.w, 1e-4);
  vec2 direction = (b - a) * size;
  direction = length(direction) > 1e-5 ? normalize(direction) : vec2(1.0, 0.0);
  const vec2 normal = vec2(-direction.y, direction.x);
  return here + vec4(normal * c.side * widthPixels / size * here.w, 0.0, 0.0);
}
