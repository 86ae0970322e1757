#version 460
#extension GL_GOOGLE_include_directive : require
// One vertex of a working figure: the shared body carried by the weighted sum of the figure's four posed bones,
// or a tool's piece carried by its frame, then seen from the shown eye.
#include "departureFigureView.glsl"
layout(std430, set = 0, binding = 0) readonly buffer Block { FigureBlock figure; } block;
layout(std430, set = 0, binding = 1) readonly buffer Mesh { float values[]; } mesh;
layout(std430, set = 0, binding = 4) readonly buffer Skin { uint words[]; } skin;

layout(location = 0) out vec3 hallPoint;
layout(location = 1) out vec3 hallNormal;

vec3 boneCarried(int bone, vec4 point) {
  const int first = (block.figure.part.z * 16 + bone) * 3;
  return carried(block.figure.bones[first], block.figure.bones[first + 1], block.figure.bones[first + 2], point);
}

void main() {
  const int base = gl_VertexIndex * 8;
  const vec4 point = vec4(mesh.values[base], mesh.values[base + 1], mesh.values[base + 2], 1.0);
  const vec4 normal = vec4(mesh.values[base + 3], mesh.values[base + 4], mesh.values[base + 5], 0.0);
  const int set = block.figure.part.x;
  if (set < 0) {
    const int record = gl_VertexIndex * 5;
    const uint bones = skin.words[record + 4];
    hallPoint = vec3(0.0);
    hallNormal = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
      const float weight = uintBitsToFloat(skin.words[record + i]);
      const int bone = min(int((bones >> uint(8 * i)) & 255u), 15);
      hallPoint += weight * boneCarried(bone, point);
      hallNormal += weight * boneCarried(bone, normal);
    }
  } else {
    const int first = set * 3;
    hallPoint = carried(block.figure.tools[first], block.figure.tools[first + 1], block.figure.tools[first + 2], point);
    hallNormal = carried(block.figure.tools[first], block.figure.tools[first + 1], block.figure.tools[first + 2], normal);
  }
  const vec3 eye = block.figure.eye.xyz;
  const vec3 forward = normalize(block.figure.lookAt.xyz - eye);
  const vec3 right = normalize(cross(forward, vec3(0.0, 1.0, 0.0)));
  const vec3 up = cross(right, forward);
  const vec3 away = hallPoint - eye;
  const float depth = dot(away, forward);
  const float tangent = block.figure.eye.w;
  const float kNear = 0.05, kFar = 200.0;
  // The screen's clip space has y upward, like the pictures' coordinates turned the right way up.
  gl_Position = vec4(dot(away, right) / (tangent * block.figure.lookAt.w), dot(away, up) / tangent,
                     (depth - kNear) * kFar / (kFar - kNear), depth);
}
