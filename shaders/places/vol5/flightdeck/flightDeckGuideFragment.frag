#version 460
#extension GL_GOOGLE_include_directive : require
// The Flight Deck's guides for the smoothing: header float 14 chooses the facing guide (0: the first surface's
// normal and distance) or the paint guide (1: its colour and kind, so that a tick never borrows from its face).
#include "flightDeckLight.glsl"
void main() {
  const Hit hit = fdTrace(kEye, fdEyeWay(deckPixelPoint(false), deckAspect()));
  if (hit.t >= kNoHit) {
    colour = deckPass.header[14] < 0.5 ? vec4(0.0, 0.0, 0.0, 100.0) : vec4(0.0);
    return;
  }
  colour = deckPass.header[14] < 0.5 ? vec4(hit.normal, log(1.0 + hit.t) * 4.0) : vec4(hit.albedo, hit.kind / 4.0);
}
