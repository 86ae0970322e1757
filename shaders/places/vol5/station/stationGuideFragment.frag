#version 460
#extension GL_GOOGLE_include_directive : require
// The Filling Station's guides for the smoothing: header float 14 chooses the facing guide (0: the first surface's
// normal and distance) or the paint guide (1: its colour and kind, so that a lit window never borrows from its wall),
// each the mean over its pixel so that edges stay soft. In the forecourt's puddles both guides describe what they
// mirror, the surface the mirrored line meets, so that the smoothing keeps the lit window's, the lamps' and the
// canopy's images apart on the flat water rather than spreading them into one glow.
#include "stationLight.glsl"

// The guides of the surface a line meets after `travelled` metres, or of the open sky.
vec4 guideOf(Hit hit, float travelled, bool facing) {
  if (hit.t >= kNoHit) return facing ? vec4(0.0, 0.0, 0.0, 100.0) : vec4(0.0);
  return facing ? vec4(hit.normal, log(1.0 + travelled + hit.t) * 4.0)
                : vec4(hit.albedo + 0.25 * stGlow(hit), hit.kind / 7.0);
}

vec4 guideAt(vec2 picturePoint) {
  const bool facing = stationPass.header[14] < 0.5;
  const vec3 way = stEyeWay(picturePoint, stAspect());
  const Hit hit = stTrace(kEye, way);
  if (hit.t >= kNoHit || hit.kind != 1.0) return guideOf(hit, 0.0, facing);
  // Between the puddles the rough asphalt blurs what it mirrors: there the ground is its own guide, without its
  // grain, which the smoothing is there to even out. Whether the pixel lies in a puddle is asked once for the
  // whole pixel, at its centre: its guide is then wholly water or wholly asphalt, so the smoothing evens out the
  // pixels along a puddle's edge with their own side instead of leaving their grain, which shows as bright dots,
  // and the screen pass finds the same pixels on the same side when it draws the edge at its own pixels.
  const float wetness = stWetness((kEye + way * hit.t).xz);
  if (!stStillWaterAt(stPixelPoint(false), stAspect())) {
    const vec3 asphalt = vec3(0.058) * (1.0 - 0.45 * wetness);
    const vec3 paint = mix(vec3(0.035, 0.045, 0.03), asphalt, stPaved(kEye.xz + way.xz * hit.t));
    return guideOf(Hit(hit.t, hit.normal, paint, 1.0), 0.0, facing);
  }
  const Hit mirrored = stTrace(kEye + way * hit.t + hit.normal * 1e-3, reflect(way, hit.normal));
  const vec4 seen = guideOf(mirrored, hit.t, facing);
  // The kind of what is mirrored marks the ground's paint too: a mirrored window never borrows from its wall.
  return facing ? seen : vec4(seen.rgb, (1.0 + 0.3 * mirrored.kind) / 7.0);
}

#include "tracedGuide.glsl"

void main() { colour = tracedGuideOverPixel(vec2(stationPass.header[6], stationPass.header[7])); }
