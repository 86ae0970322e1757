// The room as rays meet it: the traced scene at buffers 1 to 3 (top level, instance records, mesh records), what
// a ray hits (place, normal, light-map coordinates, material), the materials' colours, the ceiling panels' and
// lamp's light, and the fire's light on the room through its opening.
layout(set = 0, binding = 1) uniform accelerationStructureEXT room;
struct InstanceRecord {
  uvec4 head;  // mesh, material, 0, 0
  vec4 world[3];
  vec4 last[3];
  vec4 normals[3];
};
layout(std430, set = 0, binding = 2) readonly buffer Instances { InstanceRecord records[]; } instances;
struct MeshRecord {
  uint64_t vertices;
  uint64_t lastShape;
  uint64_t indices;
  uint64_t spare;
};
layout(std430, set = 0, binding = 3) readonly buffer Meshes { MeshRecord records[]; } meshes;
layout(buffer_reference, std430, buffer_reference_align = 4) readonly buffer RoomVertices { float words[]; };
layout(buffer_reference, std430, buffer_reference_align = 4) readonly buffer RoomIndices { uint corners[]; };

const int kWalls = 0;
const int kCeiling = 1;
const int kCarpet = 2;
const int kHearth = 3;
const int kStone = 4;
const int kFirebox = 5;
const int kChrome = 7;
const int kBrass = 8;
const int kStones = 9;
const int kTelevision = 10;
const int kBezel = 11;
const int kPrints = 12;

struct Hit {
  bool met;
  float distance;
  vec3 place;
  vec3 normal;  // turned toward the ray
  vec2 lightMap;
  int material;
};

Hit traceRoom(vec3 origin, vec3 direction, float far) {
  rayQueryEXT query;
  rayQueryInitializeEXT(query, room, gl_RayFlagsOpaqueEXT, 0xFF, origin, 1e-4, direction, far);
  while (rayQueryProceedEXT(query)) {
  }
  Hit hit;
  hit.met = rayQueryGetIntersectionTypeEXT(query, true) != gl_RayQueryCommittedIntersectionNoneEXT;
  hit.distance = far;
  hit.material = -1;
  hit.place = origin + direction * far;
  hit.normal = -direction;
  hit.lightMap = vec2(0.0);
  if (!hit.met) return hit;
  hit.distance = rayQueryGetIntersectionTEXT(query, true);
  hit.place = origin + direction * hit.distance;
  const uvec4 head = instances.records[rayQueryGetIntersectionInstanceCustomIndexEXT(query, true)].head;
  hit.material = int(head.y);
  const MeshRecord mesh = meshes.records[head.x];
  const uint first = uint(rayQueryGetIntersectionPrimitiveIndexEXT(query, true)) * 3u;
  RoomIndices indices = RoomIndices(mesh.indices);
  RoomVertices vertices = RoomVertices(mesh.vertices);
  const vec2 b = rayQueryGetIntersectionBarycentricsEXT(query, true);
  const float w[3] = float[3](1.0 - b.x - b.y, b.x, b.y);
  vec3 normal = vec3(0.0);
  vec2 lightMap = vec2(0.0);
  for (uint k = 0u; k < 3u; ++k) {
    const uint at = indices.corners[first + k] * 8u;
    normal += w[k] * vec3(vertices.words[at + 3u], vertices.words[at + 4u], vertices.words[at + 5u]);
    lightMap += w[k] * vec2(vertices.words[at + 6u], vertices.words[at + 7u]);
  }
  normal = normalize(normal);
  hit.normal = dot(normal, direction) > 0.0 ? -normal : normal;
  hit.lightMap = lightMap;
  return hit;
}

bool clearBetween(vec3 from, vec3 to) {
  const vec3 d = to - from;
  const float length = max(sqrt(dot(d, d)), 1e-6);
  rayQueryEXT query;
  rayQueryInitializeEXT(query, room, gl_RayFlagsOpaqueEXT | gl_RayFlagsTerminateOnFirstHitEXT, 0xFF, from, 1e-3,
                        d / length, length - 2e-3);
  while (rayQueryProceedEXT(query)) {
  }
  return rayQueryGetIntersectionTypeEXT(query, true) == gl_RayQueryCommittedIntersectionNoneEXT;
}

// The colour of a diffuse material at a place; metals give their tint.
vec3 albedoOf(int material, vec3 p) {
  if (material == kWalls) return vec3(0.62, 0.56, 0.48) * (0.96 + 0.04 * valueNoise(p * 9.0));
  if (material == kCeiling) return vec3(0.72, 0.70, 0.66);
  if (material == kCarpet) {
    const float fibre = valueNoise(p * vec3(180.0, 1.0, 180.0)) * 0.5 + valueNoise(p * 14.0) * 0.5;
    return vec3(0.20, 0.13, 0.095) * (0.75 + 0.5 * fibre);
  }
  if (material == kHearth) {
    const vec2 tile = abs(fract(p.xz / 0.35 + 0.5) - 0.5) * 0.35;
    const float grout = 1.0 - step(0.004, min(tile.x, tile.y));
    return mix(vec3(0.06, 0.06, 0.065) * (0.8 + 0.4 * valueNoise(p * 30.0)), vec3(0.22, 0.21, 0.2), grout);
  }
  if (material == kStone) {
    const float grain = valueNoise(p * 23.0) * 0.6 + valueNoise(p * 71.0) * 0.4;
    return vec3(0.58, 0.53, 0.45) * (0.88 + 0.2 * grain);
  }
  if (material == kFirebox) {
    const float ribs = smoothstep(0.3, 0.7, fract(p.x * 9.0));
    return vec3(0.035, 0.03, 0.028) * (0.7 + 0.6 * ribs);
  }
  if (material == kChrome) return vec3(0.8, 0.8, 0.82);
  if (material == kBrass) return vec3(0.95, 0.66, 0.3);
  if (material == kStones) {
    const float stone = valueNoise(floor(p * 45.0) + 0.5);
    return mix(vec3(0.16, 0.15, 0.14), vec3(0.55, 0.52, 0.47), stone);
  }
  if (material == kTelevision || material == kBezel) return vec3(0.015);
  return vec3(0.85, 0.84, 0.8);
}

bool isMetal(int material) { return material == kChrome || material == kBrass; }

// A point on a light, the light's area and its radiance; two random numbers choose the point.
vec3 pointOnLight(int i, vec2 r, out float area) {
  const FireLight light = fp.lights[i];
  area = 4.0 * length(light.halfU.xyz) * length(light.halfV.xyz);
  return light.centre.xyz + (2.0 * r.x - 1.0) * light.halfU.xyz + (2.0 * r.y - 1.0) * light.halfV.xyz;
}

// The ceiling panels' and the lamp's light arriving at a place (irradiance): one light chosen at random, its
// share counted for all, with one shadow ray.
vec3 lampLight(vec3 p, vec3 n, inout uint state) {
  if (!termOn(4u)) return vec3(0.0);
  const int count = int(fp.constants.z);
  const int i = min(int(nextRandom(state) * float(count)), count - 1);
  float area;
  const vec3 q = pointOnLight(i, vec2(nextRandom(state), nextRandom(state)), area);
  const vec3 d = q - p;
  const float d2 = max(dot(d, d), 1e-4);
  const vec3 l = d * inversesqrt(d2);
  const vec3 lightNormal = normalize(cross(fp.lights[i].halfU.xyz, fp.lights[i].halfV.xyz));
  const float cosine = max(dot(n, l), 0.0) * abs(dot(lightNormal, l));
  if (cosine <= 0.0 || !clearBetween(p + n * 2e-3, q)) return vec3(0.0);
  return fp.lights[i].radiance.xyz * area * cosine / d2 * float(count);
}

// Where a light ray from a flame to a place in the room crosses the fire wall: inside the opening, or the place
// is itself inside the firebox.
float throughOpening(vec3 flame, vec3 p) {
  const float wallZ = fp.opening.w;
  if (p.z < wallZ - 0.01) return 1.0;
  const float t = (wallZ - flame.z) / max(p.z - flame.z, 1e-4);
  const vec2 at = mix(flame.xy, p.xy, t);
  const float inside = min(min(at.x + fp.opening.x, fp.opening.x - at.x), min(at.y - fp.opening.y, fp.opening.z - at.y));
  return smoothstep(-0.03, 0.03, inside);
}

// The flames' light arriving at a place (irradiance), without noise: each flame a small glowing body, seen
// through the opening.
vec3 fireLight(vec3 p, vec3 n) {
  vec3 sum = vec3(0.0);
  if (!termOn(1u)) return sum;
  const float boost = 1.0 + 0.35 * fp.boxMinFlash.w;
  const int count = int(fp.fire.z);
  for (int i = 0; i < count; ++i) {
    const Flame flame = fp.flames[i];
    const vec3 centre = vec3(flame.place.x, mix(0.58, flame.place.y, 0.4), flame.place.z);
    const vec3 d = centre - p;
    const float d2 = dot(d, d) + 0.01;
    const float cosine = max(dot(n, d * inversesqrt(d2)), 0.0);
    sum += flameGlow(flame) * cosine / d2 * throughOpening(centre, p);
  }
  return sum * 0.05 * boost;
}
