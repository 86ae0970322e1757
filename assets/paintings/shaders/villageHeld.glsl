// The village's hung ornaments: the forty points hanging from the tree's lowest branches, in the village board's
// frame (thing 2) in metres, each swinging with its group (the group of point k is k modulo 3).
const vec3 villageHung[40] = vec3[40](
    vec3(-0.161, 0.255, 0.557), vec3(-0.487, 0.267, 0.313), vec3(0.414, 0.269, 0.234), vec3(-0.21, 0.186, 0.595),
    vec3(-0.361, 0.229, 0.071), vec3(-0.025, 0.197, 0.144), vec3(0.3, 0.252, 0.56), vec3(0.413, 0.189, 0.433),
    vec3(-0.076, 0.175, 0.276), vec3(0.239, 0.197, -0.25), vec3(-0.551, 0.204, 0.288), vec3(-0.437, 0.243, 0.255),
    vec3(0.394, 0.244, 0.508), vec3(0.096, 0.19, 0.301), vec3(0.365, 0.235, 0.159), vec3(0.5, 0.209, 0.246),
    vec3(0.192, 0.245, 0.442), vec3(0.547, 0.177, 0.357), vec3(-0.329, 0.177, 0.517), vec3(0.101, 0.233, -0.419),
    vec3(0.183, 0.193, 0.093), vec3(-0.289, 0.251, 0.174), vec3(-0.531, 0.209, 0.363), vec3(0.448, 0.255, 0.372),
    vec3(0.121, 0.27, -0.147), vec3(0.332, 0.236, 0.255), vec3(-0.339, 0.267, 0.245), vec3(-0.043, 0.207, 0.402),
    vec3(0.16, 0.19, 0.182), vec3(-0.246, 0.191, -0.612), vec3(0.075, 0.234, 0.355), vec3(-0.317, 0.217, 0.349),
    vec3(0.006, 0.188, 0.611), vec3(-0.324, 0.238, 0.558), vec3(0.064, 0.218, -0.262), vec3(0.067, 0.26, 0.656),
    vec3(-0.0505, 0.215, 0.041), vec3(0.06, 0.24, 0.026), vec3(-0.063, 0.25, -0.016), vec3(0.044, 0.195, -0.048));

// The lowest tier of the tree's boughs, from the tree's foot: the height of its tips, the height where it meets the
// trunk, and its reach. The baubles hang by their threads from its underside.
const vec3 villageLowestBough = vec3(0.29, 0.42, 0.78);

// The height over the tree's foot of the lowest boughs' underside at `d` from the trunk's middle.
float villageBoughHeight(float d) {
  return mix(villageLowestBough.y, villageLowestBough.x, clamp(d / villageLowestBough.z, 0.0, 1.0));
}

// Where hung point k's thread meets the lowest boughs over its place, in the board's frame: `axis` is the trunk's
// place on the board and `footBelow` how far the tree's foot lies below the board's top. A point beyond the
// boughs' reach hangs from their tips.
vec3 villageHook(int k, vec2 axis, float footBelow) {
  const vec2 out_ = villageHung[k].xz - axis;
  const float d = min(length(out_), 0.97 * villageLowestBough.z);
  const vec2 at = axis + out_ * (d / max(length(out_), 1e-6));
  return vec3(at.x, villageBoughHeight(d) - footBelow, at.y);
}
