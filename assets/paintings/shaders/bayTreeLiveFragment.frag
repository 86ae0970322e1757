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
  float bright = 0.0;
  if (!throughPanes() || !festiveFlake(liveValue(3) * 3.0, 0.3, sin(liveValue(4)) * 0.5, bright)) discard;
  colour = vec4(vec3(0.5, 0.55, 0.68) * bright + vec3(0.1, 0.05, 0.0) * liveValue(0), 1.0);
}
