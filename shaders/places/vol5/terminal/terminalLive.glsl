// What Terminal B's four live draws share: the live block, the suitcases' buffer, the baked hall, the valves'
// record, the probe, the pictures shown, the three attachments read in place (1: light and distance, 2: facing
// and kind, 3: how much water covers the pixel) and the four outputs every draw writes whole.
#include "terminalScene.glsl"
layout(std430, set = 0, binding = 16) readonly buffer TerminalLive { float v[28]; } live;
layout(std430, set = 0, binding = 17) readonly buffer TerminalCases { vec4 rows[]; } cases;
layout(set = 0, binding = 96) uniform texture2D hallPicture;
layout(set = 0, binding = 97) uniform texture2D valvesRecord;
layout(set = 0, binding = 98) uniform texture2D hallProbe;
layout(set = 0, binding = 99) uniform texture2D currentPicture;
layout(set = 0, binding = 100) uniform texture2D previousPicture;
layout(set = 0, binding = 160) uniform sampler terminalLinear;
layout(input_attachment_index = 1, set = 0, binding = 177) uniform subpassInput lightAndDistance;
layout(input_attachment_index = 2, set = 0, binding = 178) uniform subpassInput facingAndKind;
layout(input_attachment_index = 3, set = 0, binding = 179) uniform subpassInput waterCover;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 frame;
layout(location = 1) out vec4 lightOut;
layout(location = 2) out vec4 facingOut;
layout(location = 3) out float coverOut;

// Kinds over the hall's: 10 a suitcase, 11 a leash, 12 the board.
bool partLeftOut(int bit) { return (int(live.v[6]) & (1 << bit)) != 0; }

vec3 terminalEye() { return terminalEyeWay(pictureCoordinate, max(live.v[0], 1e-3)); }

// The probe's light from a direction, through the octahedral fold it was traced in; the hall's mean without it.
vec3 probeLight(vec3 way) {
  if (live.v[5] < 0.5) return vec3(0.35, 0.36, 0.4);
  way /= abs(way.x) + abs(way.y) + abs(way.z);
  vec2 f = way.xz;
  if (way.y < 0.0) f = (1.0 - abs(f.yx)) * sign(f);
  return texture(sampler2D(hallProbe, terminalLinear), f * 0.5 + 0.5).rgb;
}

// The fountain's colour made more vivid: the phrases' colours lie between two hues, and the lamps under the
// water show them stronger.
vec3 fountainColour() {
  const vec3 colour = vec3(live.v[8], live.v[9], live.v[10]);
  return max(mix(vec3(dot(colour, vec3(0.2126, 0.7152, 0.0722))), colour, 2.2), vec3(0.0));
}

void passThrough(vec4 light, vec4 facing, float cover) {
  frame = vec4(light.rgb, 1.0);
  lightOut = light;
  facingOut = facing;
  coverOut = cover;
}
