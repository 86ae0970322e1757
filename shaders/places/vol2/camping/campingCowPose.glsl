// The seven bones of a cow from its seven pose values: where the cow stands, its body dipping on the bounce and
// rocking, rolling and turning with the sway, its head nodding with the bounce (grazing low when idle) and turning
// with the echo, the legs lifting and swinging in turn with the steps, the tail swishing, and all of it leaving the
// ground in a hop. The camera sees both cows side on from four and a half metres, where a centimetre is about a
// pixel of a 640 by 360 picture, so every dancing move is sized to be tens of pixels there: the dip and the rock
// move the back by seven to ten centimetres, a step lifts a hoof by a fifth of a metre.
#include "campingHerd.glsl"

mat4 translation(vec3 t) { return mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, t.x, t.y, t.z, 1); }
mat4 turnX(float a) { const float c = cos(a), s = sin(a); return mat4(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1); }
mat4 turnY(float a) { const float c = cos(a), s = sin(a); return mat4(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1); }
mat4 turnZ(float a) { const float c = cos(a), s = sin(a); return mat4(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1); }
mat4 about(vec3 pivot, mat4 turn) { return translation(pivot) * turn * translation(-pivot); }

mat4 cowPlacement(uint cow) { return translation(kCowPlace[cow]) * turnY(kCowHeading[cow]); }

// The bounce's dancing part: a beat's bounce reaches 0.3 at most; the larger values of idle grazing hold it full.
float beatDip(float bounce) { return clamp(bounce / 0.3, 0.0, 1.0); }

void cowBones(uint cow, float pose[7], out mat4 bones[7]) {
  const float bounce = pose[0], sway = pose[1], echo = pose[2], stepA = pose[3], stepB = pose[4], hop = pose[5];
  const float dip = beatDip(bounce);
  const mat4 place = cowPlacement(cow) * translation(vec3(0.0, 0.38 * hop, 0.0));
  const mat4 body = place * translation(vec3(0.0, -0.07 * dip, 0.0)) *
                    about(vec3(0.05, 0.8, 0.0), turnZ(0.3 * sway) * turnX(0.5 * sway) * turnY(0.35 * sway));
  bones[0] = body;
  bones[1] = body * about(vec3(0.52, 0.86, 0.0),
                          turnY(1.2 * echo) * turnX(0.8 * echo) * turnZ(0.22 - 0.55 * bounce - 0.3 * dip));
  const float lifts[4] = float[4](stepA, stepB, stepB, stepA);
  for (int leg = 0; leg < 4; ++leg) {
    const vec3 top = kLegTop[leg];
    bones[2 + leg] = place * translation(vec3(0.0, 0.35 * lifts[leg], 0.0)) *
                     about(top, turnZ((leg < 2 ? 0.9 : -0.7) * lifts[leg]));
  }
  bones[6] = body * about(vec3(-0.62, 0.92, 0.0), turnX(0.9 * sway + 0.3 * sin(6.0 * scene.clock + float(cow))));
}
