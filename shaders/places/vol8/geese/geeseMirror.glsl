// The reflection of a goose on the marsh water: its own colour seen from below the water's plane, darkened by
// the water and faded for birds high above it.
vec3 mirrorColourAt(vec3 worldPoint, vec3 worldNormal, int zone) {
  const vec3 above = vec3(worldPoint.x, -worldPoint.y, worldPoint.z);
  const vec3 normal = vec3(worldNormal.x, -worldNormal.y, worldNormal.z);
  return gooseColour(above, normal, zone) * vec3(0.55, 0.5, 0.5);
}

// How strongly the reflection shows: full for a bird on the water, gone for one more than 40 m up.
float mirrorStrength(float heightAbove) { return 0.85 * (1.0 - smoothstep(2.0, 40.0, heightAbove)); }
