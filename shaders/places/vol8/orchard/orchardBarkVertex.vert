#version 460
// A bark vertex of every tree of a batch, swayed with its branch and seen by the eye. At one sample a pixel a twig
// thinner than a pixel of the drawn picture is set out to a line's width, so that the pixels' centres never miss it
// and leave a row of dots where a thin line should be; `thin` tells the fragment the share of that width the twig
// truly takes.
#extension GL_GOOGLE_include_directive : require
#include "orchardTree.glsl"
#include "orchardPartly.glsl"
layout(location = 0) out vec3 world;
layout(location = 1) out vec3 normal;
layout(location = 2) out vec3 local;
layout(location = 3) out vec3 ring;  // along, radius, sky light
layout(location = 4) out float thin;

// 1 where the picture is drawn at one sample a pixel and mended after, 0 with several samples a pixel.
layout(constant_id = 3) const uint kOrchardMended = 0u;

void main() {
  const OrchardBarkPoint point = orchardBarkPoint();
  world = point.world;
  normal = point.normal;
  local = point.record.position.xyz;
  ring = point.record.ring.xyz;
  thin = 1.0;
  if (kOrchardMended != 0u) {
    const float lineHalf = kOrchardTwigHalf * 2.0 * orchardHalfPixel(orchardDepth(world));
    world += normal * max(lineHalf - point.radius, 0.0);
    thin = point.radius / max(point.radius, lineHalf);
  }
  gl_Position = orchardClip(world);
}
