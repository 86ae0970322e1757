#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// The felt table under the lamp: a pool of warm light on green baize, a shallow tray where the puzzle goes with a
// faint print of the picture as a guide, and the box's lid beside it with the picture, the number of pieces and
// the maker's name. Drawn at the far depth, so that everything on the table covers it.
#include "jigsawView.glsl"
#include "lowbias32.glsl"

layout(set = 0, binding = 96) uniform texture2D currentPicture;
layout(set = 0, binding = 97) uniform texture2D nextPicture;
layout(set = 0, binding = 98) uniform texture2D lidWords;
layout(set = 0, binding = 160) uniform sampler tableLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const vec2 kLidCentre = vec2(0.56, 0.33);
const vec2 kLidHalf = vec2(0.12, 0.165);
const float kLidTurn = -0.1;

float fibre(vec2 p) {
  const uvec2 cell = uvec2(ivec2(floor(p * 900.0)) + 100000);
  return float(lowbias32(cell.x * 1973u + cell.y * 9277u) & 0xffffu) / 65535.0;
}

vec3 shownPicture(vec2 uv) {
  if (jigsaw.v[2] < 0.5) return ownColours(uv);
  vec3 picture = texture(sampler2D(currentPicture, tableLinear), pictureTexel(uv, 4, 8)).rgb;
  if (jigsaw.v[1] > 0.0 && jigsaw.v[5] > 0.0) {
    picture = mix(picture, texture(sampler2D(nextPicture, tableLinear), pictureTexel(uv, 5, 12)).rgb, jigsaw.v[1]);
  }
  return picture;
}

// How much ink of word line `line` covers the point `at` (0 to 1 across the line's box on the lid).
float wordInk(int line, vec2 at, vec2 box) {
  const vec4 rect = vec4(jigsaw.v[16 + 4 * line], jigsaw.v[17 + 4 * line], jigsaw.v[18 + 4 * line],
                         jigsaw.v[19 + 4 * line]);
  if (rect.z <= rect.x || rect.w <= rect.y) return 0.0;
  const vec2 size = vec2(textureSize(lidWords, 0));
  const float lineAspect = (rect.z - rect.x) * size.x / max((rect.w - rect.y) * size.y, 1.0);
  // The line keeps its shape inside its box, centred.
  vec2 scale = vec2(1.0);
  if (lineAspect > box.x / box.y) scale.y = (box.x / lineAspect) / box.y;
  else scale.x = (box.y * lineAspect) / box.x;
  const vec2 inLine = (at - 0.5) / scale + 0.5;
  if (any(lessThan(inLine, vec2(0.0))) || any(greaterThan(inLine, vec2(1.0)))) return 0.0;
  return texture(sampler2D(lidWords, tableLinear), mix(rect.xy, rect.zw, inLine)).r;
}

// The lid at lid coordinates (0, 0) top left to (1, 1) bottom right: cream card, the picture above, the words.
vec3 lid(vec2 s) {
  vec3 card = vec3(0.85, 0.8, 0.68);
  const vec2 pictureMin = vec2(0.08, 0.06), pictureMax = vec2(0.92, 0.45);
  if (all(greaterThan(s, pictureMin)) && all(lessThan(s, pictureMax))) {
    const vec2 uv = (s - pictureMin) / (pictureMax - pictureMin);
    return shownPicture(vec2(uv.x, 1.0 - uv.y));
  }
  const vec3 band = vec3(0.55, 0.1, 0.08);
  if (s.y > 0.48 && s.y < 0.5) card = band;
  const vec2 lidSize = 2.0 * kLidHalf;
  float ink = 0.0;
  const vec4 boxes[3] = vec4[3](vec4(0.1, 0.53, 0.9, 0.72), vec4(0.1, 0.72, 0.9, 0.82), vec4(0.06, 0.86, 0.94, 0.95));
  for (int line = 0; line < 3; ++line) {
    const vec4 box = boxes[line];
    if (s.x < box.x || s.x > box.z || s.y < box.y || s.y > box.w) continue;
    ink = max(ink, wordInk(line, (s - box.xy) / (box.zw - box.xy), (box.zw - box.xy) * lidSize));
  }
  return mix(card, s.y > 0.85 ? band : vec3(0.06, 0.05, 0.05), ink);
}

vec2 intoLid(vec2 p) {
  const vec2 d = p - kLidCentre;
  const float c = cos(kLidTurn), s = sin(kLidTurn);
  return vec2(c * d.x + s * d.y, -s * d.x + c * d.y);
}

void main() {
  gl_FragDepth = 1.0;
  const vec3 eye = eyePosition();
  const vec3 sight = sightThrough(pictureCoordinate);
  if (sight.z > -1e-4) {
    colour = vec4(0.01, 0.008, 0.006, 1.0);
    return;
  }
  const vec3 p = eye + sight * (-eye.z / sight.z);
  const vec3 up = vec3(0.0, 0.0, 1.0);
  const float grain = fibre(p.xy) * 0.5 + fibre(p.xy * 0.37 + 11.0) * 0.5;
  vec3 surface = vec3(0.035, 0.13, 0.075) * (0.85 + 0.3 * grain);
  float light = 1.0;

  // The tray: a shallow rim around the board and a faint grey print of the picture as a guide inside.
  const vec2 halfSize = vec2(0.3975, 0.265);
  const vec2 inBoard = (p.xy - vec2(0.0, 0.006)) / halfSize;
  const float edge = max(abs(inBoard.x) * halfSize.x - halfSize.x, abs(inBoard.y) * halfSize.y - halfSize.y);
  if (edge < 0.0) {
    const vec2 uv = vec2(0.5 + 0.5 * inBoard.x, 0.5 - 0.5 * inBoard.y);
    const float guide = dot(shownPicture(uv), vec3(0.3, 0.5, 0.2));
    surface = mix(vec3(0.16, 0.15, 0.13), vec3(0.3, 0.29, 0.26), guide) * (0.9 + 0.15 * grain);
  } else if (edge < 0.012) {
    surface = vec3(0.32, 0.2, 0.11) * (0.8 + 0.4 * smoothstep(0.0, 0.012, edge));
  }
  light *= 1.0 - 0.35 * smoothstep(0.025, 0.0, abs(edge - 0.006)) * step(edge, 0.0);

  // The box's lid, with its soft shadow on the felt.
  const vec2 l = intoLid(p.xy);
  const vec2 outside = abs(l) - kLidHalf;
  const float lidEdge = length(max(outside, 0.0)) + min(max(outside.x, outside.y), 0.0);
  const vec2 shadowOutside = abs(intoLid(p.xy - vec2(0.012, 0.01))) - kLidHalf;
  const float shadowEdge = length(max(shadowOutside, 0.0)) + min(max(shadowOutside.x, shadowOutside.y), 0.0);
  light *= 1.0 - 0.55 * smoothstep(0.03, -0.005, shadowEdge) * step(0.0, lidEdge);
  if (lidEdge < 0.0) surface = lid((l + kLidHalf) / (2.0 * kLidHalf)) * (0.95 + 0.05 * grain);

  const vec3 lit = surface * (lampLight(p, up) * light + vec3(0.02, 0.022, 0.03));
  colour = vec4(lit, 1.0);
}
