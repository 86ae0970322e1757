// The smeared heights (68 × 256 floats at vertex buffer slot 1) sampled by Catmull-Rom, and the surface's point
// at a row and column, exactly as the processor's builder places it: the height on the ball-curved ground, the
// normal from the interpolation's own slopes. Needs wireBlock.glsl and wireSurfaceOut.glsl first.
layout(std430, set = 0, binding = 1) readonly buffer Heights { float values[]; } heights;

float heightAt(int row, int column) {
  return heights.values[clamp(row, 0, kWireRows - 1) * kWireColumns + clamp(column, 0, kWireColumns - 1)];
}

vec4 basis(float s) {
  return 0.5 * vec4(-s + 2.0 * s * s - s * s * s, 2.0 - 5.0 * s * s + 3.0 * s * s * s,
                    s + 4.0 * s * s - 3.0 * s * s * s, -s * s + s * s * s);
}

vec4 slopeBasis(float s) {
  return 0.5 * vec4(-1.0 + 4.0 * s - 3.0 * s * s, -10.0 * s + 9.0 * s * s, 1.0 + 8.0 * s - 9.0 * s * s,
                    -2.0 * s + 3.0 * s * s);
}

void wireEmitAt(float row, float column) {
  const int i = int(floor(row)), k = int(floor(column));
  const vec4 across = basis(column - float(k)), acrossSlope = slopeBasis(column - float(k));
  vec4 value, slope;
  for (int n = 0; n < 4; ++n) {
    const vec4 p = vec4(heightAt(i - 1 + n, k - 1), heightAt(i - 1 + n, k), heightAt(i - 1 + n, k + 1),
                        heightAt(i - 1 + n, k + 2));
    value[n] = dot(p, across);
    slope[n] = dot(p, acrossSlope);
  }
  const float t = row - float(i);
  const float height = dot(value, basis(t));
  const float nx = -dot(slope, basis(t)) / kColumnWidth;
  const float nz = dot(value, slopeBasis(t)) / kRowDepth;

  worldPoint = vec3(wireX(column), height - wireDrop(row), wireZ(row));
  surfaceNormal = normalize(vec3(nx, 1.0, nz));
  groundHeight = height;
  groundRow = row;
  groundColumn = column / 255.0;
  gl_Position = wireViewProjection() * vec4(worldPoint, 1.0);
}
