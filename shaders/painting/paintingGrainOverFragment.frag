#version 460
#extension GL_GOOGLE_include_directive : require
// A map laid over the painting where it is on the screen. The grain map colours each tile by the grain left in
// screen levels: clear under half a level, then blue at a half, green at 2, yellow at 8 and red at 32 or more. The
// importance map shows the order the tiles want rays: solid red first, fading through orange to faint yellow
// last, clear where none are needed. The steering map shows the tiles the next steered pass traces.
layout(std430, set = 0, binding = 16) readonly buffer OverBlock {
  vec4 head;   // the share of tiles a steered pass traces, the map (0 grain, 1 importance, 2 steering), 0, 0
  vec4 place;  // the picture's width as a share of the screen's, its left edge, its traced width and height
} over;
layout(set = 0, binding = 96) uniform texture2D shownMap;
layout(set = 0, binding = 161) uniform sampler nearestSampler;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const float clearLevels = 0.5;

vec4 grainColour(float levels) {
  if (levels < clearLevels) return vec4(0.0);
  const vec3 steps[4] = vec3[](vec3(0.1, 0.3, 1.0), vec3(0.1, 0.9, 0.2), vec3(1.0, 0.9, 0.1), vec3(1.0, 0.1, 0.05));
  const float at = clamp(log2(levels / clearLevels) / 2.0, 0.0, 3.0);  // a half, 2, 8, 32: two octaves a step
  const int low = min(int(at), 2);
  return vec4(mix(steps[low], steps[low + 1], at - float(low)), 0.55);
}

vec4 orderColour(float order) {
  if (order <= 0.0) return vec4(0.0);
  const vec3 colourOf = mix(vec3(1.0, 0.95, 0.45), mix(vec3(1.0, 0.55, 0.1), vec3(1.0, 0.05, 0.0), order),
                            min(order * 2.0, 1.0));
  return vec4(colourOf, mix(0.15, 0.75, order));
}

void main() {
  const float share = max(over.place.x, 1e-4);
  const vec2 at = vec2((pictureCoordinate.x - over.place.y) / share, pictureCoordinate.y);
  if (at.x < 0.0 || at.x > 1.0) discard;
  const vec4 map = texture(sampler2D(shownMap, nearestSampler), at);
  const int mode = int(over.head.y + 0.5);
  colour = mode == 0 ? grainColour(map.r) : mode == 1 ? orderColour(map.r)
         : map.r > 0.5 ? vec4(1.0, 0.2, 0.1, 0.5) : orderColour(map.g) * vec4(1.0, 1.0, 1.0, 0.4);
}
