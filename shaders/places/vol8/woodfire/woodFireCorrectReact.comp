#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_EXT_control_flow_attributes : require
layout(local_size_x = 8, local_size_y = 8, local_size_z = 8) in;
#include "woodFireShared.glsl"
#include "woodFirePlace.glsl"
layout(set = 0, binding = 160) uniform sampler linearClamp;
// The corrected advection (half the error a backward trip shows, kept within the values around the point the
// cell came from so it never rings), then the burning: the logs give off fuel in wandering tongues and keep their
// embers hot, fuel above the ignition heat burns into heat, smoke and flame, and everything fades with time and
// near the box's walls, and high in the box, so the tongues thin out as they rise rather than pool under its
// lid.
layout(set = 0, binding = 32) uniform texture3D velocity;
layout(set = 0, binding = 33) uniform texture3D gasIn;
layout(set = 0, binding = 34) uniform texture3D forward;
layout(set = 0, binding = 35) uniform texture3D backward;
layout(set = 0, binding = 36, rgba16f) uniform writeonly image3D gasOut;

vec4 corrected(ivec3 c) {
  const vec3 from = vec3(c) - gas.stepSeconds * texelFetch(velocity, c, 0).xyz / gas.cell;
  const ivec3 base = ivec3(floor(from));
  vec4 low = vec4(1e4), high = vec4(-1e4);
  [[dont_unroll]] for (int k = 0; k < 8; ++k) {
    const ivec3 at = clamp(base + ivec3(k & 1, (k >> 1) & 1, (k >> 2) & 1), ivec3(0), gasCells() - 1);
    const vec4 s = texelFetch(gasIn, at, 0);
    low = min(low, s);
    high = max(high, s);
  }
  const vec4 error = texelFetch(gasIn, c, 0) - texelFetch(backward, c, 0);
  return clamp(texelFetch(forward, c, 0) + 0.5 * error, low, high);
}

// How much the fire feeds a point with fuel: the coal bed behind the front log and in the gaps between the logs
// breathes it out in tongues that wander along the bed, and the logs give it off from a thin skin over their tops
// and backs, so the flames rise behind and between the logs and lick over them, and the logs' faces to the eye
// stay clear of fuel: each log stands dark and round before its flames rather than drowned inside them.
float tongues(vec2 at, float t) {
  return 0.65 * gasNoise(vec3(at * 22.0, t * 1.9)) + 0.45 * gasNoise(vec3(at * 47.0 + 3.1, t * 3.7));
}

// How much of a log's skin at a point gives off fuel: its top and the side turned from the eye, not its face.
float skinFeed(vec3 p, int i) {
  vec3 a, b;
  float r;
  woodLog(i, a, b, r);
  const vec3 u = normalize(b - a);
  const vec3 across = p - a - u * dot(p - a, u);
  const float facing = dot(across / max(length(across), 1e-5), normalize(vec3(0.0, 1.0, -0.8)));
  return smoothstep(-0.35, 0.45, facing);
}

float logFeed(vec3 p) {
  const float t = gas.flameClock;
  const float bed = smoothstep(0.31, 0.2, abs(p.x)) * smoothstep(0.17, 0.09, abs(p.z + 0.07)) *
                    smoothstep(0.03, -0.02, p.z) * (1.0 - smoothstep(0.03, 0.075, p.y));
  float skin = 0.0;
  [[dont_unroll]] for (int i = 0; i < 3; ++i) {
    bool endGrain;
    const float d = logDistance(p, i, endGrain);
    const float near = smoothstep(-0.012, 0.0, d) * smoothstep(0.03, 0.008, d);
    if (near > skin) skin = max(skin, near * skinFeed(p, i));
  }
  const float along = 0.7 * smoothstep(0.26, 0.16, abs(p.x));
  return max(bed, along * skin) * smoothstep(0.32, 0.8, tongues(p.xz + vec2(0.0, 0.4 * p.y), t));
}

void main() {
  const ivec3 c = ivec3(gl_GlobalInvocationID);
  if (outsideGrid(c)) return;
  vec4 s = max(corrected(c), vec4(0.0));
  const float dt = gas.stepSeconds;
  const vec3 p = cellMetres(c);
  const float feed = logFeed(p);
  const float embers = 1.0 - smoothstep(0.0, 0.035, p.y);
  s.z = min(1.2, s.z + dt * gas.fuelFeed * (1.0 + 0.5 * gas.kickGlow) * feed);
  s.x = max(s.x, (0.6 + 0.3 * gas.glow + 0.5 * gas.kickGlow) * feed * embers + 0.9 * feed);
  const float lit = smoothstep(gas.ignition, gas.ignition + 0.4, s.x);
  const float burnt = s.z * (1.0 - exp(-gas.burnRate * dt)) * lit;
  s.z -= burnt;
  s.x += burnt * gas.heatRelease;
  s.y += burnt * gas.smokeYield;
  s.w = dt > 0.0 ? min(2.5, burnt / (dt * gas.burnRate) * 2.0) : s.w;
  s.x *= exp(-gas.coolRate * dt * (0.4 + 0.3 * s.x));
  s.y *= exp(-0.6 * dt);
  s.z *= exp(-1.5 * dt);
  const vec3 inBox = (vec3(c) + 0.5) / vec3(gasCells());
  const float wall = smoothstep(0.97, 0.5, inBox.y) * smoothstep(0.0, 0.1, min(inBox.x, 1.0 - inBox.x)) *
                     smoothstep(0.0, 0.1, min(inBox.z, 1.0 - inBox.z));
  s.xyw *= mix(exp(-gas.wallFade * dt), 1.0, wall);
  imageStore(gasOut, c, min(s, vec4(6.0, 4.0, 1.5, 2.5)));
}
