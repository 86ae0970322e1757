// The light on one pixel in four: the surface the eye saw at the top-left pixel of each two by two, lit; the
// placed shape's number plus one above the light byte, so the full-size pass can tell surfaces apart.
#define ARRIVAL_BUFFER_BASE 16
#include "arrivalLight.glsl"

layout(set = 0, binding = 96) uniform utexture2D seenPicture;
layout(set = 0, binding = 98) uniform utexture2D seenSide;
layout(location = 0) out uint quarter;

void main() {
  const ivec2 pixel = min(ivec2(gl_FragCoord.xy) * 2, textureSize(seenPicture, 0) - 1);
  const uint seen = texelFetch(seenPicture, pixel, 0).x;
  if (seen == 0u) {
    quarter = 0u;
    return;
  }
  const vec3 direction = arrivalPixelRay(vec2(pixel));
  const ArrivalSurface surface = arrivalSeenSurface(seen - 1u, texelFetch(seenSide, pixel, 0).x, direction);
  quarter = seen << 8 | (surface.found ? arrivalLightAt(surface) : 128u);
}
