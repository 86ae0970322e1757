#version 460
#extension GL_GOOGLE_include_directive : require
// The cabin's air over the whole picture: its two windows (on thing 0's front) glowing with the music, puffs of
// smoke from the chimney (thing 1) drifting with the wind, the embers at its top with the bass, a star lantern
// hung where a section placed it, a fox trotting along the path through the trees, the snowman (thing 8) nodding
// and moving through his acts, and snow falling as the slow clock and the wind carry it. The cabin, its spruces
// and the snowman at rest are the traced picture's.
#define FESTIVE_PLATE
#include "festiveLive.glsl"

const vec3 kPathPoint = vec3(29.48, 0.0, -5.78), kPathWay = vec3(10.19, 0.0, 4.25) / 11.040769;

bool disc(vec3 world, float metres, out float shade) {
  const vec3 seen = seenAt(world);
  shade = 0.0;
  if (seen.z <= 0.0) return false;
  const float r = max(metres / metresAPixel(seen.z), 0.8), d = pixelsToSegment(seen.xy, seen.xy);
  shade = 1.0 - d / r;
  return d < r;
}

bool segment(vec3 a, vec3 b, float metres) {
  const vec3 sa = seenAt(a), sb = seenAt(b);
  return sa.z > 0.0 && sb.z > 0.0 && pixelsToSegment(sa.xy, sb.xy) < max(metres / metresAPixel(sa.z), 0.7);
}

bool smoke(out vec3 drawn) {
  const vec3 top = thingWorld(1, vec3(0.0, thingSize(1).y + 0.2, 0.0));
  float shade;
  for (int k = 0; k < 8; ++k) {
    const float age = liveValue(7 + 2 * k);
    if (age < 0.0) continue;
    const float wobble = sin(liveValue(8 + 2 * k) * 2.3 + age * 1.7) * 0.3;
    const vec3 at = top + vec3(age * (0.5 * liveValue(5) + 0.2) + wobble, age * 1.1, -0.3 * age);
    if (disc(at, 0.14 + 0.17 * age, shade)) {
      drawn = vec3(0.55, 0.58, 0.66) * (0.7 + 0.3 * shade) * (1.0 - age / 3.6) + vec3(0.35, 0.4, 0.5) * (age / 3.6);
      return true;
    }
  }
  return false;
}

bool windows(out vec3 drawn) {
  const vec3 size = thingSize(0);
  const vec3 met = frontMet(0, size.z * 0.5 + 0.02);
  if (met.z <= 0.0) return false;
  for (int w = 0; w < 2; ++w) {
    const vec2 centre = vec2(w == 0 ? -1.3 : 1.3, 1.6);
    const vec2 d = abs(met.xy - centre);
    if (d.x < 0.55 && d.y < 0.5) {
      const bool bar = d.x < 0.04 || d.y < 0.04;
      const float glow = liveValue(0) * (0.8 + 0.4 * liveValue(3));
      drawn = bar ? vec3(0.2, 0.12, 0.06) : vec3(1.0, 0.62, 0.25) * (0.5 + 1.6 * glow) * (1.0 - 0.3 * d.y);
      return true;
    }
  }
  return false;
}

bool fox(out vec3 drawn) {
  const float time = liveValue(23);
  if (time < 0.0) return false;
  const float reach = liveValue(24);
  const float way = reach < 0.0 ? -1.0 : 1.0, size = abs(reach);
  const float along = way * (1.6 * time - 4.0 - 0.5 * size) - 14.0;
  const vec3 body = kPathPoint + kPathWay * along + vec3(0.0, 0.35, 0.0);
  const float trot = sin(time * 12.0) * 0.06;
  const vec3 tail = body - kPathWay * way * 0.55 + vec3(0.0, 0.1, 0.0);
  const vec3 head = body + kPathWay * way * 0.45 + vec3(0.0, 0.15 + trot, 0.0);
  if (hidden(length(body - frame.rows[0].xyz), 0.3)) return false;
  const vec3 fur = liveValue(25) > 2.5 ? vec3(0.3, 0.28, 0.26) : vec3(0.7, 0.32, 0.1);
  if (segment(body - kPathWay * way * 0.35, body + kPathWay * way * 0.3, 0.16) || segment(body, head, 0.1) ||
      segment(body, tail, 0.07) || segment(body, body - vec3(0.0, 0.35 - trot, 0.0), 0.04)) {
    drawn = fur;
    return true;
  }
  return false;
}

bool snowman(out vec3 drawn) {
  const vec3 foot = thingWorld(8, vec3(0.0));
  const float move = liveValue(35), moveTime = liveValue(36);
  const float hop = move == 1.0 ? abs(sin(moveTime * 8.7)) * 0.15 : 0.0;
  const float lean = move == 3.0 ? 0.1 * sin(moveTime * 3.0) : 0.0;
  float shade;
  const vec3 headAt = foot + vec3(lean + 0.06 * liveValue(34), 1.3 + hop, 0.0);
  if (disc(headAt, 0.2, shade)) {
    drawn = vec3(0.9, 0.92, 0.98) * (0.55 + 0.45 * shade);
    return true;
  }
  if (disc(foot + vec3(lean * 0.5, 0.85 + hop, 0.0), 0.28, shade) || disc(foot + vec3(0.0, 0.38 + hop, 0.0), 0.4, shade)) {
    drawn = vec3(0.88, 0.9, 0.96) * (0.5 + 0.5 * shade);
    return true;
  }
  const float wave = move == 2.0 || move == 6.0 || move == 7.0 ? sin(moveTime * 9.0) * 0.5 : 0.0;
  const vec3 shoulder = foot + vec3(0.25, 0.9 + hop, 0.0);
  if (segment(shoulder, shoulder + vec3(0.45 * cos(0.5 + wave), 0.45 * sin(0.5 + wave), 0.0), 0.03)) {
    drawn = vec3(0.25, 0.15, 0.08);
    return true;
  }
  return false;
}

void main() {
  vec3 drawn;
  float shade;
  // The star lantern a section hung, fading over four and a half seconds.
  const float sign = liveValue(26);
  if (sign >= 0.0 && sign < 4.5) {
    const vec3 lantern = thingWorld(0, vec3(liveValue(27) * thingSize(0).x * 0.5, liveValue(28) + 1.2, thingSize(0).z * 0.5 + 0.1));
    if (disc(lantern, 0.18, shade)) {
      colour = vec4(vec3(1.0, 0.85, 0.45) * (1.0 + 2.0 * shade) * (1.0 - sign / 4.5), 1.0);
      return;
    }
  }
  if (smoke(drawn) || windows(drawn) || fox(drawn) || snowman(drawn)) {
    colour = vec4(drawn, 1.0);
    return;
  }
  // Embers at the chimney's top.
  if (liveValue(2) > 0.02 && disc(thingWorld(1, vec3(0.0, thingSize(1).y + 0.05, 0.0)), 0.22, shade)) {
    colour = vec4(vec3(1.0, 0.4, 0.1) * liveValue(2) * 2.0 * shade, 1.0);
    return;
  }
  float bright = 0.0;
  if (festiveFlake(liveValue(4) * 2.0 + liveValue(1) * 0.5, 0.14, liveValue(6) * 0.8, bright)) {
    colour = vec4(vec3(0.82, 0.86, 0.96) * bright, 1.0);
    return;
  }
  discard;
}
