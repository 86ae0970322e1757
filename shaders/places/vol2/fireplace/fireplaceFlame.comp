#version 460
// The flames' volume grid, rebuilt every frame over the burner's box: red the glowing density (the flames'
// light, with the pilot's), green the same weighted by heat, so that heat = green / red runs from the burner's
// hot root to the cooler tips. Each flame is a teardrop that licks upward, its edge torn by moving noise.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 4, local_size_y = 4, local_size_z = 4) in;
layout(push_constant) uniform Grid { uvec4 grid; };
#include "fireplaceShared.glsl"
layout(set = 0, binding = 32, rg16f) uniform writeonly image3D flameGrid;

void main() {
  const uvec3 cell = gl_GlobalInvocationID;
  const ivec3 size = imageSize(flameGrid);
  if (any(greaterThanEqual(ivec3(cell), size))) return;
  const vec3 f = (vec3(cell) + 0.5) / vec3(size);
  const vec3 p = mix(fp.boxMinFlash.xyz, fp.boxMax.xyz, f);
  const float clock = fp.fire.w;
  const float burner = fp.boxMinFlash.y;
  vec2 sum = vec2(0.0);
  if (termOn(2u)) {
    // One torn edge for the cell, shared by the flames that reach it; a flame farther off than it can lick is
    // passed over before any of its shape is worked out.
    const float torn = valueNoise(vec3(p.x * 14.0, p.y * 9.0 - clock * 3.1, p.z * 14.0 + clock * 0.7));
    for (int i = 0; i < int(fp.fire.z); ++i) {
      const Flame flame = fp.flames[i];
      if (abs(p.x - flame.place.x) > 2.5 * flame.place.w) continue;
      const float height = max(flame.place.y - burner, 0.02);
      const float h = (p.y - burner) / height;
      if (h < 0.0 || h > 1.35) continue;
      const float seed = float(i) * 7.31;
      const float lick = sin(h * 7.0 - clock * (5.0 + 0.2 * float(i % 5)) + seed) * 0.025 * h;
      const vec2 off = vec2(p.x - flame.place.x - lick - (torn - 0.5) * 0.05 * h, (p.z - flame.place.z) * 1.4);
      const float shape = flame.place.w * (0.55 + 1.1 * sqrt(max(h, 0.0)) * (1.0 - 0.78 * h)) * (0.8 + 0.4 * torn);
      const float inside = 1.0 - smoothstep(0.45 * shape, shape, length(off));
      const float fade = (1.0 - smoothstep(0.7, 1.3 + 0.2 * torn, h)) * smoothstep(-0.02, 0.06, h);
      const float glow = inside * fade * dot(flameGlow(flame), vec3(0.3333));
      sum += vec2(glow, glow * clamp(1.0 - h, 0.0, 1.0));
    }
  }
  imageStore(flameGrid, ivec3(cell), vec4(sum, 0.0, 0.0));
}
