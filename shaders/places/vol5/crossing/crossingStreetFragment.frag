#version 460
// The crossing's street drawn once for the picture's size: the lit ground with how much water stands on it,
// what the water mirrors with the road paint, the light falling on each point (which lights the walkers), and
// a fine grain the frame's ripples follow.
#extension GL_GOOGLE_include_directive : require
#include "crossingScene.glsl"
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 ground;
layout(location = 1) out vec4 water;
layout(location = 2) out vec4 lighting;
layout(location = 3) out float grain;

void main() {
  const vec3 at = onLevel(viewRay(pictureCoordinate), 0.0);
  const Street s = street(at.xy);
  ground = vec4(s.colour, s.puddle);
  water = vec4(s.reflected, s.paint);
  lighting = vec4(s.light, s.grain);
  grain = dice(at.xy * 31.0);
}
