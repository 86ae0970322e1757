#version 460
// One caustic ray as a corner of the splatted grid, placed where it landed on the sand. Its light is the grid cell's area
// over the area the rays of its cell land on: light gathers where the surface focuses it.
layout(std430, set = 0, binding = 1) readonly buffer Rays { float rays[]; };
layout(location = 0) out float strength;

const int kColumns = 577, kRows = 201, kOffset = 0;

vec2 landing(int ray) { return vec2(rays[ray * 16 + kOffset], rays[ray * 16 + kOffset + 1]); }

void main() {
  const int ray = gl_VertexIndex;
  const int column = ray % kColumns, row = ray / kColumns;
  const int across = column + 1 < kColumns ? 1 : -1, down = row + 1 < kRows ? kColumns : -kColumns;
  const vec2 here = landing(ray);
  const vec2 a = landing(ray + across) - here, b = landing(ray + down) - here;
  const float cell = 1.0 / (576.0 * 200.0);
  gl_Position = vec4(here * 2.0 - 1.0, 0.0, 1.0);
  strength = clamp(cell / max(abs(a.x * b.y - a.y * b.x), 0.02 * cell), 0.0, 40.0);
}
