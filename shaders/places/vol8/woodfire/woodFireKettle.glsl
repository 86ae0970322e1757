// The kettle's lid and knob, which the compose draws over the room and the processor's stretch finds the kettle's
// outline by, with the ellipsoids they and the chestnuts and cones are drawn as. The including shader includes
// woodFireView.glsl first.
#ifndef WOOD_FIRE_KETTLE_GLSL
#define WOOD_FIRE_KETTLE_GLSL

// Where a ray meets an ellipsoid of radii `r` turned by `turn` (room to its own axes), or -1, with its normal.
float ellipsoidHit(vec3 origin, vec3 ray, vec3 centre, vec3 r, mat3 turn, out vec3 normal, out vec3 local) {
  const vec3 o = turn * (origin - centre) / r, d = turn * ray / r;
  const float a = dot(d, d), b = dot(o, d), c = dot(o, o) - 1.0, h = b * b - a * c;
  if (h < 0.0) return -1.0;
  const float t = (-b - sqrt(h)) / a;
  local = o + d * t;
  normal = normalize(transpose(turn) * (local / r));
  return t;
}

mat3 turnAbout(float yaw, vec2 tilt) {
  const float cy = cos(yaw), sy = sin(yaw), cx = cos(tilt.x), sx = sin(tilt.x), cz = cos(tilt.y), sz = sin(tilt.y);
  const mat3 spin = mat3(cy, 0.0, -sy, 0.0, 1.0, 0.0, sy, 0.0, cy);
  const mat3 tx = mat3(1.0, 0.0, 0.0, 0.0, cx, sx, 0.0, -sx, cx);
  const mat3 tz = mat3(cz, sz, 0.0, -sz, cz, 0.0, 0.0, 0.0, 1.0);
  return spin * tx * tz;
}

// Where a ray meets the kettle's lid, a shallow copper dome lifted and tilted by its knocks (the scene block's lid
// row: lift, then tilt), or its turned copper knob, nearer than `before`; -1 when it meets neither, with the
// facing there.
float kettleLidMet(vec3 origin, vec3 ray, vec4 row, float before, out vec3 facing) {
  const vec3 centre = vec3(-0.3, 0.176 + row.x, 0.45);
  const mat3 turn = turnAbout(0.0, row.yz);
  vec3 normal, local;
  float met = -1.0;
  facing = vec3(0.0, 1.0, 0.0);
  const float t = ellipsoidHit(origin, ray, centre, vec3(0.05, 0.011, 0.05), turn, normal, local);
  if (t > 0.0 && t < before) {
    met = t;
    facing = normal;
  }
  const vec3 knobCentre = centre + transpose(turn) * vec3(0.0, 0.014, 0.0);
  const float knob = sphereHit(origin, ray, knobCentre, 0.009);
  if (knob > 0.0 && knob < (met > 0.0 ? met : before)) {
    met = knob;
    facing = normalize(origin + ray * knob - knobCentre);
  }
  return met;
}

#endif
