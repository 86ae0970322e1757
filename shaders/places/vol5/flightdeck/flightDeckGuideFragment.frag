#version 460
#extension GL_GOOGLE_include_directive : require
// The Flight Deck's guides for the smoothing: header float 14 chooses the facing guide (0: the first surface's
// normal and distance) or the paint guide (1: its colour and kind, so that a tick never borrows from its face),
// each the mean over its pixel so that the frames' and dials' edges stay soft. Outside, the paint guide is the
// night's own light, which needs no smoothing: a line that leaves through the windscreen sees it whole at once. So
// the moon and the cloud's tops keep their shapes, and the smoothing's wide rounds never spread them into flat
// patches over a small traced picture.
#include "flightDeckLight.glsl"

vec4 guideAt(vec2 picturePoint) {
  const vec3 way = fdEyeWay(picturePoint, deckAspect());
  const Hit hit = fdTrace(kEye, way);
  const bool facing = deckPass.header[14] < 0.5;
  if (hit.t >= kNoHit) return facing ? vec4(0.0, 0.0, 0.0, 100.0) : vec4(sqrt(fdOutside(way, true)) * 2.0, 0.0);
  return facing ? vec4(hit.normal, log(1.0 + hit.t) * 4.0) : vec4(hit.albedo, hit.kind / 4.0);
}

#include "tracedGuide.glsl"

void main() { colour = tracedGuideOverPixel(vec2(deckPass.header[6], deckPass.header[7])); }
