#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_ray_query : require
#extension GL_EXT_buffer_reference : require
#extension GL_EXT_buffer_reference_uvec2 : require
#extension GL_EXT_samplerless_texture_functions : require
// The goldfish tank traced, one ray a traced pixel, from just behind the front glass. What the ray meets first
// among the solid things (sand, chest, rocks, moray, fish) is lit by the sun through the moving surface, with the
// caustic maps' light on the sand and on the fish, and veiled by the water with distance. Rays that pass them
// meet the glass or the surface: the surface seen from below shines with the sky in its window; through the back
// glass lies the room, with the user's picture on its far wall.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;
layout(push_constant) uniform Grid { uvec4 grid; };
layout(std430, set = 0, binding = 0) readonly buffer Trace { float t[96]; } trace;
layout(set = 0, binding = 1) uniform accelerationStructureEXT tank;
struct InstanceRecord {
  uvec4 head;  // mesh, part, fish, 0
  vec4 world[3];
  vec4 last[3];
  vec4 normals[3];
};
layout(std430, set = 0, binding = 2) readonly buffer Instances { InstanceRecord records[]; } instances;
layout(std430, set = 0, binding = 3) readonly buffer Meshes { uvec4 meshes[]; };  // two a mesh: addresses
layout(std430, set = 0, binding = 4) readonly buffer Fish { vec4 looks[48]; };   // six a fish
layout(set = 0, binding = 32, rgba16f) uniform writeonly image2D colourOut;
layout(set = 0, binding = 33, r32f) uniform writeonly image2D depthOut;
layout(set = 0, binding = 34, rg16f) uniform writeonly image2D pairOut;
layout(set = 0, binding = 35) uniform texture2D causticMap;
layout(set = 0, binding = 36) uniform texture2D pictureNow;
layout(set = 0, binding = 37) uniform texture2D pictureNext;
layout(set = 0, binding = 38) uniform texture2D fishCausticMap;
layout(set = 0, binding = 160) uniform sampler linearClamp;
layout(buffer_reference, std430, buffer_reference_align = 4) readonly buffer Vertices { float v[]; };
layout(buffer_reference, std430, buffer_reference_align = 4) readonly buffer Corners { uint c[]; };

const uint kSand = 0u, kGlass = 1u, kSurface = 2u, kBody = 4u, kFins = 5u, kMoray = 6u, kProp = 7u;
const float kFar = 6.0;
const float kWallZ = -2.2;
const float kSurfaceLevel = 0.46;  // the room's far wall beyond the back glass

struct Hit {
  bool met;
  float distance;
  vec3 at;
  vec3 normal;
  vec2 uv;
  uint part;
  uint fish;
  uint instance;
};

vec3 vec3At(int i) { return vec3(trace.t[i], trace.t[i + 1], trace.t[i + 2]); }

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

float noise(vec2 p) {
  const vec2 i = floor(p), f = fract(p), u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1, 0)), u.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), u.x), u.y);
}

// The surface the query committed to: where, its normal turned into the tank's space, its texture coordinate.
Hit hitOf(rayQueryEXT query, vec3 origin, vec3 direction) {
  Hit hit;
  hit.met = rayQueryGetIntersectionTypeEXT(query, true) != gl_RayQueryCommittedIntersectionNoneEXT;
  if (!hit.met) return hit;
  hit.distance = rayQueryGetIntersectionTEXT(query, true);
  hit.at = origin + direction * hit.distance;
  const int index = rayQueryGetIntersectionInstanceCustomIndexEXT(query, true);
  const InstanceRecord record = instances.records[index];
  hit.part = record.head.y;
  hit.fish = record.head.z;
  hit.instance = uint(index);
  const uvec4 addresses = meshes[record.head.x * 2u];
  const uvec4 more = meshes[record.head.x * 2u + 1u];
  Vertices vertices = Vertices(addresses.xy);
  Corners corners = Corners(more.xy);
  const uint first = uint(rayQueryGetIntersectionPrimitiveIndexEXT(query, true)) * 3u;
  const vec2 b = rayQueryGetIntersectionBarycentricsEXT(query, true);
  const vec3 w = vec3(1.0 - b.x - b.y, b.x, b.y);
  vec3 n = vec3(0.0);
  vec2 uv = vec2(0.0);
  for (uint k = 0u; k < 3u; ++k) {
    const uint at = corners.c[first + k] * 8u;
    n += w[k] * vec3(vertices.v[at + 3u], vertices.v[at + 4u], vertices.v[at + 5u]);
    uv += w[k] * vec2(vertices.v[at + 6u], vertices.v[at + 7u]);
  }
  n = vec3(dot(record.normals[0].xyz, n), dot(record.normals[1].xyz, n), dot(record.normals[2].xyz, n));
  hit.normal = normalize(n + vec3(0.0, 1e-6, 0.0));
  if (dot(hit.normal, direction) > 0.0 && hit.part != kSand) hit.normal = -hit.normal;
  hit.uv = uv;
  return hit;
}

Hit castRay(vec3 origin, vec3 direction, uint mask, float far) {
  rayQueryEXT query;
  rayQueryInitializeEXT(query, tank, gl_RayFlagsOpaqueEXT, mask, origin, 0.0005, direction, far);
  while (rayQueryProceedEXT(query)) {
  }
  return hitOf(query, origin, direction);
}

// Shadows come from the solid things and the fins; the sand is among them unless it lies on its own mask.
bool shadowed(vec3 at, vec3 toLight) {
  rayQueryEXT query;
  rayQueryInitializeEXT(query, tank, gl_RayFlagsOpaqueEXT | gl_RayFlagsTerminateOnFirstHitEXT, 0x05u, at, 0.002,
                        toLight, 0.6);
  while (rayQueryProceedEXT(query)) {
  }
  return rayQueryGetIntersectionTypeEXT(query, true) != gl_RayQueryCommittedIntersectionNoneEXT;
}

// The caustic light at a point, its peaks softened so that the brightest lines stay lines, not white sheets.
vec3 causticAt(texture2D map, vec3 at, float level) {
  const vec2 uv = vec2((at.x + 1.0) * 0.5, at.z / -0.62);
  vec3 c = textureLod(sampler2D(map, linearClamp), uv, level).rgb;
  if (any(isnan(c)) || any(isinf(c))) c = textureLod(sampler2D(map, linearClamp), uv, level + 2.0).rgb;
  c = clamp(mix(c, vec3(1.0), isnan(c)), vec3(0.0), vec3(40.0));
  return c / (1.0 + 0.35 * c);
}

vec4 look(uint fish, int colour) { return looks[fish * 6u + uint(colour)]; }

// A goldfish's skin from its five look colours: the base orange or white, patches of the second colour, dark
// flecks of the third, a paler belly, and for the cap fish a red crown; eyes dark with a bright ring.
vec3 fishSkin(Hit hit) {
  if (hit.uv.x <= -0.99) {
    const float ring = -1.0 - hit.uv.x;
    return ring < 0.2 ? vec3(0.005) : (ring < 0.35 ? vec3(0.6, 0.45, 0.15) : vec3(0.75, 0.7, 0.62));
  }
  const float pattern = look(hit.fish, 5).x;
  const vec2 p = vec2(hit.uv.x * 6.0, hit.uv.y * 5.0) + pattern;
  vec3 skin = look(hit.fish, 0).rgb;
  const vec4 blotch = look(hit.fish, 1);
  skin = mix(skin, blotch.rgb, blotch.a * smoothstep(0.45, 0.6, noise(p)));
  const vec4 fleck = look(hit.fish, 2);
  skin = mix(skin, fleck.rgb, fleck.a * smoothstep(0.6, 0.75, noise(p * 2.3 + 7.0)));
  const vec4 belly = look(hit.fish, 3);
  const float under = smoothstep(0.15, 0.45, abs(hit.uv.y - 0.5));
  skin = mix(skin, belly.rgb, belly.a * under);
  const vec4 cap = look(hit.fish, 4);
  skin = mix(skin, cap.rgb, cap.a * (1.0 - smoothstep(0.12, 0.2, hit.uv.x)) * (1.0 - under));
  return skin * (0.85 + 0.3 * noise(p * 9.0));
}

vec3 finColour(Hit hit) {
  const float fin = floor(hit.uv.y);
  const float across = fract(hit.uv.y);
  const vec3 base = mix(look(hit.fish, 0).rgb, vec3(1.0, 0.8, 0.6), 0.15 + 0.35 * hit.uv.x);
  const float rays = 0.85 + 0.15 * sin(across * (fin < 0.5 ? 70.0 : 40.0));
  return base * rays;
}

vec3 morayColour(Hit hit) {
  if (hit.uv.y > 3.9) return hit.uv.x < 0.2 ? vec3(0.0) : vec3(0.7, 0.6, 0.12);  // the eye
  if (hit.uv.y > 3.0) return vec3(0.9, 0.88, 0.8);                               // teeth
  if (hit.uv.y > 2.0) return vec3(0.35, 0.08, 0.06);                             // inside the mouth
  const vec2 p = vec2(hit.uv.x * 90.0, hit.uv.y * 8.0);
  const vec3 skin = mix(vec3(0.1, 0.11, 0.04), vec3(0.3, 0.28, 0.1), smoothstep(0.35, 0.65, noise(p)));
  return mix(skin, vec3(0.05, 0.06, 0.02), 0.6 * smoothstep(0.62, 0.7, noise(p * 1.7 + 3.0)));
}

vec3 propColour(Hit hit) {
  if (hit.uv.y >= 4.0) {  // a rock
    const vec2 p = vec2(hit.uv.x * 30.0, hit.uv.y * 40.0);
    return mix(vec3(0.22, 0.2, 0.18), vec3(0.42, 0.38, 0.32), noise(p)) * (0.8 + 0.4 * noise(p * 4.0));
  }
  if (hit.uv.y >= 2.5) return vec3(0.05, 0.03, 0.02);                             // the chest's inside
  if (hit.uv.y >= 1.5) return vec3(1.0, 0.72, 0.2) * (0.7 + 0.6 * hash(hit.at.xz * 400.0));  // coins
  if (hit.uv.y >= 0.5) return vec3(0.55, 0.42, 0.18);                             // metal
  const float grain = noise(vec2(hit.uv.x * 3.0, hit.at.y * 300.0 + hit.at.x * 40.0));
  return mix(vec3(0.2, 0.1, 0.04), vec3(0.36, 0.2, 0.08), grain);                // wood
}

vec3 sandColour(Hit hit) {
  const vec2 p = hit.at.xz * 180.0;
  const float grain = noise(p) * 0.5 + noise(p * 3.1) * 0.3 + hash(p) * 0.2;
  return mix(vec3(0.5, 0.38, 0.24), vec3(0.72, 0.58, 0.38), grain);
}

// The room beyond the back glass: a dim wall with the user's picture hung in its middle, lit by the room.
vec3 room(vec3 origin, vec3 direction) {
  const float along = (kWallZ - origin.z) / min(direction.z, -0.05);
  const vec3 wall = origin + direction * along;
  const float light = trace.t[90];
  // A warm lamp to the upper left, the wall falling darker towards the floor and the corners.
  const float lamp = exp(-2.0 * dot(wall.xy - vec2(-0.9, 0.9), wall.xy - vec2(-0.9, 0.9)));
  vec3 colour = vec3(0.34, 0.27, 0.2) * light * (0.55 + 0.45 * smoothstep(-0.4, 0.8, wall.y)) +
                vec3(0.9, 0.6, 0.3) * lamp * light;
  const float aspect = 1.5;
  const vec2 frame = (wall.xy - vec2(0.0, 0.32)) / vec2(0.55 * aspect, 0.55) + 0.5;
  if (trace.t[88] > 0.5 && all(greaterThan(frame, vec2(0.0))) && all(lessThan(frame, vec2(1.0)))) {
    const vec3 now = textureLod(sampler2D(pictureNow, linearClamp), frame, 0.0).rgb;
    const vec3 next = textureLod(sampler2D(pictureNext, linearClamp), frame, 0.0).rgb;
    colour = mix(now, next, trace.t[89]) * 0.9;
  } else if (trace.t[88] > 0.5 && all(greaterThan(frame, vec2(-0.03))) && all(lessThan(frame, vec2(1.03)))) {
    colour = vec3(0.08, 0.06, 0.05) * light;  // the picture's frame
  }
  return colour;
}

// Light seen from below the surface: the sky within Snell's window, the water's own depths outside it.
vec3 underside(Hit hit, vec3 direction) {
  vec3 n = hit.normal;
  if (n.y < 0.0) n = -n;
  const vec3 out_ = refract(direction, -n, 1.333);
  const vec3 deep = vec3(0.02, 0.09, 0.11);
  // Beyond the window the surface mirrors the tank's depths, its ripples catching the light as they tilt.
  if (dot(out_, out_) == 0.0) return deep * (1.4 + 14.0 * (1.0 - n.y)) + vec3(0.3, 0.4, 0.38) * pow(1.0 - n.y, 2.0) * 40.0;
  return mix(vec3(0.45, 0.7, 0.75), vec3(1.2, 1.25, 1.15), smoothstep(0.6, 1.0, out_.y)) * (0.7 + 0.6 * out_.y);
}

vec3 shade(Hit hit, vec3 direction) {
  const vec3 toLight = normalize(vec3(trace.t[48], trace.t[49], trace.t[50]));
  const vec3 sun = vec3(trace.t[52], trace.t[53], trace.t[54]) * 0.42;
  const vec3 ambient = vec3(0.09, 0.16, 0.18);
  vec3 albedo;
  vec3 caustic = vec3(0.0);
  float shine = 0.0;
  if (hit.part == kSand) {
    albedo = sandColour(hit);
    caustic = causticAt(causticMap, hit.at, 0.7);
  } else if (hit.part == kBody || hit.part == kFins) {
    albedo = hit.part == kBody ? fishSkin(hit) : finColour(hit);
    caustic = causticAt(fishCausticMap, hit.at, 0.0);
    shine = hit.part == kBody ? 0.35 : 0.1;
  } else if (hit.part == kMoray) {
    albedo = morayColour(hit);
    caustic = causticAt(causticMap, hit.at, 1.0);
    shine = 0.25;
  } else {
    albedo = propColour(hit);
    caustic = causticAt(causticMap, hit.at, 1.0);
    shine = hit.uv.y >= 0.5 && hit.uv.y < 2.5 ? 0.6 : 0.05;
  }
  // Fins are thin: light through them from behind shows as much as light on their front.
  const float facing = hit.part == kFins ? abs(dot(hit.normal, toLight)) : max(dot(hit.normal, toLight), 0.0);
  const float lit = shadowed(hit.at + hit.normal * 0.001, toLight) ? 0.25 : 1.0;
  const float depth = clamp((kSurfaceLevel - hit.at.y) / kSurfaceLevel, 0.0, 1.0);
  const vec3 direct = sun * facing * lit * (0.25 + 1.1 * caustic) * mix(vec3(1.0), vec3(0.7, 0.9, 0.95), depth);
  const vec3 bounce = ambient * (0.6 + 0.4 * hit.normal.y);
  const vec3 h = normalize(toLight - direction);
  const float gloss = pow(max(dot(hit.normal, h), 0.0), 40.0) * shine * lit;
  return albedo * (direct + bounce) + sun * gloss;
}

mat4 viewProjection(int first) {
  return mat4(trace.t[first], trace.t[first + 1], trace.t[first + 2], trace.t[first + 3], trace.t[first + 4],
              trace.t[first + 5], trace.t[first + 6], trace.t[first + 7], trace.t[first + 8], trace.t[first + 9],
              trace.t[first + 10], trace.t[first + 11], trace.t[first + 12], trace.t[first + 13],
              trace.t[first + 14], trace.t[first + 15]);
}

vec2 onPicture(mat4 camera, vec3 at, vec2 size) {
  const vec4 clip = camera * vec4(at, 1.0);
  return clip.xy / max(abs(clip.w), 1e-6) * 0.5 * size;
}

// How far, in traced pixels, the point the ray met has moved across the picture since the last frame: the point
// is carried back into its instance's own space, out again by the instance's previous transform, and seen by the
// previous camera.
float movedPixels(Hit hit, vec2 size) {
  const InstanceRecord record = instances.records[hit.instance];
  const mat3 turn = transpose(mat3(record.world[0].xyz, record.world[1].xyz, record.world[2].xyz));
  const vec3 place = vec3(record.world[0].w, record.world[1].w, record.world[2].w);
  const vec4 own = vec4(inverse(turn) * (hit.at - place), 1.0);
  const vec3 before = vec3(dot(record.last[0], own), dot(record.last[1], own), dot(record.last[2], own));
  return length(onPicture(viewProjection(0), hit.at, size) - onPicture(viewProjection(16), before, size));
}

// How much of this frame's trace the stretch takes over what it showed at the pixel before. Still things keep
// half of the last picture, so the jittered traces smooth their edges over a few frames without smearing the
// moving caustics; things that bend every frame (the fish, the moray, the surface) and anything that moved a
// pixel are taken nearly or wholly new, so they leave no trails.
float newness(Hit hit, vec2 size) {
  if (!hit.met) return 0.5;
  const bool bends = hit.part == kSurface || hit.part == kBody || hit.part == kFins || hit.part == kMoray;
  return max(bends ? 0.75 : 0.5, smoothstep(0.25, 1.0, movedPixels(hit, size)));
}

vec3 veil(vec3 colour, float distance, vec3 direction) {
  const vec3 water = vec3(0.05, 0.17, 0.2) * (0.8 + 0.5 * max(direction.y, 0.0));
  const vec3 keep = exp(-distance * vec3(1.0, 0.55, 0.5));
  return colour * keep + water * (1.0 - keep);
}

void main() {
  const uvec2 id = gl_GlobalInvocationID.xy;
  const vec2 size = vec2(trace.t[80], trace.t[81]);
  if (any(greaterThanEqual(id, grid.xy)) || float(id.x) >= size.x || float(id.y) >= size.y) return;
  const vec2 pixel = (vec2(id) + 0.5 + vec2(trace.t[76], trace.t[77])) / size;
  const vec2 ndc = vec2(pixel.x * 2.0 - 1.0, 1.0 - pixel.y * 2.0);
  const vec3 eye = vec3At(32);
  const float tanHalf = trace.t[35], aspect = trace.t[39];
  const vec3 direction =
      normalize(vec3At(44) + vec3At(36) * (ndc.x * tanHalf * aspect) + vec3At(40) * (ndc.y * tanHalf));
  // One query over every mask finds the nearest of the solid things, the glass and the surface at once (the
  // sand on its own mask where it casts no shadow).
  const Hit seen = castRay(eye, direction, 0x0Fu, kFar);
  const bool clear = seen.met && (seen.part == kGlass || seen.part == kSurface);
  vec3 colour;
  float distance = seen.met ? seen.distance : kFar;
  if (seen.met && !clear) {
    colour = shade(seen, direction);
  } else if (clear && seen.part == kSurface) {
    colour = underside(seen, direction);
  } else {
    const vec3 at = eye + direction * distance;
    colour = clear ? room(at, direction) * vec3(0.75, 0.88, 0.85) : vec3(0.0);
  }
  colour = veil(colour, min(distance, 1.2), direction);
  colour = clamp(mix(colour, vec3(0.05, 0.17, 0.2), isnan(colour)), vec3(0.0), vec3(64.0));
  imageStore(colourOut, ivec2(id), vec4(colour, 1.0));
  imageStore(depthOut, ivec2(id), vec4(distance));
  imageStore(pairOut, ivec2(id), vec4(0.0, newness(seen, size), 0.0, 0.0));
}
