// A hide point or lock as the herd's buffers hold it, 64 bytes: position and coat, then the normal, the colour,
// the bone and its weight, how long its locks grow, and three spare floats.
struct CowPoint {
  float position[3];
  float coat;
  float normal[3];
  float colour[3];
  float bone;
  float weight;
  float lockLength;
  float spare[3];
};
vec3 cowPosition(CowPoint p) { return vec3(p.position[0], p.position[1], p.position[2]); }
vec3 cowNormal(CowPoint p) { return vec3(p.normal[0], p.normal[1], p.normal[2]); }
vec3 cowColour(CowPoint p) { return vec3(p.colour[0], p.colour[1], p.colour[2]); }

// Bones: seven a cow (body, head, four legs, tail), each a world matrix.
mat4 cowBone(uint cow, uint bone);

// A point of a cow carried by its bones into the world.
vec3 skinned(uint cow, CowPoint point, vec3 local, float w) {
  const vec3 body = (cowBone(cow, 0u) * vec4(local, 1.0)).xyz;
  const vec3 own = (cowBone(cow, uint(point.bone)) * vec4(local, 1.0)).xyz;
  return mix(body, own, w);
}
vec3 skinnedNormal(uint cow, CowPoint point, vec3 n) {
  return normalize(mix(mat3(cowBone(cow, 0u)) * n, mat3(cowBone(cow, uint(point.bone))) * n, point.weight));
}

// The two cows' coats: a ginger long-hair and a dark brown one.
vec3 cowTint(uint cow, vec3 colour, float coat) {
  return coat > 0.001 && cow == 1u ? colour * vec3(0.22, 0.24, 0.3) : colour;
}
