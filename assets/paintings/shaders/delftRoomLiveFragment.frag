#version 460
#extension GL_GOOGLE_include_directive : require
// Four tulips in a jug standing in the Delft room's doorway, each stem a spring that the music bends: the first
// two follow the whole music, the third its high bands and the fourth its low ones.
#include "paintingLive.glsl"

// The doorway's foot in world metres, found from the room (thing 0) and the doorway (thing 1) as the painting's
// scene finds it: where the jug stands (xyz) and the doorway's width (w).
vec4 doorwayFoot() {
  const vec3 room = max(thingSize(0), vec3(1.0)), door = thingSize(1);
  const vec3 p0 = frame.rows[15].xyz, p1 = frame.rows[16].xyz;
  const float width = door.x < 0.3 ? 0.3 : min(door.x, room.z - 0.2);
  const float height = door.y < 0.3 ? 0.3 : min(door.y, room.y - 0.25);
  const float nearest = p0.z - room.z / 2.0 + 0.1 + width / 2.0;
  const float along = p1.z < nearest ? nearest : min(p1.z, p0.z + room.z / 2.0 - 0.1 - width / 2.0);
  const float sill = p1.y < 0.15 ? 0.15 : min(room.y - 0.1 - height, p1.y);
  return vec4(p0.x - room.x / 2.0 - 0.2, sill, along, width);
}

void main() {
  if (frame.rows[15].w <= 0.0 || frame.rows[16].w <= 0.0) discard;
  const vec4 foot = doorwayFoot();
  const vec3 jug = foot.xyz;
  vec3 drawn = vec3(0.0);
  float nearest = 1e9;
  const vec3 base = seenAt(jug);
  if (base.z <= 0.0) discard;
  const float pixel = metresAPixel(base.z);
  // The jug: blue and white earthenware.
  const vec3 jugTop = seenAt(jug + vec3(0.0, 0.16, 0.0));
  if (pixelsToSegment(base.xy, jugTop.xy) < 0.055 / pixel) {
    const float band = step(0.5, fract((pictureCoordinate.y - jugTop.y) / max(base.y - jugTop.y, 1e-5) * 5.0));
    drawn = mix(vec3(0.86, 0.86, 0.82), vec3(0.18, 0.28, 0.55), band * 0.8);
    nearest = base.z;
  }
  for (int k = 0; k < 4; ++k) {
    const float lean = (float(k) - 1.5) * 0.05;
    const float bend = 0.09 * liveValue(k) * (k % 2 == 0 ? 1.0 : -1.0);
    const vec3 root = jug + vec3(0.0, 0.15, lean * 0.3);
    const vec3 head = jug + vec3(0.02 * float(k % 2), 0.42 + 0.03 * float(k), lean + bend);
    const vec3 a = seenAt(root), b = seenAt(head);
    if (pixelsToSegment(a.xy, b.xy) < max(0.006 / pixel, 0.7) && nearest > 1e8) {
      drawn = vec3(0.22, 0.42, 0.16);
      nearest = b.z;
    }
    if (pixelsToSegment(b.xy, b.xy + vec2(0.0, -0.001)) < 0.028 / pixel) {
      const vec3 petal = k == 2 ? vec3(0.95, 0.82, 0.3) : vec3(0.82, 0.16, 0.14);
      drawn = petal * (0.8 + 0.2 * liveValue(0));
      nearest = b.z;
    }
  }
  if (nearest > 1e8) discard;
  colour = vec4(drawn, 1.0);
}
