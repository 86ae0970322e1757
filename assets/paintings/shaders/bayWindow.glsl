// The bay-window room's live things: what moves beyond the bay's glass (thing 1), and the lights wound round the
// tree (thing 3) before it, turning with the music. Everything else is the traced room's.
#include "festiveLive.glsl"
#include "bayPanes.glsl"

const int kTreeLights = 36;

// The tree's needles at a point of its upright middle plane, or a negative alpha outside it.
vec4 treeNeedles(vec2 p, float height, float sway) {
  const float up = (p.y - 0.18) / max(height - 0.18, 0.1);
  if (up < 0.0 || up > 1.0) return vec4(-1.0);
  const float tier = fract(up * 6.0);
  const float radius = 0.72 * (1.0 - up) * (0.75 + 0.25 * tier);
  if (abs(p.x - sway * up) > radius) return vec4(-1.0);
  const float shade = 0.55 + 0.45 * tier - 0.3 * abs(p.x) / max(radius, 0.01);
  return vec4(vec3(0.05, 0.17, 0.08) * shade, 1.0);
}

// The tree's lights: the colour of the light this pixel is inside, of `level` brightness, turned by `turn`.
vec3 treeLights(float height, float level, float turn, float fast, float flash) {
  vec3 lit = vec3(0.0);
  const vec3 foot = thingWorld(3, vec3(0.0));
  for (int k = 0; k < kTreeLights; ++k) {
    const float along = (float(k) + 0.5) / float(kTreeLights);
    const float a = float(k) * 2.39996 + turn;
    const float y = 0.22 + along * (height - 0.35), radius = 0.68 * (1.0 - (y - 0.18) / (height - 0.18));
    if (sin(a) < -0.2) continue;
    const vec3 seen = seenAt(foot + vec3(radius * cos(a), y, radius * sin(a)));
    const float size = max(0.03 / metresAPixel(seen.z), 1.5);
    if (pixelsToSegment(seen.xy, seen.xy) > size) continue;
    const vec3 hue = k % 4 == 0 ? vec3(1.0, 0.25, 0.2) : k % 4 == 1 ? vec3(1.0, 0.75, 0.3)
                   : k % 4 == 2 ? vec3(0.35, 0.5, 1.0) : vec3(0.4, 1.0, 0.45);
    const float twinkle = 0.65 + 0.35 * sin(fast + float(k) * 1.7);
    lit = hue * (0.15 + 1.6 * level * twinkle + 1.2 * flash);
  }
  return lit;
}

// The view through this pixel leaves the room through the bay's glass, not hidden by the tree's needles.
bool throughPanes() {
  float distance;
  if (!bayThroughGlass(frame.rows[0].xyz, viewThrough(pictureCoordinate), distance)) return false;
  const vec3 met = frontMet(3, 0.0);
  return met.z <= 0.0 || met.z > distance || treeNeedles(met.xy, thingSize(3).y, 0.0).a < 0.0;
}

// The tree's lights drawn over the traced tree: true when this pixel is one of them, with its colour.
bool treeDrawn(float level, float turn, float fast, float flash, out vec3 drawn) {
  drawn = treeLights(thingSize(3).y, level, turn, fast, flash);
  return dot(drawn, drawn) > 0.0;
}
