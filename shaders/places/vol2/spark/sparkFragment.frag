#version 460
// A spark's light, added into the high-range surface: a small hot core, a soft halo that falls off with the
// square of the distance, and for a marked point four thin rays, as a bright star seen through a lens. The core
// carries the point's charge as its opacity; the halo shows even a faint point as a dim ember.
layout(location = 0) in vec2 spriteOffset;
layout(location = 1) flat in vec4 spriteColour;
layout(location = 2) flat in float spriteMark;
layout(location = 0) out vec4 colour;

void main() {
  const float reach = 5.0 * (1.0 + 1.5 * spriteMark);
  const float r2 = dot(spriteOffset, spriteOffset);
  const float fall = max(1.0 - r2 / (reach * reach), 0.0);
  const float window = fall * fall;
  const float core = 1.6 * exp(-4.0 * r2) * (0.35 + 0.65 * spriteColour.a);
  const float halo = 0.022 / (0.12 + r2);
  const vec2 a = abs(spriteOffset);
  const float rays = spriteMark * (exp(-a.x * 9.0 - a.y * 0.5) + exp(-a.y * 9.0 - a.x * 0.5)) * 0.3;
  const float light = core + (halo + rays) * window;
  colour = vec4(spriteColour.rgb * light, 0.0);
}
