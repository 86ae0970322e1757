// The orchard's records as the processor lays them out, the view block, the eye's and the sun's projections and
// the sway of a point through its branch and the branches it grows from. Define ORCHARD_VIEW_BINDING (0 for
// vertex functions and kernels, 16 for fragment functions) before including it.
#ifndef ORCHARD_SCENE_GLSL
#define ORCHARD_SCENE_GLSL

// Rows: 0 eye position, tan of half the height; 1 forward, aspect; 2 right, the drawn picture's height in pixels;
// 3 up; 4 toward the sun; 5 wind direction, strength; 6 drifts; 7 far drifts; 8 gust front, swell; 9-12 the sun
// box; 13-16 the wind's sixteen phases.
layout(std430, set = 0, binding = ORCHARD_VIEW_BINDING) readonly buffer OrchardView { vec4 rows[17]; } view;

// A planted tree: (x, yaw, z, scale), (wind direction in the tree's frame, pressure, bend), (lean, gust excess,
// flutter), (kind, fallen apples' low and high 24 bits, 1).
struct OrchardInstance {
  vec4 place;
  vec4 wind;
  vec4 lean;
  vec4 kind;
};

// (origin, depth), (direction, length), (sway amplitude, phases A and B, parent).
struct OrchardBranch {
  vec4 origin;
  vec4 direction;
  vec4 sway;
};

// (position, branch), (normal, around), (along, radius, sky light, depth).
struct OrchardBarkVertex {
  vec4 position;
  vec4 normal;
  vec4 ring;
};

// (base, branch), (axis, size), (normal, phase), (sky light, autumn, crown depth, random).
struct OrchardLeaf {
  vec4 base;
  vec4 axis;
  vec4 normal;
  vec4 look;
};

// (position, branch), (radius, stalk, two randoms).
struct OrchardApple {
  vec4 position;
  vec4 shape;
};

// A fallen apple or torn leaf: (position, size; 0 an empty slot), (turn axis, angle).
struct OrchardLoose {
  vec4 place;
  vec4 turn;
};

// A stretched sphere: centre and red, three semi-axes with green, blue and the shading value.
struct OrchardBlob {
  vec4 centre;
  vec4 axis1;
  vec4 axis2;
  vec4 axis3;
};

// What each tree draw and placement dispatch is handed.
struct OrchardDraw {
  uint firstInstance;
  uint perTree;
  uint kind;
  float leafScale;
  uint firstPlacement;
};

struct OrchardBand {
  uint firstPatch;
  uint bladesPerPatch;
  float patchSize;
  float bladeSize;
  uint firstBlade;
};

// One placed leaf, apple or blade as the kernels write it for the vertex functions.
//   leaf:  (base, size; 0 hidden), (axis, sky light), (normal, autumn), (crown depth, random, flutter, gust)
//   apple: (centre, radius; 0 fallen), (hanging direction, random), (yaw, random, sky light, 0), unused
//   blade: (root, height), (bend, width), (tint, random, shade, 0), unused
struct OrchardPlacement {
  vec4 a;
  vec4 b;
  vec4 c;
  vec4 d;
};

const float kOrchardPi = 3.14159265;
const float kOrchardNear = 0.05;
const float kOrchardFar = 400.0;

vec3 orchardEye() { return view.rows[0].xyz; }
vec3 orchardSunDirection() { return view.rows[4].xyz; }
vec2 orchardWindDirection() { return view.rows[5].xz; }
float orchardWindStrength() { return view.rows[5].w; }
float orchardPhase(int i) { return view.rows[13 + i / 4][i % 4]; }

// The eye's clip position of a world point: x to the right, y up the picture, depth growing away.
vec4 orchardClip(vec3 world) {
  const vec3 q = world - orchardEye();
  const float w = dot(q, view.rows[1].xyz);
  const float tanY = view.rows[0].w;
  const float aspect = max(view.rows[1].w, 1e-3);
  const float z = (w - kOrchardNear) * kOrchardFar / (kOrchardFar - kOrchardNear);
  return vec4(dot(q, view.rows[2].xyz) / (tanY * aspect), dot(q, view.rows[3].xyz) / tanY, z, w);
}

// How far in front of the eye a world point lies, and half a pixel of the drawn picture across the line of sight
// at that depth, in metres.
float orchardDepth(vec3 world) { return max(dot(world - orchardEye(), view.rows[1].xyz), kOrchardNear); }
float orchardHalfPixel(float depth) { return view.rows[0].w * depth / max(view.rows[2].w, 1.0); }

// The sun box's coordinates of a world point: x and y across the shadow map (-1 to 1), z its depth (0 to 1).
vec3 orchardSunBox(vec3 world) {
  const vec3 v = world - view.rows[12].xyz;
  return vec3(dot(v, view.rows[9].xyz) * view.rows[9].w, dot(v, view.rows[10].xyz) * view.rows[10].w,
              0.04 + 0.92 * dot(v, view.rows[11].xyz) * view.rows[11].w);
}

vec4 orchardSunClip(vec3 world) { return vec4(orchardSunBox(world), 1.0); }

// A position no triangle survives: the draw's slot is empty.
const vec4 kOrchardNowhere = vec4(0.0, 0.0, 2.0, 1.0);

#include "lowbias32.glsl"

// The turn by the rotation vector `r` (its length the angle) as a matrix, by Rodrigues' formula; a short turn
// takes the series, which keeps its precision where the angle is tiny.
mat3 orchardTurn(vec3 r) {
  const float a2 = dot(r, r);
  float s, c1, c;
  if (a2 <= 0.25) {
    s = 1.0 - a2 / 6.0 + a2 * a2 / 120.0;
    c1 = 0.5 - a2 / 24.0 + a2 * a2 / 720.0;
    c = 1.0 - a2 * c1;
  } else {
    const float a = sqrt(a2);
    s = sin(a) / a;
    c = cos(a);
    c1 = (1.0 - c) / a2;
  }
  const mat3 k = mat3(0.0, r.z, -r.y, -r.z, 0.0, r.x, r.y, -r.x, 0.0);
  return mat3(c) + s * k + c1 * outerProduct(r, r);
}

// Turns `p` about `origin` by the rotation vector `r`.
vec3 orchardRotate(vec3 p, vec3 origin, vec3 r) { return origin + orchardTurn(r) * (p - origin); }

// The tree's own frame to the world: turned by its yaw, scaled, stood at its place.
vec3 orchardToWorld(vec3 local, OrchardInstance tree) {
  const float c = cos(tree.place.y), s = sin(tree.place.y);
  return vec3(tree.place.x + tree.place.w * (c * local.x - s * local.z), tree.place.w * local.y,
              tree.place.z + tree.place.w * (s * local.x + c * local.z));
}

vec3 orchardDirectionToWorld(vec3 local, OrchardInstance tree) {
  const float c = cos(tree.place.y), s = sin(tree.place.y);
  return vec3(c * local.x - s * local.z, local.y, s * local.x + c * local.z);
}

#endif
