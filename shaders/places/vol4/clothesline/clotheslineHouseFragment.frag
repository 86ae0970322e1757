#version 460
// The homestead's stuff by material: white clapboard walls, weathered cedar shingles, grey porch boards, cream
// trim, a fieldstone foundation, dark glass that mirrors the sky, stained doors, the porch's shadowed base, iron,
// the chair's wood, grey posts, the red barn, the windmill's timber and galvanised wheel, the green sashes, the
// dark room behind an open sash, the lace curtain blowing from it, the bucket's water, the hatch's concrete, the
// black weathervane, the witch's broom, and the birds' feathers.
#extension GL_GOOGLE_include_directive : require
#include "clotheslineLight.glsl"
#include "valueNoise.glsl"

layout(location = 0) in vec3 worldPoint;
layout(location = 1) flat in vec3 faceNormal;
layout(location = 2) flat in float material;
layout(location = 0) out vec4 colour;

// The homestead frame's coordinates of a world point, for patterns that follow the house.
vec3 homesteadOf(vec3 p) {
  const vec4 turn = scene.rows[57];
  const vec2 d = p.xz - vec2(-1.799, -3.087);
  return vec3(d.x * turn.x + d.y * turn.y - 2.55, p.y, d.x * turn.z + d.y * turn.w);
}

// The swallows (24 on): a glossy blue-black back, a buff underside, a rust-red face and throat, dusky wings
// beneath. The hawk (28 on): a brown back, a cream underside with a dark belly band and wing edges, pale
// wings beneath, a rufous tail above and a pale one below, a horn-grey beak.
vec3 birdAlbedo(int m) {
  const vec3 colours[11] = vec3[11](vec3(0.035, 0.05, 0.12), vec3(0.80, 0.72, 0.58), vec3(0.50, 0.14, 0.07),
                                    vec3(0.16, 0.15, 0.15), vec3(0.30, 0.19, 0.11), vec3(0.84, 0.78, 0.66),
                                    vec3(0.28, 0.18, 0.10), vec3(0.76, 0.72, 0.64), vec3(0.62, 0.28, 0.13),
                                    vec3(0.84, 0.64, 0.48), vec3(0.40, 0.38, 0.33));
  return colours[clamp(m - 24, 0, 10)];
}

vec3 albedoOf(int m, vec3 h, vec3 n) {
  const float grain = valueNoise(h.xz * 9.0 + h.y * 3.0);
  if (m == 0) {
    const float board = smoothstep(0.0, 0.02, fract(h.y / 0.13)) * 0.12 + 0.88;
    return vec3(0.88, 0.86, 0.80) * board * (0.95 + 0.05 * grain);
  }
  if (m == 1) {
    const float course = fract(length(h.xy) / 0.14);
    const float shingle = valueNoise(vec2(floor(h.z / 0.22), floor(length(h.xy) / 0.14)) * 7.0);
    return vec3(0.30, 0.27, 0.25) * (0.75 + 0.35 * shingle) * (0.85 + 0.15 * smoothstep(0.0, 0.15, course));
  }
  if (m == 2) return vec3(0.55, 0.55, 0.52) * (0.9 + 0.1 * smoothstep(0.0, 0.05, fract(h.z / 0.09)));
  if (m == 3) return vec3(0.90, 0.88, 0.82);
  if (m == 4) return vec3(0.50, 0.48, 0.44) * (0.7 + 0.5 * valueNoise(h.xy * 6.0 + h.z * 6.0));
  if (m == 6) return vec3(0.05, 0.06, 0.07);
  if (m == 7) return vec3(0.30, 0.22, 0.15) * (0.85 + 0.2 * grain);
  if (m == 8) return vec3(0.20, 0.18, 0.15);
  if (m == 10) return vec3(0.16, 0.16, 0.17);
  if (m == 15) return vec3(0.18, 0.30, 0.22);
  if (m == 16) return vec3(0.03, 0.025, 0.02);
  if (m == 9) return vec3(0.86, 0.84, 0.78) * (0.9 + 0.1 * valueNoise(h.yz * 90.0));
  if (m == 11) return vec3(0.42, 0.28, 0.16) * (0.9 + 0.15 * grain);
  if (m == 12) return vec3(0.36, 0.31, 0.25) * (0.85 + 0.2 * grain);
  if (m == 13) {
    const float board = 0.9 + 0.1 * smoothstep(0.0, 0.04, fract((h.x + h.z) / 0.25));
    return vec3(0.50, 0.14, 0.10) * board * (0.85 + 0.2 * grain);
  }
  if (m == 14) return vec3(0.52, 0.50, 0.46) * (0.85 + 0.2 * grain);
  if (m == 17) return vec3(0.55, 0.45, 0.22) * (0.85 + 0.2 * grain);
  if (m == 19) return vec3(0.10, 0.16, 0.20);
  if (m == 21) return vec3(0.62, 0.63, 0.64);
  if (m == 22) return vec3(0.08, 0.08, 0.08);
  if (m == 20) return vec3(0.52, 0.51, 0.48) * (0.85 + 0.15 * grain);
  if (m >= 24) return birdAlbedo(m);
  return vec3(0.5, 0.45, 0.4) * (0.85 + 0.15 * grain);
}

void main() {
  const int m = int(material + 0.5);
  const vec3 n = normalize(faceNormal);
  const vec3 h = homesteadOf(worldPoint);
  // A gable's upright end is wall, though its prism is roof stuff: the barn's red, elsewhere white clapboard.
  const bool gableEnd = m == 1 && abs(n.y) < 0.2;
  const bool barn = length(worldPoint.xz - vec2(-22.0, -44.0)) < 8.0;
  const vec3 albedo = albedoOf(gableEnd ? (barn ? 13 : 0) : m, h, n);
  const float lit = sunLit(worldPoint + n * 0.03);
  vec3 shaded = litSurface(albedo, n, lit, 1.0, 0.0);
  const vec3 toEye = normalize(eyePoint() - worldPoint);
  if (m == 6) {
    // Old glass mirrors the sky at a glance.
    const float fresnel = 0.08 + 0.5 * pow(1.0 - max(dot(n, toEye), 0.0), 4.0);
    shaded += clearSky(reflect(-toEye, n)) * fresnel;
  } else if (m == 24) {
    // A swallow's back shines steel-blue where it catches the sky.
    shaded += clearSky(reflect(-toEye, n)) * (0.04 + 0.25 * pow(1.0 - abs(dot(n, toEye)), 3.0));
  }
  colour = filmed(hazed(shaded, -toEye, length(worldPoint - eyePoint())));
}
