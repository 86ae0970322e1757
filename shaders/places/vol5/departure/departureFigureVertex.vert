#version 460
#extension GL_GOOGLE_include_directive : require
// One vertex of what moves in the hall: the body both figures share, carried by the weighted sum of the drawn
// figure's four posed bones; a tool's handle or foot carried by its frame; or a piece of the pigeon carried by its
// body or wing frame. Mirrored across the draw's plane when it has one, then seen from the shown eye.
#include "departureFigureRecords.glsl"
#include "departureFigureSpace.glsl"
layout(std430, set = 0, binding = 0) readonly buffer Frame { DepartureFrameEye shown; } frame;
layout(std430, set = 0, binding = 1) readonly buffer Mesh { float values[]; } mesh;
layout(std430, set = 0, binding = 2) readonly buffer Draw { DepartureFigureDraw part; } draw;
layout(std430, set = 0, binding = 3) readonly buffer Live { DepartureLive moving; } live;
layout(std430, set = 0, binding = 4) readonly buffer Skin { uint words[]; } skin;

layout(location = 0) out vec3 hallPoint;
layout(location = 1) out vec3 hallNormal;

vec3 bodyCarried(int bone, vec4 point) {
  const int first = (int(draw.part.set) * 16 + bone) * 3;
  return carried(live.moving.bodies[first], live.moving.bodies[first + 1], live.moving.bodies[first + 2], point);
}

// Sets 0 to 3 are the tools' frames, 4 and above the pigeon's.
vec3 ownCarried(vec4 point) {
  const int set = int(draw.part.set);
  if (set < 4) {
    return carried(live.moving.tools[set * 3], live.moving.tools[set * 3 + 1], live.moving.tools[set * 3 + 2], point);
  }
  const int first = (set - 4) * 3;
  return carried(live.moving.bird[first], live.moving.bird[first + 1], live.moving.bird[first + 2], point);
}

void main() {
  const int base = gl_VertexIndex * 8;
  const vec4 point = vec4(mesh.values[base], mesh.values[base + 1], mesh.values[base + 2], 1.0);
  const vec4 normal = vec4(mesh.values[base + 3], mesh.values[base + 4], mesh.values[base + 5], 0.0);
  vec3 placed = vec3(0.0), turned = vec3(0.0);
  if (draw.part.own == 0u) {
    const int record = gl_VertexIndex * 5;
    const uint bones = skin.words[record + 4];
    for (int i = 0; i < 4; ++i) {
      const float weight = uintBitsToFloat(skin.words[record + i]);
      const int bone = min(int((bones >> uint(8 * i)) & 255u), 15);
      placed += weight * bodyCarried(bone, point);
      turned += weight * bodyCarried(bone, normal);
    }
  } else {
    placed = ownCarried(point);
    turned = ownCarried(normal);
  }
  hallPoint = departureMirrored(placed, draw.part.axis, draw.part.offset);
  hallNormal = departureMirrored(turned, draw.part.axis, 0.0);
  gl_Position = departureFigureClip(hallPoint, frame.shown.eye.xyz, frame.shown.lookAt.xyz, frame.shown.lookAt.w,
                                    frame.shown.aspect);
}
