#version 460
// The night shore traced, one ray a traced pixel: the beach found on the finest sheet that holds it (its height
// with the turtles' tracks pressed in, refined along the ray), the sea beyond it with the moon's path and the
// foam of the small waves, the turtles on the sand, and above them the baked sky under drifting clouds. Besides
// the colour it writes the distance and how new each pixel is, judged by how far it moved since the view of the
// previous scene, so that the stretch keeps still pixels and renews moving ones.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;
layout(push_constant) uniform Grid { uvec4 grid; };
#include "sandriftShared.glsl"
#include "sandriftTurtle.glsl"
layout(std430, set = 0, binding = 0) readonly buffer SceneBlock { SandScene scene; };
layout(std430, set = 0, binding = 1) readonly buffer FrameBlock {
  vec4 sheets[4];  // unused, the first row's z, the cell, the width
  vec4 firstX;
  vec4 heights;
  vec4 box;
  vec2 sampleAt;
  float one;
  float unused0;
  float presence;
  float distance;
  float travel;
  float travelStep;
  uint turtleCount;
} frame;
layout(std430, set = 0, binding = 2) readonly buffer Placed { PlacedTurtle placed[]; };
layout(std430, set = 0, binding = 3) readonly buffer PreviousBlock { SandScene previous; };
layout(set = 0, binding = 32) uniform texture2D sandA0;
layout(set = 0, binding = 33) uniform texture2D sandA1;
layout(set = 0, binding = 34) uniform texture2D sandA2;
layout(set = 0, binding = 35) uniform texture2D sandA3;
layout(set = 0, binding = 36) uniform texture2D sandB0;
layout(set = 0, binding = 37) uniform texture2D sandB1;
layout(set = 0, binding = 38) uniform texture2D sandB2;
layout(set = 0, binding = 39) uniform texture2D sandB3;
layout(set = 0, binding = 40) uniform texture2D sky;
layout(set = 0, binding = 41) uniform texture2D clouds;
layout(set = 0, binding = 42) uniform texture2D reflection;
layout(set = 0, binding = 43, rgba16f) uniform writeonly image2D colourOut;
layout(set = 0, binding = 44, r32f) uniform writeonly image2D depthOut;
layout(set = 0, binding = 45, rg16f) uniform writeonly image2D pairOut;
layout(set = 0, binding = 46) uniform texture2D tracks0;
layout(set = 0, binding = 47) uniform texture2D tracks1;
layout(set = 0, binding = 48) uniform texture2D grain;
layout(set = 0, binding = 160) uniform sampler linearClamp;
layout(set = 0, binding = 165) uniform sampler linearRepeat;
layout(set = 0, binding = 166) uniform sampler levelsRepeat;
#include "sandriftLight.glsl"

const float kFar = 3000.0;

// How much of a sheet holds p: 1 well inside its window, falling to 0 at its edges so that sheets blend.
float sheetWeight(int k, vec2 p) {
  const vec4 s = frame.sheets[k];
  const float across = s.w * s.z, down = frame.heights[k] * s.z;
  const float ex = min(p.x - frame.firstX[k], frame.firstX[k] + across - p.x) / across;
  const float ez = min(p.y - s.y, s.y + down - p.y) / down;
  return smoothstep(0.0, 0.06, min(ex, ez));
}

vec2 sheetPoint(int k, vec2 p) {
  const vec4 s = frame.sheets[k];
  return vec2(p.x / (s.w * s.z), (p.y - s.y) / (frame.heights[k] * s.z));
}

// A whole level, so that a look-up filters one level, not two.
float sheetLevel(int k, float footprint) { return round(log2(max(footprint / frame.sheets[k].z, 1.0))); }

vec4 sandAOf(int k, vec2 uv, float level) {
  switch (k) {
    case 0: return textureLod(sampler2D(sandA0, levelsRepeat), uv, level);
    case 1: return textureLod(sampler2D(sandA1, levelsRepeat), uv, level);
    case 2: return textureLod(sampler2D(sandA2, levelsRepeat), uv, level);
    default: return textureLod(sampler2D(sandA3, levelsRepeat), uv, level);
  }
}

vec4 sandBOf(int k, vec2 uv, float level) {
  switch (k) {
    case 0: return textureLod(sampler2D(sandB0, levelsRepeat), uv, level);
    case 1: return textureLod(sampler2D(sandB1, levelsRepeat), uv, level);
    case 2: return textureLod(sampler2D(sandB2, levelsRepeat), uv, level);
    default: return textureLod(sampler2D(sandB3, levelsRepeat), uv, level);
  }
}

vec4 tracksOf(int k, vec2 uv, float level) {
  if (k == 0) return textureLod(sampler2D(tracks0, levelsRepeat), uv, level);
  return textureLod(sampler2D(tracks1, levelsRepeat), uv, level);
}

// The finest sheet holding p and its weight; -1 beyond the widest.
int finestSheet(vec2 p, out float weight) {
  for (int k = 0; k < 4; ++k) {
    weight = sheetWeight(k, p);
    if (weight > 0.0) return k;
  }
  weight = 0.0;
  return -1;
}

// The beach's height and slopes at p from the finest sheet alone, for finding the ray's hit.
vec3 roughBeachAt(vec2 p, float footprint) {
  float weight;
  const int k = finestSheet(p, weight);
  if (k < 0) return beachHeight(p, 1.0, scene);
  return sandAOf(k, sheetPoint(k, p), sheetLevel(k, footprint)).xyz;
}

// The beach at p for a pixel covering `footprint`: x height, yz slopes, w dampness; the tracks' own record in
// `stirred` (height, slopes, how much sand was turned).
vec4 beachAt(vec2 p, float footprint, out vec4 stirred, out int k, out float weight) {
  k = finestSheet(p, weight);
  stirred = vec4(0.0);
  if (k < 0) return vec4(beachHeight(p, 1.0, scene), 0.0);
  vec4 a = sandAOf(k, sheetPoint(k, p), sheetLevel(k, footprint));
  if (weight < 1.0 && k < 3) {
    a = mix(sandAOf(k + 1, sheetPoint(k + 1, p), sheetLevel(k + 1, footprint)), a, weight);
  }
  if (k < 2) {
    stirred = weight * tracksOf(k, sheetPoint(k, p), sheetLevel(k, footprint));
    if (k == 0 && weight < 1.0) stirred += (1.0 - weight) * tracksOf(1, sheetPoint(1, p), sheetLevel(1, footprint));
  }
  return a;
}

float seaLevel(float x) {
  return scene.shoreTilt * (kWaterLineZ - scene.zOffset) + scene.swash * sin(0.7 * scene.clock + 0.13 * x);
}

// The nearest hit of a ray with an ellipsoid whose axes are the columns of `axes`, scaled by `radii`.
float ellipsoidHit(vec3 o, vec3 d, vec3 centre, mat3 axes, vec3 radii, out vec3 normal) {
  const vec3 lo = (transpose(axes) * (o - centre)) / radii;
  const vec3 ld = (transpose(axes) * d) / radii;
  const float a = dot(ld, ld), b = dot(lo, ld), c = dot(lo, lo) - 1.0;
  const float h = b * b - a * c;
  normal = vec3(0.0, 1.0, 0.0);
  if (h < 0.0) return kFar;
  const float t = (-b - sqrt(h)) / a;
  if (t <= 0.0) return kFar;
  normal = normalize(axes * ((lo + t * ld) / radii));
  return t;
}

// A turtle seen along the ray: its shell, head and four flippers. Answers the distance (kFar when missed), the
// normal and what was hit (0 shell, 1 skin).
float turtleHit(vec3 o, vec3 d, PlacedTurtle t, out vec3 normal, out int part, out vec3 local) {
  const vec3 ahead = vec3(t.pose.x, 0.0, t.pose.y);
  const vec3 side = vec3(t.pose.y, 0.0, -t.pose.x);
  const mat3 axes = mat3(ahead, vec3(0.0, 1.0, 0.0), side);
  const float L = t.look.x, W = t.look.y;
  float best = kFar;
  vec3 n;
  float hit = ellipsoidHit(o, d, t.body.xyz, axes, vec3(L, 0.42 * W, W), n);
  if (hit < best) { best = hit; normal = n; part = 0; }
  hit = ellipsoidHit(o, d, t.body.xyz + ahead * 1.12 * L + vec3(0.0, 0.04 * W, 0.0), axes, vec3(0.3, 0.22, 0.24) * L, n);
  if (hit < best) { best = hit; normal = n; part = 1; }
  const float stroke = sin(t.pose.z);
  for (int f = 0; f < 4; ++f) {
    const float s = (f & 1) == 0 ? 1.0 : -1.0;
    const bool front = f < 2;
    const float swing = (front ? 0.35 : -0.25) * stroke * s;
    const vec3 flipperAhead = normalize(ahead * cos(swing) + side * s * sin(swing) * (front ? 0.6 : 0.4));
    const vec3 flipperSide = normalize(cross(vec3(0.0, 1.0, 0.0), flipperAhead)) * s;
    const mat3 flipperAxes = mat3(flipperSide, vec3(0.0, 1.0, 0.0), cross(flipperSide, vec3(0.0, 1.0, 0.0)));
    const vec3 root = t.body.xyz + ahead * (front ? 0.45 : -0.7) * L + side * s * 0.8 * W - vec3(0.0, 0.2 * W, 0.0);
    const vec3 reach = front ? vec3(0.75 * L, 0.05 * L, 0.22 * L) : vec3(0.35 * L, 0.05 * L, 0.2 * L);
    hit = ellipsoidHit(o, d, root + flipperSide * reach.x * 0.8, flipperAxes, reach, n);
    if (hit < best) { best = hit; normal = n; part = 1; }
  }
  local = transpose(axes) * (o + best * d - t.body.xyz) / vec3(L, W, W);
  return best;
}

vec3 reflected(vec3 r, float level) {
  const float azimuth = atan(r.z, r.x);
  const float elevation = asin(clamp(r.y, 0.0, 1.0));
  const vec2 uv = vec2(azimuth / kTau, 1.0 - elevation / (0.5 * 3.1415927));
  return textureLod(sampler2D(reflection, levelsRepeat), vec2(uv.x, clamp(uv.y, 0.0, 0.999)), level).rgb;
}

vec3 turtleColour(vec3 d, vec3 n, int part, vec3 local, PlacedTurtle t) {
  const vec3 l = moonDirection(scene);
  vec3 albedo;
  if (part == 0) {
    // Scutes: plates of the shell, darker at their seams, a reddish brown under the moon.
    const vec2 plate = local.xz * vec2(2.2, 2.6);
    const float seam = smoothstep(0.06, 0.0, abs(fract(plate.x + 0.5 * step(0.5, fract(plate.y))) - 0.5) - 0.44);
    albedo = mix(vec3(0.55, 0.32, 0.15), vec3(0.42, 0.30, 0.16), t.look.z) * (1.0 - 0.45 * seam);
  } else {
    albedo = vec3(0.50, 0.44, 0.36);
  }
  const float lit = max(dot(n, l), 0.0);
  const float shine = pow(max(dot(reflect(d, n), l), 0.0), 60.0) * (part == 0 ? 1.5 : 0.4);
  return albedo * (moonLight() * 0.8 * lit + skyLight() * 3.0 * (0.6 + 0.4 * n.y)) + moonLight() * shine +
         0.15 * reflected(reflect(d, n), 3.0) * (part == 0 ? 1.0 : 0.3);
}

// The beach's colour at p under the moon: sand, damp and wet sand, turned sand in the tracks, glints of grains
// and shells, and the turtles' soft shadows.
vec3 sandColour(vec3 d, vec3 p, float footprint, float sea) {
  vec4 stirred;
  int k;
  float weight;
  const vec4 a = beachAt(p.xz, footprint, stirred, k, weight);
  vec4 b = vec4(0.78, 0.74, 0.64, 0.0);
  if (k >= 0) {
    b = sandBOf(k, sheetPoint(k, p.xz), sheetLevel(k, footprint));
    if (weight < 1.0 && k < 3) {
      b = mix(sandBOf(k + 1, sheetPoint(k + 1, p.xz), sheetLevel(k + 1, footprint)), b, weight);
    }
  }
  vec3 n = normalize(vec3(-(a.y + stirred.y), 1.0, -(a.z + stirred.z)));
  const float grainLevel = log2(max(footprint / scene.grainCell, 1.0));
  const vec4 g = textureLod(sampler2D(grain, levelsRepeat), p.xz / (scene.grainCell * 1024.0), grainLevel);
  const float fine = exp2(-0.5 * grainLevel);
  const vec3 grainNormal = normalize(n + vec3(g.x, 0.0, g.y) * fine);
  const vec3 l = moonDirection(scene);
  // The last wave's reach keeps a band of sand wet and shining.
  const float edge = kWaterLineZ + (scene.shoreTilt * (kWaterLineZ - scene.zOffset) - sea) / scene.shoreTilt;
  const float wet = max(smoothstep(edge - 1.1, edge - 0.05, p.z), 0.6 * smoothstep(0.5, 1.0, a.w));
  vec3 albedo = b.rgb * mix(1.0, g.w, fine) * (1.0 - 0.4 * stirred.w) * mix(1.0, 0.5, wet);
  float shadow = 1.0;
  for (uint i = 0u; i < frame.turtleCount && frame.presence > 0.0; ++i) {
    const vec4 body = placed[i].body;
    const vec2 off = p.xz - body.xz + 0.35 * l.xz / max(l.y, 0.2) * (0.8 * body.w);
    if (dot(off, off) > 4.0 * body.w * body.w) continue;
    const PlacedTurtle t = placed[i];
    shadow *= 1.0 - 0.7 * t.pose.w * exp(-dot(off, off) / (t.look.x * t.look.y * 1.6));
  }
  const float lit = max(dot(grainNormal, l), 0.0) * shadow;
  vec3 colour = albedo * (moonLight() * 0.3 * lit + skyLight() * (0.55 + 0.45 * n.y) * mix(1.0, shadow, 0.5));
  const vec3 r = reflect(d, mix(n, vec3(0.0, 1.0, 0.0), 0.5 * wet));
  const float fresnel = 0.03 + 0.97 * pow(1.0 - max(dot(-d, n), 0.0), 5.0);
  colour += wet * fresnel * reflected(r, mix(4.0, 1.0, wet));
  const float twinkle = 0.5 + 0.5 * sin(scene.clock * 3.0 + 40.0 * g.w);
  const float glint = g.z * fine * pow(max(dot(reflect(d, grainNormal), l), 0.0), 60.0) * twinkle;
  colour += moonLight() * (scene.grainStrength * glint + 0.3 * b.a * lit);
  return colour;
}

// The sea where the ray meets it: moonlit ripples running in, the sky and the moon's path in them, the sand
// shining through the shallows and foam along the breaking lines and the water's edge.
vec3 seaColour(vec3 o, vec3 d, float t, float level, float footprint) {
  const vec3 p = o + t * d;
  const float c = scene.clock;
  vec2 slope = vec2(0.0);
  const vec3 waves[4] = vec3[4](vec3(0.10, 1.6, 0.9), vec3(-0.35, 2.7, 1.3), vec3(0.55, 4.3, 1.9), vec3(-0.8, 7.9, 2.6));
  for (int i = 0; i < 4; ++i) {
    const vec2 dir = normalize(vec2(waves[i].x, -1.0));
    const float k = waves[i].y, a = 0.018 / k * exp(-footprint * k * 0.5);
    slope += dir * a * k * cos(k * dot(dir, p.xz) + waves[i].z * c);
  }
  const vec3 n = normalize(vec3(-slope.x, 1.0, -slope.y));
  const vec3 r = reflect(d, n);
  const float fresnel = 0.02 + 0.98 * pow(1.0 - max(dot(-d, n), 0.0), 5.0);
  const vec3 l = moonDirection(scene);
  vec3 colour = fresnel * reflected(r, 1.0) + moonLight() * 9.0 * pow(max(dot(r, l), 0.0), 300.0);
  const float depth = max(level - scene.shoreTilt * (p.z - scene.zOffset), 0.0);
  const float clear = exp(-3.0 * depth * 8.0 / scene.waterClarity);
  const vec3 floorColour = vec3(0.30, 0.28, 0.22) * (moonLight() * 0.3 * l.y + skyLight());
  colour += (1.0 - fresnel) * mix(vec3(0.002, 0.008, 0.012), floorColour, clear);
  // Foam: where the water thins onto the sand, and on the lines of the small breakers running in.
  const float shore = smoothstep(0.035, 0.0, depth);
  const float breaker = fract(0.09 * c - 0.5 * (p.z - kWaterLineZ) + 0.1 * noise2(p.xz * vec2(0.2, 0.5), 0x42524B52u));
  const float line = smoothstep(0.9, 1.0, breaker) * smoothstep(kWaterLineZ + 9.0, kWaterLineZ + 1.5, p.z) *
                     smoothstep(kWaterLineZ + 0.3, kWaterLineZ + 1.2, p.z);
  const float lace = noise2(p.xz * vec2(2.0, 6.0) + vec2(0.0, c * 0.3), 0x4C414345u);
  const float foam = clamp(shore * (0.6 + 0.6 * lace) + line * smoothstep(0.35, 0.7, lace), 0.0, 1.0);
  colour = mix(colour, vec3(0.7, 0.72, 0.75) * (moonLight() * 0.3 * max(l.y, 0.15) + skyLight()), foam);
  return colour;
}

vec3 skyColour(vec3 o, vec3 d, vec2 uv) {
  vec3 colour = textureLod(sampler2D(sky, linearClamp), uv, 0.0).rgb;
  if (d.y > 0.004) {
    const float reach = (scene.cloudHeight - o.y) / d.y;
    const vec2 drift = vec2(-0.6, 0.25) * scene.clock;
    const vec2 at = (o.xz + reach * d.xz + drift - frame.box.xy) / (frame.box.z * 24.0);
    const float cover = textureLod(sampler2D(clouds, linearRepeat), at, 0.0).r * smoothstep(0.004, 0.12, d.y);
    const float toMoon = max(dot(d, moonDirection(scene)), 0.0);
    const vec3 cloud = vec3(0.018, 0.021, 0.030) + vec3(0.25, 0.26, 0.28) * pow(toMoon, 30.0) * (1.2 - cover);
    colour = mix(colour, cloud, cover * 0.92);
  }
  return colour;
}

// How far, in traced pixels, the point seen along d (at t; the sky when t is kFar) moved since the previous
// scene's view.
float pixelsMoved(vec3 o, vec3 d, float t, vec2 uv, float aspect) {
  const vec3 before = t >= kFar ? d : normalize(o + t * d - eyeAt(previous));
  vec3 forward, right, up;
  viewAxes(previous, forward, right, up);
  const float spread = tan(radians(previous.fieldOfView) * 0.5);
  const float ahead = max(dot(before, forward), 1e-3);
  const vec2 then = vec2(0.5 + 0.5 * dot(before, right) / (ahead * spread * aspect),
                         0.5 - 0.5 * dot(before, up) / (ahead * spread));
  return length((then - uv) * vec2(scene.tracedWidth, scene.tracedHeight));
}

void main() {
  const uvec3 id = gl_GlobalInvocationID;
  if (any(greaterThanEqual(id, grid.xyz)) || id.x >= scene.tracedWidth || id.y >= scene.tracedHeight) return;
  const ivec2 at = ivec2(id.xy);
  const vec2 size = vec2(scene.tracedWidth, scene.tracedHeight);
  const vec2 uv = (vec2(at) + frame.sampleAt) / size;
  const float aspect = size.x / size.y;
  const vec3 o = eyeAt(scene);
  const vec3 d = rayThrough(uv, aspect, scene);
  const float pixelAngle = 2.0 * tan(radians(scene.fieldOfView) * 0.5) / size.y;

  float t = kFar;
  const float fall = d.y - scene.shoreTilt * d.z;
  if (fall < -1e-4) {
    t = min((scene.shoreTilt * (o.z - scene.zOffset) - o.y) / fall, kFar);
    // The beach departs from its mean fall by centimetres near the sea and by the dunes' rise behind: a few
    // Newton steps along the ray from the plane's hit find it.
    for (int i = 0; i < 3 && t < kFar; ++i) {
      const vec3 p = o + t * d;
      const vec3 a = roughBeachAt(p.xz, t * pixelAngle);
      const float closing = min(d.y - dot(a.yz, d.xz), -0.04);
      t = clamp(t - (p.y - a.x) / closing, 0.05, kFar);
    }
  }
  const float sea = seaLevel(o.x + t * d.x);
  const float seaT = d.y < 0.0 ? (sea - o.y) / d.y : kFar;
  float hitT = min(t, seaT);
  vec3 colour;
  if (hitT >= kFar) {
    colour = skyColour(o, d, uv);
  } else if (seaT < t) {
    colour = seaColour(o, d, seaT, sea, seaT * pixelAngle);
  } else {
    colour = sandColour(d, o + t * d, t * pixelAngle, sea);
  }
  if (hitT < kFar) {
    // Haze over the far water and dunes.
    const vec3 horizon = skyRadiance(normalize(vec3(d.x, 0.02, d.z)), scene);
    colour = mix(colour, horizon, 1.0 - exp(-hitT / 700.0));
  }
  float newness = clamp(0.15 + 0.6 * pixelsMoved(o, d, hitT, uv, aspect), 0.0, 1.0);
  if (seaT < t) newness = max(newness, 0.5);
  for (uint i = 0u; i < frame.turtleCount && frame.presence > 0.0; ++i) {
    const vec4 body = placed[i].body;
    const vec3 toCentre = body.xyz - o;
    const float along = dot(toCentre, d);
    if (along <= 0.0 || along - body.w > hitT) continue;
    if (dot(toCentre, toCentre) - along * along > body.w * body.w) continue;
    const PlacedTurtle turtle = placed[i];
    if (turtle.pose.w <= 0.0) continue;
    vec3 n, local;
    int part;
    const float hit = turtleHit(o, d, turtle, n, part, local);
    if (hit >= hitT) continue;
    hitT = hit;
    colour = mix(colour, turtleColour(d, n, part, local, turtle), turtle.pose.w);
    newness = 1.0;
  }
  imageStore(colourOut, at, vec4(colour * scene.exposure * frame.one, 1.0));
  imageStore(depthOut, at, vec4(hitT));
  imageStore(pairOut, at, vec4(0.0, newness, 0.0, 0.0));
}
