// The body of the strand vertex functions: a ribbon corner of a head's hair on the picture, with what its
// fragments shade it by. HAIR_SHADOWED reads the lamp's atlas.
#define HAIR_BLOCK_BINDING 0
#include "hairShared.glsl"
#include "hairStrand.glsl"
#include "hairLamp.glsl"
#define HAIR_PASSES out
#include "hairStrandPasses.glsl"

void main() {
  const HairCorner c = hairCorner(uint(gl_VertexIndex));
  const vec2 size = hairPictureSize();
  const mat4 clip = hairClip();
  // A hair is about 0.012 across; narrower than a pixel it is drawn a pixel wide and fainter.
  const vec4 centre = clip * vec4(c.point, 1.0);
  const float worldWidth = 0.012 * max(hairThickness(), 1.0) * mix(1.0, 0.45, c.t);
  const float pixels = worldWidth * clip[1][1] * size.y * 0.5 / max(centre.w, 1e-3);
  const float drawn = max(pixels, 0.75);
  strandCover = clamp(pixels / drawn, 0.12, 1.0);
  gl_Position = hairRibbon(clip, centre, c, drawn, size);
  strandPoint = c.point;
  strandAlong = c.along;
  strandT = c.t;
  strandSide = c.side;
  strandId = c.strand;
  strandLamp = hairLampPoint(c.point, hairHeadIndex());
}
