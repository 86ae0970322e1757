#version 460
// One caustic ray as a corner of the splatted grid, placed where it crosses the plane the fish swim in. Its light is the grid cell's area
// over the area the rays of its cell land on: light gathers where the surface focuses it.
layout(std430, set = 0, binding = 1) readonly buffer Rays { float rays[]; };
layout(location = 0) out float strength;
// The splat joins every kStride-th ray of each row and column; a corner's light is still weighed against its
// nearest cast neighbours.
layout(constant_id = 0) const int kStride = 1;

const int kColumns = 577, kRows = 201, kOffset = 4;

vec2 landing(int ray) { return vec2(rays[ray * 16 + kOffset], rays[ray * 16 + kOffset + 1]); }

void main() {
  const int ray = gl_VertexIndex;
  const int column = ray % kColumns, row = ray / kColumns;
  const int across = column + kStride < kColumns ? kStride : -kStride;
  const int down = row + kStride < kRows ? kColumns * kStride : -kColumns * kStride;
  const vec2 here = landing(ray);
  const vec2 a = landing(ray + across) - here, b = landing(ray + down) - here;
  const float cell = float(kStride * kStride) / (576.0 * 200.0);
  gl_Position = vec4(here * 2.0 - 1.0, 0.0, 1.0);
  strength = clamp(cell / max(abs(a.x * b.y - a.y * b.x), 0.02 * cell), 0.0, 40.0);
}
