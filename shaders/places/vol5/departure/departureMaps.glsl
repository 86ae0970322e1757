// What the still hall's two maps hold at each pixel of the live frame. The drawn and the traced map passes write
// them alike, so that either can stand for the other; the figure passes and the live frame read them.
//
// Map 0, what the pixel's ray from the eye meets: x the distance along the ray in metres; y the surface's normal,
// facing the eye, packed by departurePackNormal; z the mirror plane the point lies on, its index + 1 (0: on
// none); w the material. Cleared to (0, 0, 0, -1): the ray meets nothing.
//
// Map 1, what the pixel's mirror ray meets where the pixel lies on a polished plane: x the distance from the
// mirror point along the mirrored ray in metres; y the material met; z its normal packed the same way; w how much
// of it the polish shows (0..1). Cleared to (-1, -1, -1, 0): no mirror here.

// A unit normal folded onto the octahedron, each of its two coordinates kept in 12 bits, the pair held as one
// whole number below 2^24 so that the float stores it exactly.
float departurePackNormal(vec3 normal) {
  const vec3 n = normal / max(abs(normal.x) + abs(normal.y) + abs(normal.z), 1e-20);
  const vec2 signs = vec2(n.x >= 0.0 ? 1.0 : -1.0, n.y >= 0.0 ? 1.0 : -1.0);
  const vec2 folded = n.z >= 0.0 ? n.xy : (1.0 - abs(n.yx)) * signs;
  const vec2 steps = floor(clamp(folded * 0.5 + 0.5, 0.0, 1.0) * 4095.0 + 0.5);
  return steps.x * 4096.0 + steps.y;
}

// The pair is taken apart as whole numbers: above 2^23 a float holds no halves, so adding one before rounding
// down would carry a pixel facing straight up into the next step, upside down.
vec3 departureUnpackNormal(float packed) {
  const uint whole = uint(round(max(packed, 0.0)));
  const vec2 folded = vec2(float(whole >> 12u), float(whole & 4095u)) / 4095.0 * 2.0 - 1.0;
  vec3 n = vec3(folded, 1.0 - abs(folded.x) - abs(folded.y));
  const float t = max(-n.z, 0.0);
  n.xy += vec2(n.x >= 0.0 ? -t : t, n.y >= 0.0 ? -t : t);
  return normalize(n);
}

bool departureMapMet(vec4 texel) { return texel.w >= 0.0; }
float departureMapDistance(vec4 texel) { return texel.x; }
int departureMapMaterial(vec4 texel) { return int(texel.w + 0.5); }
vec3 departureMapNormal(vec4 texel) { return departureUnpackNormal(texel.y); }
// The mirror plane's index in the plane list, -1 when the point lies on none.
int departureMapPlane(vec4 texel) { return int(texel.z + 0.5) - 1; }

bool departureMirrorMet(vec4 texel) { return texel.y >= 0.0; }
float departureMirrorDistance(vec4 texel) { return texel.x; }
int departureMirrorMaterial(vec4 texel) { return int(texel.y + 0.5); }
vec3 departureMirrorNormal(vec4 texel) { return departureUnpackNormal(texel.z); }
float departureMirrorPolish(vec4 texel) { return texel.w; }
