#version 460
#extension GL_GOOGLE_include_directive : require
// Terminal B's live frame begins with the baked hall: its light, the distance and facing of what each pixel's
// line meets first, and the board that shows the user's picture or video, hung from the ceiling beyond the
// fountain and sized to the picture's aspect. The board is read from the hall's floor up while its rectangle
// runs from the picture's top row down, so in the upside-down hall the picture stands upright on the screen.
#include "terminalLive.glsl"

const vec3 kBoard = vec3(-17.0, 7.2, -0.4);

vec4 boardPicture(vec2 across, texture2D picture, int rect, int board) {
  const vec2 halfSize = vec2(live.v[board], live.v[board + 1]);
  if (halfSize.x <= 0.0 || any(greaterThan(abs(across), halfSize))) return vec4(0.0);
  const vec2 uv = vec2(0.5 + 0.5 * across.x / halfSize.x, 0.5 + 0.5 * across.y / halfSize.y);
  const vec2 at = vec2(live.v[rect], live.v[rect + 1]) + uv * vec2(live.v[rect + 2], live.v[rect + 3]);
  return vec4(texture(sampler2D(picture, terminalLinear), at).rgb, 1.0);
}

void main() {
  const vec3 way = terminalEye();
  const Hit hit = terminalTrace(kEye, way);
  vec3 light = texture(sampler2D(hallPicture, terminalLinear), pictureCoordinate).rgb;
  vec4 facing = vec4(hit.normal, hit.kind);
  float distance = hit.t;
  const float toBoard = (kBoard.x - kEye.x) / way.x;
  if (live.v[12] > 0.5 && !partLeftOut(9) && toBoard > 0.0 && toBoard < distance) {
    const vec3 at = kEye + way * toBoard;
    const vec2 across = vec2(at.z - kBoard.z, at.y - kBoard.y);
    const float fade = live.v[13];
    const vec4 now = boardPicture(across, currentPicture, 16, 24);
    const vec4 before = fade > 0.0 ? boardPicture(across, previousPicture, 20, 26) : vec4(0.0);
    const vec4 shown = mix(before, now, fade > 0.0 ? fade : 1.0);
    const vec2 rim = max(vec2(live.v[24], live.v[25]), vec2(live.v[26], live.v[27]) * step(0.0, fade - 1e-3)) + 0.12;
    if (shown.a > 0.0) {
      light = shown.rgb * 1.4;
      distance = toBoard;
      facing = vec4(1.0, 0.0, 0.0, 12.0);
    } else if (all(lessThan(abs(across), rim))) {
      light = vec3(0.02, 0.022, 0.03);
      distance = toBoard;
      facing = vec4(1.0, 0.0, 0.0, 12.0);
    }
  }
  passThrough(vec4(light, distance), facing, 0.0);
}
