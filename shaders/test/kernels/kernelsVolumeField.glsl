// The test shapes of the volume bake: 0 a ball of radius 0.6 at the centre of a box of side 2, 1 a ball of
// radius 1.3 that the same box cuts, 2 nothing (positive everywhere).
float volumeField(uint kind, vec3 p) {
  if (kind == 0u) return length(p) - 0.6;
  if (kind == 1u) return length(p) - 1.3;
  return 1.0;
}
