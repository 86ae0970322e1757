#version 460
// A grass blade of a band as a strip of nine corners from its root to its tip (three, one triangle leaning down
// the wind, where the processor draws each blade a few of its pixels tall), turned to face the eye and bent down
// the wind as its placement says, narrowing as it rises.
#extension GL_GOOGLE_include_directive : require
#define ORCHARD_VIEW_BINDING 0
#include "orchardScene.glsl"
#include "orchardListed.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Band { OrchardBand band; };
layout(std430, set = 0, binding = 5) readonly buffer Placed { OrchardPlacement placed[]; };
layout(constant_id = 1) const int kOrchardBladeCorners = 9;
layout(location = 0) out vec3 world;
layout(location = 1) out vec4 look;  // height up the blade, tint, random, tussock

void main() {
  const OrchardPlacement blade = placed[band.firstBlade + orchardListedItem()];
  const int corner = orchardStripCorner();
  const int tip = kOrchardBladeCorners - 1;
  const float s = corner >= tip ? 1.0 : float(corner / 2) / float(tip / 2);
  const float side = corner >= tip ? 0.0 : ((corner & 1) == 0 ? -1.0 : 1.0);
  const vec3 root = blade.a.xyz;
  const float height = blade.a.w;
  const vec3 bend = blade.b.xyz;
  const vec3 toEye = orchardEye() - root;
  const vec3 across = normalize(vec3(-toEye.z, 0.0, toEye.x) + 1e-6);
  // The blade keeps roughly its length as it bends: what it leans over it loses in height.
  const float lean = length(bend);
  const vec3 rise = vec3(0.0, height * (s - 0.35 * lean * lean * s * s / (1.0 + lean)), 0.0);
  world = root + rise + bend * height * s * s * 0.75 + across * side * blade.b.w * (1.0 - s * 0.9);
  look = vec4(s, blade.c.x, blade.c.y, blade.c.z);
  gl_Position = orchardClip(world);
}
