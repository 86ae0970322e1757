#version 460
#extension GL_GOOGLE_include_directive : require
// The two candles' flames, leaning and glowing with the music, and the lace fan on the table opening its
// pleated sector on the attacks, as wide and to the side its scene allows.
#include "paintingLive.glsl"

const int fan = 3;

bool flameAt(int candle, out vec3 shade) {
  if (frame.rows[15 + candle].w <= 0.0) return false;
  const vec3 size = thingSize(candle);
  const float lean = clamp(liveValue(0), -1.0, 1.0), glow = clamp(liveValue(2), 0.0, 1.0);
  const vec3 root = seenAt(thingWorld(candle, vec3(0.0, size.y, 0.0)));
  const vec3 tip = seenAt(thingWorld(candle, vec3(0.012 * lean, size.y + 0.035 + 0.01 * glow, 0.0)));
  if (root.z <= 0.0) return false;
  const vec2 pixels = liveSize(), p = pictureCoordinate * pixels, a = root.xy * pixels, ab = (tip.xy - root.xy) * pixels;
  const float t = clamp(dot(p - a, ab) / max(dot(ab, ab), 1e-6), 0.0, 1.0);
  const float width = 0.008 / metresAPixel(root.z) * sin(3.14159 * min(t * 1.3 + 0.15, 1.0)) + 0.5;
  const float d = length(p - (a + ab * t));
  if (d > width) return false;
  shade = mix(vec3(1.0, 0.62, 0.22), vec3(1.0, 0.95, 0.8), (1.0 - d / width) * (0.5 + 0.5 * glow));
  return true;
}

bool fanAt(out vec3 shade) {
  if (frame.rows[15 + fan].w <= 0.0) return false;
  const vec3 size = thingSize(fan);
  const float span = max(0.02, size.x), open = clamp(liveValue(7), 0.0, 1.0);
  const float widest = liveValue(8), side = liveValue(9) < 0.0 ? -1.0 : 1.0;
  const float closed = max(asin(clamp(size.z / (2.0 * span), 0.0, 1.0)), 0.03);
  const float halfAngle = mix(closed, max(widest, closed), open), offset = side * (halfAngle - closed);
  // The pivot lies halfAngle the fan's length behind its middle; the sector is traced on the table's top.
  const vec3 pivot = thingWorld(fan, vec3(-span / 2.0, size.y, 0.0));
  const vec3 seenPivot = seenAt(pivot);
  if (seenPivot.z <= 0.0) return false;
  const float turn = atan(frame.rows[63 + fan].y, frame.rows[63 + fan].x);
  for (int ring = 0; ring < 12; ++ring) {
    for (int spoke = 0; spoke <= 16; ++spoke) {
      const float angle = turn + offset - halfAngle + 2.0 * halfAngle * float(spoke) / 16.0;
      const float reach = span * (float(ring) + 0.5) / 12.0;
      const vec3 at = seenAt(pivot + vec3(cos(angle), 0.0, sin(angle)) * reach);
      if (length((pictureCoordinate - at.xy) * liveSize()) < 0.9) {
        shade = mix(vec3(0.1, 0.08, 0.09), vec3(0.55, 0.12, 0.16), float(spoke % 2)) * (0.7 + 0.3 * float(ring) / 12.0);
        return true;
      }
    }
  }
  return false;
}

void main() {
  vec3 shade;
  if (flameAt(2, shade) || flameAt(8, shade) || fanAt(shade)) {
    colour = vec4(shade, 1.0);
    return;
  }
  discard;
}
