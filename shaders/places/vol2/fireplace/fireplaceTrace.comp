#version 460
// One sample a pixel of the room from the camera. What stays still (the ceiling panels' and lamp's light on the
// room, from the light map once it is baked) is added to a running mean that converges; what moves with the
// music (the fire's light on the room, the flames seen in the opening and in the brass, the television and the
// prints) is drawn over that mean from a short mean of its own, so that the picture is clean yet follows the fire.
#extension GL_EXT_ray_query : require
#extension GL_EXT_buffer_reference : require
#extension GL_EXT_shader_explicit_arithmetic_types_int64 : require
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;
layout(push_constant) uniform Grid { uvec4 grid; };
#include "fireplaceShared.glsl"
#include "fireplaceScene.glsl"
layout(set = 0, binding = 32, rgba32f) uniform image2D traceSum;
layout(set = 0, binding = 33, rgba16f) uniform writeonly image2D converged;
layout(set = 0, binding = 34) uniform texture2D lightMap;
layout(set = 0, binding = 35, rgba16f) uniform image2D traceAux;
layout(set = 0, binding = 36) uniform texture3D flameGrid;
layout(set = 0, binding = 37) uniform texture2D television;
layout(set = 0, binding = 38) uniform texture2D olderPicture;
layout(set = 0, binding = 39) uniform texture2D newestPicture;
layout(set = 0, binding = 40) uniform texture2D fadingPicture;
layout(set = 0, binding = 160) uniform sampler linearClamp;

// The share of this frame's sample in the running mean of what moves.
const float kMovingShare = 0.3;

// Light at a place split in two: what holds still and what follows the fire.
struct Shade {
  vec3 still;
  vec3 moving;
};

// The light the room bounces without the fire: the baked map where there is one, else traced here.
vec3 stillLight(Hit hit, inout uint state) {
  if (fp.constants.w > 0.5 && any(greaterThan(hit.lightMap, vec2(0.0)))) {
    return textureLod(sampler2D(lightMap, linearClamp), hit.lightMap, 0.0).rgb;
  }
  // Until the map is baked, a plain share stands for the light the room bounces.
  return lampLight(hit.place + hit.normal * 2e-3, hit.normal, state) + vec3(0.09, 0.08, 0.065);
}

// The fire's light bounced about the room: a warm fill that rises and falls with the flames.
vec3 fireFill() {
  float glow = 0.0;
  for (int i = 0; i < int(fp.fire.z); ++i) glow += dot(flameGlow(fp.flames[i]), vec3(0.3333));
  return vec3(1.0, 0.55, 0.25) * glow * 0.0016 * (1.0 + 0.3 * fp.boxMinFlash.w);
}

// The flames seen along a ray up to `far`: their glow marched through the grid.
vec3 flamesAlong(vec3 origin, vec3 direction, float far, float dither) {
  if (!termOn(2u)) return vec3(0.0);
  const vec3 low = fp.boxMinFlash.xyz, high = fp.boxMax.xyz;
  const vec3 inverse = 1.0 / (direction + vec3(equal(direction, vec3(0.0))) * 1e-6);
  const vec3 a = (low - origin) * inverse, b = (high - origin) * inverse;
  const float enter = max(max(max(min(a.x, b.x), min(a.y, b.y)), min(a.z, b.z)), 0.0);
  const float leave = min(min(max(a.x, b.x), max(a.y, b.y)), min(max(a.z, b.z), far));
  if (leave <= enter) return vec3(0.0);
  // About five steps for every four cells of the grid's depth, which the rays toward the wall mostly cross.
  const int steps = max(textureSize(flameGrid, 0).z * 5 / 4, 8);
  const float step = (leave - enter) / float(steps);
  const float e = clamp(fp.fire.y, 0.0, 1.0);
  const vec2 weights = vec2(0.16 * e + 0.42, 0.2 * e + 0.12);
  vec3 sum = vec3(0.0);
  for (int k = 0; k < steps; ++k) {
    const vec3 p = origin + direction * (enter + (float(k) + dither) * step);
    const vec2 cell = textureLod(sampler3D(flameGrid, linearClamp), (p - low) / (high - low), 0.0).rg;
    if (cell.r <= 1e-4) continue;
    sum += flameColour(clamp(cell.g / cell.r, 0.0, 1.0), weights) * cell.r * step;
  }
  return sum * 2.2;
}

// A print's own picture when none is chosen: a quiet abstract of warm and cool fields.
vec3 printedAbstract(vec2 q, bool left) {
  if (left) {
    vec3 c = mix(vec3(0.82, 0.52, 0.32), vec3(0.93, 0.8, 0.6), smoothstep(-0.7, 0.6, q.y));
    c = mix(c, vec3(0.24, 0.2, 0.26), smoothstep(0.02, 0.0, length(q - vec2(0.12, 0.1)) - 0.32));
    return mix(c, vec3(0.55, 0.36, 0.24), step(q.y, -0.35));
  }
  vec3 c = mix(vec3(0.3, 0.4, 0.46), vec3(0.7, 0.76, 0.74), smoothstep(-0.8, 0.8, q.y + 0.2 * sin(q.x * 3.0)));
  const float band = smoothstep(0.03, 0.0, abs(q.y + 0.25 * q.x - 0.05) - 0.05);
  return mix(c, vec3(0.86, 0.62, 0.36), band);
}

vec3 pictureAt(int which, vec2 uv) {
  if (which == 0) return textureLod(sampler2D(olderPicture, linearClamp), uv, 0.0).rgb;
  if (which == 1) return textureLod(sampler2D(newestPicture, linearClamp), uv, 0.0).rgb;
  return textureLod(sampler2D(fadingPicture, linearClamp), uv, 0.0).rgb;
}

// A framed print: a thin dark frame, a white mount and the picture fitted inside it.
vec3 printColour(vec3 p) {
  const bool left = p.x < 0.0;
  const vec2 centre = vec2(left ? -fp.prints.x : fp.prints.x, fp.prints.y);
  const vec2 q = (p.xy - centre) / fp.prints.z;
  if (max(abs(q.x), abs(q.y)) > 0.94) return vec3(0.025, 0.022, 0.02);
  const float aspect = left ? fp.printFadeAspects.y : fp.printFadeAspects.z;
  const vec2 inset = aspect <= 0.0 ? vec2(0.7) : (aspect > 1.0 ? vec2(0.7, 0.7 / aspect) : vec2(0.7 * aspect, 0.7));
  if (abs(q.x) > inset.x || abs(q.y) > inset.y) return vec3(0.86, 0.85, 0.81);
  if (aspect <= 0.0) return printedAbstract(q / inset, left);
  // Slideshow pictures are stored bottom row first.
  const vec2 uv = vec2(q.x / inset.x, q.y / inset.y) * 0.5 + 0.5;
  if (left) return pictureAt(0, uv);
  const vec3 newest = pictureAt(1, uv);
  return fp.printFadeAspects.x > 0.0 ? mix(pictureAt(2, uv), newest, fp.printFadeAspects.x) : newest;
}

// The television's screen: the window of its picture, or dark glass when there is none.
vec3 screenColour(vec3 p) {
  const vec4 window = fp.televisionWindow;
  if (window.z == 0.0 || window.w == 0.0) return vec3(0.0);
  const vec2 st = vec2((p.x + fp.television.x) / (2.0 * fp.television.x),
                       (fp.television.z - p.y) / max(fp.television.z - fp.television.y, 1e-3));
  const vec2 size = vec2(textureSize(television, 0));
  const float level = max(log2(size.x / max(fp.traceSize.x * 0.45, 1.0)), 0.0);
  return textureLod(sampler2D(television, linearClamp), window.xy + st * window.zw, level).rgb * 0.8;
}

// A diffuse place's light: its colour times the light arriving, still and moving apart.
Shade diffuse(Hit hit, vec3 albedo, inout uint state) {
  Shade shade;
  shade.still = albedo * stillLight(hit, state) / kPi;
  shade.moving = albedo * (fireLight(hit.place + hit.normal * 2e-3, hit.normal) + fireFill()) / kPi;
  return shade;
}

Shade shadeHit(Hit hit, vec3 direction, float dither, inout uint state) {
  Shade shade;
  shade.still = vec3(0.0);
  shade.moving = vec3(0.0);
  if (!hit.met) return shade;
  if (isMetal(hit.material)) {
    const vec3 tint = albedoOf(hit.material, hit.place);
    const vec3 mirrored = reflect(direction, hit.normal);
    const vec3 from = hit.place + hit.normal * 2e-3;
    const Hit seen = traceRoom(from, mirrored, 30.0);
    const float facing = 1.0 - max(dot(-direction, hit.normal), 0.0);
    const vec3 sheen = tint + (1.0 - tint) * pow(facing, 5.0);
    if (seen.met && !isMetal(seen.material)) {
      const Shade far = diffuse(seen, albedoOf(seen.material, seen.place), state);
      shade.still = sheen * far.still;
      shade.moving = sheen * far.moving;
    }
    shade.moving += sheen * flamesAlong(from, mirrored, seen.distance, dither);
    const Shade soft = diffuse(hit, tint * 0.12, state);
    shade.still += soft.still;
    shade.moving += soft.moving;
    return shade;
  }
  if (hit.material == kPrints) {
    // A print's picture may change at any frame, so once the light map gives its light without noise the print
    // is drawn anew each frame; while the map bakes, its traced light converges with the rest.
    const Shade lit = diffuse(hit, printColour(hit.place), state);
    if (fp.constants.w > 0.5) {
      shade.moving = lit.still + lit.moving;
      return shade;
    }
    return lit;
  }
  shade = diffuse(hit, albedoOf(hit.material, hit.place), state);
  if (hit.material == kTelevision) shade.moving += screenColour(hit.place);
  return shade;
}

// The ceiling panels and the lamp seen directly, when they lie nearer than what the ray met.
vec3 lightsSeen(vec3 origin, vec3 direction, float far) {
  for (int i = 0; i < int(fp.constants.z); ++i) {
    const FireLight light = fp.lights[i];
    const vec3 n = normalize(cross(light.halfU.xyz, light.halfV.xyz));
    const float along = dot(direction, n);
    if (abs(along) < 1e-5) continue;
    const float t = dot(light.centre.xyz - origin, n) / along;
    if (t <= 0.0 || t > far + 2e-3) continue;
    const vec3 d = origin + direction * t - light.centre.xyz;
    const vec2 q = vec2(dot(d, light.halfU.xyz) / dot(light.halfU.xyz, light.halfU.xyz),
                        dot(d, light.halfV.xyz) / dot(light.halfV.xyz, light.halfV.xyz));
    if (max(abs(q.x), abs(q.y)) <= 1.0) return light.radiance.xyz * 0.35;
  }
  return vec3(-1.0);
}

void main() {
  const ivec2 pixel = ivec2(gl_GlobalInvocationID.xy);
  if (pixel.x >= int(fp.traceSize.x) || pixel.y >= int(fp.traceSize.y)) return;
  const uint samples = uint(fp.jitterSample.z);
  uint state = hashOf(uint(pixel.x) * 73856093u ^ uint(pixel.y) * 19349663u ^ samples * 83492791u);
  const float dither = float(hashOf(uint(pixel.x) * 1973u + uint(pixel.y) * 9277u) >> 8) * (1.0 / 16777216.0);
  const vec2 ndc = ((vec2(pixel) + 0.5 + fp.jitterSample.xy) * fp.traceSize.zw) * 2.0 - 1.0;
  const float tanHalf = fp.eyeTan.w;
  const vec3 direction = normalize(fp.forwardAspect.xyz + ndc.x * tanHalf * fp.forwardAspect.w * fp.rightZero.xyz -
                                   ndc.y * tanHalf * fp.upZero.xyz);
  const vec3 eye = fp.eyeTan.xyz;
  const Hit hit = traceRoom(eye, direction, 40.0);
  Shade shade;
  const vec3 panel = lightsSeen(eye, direction, hit.distance);
  if (panel.x >= 0.0) {
    shade.still = panel;
    shade.moving = vec3(0.0);
  } else {
    shade = shadeHit(hit, direction, dither, state);
  }
  shade.moving += flamesAlong(eye, direction, hit.distance, dither);
  // The running mean starts over with the picture, and again once the light map takes over from tracing.
  const float ready = fp.constants.w;
  const vec4 before = imageLoad(traceAux, pixel);
  const bool restart = samples == 0u || abs(before.a - ready) > 0.5;
  const vec4 sum = (restart ? vec4(0.0) : imageLoad(traceSum, pixel)) + vec4(shade.still, 1.0);
  // What moves is a short running mean of the last few frames' samples: each frame's sample falls elsewhere in
  // its pixel, so the edges of the brass, the stones and the opening come out smooth rather than stepped by
  // the pixels traced, while the mean is short enough to keep up with the flames.
  const vec3 moving = restart ? shade.moving : mix(before.rgb, shade.moving, kMovingShare);
  imageStore(traceSum, pixel, sum);
  imageStore(traceAux, pixel, vec4(moving, ready));
  imageStore(converged, pixel, vec4(sum.rgb / sum.w + moving, 1.0));
}
