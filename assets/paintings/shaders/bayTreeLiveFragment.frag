#version 460
#extension GL_GOOGLE_include_directive : require
// The tree in the bay window at night: its lights follow the loudness and turn with the beat, a section flashes
// through them, and snow falls beyond the panes as slowly as the lights drift.
#include "bayWindow.glsl"

void main() {
  vec3 drawn;
  if (treeDrawn(liveValue(0), liveValue(6), liveValue(7), liveValue(2), drawn)) {
    colour = vec4(drawn, 1.0);
    return;
  }
  const vec2 pane = paneAt();
  if (pane.x < 0.0) discard;
  if (mullion(pane)) {
    colour = vec4(vec3(0.16, 0.12, 0.09) * (0.6 + liveValue(0)), 1.0);
    return;
  }
  vec3 night = mix(vec3(0.05, 0.07, 0.13), vec3(0.015, 0.02, 0.05), pane.y);
  night = mix(night, vec3(0.6, 0.64, 0.72), smoothstep(0.18, 0.1, pane.y));  // the snow on the ground outside
  float bright = 0.0;
  if (festiveFlake(liveValue(3) * 3.0, 0.3, sin(liveValue(4)) * 0.5, bright)) night = vec3(0.75, 0.78, 0.86) * bright;
  colour = vec4(night + vec3(0.12, 0.07, 0.02) * liveValue(0), 1.0);
}
