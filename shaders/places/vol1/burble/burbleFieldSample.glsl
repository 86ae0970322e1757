// The water read from the two height-field pictures that cover the tank's 48 × 48 square round the grid centre:
// A holds height, slope along x and z and the rings' weight; B the rings' colours.
layout(set = 0, binding = 32) uniform texture2D fieldA;
layout(set = 0, binding = 33) uniform texture2D fieldB;
layout(set = 0, binding = 160) uniform sampler fieldLinear;

BurbleWater burbleFieldAt(vec2 point) {
  const vec2 at = (point - burbleGridCentre() + burbleHalfGrid()) / (2.0 * burbleHalfGrid());
  const vec4 a = textureLod(sampler2D(fieldA, fieldLinear), at, 0.0);
  const vec4 b = textureLod(sampler2D(fieldB, fieldLinear), at, 0.0);
  return BurbleWater(a.x, a.yz, b.rgb, a.w);
}
