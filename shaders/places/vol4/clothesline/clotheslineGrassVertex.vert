#version 460
// One blade of the meadow's grass a draw instance: segments of two triangles, tapering to a tip and bowed by the
// wind (row 51) with a sway of its own (row 70). The blades are strewn over the ground the camera sees, thicker
// near the eye, further with each instance, and kept off the house, the porch, the path and the pump's
// platform. Far blades are a few pixels tall, so they are drawn with fewer segments: the near third with four
// (24 vertices), the middle third with two (12), the rest with one (6), in three draws of those sizes; the
// pipeline's constants say how many blades and segments each draw has where the processor draws fewer. Where the
// processor draws, all the blades are one indexed list of triangles, each row of a blade two vertices shared by the
// segments on either side, the blade and its corner found from the vertex's index: the processor shades every
// vertex of a draw itself, and the shared rows are fewer to shade.
#extension GL_GOOGLE_include_directive : require
#define CLOTHESLINE_BLOCK_BINDING 0
#include "clotheslineScene.glsl"

layout(location = 0) out vec3 worldPoint;
layout(location = 1) out vec3 bladeNormal;
layout(location = 2) out float along;
layout(location = 3) flat out float tint;

uint mixed(uint v) {
  v ^= v >> 16;
  v *= 0x7feb352du;
  v ^= v >> 15;
  v *= 0x846ca68bu;
  return v ^ (v >> 16);
}

float unitOf(uint v) { return float(mixed(v) >> 8) / 16777216.0; }

// The blades of each draw, as the place draws them (ClotheslineEffect.cpp).
layout(constant_id = 0) const uint kBlades = 180000u;
layout(constant_id = 1) const uint kNearBlades = 54000u;
layout(constant_id = 2) const uint kMiddleBlades = 54000u;
// The segments of a near and of a middle blade (far blades have one).
layout(constant_id = 3) const uint kNearSegments = 4u;
layout(constant_id = 4) const uint kMiddleSegments = 2u;
// The blades drawn as one indexed list of triangles rather than as instances.
layout(constant_id = 5) const bool kListed = false;

// How far inside a ground mark of row `r` (world x, z and half-sizes along the homestead axes) a point lies.
bool insideMark(vec2 p, int r, float margin) {
  const vec4 mark = scene.rows[r];
  const vec4 turn = scene.rows[57];
  const vec2 d = p - mark.xy;
  const vec2 local = vec2(d.x * turn.x + d.y * turn.y, d.x * turn.z + d.y * turn.w);
  return all(lessThan(abs(local), mark.zw + margin));
}

// The blade and its corner (across, up in segments) of a vertex of the one list, whose blades are two vertices a
// row, shared by the segments above and below: the near blades' vertices first, then the middle ones', then the
// far ones'.
uvec3 listedBlade(uint index) {
  const uint nearVertices = kNearBlades * (kNearSegments + 1u) * 2u;
  const uint middleVertices = kMiddleBlades * (kMiddleSegments + 1u) * 2u;
  uint first = 0u, each = 4u;
  if (index < nearVertices) {
    each = (kNearSegments + 1u) * 2u;
  } else if (index < nearVertices + middleVertices) {
    index -= nearVertices;
    first = kNearBlades;
    each = (kMiddleSegments + 1u) * 2u;
  } else {
    index -= nearVertices + middleVertices;
    first = kNearBlades + kMiddleBlades;
  }
  const uint corner = index % each;
  return uvec3(first + index / each, corner % 2u, corner / 2u);
}

// An instance's blade and the corner of its vertex: six a segment, two triangles.
uvec3 instancedBlade() {
  const ivec2 square[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1), ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));
  const ivec2 corner = square[gl_VertexIndex % 6];
  return uvec3(gl_InstanceIndex, corner.x, gl_VertexIndex / 6 + corner.y);
}

void main() {
  const uvec3 drawn = kListed ? listedBlade(uint(gl_VertexIndex)) : instancedBlade();
  const uint blade = drawn.x;
  const float spread = unitOf(blade * 3u + 1u);
  const float reach = (float(blade) + unitOf(blade * 3u + 2u)) / float(kBlades);
  const float kind = unitOf(blade * 3u + 3u);
  // A sector of the ground before the eye, a little wider than the view.
  const vec3 forward = normalize(vec3(cameraForward().x, 0.0, cameraForward().z));
  const vec3 right = normalize(vec3(cameraRight().x, 0.0, cameraRight().z));
  const float distance = 1.5 + 38.0 * reach * reach;
  const float across = (spread * 2.0 - 1.0) * (tanHalfView() * aspectRatio() * 1.15 * distance + 0.6);
  const vec2 root = eyePoint().xz + forward.xz * distance + right.xz * across;
  bool bare = insideMark(root, 58, 0.1) || insideMark(root, 59, 0.1) || insideMark(root, 62, 0.15) ||
              insideMark(root, 61, 0.1) || insideMark(root, 60, 0.3);
  const vec4 path = scene.rows[64];
  const vec2 ab = path.zw - path.xy;
  const float t = clamp(dot(root - path.xy, ab) / dot(ab, ab), 0.0, 1.0);
  bare = bare || (length(root - path.xy - ab * t) < 0.45 && kind < 0.8) || (insideMark(root, 63, 0.0) && kind < 0.8);
  const float height = bare ? 0.0 : mix(0.07, 0.3, kind * kind) * (0.8 + 0.4 * unitOf(blade * 7u + 5u));
  const float width = max(0.006, 0.6 * scene.rows[53].w * distance);
  const float facing = unitOf(blade * 5u + 9u) * 6.2831853;
  const vec3 side = vec3(cos(facing), 0.0, sin(facing));
  // The wind bows the blade along its way, the sway flutters it.
  const vec3 wind = scene.rows[51].xyz;
  const float sway = sin(scene.rows[70].x + dot(root, vec2(0.78, 0.62)) * 1.7 + facing) * 0.35;
  const vec2 bow = wind.xz * 0.05 + vec2(wind.z, -wind.x) * 0.04 * sway + side.xz * 0.08 * (kind - 0.5);
  const float segments =
      float(blade < kNearBlades ? kNearSegments : (blade < kNearBlades + kMiddleBlades ? kMiddleSegments : 1u));
  const float h = float(drawn.z) / segments;
  const float u = float(drawn.y) * 2.0 - 1.0;
  const vec2 bent = bow * h * h * height * 3.0;
  const vec3 point = vec3(root.x + bent.x, height * h * (1.0 - 0.25 * dot(bow, bow)), root.y + bent.y);
  worldPoint = point + side * u * width * (1.0 - h * 0.85);
  bladeNormal = normalize(cross(side, vec3(bent.x, height, bent.y) + vec3(0.0, 0.01, 0.0)));
  along = h;
  tint = kind;
  gl_Position = clipOf(worldPoint);
}
