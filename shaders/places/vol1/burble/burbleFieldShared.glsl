// One texel of the two height-field pictures: the point of the tank it stands for and the rings of every live
// drop summed there, each ring's shape from `burbleRingShape`.
layout(std430, set = 0, binding = 18) readonly buffer Drops { BurbleDrop drops[]; } drops;
layout(location = 0) out vec4 fieldA;
layout(location = 1) out vec4 fieldB;

vec3 burbleRingShape(float age, float tau);

void main() {
  const vec2 texel = gl_FragCoord.xy / burbleFieldSide();
  const vec2 point = burbleGridCentre() - burbleHalfGrid() + texel * 2.0 * burbleHalfGrid();
  BurbleWater water = burbleNoWater();
  for (int i = 0; i < burbleLiveDrops(); ++i) {
    vec2 offset;
    float radius, age, tau;
    if (burbleRingAt(drops.drops[i], point, offset, radius, age, tau)) {
      burbleAddRing(water, drops.drops[i], offset, radius, burbleRingShape(age, tau));
    }
  }
  fieldA = vec4(water.height, water.slope, water.glow);
  fieldB = vec4(water.tint, 1.0);
}
