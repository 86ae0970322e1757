// Where the two cows stand, which way they face, and the soft ellipsoid each casts its shadow with.
const vec3 kCowPlace[2] = vec3[2](vec3(-1.2, 0.0, 1.3), vec3(1.3, 0.0, 1.1));
const float kCowHeading[2] = float[2](0.25, 3.3);  // radians about y; 0 faces +x
const vec3 kCowBlob = vec3(0.95, 0.55, 0.34);      // half length, half height, half width
const float kCowBlobHeight = 0.8;

// How much of the light from `light` to `p` the cows hold back, 0 to 1, softly.
float herdShade(vec3 p, vec3 light) {
  float shade = 0.0;
  for (int cow = 0; cow < 2; ++cow) {
    const float c = cos(kCowHeading[cow]), s = sin(kCowHeading[cow]);
    const mat3 toCow = mat3(c, 0.0, s, 0.0, 1.0, 0.0, -s, 0.0, c);
    const vec3 centre = kCowPlace[cow] + vec3(0.0, kCowBlobHeight, 0.0);
    const vec3 a = toCow * (p - centre) / kCowBlob, b = toCow * (light - centre) / kCowBlob;
    const vec3 ab = b - a;
    const float t = clamp(-dot(a, ab) / dot(ab, ab), 0.0, 1.0);
    shade = max(shade, smoothstep(1.25, 0.7, length(a + t * ab)));
  }
  return shade;
}
