#version 460
#extension GL_GOOGLE_include_directive : require
// The village's live things over its board (thing 2): the ornaments swinging above it, the toy train and its
// puffs of smoke on the round track, the skater on the mirror pond, and three little firs swaying on the beat.
#include "festiveLive.glsl"

layout(set = 0, binding = 144) uniform texture2D villageHeldPicture;

const vec3 kBaubles[5] = vec3[5](vec3(0.8, 0.1, 0.1), vec3(0.9, 0.7, 0.2), vec3(0.2, 0.35, 0.85), vec3(0.85, 0.85, 0.9),
                                 vec3(0.15, 0.6, 0.3));

// The pixels from this one to a segment on the board between two points of its frame, at a height.
float toSegment(vec3 a, vec3 b) { return pixelsToSegment(seenAt(thingWorld(2, a)).xy, seenAt(thingWorld(2, b)).xy); }
float pixelsOf(vec3 local, float metres) { return metres / metresAPixel(max(seenAt(thingWorld(2, local)).z, 1e-3)); }

bool vehicle(int k, out vec3 drawn) {
  const vec2 at = vec2(liveValue(4 * k), liveValue(4 * k + 1)), way = vec2(liveValue(4 * k + 2), liveValue(4 * k + 3));
  const float halfLength = k == 0 ? 0.045 : 0.04;
  const vec3 a = vec3(at - way * halfLength, 0.0).xzy + vec3(0.0, 0.022, 0.0), b = vec3(at + way * halfLength, 0.0).xzy + vec3(0.0, 0.022, 0.0);
  if (toSegment(a, b) > pixelsOf(a, 0.018)) return false;
  const vec3 body = k == 0 ? vec3(0.08, 0.08, 0.1) : k == 1 ? vec3(0.6, 0.08, 0.06) : k == 2 ? vec3(0.1, 0.35, 0.15) : vec3(0.15, 0.2, 0.5);
  const float rod = 0.5 + 0.5 * sin(liveValue(16) * 4.0 + float(k));
  drawn = body * (0.8 + 0.4 * rod);
  return true;
}

// A little fir from its foot to its swaying top: a stub of trunk, then three tiers of boughs narrowing to the tip,
// each tier's top dusted with snow.
bool fir(vec3 foot, vec3 top, out vec3 drawn) {
  const vec2 size = liveSize(), p = pictureCoordinate * size;
  const vec2 a = seenAt(thingWorld(2, foot)).xy * size, ba = seenAt(thingWorld(2, top)).xy * size - a;
  const float along = dot(p - a, ba) / max(dot(ba, ba), 1e-6);
  if (along < 0.0 || along > 1.0) return false;
  const float across = abs((p.x - a.x) * ba.y - (p.y - a.y) * ba.x) / max(length(ba), 1e-6);
  const float base = pixelsOf(foot, 0.026);
  if (along < 0.12) {
    drawn = vec3(0.2, 0.12, 0.07);
    return across < 0.16 * base;
  }
  const float up = (along - 0.12) / 0.88, tier = fract(up * 3.0);
  if (across > base * (1.0 - up) * (1.0 - 0.45 * tier)) return false;
  drawn = tier > 0.78 ? vec3(0.85, 0.88, 0.93) : vec3(0.05, 0.2, 0.09) * (0.8 + 0.5 * tier);
  return true;
}

void main() {
  // The ornaments, nearest the eye first met.
  for (int k = 0; k < 40; ++k) {
    const vec4 seen = texelFetch(villageHeldPicture, ivec2(k, 0), 0);
    if (seen.z <= 0.0) continue;
    const float d = pixelsToSegment(seen.xy, seen.xy);
    if (d < max(seen.w, 1.0)) {
      const float shade = 1.0 - d / max(seen.w, 1.0);
      colour = vec4(kBaubles[(k + int(liveValue(61))) % 5] * (0.5 + 0.7 * shade) + vec3(0.3) * pow(shade, 8.0), 1.0);
      return;
    }
  }
  // Puffs of smoke over the track.
  for (int p = 0; p < 6; ++p) {
    const float opacity = liveValue(22 + 5 * p);
    if (opacity <= 0.2) continue;
    const vec3 centre = vec3(liveValue(18 + 5 * p), liveValue(19 + 5 * p), liveValue(20 + 5 * p));
    if (toSegment(centre, centre) < pixelsOf(centre, liveValue(21 + 5 * p) * 1.2)) {
      colour = vec4(vec3(0.85, 0.86, 0.9) * (0.6 + 0.4 * opacity), 1.0);
      return;
    }
  }
  vec3 drawn;
  for (int k = 0; k < 4; ++k) {
    if (vehicle(k, drawn)) {
      colour = vec4(drawn, 1.0);
      return;
    }
  }
  // The skater, leaning into her turns.
  const vec3 feet = vec3(liveValue(48), 0.0, liveValue(49));
  const vec3 head = feet + vec3(sin(liveValue(51)) * cos(liveValue(50) + 1.5708), 0.035, sin(liveValue(51)) * sin(liveValue(50) + 1.5708));
  if (toSegment(feet, head) < pixelsOf(feet, 0.004)) {
    colour = vec4(0.5, 0.1, 0.12, 1.0);
    return;
  }
  // Three little firs swaying with the middle bands on the beat.
  for (int j = 0; j < 3; ++j) {
    const vec3 foot = vec3(-0.05 + 0.18 * float(j), 0.0, 0.38 - 0.12 * float(j));
    if (fir(foot, foot + vec3(0.08 * liveValue(52 + j), 0.07, 0.0), drawn)) {
      colour = vec4(drawn, 1.0);
      return;
    }
  }
  // The rails and the pond on the board.
  const vec3 eye = frame.rows[0].xyz, way = viewThrough(pictureCoordinate);
  const vec3 board = thingWorld(2, vec3(0.0));
  if (way.y < 0.0) {
    const vec3 onBoard = eye + way * ((board.y - eye.y) / way.y) - board;
    const float r = length(onBoard.xz);
    if (abs(r - 0.4457) < 0.012) {
      colour = vec4(vec3(0.25, 0.2, 0.15) * (abs(r - 0.4457) > 0.006 ? 1.6 : 0.8), 1.0);
      return;
    }
    if (length(onBoard.xz / vec2(0.05, 0.032)) < 1.0) {
      colour = vec4(vec3(0.55, 0.65, 0.8) + 0.1 * sin(onBoard.x * 200.0), 1.0);
      return;
    }
  }
  discard;
}
