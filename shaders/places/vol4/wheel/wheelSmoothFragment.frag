#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// One round of the potter's studio's smoothing: a 5 by 5 a-trous filter at a spacing of header float 12 pixels, each
// tap weighted by how alike its facing and paint guides are to the middle's.
// The guides are each pixel's mean, so a pixel an edge crosses guides as a blend of its sides and is alike only to
// the few that blend them alike: along an edge that slopes gently over the rows, as the wall's foot does on the
// floor, each short run of them would keep one mean of its own, a step, with the grain of its few rays, a pale or
// dark dash. The last round, at the widest spacing, draws such a pixel from its sides instead: sixteen points spread
// over it find the surfaces it holds and how much of it each covers, and each surface's share takes the smoothed
// light of the pixels about it that lie wholly on that surface.
#include "wheelLight.glsl"
layout(set = 0, binding = 96) uniform texture2D wheelRead;
layout(set = 0, binding = 97) uniform texture2D wheelFacing;
layout(set = 0, binding = 98) uniform texture2D wheelPaint;

const float kTaps[3] = float[3](0.375, 0.25, 0.0625);
// The spacing of the smoothing's last round, which finds the pixels about an edge smoothed by the rounds before.
const int kLastSpacing = 16;
// Guides at least this alike count as one surface.
const float kSameSurface = 0.5;
// A pixel whose guides are at least this alike to those of a point on it lies wholly on that point's surface.
const float kWhole = 0.9;
// How many pixels' worth of a surface must lie about an edge's pixel for its light to be taken from them.
const float kSideSupport = 1.0;
const int kPoints = 16;
// A pixel whose points fall on more surfaces than this is left to the round's own filter.
const int kMostSurfaces = 3;

float alikeGuides(vec4 facingA, vec4 paintA, vec4 facingB, vec4 paintB) {
  return exp(-8.0 * max(0.0, 1.0 - dot(facingA.xyz, facingB.xyz)) - 4.0 * abs(facingA.w - facingB.w) -
             60.0 * length(paintA.rgb - paintB.rgb) - 40.0 * abs(paintA.a - paintB.a));
}

// The smoothed light of the 5 by 5 taps `spacing` apart about `at`, weighted by how alike their guides are to
// (facing, paint).
vec4 gathered(ivec2 at, int spacing, vec4 facing, vec4 paint) {
  const ivec2 last = textureSize(wheelRead, 0) - 1;
  vec4 sum = vec4(0.0);
  float weights = 0.0;
  for (int y = -2; y <= 2; ++y) {
    for (int x = -2; x <= 2; ++x) {
      const ivec2 tap = clamp(at + ivec2(x, y) * spacing, ivec2(0), last);
      const float alike = alikeGuides(texelFetch(wheelFacing, tap, 0), texelFetch(wheelPaint, tap, 0), facing, paint);
      const float w = kTaps[abs(x)] * kTaps[abs(y)] * alike;
      sum += texelFetch(wheelRead, tap, 0) * w;
      weights += w;
    }
  }
  return sum / max(weights, 1e-6);
}

// Whether a pixel next to this one guides as another surface: only there can an edge cross it.
bool besideAnEdge(ivec2 at, vec4 facing, vec4 paint) {
  const ivec2 last = textureSize(wheelRead, 0) - 1;
  for (int k = 0; k < 9; ++k) {
    const ivec2 tap = clamp(at + ivec2(k % 3, k / 3) - 1, ivec2(0), last);
    if (alikeGuides(texelFetch(wheelFacing, tap, 0), texelFetch(wheelPaint, tap, 0), facing, paint) < kSameSurface) {
      return true;
    }
  }
  return false;
}

// The smoothed light of the pixels within `reach` of `at` that lie wholly on the surface of (facing, paint), each
// weighted by how alike its guides are; `support` is their weights' sum, how many pixels' worth of the surface lie
// there.
vec4 surfaceNear(ivec2 at, int reach, vec4 facing, vec4 paint, out float support) {
  const ivec2 last = textureSize(wheelRead, 0) - 1;
  vec4 sum = vec4(0.0);
  support = 0.0;
  for (int y = -reach; y <= reach; ++y) {
    for (int x = -reach; x <= reach; ++x) {
      const ivec2 tap = clamp(at + ivec2(x, y), ivec2(0), last);
      const float w = alikeGuides(texelFetch(wheelFacing, tap, 0), texelFetch(wheelPaint, tap, 0), facing, paint);
      sum += texelFetch(wheelRead, tap, 0) * w;
      support += w;
    }
  }
  return sum / max(support, 1e-6);
}

// A surface's smoothed light about an edge's pixel, from the pixels within two of it, or failing those within
// three: where a floorboard's seam runs nearly level a board may reach the wall's foot in a sliver whose whole
// pixels lie three aside. False when neither holds a pixel's worth of the surface.
bool sideLight(ivec2 at, vec4 facing, vec4 paint, out vec4 side) {
  for (int reach = 2; reach <= 3; ++reach) {
    float support;
    side = surfaceNear(at, reach, facing, paint, support);
    if (support >= kSideSupport) return true;
  }
  return false;
}

// A point of the pixel: sixteen spread so that each has a column and a row of the pixel's sixteenths of its own,
// so that an edge near level or upright crosses them one by one as it moves over the pixel.
vec2 pixelPoint(int k) { return (vec2(k, (3 * k) % kPoints) + 0.5) / float(kPoints); }

// The light of a pixel an edge crosses, from its sides: false when it lies on one surface (its guides, the mean of
// its points, are those of its first point), when its points fall on more surfaces than the few followed, or on one
// with no pixel wholly on it about this one.
bool fromItsSides(ivec2 at, vec4 pixelFacing, vec4 pixelPaint, out vec4 light) {
  vec4 facings[kMostSurfaces], paints[kMostSurfaces];
  int covers[kMostSurfaces];
  int surfaces = 0;
  const vec2 size = vec2(textureSize(wheelRead, 0));
  for (int k = 0; k < kPoints; ++k) {
    vec4 facing, paint;
    wheelGuides((vec2(at) + pixelPoint(k)) / size, facing, paint);
    if (k == 0 && alikeGuides(pixelFacing, pixelPaint, facing, paint) >= kWhole) return false;
    int found = -1;
    for (int s = 0; s < surfaces; ++s) {
      if (found < 0 && alikeGuides(facings[s], paints[s], facing, paint) >= kSameSurface) found = s;
    }
    if (found >= 0) {
      ++covers[found];
    } else if (surfaces == kMostSurfaces) {
      return false;
    } else {
      facings[surfaces] = facing, paints[surfaces] = paint, covers[surfaces] = 1;
      ++surfaces;
    }
  }
  if (surfaces < 2) return false;
  light = vec4(0.0);
  for (int s = 0; s < surfaces; ++s) {
    vec4 side;
    if (!sideLight(at, facings[s], paints[s], side)) return false;
    light += side * (float(covers[s]) / float(kPoints));
  }
  return true;
}

void main() {
  const ivec2 at = ivec2(gl_FragCoord.xy);
  const int spacing = max(int(wheelPass.header[12]), 1);
  const vec4 facing = texelFetch(wheelFacing, at, 0), paint = texelFetch(wheelPaint, at, 0);
  vec4 sides;
  if (spacing >= kLastSpacing && besideAnEdge(at, facing, paint) && fromItsSides(at, facing, paint, sides)) {
    colour = sides;
    return;
  }
  colour = gathered(at, spacing, facing, paint);
}
