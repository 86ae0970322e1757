#version 460
#extension GL_GOOGLE_include_directive : require
// One vertex of a working figure as the screen pass draws it over the shown picture: the shared body carried by
// the weighted sum of the figure's four posed bones, or a tool's piece carried by its frame, seen from the eye.
#include "departureFigureSpace.glsl"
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
  gl_Position = departureFigureClip(hallPoint, block.figure.eye.xyz, block.figure.lookAt.xyz, block.figure.eye.w,
                                    block.figure.lookAt.w);
}
